// The image generator: the picture of an asset's first video track at a
// time, as BGRA, optionally turned upright and fitted into a maximum size.
// With tolerances it may answer with a nearby key frame (cheaper to decode);
// with zero tolerances it gives the picture shown at exactly that time.
//
// Left out: video compositions (the track's own pictures are given).
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/foundation/expected.h"
#include "platform/media/asset.h"
#include "platform/pix/pixel_buffer.h"

namespace media {

class VideoTrackSource;

enum class ImageGenerationResult { succeeded, failed, cancelled };

class AssetImageGenerator {
public:
    static std::shared_ptr<AssetImageGenerator> make(AssetRef asset);

    bool appliesPreferredTrackTransform = false;
    Size maximumSize;  // 0 x 0: no limit
    // How far from the requested time the answer may lie (default: any distance).
    MediaTime requestedTimeToleranceBefore = MediaTime::positiveInfinity();
    MediaTime requestedTimeToleranceAfter = MediaTime::positiveInfinity();

    // The picture at `time`; `actualTime` gets the time of the picture given.
    foundation::Expected<pix::PixelBufferRef, Error> copyImage(const MediaTime& time,
                                                               MediaTime* actualTime = nullptr) const;

    using Handler = std::function<void(const MediaTime& requested, pix::PixelBufferRef image, const MediaTime& actual,
                                       ImageGenerationResult result, const std::optional<Error>& error)>;
    // One answer per time, in order, in the background.
    void generateImagesAsynchronously(std::vector<MediaTime> times, Handler handler);
    // Requests not yet answered are answered as cancelled.
    void cancelAllImageGeneration();

    const AssetRef& asset() const { return asset_; }

private:
    explicit AssetImageGenerator(AssetRef asset) : asset_(std::move(asset)) {}
    // The size pictures are decoded at: fitted into the maximum already, so
    // that no full-size picture is converted (0 x 0: the track's own size).
    Size decodedSize(const AssetTrack& track) const;
    // copyImage through `source`, made on first use and kept open for the
    // next time of a batch.
    foundation::Expected<pix::PixelBufferRef, Error> copyImage(const MediaTime& time, MediaTime* actualTime,
                                                               std::unique_ptr<VideoTrackSource>& source) const;
    AssetRef asset_;
    std::shared_ptr<std::atomic<std::uint64_t>> generation_ = std::make_shared<std::atomic<std::uint64_t>>(0);
};

using AssetImageGeneratorRef = std::shared_ptr<AssetImageGenerator>;

}  // namespace media

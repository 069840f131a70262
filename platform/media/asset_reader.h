// The asset reader: decoded samples of an asset's tracks, in time order,
// within a time range. Video comes as pixel buffers (BGRA, or 4:2:0 in video
// or full range), sound as interleaved float PCM. An output that allows
// random access can be reset to read new ranges once it has read what it
// was given.
//
// Left out: compressed samples (every output decodes), video composition
// outputs, audio mix outputs.
#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/foundation/expected.h"
#include "platform/media/asset.h"
#include "platform/pix/sample_buffer.h"

namespace media {

enum class ReaderStatus { unknown, reading, completed, failed, cancelled };

struct ReaderVideoSettings {
    pix::PixelFormat format = pix::PixelFormat::bgra32;  // bgra32, yuv420Full or yuv420Video
    int width = 0;                                       // 0: the track's size
    int height = 0;
};

struct ReaderAudioSettings {
    double sampleRate = 0;  // 0: the track's
    int channels = 0;       // 0: the track's
};

struct ReaderCore;

class AssetReaderTrackOutput {
public:
    static std::shared_ptr<AssetReaderTrackOutput> video(AssetTrackRef track, ReaderVideoSettings settings = {});
    static std::shared_ptr<AssetReaderTrackOutput> audio(AssetTrackRef track, ReaderAudioSettings settings = {});

    const AssetTrackRef& track() const { return track_; }
    bool supportsRandomAccess() const { return randomAccess_; }
    void setSupportsRandomAccess(bool on) { randomAccess_ = on; }

    // The next sample, none at the end of the ranges or on a failure (see the
    // reader's status).
    pix::SampleBufferRef copyNextSampleBuffer();
    // Reads `ranges` next; only with random access, after the output has
    // returned none, before the configuration is final.
    bool resetForReadingTimeRanges(std::vector<MediaTimeRange> ranges);
    // No more resets: the reader can complete.
    void markConfigurationAsFinal();

    struct State;

private:
    AssetReaderTrackOutput(AssetTrackRef track, std::optional<ReaderVideoSettings> video,
                           std::optional<ReaderAudioSettings> audio);
    friend class AssetReader;
    AssetTrackRef track_;
    bool randomAccess_ = false;
    std::shared_ptr<State> state_;
};

using AssetReaderTrackOutputRef = std::shared_ptr<AssetReaderTrackOutput>;

class AssetReader {
public:
    // Fails when the asset cannot be read (missing, truncated, not media).
    static foundation::Expected<std::shared_ptr<AssetReader>, Error> make(AssetRef asset);

    const AssetRef& asset() const { return asset_; }
    // The part of the asset to read; all of it unless set before reading.
    MediaTimeRange timeRange() const { return timeRange_; }
    void setTimeRange(const MediaTimeRange& range);

    bool canAdd(const AssetReaderTrackOutput& output) const;
    bool add(AssetReaderTrackOutputRef output);
    const std::vector<AssetReaderTrackOutputRef>& outputs() const { return outputs_; }

    bool startReading();
    void cancelReading();
    ReaderStatus status() const;
    std::optional<Error> error() const;

private:
    AssetReader(AssetRef asset, std::shared_ptr<ReaderCore> core);
    AssetRef asset_;
    MediaTimeRange timeRange_;
    std::vector<AssetReaderTrackOutputRef> outputs_;
    std::shared_ptr<ReaderCore> core_;
};

using AssetReaderRef = std::shared_ptr<AssetReader>;

}  // namespace media

/*
 * Produces still pictures from an asset's first video track, one at a time or as a background
 * batch. A request is checked against the track's range, moved to a key frame if the tolerances
 * allow, and decoded through a VideoTrackSource covering a single tick; the picture is then turned
 * upright and fitted. A batch runs the same path on a worker with one source kept between times,
 * and a shared generation counter tells it when it has been cancelled.
 */
#include "platform/media/image_generator.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/media/picture_ops.h"
#include "platform/media/track_source.h"
#include "platform/media/worker.h"

namespace media {

std::shared_ptr<AssetImageGenerator> AssetImageGenerator::make(AssetRef asset) {
    if (!asset) return nullptr;
    return std::shared_ptr<AssetImageGenerator>(new AssetImageGenerator(std::move(asset)));
}

namespace {

// The time whose picture answers a request: a key frame inside the tolerance
// when there is one (the nearest before the time first), else the time itself.
MediaTime chooseTime(const AssetTrack& track, const MediaTime& t, const MediaTime& before, const MediaTime& after) {
    const auto& keys = track.syncSampleTimes;
    if (keys.empty()) return t;  // every picture is a key frame
    // The binary search needs key times in ascending order. With keys at 0, 2 and 4 s and a
    // request at 3 s, the key at 2 s wins if the tolerance before is at least 1 s, else the one at
    // 4 s if the tolerance after is, else 3 s itself stays. A tolerance that is not numeric sets
    // no limit.
    auto upper = std::upper_bound(keys.begin(), keys.end(), t);
    if (upper != keys.begin()) {
        const MediaTime& k = *std::prev(upper);
        if (!before.isNumeric() || k >= t - before) return k;
    }
    if (upper != keys.end() && (!after.isNumeric() || *upper <= t + after)) return *upper;
    return t;
}

}  // namespace

Size AssetImageGenerator::decodedSize(const AssetTrack& track) const {
    Size natural = track.naturalSize;
    if (!(maximumSize.width > 0 || maximumSize.height > 0) || !(natural.width >= 1 && natural.height >= 1) ||
        !std::isfinite(natural.width) || !std::isfinite(natural.height))
        return {};
    // Fitted before it is turned upright: a quarter turn swaps the limits.
    Size maximum = maximumSize;
    PixelOrientation o;
    // The limits apply to the upright picture, but decoding happens before the turn: a 100 x 200
    // maximum on a quarter-turned track is fitted here as 200 x 100.
    if (appliesPreferredTrackTransform && pixelOrientation(track.preferredTransform, &o) && o.swapsAxes())
        std::swap(maximum.width, maximum.height);
    return fittedSize(natural, maximum);
}

foundation::Expected<pix::PixelBufferRef, Error> AssetImageGenerator::copyImage(const MediaTime& time,
                                                                                MediaTime* actualTime) const {
    std::unique_ptr<VideoTrackSource> source;
    return copyImage(time, actualTime, source);
}

foundation::Expected<pix::PixelBufferRef, Error> AssetImageGenerator::copyImage(
    const MediaTime& time, MediaTime* actualTime, std::unique_ptr<VideoTrackSource>& source) const {
    if (auto e = asset_->error()) return foundation::unexpected(*e);
    auto track = asset_->firstTrack(MediaType::video);
    if (!track) return foundation::unexpected(makeError(ErrorCode::noSuchTrack, "The asset has no video track"));
    MediaTime end = track->timeRange.end();
    if (!time.isNumeric() || time < MediaTime::zero() || time > end)
        return foundation::unexpected(makeError(ErrorCode::invalidArgument,
                                                "No picture at " + time.text() + ": the track ends at " + end.text()));
    MediaTime target = chooseTime(*track, time, requestedTimeToleranceBefore, requestedTimeToleranceAfter);
    // The end itself shows the last picture.
    const MediaTime tick = MediaTime::make(1, 90000);
    // The requested time may equal the end, and a key frame may be chosen there; one tick back
    // keeps the decoded range inside the track.
    if (target >= end) target = end - tick;
    if (source) {
        // A reused source keeps the size and format it was made with, which holds only while the
        // track and the settings stay the same between calls.
        source->restart({target, tick});
    } else {
        Size size = decodedSize(*track);
        source = std::make_unique<VideoTrackSource>(track, MediaTimeRange{target, tick}, pix::PixelFormat::bgra32,
                                                    static_cast<int>(size.width), static_cast<int>(size.height));
    }
    auto picture = source->next();
    if (!picture) {
        // A source can run out without an error of its own, so that case gets a separate
        // decodeFailed.
        if (source->error()) return foundation::unexpected(*source->error());
        return foundation::unexpected(makeError(ErrorCode::decodeFailed, "No picture decodes at " + time.text()));
    }
    pix::PixelBufferRef image = picture->image;
    if (appliesPreferredTrackTransform) image = orientPicture(image, track->preferredTransform);
    // Fitting comes after the turn so that width and height limit the picture as returned; it also
    // covers the case where decodedSize gave 0 x 0.
    if (maximumSize.width > 0 || maximumSize.height > 0) image = fitPicture(image, maximumSize);
    // A frame that began before the track's range is reported at the range's start.
    if (actualTime) *actualTime = std::max(picture->frameTime, track->timeRange.start);
    return image;
}

void AssetImageGenerator::generateImagesAsynchronously(std::vector<MediaTime> times, Handler handler) {
    // The batch works on a copy, so later changes of the settings do not reach it.
    auto self = std::make_shared<AssetImageGenerator>(*this);
    // Read when the batch is requested, not when the worker reaches it, so a cancel in between
    // still counts. The copy shares the counter through its shared_ptr, which is how a cancel on
    // the original reaches it.
    std::uint64_t batch = generation_->load();
    Worker::shared("media.image-generator").post([self, batch, times = std::move(times), handler = std::move(handler)] {
        std::unique_ptr<VideoTrackSource> source;  // one open file for the whole batch
        for (const auto& t : times) {
            if (self->generation_->load() != batch) {
                handler(t, nullptr, MediaTime::invalid(), ImageGenerationResult::cancelled,
                        makeError(ErrorCode::cancelled, "Image generation was cancelled"));
                // Carries on rather than leaving the loop, because each remaining time is still
                // owed its answer.
                continue;
            }
            MediaTime actual = MediaTime::invalid();
            auto image = self->copyImage(t, &actual, source);
            if (image)
                handler(t, *image, actual, ImageGenerationResult::succeeded, std::nullopt);
            else
                handler(t, nullptr, actual, ImageGenerationResult::failed, image.error());
        }
    });
}

// Cancels by number: batches started at 0 see 1 and stop before their next picture, while a batch
// requested afterwards reads 1 and runs.
void AssetImageGenerator::cancelAllImageGeneration() { ++*generation_; }

}  // namespace media

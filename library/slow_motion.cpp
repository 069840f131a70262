/*
 * Composes the slowed copy from the movie's first video track and first audio track. Both are laid
 * at time zero in a new composition, and only then is the whole range stretched, so picture and
 * sound slow down together. A failed insertion is noted in the result and does not stop the work.
 */
#include "library/slow_motion.h"

#include <algorithm>
#include <string>

#include "library/asset_texts.h"
#include "platform/foundation/console.h"

namespace quorin {

std::optional<SlowedMovie> makeSlowedMovie(const media::Asset& movie) {
    auto videoTracks = movie.tracks(media::MediaType::video);
    if (videoTracks.empty()) return std::nullopt;
    SlowedMovie slowed;
    slowed.composition = media::MutableComposition::make();
    const auto duration = movie.duration();
    auto insert = [&](const media::AssetTrack& source) {
        auto track = slowed.composition->addMutableTrack(source.mediaType);
        // The movie's whole length, or the track's when it ends earlier (a short sound).
        auto end = std::min(duration, source.timeRange.end());
        auto error = track->insertTimeRange({media::MediaTime::zero(), end}, source, media::MediaTime::zero());
        if (error && !slowed.insertionError) slowed.insertionError = error;
        return track;
    };
    // Sound first, as it is slowed with the picture; a silent movie has none.
    auto audioTracks = movie.tracks(media::MediaType::audio);
    if (!audioTracks.empty()) insert(*audioTracks.front());
    const auto& video = *videoTracks.front();
    // Carries the source's transform over, so a movie recorded turned is still shown upright.
    insert(video)->setPreferredTransform(video.preferredTransform);

    foundation::debug("nominalFrameRate : " + std::to_string(video.nominalFrameRate));
    slowed.factor = slowMotionFactor(video.nominalFrameRate);
    const double seconds = duration.seconds();
    // Times are in thousandths of a second: 2.5 s at a factor of 4 stretches 2500/1000 to
    // 10000/1000.
    const auto range = media::MediaTimeRange{media::MediaTime::zero(), media::MediaTime::makeWithSeconds(seconds, 1000)};
    slowed.composition->scaleTimeRange(range, media::MediaTime::makeWithSeconds(seconds * slowed.factor, 1000));
    return slowed;
}

}  // namespace quorin

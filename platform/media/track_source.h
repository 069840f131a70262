// Implementation detail: decoded pictures and sound of one asset track, on
// the track's own timeline, whatever files and scaled stretches the track is
// made of. Used by the reader, the export session, the image generator and
// the players.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "platform/media/asset.h"
#include "platform/pix/pixel_buffer.h"

namespace media {

struct DecodedPicture {
    pix::PixelBufferRef image;
    MediaTime time;       // when it starts to show within the range
    MediaTime duration;   // how long it shows within the range
    MediaTime frameTime;  // the picture's own time on the track, before the range cut it
};

struct DecodedSound {
    std::vector<float> samples;  // interleaved
    MediaTime time;
    int frames = 0;
};

class VideoTrackSource {
public:
    // Pictures of `track` shown during `range`, as `format`, scaled to
    // width x height (0: the decoded size).
    VideoTrackSource(AssetTrackRef track, MediaTimeRange range, pix::PixelFormat format, int width = 0, int height = 0);
    ~VideoTrackSource();
    VideoTrackSource(const VideoTrackSource&) = delete;
    VideoTrackSource& operator=(const VideoTrackSource&) = delete;

    // The next picture in time order; none at the end or on an error.
    std::optional<DecodedPicture> next();
    const std::optional<Error>& error() const { return error_; }
    // Starts over with the pictures shown during `range`. The open decoder
    // is kept when the range starts in its file: seeking is far cheaper than
    // opening and probing the file again.
    void restart(MediaTimeRange range);

private:
    struct State;
    std::unique_ptr<State> state_;
    std::optional<Error> error_;
};

class AudioTrackSource {
public:
    // Sound of `track` during `range`, as interleaved float at the given rate
    // and channel count; scaled stretches are slowed or sped up (pitch follows).
    AudioTrackSource(AssetTrackRef track, MediaTimeRange range, int sampleRate, int channels);
    ~AudioTrackSource();
    AudioTrackSource(const AudioTrackSource&) = delete;
    AudioTrackSource& operator=(const AudioTrackSource&) = delete;

    std::optional<DecodedSound> next();
    const std::optional<Error>& error() const { return error_; }

private:
    struct State;
    std::unique_ptr<State> state_;
    std::optional<Error> error_;
};

// The part of `range` a segment covers, as (target part, source part); none
// when they do not meet.
std::optional<std::pair<MediaTimeRange, MediaTimeRange>> segmentPart(const TrackSegment& segment,
                                                                     const MediaTimeRange& range);

// The stretches of a track's segments that fall in a range, in time order,
// empty time left out.
struct Stretch {
    TrackSegment segment;
    MediaTimeRange target;  // on the track
    MediaTimeRange source;  // in the segment's file
};
std::vector<Stretch> stretchesIn(const AssetTrack* track, const MediaTimeRange& range);

}  // namespace media

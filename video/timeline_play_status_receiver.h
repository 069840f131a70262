// What the video timeline tells its embedder. Every requirement has an empty
// default: embedders answer only the ones they care about.
#pragma once

#include "platform/pix/media_time.h"

namespace quorin {

class TimelinePlayStatusReceiver {
public:
    virtual ~TimelinePlayStatusReceiver() = default;
    // 1: `VideoTimelineView::stop` paused the player.
    virtual void timelinePlaybackStopped() {}
    // 2: the user moved the timeline (a scroll step, the end of a pinch or of
    // an animated trim change), or playback looped back to the trim start.
    virtual void timelinePositionChanged() {}
    // 3: a seek is about to move the player; both times at timescale 100.
    virtual void timelineSeek(const pix::MediaTime& /*time*/, const pix::MediaTime& /*tolerance*/) {}
    // 4: a trim knob was dragged.
    virtual void timelineTrimChanged() {}
};

}  // namespace quorin

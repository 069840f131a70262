// The scrolling part of the timeline: the thumbnail strip is its only content
// (starting half a width in, so that time 0 can sit under the centre line);
// it also makes the ruler and the trim bar, which the timeline view shows
// over it. Its touch callbacks keep the finger lists for the pinch zoom.
#pragma once

#include <memory>

#include "platform/ui/scroll_view.h"
#include "video/timeline_touches.h"

namespace quorin {

class TimelineView;
class FrameImagesView;
class TimelineMeasure;
class TrimView;

class TimelineScroller : public ui::ScrollView {
public:
    explicit TimelineScroller(const ui::Rect& frame);
    ~TimelineScroller() override;

    ui::Weak<TimelineView> parentView;
    const std::shared_ptr<FrameImagesView> frameImagesView;
    const std::shared_ptr<TimelineMeasure> measure;
    const std::shared_ptr<TrimView> trimView;
    // The next scroll callback comes from code, not from the user.
    bool ignoreScrollViewDidScroll = false;
    double measureHeight = 5;
    TouchList allTouches;

    void setStripWidth(double width, bool centre);
    void layoutStrip();
    ui::Rect visibleContentRect() const;

    void touchesBegan(const ui::Touches& touches, const ui::Event& event) override;
    void touchesMoved(const ui::Touches& touches, const ui::Event& event) override;
    void touchesEnded(const ui::Touches& touches, const ui::Event& event) override;
    void touchesCancelled(const ui::Touches& touches, const ui::Event& event) override;
};

}  // namespace quorin

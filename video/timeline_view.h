// The visible timeline: a horizontally scrolling `TimelineScroller` carrying
// the thumbnail strip, with the time ruler and the trim bar laid over it and
// the fixed centre line on top. It owns the geometry from time to scroll
// offset (time 0 is under the centre line at offset 0; t = c / w x D), the
// zoom levels (the widest strip halved while not below the narrowest), the
// scroll callbacks that turn user scrolling into seeks, and the two-finger
// zoom that the scroller, the ruler and the knobs feed.
#pragma once

#include <memory>
#include <optional>

#include "platform/ui/scroll_view.h"
#include "video/timeline_touches.h"

namespace quorin {

class VideoTimelineView;
class TimelineScroller;
class CenterLine;

class TimelineView : public ui::View, public ui::ScrollViewDelegate {
public:
    explicit TimelineView(const ui::Rect& frame);
    ~TimelineView() override;

    ui::Weak<VideoTimelineView> mainView;
    const std::shared_ptr<TimelineScroller> scroller;
    const std::shared_ptr<CenterLine> centerLine;
    // Holds the strip while an animated trim change runs.
    const std::shared_ptr<ui::ScrollView> viewForAnimate;
    double durationPerHeight = 0.35;  // seconds one thumbnail height spans at the largest zoom
    bool animating = false;           // an animated trim change is running
    bool manualScrolledAfterEnd = false;
    TouchList allTouches;  // every finger on the scroller, the ruler or a knob
    bool pinching = false;
    double pinchCenterInContent = 0;
    double pinchStartDistance = 0;
    // At the pinch start: x of time 0 in this view, and the strip width.
    ui::Point pinchStartContent;

    void layoutTimeline();
    void prepareForAsset();
    // Puts the time under the centre line without seeking; dropped while a
    // finger is down or the scroller moves, unless forced.
    void scrollToTime(double time, bool forced);
    struct Range {
        double start = 0;
        double end = 0;
    };
    // The knobs' times, within [0, D] once an asset is loaded.
    Range trimRange() const;
    void setKnobTimes(std::optional<double> start, std::optional<double> end);
    void enableTrimKnobs(bool enabled);
    void beginAnimation();
    void endAnimation();
    void beginPinch();
    void updatePinch();
    void endPinch();
    void applyZoomStep(double width, double offset);
    // The zoom level (maximum / 2^k) nearest to the target on a log scale.
    static double snapToZoomLevel(double target, double maximum);

    // The finger bookkeeping shared by the scroller, the ruler and the knobs:
    // `own` is the part's list.
    void touchesBeganOn(TouchList& own, const ui::Touches& touches);
    void pinchTouchesMoved();
    void touchesEndedOn(TouchList& own, const ui::Touches& touches, bool cancelled);

    void scrollViewDidScroll(ui::ScrollView& scrollView) override;
    void scrollViewDidEndDragging(ui::ScrollView& scrollView, bool willDecelerate) override;
    void scrollViewDidEndDecelerating(ui::ScrollView& scrollView) override;
    void scrollViewDidScrollBody();

    // Narrowest strip for the current width and widest strip.
    double minimumStripWidth(double maxWidth) const;

private:
    bool busy() const;
    // Progress under the centre line from the offset; 0 for an empty strip.
    double offsetProgress() const;
    void tellPositionChanged();
    double stripWidth() const;
};

}  // namespace quorin

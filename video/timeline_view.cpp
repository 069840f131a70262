/*
 * Maps time to scroll offset, sets the range of strip widths and reacts to scrolling. The layout
 * does nothing until the owner is set; prepareForAsset then derives the widths, picks the smallest
 * zoom and places the first trim range. After that scrollToTime moves the strip for the program,
 * while the scroll callbacks carry the user's moves to the centre line and the receiver. A flag on
 * the scroller tells the two apart. The trim knobs are switched off while the user scrolls and on
 * again when the motion ends.
 */
#include "video/timeline_view.h"

#include <algorithm>
#include <cmath>

#include "platform/dispatch/clock.h"
#include "platform/dispatch/timer.h"
#include "video/center_line.h"
#include "video/frame_images_view.h"
#include "video/timeline_measure.h"
#include "video/timeline_scroller.h"
#include "video/trim_view.h"
#include "video/video_timeline_view.h"

namespace quorin {

namespace {

constexpr double animationTick = 0.01;

// A repeating redraw timer on the main queue that holds its view weakly.
template <class V>
std::shared_ptr<dispatch::Timer> redrawTimer(V& view) {
    // The callback keeps only a weak reference, so a view that owns its timer is not kept alive by
    // it. Once the view is gone, the next tick ends the timer.
    std::weak_ptr<V> weak = std::static_pointer_cast<V>(view.shared());
    return dispatch::Timer::scheduled(animationTick, true, [weak](dispatch::Timer& timer) {
        if (auto v = weak.lock())
            v->animate();
        else
            timer.invalidate();
    });
}

}  // namespace

TimelineView::TimelineView(const ui::Rect& frame)
    : ui::View(frame),
      scroller(ui::make<TimelineScroller>(ui::Rect{})),
      centerLine(ui::make<CenterLine>(ui::Rect{})),
      viewForAnimate(ui::make<ui::ScrollView>(ui::Rect{})) {
    setBackgroundColor(ui::Color::black().withAlpha(0.05));
    viewForAnimate->setScrollEnabled(false);
    viewForAnimate->setUserInteractionEnabled(false);
    viewForAnimate->setBackgroundColor(std::nullopt);
    scroller->parentView = this;
    scroller->setDelegate(this);
    // Subviews are added from back to front, which leaves the centre line above the trim bar, the
    // ruler and the scroller.
    addSubview(viewForAnimate);
    addSubview(scroller);
    addSubview(scroller->measure);
    scroller->trimView->attach(*this, *scroller);
    addSubview(scroller->trimView);
    addSubview(centerLine);
    centerLine->parentView = this;
    centerLine->timeLabel->setAdjustsFontSizeToFitWidth(true);
    centerLine->timeLabel->setTextAlignment(ui::TextAlignment::center);
    centerLine->timeLabel->setText("00:00.00");
    scroller->measure->parentView = this;
    // The owner is still empty here, so this returns at once; the layout has to run again after
    // mainView is set.
    layoutTimeline();
}

TimelineView::~TimelineView() = default;

double TimelineView::stripWidth() const { return scroller->frameImagesView->frame().width(); }

double TimelineView::minimumStripWidth(double maxWidth) const {
    double target = 0.8 * scroller->frame().width();
    // With a scroller 375 wide the target is 300, and for a widest strip of 1000 the nearest level
    // is 250. A widest strip that is within the target has no smaller zoom: its minimum equals its
    // maximum.
    return maxWidth <= target ? maxWidth : snapToZoomLevel(target, maxWidth);
}

void TimelineView::layoutTimeline() {
    VideoTimelineView* owner = mainView.get();
    if (!owner) return;
    setFrame(owner->bounds());
    viewForAnimate->setFrame({viewForAnimate->frame().origin, bounds().size});
    scroller->setFrame(bounds());
    TimelineMeasure& measure = *scroller->measure;
    // The ruler first takes the scroller's whole frame; layoutStrip then cuts its height, which
    // the time label below depends on.
    measure.setFrame(scroller->frame());
    scroller->layoutStrip();

    ui::Label& label = *centerLine->timeLabel;
    label.setFrame({label.frame().origin, {label.frame().width(), measure.frame().height() - 2}});
    double W = scroller->frame().width(), m = scroller->measureHeight;
    centerLine->setFrame({(W - 5 * m) / 2, 0, 5 * m, bounds().height()});
    centerLine->layoutTimeLabel();

    FrameImagesView& strip = *scroller->frameImagesView;
    if (owner->asset && stripWidth() > 0) {
        double oldThumbnailWidth = strip.thumbnailFrameSize.width;
        strip.updateThumbnailSize();
        // At 0.35 seconds per height, a thumbnail 35 points high gives 100 points per second, so
        // 10 seconds make the widest strip 1000.
        measure.unitSize = strip.thumbnailFrameSize.height / durationPerHeight;
        strip.maxWidth = measure.unitSize * centerLine->duration;
        strip.minWidth = minimumStripWidth(strip.maxWidth);
        // The strip is scaled with its thumbnails to keep the zoom over a resize: a strip of 800
        // whose thumbnails go from 48 to 60 wide becomes 1000.
        double proposed = oldThumbnailWidth > 0
                              ? stripWidth() * strip.thumbnailFrameSize.width / oldThumbnailWidth
                              : strip.maxWidth;
        double width = snapToZoomLevel(proposed, strip.maxWidth);
        // The snap gives twice the maximum for a proposal over about 1.41 times the maximum, so
        // its result still has to be clamped.
        if (width < strip.minWidth)
            width = strip.minWidth;
        else if (width > strip.maxWidth)
            width = strip.maxWidth;
        scroller->setStripWidth(width, true);
        strip.rebuildFrames();
        scroller->trimView->layoutKnobs();
        if (owner->currentTime <= owner->duration) scrollToTime(owner->currentTime, false);
    }
}

void TimelineView::prepareForAsset() {
    // Comes first because the minimum strip width is derived from the scroller's width.
    layoutTimeline();
    VideoTimelineView* owner = mainView.get();
    if (!owner) return;
    FrameImagesView& strip = *scroller->frameImagesView;
    if (owner->asset) {
        strip.updateThumbnailSize();
        centerLine->duration = owner->duration;
        scroller->measure->unitSize = strip.thumbnailFrameSize.height / durationPerHeight;
        strip.maxWidth = scroller->measure->unitSize * owner->duration;
        strip.minWidth = minimumStripWidth(strip.maxWidth);
    }
    // A new asset starts at the smallest zoom.
    scroller->setStripWidth(strip.minWidth, true);
    strip.rebuildFrames();
    TrimView& trim = *scroller->trimView;
    trim.movieDuration = owner->duration;
    trim.startKnob->knobTimePoint = 0;
    // The first trim range is at most 3 seconds: a 10 second video gives 0 to 3, a 2 second one 0
    // to 2.
    trim.endKnob->knobTimePoint = std::min(owner->duration, 3.0);
    trim.layoutKnobs();
}

bool TimelineView::busy() const {
    return !allTouches.empty() || scroller->isTracking() || scroller->isDecelerating();
}

double TimelineView::offsetProgress() const {
    double w = stripWidth();
    return w > 0 ? scroller->contentOffset().x / w : 0;
}

void TimelineView::tellPositionChanged() {
    if (VideoTimelineView* owner = mainView.get())
        if (auto* receiver = owner->playStatusReceiver.get()) receiver->timelinePositionChanged();
}

void TimelineView::scrollToTime(double time, bool forced) {
    if (busy() && !forced) return;
    VideoTimelineView* owner = mainView.get();
    if (!owner || !owner->asset || !(owner->duration > 0)) return;
    double p = time / owner->duration;
    centerLine->ignoreSendScrollToParent = true;
    centerLine->setProgress(p);
    // Raised before the offset changes, so that the scroll callback neither reports this move to
    // the receiver nor switches the knobs off.
    scroller->ignoreScrollViewDidScroll = true;
    scroller->setContentOffset({p * stripWidth(), scroller->contentOffset().y});
    FrameImagesView& strip = *scroller->frameImagesView;
    strip.requestThumbnails(0, 0, 0);
    strip.placeVisibleFrames();
    scroller->measure->setNeedsDisplay();
}

TimelineView::Range TimelineView::trimRange() const {
    const TrimView& trim = *scroller->trimView;
    Range range{trim.startKnob->knobTimePoint, trim.endKnob->knobTimePoint};
    VideoTimelineView* owner = mainView.get();
    // Without an asset there is no duration to limit the times, and the knobs' values are returned
    // as they are.
    if (owner && owner->asset) {
        range.start = std::max(range.start, 0.0);
        range.end = std::min(range.end, owner->duration);
    }
    return range;
}

void TimelineView::setKnobTimes(std::optional<double> start, std::optional<double> end) {
    if (!start && !end) return;
    TrimView& trim = *scroller->trimView;
    if (start) trim.startKnob->knobTimePoint = *start;
    if (end) trim.endKnob->knobTimePoint = *end;
    trim.layoutKnobs();
}

void TimelineView::enableTrimKnobs(bool enabled) {
    VideoTimelineView* owner = mainView.get();
    if (!owner) return;
    if (!owner->trimEnabled && enabled) return;  // the knobs stay off while trim is off
    TrimView& trim = *scroller->trimView;
    trim.startKnob->setUserInteractionEnabled(enabled);
    trim.endKnob->setUserInteractionEnabled(enabled);
    // Worked out afresh each time the knobs are enabled: with a trim end of 3 and a current time
    // of 5 it becomes true.
    if (enabled && owner->asset) manualScrolledAfterEnd = trimRange().end <= owner->currentTime;
}

void TimelineView::scrollViewDidScroll(ui::ScrollView&) { scrollViewDidScrollBody(); }

void TimelineView::scrollViewDidScrollBody() {
    TrimView& trim = *scroller->trimView;
    // Runs before the flag is tested because the knobs have to follow the strip in moves made by
    // code too.
    trim.layoutKnobs();
    if (scroller->ignoreScrollViewDidScroll) {  // a move made by code
        scroller->ignoreScrollViewDidScroll = false;
        return;
    }
    scroller->measure->setNeedsDisplay();
    scroller->frameImagesView->placeVisibleFrames();
    trim.startKnob->setUserInteractionEnabled(false);
    trim.endKnob->setUserInteractionEnabled(false);
    centerLine->setProgress(offsetProgress());
    tellPositionChanged();
}

void TimelineView::scrollViewDidEndDragging(ui::ScrollView&, bool willDecelerate) {
    scroller->frameImagesView->requestThumbnails(0, 0, 0);
    // If the strip is going to coast, the knobs stay off until scrollViewDidEndDecelerating.
    if (!willDecelerate) enableTrimKnobs(true);
    centerLine->setProgress(offsetProgress());
}

void TimelineView::scrollViewDidEndDecelerating(ui::ScrollView&) {
    scroller->frameImagesView->requestThumbnails(0, 0, 0);
    enableTrimKnobs(true);
    centerLine->setProgress(offsetProgress());
}

// Pair each call with endAnimation, which can only reach the ruler and trim bar timers stored
// last.
void TimelineView::beginAnimation() {
    FrameImagesView& strip = *scroller->frameImagesView;
    strip.animating = true;
    strip.placeVisibleFrames();
    strip.animationTimer = redrawTimer(strip);
    scroller->measure->animationTimer = redrawTimer(*scroller->measure);
    scroller->trimView->animationTimer = redrawTimer(*scroller->trimView);
    scroller->measure->animating = true;
    scroller->trimView->animating = true;
}

void TimelineView::endAnimation() {
    scroller->frameImagesView->stopAnimation();
    for (ui::View* view : {static_cast<ui::View*>(scroller->measure.get()), static_cast<ui::View*>(scroller->trimView.get())})
        view->setNeedsDisplay();
    // With this false, the ruler's draw goes back to the strip's model frame and the scroller's
    // visible rect.
    scroller->measure->animating = false;
    if (scroller->measure->animationTimer) scroller->measure->animationTimer->invalidate();
    scroller->trimView->animating = false;
    if (scroller->trimView->animationTimer) scroller->trimView->animationTimer->invalidate();
}

double TimelineView::snapToZoomLevel(double target, double maximum) {
    if (!(target > 0) || !(maximum > 0) || !std::isfinite(target) || !std::isfinite(maximum)) return std::max(maximum, 0.0);
    // c counts halvings from twice the maximum, so 1 stands for the maximum itself. For a maximum
    // of 1000, a target of 600 gives 1.74, which rounds to 2 and returns 500; a target of 800
    // gives 1.32 and returns 1000. A target of zero or less has no logarithm to use and has
    // already returned the maximum.
    double c = std::log2(2 * maximum / target);
    double n = std::trunc(c);
    double k = c - n >= 0.5 ? n + 1 : n;
    return 2 * maximum / std::exp2(k);
}

}  // namespace quorin

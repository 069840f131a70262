// A trim knob's touches and drag: a single finger drags it (a tap scrolls
// the timeline to it), a second finger anywhere on the timeline puts it back
// and hands the touches to the pinch.
#include <algorithm>
#include <cmath>

#include "platform/dispatch/timer.h"
#include "platform/ui/animation.h"
#include "video/timeline_scroller.h"
#include "video/timeline_view.h"
#include "video/trim_view.h"
#include "video/video_timeline_view.h"

namespace quorin {

// Turns touches on a knob into changes of its knobTimePoint. The container's touch bookkeeping
// runs first; a single touch begins a drag, a second one cancels it and a lift ends it. beginDrag
// records the finger, the scroll offset, the knob's time and the player's time, and continueDrag
// works out each new time from that snapshot rather than from the previous move, so the snapshot
// must exist first. Near an edge the bar's edge scroll may take over. endDrag and cancelDrag both
// finish through returnPlayerToStart, which takes the player back to its time before the drag.
TrimKnob::TrimKnob() { setBackgroundColor(std::nullopt); }

TrimKnob::~TrimKnob() = default;

double TrimKnob::fingerX() const {
    TimelineView* container = timelineView.get();
    if (allTouches.empty() || !container) return dragStartPoint.x;
    return allTouches.front()->location(container).x;
}

double TrimKnob::playerTime() const {
    TrimView* bar = trimView.get();
    VideoTimelineView* owner = bar ? bar->mainView.get() : nullptr;
    if (!owner) return 0;
    return owner->player ? owner->player->currentTime().seconds() : owner->currentTime;
}

void TrimKnob::updateManualScrolledAfterEnd() {
    TrimView* bar = trimView.get();
    TimelineView* container = timelineView.get();
    VideoTimelineView* owner = bar ? bar->mainView.get() : nullptr;
    if (container && owner && owner->asset) container->manualScrolledAfterEnd = container->trimRange().end <= playerTime();
}

void TrimKnob::touchesBegan(const ui::Touches& touches, const ui::Event&) {
    TimelineView* container = timelineView.get();
    if (!container) return;
    container->touchesBeganOn(allTouches, touches);
    if (container->allTouches.size() == 1 && allTouches.size() == 1) {
        if (!dragging) beginDrag();
        evaluateTap = true;
    } else {
        evaluateTap = false;
    }
}

void TrimKnob::touchesMoved(const ui::Touches&, const ui::Event&) {
    TimelineView* container = timelineView.get();
    if (!container) return;
    // The drag is undone before the pinch handles the move, so the knob is already back at its
    // starting time; cancelDrag also clears dragging, which keeps the test below from resuming the
    // drag.
    if (container->allTouches.size() > 1 && dragging) cancelDrag();
    container->pinchTouchesMoved();
    if (dragging && container->allTouches.size() == 1 && allTouches.size() == 1) continueDrag();
    evaluateTap = false;
}

void TrimKnob::touchesEnded(const ui::Touches& touches, const ui::Event&) { touchesFinished(touches, false); }

void TrimKnob::touchesCancelled(const ui::Touches& touches, const ui::Event&) { touchesFinished(touches, true); }

void TrimKnob::touchesFinished(const ui::Touches& touches, bool cancelled) {
    TimelineView* container = timelineView.get();
    TrimView* bar = trimView.get();
    if (!container || !bar) return;
    container->touchesEndedOn(allTouches, touches, cancelled);
    if (dragging) endDrag();  // a tap, too, began a drag
    // The scroll to the knob comes after endDrag, whose return to the old player time would
    // otherwise undo it.
    if (!cancelled && evaluateTap && container->allTouches.empty()) {
        bar->animateRange(std::nullopt, knobTimePoint);
        updateManualScrolledAfterEnd();
    }
    // Cleared last, because endDrag still reads it to tell a tap from a drag.
    evaluateTap = false;
}

void TrimKnob::beginDrag() {
    TrimView* bar = trimView.get();
    TimelineView* container = timelineView.get();
    if (!bar || !container) return;
    dragging = true;
    if (!allTouches.empty()) dragStartPoint = allTouches.front()->location(container);
    startKnobTimePoint = knobTimePoint;
    dragStartOffset = bar->contentOffset();
    // A knob held at the edge is drawn away from its own time. If its time is 2 s but the edge
    // shows 5 s, this is 3 s, and the drag starts from 5 s under the finger instead of jumping.
    startTimeOutOfScreen = bar->timeAtKnobPosition(*this) - knobTimePoint;
    startCurrentTime = playerTime();
    // A drag begun inside an edge zone does not scroll until the finger has once left the zones.
    ignoreEdgeScroll = TrimView::edgeDepth(dragStartPoint.x, bar->visibleWidth()) != 0;
}

void TrimKnob::setTime(double base, double displacement, double correction) {
    TrimView* bar = trimView.get();
    VideoTimelineView* owner = bar ? bar->mainView.get() : nullptr;
    if (!bar) return;
    auto [lower, upper] = bar->allowedRange(*this);
    double n = base + (displacement + correction) / bar->stripWidth() * bar->movieDuration;
    knobTimePoint = std::max(lower, std::min(n, upper));
    bar->layoutKnobs();
    if (owner) owner->seekToTime(knobTimePoint, true);
}

void TrimKnob::continueDrag() {
    TrimView* bar = trimView.get();
    if (!bar || !bar->isLaidOut()) return;
    const double k = TrimView::knobWidth;
    double F = bar->stripWidth(), D = bar->movieDuration, W = bar->visibleWidth();
    double X = fingerX();
    // Content scrolled beneath a still finger counts like finger movement: 50 points of scroll and
    // 10 of finger give 60.
    double d = (bar->contentOffset() - dragStartOffset) + (X - dragStartPoint.x);
    double b = startKnobTimePoint + startTimeOutOfScreen;
    double c = b + d / F * D;
    TrimKnob& other = bar->isStartKnob(*this) ? *bar->endKnob : *bar->startKnob;
    double a = other.knobTimePoint;
    // Crossing the other knob, this one lags the finger by up to a knob width.
    double r = 0;
    // At 10 points per second, passing the other knob by 1 s gives -10 points, which holds this
    // knob at the other's time; passing it by 3 s gives the full -20, a lag of 2 s.
    if (b < a && a < c)
        r = -std::min(k, (c - a) / D * F);
    else if (c < a && a < b)
        r = std::min(k, (a - c) / D * F);
    double f = bar->timeAt(X);
    auto [lower, upper] = bar->allowedRange(*this);
    if (c >= lower && c <= upper) {
        // Only the bar's two pointers are exchanged; this happens before visibleLimits and setTime
        // so that both use the new role's range.
        bool start = bar->isStartKnob(*this);
        if ((start && a < f) || (!start && a > f)) bar->swapKnobRoles();
    }
    double z = TrimView::edgeDepth(X, W);
    auto [lowerVisible, upperVisible] = bar->visibleLimits(*this, k);
    if ((z > 0 && upperVisible) || (z < 0 && lowerVisible)) {
        setTime(b, d, r);
        bar->stopEdgeScroll();
    } else if (z != 0 && !ignoreEdgeScroll) {
        // The finger's x is shifted to the x of the knob's own time, since edgeScrollStep maps
        // that fixed x to a time: X 370 with c 1 s past f at 10 points per second gives 380.
        bar->startEdgeScroll(*this, z, X + (c - f) / D * F + r);
    } else if (z != 0) {
        setTime(b, d, r);
    } else {
        setTime(b, d, r);
        ignoreEdgeScroll = false;
        bar->stopEdgeScroll();
    }
    VideoTimelineView* owner = bar->mainView.get();
    if (auto* receiver = owner ? owner->playStatusReceiver.get() : nullptr) receiver->timelineTrimChanged();
}

void TrimKnob::returnPlayerToStart() {
    TrimView* bar = trimView.get();
    VideoTimelineView* owner = bar ? bar->mainView.get() : nullptr;
    if (!bar || !owner) return;
    if (bar->edgeScrolled) {
        bar->animateRange(std::nullopt, startCurrentTime);
    } else {
        owner->previousSeektime = startCurrentTime;
        owner->seekToTime(startCurrentTime, true);
    }
    bar->edgeScrolled = false;
    dragging = false;
    bar->stopEdgeScroll();
}

void TrimKnob::endDrag() {
    TrimView* bar = trimView.get();
    TimelineView* container = timelineView.get();
    if (!bar || !container) return;
    double gap = bar->endKnob->knobTimePoint - bar->startKnob->knobTimePoint;
    if (gap < TrimView::minimumGap) {
        // Pushed apart to the minimum gap, animated.
        double shortfall = TrimView::minimumGap - gap;
        // With knobs at 4.00 and 4.04 s the shortfall is 0.06 s: a dragged start knob goes to 3.94
        // s, a dragged end knob to 4.10 s.
        if (bar->isStartKnob(*this))
            knobTimePoint -= shortfall;
        else
            knobTimePoint += shortfall;
        container->animating = true;
        bar->animating = true;
        std::weak_ptr<TrimView> weakBar = std::static_pointer_cast<TrimView>(bar->shared());
        // The bar draws its frame from the knobs' moving frames, so it has to be redrawn
        // throughout the animation.
        bar->animationTimer = dispatch::Timer::scheduled(0.01, true, [weakBar](dispatch::Timer& timer) {
            if (auto b = weakBar.lock())
                b->animate();
            else
                timer.invalidate();
        });
        ui::animate(
            0.2, 0, ui::AnimationOptions::curveEaseOut, [bar] { bar->layoutKnobs(); },
            [weakBar](bool) {
                auto b = weakBar.lock();
                if (!b) return;
                b->animating = false;
                b->setNeedsDisplay();
                if (b->animationTimer) b->animationTimer->invalidate();
                if (auto* timeline = b->timelineView.get()) timeline->animating = false;
            });
    }
    updateManualScrolledAfterEnd();
    returnPlayerToStart();
    if (!evaluateTap) {
        VideoTimelineView* owner = bar->mainView.get();
        if (auto* receiver = owner ? owner->playStatusReceiver.get() : nullptr) receiver->timelineTrimChanged();
    }
}

void TrimKnob::cancelDrag() {
    knobTimePoint = startKnobTimePoint;
    updateManualScrolledAfterEnd();
    dragging = false;
    if (TrimView* bar = trimView.get()) bar->layoutKnobs();
    returnPlayerToStart();
}

}  // namespace quorin

/*
 * Keeps the trim frame and its two knobs in step with the scrolled timeline. The knob times are
 * the source: screenX and timeAt convert between them and view coordinates, layoutKnobs derives
 * held or free positions and sets the knob frames, and draw paints from those frames. Near an edge
 * a repeating timer runs edgeScrollStep, which moves the dragged knob's time and the content
 * together from a recorded position and time. attach has to come first, as widths and offset read
 * as 0 without a scroller and container.
 */
#include "video/trim_view.h"

#include <algorithm>
#include <cmath>

#include "platform/dispatch/clock.h"
#include "platform/dispatch/timer.h"
#include "platform/ui/animation.h"
#include "platform/ui/drawing_context.h"
#include "video/frame_images_view.h"
#include "video/presentation_reads.h"
#include "video/timeline_scroller.h"
#include "video/timeline_view.h"
#include "video/video_timeline_view.h"

namespace quorin {

namespace {

constexpr double k = TrimView::knobWidth;
constexpr double g = TrimView::knobWidthExtend;

}  // namespace

TrimView::TrimView() : startKnob(ui::make<TrimKnob>()), endKnob(ui::make<TrimKnob>()) {
    // The knobs are subviews of the timeline view, not of the bar, so they still receive touches.
    setUserInteractionEnabled(false);
    setBackgroundColor(ui::Color::clear());
    edgeScrollLastChangedTime = dispatch::now();
}

TrimView::~TrimView() {
    for (auto* timer : {&animationTimer, &edgeScrollTimer})
        if (*timer) (*timer)->invalidate();
}

std::weak_ptr<TrimView> TrimView::weakSelf() { return std::static_pointer_cast<TrimView>(shared()); }

ui::Color TrimView::strongColor() { return ui::Color::hsb(16.0, 0.8, 1.0, 1.0); }
ui::Color TrimView::faintColor() { return ui::Color::hsb(16.0, 0.8, 1.0, 0.3); }

void TrimView::attach(TimelineView& container, TimelineScroller& scroller) {
    timelineView = &container;
    parentScroller = &scroller;
    setFrame(container.frame());
    for (auto* knob : {startKnob.get(), endKnob.get()}) {
        knob->timelineView = &container;
        knob->trimView = this;
    }
    container.addSubview(startKnob);
    container.addSubview(endKnob);
}

double TrimView::visibleWidth() const {
    TimelineView* container = timelineView.get();
    return container ? container->frame().width() : 0;
}

double TrimView::stripWidth() const {
    TimelineScroller* scroller = parentScroller.get();
    return scroller ? scroller->frameImagesView->frame().width() : 0;
}

double TrimView::contentOffset() const {
    TimelineScroller* scroller = parentScroller.get();
    return scroller ? scroller->contentOffset().x : 0;
}

bool TrimView::isLaidOut() const { return movieDuration > 0 && stripWidth() > 0; }

// Offset 100, strip 600, duration 60 s and visible width 400 put 10 s at 100 - 100 + 200 = 200,
// the centre. timeAt is the inverse: x 200 gives 10 s back.
double TrimView::screenX(double time) const {
    return stripWidth() * time / movieDuration - contentOffset() + visibleWidth() / 2;
}

double TrimView::timeAt(double x) const {
    return (contentOffset() + x - visibleWidth() / 2) / stripWidth() * movieDuration;
}

// The other knob's time plays no part, which lets a dragged knob pass it. The bounds stay within
// the movie when it is shorter than the gap.
std::pair<double, double> TrimView::allowedRange(const TrimKnob& knob) const {
    if (isStartKnob(knob)) return {0, std::max(movieDuration - minimumGap, 0.0)};
    return {std::min(minimumGap, movieDuration), movieDuration};
}

// The sign gives the direction and the size the speed: at width 400, x 390 gives 30, x 10 gives
// -30, and x 40 to 360 gives 0.
double TrimView::edgeDepth(double x, double width) {
    if (x >= width - edgeZone) return x + edgeZone - width;
    if (x <= edgeZone) return x - edgeZone;
    return 0;
}

double TrimView::knobScreenPosition(const TrimKnob& knob) const { return screenX(knob.knobTimePoint); }

double TrimView::timeAtKnobPosition(const TrimKnob& knob) const { return timeAt(knob.knobPositionOnScreen); }

// start is the right edge of the start handle and end the left edge of the end handle, so the
// handles lie outside the range; a flag marks a position that may differ from its time's.
TrimView::KnobPositions TrimView::knobPositions() const {
    double W = visibleWidth();
    double m = minimumGap / movieDuration * stripWidth();
    double s = knobScreenPosition(*startKnob), e = knobScreenPosition(*endKnob);
    KnobPositions p;
    if (s < k) {
        // The handle is held fully visible at k, unless the end knob is too close: with a gap of 1
        // point and e at 15, start becomes 14 and the handle slides partly off.
        p.start = e - m - k < 0 ? e - m : k;
        p.startFlag = true;
    } else if (s > W) {
        p.start = W;
        p.startFlag = true;
    } else {
        p.start = s;
    }
    if (e < 0) {
        p.end = 0;
        p.endFlag = true;
    } else if (e + k > W) {
        p.end = W < s + m + k ? s + m : W - k;
    } else {
        p.end = e;
    }
    // Never drawn closer than the minimum gap.
    if (p.end - p.start < m) {
        // Equal positions at 200 with a gap of 1 point become 199.5 and 200.5.
        double half = (m - (p.end - p.start)) / 2;
        p.start -= half;
        p.end += half;
        p.startFlag = p.endFlag = true;
    }
    return p;
}

void TrimView::layoutKnobs() {
    if (isHidden() || !isLaidOut()) return;
    KnobPositions p = knobPositions();
    startKnob->knobPositionOnScreen = p.start;
    startKnob->isOutOfScreen = p.startFlag;
    endKnob->knobPositionOnScreen = p.end;
    endKnob->isOutOfScreen = p.endFlag;
    double y = frame().y(), h = frame().height();
    // The touch area reaches g beyond the handle on both sides: a start at 100 has its handle at
    // 80 to 100 and its frame at 75 to 105.
    startKnob->setFrame({p.start - k - g, y, k + 2 * g, h});
    endKnob->setFrame({p.end - g, y, k + 2 * g, h});
    setNeedsDisplay();
}

std::pair<bool, bool> TrimView::visibleLimits(const TrimKnob& knob, double inset) const {
    auto [lower, upper] = allowedRange(knob);
    double W = visibleWidth();
    auto visible = [&](double t) {
        double x = screenX(t);
        return inset <= x && x <= W - inset;
    };
    return {visible(lower), visible(upper)};
}

void TrimView::draw(ui::DrawingContext& context, const ui::Rect&) const {
    if (startKnob->frame().height() <= 0 || !isLaidOut()) return;
    // During an animation frame() already holds the final place, so the frames currently on screen
    // are read instead.
    ui::Rect startFrame = animating ? presentationFrame(*startKnob) : startKnob->frame();
    ui::Rect endFrame = animating ? presentationFrame(*endKnob) : endKnob->frame();
    auto inner = [](ui::Rect r) { return ui::Rect{r.x() + g, r.y(), r.width() - 2 * g, r.height()}; };
    ui::Rect left = inner(startFrame), right = inner(endFrame);
    double H = startFrame.height();
    if (right.maxX() < left.minX()) {
        std::swap(left, right);
        H = endFrame.height();
    }
    double outerX = left.minX(), outerW = right.maxX() - left.minX();
    double holeX = left.maxX(), holeW = right.minX() - left.maxX();

    double W = visibleWidth(), F = stripWidth(), D = movieDuration;
    // v is nine tenths of a knob width as time: 60 s over 600 points gives 1.8 s.
    double tL = timeAt(0), tR = timeAt(W), v = D * (k / F) * 0.9;
    double startTime = startKnob->knobTimePoint, endTime = endKnob->knobTimePoint;
    auto frameShape = [&] {
        ui::Path path = ui::Path::roundedRect({outerX, 0, outerW, H}, 5);
        path.append(ui::Path::roundedRect({holeX, 3, holeW, H - 6}, 2));
        return path;
    };
    if (endTime < tL || startTime > tR) {  // the whole range is off screen
        context.fillPath(frameShape(), faintColor(), ui::FillRule::evenOdd);
        return;
    }
    if (tR < endTime + v) {
        context.fillRect({W - k, 3, k, H - 6}, faintColor());
        // The frame is widened past the view's edge, so its right side falls out of sight and only
        // its top and bottom run to the edge beside the faint bar.
        outerW += k + 10;
        holeW += k + 10;
    }
    if (tL > startTime - v) {
        context.fillRect({0, 3, k, H - 6}, faintColor());
        outerX -= k + 10;
        outerW += k + 10;
        holeX -= k + 10;
        holeW += k + 10;
    }
    context.fillPath(frameShape(), strongColor(), ui::FillRule::evenOdd);
}

void TrimView::animate() {
    if (animating) setNeedsDisplay();
}

void TrimView::animateRange(std::optional<std::pair<double, double>> range, double time) {
    VideoTimelineView* owner = mainView.get();
    TimelineView* container = timelineView.get();
    if (!owner || !owner->player || !container) return;
    // playing on the owner is not changed here, so the completion can read it to resume playback.
    if (owner->player->timeControlStatus() == media::TimeControlStatus::playing) owner->player->pause();
    container->animating = true;
    owner->setUserInteractionEnabled(false);
    container->beginAnimation();
    std::weak_ptr<TimelineView> weakContainer = std::static_pointer_cast<TimelineView>(container->shared());
    ui::animate(
        0.2, 0, ui::AnimationOptions::curveEaseOut,
        [&] {
            if (range) container->setKnobTimes(range->first, range->second);
            container->scrollToTime(time, false);
        },
        [weakContainer, time](bool) {
            auto timeline = weakContainer.lock();
            if (!timeline) return;
            VideoTimelineView* owner = timeline->mainView.get();
            if (!owner) return;
            owner->setUserInteractionEnabled(true);
            owner->previousSeektime = time;
            if (owner->playing) {
                owner->seekToTime(time, false);
                if (owner->player) owner->player->play();
            } else {
                owner->seekToTime(time, true);
            }
            timeline->animating = false;
            if (owner->asset && owner->player)
                timeline->manualScrolledAfterEnd = timeline->trimRange().end <= owner->player->currentTime().seconds();
            timeline->endAnimation();
            if (auto* receiver = owner->playStatusReceiver.get()) receiver->timelinePositionChanged();
        });
}

void TrimView::startEdgeScroll(TrimKnob& knob, double strength, double position) {
    bool changed = strength != edgeScrollStrength;
    if (changed) edgeScrollStrength = strength;
    if (!edgeScrollTimer || !edgeScrollTimer->isValid()) {
        startEdgeScrollTimer();
        edgeScrolled = true;
    } else if (changed) {
        // Scrolling restarts from the present offset. After 2 s at depth 30 the content has moved
        // 300 points; applying depth 10 to the whole time would give 100 and make it jump back.
        edgeScrollLastChangedPosition = contentOffset();
        edgeScrollLastChangedTime = dispatch::now();
    }
    edgeScrollingKnobPosition = position;
    edgeScrollingKnob = &knob;
}

void TrimView::startEdgeScrollTimer() {
    auto weak = weakSelf();
    edgeScrollTimer = dispatch::Timer::scheduled(0.01, true, [weak](dispatch::Timer& timer) {
        if (auto bar = weak.lock())
            bar->edgeScrollStep();
        else
            timer.invalidate();
    });
    edgeScrollLastChangedTime = dispatch::now();
    edgeScrollLastChangedPosition = contentOffset();
}

void TrimView::edgeScrollStep() {
    TrimKnob* knob = edgeScrollingKnob.get();
    VideoTimelineView* owner = mainView.get();
    TimelineView* container = timelineView.get();
    if (!knob || !owner || !container || !isLaidOut()) return;
    double F = stripWidth(), D = movieDuration, W = visibleWidth();
    double elapsed = dispatch::now() - edgeScrollLastChangedTime;
    // Computed from elapsed time, not tick by tick, so late timer calls do not slow the scroll.
    double h = std::clamp(edgeScrollLastChangedPosition + edgeScrollStrength * elapsed * edgeScrollSpeed, 0.0, F);
    double p = D * (h + edgeScrollingKnobPosition - W / 2) / F;
    auto [lower, upper] = allowedRange(*knob);
    double limited = std::max(lower, std::min(p, upper));
    // With h 420, width 400 and the end knob at x 390, 60 s over 600 points give p 61 s: the knob
    // stays at 60 s and the scroll target drops from 42 to 41 s.
    double overshoot = p - limited;
    knob->knobTimePoint = limited;
    layoutKnobs();
    owner->seekToTime(limited, true);
    bool start = isStartKnob(*knob);
    if ((start && endKnob->knobTimePoint < limited) || (!start && limited < startKnob->knobTimePoint)) swapKnobRoles();
    // The content stops where the knob reached its limit.
    container->scrollToTime(D * h / F - overshoot, true);
}

void TrimView::stopEdgeScroll() {
    if (edgeScrollTimer) edgeScrollTimer->invalidate();
    // Zero makes the next start count as a change of strength; edgeScrolled stays set for
    // returnPlayerToStart to read.
    edgeScrollStrength = 0;
    edgeScrollingKnob = nullptr;
}

}  // namespace quorin

// The timeline's two-finger zoom: the strip follows the fingers' spread on
// a curve that lingers near the zoom levels, and snaps to the nearest level
// when the fingers leave, keeping the time under the centre line.
#include <cmath>
#include <numbers>

#include "platform/ui/animation.h"
#include "video/center_line.h"
#include "video/frame_images_view.h"
#include "video/timeline_scroller.h"
#include "video/timeline_view.h"
#include "video/trim_view.h"
#include "video/video_timeline_view.h"

namespace quorin {

namespace {

struct Fingers {
    ui::Point a, b;
    double distance() const { return std::hypot(b.x - a.x, b.y - a.y); }
    double midX() const { return (a.x + b.x) / 2; }
};

}  // namespace

// The list must hold at least two touches; callers check this first. Both points are taken in one
// view's coordinates, so fingers that began on different parts can be compared.
static Fingers firstTwo(const TouchList& touches, const ui::View& in) {
    return {touches[0]->location(&in), touches[1]->location(&in)};
}

void TimelineView::touchesBeganOn(TouchList& own, const ui::Touches& touches) {
    appendTouches(own, touches);
    appendTouches(allTouches, touches);
}

void TimelineView::pinchTouchesMoved() {
    // This list counts fingers over all the parts, so one on the scroller and one on the ruler
    // make a pinch. The first move only records the starting state; later moves zoom. A third
    // finger suspends the updates.
    if (allTouches.size() != 2) return;
    if (pinching)
        updatePinch();
    else
        beginPinch();
}

void TimelineView::touchesEndedOn(TouchList& own, const ui::Touches& touches, bool cancelled) {
    removeTouches(own, touches);
    removeTouches(allTouches, touches);
    // The touches are removed first, so the count is of fingers still down. A cancelled touch ends
    // the pinch whatever the count.
    if (pinching && (cancelled || allTouches.size() <= 1)) endPinch();
}

void TimelineView::beginPinch() {
    if (allTouches.size() < 2) return;
    pinching = true;
    scroller->setScrollEnabled(false);
    Fingers f = firstTwo(allTouches, *this);
    pinchStartDistance = f.distance();
    double W = scroller->frame().width(), c = scroller->contentOffset().x;
    // The content is one scroller width wider than the strip, so subtracting W gives the strip's
    // width. The strip starts W / 2 into the content, which puts time 0 at W / 2 - c in this view.
    pinchStartContent = {W / 2 - c, scroller->contentSize().width - W};
    pinchCenterInContent = pinchStartContent.y > 0 ? (f.midX() - (W / 2 - c)) / pinchStartContent.y : 0;
}

void TimelineView::updatePinch() {
    if (allTouches.size() < 2 || !(pinchStartDistance > 0)) return;
    FrameImagesView& strip = *scroller->frameImagesView;
    Fingers f = firstTwo(allTouches, *this);
    double proposed = f.distance() / pinchStartDistance * pinchStartContent.y;
    double width;
    if (proposed < strip.minWidth) {
        width = strip.minWidth;
    } else if (proposed > strip.maxWidth) {
        width = strip.maxWidth;
    } else {
        // Meets the proportional width at every level and lingers near them.
        double r = proposed / strip.maxWidth, l = std::log2(2 / r);
        // At half the widest width l is 2, both sines are 0 and the width stays at half. At r 0.84
        // l is 1.25, both sines are 1 and the factor 1.117 gives 0.94, already close to the full
        // width.
        width = strip.maxWidth * r *
                (1 + 0.108 * std::sin(2 * std::numbers::pi * l) + 0.009 * std::sin(-6 * std::numbers::pi * l));
    }
    double W = scroller->frame().width();
    // The strip point under the fingers stays under them.
    scroller->setContentOffset({W / 2 - (f.midX() - width * pinchCenterInContent), scroller->contentOffset().y});
    scroller->setStripWidth(width, true);
    strip.refreshLevels();
    strip.requestThumbnails(2, 0, 0);
    centerLine->setProgress(offsetProgress());
    scroller->trimView->layoutKnobs();
}

void TimelineView::endPinch() {
    FrameImagesView& strip = *scroller->frameImagesView;
    strip.requestThumbnails(0, 1.0f, 0);
    double w = stripWidth();
    double target = snapToZoomLevel(w, strip.maxWidth);
    // Scaling the offset with the width keeps their ratio, and so the time under the centre: a
    // strip 600 wide at offset 150 that snaps to 500 moves to 125, a quarter in both cases.
    double targetOffset = w > 0 ? target * scroller->contentOffset().x / w : 0;
    // The completion holds this view weakly. Until it runs, pinching stays set and scrolling stays
    // off.
    std::weak_ptr<TimelineView> weak = std::static_pointer_cast<TimelineView>(shared());
    ui::animate(
        0.1, 0, ui::AnimationOptions::curveEaseOut, [&] { applyZoomStep(target, targetOffset); },
        [weak](bool) {
            if (auto self = weak.lock()) {
                self->pinching = false;
                self->scroller->setScrollEnabled(true);
            }
        });
    strip.updateTimeTolerance();
    centerLine->setProgress(offsetProgress());
    enableTrimKnobs(true);
    tellPositionChanged();
}

void TimelineView::applyZoomStep(double width, double offset) {
    scroller->ignoreScrollViewDidScroll = true;
    // Only the width changes here; the strip keeps its origin.
    scroller->setStripWidth(width, false);
    scroller->setContentOffset({offset, scroller->contentOffset().y});
    scroller->frameImagesView->refreshLevels();
    scroller->trimView->layoutKnobs();
}

}  // namespace quorin

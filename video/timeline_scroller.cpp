/*
 * Builds the strip, the ruler and the trim bar, and sizes them together. The content is one
 * scroller width wider than the strip, so the offset runs from 0 to the strip's width as the
 * centre passes from the strip's start to its end. Width changes go through setStripWidth, heights
 * and resting positions through layoutStrip. Touches are passed to the timeline view along with
 * this view's own finger list.
 */
#include "video/timeline_scroller.h"

#include <algorithm>

#include "video/frame_images_view.h"
#include "video/timeline_measure.h"
#include "video/timeline_view.h"
#include "video/trim_view.h"

namespace quorin {

TimelineScroller::TimelineScroller(const ui::Rect& frame)
    : ui::ScrollView(frame),
      frameImagesView(ui::make<FrameImagesView>()),
      measure(ui::make<TimelineMeasure>(ui::Rect{})),
      trimView(ui::make<TrimView>()) {
    isDirectionalLockEnabled = true;
    showsHorizontalScrollIndicator = false;
    showsVerticalScrollIndicator = false;
    bounces = false;
    decelerationRate = ui::DecelerationRate::fast;
    contentInsetAdjustmentBehavior = ui::ContentInsetAdjustmentBehavior::never;
    setBackgroundColor(std::nullopt);
    frameImagesView->parentScroller = this;
    measure->parentScroller = this;
    measure->frameImagesView = frameImagesView.get();
    measure->setBackgroundColor(ui::Color::clear());
    addSubview(frameImagesView);
}

TimelineScroller::~TimelineScroller() = default;

void TimelineScroller::setStripWidth(double width, bool centre) {
    // Set before the sizes change, so that a scroll callback they cause is taken as a move by
    // code.
    ignoreScrollViewDidScroll = true;
    double W = frame().width(), H = frame().height();
    // With W 400 and a strip of 1000 the content is 1400, so the largest offset is 1000, which
    // puts the strip's end at the centre.
    setContentSize({W + width, H});
    ui::Rect strip = frameImagesView->frame();
    strip.size.width = width;
    if (centre) strip.origin.x = W / 2;
    frameImagesView->setFrame(strip);
    measure->setNeedsDisplay();
    frameImagesView->placeVisibleFrames();
}

void TimelineScroller::layoutStrip() {
    double W = frame().width(), H = frame().height();
    // A height of 60 gives a ruler of 12 and a strip of 48; below a height of 50 the ruler stays
    // at 10.
    measureHeight = std::max(0.2 * H, 10.0);
    ui::Rect strip = frameImagesView->frame();
    strip.size.height = std::max(H - measureHeight, 0.0);
    // During an animated trim change the strip is held by another view, so its origin is left as
    // it is.
    if (!frameImagesView->animating) strip.origin = {W / 2, measureHeight};
    frameImagesView->setFrame(strip);
    ui::Rect ruler = measure->frame();
    measure->setFrame({ruler.origin, {ruler.width(), measureHeight}});
    trimView->setFrame(frame());
}

ui::Rect TimelineScroller::visibleContentRect() const {
    ui::Size content = contentSize(), size = frame().size;
    ui::Rect visible{contentOffset(), {std::min(content.width, size.width), std::min(content.height, size.height)}};
    double scale = zoomScale();
    // At zoom scale 2, an offset of 100 and a width of 400 become 50 and 200.
    if (scale != 1 && scale > 0)
        visible = {visible.x() / scale, visible.y() / scale, visible.width() / scale, visible.height() / scale};
    return visible;
}

// The finger lists feed the pinch; the touches are not handed on.
void TimelineScroller::touchesBegan(const ui::Touches& touches, const ui::Event&) {
    if (isDecelerating()) stopMotion();  // a finger on moving content stops it
    if (auto* parent = parentView.get()) parent->touchesBeganOn(allTouches, touches);
}

void TimelineScroller::touchesMoved(const ui::Touches&, const ui::Event&) {
    if (auto* parent = parentView.get()) parent->pinchTouchesMoved();
}

void TimelineScroller::touchesEnded(const ui::Touches& touches, const ui::Event&) {
    if (auto* parent = parentView.get()) parent->touchesEndedOn(allTouches, touches, false);
}

void TimelineScroller::touchesCancelled(const ui::Touches& touches, const ui::Event&) {
    if (auto* parent = parentView.get()) parent->touchesEndedOn(allTouches, touches, true);
}

}  // namespace quorin

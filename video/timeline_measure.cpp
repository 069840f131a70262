/*
 * Draws a ruler that lines up with the strip, and passes its touches to the timeline view. Each
 * draw derives the points per second from the strip's width, picks a label spacing from that and
 * places the labels from the scroller's offset, so no layout is kept between draws. While the
 * animating flag is set, a timer calls animate to ask for redraws, and draw reads presentation
 * geometry in place of the model frames. The other views are held weakly, and without a strip
 * nothing is drawn.
 */
#include "video/timeline_measure.h"

#include <cmath>
#include <cstdio>

#include "platform/dispatch/timer.h"
#include "platform/ui/drawing_context.h"
#include "video/frame_images_view.h"
#include "video/presentation_reads.h"
#include "video/timeline_scroller.h"
#include "video/timeline_view.h"

namespace quorin {

TimelineMeasure::TimelineMeasure(const ui::Rect& frame) : ui::View(frame) {}

TimelineMeasure::~TimelineMeasure() {
    if (animationTimer) animationTimer->invalidate();
}

TimelineMeasure::LabelStep TimelineMeasure::labelStep(double pointsPerSecond) {
    if (!(pointsPerSecond > 0) || !std::isfinite(pointsPerSecond)) return {};
    LabelStep step{pointsPerSecond, 0};
    // At 30 points per second the spacing goes 30, 60, 120 and the exponent ends at 2, a label
    // every 4 seconds. The exponent limit bounds the loop for tiny rates.
    while (step.spacing <= 80 && step.exponent < 1001) {
        step.spacing *= 2;
        ++step.exponent;
    }
    return step;
}

std::string TimelineMeasure::labelText(double seconds) {
    double minutes = std::floor(seconds / 60);
    // 75.9 seconds leaves 15.9 after one minute, floored to give "01:15"; without the floor the
    // format would round it up to 16.
    double rest = std::floor(seconds - 60 * minutes);
    char text[48];
    std::snprintf(text, sizeof text, "%02.0f:%02.0f", minutes, rest);
    return text;
}

void TimelineMeasure::animate() {
    if (animating) setNeedsDisplay();
}

void TimelineMeasure::draw(ui::DrawingContext& context, const ui::Rect& rect) const {
    FrameImagesView* strip = frameImagesView.get();
    if (!strip || !(strip->maxWidth > 0)) return;
    double S = animating ? presentationFrame(*strip).width() : strip->frame().width();
    if (!(S > 0)) return;
    // At half the widest width, a unitSize of 100 gives 50 points per second, so labels stand 100
    // points apart, 2 seconds each.
    LabelStep step = labelStep(S / strip->maxWidth * unitSize);
    double e = step.spacing;
    if (!(e > 0)) return;
    double H = frame().height();

    double x0 = rect.x(), w = rect.width();
    if (TimelineScroller* scroller = parentScroller.get()) {
        if (animating) {
            x0 = presentationBounds(*scroller).x();
            w = scroller->frame().width();
        } else {
            ui::Rect visible = scroller->visibleContentRect();
            x0 = visible.x();
            w = visible.width();
        }
    }
    // Index 0 is drawn at w / 2 - x0, so labels left of the centre have indices below x0 / e. The
    // margin starts the loop early to include them.
    double firstIndex = std::trunc(x0 / e) - 10.0 * (step.exponent + 1);
    double lastIndex = std::trunc((x0 + w) / e);
    // An infinite last index would keep the loop from ending.
    if (!std::isfinite(firstIndex) || !std::isfinite(lastIndex)) return;
    double secondsPerLabel = std::exp2(step.exponent);
    ui::Font font = ui::Font::named("HelveticaNeue", 0.7 * H);
    for (double i = std::max(firstIndex, 0.0); i <= lastIndex; ++i) {
        double X = w / 2 + e * i - x0;
        if (step.exponent > 0) {
            for (double f : {0.25, 0.5, 0.75})
                context.fillPath(ui::Path::oval({X + e * f - 0.8, H / 2 - 0.8, 1.6, 1.6}), stringColor);
        } else {
            ui::Path dash;
            dash.moveTo({X + e / 2 - 20, H / 2});
            dash.lineTo({X + e / 2 + 20, H / 2});
            context.strokePath(dash, stringColor);  // one point wide
        }
        ui::TextBox box;
        box.rect = {X - 40, 0, 80, H};
        box.alignment = ui::TextAlignment::center;
        box.centredVertically = false;
        ui::drawText(context, ui::AttributedString(labelText(secondsPerLabel * i)), font, stringColor, box);
    }
}

void TimelineMeasure::touchesBegan(const ui::Touches& touches, const ui::Event&) {
    if (auto* parent = parentView.get()) parent->touchesBeganOn(allTouches, touches);
}

void TimelineMeasure::touchesMoved(const ui::Touches&, const ui::Event&) {
    if (auto* parent = parentView.get()) parent->pinchTouchesMoved();
}

void TimelineMeasure::touchesEnded(const ui::Touches& touches, const ui::Event&) {
    if (auto* parent = parentView.get()) parent->touchesEndedOn(allTouches, touches, false);
}

void TimelineMeasure::touchesCancelled(const ui::Touches& touches, const ui::Event&) {
    if (auto* parent = parentView.get()) parent->touchesEndedOn(allTouches, touches, true);
}

}  // namespace quorin

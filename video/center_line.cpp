/*
 * Shows a time readout over a vertical line at the view's centre. A scroll fraction becomes a time
 * through the duration, which must be set first; that time goes to the label and the owning
 * timeline view, and may also start a seek there. Layout fixes the label's frame, and drawing
 * sizes the plate and line from the label's height.
 */
#include "video/center_line.h"

#include <cmath>
#include <cstdio>

#include "platform/ui/drawing_context.h"
#include "platform/ui/layers.h"
#include "video/video_timeline_view.h"

namespace quorin {

CenterLine::CenterLine(const ui::Rect& frame) : ui::View(frame), timeLabel(ui::make<ui::Label>()) {
    setBackgroundColor(ui::Color::clear());
    setUserInteractionEnabled(false);
    addSubview(timeLabel);
}

// Each part is floored because the format would otherwise round up: 75.5 gives 1, 15 and 50, so
// "01:15.50".
std::string CenterLine::timeText(double seconds) {
    double minutes = std::floor(seconds / 60);
    double whole = std::floor(seconds - 60 * minutes);
    double hundredths = std::floor((seconds - 60 * minutes - whole) * 100);
    char text[64];
    std::snprintf(text, sizeof text, "%02.0f:%02.0f.%02.0f", minutes, whole, hundredths);
    return text;
}

void CenterLine::layoutTimeLabel() {
    setNeedsDisplay();
    // Only the height survives from the old frame, and it sets the font size, so it must be right
    // before this call.
    ui::Rect label = timeLabel->frame();
    double inset = margin + 3;
    timeLabel->setFrame({inset, 0, bounds().width() - 2 * inset, label.height()});
    timeLabel->setTextColor(ui::Color::white());
    updateTimeLabel();
    timeLabel->setFont(ui::Font::named("HelveticaNeue-CondensedBold", 0.9 * label.height()));
}

void CenterLine::setProgress(double fraction) {
    currentTime = duration * fraction;
    updateTimeLabel();
    VideoTimelineView* owner = mainView.get();
    // The flag is read here and cleared last, so it holds back one seek while the label and owner
    // still get the new time.
    if (!ignoreSendScrollToParent && parentView.get() && owner) owner->seekToTime(currentTime, true);
    if (owner) owner->currentTime = currentTime;
    ignoreSendScrollToParent = false;
}

void CenterLine::updateTimeLabel() { timeLabel->setText(timeText(currentTime)); }

void CenterLine::draw(ui::DrawingContext& context, const ui::Rect&) const {
    double c = bounds().width() / 2, height = bounds().height();
    double L = timeLabel->frame().height();
    // Soft shadows either side of the line, darkest next to it.
    for (int side : {-1, 1}) {
        ui::GradientLayer shadow;
        shadow.colors = {ui::Color::black().withAlpha(0.06), ui::Color::clear()};
        shadow.locations = {0, 1};
        shadow.startPoint = {side < 0 ? 1.0 : 0.0, 0.5};
        shadow.endPoint = {side < 0 ? 0.0 : 1.0, 0.5};
        // 0.7 is half the line's 1.4 width, so each shadow starts at the stroke's edge.
        double near = c + side * 0.7, far = c + side * 4;
        shadow.draw(context, {std::min(near, far), 0, std::fabs(far - near), height});
    }
    // The plate, with a soft dark halo in place of a blurred shadow.
    ui::Rect plate{margin, 0.3, bounds().width() - 2 * margin, L + 1};
    for (int ring = 6; ring >= 1; --ring) {
        ui::Rect halo{plate.x() - ring, plate.y() - ring, plate.width() + 2 * ring, plate.height() + 2 * ring};
        // Alphas run from about 0.014 at ring 6 to 0.086 at ring 1; overlapping fills add up to
        // roughly 0.3 beside the plate.
        context.fillPath(ui::Path::roundedRect(halo, ring), ui::Color::black().withAlpha(0.3 / 6 * (7 - ring) / 3.5));
    }
    context.fillRect(plate, ui::Color::black());
    ui::Path line;
    line.moveTo({c, L});
    line.lineTo({c, height});
    ui::StrokeStyle style;
    style.lineWidth = 1.4;
    context.strokePath(line, ui::Color::white().withAlpha(0.7), style);
}

}  // namespace quorin

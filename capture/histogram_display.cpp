/*
 * Counts an image's channel values, turns the counts into outlines and paints them. The outlines
 * are built when an image is set and drawing only replays them, so a view that changes size needs
 * redraw() before they fit again.
 */
#include "capture/histogram_display.h"

#include <algorithm>

#include "platform/ui/drawing_context.h"

namespace quorin {

ChannelHistograms calculateHistograms(const imageio::Image& image) {
    ChannelHistograms counts{};
    if (!image) return counts;
    const auto pixels = image.copyPixels(imageio::PixelLayout::argbPremultiplied);
    // Four bytes a pixel; the bound leaves out an incomplete pixel at the end.
    for (std::size_t i = 0; i + 3 < pixels.size(); i += 4)
        for (int c = 0; c < 4; ++c) ++counts[c][pixels[i + c]];
    return counts;
}

ui::Path histogramPath(const std::array<std::uint32_t, 256>& counts, double maxLength, double width, double height,
                       double scale) {
    const int n = static_cast<int>(counts.size());
    std::vector<ui::Point> p(n);
    // With height 100, maxLength 256 and scale 0.006, a count of 12800 rises 12800 / 256 * 100 *
    // 0.006 = 30 and lands at y = 70. Counts above about 42,666 pass the top edge.
    for (int i = 0; i < n; ++i)
        p[i] = {static_cast<double>(i) / n * width, height - counts[i] / maxLength * height * scale};
    ui::Path path;
    path.moveTo({0, height});
    ui::Path curve;
    if (n > 0) curve.moveTo(p[0]);
    constexpr double a = 1.0 / 3.0;
    auto at = [&](int k) { return p[std::clamp(k, 0, n - 1)]; };
    for (int k = 1; k < n; ++k) {
        // Each control point follows the line between its point's two neighbours, a sixth of that
        // distance along, so adjoining segments meet without a corner. At both ends the index is
        // clamped and the end point serves as its own neighbour.
        const ui::Point before = at(k - 2), previous = at(k - 1), next = at(k + 1), here = p[k];
        ui::Point c1{previous.x + (here.x - before.x) * a / 2, previous.y + (here.y - before.y) * a / 2};
        ui::Point c2{here.x - (next.x - previous.x) * a / 2, here.y - (next.y - previous.y) * a / 2};
        curve.curveTo(here, c1, c2);
    }
    path.append(curve);
    path.lineTo({width, height});
    path.lineTo({0, height});
    return path;
}

HistogramDisplay::HistogramDisplay(const ui::Rect& frame) : ui::View(frame) {
    setBackgroundColor(ui::Color::clear());
    layer().setBorderColor(ui::Color::black());
    layer().setBorderWidth(1);
}

void HistogramDisplay::setImageRef(std::optional<imageio::Image> image) {
    image_ = std::move(image);
    redraw();
}

void HistogramDisplay::redraw() {
    // Asked for before the image test, so removing the image also repaints and clears the old
    // curves.
    setNeedsDisplay();
    if (!image_) {
        curves_ = {};
        return;
    }
    const auto counts = calculateHistograms(*image_);
    const double maxLength = 256;  // the longest of the three count arrays
    const auto size = frame();
    // Index 0 of the counts is alpha, which is not drawn, hence c + 1.
    for (int c = 0; c < 3; ++c)
        curves_[c] = histogramPath(counts[c + 1], maxLength, size.size.width, size.size.height, kScale);
}

void HistogramDisplay::draw(ui::DrawingContext& context, const ui::Rect& rect) const {
    // Curves keep the size they were built with; what rises past the
    // bounds is cut off.
    context.saveState();
    context.clipToRect(rect);
    ui::StrokeStyle outline;
    outline.lineJoin = ui::LineJoin::round;
    for (const auto& curve : curves_) {
        if (!curve) continue;
        context.fillPath(*curve, ui::Color::gray(1, 0.5));
        context.strokePath(*curve, ui::Color::white(), outline);
    }
    context.restoreState();
}

}  // namespace quorin

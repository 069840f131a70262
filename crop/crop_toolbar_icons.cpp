/*
 * Draws each icon from plain shapes into an off-screen image and wraps the result for use on a
 * button. Coordinates are in points with y running downwards, and the scale decides the pixels. If
 * no drawing context or displayable image can be made, the result is empty.
 */
#include "crop/crop_toolbar_icons.h"

#include <functional>
#include <memory>

#include "crop/crop_view.h"
#include "platform/imageio/graphics_context.h"
#include "platform/ui/device.h"

namespace quorin {

namespace {

using imageio::GraphicsContext;
using imageio::Path;
using Point = imageio::Point;

// The drawing callback runs only when there is a context. A size of 18 by 21 at scale 2 makes 36
// by 42 pixels.
std::optional<imageio::Image> drawIcon(imageio::Size size, double scale,
                                       const std::function<void(GraphicsContext&)>& draw) {
    auto context = GraphicsContext::makeImageContext(size, false, scale);
    if (!context) return std::nullopt;
    draw(*context);
    return context->takeImage();
}

std::optional<ui::Image> forButton(const std::optional<imageio::Image>& icon) {
    return icon ? displayableImage(*icon) : std::nullopt;
}

const ui::Color white = ui::Color::white();

}  // namespace

std::optional<imageio::Image> drawRotateLeftIcon(double scale) {
    return drawIcon({18, 21}, scale, [](GraphicsContext& g) {
        g.fillRect({0, 9, 12, 12}, white);
        g.fillPath(Path().moveTo({5, 3}).lineTo({10, 6}).lineTo({10, 0}).close(), white);
        imageio::StrokeStyle line;
        line.lineWidth = 1;
        g.strokePath(Path().moveTo({10, 3}).curveTo({17.5, 11}, {15, 3}, {17.5, 5.91}), white, line);
    });
}

std::optional<imageio::Image> drawRatioIcon(double scale) {
    return drawIcon({22, 16}, scale, [](GraphicsContext& g) {
        g.fillRect({0, 3, 13, 13}, white);
        g.fillRect({0, 0, 22, 2}, ui::Color::gray(1, 0.553));
        // Starts at y 2, below the top bar: overlapping translucent bars would show a brighter
        // corner.
        g.fillRect({19, 2, 3, 14}, ui::Color::gray(1, 0.553));
        g.fillRect({14, 3, 4, 13}, ui::Color::gray(1, 0.773));
    });
}

std::optional<imageio::Image> drawResetIcon(double scale) {
    return drawIcon({22, 18}, scale, [](GraphicsContext& g) {
        Path band;
        // Three quarters of a ring around (13, 9), outer radius 9 and inner radius 7, traced as
        // one closed outline. Its open left end spans x 4 to 6, and the arrowhead below is centred
        // on it at x 5.
        band.moveTo({22, 9})
            .curveTo({13, 18}, {22, 13.97}, {17.97, 18})
            .curveTo({13, 16}, {13, 17.35}, {13, 16.68})
            .curveTo({20, 9}, {16.87, 16}, {20, 12.87})
            .curveTo({13, 2}, {20, 5.13}, {16.87, 2})
            .curveTo({6.55, 6.27}, {10.1, 2}, {7.62, 3.76})
            .curveTo({6, 9}, {6.2, 7.11}, {6, 8.03})
            .lineTo({4, 9})
            .curveTo({4.65, 5.63}, {4, 7.81}, {4.23, 6.67})
            .curveTo({7.65, 1.76}, {5.28, 4.08}, {6.32, 2.74})
            .curveTo({13, 0}, {9.15, 0.65}, {11, 0})
            .curveTo({22, 9}, {17.97, 0}, {22, 4.03})
            .close();
        g.fillPath(band, white);
        g.fillPath(Path().moveTo({5, 15}).lineTo({10, 9}).lineTo({0, 9}).close(), white);
    });
}

std::optional<ui::Image> rotateLeftIcon() { return forButton(drawRotateLeftIcon(ui::Screen::main().scale())); }
std::optional<ui::Image> ratioIcon() { return forButton(drawRatioIcon(ui::Screen::main().scale())); }
std::optional<ui::Image> resetIcon() { return forButton(drawResetIcon(ui::Screen::main().scale())); }

}  // namespace quorin

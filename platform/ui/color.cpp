/*
 * Converts hue, saturation and brightness to red, green and blue by splitting the colour circle
 * into six sectors, each with its own arrangement of v, p, q and t.
 */
#include "platform/ui/color.h"

#include <algorithm>
#include <cmath>

namespace ui {

Color Color::hsb(double hue, double saturation, double brightness, double a) {
    // Hue wraps around the colour circle; a non-finite one reads as red.
    double h = std::isfinite(hue) ? hue - std::floor(hue) : 0;
    double s = std::clamp(std::isfinite(saturation) ? saturation : 0.0, 0.0, 1.0);
    double v = std::clamp(std::isfinite(brightness) ? brightness : 0.0, 0.0, 1.0);
    double sector = h * 6;
    // A tiny negative hue can round to h = 1 and sector 6, which the remainder turns back into
    // red.
    int i = static_cast<int>(sector) % 6;
    double f = sector - std::floor(sector);
    // Hue 0.25 at full s and v gives sector 1.5, so case 1 with f = 0.5 returns (0.5, 1, 0).
    double p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
    switch (i) {
        case 0: return {v, t, p, a};
        case 1: return {q, v, p, a};
        case 2: return {p, v, t, a};
        case 3: return {p, q, v, a};
        case 4: return {t, p, v, a};
        default: return {v, p, q, a};
    }
}

}  // namespace ui

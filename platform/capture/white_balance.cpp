#include "platform/capture/white_balance.h"

#include <algorithm>
#include <cmath>

namespace capture {

namespace {

// Tint units per unit of distance from the locus in the uv plane.
constexpr double kTintScale = 3000.0;

// Relative sensitivity of the sensor's red, green and blue channels: green
// is the most sensitive, so the green gain stays near 1 over the usual range
// of lights, as on a camera.
constexpr std::array<double, 3> kSensitivity = {0.55, 1.0, 0.8};

struct UV {
    double u, v;
};

// Krystek's rational approximation of the Planckian locus, 1000 K to 15000 K.
UV locus(double t) {
    double u = (0.860117757 + 1.54118254e-4 * t + 1.28641212e-7 * t * t) /
               (1.0 + 8.42420235e-4 * t + 7.08145163e-7 * t * t);
    double v = (0.317398726 + 4.22806245e-5 * t + 4.20481691e-8 * t * t) /
               (1.0 - 2.89741816e-5 * t + 1.61456053e-7 * t * t);
    return {u, v};
}

// Unit normal of the locus at t, pointing towards higher v (the green side).
UV locusNormal(double t) {
    double h = std::max(1.0, t * 1e-4);
    UV a = locus(t - h), b = locus(t + h);
    double du = b.u - a.u, dv = b.v - a.v;
    double len = std::hypot(du, dv);
    UV n{-dv / len, du / len};
    if (n.v < 0) n = {-n.u, -n.v};
    return n;
}

std::array<double, 3> rgbFromUV(UV p) {
    double d = 2 * p.u - 8 * p.v + 4;
    double x = 3 * p.u / d, y = 2 * p.v / d;
    double X = x / y, Y = 1.0, Z = (1 - x - y) / y;
    return {1.7166512 * X - 0.3556708 * Y - 0.2533663 * Z, -0.6666844 * X + 1.6164812 * Y + 0.0157685 * Z,
            0.0176399 * X - 0.0427706 * Y + 0.9421031 * Z};
}

UV uvFromRGB(const std::array<double, 3>& c) {
    double X = 0.6369580 * c[0] + 0.1446169 * c[1] + 0.1688810 * c[2];
    double Y = 0.2627002 * c[0] + 0.6779981 * c[1] + 0.0593017 * c[2];
    double Z = 0.0280727 * c[1] + 1.0609851 * c[2];
    double d = X + 15 * Y + 3 * Z;
    return {4 * X / d, 6 * Y / d};
}

double clampTemperature(double t) { return std::clamp<double>(t, kMinimumTemperature, kMaximumTemperature); }

}  // namespace

std::array<float, 3> illuminantColor(TemperatureAndTint light) {
    double t = clampTemperature(light.temperature);
    UV p = locus(t);
    UV n = locusNormal(t);
    double duv = -light.tint / kTintScale;
    auto rgb = rgbFromUV({p.u + n.u * duv, p.v + n.v * duv});
    for (int c = 0; c < 3; ++c) {
        rgb[c] = std::max(rgb[c], 1e-4) * kSensitivity[c];  // the warmest lights leave even this gamut
    }
    double top = std::max({rgb[0], rgb[1], rgb[2]});
    return {float(rgb[0] / top), float(rgb[1] / top), float(rgb[2] / top)};
}

WhiteBalanceGains gainsForTemperatureAndTint(TemperatureAndTint light) {
    auto c = illuminantColor(light);
    // The largest component is 1, so each gain 1 / c is at least 1.
    return {1.0f / c[0], 1.0f / c[1], 1.0f / c[2]};
}

TemperatureAndTint temperatureAndTintForGains(WhiteBalanceGains gains) {
    if (gains.red <= 0 || gains.green <= 0 || gains.blue <= 0) return {0, 0};
    UV p = uvFromRGB({1.0 / (gains.red * kSensitivity[0]), 1.0 / (gains.green * kSensitivity[1]),
                      1.0 / (gains.blue * kSensitivity[2])});
    auto distance = [&](double mired) {
        UV q = locus(1e6 / mired);
        return std::hypot(p.u - q.u, p.v - q.v);
    };
    // Coarse scan in mireds (even steps along the locus), then golden-section.
    const double lo = 1e6 / kMaximumTemperature, hi = 1e6 / kMinimumTemperature;
    const int steps = 400;
    int best = 0;
    double bestDistance = distance(lo);
    for (int i = 1; i <= steps; ++i) {
        double d = distance(lo + (hi - lo) * i / steps);
        if (d < bestDistance) bestDistance = d, best = i;
    }
    double a = lo + (hi - lo) * std::max(0, best - 1) / steps;
    double b = lo + (hi - lo) * std::min(steps, best + 1) / steps;
    const double g = 0.6180339887498949;
    double c = b - g * (b - a), d = a + g * (b - a);
    for (int i = 0; i < 60; ++i) {
        if (distance(c) < distance(d)) {
            b = d;
        } else {
            a = c;
        }
        c = b - g * (b - a);
        d = a + g * (b - a);
    }
    double t = 1e6 / ((a + b) / 2);
    UV q = locus(t);
    UV n = locusNormal(t);
    double duv = (p.u - q.u) * n.u + (p.v - q.v) * n.v;
    return {float(t), float(-duv * kTintScale)};
}

}  // namespace capture

// Colour adjustments of the framework, made by no screen: saturation,
// vibrance, hue, temperature, white balance, channel factors, false
// colour, a colour matrix, a lookup table, rotation, luminance and its
// threshold. Each is one row of adjustment_filter_table.cpp on
// ComputeFilter; the kernels are in shaders/adjustment_kernels.cpp.
// Saturation, hue and temperature serve the texture path too; the others
// render pixel buffers only.
#pragma once

#include "filters/core/adjustment_filter_table.h"
#include "filters/core/compute_filter.h"

namespace quorin {

// `intensity`: saturation (1 unchanged, 0 grey).
class SaturationFilter : public ComputeFilter {
public:
    SaturationFilter() : ComputeFilter(adjustment_filters::saturation) {}
};

// `intensity`: vibrance (0 unchanged), which saturates muted colours most.
class VibranceFilter : public ComputeFilter {
public:
    VibranceFilter() : ComputeFilter(adjustment_filters::vibrance) {}
};

// Turns the hue by `hue` degrees. Every render derives `_hue`, the angle
// reduced modulo 360 (keeping its sign) in radians, and binds it.
class HueFilter : public ComputeFilter {
public:
    HueFilter() : ComputeFilter(adjustment_filters::hue) {}
    Parameter<float> _hue = parameter<float>("_hue");
    Parameter<float> hue = parameter<float>("hue");

    // The angle the kernel receives for `degrees`.
    static float radiansFromDegrees(float degrees);

protected:
    void willRender() override;
};

// `intensity`: warmth (0 unchanged, positive warmer, negative cooler).
class TemperatureFilter : public ComputeFilter {
public:
    TemperatureFilter() : ComputeFilter(adjustment_filters::temperature) {}
};

// White balance from `temperature` in kelvin (5000 unchanged) and `tint`
// (0 unchanged, per hundred). Every render derives `_temperature` and
// `_tint`, the kernel's values, and binds them.
class WhiteBalanceFilter : public ComputeFilter {
public:
    WhiteBalanceFilter() : ComputeFilter(adjustment_filters::whiteBalance) {}
    Parameter<float> temperature = parameter<float>("temperature");
    Parameter<float> tint = parameter<float>("tint");
    Parameter<float> _temperature = parameter<float>("_temperature");
    Parameter<float> _tint = parameter<float>("_tint");

    static float kernelTemperature(float kelvin);
    static float kernelTint(float tint);

protected:
    void willRender() override;
};

// Factors of the four channels (1 unchanged); buffers 0 to 3.
class RGBAFilter : public ComputeFilter {
public:
    RGBAFilter() : ComputeFilter(adjustment_filters::rgba) {}
    Parameter<float> red = parameter<float>("red");
    Parameter<float> green = parameter<float>("green");
    Parameter<float> blue = parameter<float>("blue");
    Parameter<float> alpha = parameter<float>("alpha");
};

// The luminance mapped from `firstColor` (black) to `secondColor` (white);
// buffers 0 and 1.
class FalseColorFilter : public ComputeFilter {
public:
    FalseColorFilter() : ComputeFilter(adjustment_filters::falseColor) {}
    Parameter<QuorinMetalColor> firstColor = parameter<QuorinMetalColor>("firstColor");
    Parameter<QuorinMetalColor> secondColor = parameter<QuorinMetalColor>("secondColor");
};

// `colorMatrix` times the colour, mixed over the original by `intensity`;
// buffer 0 `intensity`, buffer 1 the matrix's four columns.
class ColorMatrixFilter : public ComputeFilter {
public:
    ColorMatrixFilter() : ComputeFilter(adjustment_filters::colorMatrix) {}
    Parameter<Float4x4> colorMatrix = parameter<Float4x4>("colorMatrix");

    static inline const Float4x4 identityColorMatrix{};
};

// The lookup table "willowMap" (read at every render), mixed over the
// original by `intensity`.
class LookupFilter : public ComputeFilter {
public:
    LookupFilter() : ComputeFilter(adjustment_filters::lookup) {}
};

// `intensity`: degrees, clockwise about the centre, inside the frame's own
// size (the corners it uncovers are transparent).
class RotateFilter : public ComputeFilter {
public:
    RotateFilter() : ComputeFilter(adjustment_filters::rotate) {}
};

// The luminance as grey; binds no parameter.
class LuminanceFilter : public ComputeFilter {
public:
    LuminanceFilter() : ComputeFilter(adjustment_filters::luminance) {}
};

// `intensity`: the threshold; white at or above it, black below.
class LuminanceThresholdFilter : public ComputeFilter {
public:
    LuminanceThresholdFilter() : ComputeFilter(adjustment_filters::luminanceThreshold) {}
};

}  // namespace quorin

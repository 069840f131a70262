// The single-kernel effects: one compute pass each, on live frames,
// photos and editor images. Each is one row of effect_filter_table.cpp on
// ComputeFilter; what `intensity` and `threshold` steer is said per class.
// Parameters a class declares without binding them (its owners set them;
// no kernel reads them) keep their initial values.
#pragma once

#include "filters/core/compute_filter.h"
#include "filters/film_effects/effect_filter_table.h"

namespace quorin {

// A cartoon: colours cut to `threshold` levels (10), outlined in black
// where an edge's Sobel strength exceeds `intensity` (1.0).
class ToonFilter : public ComputeFilter {
public:
    ToonFilter() : ComputeFilter(effect_filters::toon) {}
};

// Square blocks `intensity` (0.05) of the width wide, each the colour at
// its centre.
class PixellateFilter : public ComputeFilter {
public:
    PixellateFilter() : ComputeFilter(effect_filters::pixellate) {}
};

// Each channel cut to `intensity` steps (rounded; below 1 unchanged).
class PosterizeFilter : public ComputeFilter {
public:
    PosterizeFilter() : ComputeFilter(effect_filters::posterize) {}
};

// A pencil sketch: the Sobel edges, times `intensity`, dark on white.
class SketchFilter : public ComputeFilter {
public:
    SketchFilter() : ComputeFilter(effect_filters::sketch) {}
};

// Streaks towards `blurCenter` (fractions of width and height), `intensity`
// long (4% of the distance to the centre per unit).
class ZoomBlurFilter : public ComputeFilter {
public:
    ZoomBlurFilter() : ComputeFilter(effect_filters::zoomBlur) {}
    Parameter<float> blurSize = parameter<float>("blurSize");  // not bound
    Parameter<QuorinMetalPosition> blurCenter = parameter<QuorinMetalPosition>("blurCenter");
};

// A directional blur `intensity` pixels long either side, at `threshold`
// degrees (0 along the rows).
class MotionBlurFilter : public ComputeFilter {
public:
    MotionBlurFilter() : ComputeFilter(effect_filters::motionBlur) {}
    Parameter<float> blurSize = parameter<float>("blurSize");    // not bound
    Parameter<float> blurAngle = parameter<float>("blurAngle");  // not bound
};

// Sharpening by `intensity` (0 unchanged).
class SharpenFilter : public ComputeFilter {
public:
    SharpenFilter() : ComputeFilter(effect_filters::sharpen) {}
};

// A swirl about `center` within a radius of `threshold` (of the width),
// twisted by `intensity`.
class SwirlFilter : public ComputeFilter {
public:
    SwirlFilter() : ComputeFilter(effect_filters::swirl) {}
    Parameter<QuorinMetalPosition> center = parameter<QuorinMetalPosition>("center");
    Parameter<float> radius = parameter<float>("radius");  // not bound
    Parameter<float> angle = parameter<float>("angle");    // not bound
};

// Sobel edges, white on black, times `intensity`.
class SobelEdgeDetectionFilter : public ComputeFilter {
public:
    SobelEdgeDetectionFilter() : ComputeFilter(effect_filters::sobelEdgeDetection) {}
    Parameter<float> edgeStrength = parameter<float>("edgeStrength");  // not bound
};

// Polar cells about `center`: `intensity` of the width deep and of a full
// turn wide, each the colour at its middle. Buffer 0 carries the cell size
// as (intensity, intensity), set at every render.
class PolarPixellateFilter : public ComputeFilter {
public:
    PolarPixellateFilter() : ComputeFilter(effect_filters::polarPixellate) {}
    Parameter<QuorinMetalSize> pixelSize = parameter<QuorinMetalSize>("pixelSize");  // not bound
    Parameter<QuorinMetalPosition> center = parameter<QuorinMetalPosition>("center");

protected:
    void willRender() override;

private:
    Parameter<QuorinMetalSize> cellSize_ = parameter<QuorinMetalSize>("_cellSize");
};

// Round dots on black: cells `intensity` of the width wide, dots
// `threshold` of a cell across, each the colour at its centre.
class PolkaDotFilter : public ComputeFilter {
public:
    PolkaDotFilter() : ComputeFilter(effect_filters::polkaDot) {}
    Parameter<float> fractionalWidth = parameter<float>("fractionalWidth");  // not bound
    Parameter<float> dotScaling = parameter<float>("dotScaling");            // not bound
};

// A printed halftone: black dots on white, on a 45-degree screen with cells
// `intensity` of the width wide, each dot as large as the picture is dark.
class HalftoneFilter : public ComputeFilter {
public:
    HalftoneFilter() : ComputeFilter(effect_filters::halftone) {}
    Parameter<float> fractionalWidth = parameter<float>("fractionalWidth");  // not bound
};

// Pen hatching, denser where darker: lines `intensity` of the width apart
// and `threshold` of it wide.
class CrosshatchFilter : public ComputeFilter {
public:
    CrosshatchFilter() : ComputeFilter(effect_filters::crosshatch) {}
    Parameter<float> crosshatchSpacing = parameter<float>("crosshatchSpacing");  // not bound
    Parameter<float> lineWidth = parameter<float>("lineWidth");                  // not bound
};

}  // namespace quorin

/*
 * Runs the smoothing, edge and combining passes on either pixel buffers or textures. A preparation
 * resets first, then prepares the combining skeleton and builds the helper filters in the same
 * mode; rendering without them gives null. Each pass feeds the next, and a null from one ends the
 * render. The skeleton calls back into this object for the extra textures and the strength of the
 * last pass.
 */
#include "filters/film_effects/beauty_filter.h"

#include "filters/film_effects/effect_filters.h"

namespace quorin {

// Joins the two separately set axes into the one bound pair: once Passes has zeroed the vertical
// step, a horizontal step of 2 becomes (2, 0).
void BilateralBlurFilter::willRender() { stepOffset_ = QuorinMetalSize{stepOffsetX, stepOffsetY}; }

// The three passes before the combination: smoothing along the rows, then
// along the columns, then the edges of the result.
struct BeautyFilter::Passes {
    BilateralBlurFilter alongRows, alongColumns;
    SobelEdgeDetectionFilter edges;

    template <class Prepare>
    explicit Passes(Prepare prepare) {
        for (FilterRenderer* f : std::initializer_list<FilterRenderer*>{&alongRows, &alongColumns, &edges}) prepare(*f);
        alongRows.stepOffsetY = 0.0f;
        alongColumns.stepOffsetX = 0.0f;
    }
};

BeautyFilter::BeautyFilter()
    : FilterRenderer(effect_filters::beauty.intensity, effect_filters::beauty.threshold,
                     effect_filters::beauty.quantizationLevels),
      skeleton_(effect_filters::beauty.className, effect_filters::beauty.kernel) {}

// Defined here because deleting `passes_` needs the full type of Passes, which the header only
// declares.
BeautyFilter::~BeautyFilter() = default;

void BeautyFilter::prepareFilter(const pix::FormatDescriptionRef& format, int hint) {
    resetFilter();
    skeleton_.prepareFilter(format, hint);
    // A failed preparation leaves `passes_` null. `hint` goes only to the combination's skeleton;
    // the helpers get 2.
    if (isPrepared()) passes_ = std::make_unique<Passes>([&](FilterRenderer& f) { f.prepareFilter(format, 2); });
}

void BeautyFilter::prepareTextures() {
    resetFilter();
    skeleton_.prepareTextures();
    passes_ = std::make_unique<Passes>([](FilterRenderer& f) { f.prepareTextures(); });
}

void BeautyFilter::resetFilter() {
    skeleton_.resetFilter();
    passes_.reset();
}

pix::PixelBufferRef BeautyFilter::renderPixelBuffer(const pix::PixelBufferRef& input) {
    if (!isPrepared() || !skeleton_.outputPixelBufferPool() || !passes_) return nullptr;
    auto smoothed = passes_->alongRows.renderPixelBuffer(input);
    if (smoothed) smoothed = passes_->alongColumns.renderPixelBuffer(smoothed);
    auto edges = smoothed ? passes_->edges.renderPixelBuffer(smoothed) : nullptr;
    if (!edges) return nullptr;
    return skeleton_.renderPixelBuffer({smoothed, edges, input}, *this);
}

gpu::TextureRef BeautyFilter::renderTexture(const gpu::TextureRef& input) {
    if (!isPrepared() || !input || !passes_) return nullptr;
    auto smoothed = passes_->alongRows.renderTexture(input);
    if (smoothed) smoothed = passes_->alongColumns.renderTexture(smoothed);
    auto edges = smoothed ? passes_->edges.renderTexture(smoothed) : nullptr;
    if (!edges) return nullptr;
    // The combination's first input is the smoothed frame; the edges and
    // the original follow it.
    extras_ = {edges, input};
    auto output = skeleton_.renderTexture(smoothed, *this);
    // Otherwise the frame's textures would stay referenced until the next render.
    extras_.clear();
    return output;
}

// Empty on the pixel-buffer path, which hands all three images over as inputs.
std::vector<gpu::TextureRef> BeautyFilter::extraTextures(const std::vector<gpu::TextureRef>&) { return extras_; }

void BeautyFilter::encodeParameters(gpu::ComputeCommandEncoder& encoder) {
    float strength = renderValues().intensity;
    encoder.setBytes(&strength, sizeof strength, 0);
}

}  // namespace quorin

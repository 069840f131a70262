#include "filters/film_effects/beauty_filter.h"

#include "filters/film_effects/effect_filters.h"

namespace quorin {

void BilateralBlurFilter::willRender() { stepOffset_ = QuorinMetalSize{stepOffsetX, stepOffsetY}; }

namespace {

// The three passes before the combination, made and prepared for one render.
struct SmoothingPasses {
    BilateralBlurFilter alongRows, alongColumns;
    SobelEdgeDetectionFilter edges;

    template <class Prepare>
    explicit SmoothingPasses(Prepare prepare) {
        for (FilterRenderer* f : std::initializer_list<FilterRenderer*>{&alongRows, &alongColumns, &edges}) prepare(*f);
        alongRows.stepOffsetY = 0.0f;
        alongColumns.stepOffsetX = 0.0f;
    }
};

}  // namespace

BeautyFilter::BeautyFilter()
    : FilterRenderer(effect_filters::beauty.intensity, effect_filters::beauty.threshold,
                     effect_filters::beauty.quantizationLevels),
      skeleton_(effect_filters::beauty.className, effect_filters::beauty.kernel) {}

void BeautyFilter::prepareFilter(const pix::FormatDescriptionRef& format, int hint) {
    skeleton_.prepareFilter(format, hint);
}

pix::PixelBufferRef BeautyFilter::renderPixelBuffer(const pix::PixelBufferRef& input) {
    if (!isPrepared() || !skeleton_.outputPixelBufferPool()) return nullptr;
    const auto& format = skeleton_.inputFormatDescription();
    if (!format) return nullptr;
    SmoothingPasses passes([&](FilterRenderer& f) { f.prepareFilter(format, 2); });
    auto smoothed = passes.alongRows.renderPixelBuffer(input);
    if (smoothed) smoothed = passes.alongColumns.renderPixelBuffer(smoothed);
    auto edges = smoothed ? passes.edges.renderPixelBuffer(smoothed) : nullptr;
    if (!edges) return nullptr;
    return skeleton_.renderPixelBuffer({smoothed, edges, input}, *this);
}

gpu::TextureRef BeautyFilter::renderTexture(const gpu::TextureRef& input) {
    if (!isPrepared() || !input) return nullptr;
    SmoothingPasses passes([](FilterRenderer& f) { f.prepareTextures(); });
    auto smoothed = passes.alongRows.renderTexture(input);
    if (smoothed) smoothed = passes.alongColumns.renderTexture(smoothed);
    auto edges = smoothed ? passes.edges.renderTexture(smoothed) : nullptr;
    if (!edges) return nullptr;
    // The combination's first input is the smoothed frame; the edges and
    // the original follow it.
    extras_ = {edges, input};
    auto output = skeleton_.renderTexture(smoothed, *this);
    extras_.clear();
    return output;
}

std::vector<gpu::TextureRef> BeautyFilter::extraTextures(const std::vector<gpu::TextureRef>&) { return extras_; }

void BeautyFilter::encodeParameters(gpu::ComputeCommandEncoder& encoder) {
    float strength = intensity;
    encoder.setBytes(&strength, sizeof strength, 0);
}

}  // namespace quorin

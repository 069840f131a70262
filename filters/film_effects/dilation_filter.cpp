#include "filters/film_effects/dilation_filter.h"

#include "platform/foundation/console.h"

namespace quorin {

namespace film_effects_rows {

namespace {
LookDescription dilationRow(std::string_view className) {
    return {noFilterCode,
            {.className = className,
             .kernel = "dilationKernel",
             .parameters = {{"isVertical", false}, {"pixelRadius", std::int64_t{0}, {0.0f, 20.0f, 1.0f}}},
             .buffers = {"pixelRadius", "isVertical"},
             .texturePath = false}};
}
}  // namespace

const LookDescription dilation = dilationRow("DilationFilter");
const LookDescription dilationSinglePass = dilationRow("DilationSinglePassFilter");

}  // namespace film_effects_rows

DilationFilter::~DilationFilter() = default;

void DilationFilter::prepareFilter(const pix::FormatDescriptionRef& format, int retainedBufferCountHint) {
    firstPass_.reset();
    DilationSinglePassFilter::prepareFilter(format, retainedBufferCountHint);
    if (isPrepared()) prepareFirstPass();  // its buffers now, not on the first frame
}

void DilationFilter::prepareFirstPass() {
    firstPass_ = std::make_unique<DilationSinglePassFilter>();
    firstPass_->prepareFilter(inputFormatDescription(), 2);
}

void DilationFilter::resetFilter() {
    firstPass_.reset();
    DilationSinglePassFilter::resetFilter();
}

pix::PixelBufferRef DilationFilter::renderPixelBuffer(const pix::PixelBufferRef& input) {
    const auto& pool = skeleton().outputPixelBufferPool();
    if (!isPrepared() || !pool) return nullptr;
    // The output buffer is claimed before the first pass runs, so an
    // exhausted pool costs no first pass.
    auto claimed = pool->createPixelBuffer();
    if (!claimed) {
        foundation::error("Allocation failure: Could not get pixel buffer from pool. (" + description() + ")");
        return nullptr;
    }
    if (!firstPass_ || !firstPass_->isPrepared()) prepareFirstPass();
    firstPass_->isVertical = false;
    firstPass_->pixelRadius = std::int64_t{0};
    auto intermediate = firstPass_->renderPixelBuffer(input);
    if (!intermediate) return nullptr;
    // Back to the pool, where the second pass takes it again. Commits run
    // their passes before they return, so the first pass has written
    // `intermediate` by now.
    claimed.reset();
    return LookFilter::renderPixelBuffer(intermediate);
}

}  // namespace quorin

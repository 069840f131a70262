#include "filters/film_effects/dilation_filter.h"
#include "filters/titles/film_titles.h"

namespace quorin {

DilatedLookFilter::DilatedLookFilter(const LookDescription& row) : LookFilter(row) {}

DilatedLookFilter::~DilatedLookFilter() = default;

void DilatedLookFilter::prepareFilter(const pix::FormatDescriptionRef& format, int retainedBufferCountHint) {
    dilation_.reset();
    LookFilter::prepareFilter(format, retainedBufferCountHint);
    // The dilation's buffers are made now rather than on the first frame,
    // which would otherwise stall for their allocation.
    if (isPrepared()) prepareDilation();
}

void DilatedLookFilter::prepareDilation() {
    auto format = inputFormatDescription();
    if (!format) return;
    dilation_ = std::make_unique<DilationFilter>();
    dilation_->prepareFilter(format, 2);
}

void DilatedLookFilter::prepareTextures() {
    dilation_.reset();
    LookFilter::prepareTextures();
}

void DilatedLookFilter::resetFilter() {
    dilation_.reset();
    LookFilter::resetFilter();
}

pix::PixelBufferRef DilatedLookFilter::renderPixelBuffer(const pix::PixelBufferRef& input) {
    auto looked = LookFilter::renderPixelBuffer(input);
    if (!looked) return nullptr;
    if (!dilation_ || !dilation_->isPrepared()) prepareDilation();
    if (!dilation_) return looked;
    // Every frame's dilation starts from the same settings.
    dilation_->isVertical = true;
    dilation_->pixelRadius = std::int64_t{0};
    return dilation_->renderPixelBuffer(looked);
}

}  // namespace quorin

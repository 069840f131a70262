#include "filters/core/stack_image.h"

#include "filters/core/compute_filter.h"
#include "filters/core/core_filter_table.h"

namespace quorin {

StackImage::StackImage()
    : StackFilterRenderer(core_filters::stackImage.intensity),
      skeleton_(core_filters::stackImage.className, core_filters::stackImage.kernel) {}

void StackImage::prepareFilter(const pix::FormatDescriptionRef& format, int hint) {
    skeleton_.prepareFilter(format, hint, PoolLog::quiet);
}

void StackImage::resetFilter(dispatch::Queue& renderQueue) {
    renderQueue.sync([this] { skeleton_.resetFilter(); });
}

pix::PixelBufferRef StackImage::renderPixelBuffer(const pix::PixelBufferRef& frame, const pix::PixelBufferRef& second) {
    return skeleton_.renderPixelBuffer({frame, second}, *this);
}

void StackImage::encodeParameters(gpu::ComputeCommandEncoder& encoder) {
    encodeDescribedBuffers(encoder, core_filters::stackImage, [this](std::string_view name) -> std::optional<ParameterValue> {
        if (name == "intensity") return ParameterValue(intensity.get());
        return std::nullopt;
    });
}

}  // namespace quorin

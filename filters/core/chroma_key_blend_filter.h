// ChromaKeyBlendFilter: the over-exposure overlay. Where the frame comes
// close to `colorToReplace` (white), a pattern image shows through. The
// pattern follows `overexposureColor` at every render ("mask1",
// "maskGreen", "maskBlue", "maskOrange", "maskBlack"; a value outside
// 0...4 takes "mask1"); without a readable pattern the frame passes
// unchanged. Pixel buffers only.
//
// The owner passes the setting of that name in (and again whenever it
// changes): the filter reads no process-wide value while it renders.
#pragma once

#include "filters/core/compute_filter.h"
#include "filters/core/core_filter_table.h"

namespace quorin {

class ChromaKeyBlendFilter : public ComputeFilter {
public:
    ChromaKeyBlendFilter() : ComputeFilter(core_filters::chromaKeyBlend) {}

    // Held, not passed to the kernel.
    Parameter<float> thresholdSensitivity = parameter<float>("thresholdSensitivity");
    // Width of the soft edge beyond `intensity` (the closeness), buffer 1.
    Parameter<float> smoothing = parameter<float>("smoothing");
    // The key colour, buffer 2.
    Parameter<QuorinMetalColor> colorToReplace = parameter<QuorinMetalColor>("colorToReplace");
    // Which pattern shows, as the settings field of that name holds it.
    Parameter<std::int64_t> overexposureColor = parameter<std::int64_t>("overexposureColor");

    // The pattern image for a value of `overexposureColor`.
    static BundleImage maskImage(std::int64_t overexposureColor);

protected:
    std::vector<BundleImage> imagesForRender() const override;
};

}  // namespace quorin

// ChromaKeyBlendFilter: the over-exposure overlay. Where the frame comes
// close to `colorToReplace` (white), a pattern image shows through. The
// pattern is chosen by the setting `overexposureColor` at every render
// ("mask1", "maskGreen", "maskBlue", "maskOrange", "maskBlack"; a value
// outside 0...4 takes "mask1"); without a readable pattern the frame passes
// unchanged. Pixel buffers only.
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

    // The pattern image for a value of `overexposureColor`.
    static BundleImage maskImage(std::int64_t overexposureColor);

protected:
    std::vector<BundleImage> imagesForRender() const override;
};

}  // namespace quorin

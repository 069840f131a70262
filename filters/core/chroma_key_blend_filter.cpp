#include "filters/core/chroma_key_blend_filter.h"

#include <array>

namespace quorin {

BundleImage ChromaKeyBlendFilter::maskImage(std::int64_t overexposureColor) {
    static constexpr std::array<std::string_view, 5> names{"mask1", "maskGreen", "maskBlue", "maskOrange", "maskBlack"};
    // The value comes from a stored setting: anything outside the list gets the first pattern.
    auto index = overexposureColor >= 0 && overexposureColor < 5 ? static_cast<std::size_t>(overexposureColor) : 0;
    return {names[index], "jpg"};
}

std::vector<BundleImage> ChromaKeyBlendFilter::imagesForRender() const { return {maskImage(overexposureColor)}; }

}  // namespace quorin

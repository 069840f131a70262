#include "filters/core/chroma_key_blend_filter.h"

#include <array>

#include "app/core/main_settings.h"

namespace quorin {

BundleImage ChromaKeyBlendFilter::maskImage(std::int64_t overexposureColor) {
    static constexpr std::array<std::string_view, 5> names{"mask1", "maskGreen", "maskBlue", "maskOrange", "maskBlack"};
    // The setting comes from a stored file: anything outside the list gets the first pattern.
    auto index = overexposureColor >= 0 && overexposureColor < 5 ? static_cast<std::size_t>(overexposureColor) : 0;
    return {names[index], "jpg"};
}

std::vector<BundleImage> ChromaKeyBlendFilter::imagesForRender() const {
    return {maskImage(MainSettings::defaultSettings.overexposureColor)};
}

}  // namespace quorin

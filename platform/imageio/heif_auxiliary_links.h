// Implementation detail of imageio: turning images of a HEIF file into
// auxiliary images of its primary image, and reading those links back.
// libheif writes images but offers no way to mark one as auxiliary, so the
// file's meta box is edited: an auxC property per auxiliary image, an auxl
// reference to the primary, and item locations shifted by the growth.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/data.h"

namespace imageio::detail {

struct AuxiliaryProperty {
    std::string type;     // a URN
    std::string subtype;  // free bytes after the URN
};

// None when the file's boxes are not as expected.
std::optional<foundation::Data> linkAuxiliaryItems(const foundation::Data& file, std::uint32_t primaryItem,
                                                   const std::map<std::uint32_t, AuxiliaryProperty>& auxiliaries);

// The auxC property of every item that has one.
std::map<std::uint32_t, AuxiliaryProperty> auxiliaryProperties(const foundation::Data& file);

}  // namespace imageio::detail

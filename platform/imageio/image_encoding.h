// Encoding images: JPEG, PNG, HEIF and TIFF with a properties dictionary
// (see metadata.h); DNG is written from raw data (raw_image.h).
#pragma once

#include <optional>
#include <vector>

#include "platform/foundation/data.h"
#include "platform/foundation/plist.h"
#include "platform/imageio/auxiliary_image.h"
#include "platform/imageio/image.h"
#include "platform/imageio/image_format.h"

namespace imageio {

// Quality of JPEG and HEIF when the properties name none.
inline constexpr double kDefaultLossyQuality = 0.85;

// Writes the image's stored pixels with the properties' metadata. The
// orientation tag is the properties' one, else the image's own when it is
// not up. "LossyCompressionQuality" (0...1) sets JPEG and HEIF quality.
// Auxiliary images go into HEIF files only. None for DNG (see encodeDNG)
// or when encoding fails.
std::optional<foundation::Data> encodeImage(const Image& image, ImageFormat format,
                                            const foundation::PlistDict& properties = {},
                                            const std::vector<AuxiliaryImage>& auxiliary = {});

std::optional<foundation::Data> jpegData(const Image& image, double quality);
std::optional<foundation::Data> pngData(const Image& image);

}  // namespace imageio

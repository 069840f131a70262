// The still-image file formats read and written here, their type
// identifiers, and recognising a format from its first bytes.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/data.h"

namespace imageio {

enum class ImageFormat { jpeg, png, heif, tiff, dng };

namespace type_identifier {
inline constexpr const char* jpeg = "public.jpeg";
inline constexpr const char* png = "public.png";
inline constexpr const char* heic = "public.heic";
inline constexpr const char* tiff = "public.tiff";
inline constexpr const char* rawImage = "com.adobe.raw-image";
}  // namespace type_identifier

const char* typeIdentifier(ImageFormat format);
std::optional<ImageFormat> imageFormatForTypeIdentifier(std::string_view identifier);
// "jpg", "png", "heic", "tiff", "dng".
const char* fileExtension(ImageFormat format);

// Recognises JPEG, PNG, HEIF (HEVC brands), TIFF and DNG (a TIFF whose
// first directory carries a DNG version); none otherwise.
std::optional<ImageFormat> sniffImageFormat(const foundation::Data& data);

}  // namespace imageio

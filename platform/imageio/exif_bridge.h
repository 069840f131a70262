// Implementation detail of imageio: properties dictionaries to and from
// EXIF through exiv2.
#pragma once

#include <optional>

#include "platform/foundation/data.h"
#include "platform/foundation/plist.h"
#include "platform/imageio/image_format.h"

namespace imageio::detail {

// The properties as a TIFF-structured EXIF block (little-endian), as HEIF
// and JPEG carry it; empty when there is nothing to write. The tags EXIF
// requires of a picture in `format` are added where the properties lack them.
foundation::Data exifBlock(const foundation::PlistDict& properties, ImageFormat format);

// Adds the properties' EXIF, TIFF and GPS tags to an encoded JPEG, PNG,
// TIFF or DNG file, keeping the tags it has, with the required ones as for
// exifBlock; none when exiv2 refuses it.
std::optional<foundation::Data> writeMetadataIntoFile(const foundation::Data& encoded,
                                                      const foundation::PlistDict& properties);

}  // namespace imageio::detail

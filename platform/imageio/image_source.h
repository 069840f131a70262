// Image sources: reading an encoded still (JPEG, PNG, HEIF, TIFF, DNG) for
// its pixels, its properties and its auxiliary images. One image per file.
#pragma once

#include <filesystem>
#include <optional>
#include <vector>

#include "platform/foundation/data.h"
#include "platform/foundation/plist.h"
#include "platform/imageio/auxiliary_image.h"
#include "platform/imageio/image.h"
#include "platform/imageio/image_format.h"

namespace imageio {

class ImageSource {
public:
    // None when the bytes are none of the known formats.
    static std::optional<ImageSource> create(foundation::Data data);
    static std::optional<ImageSource> createFromFile(const std::filesystem::path& path);

    ImageFormat format() const { return format_; }
    const char* typeIdentifier() const { return imageio::typeIdentifier(format_); }
    const foundation::Data& data() const { return data_; }

    // Stored pixel size, read from the header; none when unreadable.
    std::optional<Size> pixelSize() const;
    // The file's orientation; up when it carries none.
    Orientation orientation() const;
    // Metadata ("{Exif}", "{TIFF}", "{GPS}", "Orientation") plus
    // "PixelWidth" and "PixelHeight".
    foundation::PlistDict properties() const;

    // The stored pixels, orientation up, scale 1.
    std::optional<Image> createImage() const;
    // The picture scaled down (never up) so its longer side is at most
    // `maxPixelSize`; with `applyOrientation` it comes out upright,
    // otherwise it keeps the file's orientation as its own.
    std::optional<Image> createThumbnail(int maxPixelSize, bool applyOrientation) const;
    // The longer side of the picture that thumbnail is made from (a JPEG's
    // reduced decode, a HEIF's thumbnail, the whole picture ...): what it
    // costs to decode. 0 when the source cannot say.
    int thumbnailSourceSide(int maxPixelSize) const;

    std::vector<AuxiliaryType> auxiliaryTypes() const;
    std::optional<AuxiliaryImage> auxiliaryImage(AuxiliaryType type) const;

private:
    ImageSource(foundation::Data data, ImageFormat format) : data_(std::move(data)), format_(format) {}
    foundation::Data data_;
    ImageFormat format_;
};

// Pixels as a PNG or JPEG file holds them, for data rather than pictures
// (lookup tables, textures): straight R, G, B, A bytes, rows packed, neither
// premultiplied nor oriented. None for other formats or bytes that do not
// decode.
struct RGBAPixels {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> bytes;  // width * height * 4
};
std::optional<RGBAPixels> decodeRGBAPixels(const foundation::Data& data);

// The picture in encoded bytes as an image shows it: stored pixels carrying
// the file's orientation, scale 1. None when the bytes do not decode.
std::optional<Image> decodeImage(const foundation::Data& data);

}  // namespace imageio

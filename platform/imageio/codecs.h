// Implementation detail of imageio: the per-format codecs behind image
// sources and image encoding. Pixels in and out are Images (stored pixels,
// orientation not applied); metadata is handled by the callers.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "platform/foundation/data.h"
#include "platform/imageio/auxiliary_image.h"
#include "platform/imageio/image.h"
#include "platform/imageio/image_source.h"
#include "platform/pix/pixel_buffer.h"

namespace imageio::detail {

struct PixelSize {
    int width = 0;
    int height = 0;
};

// JPEG (libjpeg-turbo). `eighths` (1 to 8) decodes at that many eighths of
// the stored size, each side rounded up: the inverse DCT does the scaling,
// so a small picture costs little more than reading the coefficients.
std::optional<Image> decodeJPEG(const foundation::Data& data, int eighths = 8);
// The fewest eighths whose decode still has `longerSide` at least `target`
// on its longer side.
int jpegEighthsCovering(double longerSide, int target);
std::optional<PixelSize> jpegPixelSize(const foundation::Data& data);
std::optional<foundation::Data> encodeJPEG(const Image& image, double quality);
// Rows of 4-byte pixels in an order a JPEG is coded from directly (the
// fourth byte, alpha, is skipped).
enum class FourByteOrder { bgrx, rgbx, xrgb };
struct PixelRows {
    const std::uint8_t* base = nullptr;
    std::size_t bytesPerRow = 0;
    int width = 0;
    int height = 0;
    FourByteOrder order = FourByteOrder::bgrx;
    const std::uint8_t* row(int y) const { return base + static_cast<std::size_t>(y) * bytesPerRow; }
};
std::optional<foundation::Data> encodeJPEG(const PixelRows& pixels, double quality);
// Huffman tables for a colour JPEG, as its DHT segments hold them: how many
// codes of each length 1 to 16 (bits[0] unused), then the symbols in code
// order. Index 0 codes the luma, 1 the chroma.
struct JPEGHuffmanTable {
    std::array<std::uint8_t, 17> bits{};
    std::array<std::uint8_t, 256> values{};
};
struct JPEGHuffmanTables {
    std::array<JPEGHuffmanTable, 2> dc;
    std::array<JPEGHuffmanTable, 2> ac;
};
// One pass with the given tables, which must give a code to every symbol a
// baseline JPEG can hold (those of refittedTables do).
std::optional<foundation::Data> encodeJPEG(const PixelRows& pixels, double quality, const JPEGHuffmanTables& tables);
// Two passes, with tables fitted to these pixels (the file encodeJPEG makes
// below quality 0.5); `reusable` gets tables close to them that give every
// symbol a code, so later pictures can be coded with them in one pass.
std::optional<foundation::Data> encodeJPEGFitted(const PixelRows& pixels, double quality,
                                                 JPEGHuffmanTables& reusable);
// Calls `code` with the buffer's pixels as 4-byte rows: its own rows when
// they are such, else those of an image of them. None, without calling it,
// when the buffer has no image.
std::optional<foundation::Data> withPixelRows(
    const pix::PixelBuffer& buffer, const std::function<std::optional<foundation::Data>(const PixelRows&)>& code);

// PNG (libpng).
std::optional<Image> decodePNG(const foundation::Data& data);
std::optional<RGBAPixels> decodePNGPixels(const foundation::Data& data);
std::optional<PixelSize> pngPixelSize(const foundation::Data& data);
std::optional<foundation::Data> encodePNG(const Image& image);

// TIFF (libtiff): the first directory.
std::optional<Image> decodeTIFF(const foundation::Data& data);
std::optional<PixelSize> tiffPixelSize(const foundation::Data& data);
std::optional<foundation::Data> encodeTIFF(const Image& image);

// HEIF (libheif, HEVC). The EXIF block goes with the primary image; the
// auxiliary images become auxiliary items of it. The primary image carries
// the orientation as transform properties; the pixels are written as stored.
// With `minimumLongerSide`, the file's smallest thumbnail whose longer side
// reaches it, when there is one (stored pixels, as the picture's).
std::optional<Image> decodeHEIF(const foundation::Data& data, int minimumLongerSide = 0);
std::optional<PixelSize> heifPixelSize(const foundation::Data& data);
// The longer side of what decodeHEIF(data, minimumLongerSide) decodes; 0 when unreadable.
int heifDecodedSide(const foundation::Data& data, int minimumLongerSide);
std::optional<foundation::Data> encodeHEIF(const Image& image, double quality, Orientation orientation,
                                           const foundation::Data& exifBlock,
                                           const std::vector<AuxiliaryImage>& auxiliary);
foundation::Data heifExifBlock(const foundation::Data& data);
std::vector<AuxiliaryType> heifAuxiliaryTypes(const foundation::Data& data);
std::optional<AuxiliaryImage> heifAuxiliaryImage(const foundation::Data& data, AuxiliaryType type);

// Raw files (LibRaw): developed to 8-bit sRGB, optionally at half size.
std::optional<Image> decodeRaw(const foundation::Data& data, bool halfSize);
std::optional<PixelSize> rawPixelSize(const foundation::Data& data);

}  // namespace imageio::detail

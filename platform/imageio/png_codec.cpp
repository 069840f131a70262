// PNG through libpng's simplified interface (sRGB, 8 bits, straight alpha
// in the file; premultiplied in memory).
#include <png.h>

#include <cstring>

#include "platform/imageio/codecs.h"

namespace imageio::detail {

namespace {

struct Reader {
    png_image image{};
    Reader() { image.version = PNG_IMAGE_VERSION; }
    ~Reader() { png_image_free(&image); }
};

// Every chunk before IEND lies whole within the data. libpng allocates a
// text chunk at its declared length before reading it, so a broken length
// (up to 2 GB) would cost that much memory before the read fails.
bool chunksFit(const foundation::Data& data) {
    constexpr std::size_t signature = 8, frame = 12;  // length, type, CRC
    const std::uint8_t* bytes = data.data();
    std::size_t at = signature;
    while (at + frame <= data.size()) {
        const std::size_t length = std::size_t{bytes[at]} << 24 | std::size_t{bytes[at + 1]} << 16 |
                                   std::size_t{bytes[at + 2]} << 8 | bytes[at + 3];
        if (length > data.size() - at - frame) return false;
        if (std::memcmp(bytes + at + 4, "IEND", 4) == 0) return true;
        at += frame + length;
    }
    return true;
}

bool begin(Reader& r, const foundation::Data& data) {
    return chunksFit(data) && png_image_begin_read_from_memory(&r.image, data.data(), data.size()) != 0;
}

}  // namespace

std::optional<PixelSize> pngPixelSize(const foundation::Data& data) {
    Reader r;
    if (!begin(r, data)) return std::nullopt;
    return PixelSize{static_cast<int>(r.image.width), static_cast<int>(r.image.height)};
}

std::optional<RGBAPixels> decodePNGPixels(const foundation::Data& data) {
    Reader r;
    if (!begin(r, data)) return std::nullopt;
    r.image.format = PNG_FORMAT_RGBA;
    RGBAPixels out{static_cast<int>(r.image.width), static_cast<int>(r.image.height), {}};
    out.bytes.resize(PNG_IMAGE_SIZE(r.image));
    if (!png_image_finish_read(&r.image, nullptr, out.bytes.data(), 0, nullptr)) return std::nullopt;
    return out;
}

std::optional<Image> decodePNG(const foundation::Data& data) {
    auto pixels = decodePNGPixels(data);
    if (!pixels) return std::nullopt;
    return Image::fromPixels(pixels->width, pixels->height, PixelLayout::rgbaStraight, pixels->bytes.data(),
                             static_cast<std::size_t>(pixels->width) * 4);
}

std::optional<foundation::Data> encodePNG(const Image& image) {
    if (!image) return std::nullopt;
    bool opaque = image.isOpaque();
    std::vector<std::uint8_t> straight = image.copyPixels(opaque ? PixelLayout::rgbOpaque : PixelLayout::rgbaStraight);
    png_image out{};
    out.version = PNG_IMAGE_VERSION;
    out.width = static_cast<png_uint_32>(image.pixelWidth());
    out.height = static_cast<png_uint_32>(image.pixelHeight());
    out.format = opaque ? PNG_FORMAT_RGB : PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    if (!png_image_write_to_memory(&out, nullptr, &size, 0, straight.data(), 0, nullptr)) return std::nullopt;
    foundation::Data data(size);
    if (!png_image_write_to_memory(&out, data.data(), &size, 0, straight.data(), 0, nullptr)) return std::nullopt;
    data.resize(size);
    return data;
}

}  // namespace imageio::detail

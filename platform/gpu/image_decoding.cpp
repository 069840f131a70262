// Image decoding for the texture loader: PNG and JPEG through the image
// layer, uncompressed PVR here.
#include <algorithm>

#include "platform/gpu/texture_loader.h"
#include "platform/imageio/image_source.h"

namespace gpu {

namespace {

using Result = foundation::Expected<DecodedImage, std::string>;
// Caps a decoded image at 16384 x 16384 x 4 bytes, which is 1 GiB.
constexpr int maxSide = 16384;

Result failure(std::string why) { return foundation::unexpected(std::move(why)); }

// The size test comes first so that std::equal doesn't read past the end of short data.
bool startsWith(const foundation::Data& d, std::initializer_list<std::uint8_t> magic) {
    return d.size() >= magic.size() && std::equal(magic.begin(), magic.end(), d.begin());
}

// PNG and JPEG decode in the image layer, as the file holds them (straight,
// so a lookup table's values survive in clear pixels).
Result decodeEncodedImage(const foundation::Data& data, const char* kind) {
    // The size comes from the header alone, so an oversized image is turned down before its pixels
    // are decoded. A null source and a missing size both end as "unreadable header".
    auto source = imageio::ImageSource::create(data);
    auto size = source ? source->pixelSize() : std::nullopt;
    if (!size) return failure(std::string(kind) + ": unreadable header");
    if (size->width < 1 || size->height < 1 || size->width > maxSide || size->height > maxSide)
        return failure(std::string(kind) + ": unsupported size");
    auto pixels = imageio::decodeRGBAPixels(data);
    if (!pixels) return failure(std::string(kind) + ": the data does not decode");
    return DecodedImage{pixels->width, pixels->height, std::move(pixels->bytes)};
}

// Builds the value byte by byte, so it needs no alignment and doesn't depend on the host's byte
// order: 34 12 00 00 gives 0x1234.
std::uint32_t le32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

// PVR version 3, uncompressed 8-bit channels ("rgba8888", "bgra8888",
// "rgb888", "l8", "la88", ...); the first surface, face and mip level.
Result decodePVR(const foundation::Data& data) {
    constexpr std::size_t headerSize = 52;
    if (data.size() < headerSize) return failure("PVR: truncated header");
    const std::uint8_t* h = data.data();
    std::uint32_t channelNames = le32(h + 8);
    std::uint32_t channelBits = le32(h + 12);
    std::uint32_t channelType = le32(h + 20);
    // The header stores height before width.
    std::uint32_t height = le32(h + 24), width = le32(h + 28);
    std::uint32_t metadataSize = le32(h + 48);
    if (channelBits == 0) return failure("PVR: compressed formats are not supported");
    if (channelType != 0 && channelType != 2) return failure("PVR: only unsigned 8-bit channels are supported");
    if (width == 0 || height == 0 || width > maxSide || height > maxSide) return failure("PVR: unsupported size");
    char names[4];
    int channels = 0;
    // Byte c of each field describes channel c, lowest byte first. For "rgb888" channelBits is
    // 0x00080808, so the loop stops at c = 3 with three names.
    for (int c = 0; c < 4; ++c) {
        auto bits = (channelBits >> (8 * c)) & 0xFF;
        char name = static_cast<char>((channelNames >> (8 * c)) & 0xFF);
        if (bits == 0) break;
        if (bits != 8) return failure("PVR: only 8-bit channels are supported");
        names[channels++] = name;
    }
    // Bits left above the first empty channel mean a gap in the layout: 0x08000808 stops at two
    // channels and is refused. The channels < 4 test also avoids a shift by 32, which is undefined
    // for a 32-bit value.
    if (channels == 0 || (channels < 4 && (channelBits >> (8 * channels)) != 0))
        return failure("PVR: unsupported channel layout");
    std::size_t pixels = static_cast<std::size_t>(width) * height;
    std::size_t start = headerSize + metadataSize;
    if (metadataSize > data.size() || data.size() - start < pixels * static_cast<std::size_t>(channels))
        return failure("PVR: truncated pixel data");
    DecodedImage out;
    out.width = static_cast<int>(width);
    out.height = static_cast<int>(height);
    out.rgba.assign(pixels * 4, 0);
    const std::uint8_t* src = data.data() + start;
    for (std::size_t i = 0; i < pixels; ++i) {
        std::uint8_t* p = &out.rgba[i * 4];
        // Opaque unless an 'a' channel overwrites it below.
        p[3] = 255;
        for (int c = 0; c < channels; ++c) {
            std::uint8_t v = src[i * static_cast<std::size_t>(channels) + static_cast<std::size_t>(c)];
            // Channels are placed by name, not position: bytes 1 2 3 4 of "bgra8888" become 3 2 1
            // 4. For "la88", 80 FF spreads to 80 80 80 FF. An unknown name is dropped, though its
            // byte still counts in the pixel's stride.
            switch (names[c]) {
            case 'r': p[0] = v; break;
            case 'g': p[1] = v; break;
            case 'b': p[2] = v; break;
            case 'a': p[3] = v; break;
            case 'l':
            case 'i': p[0] = p[1] = p[2] = v; break;
            default: break;
            }
        }
    }
    return out;
}

}  // namespace

// The format is chosen from the leading bytes alone. A PVR file must have 3 as its fourth byte, so
// other versions end up as unrecognised data.
foundation::Expected<DecodedImage, std::string> decodeImage(const foundation::Data& data) {
    if (startsWith(data, {0x89, 'P', 'N', 'G'})) return decodeEncodedImage(data, "PNG");
    if (startsWith(data, {0xFF, 0xD8, 0xFF})) return decodeEncodedImage(data, "JPEG");
    if (startsWith(data, {'P', 'V', 'R', 3})) return decodePVR(data);
    return failure("unrecognised image data");
}

}  // namespace gpu

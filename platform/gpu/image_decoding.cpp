// PNG, JPEG and PVR decoding for the texture loader.
#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <jpeglib.h>
#include <png.h>

#include "platform/gpu/texture_loader.h"

namespace gpu {

namespace {

using Result = foundation::Expected<DecodedImage, std::string>;
constexpr int maxSide = 16384;

Result failure(std::string why) { return foundation::unexpected(std::move(why)); }

bool startsWith(const foundation::Data& d, std::initializer_list<std::uint8_t> magic) {
    return d.size() >= magic.size() && std::equal(magic.begin(), magic.end(), d.begin());
}

Result decodePNG(const foundation::Data& data) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, data.data(), data.size()))
        return failure(std::string("PNG: ") + image.message);
    if (image.width == 0 || image.height == 0 || image.width > maxSide || image.height > maxSide) {
        png_image_free(&image);
        return failure("PNG: unsupported size");
    }
    image.format = PNG_FORMAT_RGBA;
    DecodedImage out;
    out.width = static_cast<int>(image.width);
    out.height = static_cast<int>(image.height);
    out.rgba.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, out.rgba.data(), 0, nullptr)) {
        std::string why = std::string("PNG: ") + image.message;
        png_image_free(&image);
        return failure(why);
    }
    return out;
}

struct JpegError {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

void jpegErrorExit(j_common_ptr info) {
    auto* error = reinterpret_cast<JpegError*>(info->err);
    (*info->err->format_message)(info, error->message);
    std::longjmp(error->jump, 1);
}

void jpegSilence(j_common_ptr, int) {}

// Kept free of objects with destructors: a decoding error jumps out of libjpeg.
bool decodeJPEGInto(const foundation::Data& data, DecodedImage& out, char* why, std::size_t whySize) {
    jpeg_decompress_struct info;
    JpegError error;
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = jpegErrorExit;
    error.manager.emit_message = jpegSilence;
    if (setjmp(error.jump)) {
        std::snprintf(why, whySize, "JPEG: %s", error.message);
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, data.data(), static_cast<unsigned long>(data.size()));
    jpeg_read_header(&info, TRUE);
    if (info.image_width == 0 || info.image_height == 0 || info.image_width > maxSide || info.image_height > maxSide ||
        (info.jpeg_color_space != JCS_GRAYSCALE && info.jpeg_color_space != JCS_YCbCr &&
         info.jpeg_color_space != JCS_RGB)) {
        std::snprintf(why, whySize, "JPEG: unsupported size or colour space");
        jpeg_destroy_decompress(&info);
        return false;
    }
    info.out_color_space = JCS_EXT_RGBA;
    jpeg_start_decompress(&info);
    out.width = static_cast<int>(info.output_width);
    out.height = static_cast<int>(info.output_height);
    out.rgba.resize(static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height) * 4);
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = out.rgba.data() + static_cast<std::size_t>(info.output_scanline) * out.width * 4;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

Result decodeJPEG(const foundation::Data& data) {
    DecodedImage out;
    char why[JMSG_LENGTH_MAX + 16] = {};
    if (!decodeJPEGInto(data, out, why, sizeof why)) return failure(why);
    return out;
}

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
    std::uint32_t height = le32(h + 24), width = le32(h + 28);
    std::uint32_t metadataSize = le32(h + 48);
    if (channelBits == 0) return failure("PVR: compressed formats are not supported");
    if (channelType != 0 && channelType != 2) return failure("PVR: only unsigned 8-bit channels are supported");
    if (width == 0 || height == 0 || width > maxSide || height > maxSide) return failure("PVR: unsupported size");
    char names[4];
    int channels = 0;
    for (int c = 0; c < 4; ++c) {
        auto bits = (channelBits >> (8 * c)) & 0xFF;
        char name = static_cast<char>((channelNames >> (8 * c)) & 0xFF);
        if (bits == 0) break;
        if (bits != 8) return failure("PVR: only 8-bit channels are supported");
        names[channels++] = name;
    }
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
        p[3] = 255;
        for (int c = 0; c < channels; ++c) {
            std::uint8_t v = src[i * static_cast<std::size_t>(channels) + static_cast<std::size_t>(c)];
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

foundation::Expected<DecodedImage, std::string> decodeImage(const foundation::Data& data) {
    if (startsWith(data, {0x89, 'P', 'N', 'G'})) return decodePNG(data);
    if (startsWith(data, {0xFF, 0xD8, 0xFF})) return decodeJPEG(data);
    if (startsWith(data, {'P', 'V', 'R', 3})) return decodePVR(data);
    return failure("unrecognised image data");
}

}  // namespace gpu

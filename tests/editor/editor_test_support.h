// Textures the editor tests draw from and read back.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/gpu/device.h"

namespace editortest {

// Channels are ints, so colours compare as plain numbers; only alpha has a default, so {r, g, b}
// is opaque.
struct Rgba {
    int r, g, b, a = 255;
    friend bool operator==(const Rgba&, const Rgba&) = default;
};

// A BGRA texture of width x height filled by `colour(x, y)`.
template <class F>
gpu::TextureRef texture(int width, int height, F colour) {
    auto t = gpu::Device::systemDefault()->newTexture(
        {gpu::PixelFormat::bgra32, width, height, gpu::TextureUsage::shaderRead | gpu::TextureUsage::shaderWrite});
    // Rows are packed without padding, and the cast comes first so the product is not worked out
    // in int.
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const Rgba c = colour(x, y);
            auto* p = &bytes[(static_cast<std::size_t>(y) * width + x) * 4];
            // The cast keeps the low eight bits, so a channel of 256 would be stored as 0; colours
            // should stay within 0 to 255.
            p[0] = static_cast<std::uint8_t>(c.b), p[1] = static_cast<std::uint8_t>(c.g);
            p[2] = static_cast<std::uint8_t>(c.r), p[3] = static_cast<std::uint8_t>(c.a);
        }
    t->replaceRegion({0, 0, width, height}, bytes.data(), static_cast<std::size_t>(width) * 4);
    return t;
}

inline Rgba bgraAt(const std::uint8_t* row, int x) {
    const std::uint8_t* p = row + static_cast<std::size_t>(x) * 4;
    return {p[2], p[1], p[0], p[3]};
}

inline Rgba pixel(const gpu::Texture& t, int x, int y) {
    // Rows are stepped by the texture's own stride, which may exceed width * 4.
    return bgraAt(t.contents() + static_cast<std::size_t>(y) * t.bytesPerRow(), x);
}

// A texel of an RGBA or a BGRA texture.
inline Rgba texel(const gpu::Texture& t, int x, int y) {
    const std::uint8_t* p = t.contents() + static_cast<std::size_t>(y) * t.bytesPerRow() + static_cast<std::size_t>(x) * 4;
    // Any other format is read as RGBA, so a caller passes four-byte textures.
    if (t.pixelFormat() == gpu::PixelFormat::bgra32) return {p[2], p[1], p[0], p[3]};
    return {p[0], p[1], p[2], p[3]};
}

}  // namespace editortest

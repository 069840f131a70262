// Small BGRA frames for filter tests, built and read in logical RGBA.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/gpu/device.h"
#include "platform/pix/format_description.h"
#include "platform/pix/pixel_buffer.h"

namespace testframes {

using RGBA = std::array<std::uint8_t, 4>;

// Calls pixel once for every position, row by row, and stores the result. Each row's address is
// asked from the buffer rather than computed from the width, so padding at the end of a row does
// no harm.
inline pix::PixelBufferRef frame(int w, int h, const std::function<RGBA(int x, int y)>& pixel) {
    auto buffer = pix::PixelBuffer::create(w, h, pix::PixelFormat::bgra32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            RGBA c = pixel(x, y);
            std::uint8_t* p = buffer->row(y) + x * 4;
            // Memory order is blue, green, red, alpha, so {1, 2, 3, 255} is stored as 3, 2, 1,
            // 255.
            p[0] = c[2], p[1] = c[1], p[2] = c[0], p[3] = c[3];
        }
    return buffer;
}

inline pix::PixelBufferRef solid(int w, int h, RGBA c) {
    return frame(w, h, [&](int, int) { return c; });
}

inline RGBA at(const pix::PixelBuffer& buffer, int x, int y) {
    // Undoes the swap made in frame(), so tests compare in RGBA throughout. It assumes four bytes
    // per pixel in BGRA order and does not check the format or the coordinates.
    const std::uint8_t* p = buffer.row(y) + x * 4;
    return {p[2], p[1], p[0], p[3]};
}

inline pix::FormatDescriptionRef bgra(int w, int h) {
    return pix::makeVideoFormatDescription(pix::PixelFormat::bgra32, w, h);
}

// An RGBA8 texture (the photo path's kind) from a frame's pixels.
inline gpu::TextureRef rgbaTexture(int w, int h, const std::function<RGBA(int x, int y)>& pixel) {
    auto t = gpu::Device::systemDefault()->newTexture({gpu::PixelFormat::rgba32, w, h, 3});
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            RGBA c = pixel(x, y);
            // Writes one pixel at a time in RGBA order, with no swap because the texture stores
            // its channels that way.
            t->replaceRegion({x, y, 1, 1}, c.data(), 4);
        }
    return t;
}

inline RGBA at(const gpu::Texture& t, int x, int y) {
    RGBA c;
    t.getBytes(c.data(), 4, {x, y, 1, 1});
    // Only bgra32 is swapped back to RGBA. Pixels of another format come back in the order they
    // are stored.
    if (t.pixelFormat() == gpu::PixelFormat::bgra32) std::swap(c[0], c[2]);
    return c;
}

// Each channel within `tolerance` of the expected one.
inline void expectNear(RGBA actual, RGBA expected, int tolerance, const std::string& where) {
    // The comparison is made in floating point, so an actual value below the expected one gives a
    // small difference instead of wrapping around as unsigned bytes.
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(actual[i], expected[i], tolerance) << where << " channel " << i;
}

}  // namespace testframes

// The views' fragment stage samples bilinearly in integer lanes with
// weights in 256ths, as texture samplers in graphics hardware do; it must
// stay within a level and a half of exact float bilinear sampling (weight
// steps and two roundings), along rows and along columns (a rotated
// preview walks the texture down a column).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/gpu/device.h"
#include "platform/gpu/library.h"
#include "platform/gpu/render_stages.h"

namespace {

constexpr int width = 7, height = 5;

gpu::TextureRef gradient() {
    auto texture = gpu::Device::systemDefault()->newTexture({gpu::PixelFormat::bgra32, width, height, 3});
    for (int y = 0; y < height; ++y) {
        std::vector<std::uint8_t> row(width * 4);
        for (int x = 0; x < width; ++x) {
            row[x * 4 + 0] = static_cast<std::uint8_t>(x * 40);
            row[x * 4 + 1] = static_cast<std::uint8_t>(y * 60);
            row[x * 4 + 2] = static_cast<std::uint8_t>(255 - x * 30 - y * 10);
            row[x * 4 + 3] = static_cast<std::uint8_t>((x * 37 + y * 91) % 256);
        }
        texture->replaceRegion({0, y, width, 1}, row.data(), row.size());
    }
    return texture;
}

// Float bilinear at texture coordinate (u, v), texel centres at i + 0.5.
float reference(const gpu::Texture& t, float u, float v, int c) {
    const float x = std::clamp(u * width - 0.5f, 0.0f, float(width - 1));
    const float y = std::clamp(v * height - 0.5f, 0.0f, float(height - 1));
    const int x0 = int(x), y0 = int(y), x1 = std::min(x0 + 1, width - 1), y1 = std::min(y0 + 1, height - 1);
    auto at = [&](int px, int py) { return float(t.contents()[py * t.bytesPerRow() + px * 4 + c]); };
    const float tx = x - x0, ty = y - y0;
    const float top = at(x0, y0) + (at(x1, y0) - at(x0, y0)) * tx;
    const float bottom = at(x0, y1) + (at(x1, y1) - at(x0, y1)) * tx;
    return top + (bottom - top) * ty;
}

}  // namespace

TEST(QuadPass, LinearSamplingStaysCloseToExactBilinear) {
    const auto fragment = gpu::Device::systemDefault()->newDefaultLibrary()->newFragmentFunction("fragmentPassThrough");
    ASSERT_TRUE(fragment && *fragment);
    const auto texture = gradient();
    const gpu::SamplerDescriptor linear{gpu::SamplerMinMagFilter::linear, gpu::SamplerMinMagFilter::linear};
    struct Case {
        float u, v, du, dv;
    };
    // Along a row, down a column, diagonally; starting before the texture and
    // running past its end so the clamped edges are read too.
    for (const Case& k : {Case{-0.1f, 0.37f, 0.043f, 0.0f}, Case{0.61f, -0.05f, 0.0f, 0.047f},
                          Case{0.02f, 0.9f, 0.037f, -0.029f}}) {
        std::vector<std::uint8_t> out(30 * 4, 0);
        (*fragment)(*texture, linear, gpu::FragmentSpan{k.u, k.v, k.du, k.dv, 30, out.data()});
        for (int i = 0; i < 30; ++i)
            for (int c = 0; c < 4; ++c)
                EXPECT_NEAR(out[i * 4 + c], reference(*texture, k.u + i * k.du, k.v + i * k.dv, c), 1.5f)
                    << "span " << k.u << "," << k.v << " pixel " << i << " channel " << c;
    }
}

// Nearest sampling takes the texel under u * width (clamped to the edges),
// whichever way the columns are fetched: runs within a small window of the
// row, wider steps, backwards (mirrored), past either edge, a part-run at the
// end of a span, and down a column (a rotated preview).
TEST(QuadPass, NearestSamplingTakesTheTexelUnderEachPixel) {
    const auto fragment = gpu::Device::systemDefault()->newDefaultLibrary()->newFragmentFunction("fragmentPassThrough");
    ASSERT_TRUE(fragment && *fragment);
    constexpr int w = 100, h = 40;
    auto texture = gpu::Device::systemDefault()->newTexture({gpu::PixelFormat::bgra32, w, h, 3});
    for (int y = 0; y < h; ++y) {
        std::vector<std::uint8_t> row(w * 4);
        for (int x = 0; x < w; ++x) {
            row[x * 4 + 0] = static_cast<std::uint8_t>(x);
            row[x * 4 + 1] = static_cast<std::uint8_t>(y);
            row[x * 4 + 2] = 0x55;
            row[x * 4 + 3] = 0xff;
        }
        texture->replaceRegion({0, y, w, 1}, row.data(), row.size());
    }
    const gpu::SamplerDescriptor nearest{};
    struct Case {
        float u, v, du, dv;
        int count;
    };
    const float texel = 1.0f / w;
    for (const Case& k : {Case{0.013f, 0.31f, 1.7f * texel, 0.0f, 53},    // shrunk, as a 4K preview is
                          Case{0.002f, 0.52f, 0.6f * texel, 0.0f, 150},   // enlarged
                          Case{0.99f, 0.2f, -1.9f * texel, 0.0f, 47},     // mirrored
                          Case{-0.2f, 0.77f, 2.6f * texel, 0.0f, 64},     // wide steps, past both edges
                          Case{0.8f, 0.5f, 1.1f * texel, 0.0f, 40},       // runs off the right edge
                          Case{0.37f, -0.05f, 0.0f, 0.8f / h, 45}}) {     // down a column, past both ends
        std::vector<std::uint8_t> out(static_cast<std::size_t>(k.count) * 4, 0);
        (*fragment)(*texture, nearest, gpu::FragmentSpan{k.u, k.v, k.du, k.dv, k.count, out.data()});
        for (int i = 0; i < k.count; ++i) {
            const float u = (k.u + static_cast<float>(i) * k.du) * w, v = (k.v + static_cast<float>(i) * k.dv) * h;
            const int x = std::clamp(static_cast<int>(std::floor(u)), 0, w - 1);
            const int y = std::clamp(static_cast<int>(std::floor(v)), 0, h - 1);
            ASSERT_EQ(out[i * 4 + 0], x) << "span from " << k.u << "," << k.v << ", pixel " << i;
            ASSERT_EQ(out[i * 4 + 1], y) << "span from " << k.u << "," << k.v << ", pixel " << i;
            ASSERT_EQ(out[i * 4 + 2], 0x55);
        }
    }
}

TEST(QuadPass, AnRGBATextureIsDrawnInTheTargetsBGRAOrder) {
    const auto fragment = gpu::Device::systemDefault()->newDefaultLibrary()->newFragmentFunction("fragmentPassThrough");
    ASSERT_TRUE(fragment && *fragment);
    // Red on the left, blue on the right, stored R, G, B, A.
    auto texture = gpu::Device::systemDefault()->newTexture({gpu::PixelFormat::rgba32, 2, 1, 3});
    const std::uint8_t texels[] = {200, 10, 0, 255, 0, 20, 210, 255};
    texture->replaceRegion({0, 0, 2, 1}, texels, sizeof texels);
    for (auto filter : {gpu::SamplerMinMagFilter::nearest, gpu::SamplerMinMagFilter::linear}) {
        SCOPED_TRACE(filter == gpu::SamplerMinMagFilter::linear ? "linear" : "nearest");
        std::vector<std::uint8_t> out(2 * 4, 0);
        (*fragment)(*texture, {filter, filter}, gpu::FragmentSpan{0.25f, 0.5f, 0.5f, 0.0f, 2, out.data()});
        EXPECT_EQ(out, (std::vector<std::uint8_t>{0, 10, 200, 255, 210, 20, 0, 255}));
    }
}

// The stylise kernels' whole-pixel rows, taken between 8-bit textures of one
// size and byte order, give what their pixel kernels give (which run when
// the input's byte order differs from the output's); so do the zoom blur's
// permuted reads against its gathered ones. The swirl, both ways, reads
// where the exact turn (in doubles, the library's sine and cosine) says.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/gpu/command_buffer.h"
#include "platform/gpu/device.h"
#include "shaders/kernel.h"

namespace {

using shaders::float2;

constexpr int width = 347, height = 211;

struct Value {
    int index;
    std::vector<float> floats;
};

// Grain, gradients and flat dark blocks, every byte order's channels different; alpha varies.
std::vector<std::uint8_t> picture() {
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width) * height * 4);
    std::uint32_t seed = 11;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            seed = seed * 1664525u + 1013904223u;
            const int grain = static_cast<int>(seed >> 28);
            const bool block = (x / 40 + y / 30) % 5 == 0;
            std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
            p[0] = static_cast<std::uint8_t>(block ? 20 + grain : x * 255 / width);
            p[1] = static_cast<std::uint8_t>(block ? 30 : (y * 255 / height) ^ grain);
            p[2] = static_cast<std::uint8_t>(block ? 10 : 255 - x * 200 / width + grain / 2);
            p[3] = static_cast<std::uint8_t>(255 - (seed >> 30) * 40);
        }
    return rgba;
}

// The kernel's output in BGRA from an input in `inputFormat` (bytes given in
// RGBA), into an output `extraColumns` wider than the input (those columns
// left out of the result).
std::vector<std::uint8_t> run(const std::string& kernel, const std::vector<Value>& values, gpu::PixelFormat inputFormat,
                              std::vector<std::uint8_t> rgba, int extraColumns = 0) {
    auto device = gpu::Device::systemDefault();
    auto function = device->newDefaultLibrary()->newFunction(kernel);
    auto pipeline = device->newComputePipelineState(*function);
    if (inputFormat == gpu::PixelFormat::bgra32)
        for (std::size_t i = 0; i < rgba.size(); i += 4) std::swap(rgba[i], rgba[i + 2]);
    auto in = device->newTexture({inputFormat, width, height, gpu::TextureUsage::shaderRead});
    auto out = device->newTexture({gpu::PixelFormat::bgra32, width + extraColumns, height, gpu::TextureUsage::shaderWrite});
    in->replaceRegion({0, 0, width, height}, rgba.data(), width * 4);
    auto commands = device->newCommandQueue()->commandBuffer();
    auto encoder = commands->computeCommandEncoder();
    encoder->setComputePipelineState(*pipeline);
    encoder->setTexture(out, 0);
    encoder->setTexture(in, 1);
    for (const auto& v : values) encoder->setBytes(v.floats.data(), v.floats.size() * sizeof(float), v.index);
    encoder->dispatchThreadgroups({static_cast<std::size_t>(width + extraColumns + 15) / 16, (height + 15) / 16, 1}, {16, 16, 1});
    encoder->endEncoding();
    commands->commit();
    commands->waitUntilCompleted();
    std::vector<std::uint8_t> bytes(rgba.size());
    out->getBytes(bytes.data(), width * 4, {0, 0, width, height});
    return bytes;
}

// How far two pictures of 4-byte pixels differ: pixels that differ, and the
// largest difference of a byte.
struct Apart {
    int pixels = 0, worst = 0;
};
Apart compare(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
    Apart apart;
    for (std::size_t i = 0; i < a.size(); i += 4) {
        int most = 0;
        for (std::size_t k = 0; k < 4; ++k) most = std::max(most, std::abs(a[i + k] - b[i + k]));
        apart.pixels += most > 0;
        apart.worst = std::max(apart.worst, most);
    }
    return apart;
}

TEST(StyliseRows, GiveWhatThePixelKernelsGive) {
    struct Case {
        std::string kernel;
        std::vector<Value> values;
        int pixelsOneApart;  // pixels allowed to differ by one level (a different rounding of the same formula)
    } cases[] = {
        {"crosshatchKernel", {{0, {0.03f}}, {1, {0.004f}}}, 0},
        {"crosshatchKernel", {{0, {0.011f}}, {1, {0.0099f}}}, 0},
        {"polkaDotKernel", {{0, {0.05f}}, {1, {0.9f}}}, 0},
        {"polkaDotKernel", {{0, {0.013f}}, {1, {1.7f}}}, 0},
        {"halftoneKernel", {{0, {0.02f}}}, 40},
        {"halftoneKernel", {{0, {0.07f}}}, 40},
        // Cells of a pixel: too many to tabulate, and every pixel lies on a
        // dot's soft edge, where builds that do not fuse multiply-adds (the
        // sanitizers') round about one pixel in a thousand the other way.
        {"halftoneKernel", {{0, {0.003f}}}, width * height / 1000},
        {"polarPixellateKernel", {{0, {0.05f, 0.05f}}, {1, {0.5f, 0.5f}}}, 0},
        {"polarPixellateKernel", {{0, {0.013f, 0.021f}}, {1, {0.13f, 0.8f}}}, 0},
        {"polarPixellateKernel", {{0, {0.05f, 0.125f}}, {1, {0.5f, 0.5f}}}, 0},  // edges through pixel centres
        {"polarPixellateKernel", {{0, {0.1f, 0.25f}}, {1, {-0.5f, 1.5f}}}, 0},  // centre off the picture
        {"polarPixellateKernel", {{0, {0.0f, 0.1f}}, {1, {0.5f, 0.5f}}}, 0},    // uncut rings: the pixel kernel
        {"swirlKernel", {{0, {0.5f, 0.5f}}, {1, {0.5f}}, {2, {1.0f}}}, 0},
        {"swirlKernel", {{0, {0.3f, 0.8f}}, {1, {0.9f}}, {2, {-2.5f}}}, 0},
    };
    const auto rgba = picture();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kernel + " with buffer 0 at " + std::to_string(c.values[0].floats[0]));
        const auto rows = run(c.kernel, c.values, gpu::PixelFormat::bgra32, rgba);
        const auto pixels = run(c.kernel, c.values, gpu::PixelFormat::rgba32, rgba);
        const Apart apart = compare(rows, pixels);
        int varied = 0;
        for (std::size_t i = 4; i < rows.size(); i += 4) varied += rows[i] != rows[i - 4];
        EXPECT_LE(apart.worst, c.pixelsOneApart > 0 ? 1 : 0);
        EXPECT_LE(apart.pixels, c.pixelsOneApart);
        EXPECT_GT(varied, width * height / 50);  // not a flat picture
    }
}

TEST(SwirlRows, ReadWhereTheExactTurnSays) {
    // Smooth waves: a read a little off moves no level, so rounding is all that may differ.
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int k = 0; k < 4; ++k)
                rgba[(static_cast<std::size_t>(y) * width + x) * 4 + k] =
                    static_cast<std::uint8_t>(std::lround(127.5 + 100.0 * std::sin(x / (19.0 + 7 * k) + y / (29.0 - 5 * k))));
    auto level = [&](int x, int y, int k) { return double(rgba[(static_cast<std::size_t>(y) * width + x) * 4 + k]); };
    struct Case {
        float centreX, centreY, radius, twist;
    } cases[] = {{0.5f, 0.5f, 0.5f, 1.0f}, {0.3f, 0.6f, 0.9f, -2.5f}, {0.5f, 0.5f, 0.2f, 10.0f}, {0.7f, 0.2f, 0.4f, 0.1f}};
    for (const auto& c : cases) {
        SCOPED_TRACE("twist " + std::to_string(c.twist));
        const std::vector<Value> values{{0, {c.centreX, c.centreY}}, {1, {c.radius}}, {2, {c.twist}}};
        const auto rows = run("swirlKernel", values, gpu::PixelFormat::bgra32, rgba);
        const auto pixels = run("swirlKernel", values, gpu::PixelFormat::rgba32, rgba);
        const double cx = double(c.centreX) * width, cy = double(c.centreY) * height, r = double(c.radius) * width;
        int worst = 0, moved = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                double sx = x + 0.5, sy = y + 0.5;
                const double dx = sx - cx, dy = sy - cy, d = std::hypot(dx, dy);
                if (d < r) {
                    const double turn = (r - d) / r * ((r - d) / r) * double(c.twist) * 8.0;
                    sx = cx + dx * std::cos(turn) - dy * std::sin(turn), sy = cy + dx * std::sin(turn) + dy * std::cos(turn);
                }
                const double fx = std::clamp(sx - 0.5, 0.0, width - 1.0), fy = std::clamp(sy - 0.5, 0.0, height - 1.0);
                const int x0 = int(fx), y0 = int(fy), x1 = std::min(x0 + 1, width - 1), y1 = std::min(y0 + 1, height - 1);
                const double tx = fx - x0, ty = fy - y0;
                for (int k = 0; k < 4; ++k) {
                    const double top = level(x0, y0, k) + (level(x1, y0, k) - level(x0, y0, k)) * tx;
                    const double bottom = level(x0, y1, k) + (level(x1, y1, k) - level(x0, y1, k)) * tx;
                    const int expected = int(std::lround(top + (bottom - top) * ty));
                    const std::size_t i = (static_cast<std::size_t>(y) * width + x) * 4 + (k == 3 ? 3 : 2 - k);  // out is BGRA
                    worst = std::max({worst, std::abs(rows[i] - expected), std::abs(pixels[i] - expected)});
                    moved += std::abs(expected - int(level(x, y, k))) > 8;
                }
            }
        EXPECT_LE(worst, 1);
        EXPECT_GT(moved, width * height / 20);  // the picture turned
    }
}

TEST(ZoomBlurRows, GiveWhatTheGatheredReadsGive) {
    const std::vector<Value> cases[] = {
        {{0, {1.3f}}},
        {{0, {5.0f}}},
        {{0, {20.0f}}, {1, {0.2f, 0.9f}}},
        {{0, {-7.0f}}, {1, {1.5f, -0.5f}}},  // centre off the picture
        {{0, {33.0f}}, {1, {0.7f, 0.3f}}},
        {{0, {100.0f}}, {1, {0.5f, 0.5f}}},  // taps too far apart for a span: gathered
    };
    constexpr int pixelsOneApart = 10;  // of 73,217: the same sums added in another order
    const auto rgba = picture();
    for (const auto& c : cases) {
        SCOPED_TRACE("size " + std::to_string(c[0].floats[0]));
        const auto rows = run("zoomBlurKernel", c, gpu::PixelFormat::bgra32, rgba);
        const auto gathered = run("zoomBlurKernel", c, gpu::PixelFormat::rgba32, rgba);
        const Apart apart = compare(rows, gathered);
        EXPECT_LE(apart.worst, 1);
        EXPECT_LE(apart.pixels, pixelsOneApart);
    }
}

// The motion blur between frames of one size runs in strips of columns;
// an output wider than the input takes the rows of the whole width. Lines
// along the rows, the columns and between them, short and long, across a
// picture of two strips (the second part of one).
TEST(MotionBlurStrips, GiveWhatWholeRowsGive) {
    const std::vector<Value> cases[] = {
        {{0, {10.0f}}, {1, {90.0f}}},
        {{0, {4.0f}}, {1, {0.0f}}},
        {{0, {23.0f}}, {1, {33.0f}}},
        {{0, {64.0f}}, {1, {-120.0f}}},
        {{0, {3.7f}}, {1, {200.0f}}},
    };
    constexpr int pixelsOneApart = 10;  // of 73,217: a sum's last column taken one by one in one of them
    const auto rgba = picture();
    for (const auto& c : cases) {
        SCOPED_TRACE("length " + std::to_string(c[0].floats[0]) + ", angle " + std::to_string(c[1].floats[0]));
        const auto strips = run("motionBlurKernel", c, gpu::PixelFormat::rgba32, rgba);
        const auto whole = run("motionBlurKernel", c, gpu::PixelFormat::rgba32, rgba, 5);
        const Apart apart = compare(strips, whole);
        EXPECT_LE(apart.worst, 1);
        EXPECT_LE(apart.pixels, pixelsOneApart);
        EXPECT_GT(compare(strips, run("motionBlurKernel", {{0, {0.0f}}}, gpu::PixelFormat::rgba32, rgba)).pixels,
                  width * height / 4);  // the picture moved
    }
}

}  // namespace

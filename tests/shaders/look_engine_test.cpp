// The look engine: its image stages read tables and layers as the
// lookup-image tool writes them, the strength mixes the result over the
// input, and it stays on its textures whatever it is given.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "platform/gpu/device.h"
#include "shaders/look_engine.h"
#include "shaders/texture_access.h"

namespace {

using namespace shaders;
using namespace shaders::look;
using gpu::PixelFormat;

gpu::TextureRef texture(PixelFormat format, int w, int h, const std::function<float4(int, int)>& pixel) {
    auto t = gpu::Device::systemDefault()->newTexture({format, w, h, 3});
    Texture2D view(t.get());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) view.write(x, y, pixel(x, y));
    return t;
}

// A 3D lookup strip of n levels holding f(lattice colour).
gpu::TextureRef lutStrip(int n, const std::function<float3(float3)>& f) {
    return texture(PixelFormat::rgba32, n * n, n, [&](int x, int y) {
        float3 c{static_cast<float>(x % n) / static_cast<float>(n - 1), static_cast<float>(y) / static_cast<float>(n - 1),
                 static_cast<float>(x / n) / static_cast<float>(n - 1)};
        return float4(f(c), 1.0f);
    });
}

// Runs `kernel` over the whole of `input` into a new texture of its size
// (or of `outSize`), with `textures` from index 2 and `strength` at buffer 0.
gpu::TextureRef run(gpu::KernelFunction kernel, const gpu::TextureRef& input, std::vector<gpu::TextureRef> textures,
                    float strength, std::pair<int, int> outSize = {0, 0}) {
    int w = outSize.first ? outSize.first : input->width(), h = outSize.second ? outSize.second : input->height();
    auto out = gpu::Device::systemDefault()->newTexture({input->pixelFormat(), w, h, 3});
    gpu::KernelArguments arguments;
    arguments.textures[0] = out.get();
    arguments.textures[1] = input.get();
    for (std::size_t i = 0; i < textures.size(); ++i) arguments.textures[i + 2] = textures[i].get();
    arguments.buffers[0] = reinterpret_cast<const std::uint8_t*>(&strength);
    arguments.bufferLengths[0] = sizeof strength;
    // A grid rounded up well past both textures.
    kernel(arguments, {0, input->width() + 37, 0, input->height() + 29});
    return out;
}

constexpr Recipe lookupOnly = recipe({lut(2)});
constexpr Recipe partLookup = recipe({lut(2, 0.6f)});
constexpr Recipe curvesOnly = recipe({curves(2)});
constexpr Recipe layerOnly = recipe({layer(2, Blend::normal)});
constexpr Recipe tileOnly = recipe({tile(2, Blend::normal)});
constexpr Recipe radialOnly = recipe({radialCurves(2)});
constexpr Recipe swapThenWarm = recipe({lut(2), temperature(1.0f)});
constexpr Recipe curvesThenDarker = recipe({curves(2), exposure(-0.5f)});

float4 at(const gpu::TextureRef& t, int x, int y) { return Texture2D(t.get()).read(x, y); }

TEST(LookEngine, A3DLookupIsExactOnTheLatticeAndInterpolatesBetween) {
    // Red and blue swapped: linear, so tetrahedral interpolation is exact
    // everywhere (to 8-bit rounding).
    auto swap = lutStrip(5, [](float3 c) { return float3(c.b, c.g, c.r); });
    for (auto format : {PixelFormat::bgra32, PixelFormat::rgba32}) {
        auto input = texture(format, 9, 4, [](int x, int y) {
            return float4(static_cast<float>(x) / 8.0f, static_cast<float>(y) / 3.0f, 0.3f, 0.6f);
        });
        auto out = run(look::lookKernel<lookupOnly>, input, {swap}, 1.0f);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 9; ++x) {
                float4 in = at(input, x, y), o = at(out, x, y);
                EXPECT_NEAR(o.r, in.b, 1.5f / 255) << x << "," << y;
                EXPECT_NEAR(o.g, in.g, 1.5f / 255);
                EXPECT_NEAR(o.b, in.r, 1.5f / 255);
                EXPECT_EQ(o.a, in.a);  // alpha is the input's
            }
    }
}

TEST(LookEngine, A3DLookupTakesEachColoursOwnTetrahedron) {
    // A curved table, so each tetrahedron of a cell gives its own value: a
    // wrong corner or weight shows. The row is not a whole number of vector
    // runs, and the stage's amount mixes the lookup over its input.
    constexpr int levels = 4;
    auto curved = lutStrip(levels, [](float3 c) { return float3(c.r * c.g, c.g * c.b + 0.1f * c.r, c.b * c.r); });
    auto input = texture(PixelFormat::bgra32, 37, 3, [](int x, int y) {
        auto wave = [](int v) { return static_cast<float>((v * 37) % 101) / 100.0f; };
        return float4(wave(x + 5 * y), wave(3 * x + 11), wave(7 * x + 2 * y + 3), 1.0f);
    });
    auto out = run(look::lookKernel<partLookup>, input, {curved}, 1.0f);
    auto corner = [&](int r, int g, int b) { return at(curved, b * levels + r, g).rgb(); };
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 37; ++x) {
            const float3 c = at(input, x, y).rgb();
            float f[3], scale = levels - 1;
            int cell[3];
            for (int k = 0; k < 3; ++k) {
                const float v = (k == 0 ? c.r : k == 1 ? c.g : c.b) * scale;
                cell[k] = std::min(static_cast<int>(v), levels - 2);
                f[k] = v - static_cast<float>(cell[k]);
            }
            int axes[3] = {0, 1, 2};
            std::sort(axes, axes + 3, [&](int a, int b) { return f[a] > f[b]; });
            int step[3] = {0, 0, 0};
            auto value = [&] { return corner(cell[0] + step[0], cell[1] + step[1], cell[2] + step[2]); };
            float3 looked = value() * (1.0f - f[axes[0]]);
            step[axes[0]] = 1, looked = looked + value() * (f[axes[0]] - f[axes[1]]);
            step[axes[1]] = 1, looked = looked + value() * (f[axes[1]] - f[axes[2]]);
            step[axes[2]] = 1, looked = looked + value() * f[axes[2]];
            const float3 expected = c + (looked - c) * 0.6f, o = at(out, x, y).rgb();
            EXPECT_NEAR(o.r, expected.r, 1.0f / 255) << x << "," << y;
            EXPECT_NEAR(o.g, expected.g, 1.0f / 255) << x << "," << y;
            EXPECT_NEAR(o.b, expected.b, 1.0f / 255) << x << "," << y;
        }
}

TEST(LookEngine, TheStrengthMixesTheLookOverTheInputUnclamped) {
    auto swap = lutStrip(3, [](float3 c) { return float3(c.b, c.g, c.r); });
    auto input = texture(PixelFormat::rgba32, 2, 1, [](int, int) { return float4(0.8f, 0.5f, 0.2f, 1.0f); });
    struct Case {
        float strength, red;
    } cases[] = {{0.0f, 0.8f}, {1.0f, 0.2f}, {0.5f, 0.5f}, {-0.5f, 1.0f}, {NAN, 0.0f}};
    for (const auto& c : cases) {
        auto out = run(look::lookKernel<lookupOnly>, input, {swap}, c.strength);
        EXPECT_NEAR(at(out, 1, 0).r, c.red, 1.5f / 255) << c.strength;
    }
}

TEST(LookEngine, StagesWithoutTheirImageLeaveThePictureAsItIs) {
    auto input = texture(PixelFormat::bgra32, 4, 3, [](int x, int) { return float4(0.1f * x, 0.4f, 0.7f, 1.0f); });
    auto notATable = texture(PixelFormat::rgba32, 7, 5, [](int, int) { return float4(1, 0, 0, 1); });
    for (auto* images : {new std::vector<gpu::TextureRef>{}, new std::vector<gpu::TextureRef>{notATable}}) {
        auto out = run(look::lookKernel<lookupOnly>, input, *images, 1.0f);
        for (int x = 0; x < 4; ++x) {
            EXPECT_NEAR(at(out, x, 1).r, at(input, x, 1).r, 1e-6f);
            EXPECT_NEAR(at(out, x, 1).b, at(input, x, 1).b, 1e-6f);
        }
        delete images;
    }
    // A later stage still runs.
    auto out = run(look::lookKernel<swapThenWarm>, input, {}, 1.0f);
    EXPECT_GT(at(out, 2, 1).r, at(input, 2, 1).r);
    EXPECT_LT(at(out, 2, 1).b, at(input, 2, 1).b);
}

TEST(LookEngine, CurvesReadEachChannelFromItsOwnChannelOfTheTable) {
    // Red inverted, green squared, blue unchanged.
    auto table = texture(PixelFormat::rgba32, 256, 1, [](int x, int) {
        float v = static_cast<float>(x) / 255.0f;
        return float4(1.0f - v, v * v, v, 1.0f);
    });
    auto input = texture(PixelFormat::rgba32, 3, 1, [](int x, int) {
        float v = 0.25f + 0.25f * static_cast<float>(x);
        return float4(v, v, v, 1.0f);
    });
    auto out = run(look::lookKernel<curvesOnly>, input, {table}, 1.0f);
    for (int x = 0; x < 3; ++x) {
        float v = at(input, x, 0).r;
        EXPECT_NEAR(at(out, x, 0).r, 1.0f - v, 2.0f / 255) << x;
        EXPECT_NEAR(at(out, x, 0).g, v * v, 2.0f / 255) << x;
        EXPECT_NEAR(at(out, x, 0).b, v, 2.0f / 255) << x;
    }
}

TEST(LookEngine, LeadingToneStagesGiveEveryByteWhatTheirFormulasGiveInEitherByteOrder) {
    // Red inverted, green squared, blue unchanged; then half a stop down.
    auto table = texture(PixelFormat::rgba32, 256, 1, [](int x, int) {
        float v = static_cast<float>(x) / 255.0f;
        return float4(1.0f - v, v * v, v, 1.0f);
    });
    const float gain = std::exp2(-0.5f);
    auto byte = [](int v) { return static_cast<float>(v % 256) / 255.0f; };
    for (PixelFormat format : {PixelFormat::bgra32, PixelFormat::rgba32}) {
        // Every byte in every channel, on a row whose width is no multiple of
        // the engine's chunks; the output reaches past the input.
        auto input = texture(format, 300, 1, [&](int x, int) {
            return float4(byte(x), byte(255 - x + 512), byte(x * 7), byte(x * 3 + 1));
        });
        auto out = run(look::lookKernel<curvesThenDarker>, input, {table}, 1.0f, {310, 2});
        for (int x = 0; x < 300; ++x) {
            float4 in = at(input, x, 0), got = at(out, x, 0);
            EXPECT_NEAR(got.r, (1.0f - in.r) * gain, 1.5f / 255) << x;
            EXPECT_NEAR(got.g, in.g * in.g * gain, 1.5f / 255) << x;
            EXPECT_NEAR(got.b, in.b * gain, 1.5f / 255) << x;
            EXPECT_EQ(got.a, in.a) << x;
        }
        // Off the input: transparent black through the stages.
        for (auto [x, y] : {std::pair{305, 0}, std::pair{10, 1}}) {
            float4 got = at(out, x, y);
            EXPECT_NEAR(got.r, gain, 1.5f / 255);
            EXPECT_EQ(got.g, 0.0f);
            EXPECT_EQ(got.a, 0.0f);
        }
    }
}

TEST(LookEngine, LayersStretchOverTheFrameHeldAtTheEdgesAndUseTheirAlpha) {
    // Two texels, black and white; the right one half transparent.
    auto layer = texture(PixelFormat::rgba32, 2, 1, [](int x, int) {
        return x == 0 ? float4(0, 0, 0, 1) : float4(1, 1, 1, 0.5f);
    });
    auto input = texture(PixelFormat::bgra32, 40, 2, [](int, int) { return float4(0.5f, 0.5f, 0.5f, 1.0f); });
    auto out = run(look::lookKernel<layerOnly>, input, {layer}, 1.0f);
    EXPECT_NEAR(at(out, 0, 0).r, 0.0f, 1.0f / 255);    // held at the left texel
    EXPECT_NEAR(at(out, 39, 1).r, 0.75f, 1.5f / 255);  // white at half coverage
    for (int x = 1; x < 40; ++x) EXPECT_GE(at(out, x, 0).r + 0.5f / 255, at(out, x - 1, 0).r) << x;
}

TEST(LookEngine, LayersMixTheirImageRowsDownTheFrameWhetherOpaqueOrNot) {
    // Rows black, white, black over 30 frame rows: each frame row lies
    // between two image rows, first going up to white, then back down.
    for (float alpha : {1.0f, 0.5f}) {
        auto layer = texture(PixelFormat::rgba32, 2, 3, [&](int, int y) { return float4(float3(y == 1), alpha); });
        auto input = texture(PixelFormat::bgra32, 4, 30, [](int, int) { return float4(0.5f, 0.5f, 0.5f, 1.0f); });
        auto out = run(look::lookKernel<layerOnly>, input, {layer}, 1.0f);
        for (int y = 0; y < 30; ++y) {
            const float v = std::clamp((static_cast<float>(y) + 0.5f) * 0.1f - 0.5f, 0.0f, 2.0f);
            const float white = v <= 1.0f ? v : 2.0f - v;
            EXPECT_NEAR(at(out, 2, y).g, 0.5f + (white - 0.5f) * alpha, 1.0f / 255) << alpha << " row " << y;
        }
    }
}

TEST(LookEngine, TilesRepeatTheirImageAcrossTheFrameAndUseItsAlpha) {
    // Two texels: opaque white, and white at `alpha`, repeated across.
    for (float alpha : {1.0f, 0.5f, 0.0f}) {
        auto tile = texture(PixelFormat::rgba32, 2, 1, [&](int x, int) { return float4(1, 1, 1, x == 0 ? 1.0f : alpha); });
        auto input = texture(PixelFormat::bgra32, 37, 3, [](int, int) { return float4(0.5f, 0.5f, 0.5f, 1.0f); });
        auto out = run(look::lookKernel<tileOnly>, input, {tile}, 1.0f);
        for (int x = 0; x < 37; ++x)
            EXPECT_NEAR(at(out, x, 1).b, x % 2 == 0 ? 1.0f : 0.5f + 0.5f * alpha, 1.0f / 255) << alpha << " column " << x;
    }
}

TEST(LookEngine, RadialCurvesFollowTheDistanceWhateverTheirRowCount) {
    // Each row maps every value to its own level: row 0 (the centre) black,
    // the last row (the corners) white. 16 rows of 256 is also the shape of
    // a 16-level lookup strip; 8 rows is not.
    for (int rows : {16, 8}) {
        auto table = texture(PixelFormat::rgba32, 256, rows, [&](int, int y) {
            return float4(float3(static_cast<float>(y) / static_cast<float>(rows - 1)), 1.0f);
        });
        auto input = texture(PixelFormat::bgra32, 41, 21, [](int, int) { return float4(0.5f, 0.5f, 0.5f, 1.0f); });
        auto out = run(look::lookKernel<radialOnly>, input, {table}, 1.0f);
        EXPECT_NEAR(at(out, 20, 10).g, 0.0f, 0.05f) << rows;
        EXPECT_GT(at(out, 0, 0).g, 0.9f) << rows;
        EXPECT_GT(at(out, 40, 20).r, 0.9f) << rows;
    }
}

TEST(LookEngine, WritesStayOnTheOutputAndReadsOnTheInput) {
    auto swap = lutStrip(3, [](float3 c) { return float3(c.b, c.g, c.r); });
    auto input = texture(PixelFormat::bgra32, 6, 5, [](int, int) { return float4(0.2f, 0.4f, 0.6f, 1.0f); });
    // Output smaller and larger than the input: positions off the input read
    // as transparent black; nothing is written past the output.
    auto smaller = run(look::lookKernel<lookupOnly>, input, {swap}, 1.0f, {3, 2});
    EXPECT_NEAR(at(smaller, 2, 1).r, 0.6f, 1.5f / 255);
    auto larger = run(look::lookKernel<lookupOnly>, input, {swap}, 1.0f, {9, 7});
    EXPECT_NEAR(at(larger, 5, 4).b, 0.2f, 1.5f / 255);
    EXPECT_EQ(at(larger, 8, 6).a, 0.0f);
}

}  // namespace

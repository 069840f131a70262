// The helpers kernels are written on: logical RGBA whatever the byte order,
// checked coordinates, sampling, blend modes and lookups.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "platform/gpu/device.h"
#include "platform/gpu/half_float.h"
#include "shaders/kernel.h"

namespace {

using gpu::PixelFormat;
using shaders::float3;
using shaders::float4;
using shaders::Texture2D;

// No texel is given a value here, so a test fills those whose contents it checks.
gpu::TextureRef texture(PixelFormat format, int w, int h) {
    return gpu::Device::systemDefault()->newTexture({format, w, h, 3});
}

TEST(Texture2D, ReadsAndWritesLogicalRgbaWhateverTheByteOrder) {
    // Both cases hold one logical colour, with 51, 102 and 255 being 0.2, 0.4 and 1.0 of 255.
    // Alpha is 0 while the colours are not, so multiplying by alpha on the way in or out would
    // show.
    struct Case {
        PixelFormat format;
        std::vector<std::uint8_t> bytes;  // of one pixel
        float4 logical;
    } cases[] = {
        {PixelFormat::bgra32, {51, 102, 255, 0}, {1.0f, 0.4f, 0.2f, 0.0f}},
        {PixelFormat::rgba32, {255, 102, 51, 0}, {1.0f, 0.4f, 0.2f, 0.0f}},
    };
    for (const auto& c : cases) {
        auto t = texture(c.format, 2, 1);
        // Reading and writing are tested on separate pixels: pixel 1 is filled with raw bytes and
        // read through the view, pixel 0 is written through the view and fetched as raw bytes. A
        // byte order mistaken in both directions therefore cannot cancel out.
        t->replaceRegion({1, 0, 1, 1}, c.bytes.data(), 4);
        Texture2D view(t.get());
        float4 v = view.read(1, 0);
        EXPECT_FLOAT_EQ(v.r, c.logical.r);
        EXPECT_FLOAT_EQ(v.g, c.logical.g);
        EXPECT_FLOAT_EQ(v.b, c.logical.b);
        EXPECT_FLOAT_EQ(v.a, c.logical.a);
        view.write(0, 0, c.logical);
        std::uint8_t back[4];
        t->getBytes(back, 4, {0, 0, 1, 1});
        EXPECT_EQ(std::vector<std::uint8_t>(back, back + 4), c.bytes) << pix::formatName(c.format);
    }
    auto half = texture(PixelFormat::oneComponentFloat16, 1, 1);
    // Only red is stored in a one-component texture, so the 9s vanish and the read gives green 0
    // and alpha 1. Half floats hold 0.5 exactly, which allows the strict comparison.
    Texture2D(half.get()).write(0, 0, {0.5f, 9, 9, 9});
    float4 h = Texture2D(half.get()).read(0, 0);
    EXPECT_EQ(h.r, 0.5f);
    EXPECT_EQ(h.g, 0.0f);
    EXPECT_EQ(h.a, 1.0f);
    auto single = texture(PixelFormat::oneComponentFloat32, 1, 1);
    Texture2D(single.get()).write(0, 0, {-3.25f, 0, 0, 0});
    EXPECT_EQ(Texture2D(single.get()).read(0, 0).r, -3.25f);  // floats are not clamped
}

TEST(Texture2D, ChecksEveryCoordinate) {
    auto t = texture(PixelFormat::rgba32, 3, 2);
    Texture2D view(t.get());
    view.write(0, 0, {1, 1, 1, 1});
    view.write(2, 1, {0.2f, 0.2f, 0.2f, 1});
    // One step past each side, then a huge column in a valid row: at 4 bytes a pixel, 1 << 30
    // makes a byte offset of 2^32, which would wrap to 0 in 32-bit arithmetic.
    for (auto [x, y] : {std::pair{-1, 0}, {3, 0}, {0, 2}, {0, -1}, {1 << 30, 1}}) {
        view.write(x, y, {1, 0, 0, 1});  // dropped
        float4 v = view.read(x, y);
        // Channels of an 8-bit texture cannot be negative, so a zero sum means that all four are
        // zero, alpha included.
        EXPECT_EQ(v.r + v.g + v.b + v.a, 0.0f) << x << "," << y;
    }
    // On this 3 by 2 texture (-5, -5) clamps to the white texel at (0, 0), and (9, 9) to the 0.2
    // grey at (2, 1).
    EXPECT_FLOAT_EQ(view.readClamped(-5, -5).r, 1.0f);
    EXPECT_NEAR(view.readClamped(9, 9).r, 0.2f, 1.0f / 255);
    // Wrapping takes (3, 2) to (0, 0) and (-1, -1) to (2, 1). The plain % operator would leave -1
    // negative, so negative coordinates need their own handling.
    EXPECT_FLOAT_EQ(view.readWrapped(3, 2).r, 1.0f);
    EXPECT_FLOAT_EQ(view.readWrapped(-1, -1).r, view.read(2, 1).r);
    // 8-bit writes clamp and round; NaN stores 0.
    view.write(1, 0, {1.7f, -0.3f, 0.5f, NAN});
    // In bytes 0.5 is 127.5, which is expected to round up to 128.
    std::uint8_t px[4];
    t->getBytes(px, 4, {1, 0, 1, 1});
    EXPECT_EQ(std::vector<std::uint8_t>(px, px + 4), (std::vector<std::uint8_t>{255, 0, 128, 0}));

    // A view with no texture accepts the same calls: writes do nothing, and reads and samples give
    // zero, alpha included.
    Texture2D unbound;
    EXPECT_FALSE(unbound.bound());
    unbound.write(0, 0, {1, 1, 1, 1});
    EXPECT_EQ(unbound.read(0, 0).a, 0.0f);
    EXPECT_EQ(unbound.sample({0.5f, 0.5f}).a, 0.0f);
}

TEST(Texture2D, SamplesBilinearlyWithClampedEdges) {
    auto t = texture(PixelFormat::oneComponentFloat32, 2, 1);
    Texture2D view(t.get());
    view.write(0, 0, {0, 0, 0, 0});
    view.write(1, 0, {1, 0, 0, 0});
    // Texel centres lie at u = 0.25 and 0.75, since the position is u * 2 - 0.5. So u = 0.625
    // lands at 0.75 and mixes a quarter of texel 0 with three quarters of texel 1, while -3 and 7
    // stay on the edge texels.
    struct Case {
        float u, expected;
    } cases[] = {{0.25f, 0.0f}, {0.5f, 0.5f}, {0.625f, 0.75f}, {0.75f, 1.0f}, {-3.0f, 0.0f}, {7.0f, 1.0f}};
    for (const auto& c : cases) EXPECT_FLOAT_EQ(view.sample({c.u, 0.5f}).r, c.expected) << c.u;
    // Converting NaN to an integer is undefined in C++, so it has to be dealt with before a texel
    // index is made from it.
    EXPECT_EQ(view.sampleAt(NAN, 0).r, 0.0f);
}

TEST(BlendModes, MatchTheirDefinitions) {
    namespace blend = shaders::blend;
    // The base has a channel below, at and above one half, so modes that branch or clamp there are
    // taken both ways. Overlay gives 2 * 0.25 * 0.5 = 0.25 for red but 1 - 2 * 0.25 * 0.5 = 0.75
    // for blue; colorDodge gives 0.75 / 0.5 = 1.5 for blue, clamped to 1. The luminosity case
    // swaps the arguments: the grey is the base there and takes the colour's luminance.
    const float3 base{0.25f, 0.5f, 0.75f}, layer{0.5f, 0.5f, 0.5f};
    struct Case {
        const char* name;
        float3 result, expected;
    } cases[] = {
        {"multiply", blend::multiply(base, layer), {0.125f, 0.25f, 0.375f}},
        {"screen", blend::screen(base, layer), {0.625f, 0.75f, 0.875f}},
        {"overlay", blend::overlay(base, layer), {0.25f, 0.5f, 0.75f}},
        {"darken", blend::darken(base, layer), {0.25f, 0.5f, 0.5f}},
        {"lighten", blend::lighten(base, layer), {0.5f, 0.5f, 0.75f}},
        {"difference", blend::difference(base, layer), {0.25f, 0.0f, 0.25f}},
        {"exclusion", blend::exclusion(base, layer), {0.5f, 0.5f, 0.5f}},
        {"colorDodge", blend::colorDodge(base, layer), {0.5f, 1.0f, 1.0f}},
        {"colorBurn", blend::colorBurn(base, layer), {0.0f, 0.0f, 0.5f}},
        {"linearBurn", blend::linearBurn(base, layer), {0.0f, 0.0f, 0.25f}},
        {"softLight", blend::softLight(base, layer), base},  // a mid-grey layer changes nothing
        {"luminosity of grey", blend::luminosity(layer, base), float3(shaders::luminance(base))},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(c.result.r, c.expected.r, 1e-6) << c.name;
        EXPECT_NEAR(c.result.g, c.expected.g, 1e-6) << c.name;
        EXPECT_NEAR(c.result.b, c.expected.b, 1e-6) << c.name;
    }
    // Hue from the layer keeps the base's luminance.
    float3 hued = blend::hue(float3{0.2f, 0.4f, 0.6f}, float3{1, 0, 0});
    EXPECT_NEAR(shaders::luminance(hued), shaders::luminance(float3{0.2f, 0.4f, 0.6f}), 1e-5);
    // Red is the base's smallest channel, so it can lead only if the hue came from the layer.
    EXPECT_GT(hued.r, hued.g);
}

// A lookup table written in the layout the lookup tool makes, from a colour
// function.
gpu::TextureRef lookupTable(int levels, bool square, float3 (*f)(float3)) {
    // The square layout needs a level count that is a perfect square: 64 levels make 8 by 8 tiles
    // in a 512 by 512 texture, 16 make 4 by 4 in 64 by 64. The strip keeps its tiles in one row,
    // 256 by 16 for 16 levels.
    int tiles = square ? static_cast<int>(std::lround(std::sqrt(levels))) : levels;
    int w = levels * tiles, h = square ? w : levels;
    auto t = texture(PixelFormat::rgba32, w, h);
    Texture2D view(t.get());
    for (int b = 0; b < levels; ++b)
        for (int g = 0; g < levels; ++g)
            for (int r = 0; r < levels; ++r) {
                // Dividing by levels - 1 puts exact 0 and 1 in the first and last entries, so the
                // table covers the whole range.
                float3 c{r / float(levels - 1), g / float(levels - 1), b / float(levels - 1)};
                // Blue picks the tile, red the column and green the row inside it. With 16 levels
                // in the square layout, b = 6, g = 5, r = 3 goes to tile (2, 1), at x = 35 and y =
                // 21. In the strip b / tiles is 0 throughout.
                view.write((b % tiles) * levels + r, (b / tiles) * levels + g, {f(c), 1});
            }
    return t;
}

TEST(Lookup3D, InterpolatesTetrahedrallyInBothLayouts) {
    auto invert = [](float3 c) { return 1.0f - c; };  // linear: interpolation is exact
    struct Case {
        int levels;
        bool square;
    } cases[] = {{16, true}, {64, true}, {16, false}};
    for (const auto& c : cases) {
        auto table = lookupTable(c.levels, c.square, invert);
        shaders::Lookup3D lookup{Texture2D(table.get())};
        ASSERT_TRUE(lookup.valid());
        EXPECT_EQ(lookup.levels(), c.levels);
        // The first three colours rank their channels differently, which matters because
        // tetrahedral interpolation chooses its tetrahedron by that ranking. White falls on the
        // last entry of each axis, which has no further neighbour to read.
        for (float3 colour : {float3{0.1f, 0.5f, 0.9f}, float3{0.9f, 0.2f, 0.4f}, float3{0.33f, 0.8f, 0.05f},
                              float3{0, 0, 0}, float3{1, 1, 1}}) {
            float3 out = lookup(colour);
            EXPECT_NEAR(out.r, 1 - colour.r, 1.0f / 255) << c.levels;
            EXPECT_NEAR(out.g, 1 - colour.g, 1.0f / 255);
            EXPECT_NEAR(out.b, 1 - colour.b, 1.0f / 255);
        }
    }
    // Not a lookup (or unbound): the colour passes unchanged.
    auto odd = texture(PixelFormat::rgba32, 30, 20);
    float3 c{0.3f, 0.6f, 0.9f};
    EXPECT_EQ(shaders::Lookup3D(Texture2D(odd.get()))(c).g, 0.6f);
    EXPECT_EQ(shaders::Lookup3D(Texture2D())(c).b, 0.9f);
}

TEST(Curves, EachChannelReadsItsOwnColumnOfTheTable) {
    auto table = texture(PixelFormat::rgba32, 256, 1);
    Texture2D view(table.get());
    for (int x = 0; x < 256; ++x) {
        float v = x / 255.0f;
        // Three different curves make a mix-up of columns visible. An input of 0.5 falls at 127.5,
        // between two entries.
        view.write(x, 0, {1 - v, v * v, 0.5f, 1});  // red inverted, green squared, blue flat
    }
    float3 out = shaders::curves(view, {0.2f, 0.5f, 0.9f});
    EXPECT_NEAR(out.r, 0.8f, 1.0f / 255);
    EXPECT_NEAR(out.g, 0.25f, 1.5f / 255);
    EXPECT_NEAR(out.b, 0.5f, 1.0f / 255);
    EXPECT_EQ(shaders::curves(Texture2D(), {0.2f, 0.5f, 0.9f}).r, 0.2f);
}

TEST(Curves, ColorTableReadsTheSameCurvesAsSampling) {
    // A three-row table: the rows below the first must not count.
    auto table = texture(PixelFormat::bgra32, 256, 3);
    Texture2D view(table.get());
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 256; ++x) {
            float v = x / 255.0f;
            // The lower rows are a flat 0.3, so any share of them in a result would pull it off
            // the first row's curves.
            view.write(x, y, y == 0 ? float4{1 - v, v * v, std::min(1.0f, 2 * v), 1} : float4{0.3f, 0.3f, 0.3f, 1});
        }
    const shaders::ColorTable colourTable(view);
    ASSERT_TRUE(colourTable.bound());
    ASSERT_NE(colourTable.curveRows(), nullptr);
    // The inputs run past both ends and fall between entries: 0.3337 lands near 85.1. The three
    // channels are given different values, so each usually reads a different place.
    for (float v : {-0.5f, 0.0f, 0.001f, 0.3337f, 0.5f, 0.77f, 0.999f, 1.0f, 4.0f}) {
        const float3 c{v, 1 - v, v * 0.5f};
        const float3 expected = shaders::curves(view, c), got = colourTable(c);
        EXPECT_NEAR(got.r, expected.r, 1e-5f) << v;
        EXPECT_NEAR(got.g, expected.g, 1e-5f) << v;
        EXPECT_NEAR(got.b, expected.b, 1e-5f) << v;
    }
    // A NaN channel reads the table's first entry instead of indexing anywhere.
    EXPECT_NEAR(colourTable({std::nanf(""), 0, 0}).r, 1.0f, 1e-5f);
    EXPECT_FALSE(shaders::ColorTable(Texture2D()).bound());
}

TEST(DefaultLibrary, HoldsTheFrameworkKernels) {
    auto library = gpu::Device::systemDefault()->newDefaultLibrary();
    ASSERT_TRUE(library);
    // Only the lookup by name is tested; no kernel is run here.
    for (const char* name : {"colorInversionKernel", "monochromeKernel", "cropKernel", "resizeKernel", "avgStacking",
                             "chromaKeyBlendKernel", "flipKernel", "converterKernel"})
        EXPECT_TRUE(library->newFunction(name)) << name;
}

}  // namespace

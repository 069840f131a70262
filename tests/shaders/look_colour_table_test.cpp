// The look engine's whole-colour table: a look that works on each pixel's
// colour alone renders the same bytes from the table as from its stages,
// makes the table only once large frames have rendered enough pixels under
// the same settings, and gives it up when the settings or the look change.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "platform/gpu/device.h"
#include "shaders/look_colour_table.h"
#include "shaders/look_engine.h"

namespace {

using namespace shaders;
using namespace shaders::look;
using gpu::PixelFormat;

// Large enough to count towards a table: eight frames make one.
constexpr int width = 2048, height = 1024;

gpu::TextureRef texture(PixelFormat format, int w, int h) {
    return gpu::Device::systemDefault()->newTexture({format, w, h, 3});
}

// Every texel a different pseudo-random colour and alpha.
gpu::TextureRef noise(PixelFormat format, std::uint32_t seed, int w = width, int h = height) {
    auto t = texture(format, w, h);
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(t->contents() + t->bytesPerRow() * static_cast<std::size_t>(y));
        for (int x = 0; x < w; ++x) row[x] = seed = seed * 1664525u + 1013904223u;
    }
    return t;
}

// A curve per channel, as the lookup-image tool writes them (256 x 1).
gpu::TextureRef curve(int bend) {
    auto t = texture(PixelFormat::rgba32, 256, 1);
    for (int x = 0; x < 256; ++x) {
        std::uint8_t* p = t->contents() + 4 * x;
        p[0] = static_cast<std::uint8_t>(255 - x), p[1] = static_cast<std::uint8_t>(x * x / 255);
        p[2] = static_cast<std::uint8_t>(std::min(255, x + bend)), p[3] = 255;
    }
    return t;
}

std::vector<std::uint8_t> bytes(const gpu::TextureRef& t) {
    std::vector<std::uint8_t> all;
    for (int y = 0; y < t->height(); ++y) {
        const std::uint8_t* row = t->contents() + t->bytesPerRow() * static_cast<std::size_t>(y);
        all.insert(all.end(), row, row + static_cast<std::size_t>(t->width()) * 4);
    }
    return all;
}

std::vector<std::uint8_t> render(gpu::KernelFunction kernel, const gpu::TextureRef& input,
                                 const std::vector<gpu::TextureRef>& images, float strength) {
    const int w = input->width(), h = input->height();
    auto out = texture(input->pixelFormat(), w, h);
    gpu::KernelArguments arguments;
    arguments.textures[0] = out.get();
    arguments.textures[1] = input.get();
    for (std::size_t i = 0; i < images.size(); ++i) arguments.textures[i + 2] = images[i].get();
    arguments.buffers[0] = reinterpret_cast<const std::uint8_t*>(&strength);
    arguments.bufferLengths[0] = sizeof strength;
    // Bands on threads of their own, as a dispatch runs a frame: the band
    // that makes a table and those that join it fill it together.
    constexpr int bands = 4;
    std::vector<std::thread> threads;
    for (int b = 0; b < bands; ++b)
        threads.emplace_back([&, b] { kernel(arguments, {0, w, h * b / bands, h * (b + 1) / bands}); });
    for (auto& t : threads) t.join();
    return bytes(out);
}

// Curves whose result the next stages mix across channels, so a table of
// each channel alone cannot stand for them.
constexpr Recipe bleached = recipe({curves(2), bleach(0.6f), curves(3), contrast(1.05f)});
constexpr Recipe vignetted = recipe({curves(2), vignette(0.4f)});

TEST(LookColourTable, GivesTheStagesBytesAndIsNotTakenForImagesChangedInPlace) {
    auto first = curve(10), second = curve(40);
    for (PixelFormat format : {PixelFormat::bgra32, PixelFormat::rgba32}) {
        SCOPED_TRACE(static_cast<int>(format));
        auto input = noise(format, 7);
        const auto byStages = render(lookKernel<bleached>, input, {first, second}, 0.8f);
        // Seven more frames reach the table's size; the eighth is read from it.
        for (int frame = 1; frame < 8; ++frame) {
            EXPECT_EQ(heldColourTableBytes(), 0u) << frame;
            EXPECT_EQ(render(lookKernel<bleached>, input, {first, second}, 0.8f), byStages) << frame;
        }
        EXPECT_EQ(heldColourTableBytes(), std::size_t{4} << 24);
        EXPECT_EQ(render(lookKernel<bleached>, input, {first, second}, 0.8f), byStages);

        // An image changed in place, at the same address: not the old table.
        second->contents()[4 * 128] ^= 0x80;
        EXPECT_NE(render(lookKernel<bleached>, input, {first, second}, 0.8f), byStages);
        EXPECT_EQ(heldColourTableBytes(), 0u);
        second->contents()[4 * 128] ^= 0x80;
    }
}

// Costly colour stages before one that depends on the position: the
// table holds what those stages make of each colour, the vignette still
// runs on each pixel.
constexpr Recipe bleachedVignette = recipe({curves(2), bleach(0.6f), contrast(1.3f), vignette(0.5f, 0.2f, 0.9f)});

// The largest difference between two renders, in 8-bit levels.
int largestDifference(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
    int largest = a.size() == b.size() ? 0 : 256;
    for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i) largest = std::max(largest, std::abs(a[i] - b[i]));
    return largest;
}

TEST(LookColourTable, HoldsTheLeadingColourStagesOfALookThatEndsByPosition) {
    auto first = curve(10);
    for (PixelFormat format : {PixelFormat::bgra32, PixelFormat::rgba32}) {
        SCOPED_TRACE(static_cast<int>(format));
        auto input = noise(format, 3);
        const auto byStages = render(lookKernel<bleachedVignette>, input, {first}, 0.8f);
        const auto byStagesHalf = render(lookKernel<bleachedVignette>, input, {first}, 0.5f);
        for (int frame = 2; frame < 8; ++frame) render(lookKernel<bleachedVignette>, input, {first}, 0.8f);
        EXPECT_EQ(heldColourTableBytes(), std::size_t{4} << 24);
        // Read from the table, the colours carry a fraction of a level of
        // rounding into the vignette: at most a level in the output, and
        // the alpha as it was.
        const auto byTable = render(lookKernel<bleachedVignette>, input, {first}, 0.8f);
        EXPECT_LE(largestDifference(byTable, byStages), 1);
        for (std::size_t i = 3; i < byTable.size(); i += 4) ASSERT_EQ(byTable[i], byStages[i]) << i;
        // The strength comes after the table's stages: it keeps the table.
        EXPECT_LE(largestDifference(render(lookKernel<bleachedVignette>, input, {first}, 0.5f), byStagesHalf), 1);
        EXPECT_EQ(heldColourTableBytes(), std::size_t{4} << 24);
        // The curves' image changed in place: not the old table.
        first->contents()[4 * 128] ^= 0x80;
        EXPECT_GT(largestDifference(render(lookKernel<bleachedVignette>, input, {first}, 0.8f), byTable), 1);
        EXPECT_EQ(heldColourTableBytes(), 0u);
        first->contents()[4 * 128] ^= 0x80;
    }
}

TEST(LookColourTable, IsGivenUpForAnotherStrengthOrAnotherLookButNotForSmallFrames) {
    auto first = curve(10), second = curve(40);
    auto small = noise(PixelFormat::bgra32, 11, 640, 480);
    auto runSmall = [&] {
        render(lookKernel<vignetted>, small, {first}, 1.0f);
        render(lookKernel<bleached>, small, {first, second}, 0.8f);
    };
    for (int frame = 0; frame < 64; ++frame) runSmall();  // 19 M pixels
    EXPECT_EQ(heldColourTableBytes(), 0u);

    auto input = noise(PixelFormat::bgra32, 5);
    auto makeTable = [&] {
        for (int frame = 0; frame < 9; ++frame) render(lookKernel<bleached>, input, {first, second}, 0.8f);
        ASSERT_GT(heldColourTableBytes(), 0u);
    };
    makeTable();
    runSmall();
    EXPECT_GT(heldColourTableBytes(), 0u);
    const auto table = render(lookKernel<bleached>, input, {first, second}, 0.8f);
    EXPECT_NE(render(lookKernel<bleached>, input, {first, second}, 0.5f), table);
    EXPECT_EQ(heldColourTableBytes(), 0u);
    makeTable();
    render(lookKernel<vignetted>, input, {first}, 1.0f);
    EXPECT_EQ(heldColourTableBytes(), 0u);
}

}  // namespace

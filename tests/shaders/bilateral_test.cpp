// The edge-preserving smoothing and the skin smoothing's combination
// against plainly written formulas, one pixel at a time: the kernels' rows
// reuse a pair of pixels' weight from either end, keep sums in registers
// and finish each row's last pixels apart, so a slip in any of those shows
// here as a wrong pixel. Builds with and without fused multiply-adds round
// a sum now and then to the other level, hence "within one level".
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/gpu/command_buffer.h"
#include "platform/gpu/device.h"

namespace {

struct Picture {
    int width, height;
    std::vector<std::uint8_t> rgba;
    const std::uint8_t* at(int x, int y) const {
        x = std::clamp(x, 0, width - 1), y = std::clamp(y, 0, height - 1);
        return &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
    }
};

// Grain, gradients and flat dark blocks with sharp edges; alpha varies.
Picture picture(int width, int height, std::uint32_t seed) {
    Picture p{width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height * 4)};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            seed = seed * 1664525u + 1013904223u;
            const int grain = static_cast<int>(seed >> 27);
            const bool block = (x / 23 + y / 17) % 4 == 0;
            std::uint8_t* q = &p.rgba[(static_cast<std::size_t>(y) * width + x) * 4];
            q[0] = static_cast<std::uint8_t>(block ? 20 + grain : 150 + x * 80 / width + grain);
            q[1] = static_cast<std::uint8_t>(block ? 30 : 110 + (y * 60 / height) + grain);
            q[2] = static_cast<std::uint8_t>(block ? 10 : 90 + grain / 2);
            q[3] = static_cast<std::uint8_t>(255 - (seed >> 30) * 40);
        }
    return p;
}

gpu::TextureRef texture(const Picture& p, gpu::PixelFormat format) {
    auto bytes = p.rgba;
    if (format == gpu::PixelFormat::bgra32)
        for (std::size_t i = 0; i < bytes.size(); i += 4) std::swap(bytes[i], bytes[i + 2]);
    auto t = gpu::Device::systemDefault()->newTexture({format, p.width, p.height, gpu::TextureUsage::shaderRead});
    t->replaceRegion({0, 0, p.width, p.height}, bytes.data(), p.width * 4);
    return t;
}

// The kernel's output in RGBA, into a BGRA texture of the first input's size.
std::vector<std::uint8_t> run(const std::string& kernel, const std::vector<gpu::TextureRef>& inputs,
                              const std::vector<std::vector<float>>& buffers) {
    auto device = gpu::Device::systemDefault();
    auto pipeline = device->newComputePipelineState(*device->newDefaultLibrary()->newFunction(kernel));
    const int width = inputs[0]->width(), height = inputs[0]->height();
    auto out = device->newTexture({gpu::PixelFormat::bgra32, width, height, gpu::TextureUsage::shaderWrite});
    auto commands = device->newCommandQueue()->commandBuffer();
    auto encoder = commands->computeCommandEncoder();
    encoder->setComputePipelineState(*pipeline);
    encoder->setTexture(out, 0);
    for (std::size_t i = 0; i < inputs.size(); ++i) encoder->setTexture(inputs[i], static_cast<int>(i) + 1);
    for (std::size_t i = 0; i < buffers.size(); ++i)
        encoder->setBytes(buffers[i].data(), buffers[i].size() * sizeof(float), static_cast<int>(i));
    encoder->dispatchThreadgroups({static_cast<std::size_t>(width + 15) / 16, static_cast<std::size_t>(height + 15) / 16, 1}, {16, 16, 1});
    encoder->endEncoding();
    commands->commit();
    commands->waitUntilCompleted();
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(width) * height * 4);
    out->getBytes(bytes.data(), width * 4, {0, 0, width, height});
    for (std::size_t i = 0; i < bytes.size(); i += 4) std::swap(bytes[i], bytes[i + 2]);
    return bytes;
}

std::uint8_t level(float v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

struct Smoothing {
    float sensitivity, spread;
    int side, stepX, stepY;
};

// Every tap weighed by its spatial weight times (1 - (sensitivity x colour
// distance)^2), cut at 0; edges repeated; alpha kept.
std::vector<std::uint8_t> smoothed(const Picture& p, const Smoothing& s) {
    std::vector<std::uint8_t> bytes(p.rgba.size());
    const int sideX = s.stepX > 0 ? s.side : 0, sideY = s.stepY > 0 ? s.side : 0;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            const std::uint8_t* c = p.at(x, y);
            float sum[3] = {}, total = 0;
            for (int j = -sideY; j <= sideY; ++j)
                for (int i = -sideX; i <= sideX; ++i) {
                    const std::uint8_t* n = p.at(x + i * s.stepX, y + j * s.stepY);
                    float distance = 0;
                    for (int k = 0; k < 3; ++k) distance += std::pow((n[k] - c[k]) / 255.0f, 2.0f);
                    const float spatial = std::exp(-static_cast<float>(i * i + j * j) / (2 * s.spread * s.spread));
                    const float weight = spatial * std::max(0.0f, 1.0f - s.sensitivity * s.sensitivity * distance);
                    for (int k = 0; k < 3; ++k) sum[k] += weight * n[k] / 255.0f;
                    total += weight;
                }
            std::uint8_t* o = &bytes[(static_cast<std::size_t>(y) * p.width + x) * 4];
            for (int k = 0; k < 3; ++k) o[k] = level(sum[k] / total);
            o[3] = c[3];
        }
    return bytes;
}

// The largest difference of any channel, and the pixels that differ at all.
std::pair<int, int> compare(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
    int worst = 0, apart = 0;
    for (std::size_t i = 0; i < a.size(); i += 4) {
        int most = 0;
        for (std::size_t k = 0; k < 4; ++k) most = std::max(most, std::abs(a[i + k] - b[i + k]));
        worst = std::max(worst, most);
        apart += most > 0;
    }
    return {worst, apart};
}

TEST(BilateralKernel, GivesThePlainFormulaAtEveryPixel) {
    const Smoothing settings[] = {
        {8, 4, 4, 4, 4},   // the filter's own: a square of 81 taps 4 pixels apart
        {8, 4, 4, 4, 0},   // skin smoothing's pass along the rows
        {8, 4, 4, 0, 4},   // and along the columns
        {8, 2, 3, 1, 1},   // neighbours
        {20, 3, 5, 3, 2},  // uneven steps, a strict colour cut
        {0, 4, 16, 1, 0},  // the widest row of taps, every colour counted
        {8, 4, 0, 4, 4},   // the pixel alone
    };
    // Odd widths: rows end in part of a chunk of 64 and of sixteen pixels;
    // the narrowest is narrower than the taps reach.
    const Picture pictures[] = {picture(347, 61, 3), picture(21, 37, 5), picture(5, 3, 7)};
    for (const auto& p : pictures)
        for (const auto& s : settings)
            for (auto format : {gpu::PixelFormat::bgra32, gpu::PixelFormat::rgba32}) {
                SCOPED_TRACE(std::to_string(p.width) + " wide, side " + std::to_string(s.side) + ", steps " +
                             std::to_string(s.stepX) + "," + std::to_string(s.stepY));
                const auto ours = run("bilateralBlurKernel", {texture(p, format)},
                                      {{s.sensitivity},
                                       {s.spread},
                                       {static_cast<float>(s.side)},
                                       {static_cast<float>(s.stepX), static_cast<float>(s.stepY)}});
                const auto [worst, apart] = compare(ours, smoothed(p, s));
                EXPECT_LE(worst, 1);
                EXPECT_LE(apart, p.width * p.height / 100);
            }
    // It smooths: the grain of the first picture is mostly gone.
    const auto& p = pictures[0];
    const auto ours = run("bilateralBlurKernel", {texture(p, gpu::PixelFormat::bgra32)}, {{8}, {4}, {4}, {4, 4}});
    EXPECT_GT(compare(ours, p.rgba).second, p.width * p.height / 2);
}

TEST(BeautyCombinationKernel, MixesTheSmoothedFrameWhereThereAreNoEdges) {
    const Picture original = picture(203, 45, 11), smooth = picture(203, 45, 13), edges = picture(203, 45, 17);
    for (float strength : {1.0f, 0.35f, -2.0f})
        // Inputs of one byte order take the rows; an original in the other
        // order takes the pixel kernel.
        for (auto originalFormat : {gpu::PixelFormat::bgra32, gpu::PixelFormat::rgba32}) {
            SCOPED_TRACE(std::to_string(strength));
            const auto ours = run("beautyCombinationKernel",
                                  {texture(smooth, gpu::PixelFormat::bgra32), texture(edges, gpu::PixelFormat::bgra32),
                                   texture(original, originalFormat)},
                                  {{strength}});
            std::vector<std::uint8_t> expected(original.rgba.size());
            for (std::size_t i = 0; i < expected.size(); i += 4) {
                const float e = std::clamp((edges.rgba[i] / 255.0f - 0.15f) / 0.35f, 0.0f, 1.0f);
                const float weight = strength * (1.0f - e * e * (3.0f - 2.0f * e));
                for (std::size_t k = 0; k < 3; ++k) {
                    const float from = original.rgba[i + k] / 255.0f, to = smooth.rgba[i + k] / 255.0f;
                    expected[i + k] = level(from + (to - from) * weight);
                }
                expected[i + 3] = original.rgba[i + 3];
            }
            const auto [worst, apart] = compare(ours, expected);
            EXPECT_LE(worst, 1);
            EXPECT_LE(apart, 203 * 45 / 100);
        }
}

}  // namespace

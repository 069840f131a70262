/*
 * Computes a bracket of photographs from a formula, so that a merge can be checked against known
 * radiance. Each pixel's radiance comes from its patch, channel and block texture; a frame
 * multiplies it by the exposure time and sends it through the camera response to 8 bits. The
 * statistics then read a merged picture or radiance map over the same patch interiors that the
 * reference mean is taken from. Nothing is kept between calls, so equal arguments give equal
 * pixels.
 */
#include "tests/hdr/bracket_fixture.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/imageio/image_transforms.h"

namespace hdrtest {

namespace {
// Four patches across and three down must fill the scene exactly: 4 x 40 = 160 and 3 x 40 = 120.
// Change this together with the scene's size.
constexpr int patchSide = 40;
constexpr double tint[3] = {1.0, 0.8, 0.6};
constexpr double toe = 0.02;
// Exposure that the response maps to the middle code 128, so that recovered
// radiance comes out in the units of patchRadiance.
constexpr double midExposure = 0.2195 + toe;

// Rises in equal ratios from 6 at k = 0 to 200 at k = 11, each patch about 1.375 times the one
// before.
double baseRadiance(int k) { return 6.0 * std::pow(200.0 / 6.0, k / 11.0); }

double radianceAt(int x, int y, int channel) {
    // Clamping keeps the patch index within 0 to 11 and lets a shifted frame repeat the scene's
    // edge where it looks outside.
    x = std::clamp(x, 0, sceneWidth - 1);
    y = std::clamp(y, 0, sceneHeight - 1);
    // Pixel (50, 90) lies in column 1 of row 2, so k = 2 * 4 + 1 = 9.
    const int k = (y / patchSide) * 4 + x / patchSide;
    // Blocks of 4 x 4 pixels, each a pseudo-random 0.8 to 1.2 times the
    // patch's radiance: texture without a period, over many code values.
    std::uint32_t h = std::uint32_t(x / 4) * 73856093u ^ std::uint32_t(y / 4) * 19349663u;
    // Unsigned arithmetic wraps by definition, so the texture is the same on every run.
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    const double texture = 0.8 + 0.4 * (h % 1024) / 1023.0;
    return baseRadiance(k) * tint[channel] * texture;
}

// A gamma curve with a toe (black below it) that clips at exposure 1 + toe.
unsigned char response(double exposure) {
    // An exposure of 0.2395 leaves 0.2195 after the toe; its 2.2th root is about 0.502, which
    // gives code 128.
    const double v = std::min(1.0, std::max(0.0, exposure - toe));
    return static_cast<unsigned char>(std::lround(255.0 * std::pow(v, 1.0 / 2.2)));
}
}  // namespace

double sceneRadiance(int x, int y, int channel) { return radianceAt(x, y, channel); }

// The margin of 4 on each side leaves 32 x 32 pixels, a whole number of texture blocks. Patch 5
// starts at (44, 44).
PatchArea patchArea(int k) { return {(k % 4) * patchSide + 4, (k / 4) * patchSide + 4, patchSide - 8}; }

// Averages the real texture instead of returning the base value, because the random factors of one
// patch need not average exactly 1.
double patchRadiance(int k, int channel) {
    const PatchArea area = patchArea(k);
    double sum = 0;
    for (int y = area.y; y < area.y + area.side; ++y)
        for (int x = area.x; x < area.x + area.side; ++x) sum += radianceAt(x, y, channel);
    return sum / (double(area.side) * area.side);
}

imageio::Image exposure(double t, int dx, int dy) {
    std::vector<std::uint8_t> rgba(std::size_t(sceneWidth) * sceneHeight * 4);
    for (int y = 0; y < sceneHeight; ++y)
        for (int x = 0; x < sceneWidth; ++x) {
            std::uint8_t* p = &rgba[(std::size_t(y) * sceneWidth + x) * 4];
            // Reading at x + dx is what makes the scene appear moved by -dx.
            for (int c = 0; c < 3; ++c) p[c] = response(radianceAt(x + dx, y + dy, c) * midExposure * t);
            p[3] = 255;
        }
    return *imageio::Image::fromPixels(sceneWidth, sceneHeight, imageio::PixelLayout::rgbaStraight, rgba.data(),
                                       std::size_t(sceneWidth) * 4);
}

std::vector<imageio::Image> bracket(const std::vector<double>& times) {
    std::vector<imageio::Image> frames;
    for (double t : times) frames.push_back(exposure(t));
    return frames;
}

std::vector<imageio::Image> smallBracket(const std::vector<double>& times) {
    std::vector<imageio::Image> frames;
    // These frames are 40 x 30, while patchArea counts in full-size pixels, so the patch
    // statistics do not fit them.
    for (double t : times) frames.push_back(*imageio::resized(exposure(t), sceneWidth / 4, sceneHeight / 4));
    return frames;
}

namespace {
template <class Value>
PatchStats statistics(int k, Value value) {
    const PatchArea area = patchArea(k);
    double sum = 0, sumSquares = 0;
    for (int y = area.y; y < area.y + area.side; ++y)
        for (int x = area.x; x < area.x + area.side; ++x) {
            const double v = value(x, y);
            sum += v;
            sumSquares += v * v;
        }
    const double n = double(area.side) * area.side;
    const double mean = sum / n;
    // For a flat patch, rounding can push the difference slightly below zero; the max keeps the
    // root from giving NaN.
    return {mean, std::sqrt(std::max(0.0, sumSquares / n - mean * mean))};
}
}  // namespace

PatchStats patch(const imageio::Image& image, int k, int channel) {
    return statistics(k, [&](int x, int y) {
        const auto p = image.pixel(x, y);
        return channel == 0 ? p.r : channel == 1 ? p.g : p.b;
    });
}

PatchStats patch(const quorin::RadianceData& data, int k, int channel) {
    // The radiance values lie row by row, three per pixel, without padding.
    return statistics(k, [&](int x, int y) { return data.rgb[(std::size_t(y) * data.width + x) * 3 + channel]; });
}

}  // namespace hdrtest

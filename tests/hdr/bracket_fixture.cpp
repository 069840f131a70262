#include "tests/hdr/bracket_fixture.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace hdrtest {

namespace {
constexpr int patchSide = 40;
constexpr double tint[3] = {1.0, 0.8, 0.6};
constexpr double toe = 0.02;
// Exposure that the response maps to the middle code 128, so that recovered
// radiance comes out in the units of patchRadiance.
constexpr double midExposure = 0.2195 + toe;

double baseRadiance(int k) { return 6.0 * std::pow(200.0 / 6.0, k / 11.0); }

double radianceAt(int x, int y, int channel) {
    x = std::clamp(x, 0, sceneWidth - 1);
    y = std::clamp(y, 0, sceneHeight - 1);
    const int k = (y / patchSide) * 4 + x / patchSide;
    // Blocks of 4 x 4 pixels, each a pseudo-random 0.8 to 1.2 times the
    // patch's radiance: texture without a period, over many code values.
    std::uint32_t h = std::uint32_t(x / 4) * 73856093u ^ std::uint32_t(y / 4) * 19349663u;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    const double texture = 0.8 + 0.4 * (h % 1024) / 1023.0;
    return baseRadiance(k) * tint[channel] * texture;
}

// A gamma curve with a toe (black below it) that clips at exposure 1 + toe.
unsigned char response(double exposure) {
    const double v = std::min(1.0, std::max(0.0, exposure - toe));
    return static_cast<unsigned char>(std::lround(255.0 * std::pow(v, 1.0 / 2.2)));
}
}  // namespace

PatchArea patchArea(int k) { return {(k % 4) * patchSide + 4, (k / 4) * patchSide + 4, patchSide - 8}; }

double patchRadiance(int k, int channel) {
    const PatchArea area = patchArea(k);
    double sum = 0;
    for (int y = area.y; y < area.y + area.side; ++y)
        for (int x = area.x; x < area.x + area.side; ++x) sum += radianceAt(x, y, channel);
    return sum / (double(area.side) * area.side);
}

quorin::BridgeImageRef exposure(double t, int dx, int dy) {
    auto image = std::make_shared<quorin::BridgeImage>();
    image->width = sceneWidth;
    image->height = sceneHeight;
    image->channels = 4;
    image->pixels.resize(std::size_t(sceneWidth) * sceneHeight * 4);
    for (int y = 0; y < sceneHeight; ++y)
        for (int x = 0; x < sceneWidth; ++x) {
            unsigned char* p = &image->pixels[(std::size_t(y) * sceneWidth + x) * 4];
            for (int c = 0; c < 3; ++c) p[c] = response(radianceAt(x + dx, y + dy, c) * midExposure * t);
            p[3] = 255;
        }
    return image;
}

std::vector<quorin::BridgeImageRef> bracket(const std::vector<double>& times) {
    std::vector<quorin::BridgeImageRef> frames;
    for (double t : times) frames.push_back(exposure(t));
    return frames;
}

PatchStats patch(const quorin::BridgeImage& image, int k, int channel) {
    const PatchArea area = patchArea(k);
    double sum = 0, sumSquares = 0;
    for (int y = area.y; y < area.y + area.side; ++y)
        for (int x = area.x; x < area.x + area.side; ++x) {
            const std::size_t index = (std::size_t(y) * image.width + x) * image.channels + channel;
            double v;
            if (image.bitsPerComponent == 16) {
                std::uint16_t value;
                std::memcpy(&value, &image.pixels[index * 2], 2);
                v = value;
            } else {
                v = image.pixels[index];
            }
            sum += v;
            sumSquares += v * v;
        }
    const double n = double(area.side) * area.side;
    const double mean = sum / n;
    return {mean, std::sqrt(std::max(0.0, sumSquares / n - mean * mean))};
}

quorin::BridgeImageRef solid(int width, int height, unsigned char r, unsigned char g, unsigned char b) {
    auto image = std::make_shared<quorin::BridgeImage>();
    image->width = width;
    image->height = height;
    image->channels = 4;
    image->pixels.resize(std::size_t(width) * height * 4);
    for (std::size_t i = 0; i < image->pixels.size(); i += 4) {
        image->pixels[i] = r;
        image->pixels[i + 1] = g;
        image->pixels[i + 2] = b;
        image->pixels[i + 3] = 255;
    }
    return image;
}

}  // namespace hdrtest

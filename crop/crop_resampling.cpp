#include "crop/crop_resampling.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <utility>
#include <thread>
#include <vector>

namespace quorin {

namespace {

// Rows per thread below which the threads cost more than they save.
constexpr int minimumRowsPerThread = 64;

struct Job {
    const imageio::Bitmap* source;
    imageio::Bitmap* target;
    imageio::AffineTransform map;
};

// A map that only moves by whole pixels: rows are copied.
std::optional<std::pair<int, int>> wholePixelShift(const imageio::AffineTransform& m) {
    if (m.a != 1 || m.b != 0 || m.c != 0 || m.d != 1) return std::nullopt;
    const double dx = std::round(m.tx), dy = std::round(m.ty);
    if (std::abs(m.tx - dx) > 1e-9 || std::abs(m.ty - dy) > 1e-9) return std::nullopt;
    if (std::abs(dx) > 1e9 || std::abs(dy) > 1e9) return std::nullopt;
    return std::pair{static_cast<int>(dx), static_cast<int>(dy)};
}

void copyRows(const Job& job, std::pair<int, int> shift, int firstRow, int endRow) {
    const imageio::Bitmap& src = *job.source;
    const int width = job.target->width();
    // Output columns whose source column lies on the picture.
    const int begin = std::clamp(-shift.first, 0, width), end = std::clamp(src.width() - shift.first, 0, width);
    for (int j = firstRow; j < endRow; ++j) {
        std::uint8_t* out = job.target->row(j);
        const int sy = j + shift.second;
        if (sy < 0 || sy >= src.height() || begin >= end) {
            std::memset(out, 0, static_cast<std::size_t>(width) * 4);
            continue;
        }
        std::memset(out, 0, static_cast<std::size_t>(begin) * 4);
        std::memcpy(out + 4 * begin, src.row(sy) + 4 * (begin + shift.first), static_cast<std::size_t>(end - begin) * 4);
        std::memset(out + 4 * end, 0, static_cast<std::size_t>(width - end) * 4);
    }
}

// Source positions in 32.32 fixed point: exact enough over any row, and
// cheap to step and split into a pixel and a weight.
constexpr double fixedOne = 4294967296.0;
constexpr std::int64_t fixedHalf = std::int64_t(1) << 31;

std::uint32_t load(const std::uint8_t* p) {
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

// (256 − w) · a + w · b for the four bytes at once, two at a time in 16-bit
// lanes (255 · 256 fits), rounded back to bytes.
std::uint32_t blend(std::uint32_t a, std::uint32_t b, int w) {
    const std::uint32_t keep = 256 - static_cast<std::uint32_t>(w), take = static_cast<std::uint32_t>(w);
    const std::uint32_t even = ((a & 0x00ff00ffu) * keep + (b & 0x00ff00ffu) * take + 0x00800080u) >> 8;
    const std::uint32_t odd = (((a >> 8) & 0x00ff00ffu) * keep + ((b >> 8) & 0x00ff00ffu) * take + 0x00800080u) >> 8;
    return (even & 0x00ff00ffu) | ((odd & 0x00ff00ffu) << 8);
}

std::int64_t toFixed(double v) { return static_cast<std::int64_t>(std::llround(v * fixedOne)); }

void resampleRows(const Job& job, int firstRow, int endRow) {
    const imageio::Bitmap& src = *job.source;
    const int sw = src.width(), sh = src.height();
    const std::int64_t maxX = toFixed(sw), maxY = toFixed(sh);
    const imageio::AffineTransform& m = job.map;
    const std::int64_t stepX = toFixed(m.a), stepY = toFixed(m.b);
    const int width = job.target->width();
    for (int j = firstRow; j < endRow; ++j) {
        std::uint8_t* out = job.target->row(j);
        const double y = j + 0.5;
        // The source point moves by (a, b) from one output pixel to the next.
        std::int64_t sx = toFixed(m.a * 0.5 + m.c * y + m.tx);
        std::int64_t sy = toFixed(m.b * 0.5 + m.d * y + m.ty);
        for (int i = 0; i < width; ++i, sx += stepX, sy += stepY) {
            std::uint8_t* px = out + 4 * i;
            if (sx < 0 || sy < 0 || sx > maxX || sy > maxY) {
                std::memset(px, 0, 4);
                continue;
            }
            // Between pixel centres: the pixel left of / above the point and
            // the weight of the next one in 1/256 steps.
            const std::int64_t fx = sx - fixedHalf, fy = sy - fixedHalf;
            const int xi = static_cast<int>(fx >> 32), yi = static_cast<int>(fy >> 32);
            const int wx = static_cast<int>((fx >> 24) & 0xff), wy = static_cast<int>((fy >> 24) & 0xff);
            const int x0 = std::max(xi, 0), x1 = std::min(xi + 1, sw - 1);
            const int y0 = std::max(yi, 0), y1 = std::min(yi + 1, sh - 1);
            const std::uint8_t* r0 = src.row(y0);
            const std::uint8_t* r1 = src.row(y1);
            const std::uint32_t top = blend(load(r0 + 4 * x0), load(r0 + 4 * x1), wx);
            const std::uint32_t bottom = blend(load(r1 + 4 * x0), load(r1 + 4 * x1), wx);
            const std::uint32_t pixel = blend(top, bottom, wy);
            std::memcpy(px, &pixel, 4);
        }
    }
}

}  // namespace

std::optional<imageio::Image> resampleBilinear(const imageio::Image& source,
                                               const imageio::AffineTransform& outputToSource, int width, int height) {
    if (source.empty() || width <= 0 || height <= 0) return std::nullopt;
    auto target = imageio::Bitmap::create(width, height);
    if (!target) return std::nullopt;
    const Job job{source.bitmap(), target.get(), outputToSource};
    const auto shift = wholePixelShift(outputToSource);
    auto rows = [&job, shift](int first, int end) {
        if (shift) {
            copyRows(job, *shift, first, end);
        } else {
            resampleRows(job, first, end);
        }
    };
    const int hardware = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    const int threads = std::clamp(height / minimumRowsPerThread, 1, hardware);
    std::vector<std::thread> workers;
    const int band = (height + threads - 1) / threads;
    for (int t = 1; t < threads; ++t) {
        const int first = t * band, end = std::min(height, first + band);
        if (first < end) workers.emplace_back(rows, first, end);
    }
    rows(0, std::min(height, band));
    for (auto& w : workers) w.join();
    return imageio::Image(std::move(target), 1);
}

}  // namespace quorin

#include "crop/crop_resampling.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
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

void resampleRows(const Job& job, int firstRow, int endRow) {
    const imageio::Bitmap& src = *job.source;
    const int sw = src.width(), sh = src.height();
    const double maxX = sw, maxY = sh;
    const imageio::AffineTransform& m = job.map;
    const int width = job.target->width();
    for (int j = firstRow; j < endRow; ++j) {
        std::uint8_t* out = job.target->row(j);
        const double y = j + 0.5;
        for (int i = 0; i < width; ++i) {
            const double x = i + 0.5;
            const double sx = m.a * x + m.c * y + m.tx;
            const double sy = m.b * x + m.d * y + m.ty;
            std::uint8_t* px = out + 4 * i;
            if (!(sx >= 0 && sy >= 0 && sx <= maxX && sy <= maxY)) {
                px[0] = px[1] = px[2] = px[3] = 0;
                continue;
            }
            const double fx = sx - 0.5, fy = sy - 0.5;
            const double floorX = std::floor(fx), floorY = std::floor(fy);
            const double wx = fx - floorX, wy = fy - floorY;
            const int x0 = std::clamp(static_cast<int>(floorX), 0, sw - 1);
            const int x1 = std::clamp(static_cast<int>(floorX) + 1, 0, sw - 1);
            const int y0 = std::clamp(static_cast<int>(floorY), 0, sh - 1);
            const int y1 = std::clamp(static_cast<int>(floorY) + 1, 0, sh - 1);
            const std::uint8_t* r0 = src.row(y0);
            const std::uint8_t* r1 = src.row(y1);
            const std::uint8_t *p00 = r0 + 4 * x0, *p01 = r0 + 4 * x1, *p10 = r1 + 4 * x0, *p11 = r1 + 4 * x1;
            const double w00 = (1 - wx) * (1 - wy), w01 = wx * (1 - wy), w10 = (1 - wx) * wy, w11 = wx * wy;
            for (int c = 0; c < 4; ++c) {
                const double v = w00 * p00[c] + w01 * p01[c] + w10 * p10[c] + w11 * p11[c];
                px[c] = static_cast<std::uint8_t>(std::min(255.0, v + 0.5));
            }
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
    const int hardware = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    const int threads = std::clamp(height / minimumRowsPerThread, 1, hardware);
    if (threads == 1) {
        resampleRows(job, 0, height);
    } else {
        std::vector<std::thread> workers;
        const int band = (height + threads - 1) / threads;
        for (int t = 1; t < threads; ++t) {
            const int first = t * band, end = std::min(height, first + band);
            if (first < end) workers.emplace_back([&job, first, end] { resampleRows(job, first, end); });
        }
        resampleRows(job, 0, std::min(height, band));
        for (auto& w : workers) w.join();
    }
    return imageio::Image(std::move(target), 1);
}

}  // namespace quorin

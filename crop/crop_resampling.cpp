#include "crop/crop_resampling.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/gpu/thread_pool.h"

namespace quorin {

namespace {

// Rows a worker takes at a time.
constexpr int rowsPerChunk = 32;

struct Job {
    const imageio::Bitmap* source;
    imageio::Bitmap* target;
    imageio::AffineTransform map;
};

// A map that only moves by whole pixels over a width x height output: rows
// are copied. A map made of a view's points and a photo's pixels is seldom
// exactly that in floating point, so one whose points stray from a whole
// pixel's by less than a millionth of a pixel anywhere on the output counts.
std::optional<std::pair<int, int>> wholePixelShift(const imageio::AffineTransform& m, int width, int height) {
    if (!std::isfinite(m.tx) || !std::isfinite(m.ty)) return std::nullopt;
    const double dx = std::round(m.tx), dy = std::round(m.ty);
    if (std::abs(dx) > 1e9 || std::abs(dy) > 1e9) return std::nullopt;
    const double w = width, h = height;
    const double strayX = std::abs(m.a - 1) * w + std::abs(m.c) * h + std::abs(m.tx - dx);
    const double strayY = std::abs(m.b) * w + std::abs(m.d - 1) * h + std::abs(m.ty - dy);
    if (!(strayX < 1e-6 && strayY < 1e-6)) return std::nullopt;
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

// Pixel xi and xi + 1 of two rows, weighted wx then wy (1/256 steps): the
// same rounding as blending the two top, the two bottom, then the results.
std::uint32_t bilinear(const std::uint8_t* r0, const std::uint8_t* r1, int xi, int wx, int wy) {
#if defined(__SSE2__)
    // Both neighbours of a row in one load, each byte in a 16-bit lane;
    // 255 · 256 + 128 still fits one.
    const __m128i zero = _mm_setzero_si128(), round = _mm_set1_epi16(128);
    const auto kx = static_cast<short>(256 - wx), tx = static_cast<short>(wx);
    const auto ky = static_cast<short>(256 - wy), ty = static_cast<short>(wy);
    const __m128i weightsX = _mm_set_epi16(tx, tx, tx, tx, kx, kx, kx, kx);
    __m128i top = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(r0 + 4 * xi)), zero);
    __m128i bottom = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(r1 + 4 * xi)), zero);
    top = _mm_mullo_epi16(top, weightsX);
    bottom = _mm_mullo_epi16(bottom, weightsX);
    // Low half: left · (256 − wx) + right · wx of the top row; high half: the bottom row's.
    __m128i rows = _mm_add_epi16(_mm_unpacklo_epi64(top, bottom), _mm_unpackhi_epi64(top, bottom));
    rows = _mm_srli_epi16(_mm_add_epi16(rows, round), 8);
    rows = _mm_mullo_epi16(rows, _mm_set_epi16(ty, ty, ty, ty, ky, ky, ky, ky));
    __m128i pixel = _mm_add_epi16(rows, _mm_srli_si128(rows, 8));
    pixel = _mm_srli_epi16(_mm_add_epi16(pixel, round), 8);
    return static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(pixel, zero)));
#else
    const std::uint32_t top = blend(load(r0 + 4 * xi), load(r0 + 4 * xi + 4), wx);
    const std::uint32_t bottom = blend(load(r1 + 4 * xi), load(r1 + 4 * xi + 4), wx);
    return blend(top, bottom, wy);
#endif
}

// Output is walked in tiles: a turned map crosses many source rows along
// one output row, and a tile keeps the source rows it reads in the cache.
constexpr int tileRows = 32;
constexpr int tileColumns = 256;

void resampleRows(const Job& job, int firstRow, int endRow) {
    const imageio::Bitmap& src = *job.source;
    const int sw = src.width(), sh = src.height();
    const std::int64_t maxX = toFixed(sw), maxY = toFixed(sh);
    // Below these (less half a pixel) a point has both neighbours on the
    // picture, so nothing needs clamping.
    const auto innerX = static_cast<std::uint64_t>(sw - 1) << 32, innerY = static_cast<std::uint64_t>(sh - 1) << 32;
    const imageio::AffineTransform& m = job.map;
    const std::int64_t stepX = toFixed(m.a), stepY = toFixed(m.b);
    const int width = job.target->width();
    for (int tileTop = firstRow; tileTop < endRow; tileTop += tileRows) {
        const int tileBottom = std::min(endRow, tileTop + tileRows);
        for (int left = 0; left < width; left += tileColumns) {
            const int right = std::min(width, left + tileColumns);
            for (int j = tileTop; j < tileBottom; ++j) {
                std::uint8_t* out = job.target->row(j);
                const double y = j + 0.5;
                // The source point moves by (a, b) from one output pixel to
                // the next, stepped from the row's first pixel so that every
                // tile lands on the same points.
                std::int64_t sx = toFixed(m.a * 0.5 + m.c * y + m.tx) + left * stepX;
                std::int64_t sy = toFixed(m.b * 0.5 + m.d * y + m.ty) + left * stepY;
                for (int i = left; i < right; ++i, sx += stepX, sy += stepY) {
                    // Between pixel centres: the pixel left of / above the
                    // point and the weight of the next one in 1/256 steps.
                    const std::int64_t fx = sx - fixedHalf, fy = sy - fixedHalf;
                    const int xi = static_cast<int>(fx >> 32), yi = static_cast<int>(fy >> 32);
                    const int wx = static_cast<int>((fx >> 24) & 0xff), wy = static_cast<int>((fy >> 24) & 0xff);
                    std::uint32_t pixel;
                    if (static_cast<std::uint64_t>(fx) < innerX && static_cast<std::uint64_t>(fy) < innerY) {
                        pixel = bilinear(src.row(yi), src.row(yi + 1), xi, wx, wy);
                    } else if (sx < 0 || sy < 0 || sx > maxX || sy > maxY) {
                        pixel = 0;
                    } else {
                        // The outer half pixel: edge pixels stand in for missing ones.
                        const int x0 = std::max(xi, 0), x1 = std::min(xi + 1, sw - 1);
                        const std::uint8_t* r0 = src.row(std::max(yi, 0));
                        const std::uint8_t* r1 = src.row(std::min(yi + 1, sh - 1));
                        const std::uint32_t top = blend(load(r0 + 4 * x0), load(r0 + 4 * x1), wx);
                        const std::uint32_t bottom = blend(load(r1 + 4 * x0), load(r1 + 4 * x1), wx);
                        pixel = blend(top, bottom, wy);
                    }
                    std::memcpy(out + 4 * i, &pixel, 4);
                }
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
    const auto shift = wholePixelShift(outputToSource, width, height);
    auto rows = [&job, shift](int first, int end) {
        if (shift) {
            copyRows(job, *shift, first, end);
        } else {
            resampleRows(job, first, end);
        }
    };
    // The compute workers take the next chunk of rows as they come free, so
    // one held up on a busy machine delays the picture by a chunk, not a band.
    const int chunks = (height + rowsPerChunk - 1) / rowsPerChunk;
    gpu::ThreadPool::shared().parallelFor(static_cast<std::size_t>(chunks), [&rows, height](std::size_t c) {
        const int first = static_cast<int>(c) * rowsPerChunk;
        rows(first, std::min(height, first + rowsPerChunk));
    });
    return imageio::Image(std::move(target), 1);
}

}  // namespace quorin

#include "platform/media/yuv_conversion.h"

#include <algorithm>
#include <cmath>

#include "platform/gpu/thread_pool.h"
#include "platform/pix/wide_vectors.h"

namespace media {

namespace {

constexpr int kShift = 16;
constexpr std::int32_t kHalf = 1 << (kShift - 1);

std::int32_t fixedPoint(double v) { return static_cast<std::int32_t>(std::lround(v * (1 << kShift))); }

// The matrix's weights scaled to 8-bit output: luma from one pixel, chroma
// from the sum of four.
struct Weights {
    std::int32_t yr, yg, yb, yOffset;
    std::int32_t ur, ug, ub, vr, vg, vb;

    Weights(YUVMatrix matrix, bool fullRange) {
        const double kr = matrix == YUVMatrix::bt601 ? 0.299 : matrix == YUVMatrix::bt2020 ? 0.2627 : 0.2126;
        const double kb = matrix == YUVMatrix::bt601 ? 0.114 : matrix == YUVMatrix::bt2020 ? 0.0593 : 0.0722;
        const double kg = 1 - kr - kb;
        const double ly = (fullRange ? 255.0 : 219.0) / 255.0;
        const double lc = (fullRange ? 255.0 : 224.0) / 255.0;
        yr = fixedPoint(kr * ly), yg = fixedPoint(kg * ly), yb = fixedPoint(kb * ly);
        yOffset = (fullRange ? 0 : 16) << kShift;
        // (B - Y) / (2 (1 - kb)) and (R - Y) / (2 (1 - kr)), over four pixels.
        const double u = lc / (2 * (1 - kb)) / 4, v = lc / (2 * (1 - kr)) / 4;
        ur = fixedPoint(-kr * u), ug = fixedPoint(-kg * u), ub = fixedPoint((1 - kb) * u);
        vr = fixedPoint((1 - kr) * v), vg = fixedPoint(-kg * v), vb = fixedPoint(-kb * v);
    }
};

inline std::uint8_t clampByte(std::int32_t fixed) {
    return static_cast<std::uint8_t>(std::clamp((fixed + kHalf) >> kShift, 0, 255));
}

// The row loops run in vector lanes, built for three processor classes; the
// arithmetic is integer, so every build writes the same bytes.
#define QUORIN_YUV_ROW_LOOP QUORIN_CLONED_LOOP

QUORIN_YUV_ROW_LOOP void lumaRow(const std::uint8_t* src, std::uint8_t* luma, int width, const Weights& w) {
    for (int x = 0; x < width; ++x) {
        const std::int32_t b = src[4 * x], g = src[4 * x + 1], r = src[4 * x + 2];
        luma[x] = static_cast<std::uint8_t>((w.yr * r + w.yg * g + w.yb * b + w.yOffset + kHalf) >> kShift);
    }
}

// One chroma row from source rows `top` and `bottom` (the same row at an odd height's end).
QUORIN_YUV_ROW_LOOP void chromaRow(const std::uint8_t* top, const std::uint8_t* bottom, std::uint8_t* cb, std::uint8_t* cr, int step,
               int width, const Weights& w) {
    const int pairs = width / 2;
    constexpr std::int32_t mid = 128 << kShift;
    for (int x = 0; x < pairs; ++x) {
        const std::uint8_t* a = top + 8 * x;
        const std::uint8_t* c = bottom + 8 * x;
        const std::int32_t b = a[0] + a[4] + c[0] + c[4];
        const std::int32_t g = a[1] + a[5] + c[1] + c[5];
        const std::int32_t r = a[2] + a[6] + c[2] + c[6];
        cb[step * x] = clampByte(mid + w.ur * r + w.ug * g + w.ub * b);
        cr[step * x] = clampByte(mid + w.vr * r + w.vg * g + w.vb * b);
    }
    if (width % 2) {  // the last column stands for its missing neighbour
        const std::uint8_t* a = top + 4 * (width - 1);
        const std::uint8_t* c = bottom + 4 * (width - 1);
        const std::int32_t b = 2 * (a[0] + c[0]), g = 2 * (a[1] + c[1]), r = 2 * (a[2] + c[2]);
        cb[step * pairs] = clampByte(mid + w.ur * r + w.ug * g + w.ub * b);
        cr[step * pairs] = clampByte(mid + w.vr * r + w.vg * g + w.vb * b);
    }
}

}  // namespace

void convertBGRAToYUV420(const std::uint8_t* bgra, std::ptrdiff_t stride, int width, int height,
                         const YUV420Planes& out, YUVMatrix matrix, bool fullRange) {
    if (width <= 0 || height <= 0 || !bgra || !out.y || !out.cb || !out.cr) return;
    const Weights weights(matrix, fullRange);
    const int pairs = (height + 1) / 2;
    auto& pool = gpu::ThreadPool::shared();
    // A few bands per worker even out rows that finish at different speeds.
    const int bands = static_cast<int>(std::clamp<std::size_t>(pool.concurrency() * 4, 1, std::size_t(pairs)));
    pool.parallelFor(static_cast<std::size_t>(bands), [&](std::size_t band) {
        const int first = static_cast<int>(band) * pairs / bands, last = (static_cast<int>(band) + 1) * pairs / bands;
        for (int pair = first; pair < last; ++pair) {
            const int y0 = 2 * pair, y1 = std::min(y0 + 1, height - 1);
            const std::uint8_t* top = bgra + y0 * stride;
            const std::uint8_t* bottom = bgra + y1 * stride;
            lumaRow(top, out.y + y0 * out.yStride, width, weights);
            if (y1 != y0) lumaRow(bottom, out.y + y1 * out.yStride, width, weights);
            chromaRow(top, bottom, out.cb + pair * out.chromaStride, out.cr + pair * out.chromaStride, out.chromaStep,
                      width, weights);
        }
    });
}

}  // namespace media

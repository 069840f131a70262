#include "shaders/bilateral_lines.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "shaders/bilateral_lanes.h"
#include "shaders/row_window.h"
#include "shaders/strip_window.h"

namespace shaders::bilateral {

namespace {

#if defined(QUORIN_HAS_WIDE_VECTORS)
const bool wideLines = pix::wideVectors();
#endif

// Columns of a strip down the frame along the columns: its rows of taps and
// its rows of weights stay in the second-level cache.
constexpr int columnStrip = 256;

// The nine taps of a run of pixels: tap t's colours at index t + lineSide
// (indexed by the pixel); `ahead[j]` receives the weights of the taps j + 1
// steps ahead, `behind[j]` holds those of the taps j + 1 steps behind.
struct Line {
    const float *r[2 * lineSide + 1], *g[2 * lineSide + 1], *b[2 * lineSide + 1];
    float* ahead[lineSide];
    const float* behind[lineSide];
};

// Sixteen 32-bit pixels.
typedef std::uint32_t Words __attribute__((vector_size(lanes * sizeof(std::uint32_t))));
typedef std::int32_t Ints __attribute__((vector_size(lanes * sizeof(std::int32_t))));

// Sixteen values of a channel as Texture2D::unorm8 rounds them (NaN to 0),
// moved to the byte at `shift`.
inline Words channelBytes(Lanes v, int shift) {
    const Lanes one = zero + 1.0f;
    v = v > zero ? v : zero;
    v = v < one ? v : one;
    return reinterpret_cast<Words>(__builtin_convertvector(v * 255.0f + 0.5f, Ints)) << shift;
}

// Sixteen pixels from `p` through the nine taps, packed into `to` in the
// byte order of `BGRA`, with the alpha of `alpha` (16 pixels in memory
// order).
template <bool Wide, bool BGRA>
[[gnu::always_inline]] inline void sumLanes(const LineTaps& taps, const Line& line, int p, const std::uint8_t* alpha,
                                            std::uint8_t* to) {
    constexpr int c = lineSide;
    const Lanes cr = loadLanes(line.r[c] + p), cg = loadLanes(line.g[c] + p), cb = loadLanes(line.b[c] + p);
    Lanes tr[lineSide], tg[lineSide], tb[lineSide], ahead[lineSide];
    for (int j = 0; j < lineSide; ++j) {
        tr[j] = tapLanes<Wide>(line.r[c + 1 + j] + p), tg[j] = tapLanes<Wide>(line.g[c + 1 + j] + p);
        tb[j] = tapLanes<Wide>(line.b[c + 1 + j] + p);
        const Lanes dr = tr[j] - cr, dg = tg[j] - cg, db = tb[j] - cb;
        ahead[j] = taps.spatial[j + 1] * cutAtZero<Wide>(1.0f - taps.k * (dr * dr + dg * dg + db * db));
        storeLanes(line.ahead[j] + p, ahead[j]);
    }
    Lanes sr = zero, sg = zero, sb = zero, total = zero;
    auto add = [&](Lanes weight, Lanes r, Lanes g, Lanes b) {
        sr += weight * r, sg += weight * g, sb += weight * b;
        total += weight;
    };
    for (int j = lineSide - 1; j >= 0; --j)
        add(loadLanes(line.behind[j] + p), loadLanes(line.r[c - 1 - j] + p), loadLanes(line.g[c - 1 - j] + p),
            loadLanes(line.b[c - 1 - j] + p));
    // The centre tap's colour distance is 0: its weight is its spatial weight.
    add(zero + taps.spatial[0], cr, cg, cb);
    for (int j = 0; j < lineSide; ++j) add(ahead[j], tr[j], tg[j], tb[j]);
    const Lanes inverse = 1.0f / total;
    constexpr int R = byteShift(BGRA ? 2 : 0), G = byteShift(1), B = byteShift(BGRA ? 0 : 2), A = byteShift(3);
    Words pixels;
    std::memcpy(&pixels, alpha, sizeof pixels);
    pixels = (pixels & (std::uint32_t{0xff} << A)) | channelBytes(sr * inverse, R) | channelBytes(sg * inverse, G) |
             channelBytes(sb * inverse, B);
    std::memcpy(to, &pixels, sizeof pixels);
}

// `n` pixels from the first of `line` (the buffers hold the last run of
// sixteen's extra pixels), stored into `dst` with the alpha of `src`.
template <bool Wide, bool BGRA>
[[gnu::always_inline]] inline void sumRun(const LineTaps& taps, const Line& line, int n, const std::uint8_t* src,
                                          std::uint8_t* dst) {
    int i = 0;
    for (; i + lanes <= n; i += lanes) sumLanes<Wide, BGRA>(taps, line, i, src + 4 * i, dst + 4 * i);
    if (i == n) return;
    // The last pixels through a buffer of a whole run: the frame ends with them.
    const auto bytes = 4 * static_cast<std::size_t>(n - i);
    alignas(64) std::uint8_t alpha[4 * lanes] = {}, rest[4 * lanes];
    std::memcpy(alpha, src + 4 * i, bytes);
    sumLanes<Wide, BGRA>(taps, line, i, alpha, rest);
    std::memcpy(dst + 4 * i, rest, bytes);
}

template <bool Wide>
[[gnu::always_inline]] inline void sumRun(const LineTaps& taps, const Line& line, int n, bool bgra,
                                          const std::uint8_t* src, std::uint8_t* dst) {
    if (bgra) sumRun<Wide, true>(taps, line, n, src, dst);
    else sumRun<Wide, false>(taps, line, n, src, dst);
}

// Along the rows: each row widened once with the reach either side (edge
// pixels repeated); the weights of the taps ahead kept for the whole row.
template <bool Wide>
[[gnu::always_inline]] inline void alongRows(const Texture2D& in, const Texture2D& out, int x0, int x1, int y0, int y1,
                                             const LineTaps& taps) {
    const int s = taps.step, reach = lineSide * s, n = x1 - x0;
    const int left = x0 - reach, right = x1 + reach + lanes;  // the widened columns
    const auto width = static_cast<std::size_t>(right - left);
    float* scratch = threadScratch(8 * width, 0);
    float* colour[4];
    float* ahead[lineSide];
    for (int c = 0; c < 4; ++c) colour[c] = scratch + static_cast<std::size_t>(c) * width;
    for (int j = 0; j < lineSide; ++j) ahead[j] = scratch + static_cast<std::size_t>(4 + j) * width;
    Line line;
    for (int t = -lineSide; t <= lineSide; ++t)
        line.r[t + lineSide] = colour[0] + reach + t * s, line.g[t + lineSide] = colour[1] + reach + t * s,
                          line.b[t + lineSide] = colour[2] + reach + t * s;
    for (int j = 0; j < lineSide; ++j) line.ahead[j] = ahead[j] + reach, line.behind[j] = ahead[j] + reach - (j + 1) * s;
    const int from = std::max(left, 0), to = std::min(right, in.width());
    const bool inBGRA = in.format() == gpu::PixelFormat::bgra32, outBGRA = out.format() == gpu::PixelFormat::bgra32;
    const auto offset = 4 * static_cast<std::size_t>(x0);
    for (int y = y0; y < y1; ++y) {
        const RowOut widened{colour[0] + (from - left), colour[1] + (from - left), colour[2] + (from - left),
                             colour[3] + (from - left)};
        const std::uint8_t* pixels = in.row(y) + 4 * static_cast<std::size_t>(from);
        if (inBGRA) loadRow8<true>(pixels, to - from, widened);
        else loadRow8<false>(pixels, to - from, widened);
        for (int c = 0; c < 3; ++c) {
            std::fill(colour[c], colour[c] + (from - left), colour[c][from - left]);
            std::fill(colour[c] + (to - left), colour[c] + width, colour[c][to - left - 1]);
        }
        // The weights of the taps ahead of the pixels before the first, for
        // the first pixels' taps behind them.
        for (int j = 0; j < lineSide; ++j) {
            const int d = (j + 1) * s;
            const float* centre[3] = {line.r[lineSide] - d, line.g[lineSide] - d, line.b[lineSide] - d};
            tapWeights(d, taps.spatial[j + 1], taps.k, centre[0] + d, centre[1] + d, centre[2] + d, centre[0], centre[1],
                       centre[2], line.ahead[j] - d);
        }
        sumRun<Wide>(taps, line, n, outBGRA, in.row(y) + offset, out.row(y) + offset);
    }
}

// Along the columns, strip by strip of columns: the window holds the
// strip's rows of taps; a ring holds the weights of the taps below for the
// rows up to the reach above, each row's in its own slot.
template <bool Wide>
[[gnu::always_inline]] inline void alongColumns(const Texture2D& in, const Texture2D& out, int x0, int x1, int y0,
                                                int y1, const LineTaps& taps) {
    const int s = taps.step, reach = lineSide * s, slots = reach + 1;
    StripWindow window(in, columnStrip, 0, reach);
    float* ring = threadScratch(static_cast<std::size_t>(slots) * lineSide * columnStrip, 1);
    auto weights = [&](int y, int j) {
        const auto slot = static_cast<std::size_t>((y % slots + slots) % slots);
        return ring + (slot * lineSide + static_cast<std::size_t>(j)) * columnStrip;
    };
    const bool outBGRA = out.format() == gpu::PixelFormat::bgra32;
    for (int sx = x0; sx < x1; sx += columnStrip) {
        const int n = window.start(sx, x1);
        window.centreOn(y0);
        // The weights of the taps below the rows above the first, for the
        // first rows' taps above them.
        for (int d = 1; d <= reach; ++d)
            for (int j = (d + s - 1) / s - 1; j < lineSide; ++j) {
                const RowWindow::Row centre = window.row(-d), tap = window.row((j + 1) * s - d);
                tapWeights(n, taps.spatial[j + 1], taps.k, tap.r, tap.g, tap.b, centre.r, centre.g, centre.b,
                           weights(y0 - d, j));
            }
        const auto offset = 4 * static_cast<std::size_t>(sx);
        for (int y = y0; y < y1; ++y) {
            window.centreOn(y);
            Line line;
            for (int t = -lineSide; t <= lineSide; ++t) {
                const RowWindow::Row tap = window.row(t * s);
                line.r[t + lineSide] = tap.r, line.g[t + lineSide] = tap.g, line.b[t + lineSide] = tap.b;
            }
            for (int j = 0; j < lineSide; ++j) line.ahead[j] = weights(y, j), line.behind[j] = weights(y - (j + 1) * s, j);
            sumRun<Wide>(taps, line, n, outBGRA, in.row(y) + offset, out.row(y) + offset);
        }
    }
}

template <bool Wide>
[[gnu::always_inline]] inline void lines(const Texture2D& in, const Texture2D& out, int x0, int x1, int y0, int y1,
                                         const LineTaps& taps) {
    if (taps.alongRows) alongRows<Wide>(in, out, x0, x1, y0, y1, taps);
    else alongColumns<Wide>(in, out, x0, x1, y0, y1, taps);
}

#if defined(QUORIN_HAS_WIDE_VECTORS)
QUORIN_WIDE void linesWide(const Texture2D& in, const Texture2D& out, int x0, int x1, int y0, int y1,
                           const LineTaps& taps) {
    lines<true>(in, out, x0, x1, y0, y1, taps);
}
#endif

}  // namespace

QUORIN_KERNEL_LOOP QUORIN_KERNEL_FLATTEN void smoothLines(const Texture2D& in, const Texture2D& out,
                                                          const gpu::GridRegion& region, const LineTaps& taps) {
    const int x0 = std::max(region.x0, 0), x1 = std::min(region.x1, out.width());
    const int y0 = std::max(region.y0, 0), y1 = std::min(region.y1, out.height());
    if (x0 >= x1 || y0 >= y1) return;
#if defined(QUORIN_HAS_WIDE_VECTORS)
    if (wideLines) {
        linesWide(in, out, x0, x1, y0, y1, taps);
        return;
    }
#endif
    lines<false>(in, out, x0, x1, y0, y1, taps);
}

}  // namespace shaders::bilateral

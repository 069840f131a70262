// Neighbourhood access for kernels that read around each output pixel
// (edges, sharpening, smoothing, rank filters). A RowWindow holds the rows
// of a texture around the row being computed, each widened once into float
// channel arrays and padded on both sides with the edge pixel repeated, so
// that a kernel's inner loop reads x - reach ... x + reach without a check
// and the compiler turns it into vector code. Rows above and below the
// texture repeat its first and last row (clamped edges).
//
//   RowWindow window(in, 1, 1);
//   for (int y = y0; y < y1; ++y) {
//       window.centreOn(y);
//       const float* up = window.luma(-1);  // up[x] for x in -1 ... width
//       ...
//   }
#pragma once

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "shaders/color_ops.h"
#include "shaders/texture_access.h"

namespace shaders {

// Scratch floats of the calling thread, kept from one band to the next so
// that a pass allocates (and the system maps and clears) nothing per band.
// `slot` tells apart buffers one band uses at once. Contents are left as
// the last user left them. The floats start on a 64-byte line, so that a
// row of whole lines loads in whole lines: a 16-lane load across two lines
// costs two (the motion blur's taps about a tenth of its time).
inline float* threadScratch(std::size_t count, int slot) {
    thread_local std::vector<float> buffers[2];
    auto& buffer = buffers[slot];
    constexpr std::size_t line = 64 / sizeof(float);
    if (buffer.size() < count + line) buffer.resize(count + line);
    const auto address = reinterpret_cast<std::uintptr_t>(buffer.data());
    return buffer.data() + (line - address / sizeof(float) % line) % line;
}

// One output row in float channel arrays: index x - x0 for column x.
struct RowOut {
    float *r, *g, *b, *a;
    void set(int i, float4 c) const { r[i] = c.r, g[i] = c.g, b[i] = c.b, a[i] = c.a; }
};

// The shift that takes byte `index` (in memory order) of a 32-bit pixel to
// the bottom: pixels are moved as whole words, four bytes per lane of a
// vector, rather than byte by byte.
constexpr int byteShift(int index) { return 8 * (std::endian::native == std::endian::little ? index : 3 - index); }

// Narrows a row of float channels into 8-bit pixels in memory order.
template <bool BGRA>
inline void storeRow8(const RowOut& row, int count, std::uint8_t* __restrict dst) {
    constexpr int R = byteShift(BGRA ? 2 : 0), G = byteShift(1), B = byteShift(BGRA ? 0 : 2), A = byteShift(3);
    const float *__restrict r = row.r, *__restrict g = row.g, *__restrict b = row.b, *__restrict a = row.a;
#pragma GCC ivdep
    for (int i = 0; i < count; ++i) {
        auto byte = [](float v, int shift) { return std::uint32_t{Texture2D::unorm8(v)} << shift; };
        const std::uint32_t pixel = byte(r[i], R) | byte(g[i], G) | byte(b[i], B) | byte(a[i], A);
        std::memcpy(dst + 4 * static_cast<std::size_t>(i), &pixel, 4);
    }
}

// Widens 8-bit pixels in memory order into float channel arrays (0...1).
template <bool BGRA>
inline void loadRow8(const std::uint8_t* __restrict src, int count, const RowOut& row) {
    constexpr int R = byteShift(BGRA ? 2 : 0), G = byteShift(1), B = byteShift(BGRA ? 0 : 2), A = byteShift(3);
    constexpr float k = 1.0f / 255.0f;
    float *__restrict r = row.r, *__restrict g = row.g, *__restrict b = row.b, *__restrict a = row.a;
#pragma GCC ivdep
    for (int i = 0; i < count; ++i) {
        std::uint32_t pixel;
        std::memcpy(&pixel, src + 4 * static_cast<std::size_t>(i), 4);
        r[i] = static_cast<float>(static_cast<int>(pixel >> R & 0xff)) * k;
        g[i] = static_cast<float>(static_cast<int>(pixel >> G & 0xff)) * k;
        b[i] = static_cast<float>(static_cast<int>(pixel >> B & 0xff)) * k;
        a[i] = static_cast<float>(static_cast<int>(pixel >> A & 0xff)) * k;
    }
}

// Widens 8-bit pixels in memory order into their luminance and alpha only
// (0...1), with the arithmetic of loadRow8 followed by the weighted sum.
template <bool BGRA>
inline void loadLumaRow8(const std::uint8_t* __restrict src, int count, float* __restrict luma, float* __restrict a) {
    constexpr int R = byteShift(BGRA ? 2 : 0), G = byteShift(1), B = byteShift(BGRA ? 0 : 2), A = byteShift(3);
    constexpr float k = 1.0f / 255.0f;
#pragma GCC ivdep
    for (int i = 0; i < count; ++i) {
        std::uint32_t pixel;
        std::memcpy(&pixel, src + 4 * static_cast<std::size_t>(i), 4);
        const float r = static_cast<float>(static_cast<int>(pixel >> R & 0xff)) * k;
        const float g = static_cast<float>(static_cast<int>(pixel >> G & 0xff)) * k;
        const float b = static_cast<float>(static_cast<int>(pixel >> B & 0xff)) * k;
        luma[i] = r * lumaWeights.r + g * lumaWeights.g + b * lumaWeights.b;
        a[i] = static_cast<float>(static_cast<int>(pixel >> A & 0xff)) * k;
    }
}

inline bool isEightBit(const Texture2D& t) {
    return t.format() == gpu::PixelFormat::bgra32 || t.format() == gpu::PixelFormat::rgba32;
}

// Narrows a row a kernel computed from 8-bit input into 8-bit pixels: with
// `Grey` red alone is narrowed and stands for green and blue; with
// `InputAlpha` each pixel's alpha byte is its input pixel's (`src`), which
// widening and narrowing would give back unchanged.
template <bool BGRA, bool Grey, bool InputAlpha>
inline void storeComputedRow8(const RowOut& row, int count, const std::uint8_t* __restrict src,
                              std::uint8_t* __restrict dst) {
    constexpr int R = byteShift(BGRA ? 2 : 0), G = byteShift(1), B = byteShift(BGRA ? 0 : 2), A = byteShift(3);
    const float *__restrict r = row.r, *__restrict g = row.g, *__restrict b = row.b, *__restrict a = row.a;
    auto byte = [](float v, int shift) { return std::uint32_t{Texture2D::unorm8(v)} << shift; };
#pragma GCC ivdep
    for (int i = 0; i < count; ++i) {
        std::uint32_t pixel;
        if constexpr (Grey) {
            const std::uint32_t v = Texture2D::unorm8(r[i]);
            pixel = v << R | v << G | v << B;
        } else {
            pixel = byte(r[i], R) | byte(g[i], G) | byte(b[i], B);
        }
        if constexpr (InputAlpha) {
            std::uint32_t input;
            std::memcpy(&input, src + 4 * static_cast<std::size_t>(i), 4);
            pixel |= input & std::uint32_t{0xff} << A;
        } else {
            pixel |= byte(a[i], A);
        }
        std::memcpy(dst + 4 * static_cast<std::size_t>(i), &pixel, 4);
    }
}

class RowWindow {
public:
    // Channel arrays of one row, indexable from -reachX to width + reachX - 1.
    struct Row {
        const float *r, *g, *b, *a, *luma;
        float4 at(int x) const { return {r[x], g[x], b[x], a[x]}; }
    };

    // What a window widens besides alpha: the colour (r, g, b), the
    // luminance, or both. Rows of channels it leaves out hold anything.
    enum Channels : unsigned { colour = 1, luminance = 2, colourAndLuminance = 3 };

    // Without `withLuma` the luminance rows are left unwritten.
    RowWindow(const Texture2D& texture, int reachX, int reachY, bool withLuma = true)
        : RowWindow(texture, reachX, reachY, withLuma ? colourAndLuminance : colour) {}
    RowWindow(const Texture2D& texture, int reachX, int reachY, Channels channels)
        : texture_(texture),
          withLuma_((channels & luminance) != 0),
          withColour_((channels & colour) != 0 || !isEightBit(texture)),
          reachX_(std::max(reachX, 0)),
          reachY_(std::max(reachY, 0)),
          width_(texture.width()),
          stride_(static_cast<std::size_t>(texture.width() + 2 * reachX_)),
          slots_(2 * reachY_ + 1),
          slotRow_(static_cast<std::size_t>(slots_), -1),
          storage_(threadScratch(stride_ * kChannels * static_cast<std::size_t>(slots_), 0)) {}

    int width() const { return width_; }
    int reachX() const { return reachX_; }
    int reachY() const { return reachY_; }

    // Makes rows y - reachY ... y + reachY ready. Rows already widened for an
    // earlier centre are kept, so walking down a band widens each row once.
    void centreOn(int y) {
        centre_ = y;
        for (int dy = -reachY_; dy <= reachY_; ++dy) {
            int source = clampRow(y + dy);
            auto slot = static_cast<std::size_t>(source % slots_);
            if (slotRow_[slot] != source) {
                widenRow(source, slot);
                slotRow_[slot] = source;
            }
        }
    }

    // The row `dy` rows from the centre (within the reach).
    Row row(int dy) const {
        auto slot = static_cast<std::size_t>(clampRow(centre_ + dy) % slots_);
        const float* base = storage_ + slot * stride_ * kChannels + reachX_;
        return {base, base + stride_, base + 2 * stride_, base + 3 * stride_, base + 4 * stride_};
    }
    const float* luma(int dy) const { return row(dy).luma; }

private:
    static constexpr std::size_t kChannels = 5;  // r, g, b, a, luminance

    int clampRow(int y) const { return std::clamp(y, 0, std::max(texture_.height() - 1, 0)); }

    void widenRow(int y, std::size_t slot) {
        float* base = storage_ + slot * stride_ * kChannels;
        float *r = base, *g = base + stride_, *b = base + 2 * stride_, *a = base + 3 * stride_, *l = base + 4 * stride_;
        const int pad = reachX_;
        if (width_ <= 0 || !texture_.bound()) {
            std::fill(base, base + stride_ * kChannels, 0.0f);
            return;
        }
        const std::uint8_t* src = texture_.row(y);
        if (!withColour_) {  // 8-bit rows: luminance and alpha straight from the pixels
            if (texture_.format() == gpu::PixelFormat::bgra32) loadLumaRow8<true>(src, width_, l + pad, a + pad);
            else loadLumaRow8<false>(src, width_, l + pad, a + pad);
            for (float* channel : {l, a}) {
                std::fill(channel, channel + pad, channel[pad]);
                std::fill(channel + pad + width_, channel + 2 * pad + width_, channel[pad + width_ - 1]);
            }
            return;
        }
        const RowOut widened{r + pad, g + pad, b + pad, a + pad};
        switch (texture_.format()) {
        case gpu::PixelFormat::bgra32:
            loadRow8<true>(src, width_, widened);
            break;
        case gpu::PixelFormat::rgba32:
            loadRow8<false>(src, width_, widened);
            break;
        default:
            for (int x = 0; x < width_; ++x) {
                float4 c = texture_.load(x, y);
                r[pad + x] = c.r, g[pad + x] = c.g, b[pad + x] = c.b, a[pad + x] = c.a;
            }
            break;
        }
        for (float* channel : {r, g, b, a}) {
            std::fill(channel, channel + pad, channel[pad]);
            std::fill(channel + pad + width_, channel + 2 * pad + width_, channel[pad + width_ - 1]);
        }
        if (!withLuma_) return;
        const std::size_t n = stride_;
        for (std::size_t i = 0; i < n; ++i)
            l[i] = r[i] * lumaWeights.r + g[i] * lumaWeights.g + b[i] * lumaWeights.b;
    }

    Texture2D texture_;
    bool withLuma_, withColour_;
    int reachX_, reachY_, width_;
    std::size_t stride_;
    int slots_;
    int centre_ = 0;
    std::vector<int> slotRow_;
    float* storage_;  // the thread's scratch: rows are widened before they are read
};

// The Sobel gradient of the luminance at x, from the rows above, at and
// below it: (horizontal, vertical). A step from 0 to 1 gives 4.
inline float2 sobelGradient(const float* up, const float* mid, const float* down, int x) {
    float gx = (up[x + 1] + 2.0f * mid[x + 1] + down[x + 1]) - (up[x - 1] + 2.0f * mid[x - 1] + down[x - 1]);
    float gy = (down[x - 1] + 2.0f * down[x] + down[x + 1]) - (up[x - 1] + 2.0f * up[x] + up[x + 1]);
    return {gx, gy};
}

inline float sobelMagnitude(const float* up, const float* mid, const float* down, int x) {
    float2 g = sobelGradient(up, mid, down, x);
    return std::sqrt(g.x * g.x + g.y * g.y);
}

// A 4-neighbour sharpen of one channel: the pixel pushed away from its
// neighbours above, below, left and right by `amount` (0 unchanged).
inline float sharpenTap(const float* up, const float* mid, const float* down, int x, float amount) {
    return mid[x] * (1.0f + 4.0f * amount) - amount * (up[x] + down[x] + mid[x - 1] + mid[x + 1]);
}

// Runs a row kernel K over the rows of `region` that lie on texture 0, with
// a RowWindow over texture 1 of K's reach. K is built from the pass, gives
// its reach (which may follow its parameters) and says what one output row
// is:
//
//   struct Sobel {
//       static constexpr auto channels = RowWindow::luminance;  // optional
//       static constexpr bool grey = true;                        // optional
//       static constexpr bool inputAlpha = true;                  // optional
//       explicit Sobel(const Pass& pass);
//       std::pair<int, int> reach() const { return {1, 1}; }
//       void operator()(const RowWindow& window, int y, int x0, int x1, const RowOut& out) const;
//   };
//
// `channels` says what the window widens (colour and luminance when it is
// not given). A `grey` kernel writes red only, for all three colours; an
// `inputAlpha` kernel writes no alpha: each pixel keeps its input pixel's.
// Output positions off the input are transparent black, as Texture2D::read
// gives them.
template <class K>
constexpr RowWindow::Channels windowChannels() {
    if constexpr (requires { K::channels; }) return K::channels;
    else return RowWindow::colourAndLuminance;
}
template <class K>
constexpr bool greyKernel() {
    if constexpr (requires { K::grey; }) return K::grey;
    else return false;
}
template <class K>
constexpr bool inputAlphaKernel() {
    if constexpr (requires { K::inputAlpha; }) return K::inputAlpha;
    else return false;
}

template <class K>
QUORIN_KERNEL_LOOP QUORIN_KERNEL_FLATTEN void neighbourhoodKernel(const gpu::KernelArguments& arguments, const gpu::GridRegion& region) {
    const Pass pass(arguments);
    const Texture2D out = pass.texture(0), in = pass.texture(1);
    if (!out.bound()) return;
    const K kernel(pass);
    const int x0 = std::max(region.x0, 0), x1 = std::min(region.x1, out.width());
    const int y0 = std::max(region.y0, 0), y1 = std::min(region.y1, out.height());
    if (x0 >= x1 || y0 >= y1) return;
    const int inX1 = in.bound() ? std::clamp(in.width(), x0, x1) : x0;
    auto [reachX, reachY] = kernel.reach();
    RowWindow window(in, reachX, reachY, windowChannels<K>());
    const auto n = static_cast<std::size_t>(x1 - x0);
    float* channels = threadScratch(4 * n, 1);
    const RowOut row{channels, channels + n, channels + 2 * n, channels + 3 * n};
    const bool bgra = out.format() == gpu::PixelFormat::bgra32;
    const bool rgba = out.format() == gpu::PixelFormat::rgba32;
    constexpr bool grey = greyKernel<K>(), inputAlpha = inputAlphaKernel<K>();
    const bool narrowFromInput = (grey || inputAlpha) && (bgra || rgba) && isEightBit(in);
    for (int y = y0; y < y1; ++y) {
        int computed = x0, stored = x0;
        std::uint8_t* dst = out.row(y) + static_cast<std::size_t>(x0) * 4;
        if (in.bound() && y < in.height() && inX1 > x0) {
            window.centreOn(y);
            kernel(window, y, x0, inX1, row);
            computed = inX1;
            const int count = inX1 - x0;
            if (narrowFromInput) {
                const std::uint8_t* src = in.row(y) + static_cast<std::size_t>(x0) * 4;
                if (bgra) storeComputedRow8<true, grey, inputAlpha>(row, count, src, dst);
                else storeComputedRow8<false, grey, inputAlpha>(row, count, src, dst);
                stored = inX1;
            } else {
                if constexpr (grey) std::copy(row.r, row.r + count, row.g), std::copy(row.r, row.r + count, row.b);
                if constexpr (inputAlpha) std::copy(window.row(0).a + x0, window.row(0).a + inX1, row.a);
            }
        }
        for (int i = computed - x0; i < x1 - x0; ++i) row.set(i, float4{});
        const int from = stored - x0, count = x1 - stored;
        const RowOut rest{row.r + from, row.g + from, row.b + from, row.a + from};
        if (count <= 0) continue;
        if (bgra) {
            storeRow8<true>(rest, count, dst + 4 * static_cast<std::size_t>(from));
        } else if (rgba) {
            storeRow8<false>(rest, count, dst + 4 * static_cast<std::size_t>(from));
        } else {
            for (int i = 0; i < count; ++i) out.store(stored + i, y, {rest.r[i], rest.g[i], rest.b[i], rest.a[i]});
        }
    }
}

}  // namespace shaders

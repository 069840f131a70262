// The pixel-access helper kernels are written on: a view of a bound texture
// that reads and writes logical RGBA whatever the texture's byte order, and
// checks every coordinate (reads outside give transparent black or the
// clamped edge, writes outside are dropped; an unbound texture reads as
// transparent black and ignores writes).
//
// A kernel is a small struct built once per band of rows from what its pass
// bound, that says what one output pixel (texture 0) is. Most take the input
// pixel (texture 1) at the same position and run under pointKernel, which
// streams 8-bit rows fast:
//
//   struct ColorInversion {
//       explicit ColorInversion(const Pass&) {}
//       float4 operator()(float4 c) const { return {1.0f - c.rgb(), c.a}; }
//   };
//   registry.add("colorInversionKernel", pointKernel<ColorInversion>);
//
// (operator() may also take the position: (float4 c, int x, int y).)
// pairKernel does the same with two inputs at the same position (textures 1
// and 2). Kernels that read elsewhere (geometry, neighbourhoods, lookups by
// colour are fine in any form) take the position alone, read through their
// own Texture2D views and run under pixelKernel:
//
//   float4 operator()(int x, int y) const { return in.read(left + x, top + y); }
//
// Either way only grid positions on texture 0 are computed.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "platform/gpu/half_float.h"
#include "platform/gpu/kernel.h"
#include "platform/pix/wide_vectors.h"
#include "shaders/shader_math.h"

// On x86-64 the hot loops are compiled three times, for the baseline, for
// AVX2-class (x86-64-v3) and AVX-512-class (x86-64-v4) processors, and the
// loader picks the one the processor runs; elsewhere they are compiled once.
#define QUORIN_KERNEL_LOOP QUORIN_CLONED_LOOP

// The kernel, its texture reads and their helpers are inlined into each of
// the kernel loop's processor-specific copies, so all of them get its
// vector instructions (and no call per pixel).
#if defined(__GNUC__)
#define QUORIN_KERNEL_FLATTEN __attribute__((flatten))
#else
#define QUORIN_KERNEL_FLATTEN
#endif

namespace shaders {

class Texture2D {
public:
    Texture2D() = default;
    explicit Texture2D(const gpu::Texture* texture) {
        if (!texture) return;
        data_ = const_cast<std::uint8_t*>(texture->contents());
        rowBytes_ = texture->bytesPerRow();
        width_ = texture->width();
        height_ = texture->height();
        format_ = texture->pixelFormat();
    }

    bool bound() const { return data_ != nullptr; }
    int width() const { return width_; }
    int height() const { return height_; }
    gpu::PixelFormat format() const { return format_; }
    bool contains(int x, int y) const {
        return static_cast<unsigned>(x) < static_cast<unsigned>(width_) &&
               static_cast<unsigned>(y) < static_cast<unsigned>(height_);
    }

    // The pixel at x, y; transparent black outside the texture.
    float4 read(int x, int y) const {
        if (!contains(x, y)) return {};
        return load(x, y);
    }
    // The pixel at x, y with the coordinates clamped to the edges.
    float4 readClamped(int x, int y) const {
        if (!bound()) return {};
        return load(std::clamp(x, 0, width_ - 1), std::clamp(y, 0, height_ - 1));
    }
    // The pixel at x, y with the texture repeated in both directions.
    float4 readWrapped(int x, int y) const {
        if (!bound()) return {};
        int wx = x % width_, wy = y % height_;
        return load(wx < 0 ? wx + width_ : wx, wy < 0 ? wy + height_ : wy);
    }
    // Bilinear sample at a position in pixels (pixel centres at i + 0.5),
    // edges clamped.
    float4 sampleAt(float px, float py) const {
        if (!bound() || !(std::isfinite(px) && std::isfinite(py))) return {};
        float fx = std::clamp(px - 0.5f, 0.0f, static_cast<float>(width_ - 1));
        float fy = std::clamp(py - 0.5f, 0.0f, static_cast<float>(height_ - 1));
        int x0 = static_cast<int>(fx), y0 = static_cast<int>(fy);
        int x1 = std::min(x0 + 1, width_ - 1), y1 = std::min(y0 + 1, height_ - 1);
        float tx = fx - static_cast<float>(x0), ty = fy - static_cast<float>(y0);
        if (tx == 0.0f && ty == 0.0f) return load(x0, y0);  // on a pixel centre
        float4 top = mix(load(x0, y0), load(x1, y0), tx);
        float4 bottom = mix(load(x0, y1), load(x1, y1), tx);
        return mix(top, bottom, ty);
    }
    // Bilinear sample at normalised coordinates (0...1 across the texture).
    float4 sample(float2 uv) const {
        return sampleAt(uv.x * static_cast<float>(width_), uv.y * static_cast<float>(height_));
    }

    // Stores the pixel at x, y (8-bit channels clamped to 0...1 and rounded;
    // single-channel formats take red). Dropped outside the texture.
    void write(int x, int y, float4 c) const {
        if (!contains(x, y)) return;
        store(x, y, c);
    }

    // Unchecked access for helpers that have checked the coordinates.
    std::uint8_t* row(int y) const { return data_ + static_cast<std::size_t>(y) * rowBytes_; }
    float4 load(int x, int y) const {
        const std::uint8_t* p = row(y);
        switch (format_) {
        case gpu::PixelFormat::bgra32: return decode8<true>(p + static_cast<std::size_t>(x) * 4);
        case gpu::PixelFormat::rgba32: return decode8<false>(p + static_cast<std::size_t>(x) * 4);
        case gpu::PixelFormat::oneComponentFloat32: {
            float v;
            std::memcpy(&v, p + static_cast<std::size_t>(x) * 4, sizeof v);
            return {v, 0.0f, 0.0f, 1.0f};
        }
        case gpu::PixelFormat::oneComponentFloat16: {
            std::uint16_t h;
            std::memcpy(&h, p + static_cast<std::size_t>(x) * 2, sizeof h);
            return {gpu::halfToFloat(h), 0.0f, 0.0f, 1.0f};
        }
        default: break;
        }
        return {};
    }
    void store(int x, int y, float4 c) const {
        std::uint8_t* p = row(y);
        switch (format_) {
        case gpu::PixelFormat::bgra32: encode8<true>(p + static_cast<std::size_t>(x) * 4, c); return;
        case gpu::PixelFormat::rgba32: encode8<false>(p + static_cast<std::size_t>(x) * 4, c); return;
        case gpu::PixelFormat::oneComponentFloat32: std::memcpy(p + static_cast<std::size_t>(x) * 4, &c.r, sizeof c.r); return;
        case gpu::PixelFormat::oneComponentFloat16: {
            std::uint16_t h = gpu::floatToHalf(c.r);
            std::memcpy(p + static_cast<std::size_t>(x) * 2, &h, sizeof h);
            return;
        }
        default: return;
        }
    }

    // One 8-bit pixel in memory order (B, G, R, A or R, G, B, A) to logical
    // RGBA and back. Stores clamp to 0...1 and round to nearest; NaN gives 0.
    template <bool BGRA>
    static float4 decode8(const std::uint8_t* p) {
        constexpr float k = 1.0f / 255.0f;
        if constexpr (BGRA) return {p[2] * k, p[1] * k, p[0] * k, p[3] * k};
        return {p[0] * k, p[1] * k, p[2] * k, p[3] * k};
    }
    template <bool BGRA>
    static void encode8(std::uint8_t* p, float4 c) {
        if constexpr (BGRA) p[0] = unorm8(c.b), p[1] = unorm8(c.g), p[2] = unorm8(c.r), p[3] = unorm8(c.a);
        else p[0] = unorm8(c.r), p[1] = unorm8(c.g), p[2] = unorm8(c.b), p[3] = unorm8(c.a);
    }
    static std::uint8_t unorm8(float v) {
        v = v > 0.0f ? v : 0.0f;  // NaN too
        v = v < 1.0f ? v : 1.0f;
        return static_cast<std::uint8_t>(static_cast<int>(v * 255.0f + 0.5f));
    }

private:
    std::uint8_t* data_ = nullptr;
    std::size_t rowBytes_ = 0;
    int width_ = 0, height_ = 0;
    gpu::PixelFormat format_ = gpu::PixelFormat::invalid;
};

// What a pass bound, as a kernel reads it.
class Pass {
public:
    explicit Pass(const gpu::KernelArguments& arguments) : arguments_(arguments) {}
    Texture2D texture(int index) const { return Texture2D(arguments_.texture(index)); }
    // The value at buffer `index`, or `fallback` when nothing that large was bound.
    template <class T>
    T value(int index, T fallback = T{}) const {
        return arguments_.value<T>(index, fallback);
    }
    float2 value2(int index, float2 fallback = {}) const { return value<float2>(index, fallback); }
    float4 value4(int index, float4 fallback = {}) const { return value<float4>(index, fallback); }

private:
    const gpu::KernelArguments& arguments_;
};

// Runs a per-pixel kernel K over the rows of `region` that lie on texture 0.
template <class K>
QUORIN_KERNEL_LOOP QUORIN_KERNEL_FLATTEN void pixelKernel(const gpu::KernelArguments& arguments, const gpu::GridRegion& region) {
    const Pass pass(arguments);
    const Texture2D out = pass.texture(0);
    if (!out.bound()) return;
    const K kernel(pass);
    const int x0 = std::max(region.x0, 0), x1 = std::min(region.x1, out.width());
    const int y0 = std::max(region.y0, 0), y1 = std::min(region.y1, out.height());
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) out.store(x, y, kernel(x, y));
}

namespace detail {

template <class K>
float4 applyPoint(const K& kernel, float4 c, int x, int y) {
    if constexpr (std::is_invocable_v<const K&, float4, int, int>) return kernel(c, x, y);
    else return kernel(c);
}

template <class K>
float4 applyPair(const K& kernel, float4 first, float4 second, int x, int y) {
    if constexpr (std::is_invocable_v<const K&, float4, float4, int, int>) return kernel(first, second, x, y);
    else return kernel(first, second);
}

// One row of a pointwise kernel between 8-bit textures, in chunks: the
// chunk's pixels are widened into one float array per channel, the kernel
// runs over the arrays, and the results are narrowed back. Each loop is
// straight-line code the compiler turns into vector instructions. A Pair
// kernel takes the pixel of `second` too.
constexpr int rowChunk = 64;

struct ChannelArrays {
    alignas(64) float r[rowChunk], g[rowChunk], b[rowChunk], a[rowChunk];
};

template <bool BGRA, class Arrays = ChannelArrays>
inline void widen(const std::uint8_t* src, int n, Arrays& c) {
    constexpr int R = BGRA ? 2 : 0, B = BGRA ? 0 : 2;
    for (int i = 0; i < n; ++i) {
        c.r[i] = src[4 * i + R] * (1.0f / 255.0f);
        c.g[i] = src[4 * i + 1] * (1.0f / 255.0f);
        c.b[i] = src[4 * i + B] * (1.0f / 255.0f);
        c.a[i] = src[4 * i + 3] * (1.0f / 255.0f);
    }
}

template <bool BGRA, class Arrays = ChannelArrays>
inline void narrow(const Arrays& c, int n, std::uint8_t* dst) {
    constexpr int R = BGRA ? 2 : 0, B = BGRA ? 0 : 2;
    for (int i = 0; i < n; ++i) {
        dst[4 * i + R] = Texture2D::unorm8(c.r[i]);
        dst[4 * i + 1] = Texture2D::unorm8(c.g[i]);
        dst[4 * i + B] = Texture2D::unorm8(c.b[i]);
        dst[4 * i + 3] = Texture2D::unorm8(c.a[i]);
    }
}

template <class K, bool Pair, bool InBGRA, bool OutBGRA>
QUORIN_KERNEL_LOOP void pointRow8(const K& kernel, const std::uint8_t* in, const std::uint8_t* second,
                                  std::uint8_t* out, int y, int x0, int x1) {
    ChannelArrays c, d;
    for (int start = x0; start < x1; start += rowChunk) {
        const int n = std::min(rowChunk, x1 - start);
        widen<InBGRA>(in + 4 * start, n, c);
        if constexpr (Pair) {
            widen<InBGRA>(second + 4 * start, n, d);
            for (int i = 0; i < n; ++i) {
                float4 o = applyPair(kernel, float4(c.r[i], c.g[i], c.b[i], c.a[i]),
                                     float4(d.r[i], d.g[i], d.b[i], d.a[i]), start + i, y);
                c.r[i] = o.r, c.g[i] = o.g, c.b[i] = o.b, c.a[i] = o.a;
            }
        } else {
            for (int i = 0; i < n; ++i) {
                float4 o = applyPoint(kernel, float4(c.r[i], c.g[i], c.b[i], c.a[i]), start + i, y);
                c.r[i] = o.r, c.g[i] = o.g, c.b[i] = o.b, c.a[i] = o.a;
            }
        }
        narrow<OutBGRA>(c, n, out + 4 * start);
    }
}

// The shared walk of pointKernel and pairKernel over a band of rows.
template <class K, bool Pair>
void pointRows(const gpu::KernelArguments& arguments, const gpu::GridRegion& region) {
    const Pass pass(arguments);
    const Texture2D out = pass.texture(0), in = pass.texture(1), other = Pair ? pass.texture(2) : Texture2D();
    if (!out.bound()) return;
    const K kernel(pass);
    const int x0 = std::max(region.x0, 0), x1 = std::min(region.x1, out.width());
    const int y0 = std::max(region.y0, 0), y1 = std::min(region.y1, out.height());
    if (x0 >= x1) return;
    auto is8 = [](const Texture2D& t) {
        return t.format() == gpu::PixelFormat::bgra32 || t.format() == gpu::PixelFormat::rgba32;
    };
    // The fast rows need every texture 8-bit, in one byte order for the inputs.
    const bool fast = is8(in) && is8(out) && (!Pair || !other.bound() || other.format() == in.format());
    const bool inBGRA = in.format() == gpu::PixelFormat::bgra32;
    const bool outBGRA = out.format() == gpu::PixelFormat::bgra32;
    auto apply = [&](float4 c, int x, int y) {
        if constexpr (Pair) return applyPair(kernel, c, other.contains(x, y) ? other.load(x, y) : c, x, y);
        else return applyPoint(kernel, c, x, y);
    };
    for (int y = y0; y < y1; ++y) {
        // Columns with an input pixel (and, for pairs, a second one) on this row.
        int inX1 = in.contains(0, y) ? std::clamp(in.width(), x0, x1) : x0;
        int fastX1 = Pair && other.bound() ? (other.contains(0, y) ? std::clamp(other.width(), x0, inX1) : x0) : inX1;
        if (fast && fastX1 > x0) {
            const std::uint8_t* second = Pair && other.bound() ? other.row(y) : nullptr;
            if (Pair && !second) second = in.row(y);  // no second input: the first stands in
            const std::uint8_t* src = in.row(y);
            std::uint8_t* dst = out.row(y);
            if (inBGRA && outBGRA) pointRow8<K, Pair, true, true>(kernel, src, second, dst, y, x0, fastX1);
            else if (inBGRA) pointRow8<K, Pair, true, false>(kernel, src, second, dst, y, x0, fastX1);
            else if (outBGRA) pointRow8<K, Pair, false, true>(kernel, src, second, dst, y, x0, fastX1);
            else pointRow8<K, Pair, false, false>(kernel, src, second, dst, y, x0, fastX1);
        } else {
            fastX1 = x0;
        }
        for (int x = fastX1; x < inX1; ++x) out.store(x, y, apply(in.load(x, y), x, y));
        for (int x = inX1; x < x1; ++x) out.store(x, y, apply(float4{}, x, y));
    }
}

}  // namespace detail

// Runs a pointwise kernel K: each pixel of texture 0 from the pixel of
// texture 1 at the same position, K::operator()(float4 input) or
// (float4 input, int x, int y). Positions off the input give it transparent
// black, as Texture2D::read would.
template <class K>
QUORIN_KERNEL_LOOP void pointKernel(const gpu::KernelArguments& arguments, const gpu::GridRegion& region) {
    detail::pointRows<K, false>(arguments, region);
}

// Runs a pointwise kernel of two inputs: each pixel of texture 0 from the
// pixels of textures 1 and 2 at the same position, K::operator()(float4
// first, float4 second) or (first, second, int x, int y). Where texture 2
// has no pixel (another size, or nothing bound) the first stands in for it.
template <class K>
QUORIN_KERNEL_LOOP void pairKernel(const gpu::KernelArguments& arguments, const gpu::GridRegion& region) {
    detail::pointRows<K, true>(arguments, region);
}

}  // namespace shaders

// The pixel-access helper kernels are written on: a view of a bound texture
// that reads and writes logical RGBA whatever the texture's byte order, and
// checks every coordinate (reads outside give transparent black or the
// clamped edge, writes outside are dropped; an unbound texture reads as
// transparent black and ignores writes).
//
// A kernel that computes one output pixel at a time is a small struct:
//
//   struct ColorInversion {
//       Texture2D in;
//       explicit ColorInversion(const Pass& pass) : in(pass.texture(1)) {}
//       float4 operator()(int x, int y) const { ... return the pixel at x, y; }
//   };
//   registry.add("colorInversionKernel", pixelKernel<ColorInversion>);
//
// pixelKernel builds the struct once per band of rows and writes what it
// returns into texture 0 over the part of the grid that lies on it.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

#include "platform/gpu/half_float.h"
#include "platform/gpu/kernel.h"
#include "shaders/shader_math.h"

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
    float4 load(int x, int y) const {
        const std::uint8_t* p = data_ + static_cast<std::size_t>(y) * rowBytes_;
        switch (format_) {
        case gpu::PixelFormat::bgra8Unorm:
            p += static_cast<std::size_t>(x) * 4;
            return float4(p[2], p[1], p[0], p[3]) * (1.0f / 255.0f);
        case gpu::PixelFormat::rgba8Unorm:
            p += static_cast<std::size_t>(x) * 4;
            return float4(p[0], p[1], p[2], p[3]) * (1.0f / 255.0f);
        case gpu::PixelFormat::r32Float: {
            float v;
            std::memcpy(&v, p + static_cast<std::size_t>(x) * 4, sizeof v);
            return {v, 0.0f, 0.0f, 1.0f};
        }
        case gpu::PixelFormat::r16Float: {
            std::uint16_t h;
            std::memcpy(&h, p + static_cast<std::size_t>(x) * 2, sizeof h);
            return {gpu::halfToFloat(h), 0.0f, 0.0f, 1.0f};
        }
        case gpu::PixelFormat::invalid: break;
        }
        return {};
    }
    void store(int x, int y, float4 c) const {
        std::uint8_t* p = data_ + static_cast<std::size_t>(y) * rowBytes_;
        switch (format_) {
        case gpu::PixelFormat::bgra8Unorm:
            p += static_cast<std::size_t>(x) * 4;
            p[0] = unorm8(c.b), p[1] = unorm8(c.g), p[2] = unorm8(c.r), p[3] = unorm8(c.a);
            return;
        case gpu::PixelFormat::rgba8Unorm:
            p += static_cast<std::size_t>(x) * 4;
            p[0] = unorm8(c.r), p[1] = unorm8(c.g), p[2] = unorm8(c.b), p[3] = unorm8(c.a);
            return;
        case gpu::PixelFormat::r32Float: std::memcpy(p + static_cast<std::size_t>(x) * 4, &c.r, sizeof c.r); return;
        case gpu::PixelFormat::r16Float: {
            std::uint16_t h = gpu::floatToHalf(c.r);
            std::memcpy(p + static_cast<std::size_t>(x) * 2, &h, sizeof h);
            return;
        }
        case gpu::PixelFormat::invalid: return;
        }
    }

    // 0...1 to 0...255, rounded to nearest; NaN gives 0.
    static std::uint8_t unorm8(float v) {
        float s = v > 0.0f ? (v < 1.0f ? v : 1.0f) : 0.0f;
        return static_cast<std::uint8_t>(s * 255.0f + 0.5f);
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
void pixelKernel(const gpu::KernelArguments& arguments, const gpu::GridRegion& region) {
    const Pass pass(arguments);
    const Texture2D out = pass.texture(0);
    if (!out.bound()) return;
    const K kernel(pass);
    const int x0 = std::max(region.x0, 0), x1 = std::min(region.x1, out.width());
    const int y0 = std::max(region.y0, 0), y1 = std::min(region.y1, out.height());
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) out.store(x, y, kernel(x, y));
}

}  // namespace shaders

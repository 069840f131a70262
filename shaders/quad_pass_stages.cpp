// The stages of the views' quad pass: "vertexPassThrough" hands on the
// positions (buffer 0: four x, y, z, w) and texture coordinates (buffer 1:
// four u, v) it is given, and "fragmentPassThrough" samples texture 0 at
// the interpolated coordinate, nearest or linear as the sampler says, with
// coordinates clamped to the edge texels, into a BGRA target (RGBA textures
// are swizzled as they are read).
#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "shaders/kernel.h"
#include "shaders/kernel_families.h"

namespace shaders {

namespace {

gpu::QuadVertex vertexPassThrough(const gpu::KernelArguments& arguments, int index) {
    struct Positions {
        float v[4][4];
    };
    struct Coordinates {
        float v[4][2];
    };
    const auto positions = arguments.value<Positions>(0);
    const auto coordinates = arguments.value<Coordinates>(1);
    const int i = std::clamp(index, 0, 3);
    gpu::QuadVertex out{};
    std::memcpy(out.position, positions.v[i], sizeof out.position);
    std::memcpy(out.textureCoordinate, coordinates.v[i], sizeof out.textureCoordinate);
    return out;
}

// Texel coordinates are clamped before they become integers, so any span
// (NaN included, which clamps to the low edge) reads inside the texture.
inline int clampedTexel(float p, int size) {
    const float c = std::clamp(p, 0.0f, static_cast<float>(size - 1));
    return static_cast<int>(c == c ? c : 0.0f);
}

void nearestSpan(const gpu::Texture& texture, const gpu::FragmentSpan& span) {
    const int w = texture.width(), h = texture.height();
    const std::uint8_t* base = texture.contents();
    const std::size_t stride = texture.bytesPerRow();
    const float fw = static_cast<float>(w), fh = static_cast<float>(h);
    for (int i = 0; i < span.count; ++i) {
        const float u = span.u + static_cast<float>(i) * span.du, v = span.v + static_cast<float>(i) * span.dv;
        const int sx = clampedTexel(u * fw, w), sy = clampedTexel(v * fh, h);
        std::memcpy(span.bgra + static_cast<std::size_t>(i) * 4, base + static_cast<std::size_t>(sy) * stride + static_cast<std::size_t>(sx) * 4, 4);
    }
}

// Bilinear between the four texels around the coordinate (texel centres at
// i + 0.5), edges clamped; the byte order is kept.
void linearSpan(const gpu::Texture& texture, const gpu::FragmentSpan& span) {
    const int w = texture.width(), h = texture.height();
    const std::uint8_t* base = texture.contents();
    const std::size_t stride = texture.bytesPerRow();
    const float fw = static_cast<float>(w), fh = static_cast<float>(h);
    const float maxX = static_cast<float>(w - 1), maxY = static_cast<float>(h - 1);
    for (int i = 0; i < span.count; ++i) {
        float x = (span.u + static_cast<float>(i) * span.du) * fw - 0.5f;
        float y = (span.v + static_cast<float>(i) * span.dv) * fh - 0.5f;
        x = x == x ? std::clamp(x, 0.0f, maxX) : 0.0f;
        y = y == y ? std::clamp(y, 0.0f, maxY) : 0.0f;
        const int x0 = static_cast<int>(x), y0 = static_cast<int>(y);
        const int x1 = std::min(x0 + 1, w - 1), y1 = std::min(y0 + 1, h - 1);
        const float tx = x - static_cast<float>(x0), ty = y - static_cast<float>(y0);
        const std::uint8_t* r0 = base + static_cast<std::size_t>(y0) * stride;
        const std::uint8_t* r1 = base + static_cast<std::size_t>(y1) * stride;
        const std::uint8_t *p00 = r0 + x0 * 4, *p01 = r0 + x1 * 4, *p10 = r1 + x0 * 4, *p11 = r1 + x1 * 4;
        std::uint8_t* out = span.bgra + static_cast<std::size_t>(i) * 4;
        for (int c = 0; c < 4; ++c) {
            const float top = p00[c] + (p01[c] - p00[c]) * tx, bottom = p10[c] + (p11[c] - p10[c]) * tx;
            out[c] = static_cast<std::uint8_t>(top + (bottom - top) * ty + 0.5f);
        }
    }
}

void fragmentPassThrough(const gpu::Texture& texture, const gpu::SamplerDescriptor& sampler, const gpu::FragmentSpan& span) {
    if (texture.width() <= 0 || texture.height() <= 0 || !texture.contents()) return;
    // 8-bit textures only; a view shows BGRA frames.
    if (texture.pixelFormat() != gpu::PixelFormat::bgra32 && texture.pixelFormat() != gpu::PixelFormat::rgba32) return;
    // Magnified where a texel spans more than a pixel.
    const float texelsPerPixel = std::hypot(span.du * static_cast<float>(texture.width()), span.dv * static_cast<float>(texture.height()));
    const auto filter = texelsPerPixel < 1.0f ? sampler.magFilter : sampler.minFilter;
    if (filter == gpu::SamplerMinMagFilter::linear) linearSpan(texture, span);
    else nearestSpan(texture, span);
    // The target is BGRA: an RGBA texture's red and blue trade places.
    if (texture.pixelFormat() == gpu::PixelFormat::rgba32)
        for (int i = 0; i < span.count; ++i) std::swap(span.bgra[i * 4], span.bgra[i * 4 + 2]);
}

}  // namespace

void addQuadPassStages(gpu::KernelRegistry& registry) {
    registry.addVertexFunction("vertexPassThrough", vertexPassThrough);
    registry.addFragmentFunction("fragmentPassThrough", fragmentPassThrough);
}

}  // namespace shaders

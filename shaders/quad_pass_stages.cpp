// The stages of the views' quad pass: "vertexPassThrough" hands on the
// positions (buffer 0: four x, y, z, w) and texture coordinates (buffer 1:
// four u, v) it is given, and "fragmentPassThrough" samples texture 0 at
// the interpolated coordinate, nearest or linear as the sampler says, with
// coordinates clamped to the edge texels, into a BGRA target (RGBA textures
// are swizzled as they are read).
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <utility>

#include "shaders/kernel.h"
#include "shaders/kernel_families.h"
#include "shaders/vector_intrinsics.h"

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

// The texel column for pixel i of a span along a row (clampedTexel's steps).
inline int nearestColumn(float u, float du, float fw, int w, int i) {
    return clampedTexel((u + static_cast<float>(i) * du) * fw, w);
}

#if defined(QUORIN_HAS_WIDE_VECTORS)
// A span along a texture row, 16 pixels a step, from the first pixel until
// fewer than 16 are left; returns how many it drew. The 16 columns are worked
// out in vector lanes by the same steps as nearestColumn. Where they lie
// within 32 texels (a picture shrunk by up to about two texels a pixel, as a
// preview is, or enlarged), two plain loads and a permute fetch them, reading
// the row in order; elsewhere a gather does.
__attribute__((target("avx512f"))) int nearestRowSteps(const std::uint8_t* row, int w, float u, float du, float fw,
                                                       int count, std::uint8_t* out) {
    const __m512 lanes = _mm512_setr_ps(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    const __m512 start = _mm512_set1_ps(u), step = _mm512_set1_ps(du), scale = _mm512_set1_ps(fw);
    const __m512 highest = _mm512_set1_ps(static_cast<float>(w - 1));
    const __m512i window = _mm512_set1_epi32(31);
    int i = 0;
    for (; i + 16 <= count; i += 16) {
        const __m512 index = _mm512_add_ps(_mm512_set1_ps(static_cast<float>(i)), lanes);
        const __m512 x = _mm512_mul_ps(_mm512_add_ps(start, _mm512_mul_ps(index, step)), scale);
        // max gives its second operand, 0, for NaN, as clampedTexel does.
        const __m512i column = _mm512_cvttps_epi32(_mm512_min_ps(_mm512_max_ps(x, _mm512_setzero_ps()), highest));
        const int first = _mm_cvtsi128_si32(_mm512_castsi512_si128(column));
        const int last = _mm_extract_epi32(_mm512_extracti32x4_epi32(column, 3), 3);
        const int from = std::min(first, last);
        const __m512i offset = _mm512_sub_epi32(column, _mm512_set1_epi32(from));
        __m512i texels;
        if (from + 32 <= w && _mm512_cmpgt_epu32_mask(offset, window) == 0) {
            const std::uint8_t* at = row + static_cast<std::size_t>(from) * 4;
            texels = _mm512_permutex2var_epi32(_mm512_loadu_si512(at), offset, _mm512_loadu_si512(at + 64));
        } else {
            texels = _mm512_i32gather_epi32(column, row, 4);
        }
        _mm512_storeu_si512(out + static_cast<std::size_t>(i) * 4, texels);
    }
    return i;
}
const bool vectorRows = pix::wideVectors();
#else
int nearestRowSteps(const std::uint8_t*, int, float, float, float, int, std::uint8_t*) { return 0; }
constexpr bool vectorRows = false;
#endif

// Nearest texels. A span along a texture row (no rotation, the preview's
// case) reads one row; the columns are worked out a chunk at a time in a
// loop of their own, which vectorises, then fetched.
QUORIN_KERNEL_LOOP void nearestSpan(const gpu::Texture& texture, const gpu::FragmentSpan& span) {
    const int w = texture.width(), h = texture.height();
    const std::uint8_t* base = texture.contents();
    const std::size_t stride = texture.bytesPerRow();
    const float fw = static_cast<float>(w), fh = static_cast<float>(h);
    const float u = span.u, v = span.v, du = span.du, dv = span.dv;
    const int count = span.count;
    std::uint8_t* out = span.bgra;
    constexpr int chunk = 256;
    alignas(64) int column[chunk];
    if (dv == 0.0f) {
        const std::uint8_t* row = base + static_cast<std::size_t>(clampedTexel(v * fh, h)) * stride;
        const int done = vectorRows ? nearestRowSteps(row, w, u, du, fw, count, out) : 0;
        for (int start = done; start < count; start += chunk) {
            const int n = std::min(chunk, count - start);
            for (int i = 0; i < n; ++i) column[i] = nearestColumn(u, du, fw, w, start + i);
            std::uint8_t* target = out + static_cast<std::size_t>(start) * 4;
            for (int i = 0; i < n; ++i)
                std::memcpy(target + static_cast<std::size_t>(i) * 4, row + static_cast<std::size_t>(column[i]) * 4, 4);
        }
        return;
    }
    alignas(64) int line[chunk];
    for (int start = 0; start < count; start += chunk) {
        const int n = std::min(chunk, count - start);
        for (int i = 0; i < n; ++i) {
            column[i] = nearestColumn(u, du, fw, w, start + i);
            line[i] = nearestColumn(v, dv, fh, h, start + i);
        }
        std::uint8_t* target = out + static_cast<std::size_t>(start) * 4;
        for (int i = 0; i < n; ++i)
            std::memcpy(target + static_cast<std::size_t>(i) * 4,
                        base + static_cast<std::size_t>(line[i]) * stride + static_cast<std::size_t>(column[i]) * 4, 4);
    }
}

// Two colours mixed by weight t of 256, all four 8-bit channels at once in
// two lanes of 16 bits (red and blue, alpha and green), rounded.
inline std::uint32_t mixPacked(std::uint32_t a, std::uint32_t b, std::uint32_t t) {
    constexpr std::uint32_t lanes = 0x00FF00FFu, half = 0x00800080u;
    const std::uint32_t s = 256 - t;
    const std::uint32_t rb = (((a & lanes) * s + (b & lanes) * t + half) >> 8) & lanes;
    const std::uint32_t ag = (((a >> 8) & lanes) * s + ((b >> 8) & lanes) * t + half) & ~lanes;
    return rb | ag;
}

inline std::uint32_t texel(const std::uint8_t* row, int x) {
    std::uint32_t v;
    std::memcpy(&v, row + static_cast<std::size_t>(x) * 4, 4);
    return v;
}

// Bilinear between the four texels around the coordinate (texel centres at
// i + 0.5), edges clamped; the byte order is kept. Weights are in 256ths,
// in integer lanes: a preview or editor redraw samples every pixel of a
// phone-sized drawable, and float channels cost several times as much.
// Compiled for each processor class like the kernel loops (the packed
// mixing needs 32-bit multiplies the baseline lacks); this file keeps
// multiplies and adds apart (see CMakeLists.txt), so every copy computes the
// same coordinates and the same picture.
QUORIN_KERNEL_LOOP void linearSpan(const gpu::Texture& texture, const gpu::FragmentSpan& span) {
    const int w = texture.width(), h = texture.height();
    const std::uint8_t* base = texture.contents();
    const std::size_t stride = texture.bytesPerRow();
    const float fw = static_cast<float>(w), fh = static_cast<float>(h);
    const float maxX = static_cast<float>(w - 1), maxY = static_cast<float>(h - 1);
    auto clampedX = [&](int i) {
        const float x = (span.u + static_cast<float>(i) * span.du) * fw - 0.5f;
        return x == x ? std::clamp(x, 0.0f, maxX) : 0.0f;
    };
    auto clampedY = [&](int i) {
        const float y = (span.v + static_cast<float>(i) * span.dv) * fh - 0.5f;
        return y == y ? std::clamp(y, 0.0f, maxY) : 0.0f;
    };
    // The rows and their weight for texel row y.
    struct Rows {
        const std::uint8_t *top, *bottom;
        std::uint32_t weight;
    };
    auto rowsAt = [&](float y) {
        const int y0 = static_cast<int>(y), y1 = std::min(y0 + 1, h - 1);
        return Rows{base + static_cast<std::size_t>(y0) * stride, base + static_cast<std::size_t>(y1) * stride,
                    static_cast<std::uint32_t>((y - static_cast<float>(y0)) * 256.0f + 0.5f)};
    };
    auto sample = [&](const Rows& rows, float x) {
        const int x0 = static_cast<int>(x), x1 = std::min(x0 + 1, w - 1);
        const auto tx = static_cast<std::uint32_t>((x - static_cast<float>(x0)) * 256.0f + 0.5f);
        const std::uint32_t top = mixPacked(texel(rows.top, x0), texel(rows.top, x1), tx);
        const std::uint32_t bottom = mixPacked(texel(rows.bottom, x0), texel(rows.bottom, x1), tx);
        return mixPacked(top, bottom, rows.weight);
    };
    std::uint8_t* out = span.bgra;
    if (span.dv == 0.0f) {
        // A span along a texture row (no rotation): one pair of rows for all,
        // in chunks of three loops: columns and weights, the four texels
        // around each read one by one, then the mixing, the first and last
        // in vector code (the compiler makes no gathers of the reads).
        const Rows rows = rowsAt(clampedY(0));
        constexpr int chunk = 256;
        alignas(64) int column[chunk];
        alignas(64) std::uint32_t weight[chunk], topLeft[chunk], topRight[chunk], bottomLeft[chunk], bottomRight[chunk];
        for (int start = 0; start < span.count; start += chunk) {
            const int n = std::min(chunk, span.count - start);
            for (int i = 0; i < n; ++i) {
                const float x = clampedX(start + i);
                column[i] = static_cast<int>(x);
                weight[i] = static_cast<std::uint32_t>((x - static_cast<float>(column[i])) * 256.0f + 0.5f);
            }
            for (int i = 0; i < n; ++i) {
                const int x0 = column[i], x1 = std::min(x0 + 1, w - 1);
                topLeft[i] = texel(rows.top, x0), topRight[i] = texel(rows.top, x1);
                bottomLeft[i] = texel(rows.bottom, x0), bottomRight[i] = texel(rows.bottom, x1);
            }
            std::uint8_t* target = out + static_cast<std::size_t>(start) * 4;
            for (int i = 0; i < n; ++i) {
                const std::uint32_t top = mixPacked(topLeft[i], topRight[i], weight[i]);
                const std::uint32_t bottom = mixPacked(bottomLeft[i], bottomRight[i], weight[i]);
                const std::uint32_t c = mixPacked(top, bottom, rows.weight);
                std::memcpy(target + static_cast<std::size_t>(i) * 4, &c, 4);
            }
        }
        return;
    }
    for (int i = 0; i < span.count; ++i) {
        const std::uint32_t c = sample(rowsAt(clampedY(i)), clampedX(i));
        std::memcpy(out + static_cast<std::size_t>(i) * 4, &c, 4);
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
    if (texture.pixelFormat() == gpu::PixelFormat::rgba32) {
        // A whole pixel at a time (bytes 0 and 2 are the low and third of a
        // little-endian word), which vectorises.
        static_assert(std::endian::native == std::endian::little);
        for (int i = 0; i < span.count; ++i) {
            std::uint32_t v;
            std::memcpy(&v, span.bgra + static_cast<std::size_t>(i) * 4, 4);
            v = (v & 0xFF00FF00u) | ((v >> 16) & 0xFFu) | ((v & 0xFFu) << 16);
            std::memcpy(span.bgra + static_cast<std::size_t>(i) * 4, &v, 4);
        }
    }
}

}  // namespace

void addQuadPassStages(gpu::KernelRegistry& registry) {
    registry.addVertexFunction("vertexPassThrough", vertexPassThrough);
    registry.addFragmentFunction("fragmentPassThrough", fragmentPassThrough);
}

}  // namespace shaders

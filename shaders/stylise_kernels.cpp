// Stylising kernels: cells and dots, posterized colour, line hatching,
// polar cells and swirls about a centre, and the chroma key. Sizes given
// as fractions are fractions of the picture's width, so cells are square
// in pixels whatever the picture's shape.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "shaders/kernel.h"
#include "shaders/kernel_families.h"
#include "shaders/vector_intrinsics.h"

namespace shaders {

namespace {

constexpr float twoPi = 6.2831853f;

#if defined(__GNUC__) && !defined(__clang__)
#define QUORIN_UNFUSED __attribute__((optimize("fp-contract=off")))
#else
#define QUORIN_UNFUSED
#endif

// A size given as a fraction of the width, in pixels, at least one.
float cellPixels(float fraction, int width) {
    float pixels = fraction * static_cast<float>(width);
    return pixels >= 1.0f ? std::min(pixels, 65536.0f) : 1.0f;  // NaN too
}

// The square cells of a grid: the cell of a position and its centre.
struct CellGrid {
    float size;
    float2 centre(float px, float py) const {
        return {(std::floor(px / size) + 0.5f) * size, (std::floor(py / size) + 0.5f) * size};
    }
};

// The input pixel under a position, edges clamped.
float4 pixelAt(const Texture2D& in, float px, float py) {
    return in.readClamped(static_cast<int>(std::floor(px)), static_cast<int>(std::floor(py)));
}

// Whether output and input are 8-bit textures of one size and byte order,
// which the fast rows below need.
bool sameEightBitFrame(const Texture2D& out, const Texture2D& in) {
    const bool is8 = in.format() == gpu::PixelFormat::bgra32 || in.format() == gpu::PixelFormat::rgba32;
    return out.bound() && is8 && out.format() == in.format() && out.width() == in.width() &&
           out.height() == in.height();
}

// The part of a work region that lies on the output texture.
gpu::GridRegion insideOf(const Texture2D& out, const gpu::GridRegion& region) {
    return {std::max(region.x0, 0), std::min(region.x1, out.width()), std::max(region.y0, 0),
            std::min(region.y1, out.height())};
}

// Buffer 0: the cell size as a fraction of the width. Every cell takes the
// colour of the pixel at its centre: square blocks.
struct Pixellate {
    Texture2D in;
    CellGrid grid;
    explicit Pixellate(const Pass& pass) : in(pass.texture(1)), grid{cellPixels(pass.value<float>(0), in.width())} {}
    float4 operator()(int x, int y) const {
        if (!in.contains(x, y)) return {};
        float2 c = grid.centre(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f);
        return pixelAt(in, c.x, c.y);
    }
};

// Pixellate between two 8-bit textures of one size and byte order: the
// colour is the input pixel unchanged and the source column depends on the
// column alone, so the band works out its columns once and each row copies
// whole pixels from its cells' centre row, with no widening. Other
// textures take the pixel kernel.
QUORIN_KERNEL_LOOP void pixellateKernel(const gpu::KernelArguments& arguments, const gpu::GridRegion& region) {
    const Pass pass(arguments);
    const Texture2D out = pass.texture(0);
    const Pixellate cells(pass);
    const Texture2D& in = cells.in;
    if (!sameEightBitFrame(out, in)) {
        pixelKernel<Pixellate>(arguments, region);
        return;
    }
    const auto [x0, x1, y0, y1] = insideOf(out, region);
    if (x0 >= x1) return;
    thread_local std::vector<int> columns;
    columns.resize(static_cast<std::size_t>(x1 - x0));
    auto centre = [&](int x, int y) { return cells.grid.centre(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f); };
    auto within = [](float v, int size) { return std::clamp(static_cast<int>(std::floor(v)), 0, size - 1); };
    for (int x = x0; x < x1; ++x) columns[static_cast<std::size_t>(x - x0)] = within(centre(x, 0).x, in.width());
    const int* column = columns.data();
    for (int y = y0; y < y1; ++y) {
        const auto* src = reinterpret_cast<const std::uint32_t*>(in.row(within(centre(0, y).y, in.height())));
        auto* dst = reinterpret_cast<std::uint32_t*>(out.row(y)) + x0;
        for (int i = 0; i < x1 - x0; ++i) dst[i] = src[column[i]];
    }
}

// Buffer 0: the number of steps per channel (rounded; below 1 the picture
// is unchanged).
struct Posterize {
    float levels;
    explicit Posterize(const Pass& pass) {
        float v = pass.value<float>(0);
        levels = v >= 1.0f ? std::round(std::min(v, 256.0f)) : 0.0f;
    }
    float4 operator()(float4 c) const { return {posterize(c.rgb(), levels), c.a}; }
};

// Buffer 0: the cell size (radial, angular) as fractions of the width and
// of a full turn; buffer 1: the centre as fractions of the width and
// height. Every polar cell takes the colour at its middle. A size of 0 in
// one direction leaves that direction uncut.
struct PolarPixellate {
    Texture2D in;
    float radial, angular;
    float2 centre;
    explicit PolarPixellate(const Pass& pass) : in(pass.texture(1)) {
        float2 size = pass.value2(0);
        radial = size.x > 0.0f ? size.x * static_cast<float>(in.width()) : 0.0f;
        angular = size.y > 0.0f ? size.y * twoPi : 0.0f;
        float2 c = pass.value2(1, {0.5f, 0.5f});
        centre = {c.x * static_cast<float>(in.width()), c.y * static_cast<float>(in.height())};
    }
    float4 operator()(int x, int y) const {
        if (!in.contains(x, y)) return {};
        float dx = static_cast<float>(x) + 0.5f - centre.x, dy = static_cast<float>(y) + 0.5f - centre.y;
        float r = std::sqrt(dx * dx + dy * dy), phi = std::atan2(dy, dx);
        if (radial > 0.0f) r = (std::floor(r / radial) + 0.5f) * radial;
        if (angular > 0.0f) phi = (std::floor(phi / angular) + 0.5f) * angular;
        return middle(r, std::cos(phi), std::sin(phi));
    }
    // The input pixel at distance r from the centre in the direction whose
    // cosine and sine are given.
    float4 middle(float r, float cosine, float sine) const {
        return pixelAt(in, centre.x + r * cosine, centre.y + r * sine);
    }
};

// atan2(y, x) within 5e-7 (measured; 1e-6 is assumed), as arithmetic and
// selects a loop can run in vector registers: the octant's arctangent by a
// short polynomial after one halving of the range, then folded out.
inline float atan2Near(float y, float x) {
    const float ax = std::fabs(x), ay = std::fabs(y);
    const float hi = ax > ay ? ax : ay, lo = ax > ay ? ay : ax;
    const float t = hi > 0.0f ? lo / hi : 0.0f;
    const bool upper = t > 0.41421356f;  // tan(pi/8): atan(t) = pi/4 + atan((t - 1)/(t + 1))
    const float u = upper ? (t - 1.0f) / (t + 1.0f) : t, z = u * u;
    float a = (((8.05374449538e-2f * z - 1.38776856032e-1f) * z + 1.99777106478e-1f) * z - 3.33329491539e-1f) * z * u + u;
    a = upper ? a + 0.78539816f : a;
    a = ay > ax ? 1.57079633f - a : a;
    a = x < 0.0f ? 3.14159265f - a : a;
    return y < 0.0f ? -a : a;
}

// dst[i] = words[index[i]] for `count` pixels, as one gather loop.
inline void gatherWords(const std::uint32_t* __restrict words, const std::int32_t* __restrict index, int count,
                        std::uint32_t* __restrict dst) {
    for (int i = 0; i < count; ++i) dst[i] = words[index[i]];
}

// Polar cells between 8-bit textures of one size and byte order. A cell's
// colour depends on its ring and sector alone, so the band reads each
// cell's colour once into a table; each pixel then finds its cell with
// vector arithmetic (an approximate angle) and takes the table's colour.
// Pixels whose ring or sector lies within the approximation's reach of a
// cell's edge take the pixel kernel's exact formula. Other textures, cells
// of size 0 in one direction, and cells too small to tabulate take the
// pixel kernel.
QUORIN_KERNEL_LOOP QUORIN_KERNEL_FLATTEN void polarPixellateKernel(const gpu::KernelArguments& arguments,
                                                                   const gpu::GridRegion& region) {
    const Pass pass(arguments);
    const Texture2D out = pass.texture(0);
    const PolarPixellate cells(pass);
    const Texture2D& in = cells.in;
    const auto [x0, x1, y0, y1] = insideOf(out, region);
    const float radial = cells.radial, angular = cells.angular;
    const float2 centre = cells.centre;
    // The band's farthest pixel from the centre bounds the rings.
    const float farX = std::max(std::fabs(static_cast<float>(x0) - centre.x), std::fabs(static_cast<float>(x1) - centre.x));
    const float farY = std::max(std::fabs(static_cast<float>(y0) - centre.y), std::fabs(static_cast<float>(y1) - centre.y));
    const float rings = std::sqrt(farX * farX + farY * farY) / radial + 2.0f;
    const float sectorsFrom = std::floor(-3.1415927f / angular) - 1.0f, sectorsTo = std::floor(3.1415927f / angular) + 1.0f;
    constexpr float tableLimit = 1 << 16;
    if (!sameEightBitFrame(out, in) || x0 >= x1 || !(radial > 0.0f && angular > 0.0f) || !std::isfinite(centre.x) ||
        !std::isfinite(centre.y) || !(rings * (sectorsTo - sectorsFrom + 1.0f) <= tableLimit)) {
        pixelKernel<PolarPixellate>(arguments, region);
        return;
    }
    const int ringCount = static_cast<int>(rings), firstSector = static_cast<int>(sectorsFrom);
    const int sectorCount = static_cast<int>(sectorsTo) - firstSector + 1;
    thread_local std::vector<std::uint32_t> table;
    thread_local std::vector<float> cosines, sines;
    table.resize(static_cast<std::size_t>(ringCount) * static_cast<std::size_t>(sectorCount));
    cosines.resize(static_cast<std::size_t>(sectorCount));
    sines.resize(static_cast<std::size_t>(sectorCount));
    for (int s = 0; s < sectorCount; ++s) {
        const float phi = (static_cast<float>(firstSector + s) + 0.5f) * angular;
        cosines[static_cast<std::size_t>(s)] = std::cos(phi), sines[static_cast<std::size_t>(s)] = std::sin(phi);
    }
    const bool bgra = in.format() == gpu::PixelFormat::bgra32;
    for (int ring = 0; ring < ringCount; ++ring) {
        const float r = (static_cast<float>(ring) + 0.5f) * radial;
        for (int s = 0; s < sectorCount; ++s) {
            const float4 c = cells.middle(r, cosines[static_cast<std::size_t>(s)], sines[static_cast<std::size_t>(s)]);
            std::uint8_t bytes[4];
            if (bgra) Texture2D::encode8<true>(bytes, c);
            else Texture2D::encode8<false>(bytes, c);
            std::memcpy(&table[static_cast<std::size_t>(ring * sectorCount + s)], bytes, sizeof bytes);
        }
    }
    constexpr int chunk = 64;
    alignas(64) std::int32_t index[chunk];
    alignas(64) std::uint8_t nearEdge[chunk];
    const std::uint32_t* colours = table.data();
    const float ringMargin = 1e-6f, sectorMargin = 2e-6f / angular + 1e-6f;
    for (int y = y0; y < y1; ++y) {
        auto* dst = reinterpret_cast<std::uint32_t*>(out.row(y));
        const float dy = static_cast<float>(y) + 0.5f - centre.y;
        for (int start = x0; start < x1; start += chunk) {
            const int n = std::min(chunk, x1 - start);
            std::uint8_t anyNearEdge = 0;
            for (int i = 0; i < n; ++i) {
                const float dx = static_cast<float>(start + i) + 0.5f - centre.x;
                const float ringAt = std::sqrt(dx * dx + dy * dy) / radial, sectorAt = atan2Near(dy, dx) / angular;
                const float ring = std::floor(ringAt), sector = std::floor(sectorAt);
                // Distance to the nearer edge in cells, against what rounding and the approximation can move.
                const float ringEdge = std::min(ringAt - ring, ring + 1.0f - ringAt);
                const float sectorEdge = std::min(sectorAt - sector, sector + 1.0f - sectorAt);
                nearEdge[i] = (ringEdge < ringMargin + ringAt * 5e-7f) | (sectorEdge < sectorMargin + std::fabs(sectorAt) * 5e-7f);
                anyNearEdge |= nearEdge[i];
                index[i] = static_cast<int>(ring) * sectorCount + (static_cast<int>(sector) - firstSector);
            }
            gatherWords(colours, index, n, dst + start);
            if (!anyNearEdge) continue;
            for (int i = 0; i < n; ++i)
                if (nearEdge[i]) out.store(start + i, y, cells(start + i, y));
        }
    }
}

// Buffer 0: the cell size as a fraction of the width; buffer 1: the dot's
// diameter as a fraction of the cell. Each cell shows one round dot of the
// colour at its centre on black, with a one-pixel soft edge.
struct PolkaDot {
    Texture2D in;
    CellGrid grid;
    float radius;
    explicit PolkaDot(const Pass& pass) : in(pass.texture(1)), grid{cellPixels(pass.value<float>(0), in.width())} {
        float scaling = pass.value<float>(1, 0.9f);
        radius = scaling > 0.0f ? std::min(scaling, 2.0f) * grid.size * 0.5f : 0.0f;
    }
    float4 operator()(int x, int y) const {
        if (!in.contains(x, y)) return {};
        float px = static_cast<float>(x) + 0.5f, py = static_cast<float>(y) + 0.5f;
        float2 c = grid.centre(px, py);
        float d = std::sqrt((px - c.x) * (px - c.x) + (py - c.y) * (py - c.y));
        float inside = clamp(radius - d + 0.5f, 0.0f, 1.0f);
        float4 colour = pixelAt(in, c.x, c.y);
        return {colour.rgb() * inside, in.load(x, y).a};
    }
};

// One row of polka dots on whole pixels: `cells` is the row of the cells'
// centres, `column` each pixel's cell column, `ex` and `ey` the offsets from
// the cell's centre; alpha stays the pixel's own.
inline void dotRow(const std::uint32_t* __restrict cells, const int* __restrict column, const float* __restrict ex,
                   float ey, float radius, const std::uint32_t* __restrict src, std::uint32_t* __restrict dst, int n) {
    for (int i = 0; i < n; ++i) {
        const float d = std::sqrt(ex[i] * ex[i] + ey * ey);
        const float inside = clamp(radius - d + 0.5f, 0.0f, 1.0f);
        const std::uint32_t colour = cells[column[i]];
        std::uint32_t word = src[i] & 0xff000000u;
        for (int shift = 0; shift < 24; shift += 8) {
            const float c = static_cast<float>(static_cast<int>((colour >> shift) & 255u)) * (1.0f / 255.0f);
            word |= static_cast<std::uint32_t>(Texture2D::unorm8(c * inside)) << shift;
        }
        dst[i] = word;
    }
}

// Polka dots between 8-bit textures of one size and byte order. A cell's
// colour and a pixel's offset from its cell's centre split into a part per
// column and a part per row, so the band works them out per column once,
// then each row runs the dot's edge and the shading as one vector loop
// over whole pixels. Other textures take the pixel kernel.
QUORIN_KERNEL_LOOP QUORIN_KERNEL_FLATTEN void polkaDotKernel(const gpu::KernelArguments& arguments,
                                                             const gpu::GridRegion& region) {
    const Pass pass(arguments);
    const Texture2D out = pass.texture(0);
    const PolkaDot dots(pass);
    const Texture2D& in = dots.in;
    if (!sameEightBitFrame(out, in)) {
        pixelKernel<PolkaDot>(arguments, region);
        return;
    }
    const auto [x0, x1, y0, y1] = insideOf(out, region);
    if (x0 >= x1) return;
    const int n = x1 - x0;
    // Per column: the offset from the cell's centre and the centre's column.
    thread_local std::vector<float> offsets;
    thread_local std::vector<int> columns;
    offsets.resize(static_cast<std::size_t>(n));
    columns.resize(static_cast<std::size_t>(n));
    auto within = [](float v, int size) { return std::clamp(static_cast<int>(std::floor(v)), 0, size - 1); };
    for (int i = 0; i < n; ++i) {
        const float px = static_cast<float>(x0 + i) + 0.5f, cx = dots.grid.centre(px, 0.5f).x;
        offsets[static_cast<std::size_t>(i)] = px - cx;
        columns[static_cast<std::size_t>(i)] = within(cx, in.width());
    }
    const float* ex = offsets.data();
    const int* column = columns.data();
    for (int y = y0; y < y1; ++y) {
        const float py = static_cast<float>(y) + 0.5f, cy = dots.grid.centre(0.5f, py).y, ey = py - cy;
        const auto* cells = reinterpret_cast<const std::uint32_t*>(in.row(within(cy, in.height())));
        const auto* src = reinterpret_cast<const std::uint32_t*>(in.row(y)) + x0;
        auto* dst = reinterpret_cast<std::uint32_t*>(out.row(y)) + x0;
        dotRow(cells, column, ex, ey, dots.radius, src, dst, n);
    }
}

// Buffer 0: the screen's cell size as a fraction of the width. A printed
// halftone: black ink dots on white paper on a screen turned 45 degrees,
// each dot's area the darkness of the picture at its centre, with a soft
// one-pixel edge.
struct Halftone {
    static constexpr float c45 = 0.70710678f;
    Texture2D in;
    float size;
    explicit Halftone(const Pass& pass) : in(pass.texture(1)), size(cellPixels(pass.value<float>(0), in.width())) {}
    // The ink at the output pixel x, y, 0...1; `lumaAt(cx, cy)` gives the
    // luminance of the input pixel under a position in pixels, edges clamped.
    template <class Luma>
    float inkAt(int x, int y, const Luma& lumaAt) const {
        float px = static_cast<float>(x) + 0.5f, py = static_cast<float>(y) + 0.5f;
        // Screen coordinates: turned by 45 degrees.
        float u = (px + py) * c45, v = (py - px) * c45;
        float cellU = std::floor(u / size), cellV = std::floor(v / size);
        return inkOf(u, v, cellU, cellV, radiusOf(cellU, cellV, lumaAt));
    }
    // The dot's radius in the cell numbered cellU, cellV on the screen.
    template <class Luma>
    float radiusOf(float cellU, float cellV, const Luma& lumaAt) const {
        float cu = (cellU + 0.5f) * size, cv = (cellV + 0.5f) * size;
        float cx = (cu - cv) * c45, cy = (cu + cv) * c45;
        float darkness = 1.0f - saturate(lumaAt(cx, cy));
        return size * std::sqrt(darkness / 3.1415927f);  // dot area = darkness x cell area
    }
    // The ink at screen position u, v in that cell, its dot of that radius.
    float inkOf(float u, float v, float cellU, float cellV, float radius) const {
        float cu = (cellU + 0.5f) * size, cv = (cellV + 0.5f) * size;
        float d = std::sqrt((u - cu) * (u - cu) + (v - cv) * (v - cv));
        float ink = clamp(radius - d + 0.5f, 0.0f, 1.0f);
        return radius <= 0.0f ? 0.0f : ink;
    }
    float4 operator()(int x, int y) const {
        if (!in.contains(x, y)) return {};
        float ink = inkAt(x, y, [this](float cx, float cy) { return luminance(pixelAt(in, cx, cy).rgb()); });
        return {float3(1.0f - ink), in.load(x, y).a};
    }
};

// The halftone's band on whole pixels of an 8-bit texture (`pixels`,
// `wordStride` words a row; red at `redShift`, blue at `blueShift`); alpha
// stays the pixel's own. Where the band's cells are few against its pixels,
// each cell's dot radius is worked out once into a table that the pixels
// gather from; otherwise each pixel reads its cell's centre. Products are
// not fused into multiply-adds here: fused, the vector loops round the cell
// centres differently from the pixel kernel and move the soft edge of 0.2%
// of pixels by one level; unfused, a few pixels in millions.
QUORIN_KERNEL_LOOP QUORIN_UNFUSED void halftoneBand(const Halftone& screen, const std::uint32_t* __restrict pixels,
                                                    int wordStride, int redShift, int blueShift, int x0, int x1, int y0,
                                                    int y1, std::uint32_t* __restrict out, int outWordStride) {
    const int lastX = screen.in.width() - 1, lastY = screen.in.height() - 1;
    const float size = screen.size, c45 = Halftone::c45;
    auto lumaAt = [&](float cx, float cy) {
        const int ix = std::min(std::max(static_cast<int>(std::floor(cx)), 0), lastX);
        const int iy = std::min(std::max(static_cast<int>(std::floor(cy)), 0), lastY);
        const std::uint32_t p = pixels[iy * wordStride + ix];
        auto channel = [p](int shift) { return static_cast<float>(static_cast<int>((p >> shift) & 255u)) * (1.0f / 255.0f); };
        return luminance(float3(channel(redShift), channel(8), channel(blueShift)));
    };
    // The band's cells, one more each way than its corners reach.
    auto cellOf = [&](float t) { return std::floor(t / size); };
    const float firstU = cellOf((static_cast<float>(x0 + y0) + 1.0f) * c45) - 1.0f;
    const float lastU = cellOf((static_cast<float>(x1 + y1) - 1.0f) * c45) + 1.0f;
    const float firstV = cellOf(static_cast<float>(y0 - x1 + 1) * c45) - 1.0f;
    const float lastV = cellOf(static_cast<float>(y1 - x0 - 1) * c45) + 1.0f;
    const float cellCount = (lastU - firstU + 1.0f) * (lastV - firstV + 1.0f);
    const bool tabulate = cellCount * 8.0f <= static_cast<float>(x1 - x0) * static_cast<float>(y1 - y0);
    const int columnsU = static_cast<int>(lastU - firstU) + 1, rowsV = static_cast<int>(lastV - firstV) + 1;
    thread_local std::vector<float> radii;
    if (tabulate) {
        radii.resize(static_cast<std::size_t>(columnsU) * static_cast<std::size_t>(rowsV));
        for (int j = 0; j < columnsU; ++j)
            for (int k = 0; k < rowsV; ++k)
                radii[static_cast<std::size_t>(j * rowsV + k)] =
                    screen.radiusOf(firstU + static_cast<float>(j), firstV + static_cast<float>(k), lumaAt);
    }
    const float* __restrict radius = radii.data();
    // In chunks: the gathers and the stores in one loop would have to be
    // proven apart.
    constexpr int chunk = 64;
    alignas(64) float ink[chunk];
    for (int y = y0; y < y1; ++y) {
        const std::uint32_t* __restrict src = pixels + static_cast<std::ptrdiff_t>(y) * wordStride;
        std::uint32_t* __restrict dst = out + static_cast<std::ptrdiff_t>(y) * outWordStride;
        for (int start = x0; start < x1; start += chunk) {
            const int count = std::min(chunk, x1 - start);
            if (tabulate) {
                for (int i = 0; i < count; ++i) {
                    const float px = static_cast<float>(start + i) + 0.5f, py = static_cast<float>(y) + 0.5f;
                    const float u = (px + py) * c45, v = (py - px) * c45;
                    const float cellU = cellOf(u), cellV = cellOf(v);
                    const int j = std::min(std::max(static_cast<int>(cellU - firstU), 0), columnsU - 1);
                    const int k = std::min(std::max(static_cast<int>(cellV - firstV), 0), rowsV - 1);
                    ink[i] = screen.inkOf(u, v, cellU, cellV, radius[j * rowsV + k]);
                }
            } else {
                for (int i = 0; i < count; ++i) ink[i] = screen.inkAt(start + i, y, lumaAt);
            }
            for (int i = 0; i < count; ++i) {
                const std::uint32_t grey = Texture2D::unorm8(1.0f - ink[i]);
                dst[start + i] = (src[start + i] & 0xff000000u) | grey << 16 | grey << 8 | grey;
            }
        }
    }
}

// The halftone between 8-bit textures of one size and byte order, each row
// one vector loop. Other textures take the pixel kernel.
QUORIN_KERNEL_LOOP QUORIN_KERNEL_FLATTEN void halftoneKernel(const gpu::KernelArguments& arguments,
                                                             const gpu::GridRegion& region) {
    const Pass pass(arguments);
    const Texture2D out = pass.texture(0);
    const Halftone screen(pass);
    const Texture2D& in = screen.in;
    if (!sameEightBitFrame(out, in)) {
        pixelKernel<Halftone>(arguments, region);
        return;
    }
    const auto [x0, x1, y0, y1] = insideOf(out, region);
    if (x0 >= x1) return;
    const bool bgra = in.format() == gpu::PixelFormat::bgra32;
    const auto* pixels = reinterpret_cast<const std::uint32_t*>(in.row(0));
    const int wordStride = in.height() > 1 ? static_cast<int>((in.row(1) - in.row(0)) / 4) : 0;
    if (y0 >= y1) return;
    const int outWordStride = out.height() > 1 ? static_cast<int>((out.row(1) - out.row(0)) / 4) : 0;
    halftoneBand(screen, pixels, wordStride, bgra ? 16 : 0, bgra ? 0 : 16, x0, x1, y0, y1,
                 reinterpret_cast<std::uint32_t*>(out.row(0)), outWordStride);
}

// Buffer 0: the spacing of the lines as a fraction of the width; buffer 1:
// their width as a fraction of the width. Pen hatching: the darker the
// picture, the more layers of lines cross it (down-right from below full
// white, down-left below 75%, shifted down-right below 50%, shifted
// down-left below 30%), black on white.
struct Crosshatch {
    static constexpr float paperWhite = 1.0f - 0.5f / 255.0f;  // white within rounding stays paper
    Texture2D in;
    float spacing, lineWidth;
    explicit Crosshatch(const Pass& pass) : in(pass.texture(1)) {
        spacing = cellPixels(pass.value<float>(0, 0.03f), in.width());
        float w = pass.value<float>(1, 0.003f) * static_cast<float>(in.width());
        lineWidth = w > 0.0f ? std::min(w, spacing) : 0.0f;
    }
    bool onLine(float t) const {
        float m = remainder(t, spacing);
        if (m < 0.0f) m += spacing;
        return m < lineWidth;
    }
    // std::fmod(t, s) without the library call (a quarter of the pass):
    // for floats with s >= 1 and |t| below 2^29 the quotient's truncation
    // and the product in double are exact, so the result is fmod's exactly.
    static float remainder(float t, float s) {
        const double dt = t, ds = s;
        return static_cast<float>(dt - std::trunc(dt / ds) * ds);
    }
    float4 operator()(int x, int y) const {
        if (!in.contains(x, y)) return {};
        float4 c = in.load(x, y);
        float l = luminance(c.rgb());
        float fx = static_cast<float>(x), fy = static_cast<float>(y), half = spacing * 0.5f;
        bool ink = (l < paperWhite && onLine(fx + fy)) || (l < 0.75f && onLine(fx - fy)) ||
                   (l < 0.5f && onLine(fx + fy - half)) || (l < 0.3f && onLine(fx - fy - half));
        return {float3(ink ? 0.0f : 1.0f), c.a};
    }
};

// Crosshatch between 8-bit textures of one size and byte order. Whether a
// pixel lies on a line of a layer depends on x + y or on x - y alone, so
// the band works out each layer's lines once per diagonal into two tables
// of bits (layers 1 and 3 by x + y, 2 and 4 by x - y); each pixel then
// takes the layers its luminance opens from its two diagonals' bits, in a
// vector loop. Other textures take the pixel kernel.
QUORIN_KERNEL_LOOP QUORIN_KERNEL_FLATTEN void crosshatchKernel(const gpu::KernelArguments& arguments,
                                                               const gpu::GridRegion& region) {
    const Pass pass(arguments);
    const Texture2D out = pass.texture(0);
    const Crosshatch hatch(pass);
    const Texture2D& in = hatch.in;
    if (!sameEightBitFrame(out, in)) {
        pixelKernel<Crosshatch>(arguments, region);
        return;
    }
    const auto [x0, x1, y0, y1] = insideOf(out, region);
    if (x0 >= x1 || y0 >= y1) return;
    // x + y runs from x0 + y0, x - y from x0 - (y1 - 1), each over this many values.
    const int diagonals = (x1 - x0) + (y1 - y0) - 1;
    const int sumBase = x0 + y0, differenceBase = x0 - (y1 - 1);
    thread_local std::vector<std::uint8_t> sumBits, differenceBits;
    sumBits.resize(static_cast<std::size_t>(diagonals));
    differenceBits.resize(static_cast<std::size_t>(diagonals));
    const float half = hatch.spacing * 0.5f;
    for (int i = 0; i < diagonals; ++i) {
        const float s = static_cast<float>(sumBase + i), d = static_cast<float>(differenceBase + i);
        sumBits[static_cast<std::size_t>(i)] =
            static_cast<std::uint8_t>((hatch.onLine(s) ? 1 : 0) | (hatch.onLine(s - half) ? 4 : 0));
        differenceBits[static_cast<std::size_t>(i)] =
            static_cast<std::uint8_t>((hatch.onLine(d) ? 2 : 0) | (hatch.onLine(d - half) ? 8 : 0));
    }
    // Whole pixels as words: the ink is grey, so only alpha's place (the top
    // byte in either order) matters on the way out.
    const bool bgra = in.format() == gpu::PixelFormat::bgra32;
    const int redShift = bgra ? 16 : 0, blueShift = bgra ? 0 : 16;
    for (int y = y0; y < y1; ++y) {
        const auto* src = reinterpret_cast<const std::uint32_t*>(in.row(y)) + x0;
        auto* dst = reinterpret_cast<std::uint32_t*>(out.row(y)) + x0;
        const std::uint8_t* sums = sumBits.data() + (x0 + y - sumBase);
        const std::uint8_t* differences = differenceBits.data() + (x0 - y - differenceBase);
        for (int x = 0; x < x1 - x0; ++x) {
            const std::uint32_t p = src[x];
            auto channel = [p](int shift) { return static_cast<float>(static_cast<int>((p >> shift) & 255u)) * (1.0f / 255.0f); };
            const float l = luminance(float3(channel(redShift), channel(8), channel(blueShift)));
            const int open = (l < Crosshatch::paperWhite ? 1 : 0) | (l < 0.75f ? 2 : 0) | (l < 0.5f ? 4 : 0) |
                             (l < 0.3f ? 8 : 0);
            const bool ink = (open & (sums[x] | differences[x])) != 0;
            dst[x] = (p & 0xff000000u) | (ink ? 0u : 0x00ffffffu);
        }
    }
}

// The sine and cosine of an angle in radians, within 1e-7 of the true
// values for angles up to 8192 (the library's beyond, and for NaN): a
// three-part reduction by quarter turns and short polynomials. Every
// multiply-add is written as one fused operation, so that the same formula
// runs lane for lane in swirlRows16 below and gives the same bits.
struct SinCos {
    float s, c;
};
inline constexpr float reducedLimit = 8192.0f, twoOverPi = 0.636619747f;
inline constexpr float quarterTurn[3] = {1.57079637f, -4.37113883e-8f, -1.71512451e-15f};  // pi/2 in three parts
inline constexpr float sinTerms[3] = {-1.6666654611e-1f, 8.3321608736e-3f, -1.9515295891e-4f};
inline constexpr float cosTerms[3] = {4.166664568298827e-2f, -1.388731625493765e-3f, 2.443315711809948e-5f};

inline SinCos sinCos(float a) {
    if (!(std::fabs(a) <= reducedLimit)) return {std::sin(a), std::cos(a)};
    const float j = std::nearbyint(a * twoOverPi);
    float r = std::fma(-j, quarterTurn[0], a);
    r = std::fma(-j, quarterTurn[1], r);
    r = std::fma(-j, quarterTurn[2], r);
    const float z = r * r;
    const float s = std::fma(r * z, std::fma(std::fma(sinTerms[2], z, sinTerms[1]), z, sinTerms[0]), r);
    const float c = std::fma(z * z, std::fma(std::fma(cosTerms[2], z, cosTerms[1]), z, cosTerms[0]), std::fma(-0.5f, z, 1.0f));
    // Quarter turns: (s, c), (c, -s), (-s, -c), (-c, s).
    const int q = static_cast<int>(j);
    const float sine = (q & 1) ? c : s, cosine = (q & 1) ? s : c;
    return {(q & 2) ? -sine : sine, ((q + 1) & 2) ? -cosine : cosine};
}

// Buffer 0: the centre as fractions of the width and height; buffer 1:
// the radius as a fraction of the width; buffer 2: the twist (radians at
// the centre are 8 times the twist, falling to none at the radius).
struct Swirl {
    Texture2D in;
    float2 centre;
    float radius, perRadius, turns;
    explicit Swirl(const Pass& pass) : in(pass.texture(1)) {
        float2 c = pass.value2(0, {0.5f, 0.5f});
        centre = {c.x * static_cast<float>(in.width()), c.y * static_cast<float>(in.height())};
        radius = pass.value<float>(1) * static_cast<float>(in.width());
        perRadius = 1.0f / radius;
        float twist = pass.value<float>(2);
        if (!std::isfinite(twist)) twist = 0.0f;
        turns = twist * 8.0f;
    }
    // The turn in radians at distance d within the radius.
    float turnAt(float d) const {
        const float percent = (radius - d) * perRadius;
        return (percent * percent) * turns;
    }
    // Where the output pixel at x, y reads, in pixels, and whether it lies
    // within the radius (outside it reads its own centre). Multiply-adds
    // are fused as in swirlRows16.
    bool source(int x, int y, float& sx, float& sy) const {
        const float px = static_cast<float>(x) + 0.5f, py = static_cast<float>(y) + 0.5f;
        const float dx = px - centre.x, dy = py - centre.y;
        const float d = std::sqrt(std::fma(dx, dx, dy * dy));
        sx = px, sy = py;
        if (!(d < radius)) return false;
        const SinCos turn = sinCos(turnAt(d));
        sx = std::fma(dx, turn.c, std::fma(-dy, turn.s, centre.x));
        sy = std::fma(dx, turn.s, std::fma(dy, turn.c, centre.y));
        return true;
    }
    // A bilinear sample of an 8-bit input at sx, sy in pixels, as a pixel
    // of its byte order: each byte mixed in levels (0 ... 255) and rounded
    // half up; positions that are not finite give transparent black. The
    // arithmetic of swirlRows16, one pixel at a time.
    std::uint32_t sample8(float sx, float sy) const {
        if (!(std::isfinite(sx) && std::isfinite(sy))) return 0;
        const int lastX = in.width() - 1, lastY = in.height() - 1;
        const float fx = clamp(sx - 0.5f, 0.0f, static_cast<float>(lastX));
        const float fy = clamp(sy - 0.5f, 0.0f, static_cast<float>(lastY));
        // The left pixel at most the last but one, with the right pixel's
        // share 1 there: the same mix, and the pair always lies in the row.
        const int xa = std::min(static_cast<int>(fx), std::max(lastX - 1, 0)), xb = std::min(xa + 1, lastX);
        const int ya = std::min(static_cast<int>(fy), std::max(lastY - 1, 0)), yb = std::min(ya + 1, lastY);
        const float tx = fx - static_cast<float>(xa), ty = fy - static_cast<float>(ya);
        const std::uint8_t *a = in.row(ya), *b = in.row(yb);
        std::uint32_t word = 0;
        for (int k = 0; k < 4; ++k) {
            auto level = [k](const std::uint8_t* row, int x) { return static_cast<float>(row[4 * x + k]); };
            const float top = std::fma(level(a, xb) - level(a, xa), tx, level(a, xa));
            const float bottom = std::fma(level(b, xb) - level(b, xa), tx, level(b, xa));
            const float v = std::fma(bottom - top, ty, top);
            word |= static_cast<std::uint32_t>(static_cast<int>(v + 0.5f)) << (8 * k);
        }
        return word;
    }
    // The output pixel at x, y of an 8-bit input, in its byte order.
    std::uint32_t pixel8(int x, int y) const {
        float sx, sy;
        if (!source(x, y, sx, sy)) {
            std::uint32_t word;
            std::memcpy(&word, in.row(y) + 4 * static_cast<std::size_t>(x), sizeof word);
            return word;
        }
        return sample8(sx, sy);
    }
    float4 operator()(int x, int y) const {
        if (!in.contains(x, y)) return {};
        if (in.format() == gpu::PixelFormat::bgra32 || in.format() == gpu::PixelFormat::rgba32) {
            // The bytes as the texture's channels, which store back as the same bytes.
            const std::uint32_t word = pixel8(x, y);
            const auto* bytes = reinterpret_cast<const std::uint8_t*>(&word);
            return in.format() == gpu::PixelFormat::bgra32 ? Texture2D::decode8<true>(bytes) : Texture2D::decode8<false>(bytes);
        }
        float sx, sy;
        source(x, y, sx, sy);
        return in.sampleAt(sx, sy);
    }
};

// Columns of a band's output taken at a time: the reads of a swirl turn
// through the input, so a narrow strip down the band keeps them in cache.
inline constexpr int swirlStrip = 128;

#if defined(QUORIN_HAS_WIDE_VECTORS)
#define QUORIN_SWIRL_VECTOR QUORIN_WIDE
#define QUORIN_SWIRL_INLINE QUORIN_WIDE_INLINE
#define QUORIN_SWIRL_LAMBDA __attribute__((target(QUORIN_WIDE_TARGET), always_inline))

// sinCos on 16 lanes.
QUORIN_SWIRL_INLINE void sinCos16(__m512 a, __m512& sine, __m512& cosine) {
    const __m512 j = _mm512_roundscale_ps(_mm512_mul_ps(a, _mm512_set1_ps(twoOverPi)), _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC);
    __m512 r = _mm512_fnmadd_ps(j, _mm512_set1_ps(quarterTurn[0]), a);
    r = _mm512_fnmadd_ps(j, _mm512_set1_ps(quarterTurn[1]), r);
    r = _mm512_fnmadd_ps(j, _mm512_set1_ps(quarterTurn[2]), r);
    const __m512 z = _mm512_mul_ps(r, r);
    __m512 ps = _mm512_fmadd_ps(_mm512_set1_ps(sinTerms[2]), z, _mm512_set1_ps(sinTerms[1]));
    ps = _mm512_fmadd_ps(ps, z, _mm512_set1_ps(sinTerms[0]));
    const __m512 s = _mm512_fmadd_ps(_mm512_mul_ps(r, z), ps, r);
    __m512 pc = _mm512_fmadd_ps(_mm512_set1_ps(cosTerms[2]), z, _mm512_set1_ps(cosTerms[1]));
    pc = _mm512_fmadd_ps(pc, z, _mm512_set1_ps(cosTerms[0]));
    const __m512 c = _mm512_fmadd_ps(_mm512_mul_ps(z, z), pc, _mm512_fnmadd_ps(_mm512_set1_ps(0.5f), z, _mm512_set1_ps(1.0f)));
    const __m512i q = _mm512_cvtps_epi32(j);
    const __mmask16 swap = _mm512_test_epi32_mask(q, _mm512_set1_epi32(1));
    const __mmask16 sineNegative = _mm512_test_epi32_mask(q, _mm512_set1_epi32(2));
    const __mmask16 cosineNegative = _mm512_test_epi32_mask(_mm512_add_epi32(q, _mm512_set1_epi32(1)), _mm512_set1_epi32(2));
    const __m512 signBit = _mm512_set1_ps(-0.0f);
    sine = _mm512_mask_blend_ps(swap, s, c);
    cosine = _mm512_mask_blend_ps(swap, c, s);
    sine = _mm512_mask_xor_ps(sine, sineNegative, sine, signBit);
    cosine = _mm512_mask_xor_ps(cosine, cosineNegative, cosine, signBit);
    // Angles past the reduction's range (or NaN) take the library's values.
    const __mmask16 far = _mm512_cmp_ps_mask(_mm512_abs_ps(a), _mm512_set1_ps(reducedLimit), _CMP_NLE_UQ);
    if (far) {
        alignas(64) float angles[16], sines[16], cosines[16];
        _mm512_store_ps(angles, a), _mm512_store_ps(sines, sine), _mm512_store_ps(cosines, cosine);
        for (int i = 0; i < 16; ++i)
            if (far & (1u << i)) sines[i] = std::sin(angles[i]), cosines[i] = std::cos(angles[i]);
        sine = _mm512_load_ps(sines), cosine = _mm512_load_ps(cosines);
    }
}

// Byte `k` of 16 pixels, as floats.
template <int k>
QUORIN_SWIRL_INLINE __m512 levels16(__m512i pixels) {
    if constexpr (k == 3) return _mm512_cvtepi32_ps(_mm512_srli_epi32(pixels, 24));
    else return _mm512_cvtepi32_ps(_mm512_and_si512(_mm512_srli_epi32(pixels, 8 * k), _mm512_set1_epi32(255)));
}

// Byte `k` of the bilinear mix of 16 pixels' four reads, rounded half up, at its place in the word.
template <int k>
QUORIN_SWIRL_INLINE __m512i mix16(__m512i p00, __m512i p01, __m512i p10, __m512i p11, __m512 tx, __m512 ty) {
    const __m512 a0 = levels16<k>(p00), b0 = levels16<k>(p10);
    const __m512 top = _mm512_fmadd_ps(_mm512_sub_ps(levels16<k>(p01), a0), tx, a0);
    const __m512 bottom = _mm512_fmadd_ps(_mm512_sub_ps(levels16<k>(p11), b0), tx, b0);
    const __m512 v = _mm512_fmadd_ps(_mm512_sub_ps(bottom, top), ty, top);
    return _mm512_slli_epi32(_mm512_cvttps_epi32(_mm512_add_ps(v, _mm512_set1_ps(0.5f))), 8 * k);
}

// The 64-bit words at pixels + reads[0 ... 7] (plain loads: quicker here than a gather).
QUORIN_SWIRL_INLINE __m512i pairs8(const std::uint32_t* pixels, const int* reads) {
    auto two = [pixels, reads](int i) QUORIN_SWIRL_LAMBDA {
        const __m128i first = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(pixels + reads[i]));
        return _mm_castpd_si128(_mm_loadh_pd(_mm_castsi128_pd(first), reinterpret_cast<const double*>(pixels + reads[i + 1])));
    };
    __m512i v = _mm512_castsi128_si512(two(0));
    v = _mm512_inserti64x2(v, two(2), 1);
    v = _mm512_inserti64x2(v, two(4), 2);
    return _mm512_inserti64x2(v, two(6), 3);
}

// Where 16 output pixels of a row read (AVX-512 processors): worked out a
// row ahead of the reads, which are asked for meanwhile. The turned reads
// jump about the input, and waiting for them was half the swirl's time.
struct SwirlReads {
    alignas(64) int at[16];  // the top-left pixel of each one's 2 x 2 block, in 32-bit words
    alignas(64) float tx[16], ty[16];
    __mmask16 active, inside, finite;
};

// The reads of row y's pixels x0 ... x1 - 1 into reads[0 ...], and each
// group's four corner reads asked for (inputs at least 2 x 2).
QUORIN_SWIRL_VECTOR void planSwirlRow(const Swirl& swirl, int y, int x0, int x1, SwirlReads* reads) {
    const Texture2D& in = swirl.in;
    const auto* pixels = reinterpret_cast<const std::uint32_t*>(in.row(0));
    const int wordStride = static_cast<int>((in.row(1) - in.row(0)) / 4);
    const __m512 zero = _mm512_setzero_ps(), half = _mm512_set1_ps(0.5f);
    const __m512 lastX = _mm512_set1_ps(static_cast<float>(in.width() - 1)), lastY = _mm512_set1_ps(static_cast<float>(in.height() - 1));
    const __m512i lastPairX = _mm512_set1_epi32(in.width() - 2), lastPairY = _mm512_set1_epi32(in.height() - 2);
    const __m512 centreX = _mm512_set1_ps(swirl.centre.x), centreY = _mm512_set1_ps(swirl.centre.y);
    const __m512 radius = _mm512_set1_ps(swirl.radius), perRadius = _mm512_set1_ps(swirl.perRadius), turns = _mm512_set1_ps(swirl.turns);
    const float py = static_cast<float>(y) + 0.5f, dyScalar = py - swirl.centre.y;
    const __m512 dy = _mm512_set1_ps(dyScalar), dy2 = _mm512_set1_ps(dyScalar * dyScalar), vpy = _mm512_set1_ps(py);
    const __m512i lane = _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    const __m512i stride = _mm512_set1_epi32(wordStride);
    for (int x = x0; x < x1; x += 16, ++reads) {
        const __mmask16 active = lanesOf(x1 - x);
        const __m512 px = _mm512_add_ps(_mm512_cvtepi32_ps(_mm512_add_epi32(_mm512_set1_epi32(x), lane)), half);
        const __m512 dx = _mm512_sub_ps(px, centreX);
        const __m512 d = _mm512_sqrt_ps(_mm512_fmadd_ps(dx, dx, dy2));
        const __mmask16 inside = _mm512_mask_cmp_ps_mask(active, d, radius, _CMP_LT_OQ);
        reads->active = active, reads->inside = inside;
        if (!inside) continue;  // a copy
        const __m512 percent = _mm512_mul_ps(_mm512_sub_ps(radius, d), perRadius);
        __m512 sine, cosine;
        sinCos16(_mm512_mul_ps(_mm512_mul_ps(percent, percent), turns), sine, cosine);
        __m512 sx = _mm512_fmadd_ps(dx, cosine, _mm512_fnmadd_ps(dy, sine, centreX));
        __m512 sy = _mm512_fmadd_ps(dx, sine, _mm512_fmadd_ps(dy, cosine, centreY));
        sx = _mm512_mask_blend_ps(inside, px, sx), sy = _mm512_mask_blend_ps(inside, vpy, sy);
        // Not finite: transparent black (read at the first pixel meanwhile).
        const __mmask16 finite = _mm512_cmp_ps_mask(_mm512_sub_ps(sx, sx), zero, _CMP_EQ_OQ) &
                                 _mm512_cmp_ps_mask(_mm512_sub_ps(sy, sy), zero, _CMP_EQ_OQ);
        sx = _mm512_mask_blend_ps(finite, half, sx), sy = _mm512_mask_blend_ps(finite, half, sy);
        const __m512 fx = _mm512_min_ps(_mm512_max_ps(_mm512_sub_ps(sx, half), zero), lastX);
        const __m512 fy = _mm512_min_ps(_mm512_max_ps(_mm512_sub_ps(sy, half), zero), lastY);
        const __m512i xa = _mm512_min_epi32(_mm512_cvttps_epi32(fx), lastPairX);
        const __m512i ya = _mm512_min_epi32(_mm512_cvttps_epi32(fy), lastPairY);
        _mm512_store_ps(reads->tx, _mm512_sub_ps(fx, _mm512_cvtepi32_ps(xa)));
        _mm512_store_ps(reads->ty, _mm512_sub_ps(fy, _mm512_cvtepi32_ps(ya)));
        _mm512_store_si512(reads->at, _mm512_add_epi32(_mm512_mullo_epi32(ya, stride), xa));
        reads->finite = finite;
        // Neighbouring pixels read near each other: the group's ends and
        // middle stand for it.
        for (int i : {0, 8, 15}) {
            __builtin_prefetch(pixels + reads->at[i]);
            __builtin_prefetch(pixels + reads->at[i] + wordStride);
        }
    }
}

// Swirl::pixel8 for the pixels x0 ... x1 - 1 of row y from their reads
// (planSwirlRow), 16 at a time. Each pixel's two reads of a row are one
// 64-bit word (the pair always lies in the row).
QUORIN_SWIRL_VECTOR void swirlRows16(const Swirl& swirl, const SwirlReads* reads, std::uint32_t* dst, int y, int x0, int x1) {
    const Texture2D& in = swirl.in;
    const auto* pixels = reinterpret_cast<const std::uint32_t*>(in.row(0));
    const int wordStride = static_cast<int>((in.row(1) - in.row(0)) / 4);
    const std::uint32_t* src = reinterpret_cast<const std::uint32_t*>(in.row(y));
    const __m512i evens = _mm512_setr_epi32(0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30);
    const __m512i odds = _mm512_add_epi32(evens, _mm512_set1_epi32(1));
    for (int x = x0; x < x1; x += 16, ++reads) {
        const __mmask16 active = reads->active;
        if (!reads->inside) {  // a copy
            storeLanes(dst + x, active, _mm512_maskz_loadu_epi32(active, src + x));
            continue;
        }
        const __m512 tx = _mm512_load_ps(reads->tx), ty = _mm512_load_ps(reads->ty);
        // Each row's pairs for pixels 0-7 and 8-15, split into left and right reads.
        const __m512i top0 = pairs8(pixels, reads->at), top1 = pairs8(pixels, reads->at + 8);
        const __m512i bottom0 = pairs8(pixels + wordStride, reads->at), bottom1 = pairs8(pixels + wordStride, reads->at + 8);
        const __m512i p00 = _mm512_permutex2var_epi32(top0, evens, top1), p01 = _mm512_permutex2var_epi32(top0, odds, top1);
        const __m512i p10 = _mm512_permutex2var_epi32(bottom0, evens, bottom1), p11 = _mm512_permutex2var_epi32(bottom0, odds, bottom1);
        __m512i word = _mm512_or_si512(_mm512_or_si512(mix16<0>(p00, p01, p10, p11, tx, ty), mix16<1>(p00, p01, p10, p11, tx, ty)),
                                       mix16<2>(p00, p01, p10, p11, tx, ty));
        // Alpha: where all four reads are opaque the mix is too.
        const __m512i opaque = _mm512_set1_epi32(static_cast<int>(0xff000000u));
        const __m512i alphas = _mm512_and_si512(_mm512_and_si512(p00, p01), _mm512_and_si512(p10, p11));
        if (_mm512_mask_cmpneq_epi32_mask(active, _mm512_and_si512(alphas, opaque), opaque)) word = _mm512_or_si512(word, mix16<3>(p00, p01, p10, p11, tx, ty));
        else word = _mm512_or_si512(word, opaque);
        word = _mm512_maskz_mov_epi32(reads->finite, word);
        storeLanes(dst + x, active, word);
    }
}

const bool swirlVectors = pix::wideVectors();
#else
const bool swirlVectors = false;
struct SwirlReads {};
void planSwirlRow(const Swirl&, int, int, int, SwirlReads*) {}
void swirlRows16(const Swirl&, const SwirlReads*, std::uint32_t*, int, int, int) {}
#endif

// The swirl between 8-bit textures of one size and byte order, in strips
// of columns down the band; other textures take the pixel kernel. Every
// byte is mixed alike, so either byte order takes the same rows.
QUORIN_KERNEL_LOOP QUORIN_KERNEL_FLATTEN void swirlKernel(const gpu::KernelArguments& arguments,
                                                          const gpu::GridRegion& region) {
    const Pass pass(arguments);
    const Texture2D out = pass.texture(0);
    const Swirl swirl(pass);
    if (!sameEightBitFrame(out, swirl.in)) {
        pixelKernel<Swirl>(arguments, region);
        return;
    }
    const auto [x0, x1, y0, y1] = insideOf(out, region);
    const bool vectors = swirlVectors && swirl.in.width() >= 2 && swirl.in.height() >= 2;
    // Each row's reads, worked out while the row above is mixed.
    SwirlReads reads[2][swirlStrip / 16];
    for (int strip = x0; strip < x1; strip += swirlStrip) {
        const int end = std::min(x1, strip + swirlStrip);
        if (vectors) planSwirlRow(swirl, y0, strip, end, reads[y0 & 1]);
        for (int y = y0; y < y1; ++y) {
            auto* dst = reinterpret_cast<std::uint32_t*>(out.row(y));
            if (vectors) {
                if (y + 1 < y1) planSwirlRow(swirl, y + 1, strip, end, reads[(y + 1) & 1]);
                swirlRows16(swirl, reads[y & 1], dst, y, strip, end);
            } else {
                for (int x = strip; x < end; ++x) dst[x] = swirl.pixel8(x, y);
            }
        }
    }
}

// Buffer 0: how close in chroma to the key colour a pixel must be to vanish
// (0 to about 0.7); buffer 1: the width of the soft edge beyond that;
// buffer 2: the key colour. Keyed pixels become transparent; brightness
// does not matter, only chroma, so shadows on a green screen key too.
struct ChromaKey {
    float closeness, smoothing;
    float2 keyChroma;
    static float2 chroma(float3 c) {
        float y = dot(c, {0.2989f, 0.5866f, 0.1145f});
        return {0.7132f * (c.r - y), 0.5647f * (c.b - y)};
    }
    explicit ChromaKey(const Pass& pass)
        : closeness(pass.value<float>(0, 0.4f)),
          smoothing(pass.value<float>(1, 0.1f)),
          keyChroma(chroma(pass.value4(2, {0, 1, 0, 1}).rgb())) {}
    float4 operator()(float4 c) const {
        float2 k = chroma(c.rgb());
        float d = distance(k, keyChroma);
        float keep = smoothing > 0.0f ? smoothstep(closeness, closeness + smoothing, d) : step(closeness, d);
        return {c.rgb(), c.a * keep};
    }
};

}  // namespace

void addStyliseKernels(gpu::KernelRegistry& registry) {
    registry.add("pixellateKernel", pixellateKernel, onFrame({{0, arg::float1}}));
    registry.add("posterizeKernel", pointKernel<Posterize>, onFrame({{0, arg::float1}}));
    registry.add("polarPixellateKernel", polarPixellateKernel, onFrame({{0, arg::float2}, {1, arg::float2}}));
    registry.add("polkaDotKernel", polkaDotKernel, onFrame({{0, arg::float1}, {1, arg::float1}}));
    registry.add("halftoneKernel", halftoneKernel, onFrame({{0, arg::float1}}));
    registry.add("crosshatchKernel", crosshatchKernel, onFrame({{0, arg::float1}, {1, arg::float1}}));
    registry.add("swirlKernel", swirlKernel, onFrame({{0, arg::float2}, {1, arg::float1}, {2, arg::float1}}));
    registry.add("chromaKeyKernel", pointKernel<ChromaKey>, onFrame({{0, arg::float1}, {1, arg::float1}, {2, arg::float4}}));
}

}  // namespace shaders

// The engine behind every look kernel: rows of texture 0 in chunks, each
// chunk widened to one float array per channel, run through the recipe's
// stages one stage at a time, mixed over the input by the strength and
// narrowed back. Lookup images are checked once per band of rows (kind,
// size, format) and small tables are widened to floats then, so the loops
// do plain arithmetic and indexed loads.
#include "shaders/look_engine.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "shaders/color_ops.h"
#include "shaders/look_colour_prefix.h"
#include "shaders/look_colour_table.h"
#include "shaders/texture_access.h"
#include "shaders/vector_intrinsics.h"

// Each stage's loop is a function of its own, compiled once per processor
// class (QUORIN_KERNEL_LOOP) with everything it calls inlined into it
// (flatten): small enough that the compiler inlines and vectorises all of
// it. Helpers and lambdas are inlined into their loop.
#define LOOK_LOOP QUORIN_KERNEL_LOOP __attribute__((flatten))
#define LOOK_INLINE __attribute__((always_inline)) inline
#define LOOK_LAMBDA __attribute__((always_inline))

namespace shaders::look {

namespace {

// A chunk: one float array per channel. Each stage is a call per chunk
// with set-up of its own (constants, tables, a switch on its kind); at 256
// pixels that is a small share of the stage's loop, and the chunk's arrays
// still sit in the first-level cache.
constexpr int chunk = 256;
struct Pixels {
    alignas(64) float r[chunk], g[chunk], b[chunk], a[chunk];
};

// Table reads by computed index (curves, gradient maps, 3D lookups). GCC
// does not emit the processor's gather instructions for these loops; it
// reads each entry on its own, which cost more than the rest of a curves
// stage. Where AVX-512 is there, the reads are gathers of 16 at a time; the
// indices and everything after the reads stay plain loops, so the results
// are the same either way.
#if defined(QUORIN_HAS_WIDE_VECTORS)
#if defined(__clang__)
// Clang's flatten inlines these into the loops' baseline copies too, whose
// back end then cannot lower the 512-bit operations (it stops with "Do not
// know how to split the result of this operator"); one call a chunk is cheap.
#define LOOK_GATHERS __attribute__((target("avx512f"), noinline))
#else
#define LOOK_GATHERS __attribute__((target("avx512f")))
#endif
#define LOOK_WIDE_LAMBDA __attribute__((target("avx512f"), always_inline))
LOOK_GATHERS void gatherAvx512(const void* table, const int* index, int n, void* out) {
    auto* to = static_cast<float*>(out);
    for (int i = 0; i < n; i += 16) {
        const __mmask16 lanes = lanesOf(n - i);
        const __m512i at = _mm512_maskz_loadu_epi32(lanes, index + i);
        const __m512 found = _mm512_mask_i32gather_ps(_mm512_setzero_ps(), lanes, at, table, 4);
        storeLanes(to + i, lanes, found);
    }
}

// out[i] = table[(pixels[i] >> shift) & 0xff]: a 256-entry table held in
// sixteen registers, read by two-register permutes (32 entries each) and a
// select on the byte's top three bits.
LOOK_GATHERS void readByteTableAvx512(const float* table, const std::uint32_t* pixels, int shift, int n, float* out) {
    __m512 t[16];
    for (int k = 0; k < 16; ++k) t[k] = _mm512_loadu_ps(table + 16 * k);
    const __m512i bit5 = _mm512_set1_epi32(32), bit6 = _mm512_set1_epi32(64), bit7 = _mm512_set1_epi32(128);
    for (int i = 0; i < n; i += 16) {
        const __mmask16 lanes = lanesOf(n - i);
        const __m512i at = _mm512_srli_epi32(_mm512_maskz_loadu_epi32(lanes, pixels + i), static_cast<unsigned>(shift));
        const __mmask16 m5 = _mm512_test_epi32_mask(at, bit5), m6 = _mm512_test_epi32_mask(at, bit6),
                        m7 = _mm512_test_epi32_mask(at, bit7);
        __m512 q[8];
        for (int k = 0; k < 8; ++k) q[k] = _mm512_permutex2var_ps(t[2 * k], at, t[2 * k + 1]);
        for (int k = 0; k < 4; ++k) q[k] = _mm512_mask_blend_ps(m5, q[2 * k], q[2 * k + 1]);
        for (int k = 0; k < 2; ++k) q[k] = _mm512_mask_blend_ps(m6, q[2 * k], q[2 * k + 1]);
        const __m512 found = _mm512_mask_blend_ps(m7, q[0], q[1]);
        storeLanes(out + i, lanes, found);
    }
}

// 8-bit texels to channel arrays and back, 16 at a time: GCC's own loops
// interleave and split the bytes with permutes, which cost more than the
// rest of a pass with no stage. Same steps as the plain loops (a level
// times 1/255; clamped to 0...1, NaN to 0, times 255 plus a half, cut), so
// the same values; a multiply-add cuts the same as the multiply and add.
LOOK_GATHERS LOOK_INLINE void storeChannel(float* to, __mmask16 lanes, __m512i texels, int shift) {
    const __m512i level = _mm512_and_si512(_mm512_srlv_epi32(texels, _mm512_set1_epi32(shift)), _mm512_set1_epi32(0xff));
    const __m512 v = _mm512_mul_ps(_mm512_cvtepi32_ps(level), _mm512_set1_ps(1.0f / 255.0f));
    storeLanes(to, lanes, v);
}

LOOK_GATHERS void widenAvx512(const std::uint32_t* texels, int redShift, int n, Pixels& px) {
    for (int i = 0; i < n; i += 16) {
        const __mmask16 lanes = lanesOf(n - i);
        const __m512i t = lanes == 0xffff ? _mm512_loadu_si512(texels + i) : _mm512_maskz_loadu_epi32(lanes, texels + i);
        storeChannel(px.r + i, lanes, t, redShift), storeChannel(px.g + i, lanes, t, 8);
        storeChannel(px.b + i, lanes, t, 16 - redShift), storeChannel(px.a + i, lanes, t, 24);
    }
}

// A channel's levels at `shift`. max(v, 0) gives 0 for NaN (its second
// operand), as the plain loop does.
LOOK_GATHERS LOOK_INLINE __m512i levelsAt(const float* c, __mmask16 lanes, int shift) {
    const __m512 v = _mm512_min_ps(_mm512_max_ps(_mm512_maskz_loadu_ps(lanes, c), _mm512_setzero_ps()), _mm512_set1_ps(1.0f));
    const __m512i level = _mm512_cvttps_epi32(_mm512_fmadd_ps(v, _mm512_set1_ps(255.0f), _mm512_set1_ps(0.5f)));
    return _mm512_sllv_epi32(level, _mm512_set1_epi32(shift));
}

LOOK_GATHERS void narrowAvx512(const Pixels& px, int n, int redShift, std::uint32_t* texels) {
    for (int i = 0; i < n; i += 16) {
        const __mmask16 lanes = lanesOf(n - i);
        const __m512i rb = _mm512_or_si512(levelsAt(px.r + i, lanes, redShift), levelsAt(px.b + i, lanes, 16 - redShift));
        const __m512i ga = _mm512_or_si512(levelsAt(px.g + i, lanes, 8), levelsAt(px.a + i, lanes, 24));
        const __m512i out = _mm512_or_si512(rb, ga);
        storeLanes(texels + i, lanes, out);
    }
}
// A chunk's colours widened into `original` and, where given, `px` too
// (alpha stays in the texels: no stage reads it).
LOOK_GATHERS void widenColoursAvx512(const std::uint32_t* texels, int redShift, int n, Pixels& original, Pixels* px) {
    for (int i = 0; i < n; i += 16) {
        const __mmask16 lanes = lanesOf(n - i);
        const __m512i t = lanes == 0xffff ? _mm512_loadu_si512(texels + i) : _mm512_maskz_loadu_epi32(lanes, texels + i);
        storeChannel(original.r + i, lanes, t, redShift), storeChannel(original.g + i, lanes, t, 8);
        storeChannel(original.b + i, lanes, t, 16 - redShift);
        if (px) {
            storeChannel(px->r + i, lanes, t, redShift), storeChannel(px->g + i, lanes, t, 8);
            storeChannel(px->b + i, lanes, t, 16 - redShift);
        }
    }
}

// The chunk's colours mixed over the input by `strength` (where `mix`
// says) and narrowed, each texel with its input's alpha: the steps of the
// strength's loop in shade() and of narrowAvx512, in one pass.
LOOK_GATHERS void narrowMixedAvx512(const Pixels& px, const Pixels& original, bool mix, float strength,
                                    const std::uint32_t* alphaFrom, int n, int redShift, std::uint32_t* texels) {
    const __m512 s = _mm512_set1_ps(strength);
    const __m512i alpha = _mm512_set1_epi32(static_cast<int>(0xff000000u));
    for (int i = 0; i < n; i += 16) {
        const __mmask16 lanes = lanesOf(n - i);
        auto level = [&](const float* p, const float* o, int shift) LOOK_WIDE_LAMBDA {
            __m512 v = _mm512_maskz_loadu_ps(lanes, p + i);
            if (mix) {
                const __m512 before = _mm512_maskz_loadu_ps(lanes, o + i);
                v = _mm512_fmadd_ps(_mm512_sub_ps(v, before), s, before);
            }
            v = _mm512_min_ps(_mm512_max_ps(v, _mm512_setzero_ps()), _mm512_set1_ps(1.0f));
            const __m512i l = _mm512_cvttps_epi32(_mm512_fmadd_ps(v, _mm512_set1_ps(255.0f), _mm512_set1_ps(0.5f)));
            return _mm512_sllv_epi32(l, _mm512_set1_epi32(shift));
        };
        const __m512i kept = _mm512_and_si512(_mm512_maskz_loadu_epi32(lanes, alphaFrom + i), alpha);
        const __m512i rb = _mm512_or_si512(level(px.r, original.r, redShift), level(px.b, original.b, 16 - redShift));
        const __m512i out = _mm512_or_si512(_mm512_or_si512(rb, level(px.g, original.g, 8)), kept);
        storeLanes(texels + i, lanes, out);
    }
}
const bool hasAvx512 = pix::wideVectors();
#else
void widenColoursAvx512(const std::uint32_t*, int, int, Pixels&, Pixels*) {}
void narrowMixedAvx512(const Pixels&, const Pixels&, bool, float, const std::uint32_t*, int, int, std::uint32_t*) {}
void gatherAvx512(const void*, const int*, int, void*) {}
void readByteTableAvx512(const float*, const std::uint32_t*, int, int, float*) {}
void widenAvx512(const std::uint32_t*, int, int, Pixels&) {}
void narrowAvx512(const Pixels&, int, int, std::uint32_t*) {}
constexpr bool hasAvx512 = false;
#endif

void readByteTable(const float* table, const std::uint32_t* pixels, int shift, int n, float* out) {
    if (hasAvx512) return readByteTableAvx512(table, pixels, shift, n, out);
    for (int i = 0; i < n; ++i) out[i] = table[(pixels[i] >> shift) & 0xffu];
}

// out[i] = table[index[i]] for i < n: 4-byte entries, indices inside the table.
template <class T>
void gather(const T* table, const int* index, int n, T* out) {
    static_assert(sizeof(T) == 4);
    if (hasAvx512) return gatherAvx512(table, index, n, out);
    for (int i = 0; i < n; ++i) out[i] = table[index[i]];
}

// 0...1, and 0 for NaN: positions in tables are worked out from these, so a
// value that is not a number must still land inside the table.
LOOK_INLINE float unit(float v) { return v > 0.0f ? (v < 1.0f ? v : 1.0f) : 0.0f; }

LOOK_INLINE float3 pixelAt(const Pixels& p, int i) { return {p.r[i], p.g[i], p.b[i]}; }
LOOK_INLINE void setPixel(Pixels& p, int i, float3 c) { p.r[i] = c.r, p.g[i] = c.g, p.b[i] = c.b; }

// Applies `f(colour, i)` to every pixel of the chunk.
template <class F>
LOOK_INLINE void eachPixel(Pixels& p, int n, F f) {
    for (int i = 0; i < n; ++i) setPixel(p, i, f(pixelAt(p, i), i));
}

// An 8-bit image read as packed texels; anything else is not an image here.
struct Image8 {
    const std::uint8_t* data = nullptr;
    std::size_t rowBytes = 0;
    int width = 0, height = 0;
    int redShift = 0, blueShift = 16;  // where red and blue sit in a texel

    explicit Image8(const gpu::Texture* t = nullptr) {
        if (!t || t->width() < 1 || t->height() < 1 || t->bytesPerRow() % 4 != 0) return;
        if (t->pixelFormat() != gpu::PixelFormat::rgba32 && t->pixelFormat() != gpu::PixelFormat::bgra32) return;
        data = t->contents();
        rowBytes = t->bytesPerRow();
        width = t->width();
        height = t->height();
        if (t->pixelFormat() == gpu::PixelFormat::bgra32) redShift = 16, blueShift = 0;
    }
    bool valid() const { return data != nullptr; }
    const std::uint32_t* row(int y) const {
        return reinterpret_cast<const std::uint32_t*>(data + static_cast<std::size_t>(y) * rowBytes);
    }
    std::size_t rowTexels() const { return rowBytes / 4; }
    float channel(std::uint32_t texel, int shift) const {
        return static_cast<float>((texel >> shift) & 0xffu) * (1.0f / 255.0f);
    }
    float4 unpack(std::uint32_t t) const {
        return {channel(t, redShift), channel(t, 8), channel(t, blueShift), channel(t, 24)};
    }
    float4 texel(int x, int y) const { return unpack(row(y)[x]); }
};

// The levels of a 3D lookup stored as tiles of red (across) by green
// (down), one tile per blue level: a square of sqrt(n) x sqrt(n) tiles for
// n levels, or a strip of n tiles in a row; with the tiles per row. None
// for any other size.
struct LutLayout {
    int levels = 0, tilesPerRow = 0;
};
LutLayout lutLayout(int w, int h) {
    if (w == h) {
        int n = static_cast<int>(std::lround(std::cbrt(static_cast<double>(w) * w)));
        int tiles = static_cast<int>(std::lround(std::sqrt(static_cast<double>(n))));
        if (n >= 2 && tiles * tiles == n && n * tiles == w) return {n, tiles};
    } else if (h >= 2 && w == h * h) {
        return {h, h};
    }
    return {};
}

// A small table image (curves, gradient maps, radial curves) resampled to
// `entries` floats per row and channel, all rows one after the other. At
// this resolution a lookup takes the nearest entry: one load per channel
// instead of two and a mix, within a quarter of an 8-bit step.
struct Table {
    static constexpr int entries = 1024;
    int height = 0;
    std::vector<float> r, g, b;

    // `radial`: rows by distance, whose count may give the image a 3D
    // lookup strip's shape (256 x 16) and is taken as a table all the same.
    explicit Table(const Image8& image = Image8(), bool radial = false) {
        // A table needs at least two entries per row to interpolate along,
        // and a 3D lookup is not a table: a stage that wants one passes the
        // picture through where a look binds the other.
        if (!image.valid() || image.width < 2 || image.height > 64 ||
            (!radial && lutLayout(image.width, image.height).levels))
            return;
        height = image.height;
        auto size = static_cast<std::size_t>(entries) * static_cast<std::size_t>(height);
        r.resize(size), g.resize(size), b.resize(size);
        const float step = static_cast<float>(image.width - 1) / static_cast<float>(entries - 1);
        for (int y = 0; y < height; ++y)
            for (int e = 0; e < entries; ++e) {
                float u = static_cast<float>(e) * step;
                int x = std::min(static_cast<int>(u), image.width - 2);
                float t = u - static_cast<float>(x);
                float4 c = mix(image.texel(x, y), image.texel(x + 1, y), t);
                auto k = static_cast<std::size_t>(y) * entries + static_cast<std::size_t>(e);
                r[k] = c.r, g[k] = c.g, b[k] = c.b;
            }
    }
    bool valid() const { return height > 0; }

    // Each channel's entries with the next row's beside them (the last row
    // with itself): radial curves read both rows of an entry in one 8-byte
    // load. Channel c, row y, entry e at pairs[2 * ((c * height + y) * entries + e)].
    std::vector<float> rowPairs() const {
        std::vector<float> pairs(r.size() * 6);
        const std::vector<float>* channels[] = {&r, &g, &b};
        std::size_t k = 0;
        for (const auto* channel : channels)
            for (int y = 0; y < height; ++y) {
                const std::size_t row = static_cast<std::size_t>(y) * entries;
                const std::size_t next = static_cast<std::size_t>(std::min(y + 1, height - 1)) * entries;
                for (std::size_t e = 0; e < static_cast<std::size_t>(entries); ++e, k += 2)
                    pairs[k] = (*channel)[row + e], pairs[k + 1] = (*channel)[next + e];
            }
        return pairs;
    }
};

// The entry of a value 0...1, held at the ends. Every value a stage sees is
// finite and small (inputs are 8-bit, parameters from buffers are checked
// when a band begins), so the conversion is exact; clamping the integer
// rather than the float lets the compiler gather the entries in vectors.
LOOK_INLINE int entryOf(float v) {
    int e = static_cast<int>(v * static_cast<float>(Table::entries - 1) + 0.5f);
    return e < 0 ? 0 : (e > Table::entries - 1 ? Table::entries - 1 : e);
}

// A 3D lookup in the tile layout above.
struct Lut {
    Image8 image;
    int levels = 0, tilesPerRow = 1;

    explicit Lut(const Image8& i = Image8()) : image(i) {
        if (!image.valid()) return;
        auto layout = lutLayout(image.width, image.height);
        levels = layout.levels;
        tilesPerRow = std::max(layout.tilesPerRow, 1);
    }
    bool valid() const { return levels > 0; }
};

// The texel index where blue level b's tile starts. Worked out rather than
// read from a table of the levels: a read by computed index in the lookup's
// loop keeps GCC from vectorising it. b and the tiles per row are under 256,
// so the quotient through the reciprocal is exact.
struct SliceStart {
    int tilesPerRow, tileRowTexels, tileWidth;
    float perRow;
    explicit SliceStart(const Lut& lut)
        : tilesPerRow(lut.tilesPerRow),
          tileRowTexels(lut.levels * static_cast<int>(lut.image.rowTexels())),
          tileWidth(lut.levels),
          perRow(1.0f / static_cast<float>(lut.tilesPerRow)) {}
    LOOK_INLINE int operator()(int b) const {
        const int row = static_cast<int>((static_cast<float>(b) + 0.5f) * perRow);
        return row * tileRowTexels + (b - row * tilesPerRow) * tileWidth;
    }
};


// Calls f with the blend function of `mode`, so each mode's loop is
// compiled with its formula inline.
template <class F>
LOOK_INLINE void withBlend(Blend mode, F f) {
    switch (mode) {
    case Blend::normal: return f([](float3, float3 l) LOOK_LAMBDA { return l; });
    case Blend::multiply: return f([](float3 b, float3 l) LOOK_LAMBDA { return blend::multiply(b, l); });
    case Blend::screen: return f([](float3 b, float3 l) LOOK_LAMBDA { return blend::screen(b, l); });
    case Blend::overlay: return f([](float3 b, float3 l) LOOK_LAMBDA { return blend::overlay(b, l); });
    case Blend::softLight: return f([](float3 b, float3 l) LOOK_LAMBDA { return blend::softLightSelect(saturate(b), l); });
    case Blend::hardLight: return f([](float3 b, float3 l) LOOK_LAMBDA { return blend::hardLight(b, l); });
    case Blend::linearBurn: return f([](float3 b, float3 l) LOOK_LAMBDA { return blend::linearBurn(b, l); });
    case Blend::colorBurn: return f([](float3 b, float3 l) LOOK_LAMBDA { return blend::colorBurn(b, l); });
    case Blend::colorDodge: return f([](float3 b, float3 l) LOOK_LAMBDA { return blend::colorDodge(b, l); });
    case Blend::darken: return f([](float3 b, float3 l) LOOK_LAMBDA { return blend::darken(b, l); });
    case Blend::lighten: return f([](float3 b, float3 l) LOOK_LAMBDA { return blend::lighten(b, l); });
    case Blend::add: return f([](float3 b, float3 l) LOOK_LAMBDA { return blend::add(b, l); });
    case Blend::color: return f([](float3 b, float3 l) LOOK_LAMBDA { return blend::color(b, l); });
    case Blend::luminosity: return f([](float3 b, float3 l) LOOK_LAMBDA { return blend::luminosity(b, l); });
    }
}

// The frame: its size (normalised positions are fractions of it) and the
// chunk being worked on.
struct Frame {
    int width = 1, height = 1;
    float invWidth = 1, invHeight = 1;
};

// What one stage needs, worked out once per band.
struct Prepared {
    const Stage* stage = nullptr;
    bool active = true;
    Image8 image;
    Table table;
    std::vector<float> rowPairs;  // radial curves on the wide path: table.rowPairs()
    Lut lut;
    // Layers: the two image rows nearest the current frame row, each
    // stretched across the frame's columns (one array per channel), and how
    // far the frame row lies from the upper towards the lower. A frame row
    // mixes them as it is blended; an image row spans many frame rows, so
    // each is stretched once per band rather than once per frame row.
    struct Line {
        int imageRow = -1;
        std::vector<float> r, g, b, a;
    };
    Line upper, lower;
    float between = 0;
    // The lower line less the upper (worked out once for each pair of image
    // rows, where a frame row took a subtraction a pixel): a frame row's
    // pixel is upper + step x between. Its imageRow is the upper row's, and
    // stepLower the lower row's, it was worked out for.
    Line step;
    int stepLower = -1;
    // Every texel of the image (a layer's or a tile's) is opaque: each pixel
    // mixes by the amount alone, as an alpha of exactly 1 gives.
    bool opaque = false;
    std::vector<float> rowR, rowG, rowB, rowA;  // the image row being stretched
    float uScale = 0, vScale = 0;
    // The band's columns by the pair of image entries they lie between:
    // columns begin...end - 1 take entry k and k + 1 mixed by `fraction`.
    struct Run {
        int begin, end, k, next;
    };
    std::vector<Run> runs;
    std::vector<float> fraction;
    // Tiles: the image column of every frame column, and the tile scale.
    std::vector<int> tileColumn;
    int tileScale = 1;
    const std::uint32_t* tileRow = nullptr;
    // Procedural constants.
    float value = 0;
    float3 colour{};
    float cosine = 1, sine = 0;
};

// A tile shows one texel per this many frame pixels, so grain and textures
// keep their size on the picture at any resolution.
int pixelsPerTexel(int frameHeight) { return std::max(1, (frameHeight + 540) / 1080); }

// Whether every texel of the image has full alpha. Each band of every frame
// asks, so a row is one pass of ands the compiler vectorises, not a test a
// texel.
LOOK_LOOP bool everyTexelOpaque(const Image8& image) {
    for (int y = 0; y < image.height; ++y) {
        const std::uint32_t* row = image.row(y);
        std::uint32_t all = 0xffffffffu;
        for (int x = 0; x < image.width; ++x) all &= row[x];
        if ((all >> 24) != 0xffu) return false;
    }
    return true;
}

// Splits columns x0...x1 - 1 into runs between image entries: column x
// takes the entry at u = (x + 0.5) * scale - 0.5, held at both ends.
void planStretch(Prepared& p, int width, float scale, int x0, int x1) {
    p.fraction.assign(static_cast<std::size_t>(std::max(x1, 0)), 0.0f);
    for (int x = x0; x < x1;) {
        float u = (static_cast<float>(x) + 0.5f) * scale - 0.5f;
        int k = u <= 0.0f ? 0 : std::min(static_cast<int>(u), width - 1);
        bool held = u <= 0.0f || k == width - 1;
        int end = x;
        while (end < x1) {
            float v = (static_cast<float>(end) + 0.5f) * scale - 0.5f;
            int kv = v <= 0.0f ? 0 : std::min(static_cast<int>(v), width - 1);
            bool heldV = v <= 0.0f || kv == width - 1;
            if (kv != k || heldV != held) break;
            p.fraction[static_cast<std::size_t>(end)] = held ? 0.0f : v - static_cast<float>(k);
            ++end;
        }
        p.runs.push_back({x, end, k, held ? k : k + 1});
        x = end;
    }
}

Prepared prepare(const Stage& s, const gpu::KernelArguments& arguments, const Frame& frame, int x0, int x1) {
    Prepared p;
    p.stage = &s;
    const gpu::Texture* bound = s.texture == noTexture ? nullptr : arguments.texture(s.texture);
    switch (s.op) {
    case Op::lut3d:
        p.lut = Lut(Image8(bound));
        p.active = p.lut.valid();
        break;
    case Op::curves:
    case Op::gradientMap:
    case Op::radialCurves:
        p.table = Table(Image8(bound), s.op == Op::radialCurves);
        p.active = p.table.valid();
        if (p.active && s.op == Op::radialCurves && hasAvx512) p.rowPairs = p.table.rowPairs();
        break;
    case Op::layer:
        p.image = Image8(bound);
        p.active = p.image.valid();
        if (p.active) {
            auto w = static_cast<std::size_t>(p.image.width);
            p.rowR.resize(w), p.rowG.resize(w), p.rowB.resize(w), p.rowA.resize(w);
            auto columns = static_cast<std::size_t>(frame.width);
            for (auto* line : {&p.upper, &p.lower, &p.step})
                line->r.resize(columns), line->g.resize(columns), line->b.resize(columns), line->a.resize(columns);
            p.opaque = everyTexelOpaque(p.image);
            p.uScale = static_cast<float>(p.image.width) * frame.invWidth;
            p.vScale = static_cast<float>(p.image.height) * frame.invHeight;
            planStretch(p, p.image.width, p.uScale, x0, x1);
        }
        break;
    case Op::tile:
        p.image = Image8(bound);
        p.active = p.image.valid();
        if (p.active) {
            p.opaque = everyTexelOpaque(p.image);
            p.tileScale = pixelsPerTexel(frame.height);
            p.tileColumn.resize(static_cast<std::size_t>(frame.width));
            for (int x = 0; x < frame.width; ++x) p.tileColumn[static_cast<std::size_t>(x)] = (x / p.tileScale) % p.image.width;
        }
        break;
    case Op::exposure: p.value = std::exp2(s.p0); break;
    case Op::mono: {
        p.colour = s.colour1;
        if (s.buffer != noBuffer) {
            // The taking filter: neutral at 0, red at 1, blue at -1.
            float f = clamp(Pass(arguments).value<float>(s.buffer), -1.0f, 1.0f);
            if (!std::isfinite(f)) f = 0;
            constexpr float3 red{0.60f, 0.34f, 0.06f}, blue{0.06f, 0.34f, 0.60f};
            p.colour = f >= 0 ? mix(s.colour1, red, f) : mix(s.colour1, blue, -f);
        }
        break;
    }
    case Op::hueRotate: {
        float radians = s.buffer != noBuffer ? Pass(arguments).value<float>(s.buffer) * s.p1 : s.p0 * (3.14159265f / 180.0f);
        if (!std::isfinite(radians)) radians = 0;
        p.cosine = std::cos(radians), p.sine = std::sin(radians);
        // The key's direction in the chroma plane; none turns every hue.
        float3 key = s.colour1;
        float i = 0.596f * key.r - 0.274f * key.g - 0.322f * key.b, q = 0.211f * key.r - 0.523f * key.g + 0.312f * key.b;
        float length = std::sqrt(i * i + q * q);
        p.colour = length > 1e-4f ? float3(i / length, q / length, 1.0f) : float3(0.0f);
        break;
    }
    case Op::baseTone: {
        // A tone that is not a colour (not finite, far outside 0...1) would
        // carry into every later stage: the stock's own tone stands in.
        float3 tone = Pass(arguments).value4(s.buffer, float4{0.7f, 0.6f, 0.5f, 1.0f}).rgb();
        bool usable = std::isfinite(tone.r + tone.g + tone.b) && minComponent(tone) >= -1.0f && maxComponent(tone) <= 2.0f;
        p.colour = usable ? tone : float3(0.7f, 0.6f, 0.5f);
        break;
    }
    case Op::grain: p.tileScale = pixelsPerTexel(frame.height); break;
    default: break;
    }
    return p;
}

// Stretches image row `y` over the band's columns into `line`, run by run.
LOOK_LOOP void stretchRow(Prepared& p, int y, Prepared::Line& line) {
    line.imageRow = y;
    const std::uint32_t* texels = p.image.row(y);
    for (int x = 0; x < p.image.width; ++x) {
        float4 c = p.image.unpack(texels[x]);
        auto k = static_cast<std::size_t>(x);
        p.rowR[k] = c.r, p.rowG[k] = c.g, p.rowB[k] = c.b, p.rowA[k] = c.a;
    }
    const float *r = p.rowR.data(), *g = p.rowG.data(), *b = p.rowB.data(), *a = p.rowA.data();
    float *lr = line.r.data(), *lg = line.g.data(), *lb = line.b.data(), *la = line.a.data();
    const float* fraction = p.fraction.data();
    for (const auto& run : p.runs) {
        const int k = run.k, next = run.next;
        const float r0 = r[k], rs = r[next] - r0, g0 = g[k], gs = g[next] - g0;
        const float b0 = b[k], bs = b[next] - b0, a0 = a[k], as = a[next] - a0;
        for (int x = run.begin; x < run.end; ++x) {
            float t = fraction[x];
            lr[x] = r0 + rs * t, lg[x] = g0 + gs * t, lb[x] = b0 + bs * t, la[x] = a0 + as * t;
        }
    }
}

// The step from the upper line to the lower over the band's columns.
LOOK_LOOP void takeStep(Prepared& p) {
    p.step.imageRow = p.upper.imageRow, p.stepLower = p.lower.imageRow;
    if (p.runs.empty()) return;
    const auto x0 = static_cast<std::size_t>(p.runs.front().begin), x1 = static_cast<std::size_t>(p.runs.back().end);
    auto difference = [&](const std::vector<float>& upper, const std::vector<float>& lower, std::vector<float>& step) {
        for (std::size_t x = x0; x < x1; ++x) step[x] = lower[x] - upper[x];
    };
    difference(p.upper.r, p.lower.r, p.step.r), difference(p.upper.g, p.lower.g, p.step.g);
    difference(p.upper.b, p.lower.b, p.step.b), difference(p.upper.a, p.lower.a, p.step.a);
}

// Layers follow the frame row: the image's two nearest rows, stretched
// (kept from the row before where they are the same). Tiles pick their row.
LOOK_INLINE void prepareRow(Prepared& p, int y) {
    if (!p.active) return;
    if (p.stage->op == Op::tile) {
        p.tileRow = p.image.row((y / p.tileScale) % p.image.height);
        return;
    }
    if (p.stage->op != Op::layer) return;
    float v = clamp((static_cast<float>(y) + 0.5f) * p.vScale - 0.5f, 0.0f, static_cast<float>(p.image.height - 1));
    int y0 = static_cast<int>(v), y1 = std::min(y0 + 1, p.image.height - 1);
    p.between = v - static_cast<float>(y0);
    if (p.upper.imageRow != y0) {
        if (p.lower.imageRow == y0)
            std::swap(p.upper, p.lower);
        else
            stretchRow(p, y0, p.upper);
    }
    if (p.lower.imageRow != y1) stretchRow(p, y1, p.lower);
    if (p.step.imageRow != y0 || p.stepLower != y1) takeStep(p);
}

// --- The stages over one chunk: pixels x0 ... x0 + n - 1 of row y.

// Stages that read float tables fetch into arrays of their own first: the
// compiler can then tell the fetches (gathers) from the picture's arrays
// and vectorise both loops.
struct Fetched {
    alignas(64) float r[chunk];
    alignas(64) float g[chunk];
    alignas(64) float b[chunk];
    alignas(64) float a[chunk];
};

// Table indices for a chunk, one array per channel.
struct Indices {
    alignas(64) int r[chunk];
    alignas(64) int g[chunk];
    alignas(64) int b[chunk];
    alignas(64) int a[chunk];
};

LOOK_INLINE void entriesOf(const float* v, int n, int* at) {
    for (int i = 0; i < n; ++i) at[i] = entryOf(v[i]);
}


// The 3D lookup 16 pixels at a time: each pixel's tetrahedron, its four
// corners' gathers and the weighted sums stay in registers, where the
// plain loop below goes through arrays between its steps (which cost more
// than the gathers). The same steps in the same order as that loop.
#if defined(QUORIN_HAS_WIDE_VECTORS)
LOOK_GATHERS void applyLutAvx512(const Lut& lut, float amount, Pixels& px, int n) {
    const __m512 one = _mm512_set1_ps(1.0f), zero = _mm512_setzero_ps();
    const __m512 scale = _mm512_set1_ps(static_cast<float>(lut.levels - 1)), half = _mm512_set1_ps(0.5f);
    const __m512 perRow = _mm512_set1_ps(1.0f / static_cast<float>(lut.tilesPerRow));
    const __m512 toUnit = _mm512_set1_ps(1.0f / 255.0f), strength = _mm512_set1_ps(amount);
    const __m512i lastCell = _mm512_set1_epi32(lut.levels - 2), byte = _mm512_set1_epi32(0xff);
    const auto rowTexels = static_cast<int>(lut.image.rowTexels());
    const __m512i rowStep = _mm512_set1_epi32(rowTexels), tiles = _mm512_set1_epi32(lut.tilesPerRow);
    const __m512i tileRow = _mm512_set1_epi32(lut.levels * rowTexels), tileWidth = _mm512_set1_epi32(lut.levels);
    const __m512i redShift = _mm512_set1_epi32(lut.image.redShift), greenShift = _mm512_set1_epi32(8);
    const __m512i blueShift = _mm512_set1_epi32(lut.image.blueShift), unitStep = _mm512_set1_epi32(1);
    const std::uint32_t* texels = lut.image.row(0);
    auto sliceStart = [&](__m512i b) LOOK_WIDE_LAMBDA {
        const __m512i row = _mm512_cvttps_epi32(_mm512_mul_ps(_mm512_add_ps(_mm512_cvtepi32_ps(b), half), perRow));
        return _mm512_add_epi32(_mm512_mullo_epi32(row, tileRow),
                                _mm512_mullo_epi32(_mm512_sub_epi32(b, _mm512_mullo_epi32(row, tiles)), tileWidth));
    };
    // Position in the cube along one axis: the cell and how far into it.
    auto cellOf = [&](__m512 v, __m512& fraction) LOOK_WIDE_LAMBDA {
        const __m512 at = _mm512_mul_ps(_mm512_min_ps(_mm512_max_ps(v, zero), one), scale);
        const __m512i cell = _mm512_min_epi32(_mm512_cvttps_epi32(at), lastCell);
        fraction = _mm512_sub_ps(at, _mm512_cvtepi32_ps(cell));
        return cell;
    };
    auto order = [](__m512& a, __m512& b, __m512i& da, __m512i& db) LOOK_WIDE_LAMBDA {
        const __mmask16 swap = _mm512_cmp_ps_mask(a, b, _CMP_LT_OQ);
        const __m512 fa = _mm512_mask_blend_ps(swap, a, b), fb = _mm512_mask_blend_ps(swap, b, a);
        const __m512i ia = _mm512_mask_blend_epi32(swap, da, db), ib = _mm512_mask_blend_epi32(swap, db, da);
        a = fa, b = fb, da = ia, db = ib;
    };
    for (int i = 0; i < n; i += 16) {
        const __mmask16 lanes = lanesOf(n - i);
        const __m512 r = _mm512_maskz_loadu_ps(lanes, px.r + i), g = _mm512_maskz_loadu_ps(lanes, px.g + i),
                     b = _mm512_maskz_loadu_ps(lanes, px.b + i);
        __m512 fr, fg, fb;
        const __m512i ri = cellOf(r, fr), gi = cellOf(g, fg), bi = cellOf(b, fb);
        const __m512i slice = sliceStart(bi);
        const __m512i base = _mm512_add_epi32(_mm512_add_epi32(slice, _mm512_mullo_epi32(gi, rowStep)), ri);
        const __m512i db = _mm512_sub_epi32(sliceStart(_mm512_add_epi32(bi, unitStep)), slice);
        __m512 f1 = fr, f2 = fg, f3 = fb;
        __m512i d1 = unitStep, d2 = rowStep, d3 = db;
        order(f1, f2, d1, d2);
        order(f2, f3, d2, d3);
        order(f1, f2, d1, d2);
        const __m512i c1 = _mm512_add_epi32(base, d1), c2 = _mm512_add_epi32(c1, d2);
        const __m512i c3 = _mm512_add_epi32(_mm512_add_epi32(base, unitStep), _mm512_add_epi32(rowStep, db));
        const __m512 w0 = _mm512_sub_ps(one, f1), w1 = _mm512_sub_ps(f1, f2), w2 = _mm512_sub_ps(f2, f3), w3 = f3;
        const __m512i zeros = _mm512_setzero_si512();
        const __m512i t0 = _mm512_mask_i32gather_epi32(zeros, lanes, base, texels, 4);
        const __m512i t1 = _mm512_mask_i32gather_epi32(zeros, lanes, c1, texels, 4);
        const __m512i t2 = _mm512_mask_i32gather_epi32(zeros, lanes, c2, texels, 4);
        const __m512i t3 = _mm512_mask_i32gather_epi32(zeros, lanes, c3, texels, 4);
        auto channel = [&](__m512i t, __m512i shift) LOOK_WIDE_LAMBDA {
            return _mm512_cvtepi32_ps(_mm512_and_si512(_mm512_srlv_epi32(t, shift), byte));
        };
        auto blended = [&](__m512 v, __m512i shift, float* to) LOOK_WIDE_LAMBDA {
            __m512 sum = _mm512_mul_ps(w0, channel(t0, shift));
            sum = _mm512_fmadd_ps(w1, channel(t1, shift), sum);
            sum = _mm512_fmadd_ps(w2, channel(t2, shift), sum);
            sum = _mm512_fmadd_ps(w3, channel(t3, shift), sum);
            const __m512 looked = _mm512_mul_ps(sum, toUnit);
            storeLanes(to, lanes, _mm512_fmadd_ps(_mm512_sub_ps(looked, v), strength, v));
        };
        blended(r, redShift, px.r + i), blended(g, greenShift, px.g + i), blended(b, blueShift, px.b + i);
    }
}
#else
void applyLutAvx512(const Lut&, float, Pixels&, int) {}
#endif

LOOK_LOOP void applyLut(const Prepared& p, Pixels& px, int n) {
    if (hasAvx512) return applyLutAvx512(p.lut, p.stage->amount, px, n);
    const Lut& lut = p.lut;
    const int levels = lut.levels;
    const float scale = static_cast<float>(levels - 1);
    const auto rowTexels = static_cast<int>(lut.image.rowTexels());
    const std::uint32_t* texels = lut.image.row(0);
    const SliceStart sliceStart(lut);
    const int rs = lut.image.redShift, bs = lut.image.blueShift;
    const float amount = p.stage->amount;
    // Each pixel's tetrahedron: its four corners (texel indices) and their
    // weights; then the corners' texels; then the weighted sums.
    Indices corner;
    Fetched weight;
    alignas(64) float lastWeight[chunk];
    for (int i = 0; i < n; ++i) {
        float fr = unit(px.r[i]) * scale, fg = unit(px.g[i]) * scale, fb = unit(px.b[i]) * scale;
        int ri = std::min(static_cast<int>(fr), levels - 2);
        int gi = std::min(static_cast<int>(fg), levels - 2);
        int bi = std::min(static_cast<int>(fb), levels - 2);
        fr -= static_cast<float>(ri), fg -= static_cast<float>(gi), fb -= static_cast<float>(bi);
        const int slice = sliceStart(bi);
        int base = slice + gi * rowTexels + ri;
        // Steps along each axis, walked in order of the fractions.
        int dr = 1, dg = rowTexels, db = sliceStart(bi + 1) - slice;
        float f1 = fr, f2 = fg, f3 = fb;
        int d1 = dr, d2 = dg, d3 = db;
        // Sorted by selects rather than branches, so the loop vectorises.
        auto order = [](float& a, float& b, int& da, int& db) LOOK_LAMBDA {
            const bool swap = a < b;
            const float fa = swap ? b : a, fb = swap ? a : b;
            const int ia = swap ? db : da, ib = swap ? da : db;
            a = fa, b = fb, da = ia, db = ib;
        };
        order(f1, f2, d1, d2);
        order(f2, f3, d2, d3);
        order(f1, f2, d1, d2);
        corner.r[i] = base, corner.g[i] = base + d1, corner.b[i] = base + d1 + d2;
        corner.a[i] = base + dr + dg + db;
        weight.r[i] = 1.0f - f1, weight.g[i] = f1 - f2, weight.b[i] = f2 - f3, lastWeight[i] = f3;
    }
    alignas(64) std::uint32_t t[4][chunk];
    gather(texels, corner.r, n, t[0]), gather(texels, corner.g, n, t[1]);
    gather(texels, corner.b, n, t[2]), gather(texels, corner.a, n, t[3]);
    for (int i = 0; i < n; ++i) {
        const std::uint32_t t0 = t[0][i], t1 = t[1][i], t2 = t[2][i], t3 = t[3][i];
        const float w0 = weight.r[i], w1 = weight.g[i], w2 = weight.b[i], w3 = lastWeight[i];
        auto ch = [](std::uint32_t t, int shift) LOOK_LAMBDA { return static_cast<float>((t >> shift) & 0xffu); };
        constexpr float k = 1.0f / 255.0f;
        float lr = (w0 * ch(t0, rs) + w1 * ch(t1, rs) + w2 * ch(t2, rs) + w3 * ch(t3, rs)) * k;
        float lg = (w0 * ch(t0, 8) + w1 * ch(t1, 8) + w2 * ch(t2, 8) + w3 * ch(t3, 8)) * k;
        float lb = (w0 * ch(t0, bs) + w1 * ch(t1, bs) + w2 * ch(t2, bs) + w3 * ch(t3, bs)) * k;
        px.r[i] += (lr - px.r[i]) * amount;
        px.g[i] += (lg - px.g[i]) * amount;
        px.b[i] += (lb - px.b[i]) * amount;
    }
}

// Mixes the colours r, g, b over the chunk through the stage's blend, by
// its amount (times `alpha` where given).
LOOK_LOOP void blendOver(const Stage& s, Pixels& px, int n, const float* r, const float* g, const float* b,
                         const float* alpha) {
    const float amount = s.amount;
    withBlend(s.blend, [&](auto blendWith) LOOK_LAMBDA {
        if (alpha) {
            eachPixel(px, n, [&](float3 c, int i) LOOK_LAMBDA {
                return mix(c, blendWith(c, float3(r[i], g[i], b[i])), amount * alpha[i]);
            });
        } else {
            eachPixel(px, n, [&](float3 c, int i) LOOK_LAMBDA {
                return mix(c, blendWith(c, float3(r[i], g[i], b[i])), amount);
            });
        }
    });
}

LOOK_INLINE void blendFetched(const Stage& s, Pixels& px, int n, const Fetched& f, bool withAlpha) {
    blendOver(s, px, n, f.r, f.g, f.b, withAlpha ? f.a : nullptr);
}

LOOK_LOOP void applyCurves(const Prepared& p, Pixels& px, int n) {
    const Table& t = p.table;
    const float *tr = t.r.data(), *tg = t.g.data(), *tb = t.b.data();
    Fetched f;
    Indices at;
    entriesOf(px.r, n, at.r), entriesOf(px.g, n, at.g), entriesOf(px.b, n, at.b);
    gather(tr, at.r, n, f.r), gather(tg, at.g, n, f.g), gather(tb, at.b, n, f.b);
    const float amount = p.stage->amount;
    eachPixel(px, n, [&](float3 c, int i) LOOK_LAMBDA { return mix(c, float3(f.r[i], f.g[i], f.b[i]), amount); });
}

// Radial curves 16 pixels at a time: GCC reads the plain loop's six table
// entries a pixel one by one; here they are gathers, and the distance,
// rows and mixes stay in registers. The same steps as that loop.
#if defined(QUORIN_HAS_WIDE_VECTORS)
LOOK_GATHERS void applyRadialCurvesAvx512(const Table& t, const float* rowPairs, float amount, Pixels& px, int n,
                                          int x0, int y, const Frame& frame) {
    const std::size_t channelPairs = 2 * static_cast<std::size_t>(t.height) * Table::entries;
    const float *tr = rowPairs, *tg = rowPairs + channelPairs, *tb = rowPairs + 2 * channelPairs;
    // Pairs of 8 pixels to the two rows' values of 16: evens and odds.
    const __m512i evens = _mm512_setr_epi32(0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30);
    const __m512i odds = _mm512_add_epi32(evens, _mm512_set1_epi32(1));
    const float dv = (static_cast<float>(y) + 0.5f) * frame.invHeight - 0.5f;
    const __m512 dvSquared = _mm512_set1_ps(dv * dv), half = _mm512_set1_ps(0.5f), two = _mm512_set1_ps(2.0f);
    const __m512 invWidth = _mm512_set1_ps(frame.invWidth), lastRow = _mm512_set1_ps(static_cast<float>(t.height - 1));
    const __m512 one = _mm512_set1_ps(1.0f), strength = _mm512_set1_ps(amount);
    const __m512 lastEntry = _mm512_set1_ps(static_cast<float>(Table::entries - 1));
    const __m512i secondLastRow = _mm512_set1_epi32(std::max(t.height - 2, 0));
    const __m512i entries = _mm512_set1_epi32(Table::entries);
    const __m512i zero = _mm512_setzero_si512(), maxEntry = _mm512_set1_epi32(Table::entries - 1);
    const __m512 steps = _mm512_setr_ps(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    for (int i = 0; i < n; i += 16) {
        const __mmask16 lanes = lanesOf(n - i);
        const __m512 x = _mm512_add_ps(_mm512_set1_ps(static_cast<float>(x0 + i)), steps);
        const __m512 du = _mm512_sub_ps(_mm512_mul_ps(_mm512_add_ps(x, half), invWidth), half);
        const __m512 distance = _mm512_sqrt_ps(_mm512_mul_ps(_mm512_fmadd_ps(du, du, dvSquared), two));
        const __m512 rowAt = _mm512_mul_ps(distance, lastRow);
        const __m512i r0 = _mm512_min_epi32(_mm512_max_epi32(_mm512_cvttps_epi32(rowAt), zero), secondLastRow);
        const __m512 rt = _mm512_min_ps(_mm512_sub_ps(rowAt, _mm512_cvtepi32_ps(r0)), one);
        const __m512i top = _mm512_mullo_epi32(r0, entries);
        auto curve = [&](const float* channel, float* values) LOOK_WIDE_LAMBDA {
            const __m512 v = _mm512_maskz_loadu_ps(lanes, values + i);
            const __m512i e = _mm512_min_epi32(
                _mm512_max_epi32(_mm512_cvttps_epi32(_mm512_fmadd_ps(v, lastEntry, half)), zero), maxEntry);
            // Row r0's entry and row r1's (r0 + 1, or r0 itself in a
            // one-row table, as rowPairs holds them) in one 8-byte read.
            const __m512i at = _mm512_add_epi32(top, e);
            const auto low = static_cast<__mmask8>(lanes), high = static_cast<__mmask8>(lanes >> 8);
            const __m512 first = _mm512_castpd_ps(
                _mm512_mask_i32gather_pd(_mm512_setzero_pd(), low, _mm512_castsi512_si256(at), channel, 8));
            const __m512 second = _mm512_castpd_ps(
                _mm512_mask_i32gather_pd(_mm512_setzero_pd(), high, _mm512_extracti64x4_epi64(at, 1), channel, 8));
            const __m512 upper = _mm512_permutex2var_ps(first, evens, second);
            const __m512 lower = _mm512_permutex2var_ps(first, odds, second);
            const __m512 curved = _mm512_fmadd_ps(_mm512_sub_ps(lower, upper), rt, upper);
            storeLanes(values + i, lanes, _mm512_fmadd_ps(_mm512_sub_ps(curved, v), strength, v));
        };
        curve(tr, px.r), curve(tg, px.g), curve(tb, px.b);
    }
}
#else
void applyRadialCurvesAvx512(const Table&, const float*, float, Pixels&, int, int, int, const Frame&) {}
#endif

LOOK_LOOP void applyRadialCurves(const Prepared& p, Pixels& px, int n, int x0, int y, const Frame& frame) {
    if (hasAvx512) return applyRadialCurvesAvx512(p.table, p.rowPairs.data(), p.stage->amount, px, n, x0, y, frame);
    const Table& t = p.table;
    const float *tr = t.r.data(), *tg = t.g.data(), *tb = t.b.data();
    const float v = (static_cast<float>(y) + 0.5f) * frame.invHeight;
    const auto lastRow = static_cast<float>(t.height - 1);
    const int secondLastRow = std::max(t.height - 2, 0);
    Fetched f;
    for (int i = 0; i < n; ++i) {
        // The distance is finite and at most about 1; the row is clamped as
        // an integer (see entryOf).
        float rowAt = centreDistance((static_cast<float>(x0 + i) + 0.5f) * frame.invWidth, v) * lastRow;
        int r0 = static_cast<int>(rowAt);
        r0 = r0 < 0 ? 0 : (r0 > secondLastRow ? secondLastRow : r0);
        int r1 = std::min(r0 + 1, t.height - 1);
        float rt = std::min(rowAt - static_cast<float>(r0), 1.0f);
        const int top = r0 * Table::entries, bottom = r1 * Table::entries;
        auto sample = [&](const float* channel, float value) LOOK_LAMBDA {
            int e = entryOf(value);
            return channel[top + e] + (channel[bottom + e] - channel[top + e]) * rt;
        };
        f.r[i] = sample(tr, px.r[i]);
        f.g[i] = sample(tg, px.g[i]);
        f.b[i] = sample(tb, px.b[i]);
    }
    const float amount = p.stage->amount;
    eachPixel(px, n, [&](float3 c, int i) LOOK_LAMBDA { return mix(c, float3(f.r[i], f.g[i], f.b[i]), amount); });
}

LOOK_LOOP void applyGradientMap(const Prepared& p, Pixels& px, int n) {
    const Table& t = p.table;
    const float *tr = t.r.data(), *tg = t.g.data(), *tb = t.b.data();
    Fetched f;
    Indices at;
    for (int i = 0; i < n; ++i) at.r[i] = entryOf(luminance({px.r[i], px.g[i], px.b[i]}));
    gather(tr, at.r, n, f.r), gather(tg, at.r, n, f.g), gather(tb, at.r, n, f.b);
    blendFetched(*p.stage, px, n, f, false);
}

LOOK_LOOP void applyLayer(const Prepared& p, Pixels& px, int n, int x0) {
    const float *ur = p.upper.r.data() + x0, *ug = p.upper.g.data() + x0, *ub = p.upper.b.data() + x0,
                *ua = p.upper.a.data() + x0;
    const float *sr = p.step.r.data() + x0, *sg = p.step.g.data() + x0, *sb = p.step.b.data() + x0,
                *sa = p.step.a.data() + x0;
    const float t = p.between, amount = p.stage->amount;
    // The frame row's layer pixel, mixed from the two image rows, straight
    // into the blend.
    withBlend(p.stage->blend, [&](auto blendWith) LOOK_LAMBDA {
        auto layerAt = [&](int i) LOOK_LAMBDA { return float3(ur[i] + sr[i] * t, ug[i] + sg[i] * t, ub[i] + sb[i] * t); };
        if (p.opaque)
            return eachPixel(px, n, [&](float3 c, int i) LOOK_LAMBDA { return mix(c, blendWith(c, layerAt(i)), amount); });
        eachPixel(px, n, [&](float3 c, int i) LOOK_LAMBDA {
            return mix(c, blendWith(c, layerAt(i)), amount * (ua[i] + sa[i] * t));
        });
    });
}

LOOK_LOOP void applyTile(const Prepared& p, Pixels& px, int n, int x0) {
    const int rs = p.image.redShift, bs = p.image.blueShift;
    alignas(64) std::uint32_t texels[chunk];
    gather(p.tileRow, p.tileColumn.data() + x0, n, texels);
    Fetched f;
    for (int i = 0; i < n; ++i) {
        f.r[i] = p.image.channel(texels[i], rs), f.g[i] = p.image.channel(texels[i], 8);
        f.b[i] = p.image.channel(texels[i], bs);
    }
    if (p.opaque) return blendFetched(*p.stage, px, n, f, false);
    for (int i = 0; i < n; ++i) f.a[i] = p.image.channel(texels[i], 24);
    blendFetched(*p.stage, px, n, f, true);
}

LOOK_LOOP void applyGrain(const Prepared& p, Pixels& px, const Pixels& original, int n, int x0, int y) {
    const float amount = p.stage->amount, chroma = p.stage->p0;
    const auto gy = static_cast<std::uint32_t>(y / p.tileScale);
    const float perTexel = 1.0f / static_cast<float>(p.tileScale);
    eachPixel(px, n, [&](float3 c, int i) LOOK_LAMBDA {
        // Seeded by the frame's own pixel, so the grain moves with the picture.
        auto seed = static_cast<std::uint32_t>(original.r[i] * 255.0f) |
                    static_cast<std::uint32_t>(original.g[i] * 255.0f) << 8 |
                    static_cast<std::uint32_t>(original.b[i] * 255.0f) << 16;
        auto gx = static_cast<std::uint32_t>(static_cast<float>(x0 + i) * perTexel);
        float w = grainWeight(luminance(c)) * amount;
        float g = grainNoise(gx, gy, seed) * w;
        float3 out = c + g;
        if (chroma > 0.0f) {
            out.r += grainNoise(gx, gy, seed ^ 0x9e3779b9u) * w * chroma;
            out.b += grainNoise(gx, gy, seed ^ 0x7f4a7c15u) * w * chroma;
        }
        return out;
    });
}

LOOK_LOOP void applyProcedural(const Prepared& p, Pixels& px, int n, int x0, int y, const Frame& f) {
    // Copies: the loops then need not read them again after every store to
    // the pixels (which, as floats, the compiler could not tell apart).
    const Stage s = *p.stage;
    const float value = p.value, cosine = p.cosine, sine = p.sine;
    const float3 colour = p.colour;
    switch (s.op) {
    case Op::exposure: return eachPixel(px, n, [&](float3 c, int) LOOK_LAMBDA { return c * value; });
    case Op::contrast: return eachPixel(px, n, [&](float3 c, int) LOOK_LAMBDA { return (c - s.p1) * s.p0 + s.p1; });
    case Op::sCurve:
        return eachPixel(px, n, [&](float3 c, int) LOOK_LAMBDA {
            float3 v = saturate(c);
            return c + (v * v * (3.0f - 2.0f * v) - v) * s.p0;
        });
    case Op::saturation: return eachPixel(px, n, [&](float3 c, int) LOOK_LAMBDA { return adjustSaturation(c, s.p0); });
    case Op::vibrance:
        return eachPixel(px, n, [&](float3 c, int) LOOK_LAMBDA {
            float spare = 1.0f - saturate(maxComponent(c) - minComponent(c));
            return adjustSaturation(c, 1.0f + s.p0 * spare);
        });
    case Op::temperature: return eachPixel(px, n, [&](float3 c, int) LOOK_LAMBDA { return warm(c, s.p0, s.p1); });
    case Op::splitTone:
        return eachPixel(px, n, [&](float3 c, int) LOOK_LAMBDA { return splitTone(c, s.colour1, s.colour2, s.amount, s.p0); });
    case Op::fade: return eachPixel(px, n, [&](float3 c, int) LOOK_LAMBDA { return liftBlacks(c, s.colour1 * s.amount); });
    case Op::wash:
        return withBlend(s.blend, [&](auto blendWith) LOOK_LAMBDA {
            eachPixel(px, n, [&](float3 c, int) LOOK_LAMBDA { return mix(c, blendWith(c, s.colour1), s.amount); });
        });
    case Op::mono: return eachPixel(px, n, [&](float3 c, int) LOOK_LAMBDA { return float3(dot(c, colour)); });
    case Op::vignette: {
        const float v = (static_cast<float>(y) + 0.5f) * f.invHeight;
        // smoothstep(p0, p1, d), with the range's width worked out once.
        const float inner = s.p0, across = s.p1 > s.p0 ? 1.0f / (s.p1 - s.p0) : 1e6f;
        return eachPixel(px, n, [&](float3 c, int i) LOOK_LAMBDA {
            float d = centreDistance((static_cast<float>(x0 + i) + 0.5f) * f.invWidth, v);
            float t = saturate((d - inner) * across);
            return mix(c, c * s.colour1, s.amount * t * t * (3.0f - 2.0f * t));
        });
    }
    case Op::hueRotate:
        if (colour.b == 0.0f) return eachPixel(px, n, [&](float3 c, int) LOOK_LAMBDA { return rotateHue(c, cosine, sine); });
        return eachPixel(px, n, [&](float3 c, int) LOOK_LAMBDA {
            // Written without branches, so the loop vectorises.
            float i = 0.596f * c.r - 0.274f * c.g - 0.322f * c.b, q = 0.211f * c.r - 0.523f * c.g + 0.312f * c.b;
            float chroma = std::sqrt(i * i + q * q);
            float towards = std::max((i * colour.r + q * colour.g) / std::max(chroma, 1e-4f), 0.0f);
            float greyness = saturate((chroma - 0.02f) * (1.0f / 0.08f));
            float weight = towards * towards * greyness * greyness * (3.0f - 2.0f * greyness);
            return mix(c, rotateHue(c, cosine, sine), weight);
        });
    case Op::bleach:
        return eachPixel(px, n, [&](float3 c, int) LOOK_LAMBDA {
            float3 v = saturate(c);
            float3 bleached = adjustSaturation(blend::overlay(v, float3(luminance(v))), 0.55f);
            return mix(c, bleached, s.amount);
        });
    case Op::baseTone:
        return eachPixel(px, n, [&](float3 c, int) LOOK_LAMBDA {
            float highlights = smoothstep(0.3f, 1.0f, luminance(c));
            return mix(c, blend::softLightSelect(saturate(c), colour), s.amount * highlights);
        });
    default: return;
    }
}


LOOK_INLINE void applyStage(const Prepared& p, Pixels& px, const Pixels& original, int n, int x0, int y,
                            const Frame& f) {
    switch (p.stage->op) {
    case Op::lut3d: return applyLut(p, px, n);
    case Op::curves: return applyCurves(p, px, n);
    case Op::radialCurves: return applyRadialCurves(p, px, n, x0, y, f);
    case Op::gradientMap: return applyGradientMap(p, px, n);
    case Op::layer: return applyLayer(p, px, n, x0);
    case Op::tile: return applyTile(p, px, n, x0);
    case Op::grain: return applyGrain(p, px, original, n, x0, y);
    default: return applyProcedural(p, px, n, x0, y, f);
    }
}

// 8-bit texels to channel arrays and back. Each is one out-of-line copy
// per processor class, called by the frame's rows and by the whole-colour
// table alike, so both round in the same way.
LOOK_LOOP void widenTexels(const std::uint8_t* src, bool bgra, int n, Pixels& px) {
    if (hasAvx512) return widenAvx512(reinterpret_cast<const std::uint32_t*>(src), bgra ? 16 : 0, n, px);
    if (bgra)
        detail::widen<true>(src, n, px);
    else
        detail::widen<false>(src, n, px);
}

LOOK_LOOP void narrowTexels(const Pixels& px, int n, bool bgra, std::uint8_t* dst) {
    if (hasAvx512) return narrowAvx512(px, n, bgra ? 16 : 0, reinterpret_cast<std::uint32_t*>(dst));
    if (bgra)
        detail::narrow<true>(px, n, dst);
    else
        detail::narrow<false>(px, n, dst);
}

// Widens the input pixels of a chunk; positions off the input are
// transparent black.
LOOK_INLINE void load(const Texture2D& in, int y, int x0, int n, Pixels& px) {
    int have = in.contains(0, y) ? std::clamp(in.width() - x0, 0, n) : 0;
    if (have > 0) {
        const std::uint8_t* src = in.row(y) + static_cast<std::size_t>(x0) * 4;
        switch (in.format()) {
        case gpu::PixelFormat::bgra32:
        case gpu::PixelFormat::rgba32: widenTexels(src, in.format() == gpu::PixelFormat::bgra32, have, px); break;
        default:
            for (int i = 0; i < have; ++i) {
                float4 c = in.load(x0 + i, y);
                px.r[i] = c.r, px.g[i] = c.g, px.b[i] = c.b, px.a[i] = c.a;
            }
        }
    }
    for (int i = have; i < n; ++i) px.r[i] = px.g[i] = px.b[i] = px.a[i] = 0.0f;
}

LOOK_INLINE void store(const Texture2D& out, int y, int x0, int n, const Pixels& px) {
    std::uint8_t* dst = out.row(y) + static_cast<std::size_t>(x0) * 4;
    switch (out.format()) {
    case gpu::PixelFormat::bgra32:
    case gpu::PixelFormat::rgba32: return narrowTexels(px, n, out.format() == gpu::PixelFormat::bgra32, dst);
    default:
        for (int i = 0; i < n; ++i) out.store(x0 + i, y, {px.r[i], px.g[i], px.b[i], px.a[i]});
    }
}

// The look's leading stages that work on each channel alone, whatever the
// position (curves and tone stages), as one table per channel of what they
// make of each 8-bit input value: a chunk then starts from three table reads
// instead of running those stages. The tables are made by the stages' own
// code on the 256 values, so they give exactly what the stages would.
struct ChannelTables {
    int stages = 0;  // how many leading stages the tables stand for
    alignas(64) float r[256], g[256], b[256];

    // The first `count` of the stages, as the rendering plan counts them.
    ChannelTables(const std::vector<Prepared>& all, int count, const Texture2D& in, const Frame& frame) {
        if (in.format() != gpu::PixelFormat::bgra32 && in.format() != gpu::PixelFormat::rgba32) return;
        if (count == 0) return;
        stages = count;
        Pixels px, original;
        for (int start = 0; start < 256; start += chunk) {
            for (int i = 0; i < chunk; ++i)
                px.r[i] = px.g[i] = px.b[i] = px.a[i] = static_cast<float>(start + i) * (1.0f / 255.0f);
            original = px;
            for (int s = 0; s < count; ++s) applyStage(all[static_cast<std::size_t>(s)], px, original, chunk, 0, 0, frame);
            std::copy_n(px.r, chunk, r + start), std::copy_n(px.g, chunk, g + start), std::copy_n(px.b, chunk, b + start);
        }
    }

    // The chunk's pixels through the tables (alpha as it is); positions off
    // the input read as 0, as load() gives them.
    void read(const Texture2D& in, int y, int x0, int n, Pixels& px) const {
        int have = in.contains(0, y) ? std::clamp(in.width() - x0, 0, n) : 0;
        if (have > 0)
            read(reinterpret_cast<const std::uint32_t*>(in.row(y)) + x0, in.format() == gpu::PixelFormat::bgra32, have,
                 px);
        for (int i = have; i < n; ++i) px.r[i] = r[0], px.g[i] = g[0], px.b[i] = b[0], px.a[i] = 0.0f;
    }
    void read(const std::uint32_t* pixels, bool bgra, int n, Pixels& px) const {
        readByteTable(r, pixels, bgra ? 16 : 0, n, px.r);
        readByteTable(g, pixels, 8, n, px.g);
        readByteTable(b, pixels, bgra ? 0 : 16, n, px.b);
        for (int i = 0; i < n; ++i) px.a[i] = static_cast<float>(pixels[i] >> 24) * (1.0f / 255.0f);
    }
};

// A band's stages after the leading tables (rest ... end - 1: all of them,
// or those a whole-colour table of leading results stands for), and how
// the result meets the input.
struct Band {
    const std::vector<Prepared>& stages;
    std::vector<Prepared>::const_iterator rest, end;
    bool mixByStrength;
    float strength;
    Frame frame;
};

// The chunk's pixels (px: through the leading tables, or the input as it
// is) through the rest of the stages and mixed over the input.
QUORIN_KERNEL_LOOP void shade(const Band& band, Pixels& px, const Pixels& original, int n, int x0, int y,
                              bool mixHere = true) {
    for (auto stage = band.rest; stage != band.end; ++stage)
        applyStage(*stage, px, original, n, x0, y, band.frame);
    if (band.mixByStrength && mixHere) {
        const float strength = band.strength;
        for (int i = 0; i < n; ++i) {
            px.r[i] = original.r[i] + (px.r[i] - original.r[i]) * strength;
            px.g[i] = original.g[i] + (px.g[i] - original.g[i]) * strength;
            px.b[i] = original.b[i] + (px.b[i] - original.b[i]) * strength;
        }
    }
}

bool eightBit(const Texture2D& t) {
    return t.format() == gpu::PixelFormat::bgra32 || t.format() == gpu::PixelFormat::rgba32;
}

// Whether an 8-bit frame reads each pixel from the whole-colour table the
// plan asks for.
bool byColour(const RenderingPlan& plan, const Texture2D& in, const Texture2D& out) {
    return plan.colourTable && eightBit(in) && eightBit(out);
}

std::uint32_t bitsOf(float v) {
    std::uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    return bits;
}

// Everything the band's stages took from the pass: the strength, the
// stages' values worked out from their settings and buffers, their images.
// `prefix`: how many leading stages a table of their results stands for
// (0: the whole look, as texels); such a table stands for those stages
// alone (which of the recipe's they are, their values and images), so a
// new strength or a layer's image after them keeps it.
ColourTableKey tableKey(const Recipe& recipe, const std::vector<Prepared>& stages, const Band& band,
                        const gpu::KernelArguments& arguments, const Texture2D& in, const Texture2D& out, int prefix) {
    ColourTableKey key{&recipe, in.format(), out.format(), {}, {}};
    key.constants.push_back(static_cast<std::uint32_t>(prefix));
    auto addValues = [&](const Prepared& p) {
        for (float v : {p.value, p.colour.r, p.colour.g, p.colour.b, p.cosine, p.sine}) key.constants.push_back(bitsOf(v));
    };
    if (prefix > 0) {
        for (auto p = stages.cbegin(); p != std::next(stages.cbegin(), prefix); ++p) {
            key.constants.push_back(static_cast<std::uint32_t>(p->stage - recipe.stages.data()));
            addValues(*p);
            if (p->stage->texture != noTexture) key.images.push_back(arguments.texture(p->stage->texture));
        }
        return key;
    }
    key.constants.push_back(band.mixByStrength ? bitsOf(band.strength) : 0);
    for (const auto& p : stages) addValues(p);
    for (int i = 0; i < recipe.count; ++i) {
        const Stage& s = recipe.stages[static_cast<std::size_t>(i)];
        if (s.texture != noTexture) key.images.push_back(arguments.texture(s.texture));
    }
    return key;
}

// One chunk of 8-bit texels through the look: widened, through the
// stages, mixed over the input by the strength and narrowed. The frame's
// rows and the whole-colour table both go through here, so they round alike.
void shadeTexels(const Band& band, const ChannelTables& leading, const std::uint32_t* texels, bool inBgra,
                 bool outBgra, int n, int x0, int y, std::uint32_t* out) {
    Pixels px, original;
    if (hasAvx512) {
        // Alpha is carried from the input texels and the strength's mix is
        // done as the texels are narrowed: fewer passes over the chunk.
        widenColoursAvx512(texels, inBgra ? 16 : 0, n, original, leading.stages ? nullptr : &px);
        if (leading.stages) leading.read(texels, inBgra, n, px);
        shade(band, px, original, n, x0, y, false);
        return narrowMixedAvx512(px, original, band.mixByStrength, band.strength, texels, n, outBgra ? 16 : 0, out);
    }
    widenTexels(reinterpret_cast<const std::uint8_t*>(texels), inBgra, n, original);
    if (leading.stages)
        leading.read(texels, inBgra, n, px);
    else
        px = original;
    shade(band, px, original, n, x0, y);
    narrowTexels(px, n, outBgra, reinterpret_cast<std::uint8_t*>(out));
}

// Entries first ... first + count - 1 of the whole-colour table: each
// colour as a texel through the same steps as a frame's chunk.
void fillColours(const Band& band, const ChannelTables& leading, bool inBgra, bool outBgra, std::uint32_t first,
                 int count, std::uint32_t* entries) {
    alignas(64) std::uint32_t texels[chunk];
    for (int start = 0; start < count; start += chunk) {
        const int n = std::min(chunk, count - start);
        for (int i = 0; i < n; ++i) texels[i] = 0xff000000u | (first + static_cast<std::uint32_t>(start + i));
        shadeTexels(band, leading, texels, inBgra, outBgra, n, 0, 0, entries + start);
        for (int i = 0; i < n; ++i) entries[start + i] &= 0xffffffu;
    }
}

// Entries first ... first + count - 1 of a table of leading results: each
// colour through the leading tables and the stages of `leadingBand` (no
// strength), as the frame's chunks would take it, packed.
void fillLeadingResults(const Band& leadingBand, const ChannelTables& leading, bool inBgra, std::uint32_t first,
                        int count, std::uint32_t* entries) {
    alignas(64) std::uint32_t texels[chunk];
    Pixels px, original;
    for (int start = 0; start < count; start += chunk) {
        const int n = std::min(chunk, count - start);
        for (int i = 0; i < n; ++i) texels[i] = 0xff000000u | (first + static_cast<std::uint32_t>(start + i));
        widenTexels(reinterpret_cast<const std::uint8_t*>(texels), inBgra, n, original);
        if (leading.stages)
            leading.read(texels, inBgra, n, px);
        else
            px = original;
        shade(leadingBand, px, original, n, 0, 0, false);
        for (int i = 0; i < n; ++i) entries[start + i] = encodePrefixColour(px.r[i], px.g[i], px.b[i]);
    }
}

// One chunk of 8-bit texels through a look whose leading stages' results
// are read from `entries`: the rest of the band's stages, the strength's
// mix and the narrowing as shadeTexels does them.
// `readable`: texels from `texels` on that may be read (the rest of the row).
void shadeFromLeadingResults(const Band& rest, const std::uint32_t* entries, const std::uint32_t* texels, int readable,
                             bool inBgra, bool outBgra, int n, int x0, int y, std::uint32_t* out) {
    Pixels px, original;
    decodePrefixColours(entries, texels, n, readable, px.r, px.g, px.b);
    if (hasAvx512) {
        widenColoursAvx512(texels, inBgra ? 16 : 0, n, original, nullptr);
        shade(rest, px, original, n, x0, y, false);
        return narrowMixedAvx512(px, original, rest.mixByStrength, rest.strength, texels, n, outBgra ? 16 : 0, out);
    }
    widenTexels(reinterpret_cast<const std::uint8_t*>(texels), inBgra, n, original);
    std::copy_n(original.a, n, px.a);
    shade(rest, px, original, n, x0, y);
    narrowTexels(px, n, outBgra, reinterpret_cast<std::uint8_t*>(out));
}

bool dependsOnPosition(Op op) {
    return op == Op::radialCurves || op == Op::layer || op == Op::tile || op == Op::vignette || op == Op::grain;
}

// What a colour stage costs a pixel beyond the pass, and what reading a
// colour's leading results from a whole-colour table costs, in the same
// units (CPU time over a 4K frame; the looks bench's parts table): a
// table lands all over 64 MB, which costs about three tone stages.
constexpr float prefixReadCost = 10.0f;
float colourStageCost(Op op) {
    switch (op) {
    case Op::lut3d: return 20;
    case Op::gradientMap: return 16;
    case Op::splitTone: return 14;
    case Op::baseTone: return 12;
    case Op::hueRotate: return 10;
    case Op::bleach: return 9;
    case Op::vibrance:
    case Op::curves: return 6;
    default: return 4;  // the tone stages: exposure, contrast, saturation, ...
    }
}

}  // namespace

RenderingPlan renderingPlan(const Op* ops, int count) {
    RenderingPlan plan;
    // Leading stages that work on each channel alone. A table read costs
    // about what one tone stage does: worth it only where a curves stage
    // (the costly one) is among them.
    bool curves = false;
    int leading = 0;
    for (; leading < count; ++leading) {
        const Op op = ops[leading];
        if (op != Op::curves && op != Op::exposure && op != Op::contrast && op != Op::sCurve &&
            op != Op::temperature && op != Op::fade)
            break;
        curves = curves || op == Op::curves;
    }
    plan.leadingTables = curves ? leading : 0;
    // The stages up to the first that depends on the position work on each
    // pixel's colour alone.
    int colourOnly = 0;
    for (; colourOnly < count; ++colourOnly)
        if (dependsOnPosition(ops[colourOnly])) break;
    // What the colour stages up to there cost, the leading tables as one
    // read.
    float cost = std::min(plan.leadingTables, colourOnly) > 0 ? colourStageCost(Op::curves) : 0.0f;
    for (int i = std::min(plan.leadingTables, colourOnly); i < colourOnly; ++i) cost += colourStageCost(ops[i]);
    // A whole-colour table for the whole look: a stage beyond the leading
    // tables reads a table, or the stages cost more than the one read of
    // the whole-colour table.
    if (colourOnly == count) {
        for (int i = plan.leadingTables; i < count; ++i)
            plan.colourTable = plan.colourTable || ops[i] == Op::lut3d || ops[i] == Op::curves || ops[i] == Op::gradientMap;
        plan.colourTable = plan.colourTable || cost > prefixReadCost;
        return plan;
    }
    // Else a table of what the colour stages before that make of each
    // colour, where they cost more than reading it.
    if (cost > prefixReadCost) plan.colourPrefix = colourOnly;
    return plan;
}

QUORIN_KERNEL_LOOP void runLook(const Recipe& recipe, const gpu::KernelArguments& arguments,
                                const gpu::GridRegion& region) {
    const Pass pass(arguments);
    const Texture2D out = pass.texture(0), in = pass.texture(1);
    if (!out.bound()) return;
    // Only positions on the output are written, whatever the grid.
    const int x0 = std::max(region.x0, 0), x1 = std::min(region.x1, out.width());
    const int y0 = std::max(region.y0, 0), y1 = std::min(region.y1, out.height());
    if (x0 >= x1 || y0 >= y1) return;

    Frame frame{out.width(), out.height(), 1.0f / static_cast<float>(out.width()),
                1.0f / static_cast<float>(out.height())};
    std::vector<Prepared> stages;
    stages.reserve(static_cast<std::size_t>(recipe.count));
    for (int i = 0; i < recipe.count; ++i) {
        auto prepared = prepare(recipe.stages[static_cast<std::size_t>(i)], arguments, frame, x0, x1);
        if (prepared.active) stages.push_back(std::move(prepared));
    }
    std::array<Op, maxStages> ops{};
    for (std::size_t i = 0; i < stages.size(); ++i) ops[i] = stages[i].stage->op;
    const RenderingPlan plan = renderingPlan(ops.data(), static_cast<int>(stages.size()));
    const ChannelTables leading(stages, plan.leadingTables, in, frame);
    const bool mixByStrength = recipe.strength == Strength::intensity;
    const float strength = pass.value<float>(0, 1.0f);
    const Band band{stages, std::next(stages.cbegin(), leading.stages), stages.cend(), mixByStrength, strength, frame};

    const std::int64_t framePixels = static_cast<std::int64_t>(out.width()) * out.height();
    std::shared_ptr<const ColourTable> table;
    const bool inBgra = in.format() == gpu::PixelFormat::bgra32, outBgra = out.format() == gpu::PixelFormat::bgra32;
    const bool texels = eightBit(in) && eightBit(out);
    // With a table of the leading colour stages' results: the stages after
    // them, and those before them down to the leading tables (to fill it).
    const auto prefixEnd = std::next(stages.cbegin(), plan.colourPrefix);
    const Band afterPrefix{stages, prefixEnd, stages.cend(), mixByStrength, strength, frame};
    const Band prefix{stages, band.rest, prefixEnd, false, 1.0f, frame};
    std::shared_ptr<const ColourTable> leadingResults;
    if (byColour(plan, in, out)) {
        table = colourTableFor(tableKey(recipe, stages, band, arguments, in, out, 0), framePixels,
                               static_cast<std::int64_t>(x1 - x0) * (y1 - y0),
                               [&](std::uint32_t first, int count, std::uint32_t* entries) {
                                   fillColours(band, leading, inBgra, outBgra, first, count, entries);
                               });
    } else if (plan.colourPrefix > 0 && texels) {
        leadingResults = colourTableFor(tableKey(recipe, stages, band, arguments, in, out, plan.colourPrefix),
                                        framePixels, static_cast<std::int64_t>(x1 - x0) * (y1 - y0),
                                        [&](std::uint32_t first, int count, std::uint32_t* entries) {
                                            fillLeadingResults(prefix, leading, inBgra, first, count, entries);
                                        });
    } else {
        noColourTable(framePixels);
    }
    const std::uint32_t* leadingEntries = leadingResults ? colourEntries(*leadingResults) : nullptr;

    Pixels px, original;
    for (int y = y0; y < y1; ++y) {
        if (table && in.contains(0, y) && x1 <= in.width()) {
            lookUpColours(*table, reinterpret_cast<const std::uint32_t*>(in.row(y)) + x0, x1 - x0,
                          reinterpret_cast<std::uint32_t*>(out.row(y)) + x0);
            continue;
        }
        for (auto& stage : stages) prepareRow(stage, y);
        for (int start = x0; start < x1; start += chunk) {
            const int n = std::min(chunk, x1 - start);
            if (leadingEntries && in.contains(0, y) && start + n <= in.width()) {
                shadeFromLeadingResults(afterPrefix, leadingEntries,
                                        reinterpret_cast<const std::uint32_t*>(in.row(y)) + start,
                                        std::min(x1, in.width()) - start, inBgra, outBgra, n, start, y,
                                        reinterpret_cast<std::uint32_t*>(out.row(y)) + start);
                continue;
            }
            if (texels && in.contains(0, y) && start + n <= in.width()) {
                shadeTexels(band, leading, reinterpret_cast<const std::uint32_t*>(in.row(y)) + start, inBgra, outBgra,
                            n, start, y, reinterpret_cast<std::uint32_t*>(out.row(y)) + start);
                continue;
            }
            load(in, y, start, n, original);
            if (leading.stages)
                leading.read(in, y, start, n, px);
            else
                px = original;
            shade(band, px, original, n, start, y);
            store(out, y, start, n, px);
        }
    }
}

namespace {
std::mutex recipesMutex;
std::map<std::string, const Recipe*, std::less<>>& recipes() {
    static std::map<std::string, const Recipe*, std::less<>> byName;
    return byName;
}
}  // namespace

const Recipe* recipeNamed(std::string_view kernel) {
    std::lock_guard lock(recipesMutex);
    auto it = recipes().find(kernel);
    return it == recipes().end() ? nullptr : it->second;
}

void rememberRecipe(std::string kernel, const Recipe& recipe) {
    std::lock_guard lock(recipesMutex);
    recipes()[std::move(kernel)] = &recipe;
}

gpu::KernelLayout lookLayout(const Recipe& recipe) {
    gpu::KernelLayout layout{{0, 1}, {{0, gpu::ArgumentType::float1}}};
    for (int i = 0; i < recipe.count; ++i) {
        const Stage& s = recipe.stages[static_cast<std::size_t>(i)];
        if (s.texture != noTexture && !layout.readsTexture(s.texture)) layout.textures.push_back(s.texture);
        if (s.buffer == noBuffer || layout.buffer(s.buffer)) continue;
        auto type = s.op == Op::baseTone ? gpu::ArgumentType::float4 : gpu::ArgumentType::float1;
        layout.buffers.push_back({s.buffer, type});
    }
    std::sort(layout.textures.begin(), layout.textures.end());
    return layout;
}

}  // namespace shaders::look

#include "platform/capture/scene_renderer.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

#include "platform/imageio/auxiliary_image.h"
#include "platform/capture/render_pool.h"
#include "platform/capture/scene_layers.h"
#include "platform/capture/white_balance.h"
#include "platform/pix/wide_vectors.h"

namespace capture {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kLutSize = 16384;
// Normal noise values, read along each row from a per-row starting point;
// the table is longer than any row's three channels, so no pattern repeats in a row.
constexpr std::size_t kNoiseSize = 65536;

// Blur of a surface, as a fraction of the lens's field width per dioptre of
// defocus (the lens's depth of field).
double blurPerDioptre(Lens lens) {
    switch (lens) {
    case Lens::ultraWide: return 0.001;
    case Lens::wide: return 0.003;
    case Lens::telephoto: return 0.006;
    case Lens::front: return 0.0025;
    }
    return 0.003;
}

double stabilizationCrop(VideoStabilizationMode mode) {
    switch (mode) {
    case VideoStabilizationMode::off: return 1.0;
    case VideoStabilizationMode::standard:
    case VideoStabilizationMode::automatic: return 1.1;
    case VideoStabilizationMode::cinematic: return 1.2;
    case VideoStabilizationMode::cinematicExtended: return 1.25;
    }
    return 1.0;
}

int quarterTurns(VideoOrientation o) {
    switch (o) {
    case VideoOrientation::landscapeRight: return 0;
    case VideoOrientation::portrait: return 1;
    case VideoOrientation::landscapeLeft: return 2;
    case VideoOrientation::portraitUpsideDown: return 3;
    }
    return 0;
}

// Rows up to this many pixels read their noise straight from the table (it
// carries this many pixels' worth of its start again after its end).
constexpr std::size_t kNoiseRunPixels = 4096;

struct Tables {
    std::array<float, 256> srgbToLinear;
    std::array<std::uint8_t, kLutSize> linearToSRGB;
    std::array<std::uint32_t, kLutSize> linearToSRGBWide;  // the same, a word each, for vector gathers
    std::array<float, kNoiseSize + 3 * kNoiseRunPixels> gaussian;
    Tables() {
        for (int i = 0; i < 256; ++i) {
            double c = i / 255.0;
            srgbToLinear[i] = float(c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4));
        }
        for (int i = 0; i < kLutSize; ++i) {
            double v = double(i) / (kLutSize - 1);
            double c = v <= 0.0031308 ? v * 12.92 : 1.055 * std::pow(v, 1 / 2.4) - 0.055;
            linearToSRGB[i] = static_cast<std::uint8_t>(std::clamp(c * 255.0 + 0.5, 0.0, 255.0));
            linearToSRGBWide[i] = linearToSRGB[i];
        }
        // Fixed-seed Box-Muller: the noise is the same in every run.
        std::uint64_t state = 0x9E3779B97F4A7C15ull;
        auto uniform = [&] {
            state = state * 6364136223846793005ull + 1442695040888963407ull;
            return ((state >> 11) + 0.5) / double(1ull << 53);
        };
        for (std::size_t i = 0; i < kNoiseSize; i += 2) {
            double r = std::sqrt(-2 * std::log(uniform())), a = 2 * kPi * uniform();
            gaussian[i] = float(r * std::cos(a));
            gaussian[i + 1] = float(r * std::sin(a));
        }
        for (std::size_t i = kNoiseSize; i < gaussian.size(); ++i) gaussian[i] = gaussian[i - kNoiseSize];
    }
};

const Tables& tables() {
    static const Tables t;
    return t;
}

inline std::uint32_t rowHash(std::uint32_t y, std::uint32_t frame) {
    std::uint32_t h = y * 0xd8163841u ^ frame * 0xcb1ab31fu ^ 0x8da6b343u;
    h ^= h >> 15;
    h *= 0x2c1b3c6du;
    h ^= h >> 12;
    h *= 0x297a2d39u;
    h ^= h >> 15;
    return h;
}

// A pixel's four channels in one register, so each of the row loops below
// works a pixel at a time with the same arithmetic per channel as a scalar
// loop (the frames do not change by a bit).
typedef float Float4 __attribute__((vector_size(16)));
inline Float4 load4(const float* p) {
    Float4 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
inline void store4(float* p, Float4 v) { std::memcpy(p, &v, sizeof v); }

// Buffer pixel centre -> world: world = a * (px + 0.5) + b * (py + 0.5) + c.
struct Mapping {
    double ax, ay, bx, by, cx, cy;
    Point world(double px, double py) const { return {ax * px + bx * py + cx, ay * px + by * py + cy}; }
};

Point shake(const CameraView& view) {
    if (!scene::motionEnabled() || view.stabilization != VideoStabilizationMode::off) return {};
    double t = view.time, f = scene::fieldWidth(view.lens);
    return {f * (0.0015 * std::sin(2 * kPi * 1.3 * t) + 0.001 * std::sin(2 * kPi * 3.1 * t)),
            f * 0.0012 * std::sin(2 * kPi * 1.7 * t + 1)};
}

Mapping mapping(const CameraView& view, int width, int height) {
    int turns = ((quarterTurns(view.orientation) - quarterTurns(view.held)) % 4 + 4) % 4;
    static const int cosTable[4] = {1, 0, -1, 0}, sinTable[4] = {0, 1, 0, -1};
    double c = cosTable[turns], s = sinTable[turns];
    double field = scene::fieldWidth(view.lens) / (std::max(view.zoom, 1e-6) * stabilizationCrop(view.stabilization));
    double scale = field / std::max(width, height);
    double m = view.mirrored ? -1 : 1;
    Point sh = shake(view);
    Mapping out;
    // b = (m (px - W/2), py - H/2); world = scale * R b + shake, with
    // R (x, y) = (x cos + y sin, -x sin + y cos).
    out.ax = scale * c * m;
    out.bx = scale * s;
    out.cx = scale * (-c * m * width / 2 - s * height / 2) + sh.x;
    out.ay = -scale * s * m;
    out.by = scale * c;
    out.cy = scale * (s * m * width / 2 - c * height / 2) + sh.y;
    // A turn about the camera moves the view across the wall.
    if (view.heading != 0) out.cx += scene::headingShift(view.heading);
    // Fold the pixel-centre half into the constant term.
    out.cx += 0.5 * (out.ax + out.bx);
    out.cy += 0.5 * (out.ay + out.by);
    return out;
}

// Level of the pyramid for a blur of sigma level-0 texels.
double levelForSigma(double sigma) { return sigma < 1 ? sigma : 1 + std::log2(sigma); }

struct LevelRef {
    const layers::Level* level = nullptr;
    double invTexel = 0;
};

LevelRef levelRef(const layers::Layer& layer, int index) {
    index = std::clamp(index, 0, static_cast<int>(layer.levels.size()) - 1);
    const auto& l = layer.levels[index];
    return {&l, 1.0 / l.texel};
}

// Bilinear sample of a level at world point (u, v); out is linear RGBA
// (premultiplied for objects, alpha 1 for the wall). For scattered points;
// whole frames use the separable samplers below.
inline void sampleLevel(const LevelRef& ref, double u, double v, bool opaque, float out[4]) {
    const layers::Level& l = *ref.level;
    double tx = (u - l.left) * ref.invTexel - 0.5, ty = (v - l.top) * ref.invTexel - 0.5;
    double fx0 = std::floor(tx), fy0 = std::floor(ty);
    float fx = float(tx - fx0), fy = float(ty - fy0);
    int x0 = static_cast<int>(fx0), y0 = static_cast<int>(fy0);
    int xa = std::clamp(x0, 0, l.width - 1), xb = std::clamp(x0 + 1, 0, l.width - 1);
    int ya = std::clamp(y0, 0, l.height - 1), yb = std::clamp(y0 + 1, 0, l.height - 1);
    float w00 = (1 - fx) * (1 - fy), w10 = fx * (1 - fy), w01 = (1 - fx) * fy, w11 = fx * fy;
    std::size_t i00 = (std::size_t(ya) * l.width + xa) * 4, i10 = (std::size_t(ya) * l.width + xb) * 4;
    std::size_t i01 = (std::size_t(yb) * l.width + xa) * 4, i11 = (std::size_t(yb) * l.width + xb) * 4;
    if (opaque) {
        const auto& lut = tables().srgbToLinear;
        const std::uint8_t* p = l.srgb.data();
        for (int c = 0; c < 3; ++c) {
            out[c] = w00 * lut[p[i00 + c]] + w10 * lut[p[i10 + c]] + w01 * lut[p[i01 + c]] + w11 * lut[p[i11 + c]];
        }
        out[3] = 1;
    } else {
        const std::uint16_t* p = l.rgba.data();
        constexpr float k = 1.0f / 65535.0f;
        for (int c = 0; c < 4; ++c) out[c] = k * (w00 * p[i00 + c] + w10 * p[i10 + c] + w01 * p[i01 + c] + w11 * p[i11 + c]);
    }
}

// Every mapping is a quarter turn, a mirror and a scale, so a texel's
// column depends on one buffer axis and its row on the other: the two
// neighbours and the weight along each axis are worked out once per buffer
// column and row, and a buffer row is sampled in two passes (blend the two
// texture lines the row falls between, then sample that blend per pixel).
struct AxisSample {
    std::uint32_t a, b;  // texel indices of the two neighbours along the axis
    float w;             // weight of b
};

struct LevelSampler {
    const layers::Level* level = nullptr;
    std::uint32_t colStride = 1, rowStride = 1;  // texel index step along the axis that columns / rows follow
    std::vector<AxisSample> cols, rows;          // per buffer column and row
};

// Neighbours along one texture axis for buffer coordinate i = 0 ... n-1:
// texture coordinate = origin + step * i (texels), clamped to the level.
std::vector<AxisSample> axisSamples(int n, double origin, double step, int size) {
    std::vector<AxisSample> out(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        double t = origin + step * i - 0.5;
        double f0 = std::floor(t);
        int i0 = static_cast<int>(f0);
        int a = std::clamp(i0, 0, size - 1), b = std::clamp(i0 + 1, 0, size - 1);
        out[static_cast<std::size_t>(i)] = {std::uint32_t(a), std::uint32_t(b), float(t - f0)};
    }
    return out;
}

LevelSampler makeSampler(const LevelRef& ref, const Mapping& m, int width, int height, double offsetX, double offsetY) {
    LevelSampler s;
    s.level = ref.level;
    const auto& l = *ref.level;
    const double k = ref.invTexel;
    // World u = ax x + bx y + cx (axis-aligned: one of ax, bx is zero).
    const double u0 = (m.cx - offsetX - l.left) * k, v0 = (m.cy - offsetY - l.top) * k;
    const auto stride = static_cast<std::uint32_t>(l.width);
    if (m.ax != 0) {
        s.cols = axisSamples(width, u0, m.ax * k, l.width);
        s.rows = axisSamples(height, v0, m.by * k, l.height);
        s.colStride = 1;
        s.rowStride = stride;
    } else {
        s.cols = axisSamples(width, v0, m.ay * k, l.height);
        s.rows = axisSamples(height, u0, m.bx * k, l.width);
        s.colStride = stride;
        s.rowStride = 1;
    }
    return s;
}

struct LayerPlan {
    bool active = false;
    bool opaque = false;
    LevelRef lo, hi;
    LevelSampler loSampler, hiSampler;
    float t = 0;  // blend towards hi
    float gain[3] = {0, 0, 0};
    double offsetX = 0, offsetY = 0;  // world offset of the layer (the ball's motion)
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // level-0 box in world units (offset applied)
    int px0 = 0, py0 = 0, px1 = 0, py1 = 0;  // buffer pixels the box covers
};

// The row loops are built for three processor classes.
#define QUORIN_SCENE_ROW_LOOP QUORIN_CLONED_LOOP

// One texture line of a level (texels kmin ... kmax, `stride` apart, from
// texel index `base`) as linear RGBA floats, premultiplied: what each
// buffer row blends two of. Neighbouring buffer rows mostly fall between
// the same two lines, so a thread keeps the lines it made last.
struct LinearLine {
    const layers::Level* level = nullptr;  // none: empty
    std::size_t base = 0;
    std::uint32_t stride = 0, kmin = 0, kmax = 0;
    std::vector<float> values;
    bool holds(const layers::Level* l, std::size_t b, std::uint32_t s, std::uint32_t lo, std::uint32_t hi) const {
        return level == l && base == b && stride == s && kmin == lo && kmax == hi;
    }
};

// The two lines a layer's level last used.
using LinePair = std::array<LinearLine, 2>;

// Per-thread rows of work: the two levels' blended texture lines, a
// layer's row, the composited row, a row's noise where it wraps, and each
// layer's last texture lines (low and high level).
struct Scratch {
    std::vector<float> line, other, layer, rgb, noise;
    std::array<std::array<LinePair, 2>, layers::layerCount> lines;
    void fit(int width) {
        std::size_t n = static_cast<std::size_t>(width) * 4;
        if (layer.size() < n) layer.resize(n), rgb.resize(n);
    }
};

Scratch& scratch() {
    thread_local Scratch s;
    return s;
}

// Texels kmin ... kmax of the line at `base` as linear RGBA: sRGB bytes
// through the table with alpha 1 for the opaque wall, 16-bit premultiplied
// values scaled for objects.
void fillLine(LinearLine& out, const LevelSampler& s, bool opaque, std::size_t base, std::uint32_t kmin,
              std::uint32_t kmax) {
    out.level = s.level;
    out.base = base;
    out.stride = s.colStride;
    out.kmin = kmin;
    out.kmax = kmax;
    const std::size_t n = kmax - kmin + 1;
    if (out.values.size() < n * 4) out.values.resize(n * 4);
    float* v = out.values.data();
    const std::size_t stride = s.colStride;
    if (opaque) {
        const float* lut = tables().srgbToLinear.data();
        const std::uint8_t* p = s.level->srgb.data() + (kmin * stride + base) * 4;
        for (std::size_t i = 0; i < n; ++i, p += stride * 4) {
            v[4 * i] = lut[p[0]];
            v[4 * i + 1] = lut[p[1]];
            v[4 * i + 2] = lut[p[2]];
            v[4 * i + 3] = 1.0f;
        }
    } else {
        constexpr float scale = 1.0f / 65535.0f;
        const std::uint16_t* p = s.level->rgba.data() + (kmin * stride + base) * 4;
        for (std::size_t i = 0; i < n; ++i, p += stride * 4) {
            for (int c = 0; c < 4; ++c) v[4 * i + c] = float(p[c]) * scale;
        }
    }
}

// The line at `base` from the pair, made into the slot `other` does not use
// when the pair does not hold it.
const float* linearLine(LinePair& pair, const LinearLine* other, const LevelSampler& s, bool opaque,
                        std::size_t base, std::uint32_t kmin, std::uint32_t kmax) {
    for (auto& l : pair)
        if (l.holds(s.level, base, s.colStride, kmin, kmax)) return l.values.data();
    LinearLine& slot = &pair[0] == other ? pair[1] : pair[0];
    fillLine(slot, s, opaque, base, kmin, kmax);
    return slot.values.data();
}

const LinearLine* lineHolding(const LinePair& pair, const float* values) {
    return pair[0].values.data() == values ? &pair[0] : &pair[1];
}

// out = a + f (b - a), element by element.
QUORIN_SCENE_ROW_LOOP void mixLines(const float* __restrict a, const float* __restrict b, float f,
                                    float* __restrict out, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) out[i] = a[i] + f * (b[i] - a[i]);
}

// The texture line one level's buffer row y falls on, for columns xa ... xb - 1:
// the two texture lines it lies between blended, linear RGBA (premultiplied)
// per texel, into `line`. Returns the first texel's index; a column's two
// neighbours along the line are then cols[x].a and .b less that index.
std::uint32_t blendedLine(const LevelSampler& s, bool opaque, int y, int xa, int xb, LinePair& kept,
                          std::vector<float>& line) {
    const AxisSample& r = s.rows[static_cast<std::size_t>(y)];
    const AxisSample& first = s.cols[static_cast<std::size_t>(xa)];
    const AxisSample& last = s.cols[static_cast<std::size_t>(xb - 1)];
    const std::uint32_t kmin = std::min(first.a, last.a), kmax = std::max(first.b, last.b);
    const std::size_t n = (kmax - kmin + 1) * 4;
    if (line.size() < n) line.resize(n);
    const std::size_t ra = std::size_t(r.a) * s.rowStride, rb = std::size_t(r.b) * s.rowStride;
    const float* a = linearLine(kept, nullptr, s, opaque, ra, kmin, kmax);
    const float* b = linearLine(kept, lineHolding(kept, a), s, opaque, rb, kmin, kmax);
    // Alpha of the wall stays exactly 1.
    mixLines(a, b, r.w, line.data(), n);
    return kmin;
}

// Sample of a blended line (see blendedLine) at column c.
inline Float4 alongLine(const float* line, std::uint32_t kmin, AxisSample c) {
    const Float4 t0 = load4(line + (c.a - kmin) * 4), t1 = load4(line + (c.b - kmin) * 4);
    return t0 + c.w * (t1 - t0);
}

// One layer along buffer row y, x in [xa, xb), both pyramid levels blended
// (linear RGBA, premultiplied), times `gain`, into dst[x * 4]: one pass over
// the row, the same arithmetic as sampling each level, mixing and scaling
// in turn.
void layerRow(const LayerPlan& lp, int layer, int y, int xa, int xb, Float4 gain, float* dst, Scratch& s) {
    auto& kept = s.lines[static_cast<std::size_t>(layer)];
    const std::uint32_t loFirst = blendedLine(lp.loSampler, lp.opaque, y, xa, xb, kept[0], s.line);
    const float* lo = s.line.data();
    const AxisSample* loCols = lp.loSampler.cols.data();
    if (lp.t > 0) {
        const std::uint32_t hiFirst = blendedLine(lp.hiSampler, lp.opaque, y, xa, xb, kept[1], s.other);
        const float* hi = s.other.data();
        const AxisSample* hiCols = lp.hiSampler.cols.data();
        const float t = lp.t;
        for (int x = xa; x < xb; ++x) {
            const Float4 a = alongLine(lo, loFirst, loCols[x]), b = alongLine(hi, hiFirst, hiCols[x]);
            store4(dst + std::size_t(x) * 4, (a + t * (b - a)) * gain);
        }
    } else {
        for (int x = xa; x < xb; ++x) store4(dst + std::size_t(x) * 4, alongLine(lo, loFirst, loCols[x]) * gain);
    }
}

inline void sampleLayerAt(const LayerPlan& plan, double u, double v, float out[4]) {
    sampleLevel(plan.lo, u - plan.offsetX, v - plan.offsetY, plan.opaque, out);
    if (plan.t > 0) {
        float b[4];
        sampleLevel(plan.hi, u - plan.offsetX, v - plan.offsetY, plan.opaque, b);
        for (int c = 0; c < 4; ++c) out[c] += plan.t * (b[c] - out[c]);
    }
}

struct FramePlan {
    Mapping map;
    const layers::LensCache* cache = nullptr;
    std::array<LayerPlan, layers::layerCount> layers;
};

// How the light reaching a surface at `depth` is made up: the set's light
// plus the torch's, which falls off with the square of the distance.
std::array<double, 3> lightAt(const CameraView& view, double depth) {
    auto ambient = illuminantColor(scene::illuminant());
    double level = scene::lightLevel();
    std::array<double, 3> light{ambient[0] * level, ambient[1] * level, ambient[2] * level};
    if (view.torchLevel > 0) {
        static const auto torch = illuminantColor({5600, 0});
        double strength = view.torchLevel * 0.6 / (depth * depth);
        for (int c = 0; c < 3; ++c) light[c] += torch[c] * strength;
    }
    return light;
}

Point inverse(const Mapping& m, Point world) {
    double det = m.ax * m.by - m.bx * m.ay;
    double dx = world.x - m.cx, dy = world.y - m.cy;
    return {(m.by * dx - m.bx * dy) / det, (-m.ay * dx + m.ax * dy) / det};
}

// `applyWhiteBalance` false gives sensor values (RAW); `exposure` false gives
// the light alone (metering). `separable` prepares the per-row and
// per-column samplers of whole-frame renders; `minLevelBias` picks blurrier
// levels for coarse sampling.
FramePlan plan(const CameraView& view, int width, int height, bool applyWhiteBalance, bool exposure, bool separable,
               double minLevelBias = 0) {
    FramePlan p;
    p.map = mapping(view, width, height);
    p.cache = &layers::cache(view.lens, view.heading != 0);
    const double texel = p.cache->texel;
    const double pixelWorld = std::hypot(p.map.ax, p.map.ay);
    const double texelsPerPixel = pixelWorld / texel;
    const double minify = texelsPerPixel > 1 ? 0.5 * texelsPerPixel : 0;
    const double focusDepth = scene::depthForLensPosition(view.lensPosition);
    const double focusDioptres = std::isinf(focusDepth) ? 0 : 1 / focusDepth;
    const double k = exposure ? exposureScale(view) : 1.0;
    const float wb[3] = {applyWhiteBalance ? view.gains.red : 1, applyWhiteBalance ? view.gains.green : 1,
                         applyWhiteBalance ? view.gains.blue : 1};
    for (int i = 0; i < layers::layerCount; ++i) {
        const layers::Layer& layer = p.cache->layers[i];
        LayerPlan& lp = p.layers[i];
        if (!layer.present) continue;
        lp.active = true;
        lp.opaque = i == layers::wall;
        double defocus = std::abs(1 / layer.depth - focusDioptres);
        double sigma = blurPerDioptre(view.lens) * defocus * layers::kTexelsAcrossField;
        double level = levelForSigma(std::sqrt(sigma * sigma + minify * minify)) + minLevelBias;
        int lo = static_cast<int>(std::floor(level));
        lp.lo = levelRef(layer, lo);
        lp.hi = levelRef(layer, lo + 1);
        lp.t = lo + 1 < static_cast<int>(layer.levels.size()) ? float(level - lo) : 0.0f;
        if (lp.t < 1e-3f) lp.t = 0;
        auto light = lightAt(view, layer.depth);
        for (int c = 0; c < 3; ++c) lp.gain[c] = float(light[c] * wb[c] * k);
        if (i == layers::ball) {
            Point centre = scene::ballCentre(scene::motionEnabled() ? view.time : 0);
            lp.offsetX = centre.x;
            lp.offsetY = centre.y;
        }
        const auto& l0 = layer.levels.front();
        lp.x0 = l0.left + lp.offsetX;
        lp.y0 = l0.top + lp.offsetY;
        lp.x1 = lp.x0 + l0.width * l0.texel;
        lp.y1 = lp.y0 + l0.height * l0.texel;
        Point a = inverse(p.map, {lp.x0, lp.y0}), b = inverse(p.map, {lp.x1, lp.y1});
        lp.px0 = std::clamp(static_cast<int>(std::floor(std::min(a.x, b.x))), 0, width);
        lp.px1 = std::clamp(static_cast<int>(std::ceil(std::max(a.x, b.x))) + 1, 0, width);
        lp.py0 = std::clamp(static_cast<int>(std::floor(std::min(a.y, b.y))), 0, height);
        lp.py1 = std::clamp(static_cast<int>(std::ceil(std::max(a.y, b.y))) + 1, 0, height);
        if (separable && lp.px0 < lp.px1 && lp.py0 < lp.py1) {
            lp.loSampler = makeSampler(lp.lo, p.map, width, height, lp.offsetX, lp.offsetY);
            if (lp.t > 0) lp.hiSampler = makeSampler(lp.hi, p.map, width, height, lp.offsetX, lp.offsetY);
        }
    }
    return p;
}

inline bool covers(const LayerPlan& lp, int x, int y) { return x >= lp.px0 && x < lp.px1 && y >= lp.py0 && y < lp.py1; }
inline bool inBox(const LayerPlan& lp, double u, double v) { return u >= lp.x0 && u < lp.x1 && v >= lp.y0 && v < lp.y1; }

// Linear RGB of buffer row y (s.rgb, 4 floats per pixel), surfaces composited back to front.
void shadeRow(const FramePlan& p, int y, int width, Scratch& s) {
    const LayerPlan& wall = p.layers[layers::wall];
    float* rgb = s.rgb.data();
    // The fourth channel of s.rgb is not read.
    layerRow(wall, layers::wall, y, 0, width, Float4{wall.gain[0], wall.gain[1], wall.gain[2], 1.0f}, rgb, s);
    const float* l = s.layer.data();
    const Float4 one{1.0f, 1.0f, 1.0f, 1.0f};
    for (int i = 1; i < layers::layerCount; ++i) {
        const LayerPlan& lp = p.layers[i];
        if (!lp.active || y < lp.py0 || y >= lp.py1 || lp.px0 >= lp.px1) continue;
        layerRow(lp, i, y, lp.px0, lp.px1, one, s.layer.data(), s);
        const Float4 gain{lp.gain[0], lp.gain[1], lp.gain[2], 0.0f};
        for (int x = lp.px0; x < lp.px1; ++x) {
            const Float4 v = load4(l + x * 4);
            if (v[3] <= 0) continue;
            float* o = rgb + x * 4;
            store4(o, load4(o) * (1 - v[3]) + v * gain);
        }
    }
}

// The same at a world point (metering).
inline void shadeAt(const FramePlan& p, double u, double v, float rgb[3]) {
    float s[4];
    const LayerPlan& wall = p.layers[layers::wall];
    sampleLayerAt(wall, u, v, s);
    rgb[0] = s[0] * wall.gain[0], rgb[1] = s[1] * wall.gain[1], rgb[2] = s[2] * wall.gain[2];
    for (int i = 1; i < layers::layerCount; ++i) {
        const LayerPlan& lp = p.layers[i];
        if (!lp.active || !inBox(lp, u, v)) continue;
        sampleLayerAt(lp, u, v, s);
        if (s[3] <= 0) continue;
        float keep = 1 - s[3];
        for (int c = 0; c < 3; ++c) rgb[c] = rgb[c] * keep + s[c] * lp.gain[c];
    }
}

inline float noiseSigma(const CameraView& view, float value) {
    return (0.0015f + 0.006f * std::sqrt(std::max(value, 0.0f))) * std::sqrt(view.iso / 100.0f);
}

// A frame's last step for one row: sensor noise, clamp to 0 ... 1, sRGB
// encoding, BGRA words. Written as plain per-pixel loops so the compiler
// runs pixels side by side in vector lanes; each lane does the steps of a
// scalar loop in the same order and no multiply and add are fused, so a
// frame is the same byte for byte on every processor class. The work is cut
// in two loops per chunk of pixels, the arithmetic and then the table
// lookups, because the compiler vectorises each alone but not both in one;
// the indices between them are kept a row per channel, so both loops read
// and write whole vectors.
// `normal` holds three noise values per pixel in a row.
struct RowEncoding {
    float isoFactor;                // sqrt(iso / 100): the noise's growth with gain
    const std::uint32_t* toSRGB;    // linear (kLutSize steps) -> sRGB byte
};

// noiseSigma at a level quantised to 256 steps.
__attribute__((always_inline)) inline float quantisedNoiseSigma(float value, float isoFactor) {
    const auto step = static_cast<std::int32_t>(value * 256.0f);
    const float level = float(step) / 256.0f;
    return (0.0015f + 0.006f * std::sqrt(level)) * isoFactor;
}

template <bool withNoise>
__attribute__((always_inline)) inline void encodeRowBody(const float* __restrict rgb, const float* __restrict normal,
                                                         const RowEncoding& e, std::uint32_t* __restrict row, int width) {
    constexpr int kChunk = 256;
    alignas(64) std::int32_t atR[kChunk], atG[kChunk], atB[kChunk];  // table indices, a row per channel
    const float isoFactor = e.isoFactor;
    const std::uint32_t* __restrict toSRGB = e.toSRGB;
    for (int x0 = 0; x0 < width; x0 += kChunk) {
        const int n = std::min(kChunk, width - x0);
        const float* __restrict p = rgb + std::size_t(x0) * 4;
        const float* __restrict noise = withNoise ? normal + std::size_t(x0) * 3 : nullptr;
        for (int i = 0; i < n; ++i) {
            float r = p[4 * i], g = p[4 * i + 1], b = p[4 * i + 2];
            if constexpr (withNoise) {
                float mean = (r + g + b) * (1 / 3.0f);
                mean = mean < 0.0f ? 0.0f : (1.0f < mean ? 1.0f : mean);  // std::clamp's order of tests
                const float sigma = quantisedNoiseSigma(mean, isoFactor);
                r += sigma * noise[3 * i];
                g += sigma * noise[3 * i + 1];
                b += sigma * noise[3 * i + 2];
            }
            r = r < 0.0f ? 0.0f : (1.0f < r ? 1.0f : r);
            g = g < 0.0f ? 0.0f : (1.0f < g ? 1.0f : g);
            b = b < 0.0f ? 0.0f : (1.0f < b ? 1.0f : b);
            atR[i] = static_cast<std::int32_t>(r * float(kLutSize - 1) + 0.5f);
            atG[i] = static_cast<std::int32_t>(g * float(kLutSize - 1) + 0.5f);
            atB[i] = static_cast<std::int32_t>(b * float(kLutSize - 1) + 0.5f);
        }
        std::uint32_t* __restrict out = row + x0;
        for (int i = 0; i < n; ++i) {
            // BGRA in memory.
            static_assert(std::endian::native == std::endian::little);
            out[i] = toSRGB[atB[i]] | toSRGB[atG[i]] << 8 | toSRGB[atR[i]] << 16 | 0xff000000u;
        }
    }
}

QUORIN_SCENE_ROW_LOOP void encodeNoisyRow(const float* rgb, const float* normal, const RowEncoding& e,
                                          std::uint32_t* row, int width) {
    encodeRowBody<true>(rgb, normal, e, row, width);
}

QUORIN_SCENE_ROW_LOOP void encodeCleanRow(const float* rgb, const RowEncoding& e, std::uint32_t* row, int width) {
    encodeRowBody<false>(rgb, nullptr, e, row, width);
}

// The `count` noise values from table index `start` on, wrapping at the
// table's length: straight from the table where its repeated start covers
// them, else copied into `line`.
const float* noiseRun(std::uint32_t start, std::size_t count, std::vector<float>& line) {
    const auto& gauss = tables().gaussian;
    const std::size_t first = start & (kNoiseSize - 1);
    if (first + count <= gauss.size()) return gauss.data() + first;
    line.resize(count);
    for (std::size_t i = 0; i < count; ++i) line[i] = gauss[(first + i) & (kNoiseSize - 1)];
    return line.data();
}

Mapping sensorMapping(const CameraView& view, Dimensions sensor) {
    CameraView v = view;
    v.orientation = VideoOrientation::landscapeRight;
    v.mirrored = false;
    return mapping(v, sensor.width, sensor.height);
}

}  // namespace

double exposureScale(const CameraView& view) { return view.iso * view.exposureDuration / 2.0; }

void renderFrame(const CameraView& view, pix::PixelBuffer& out) {
    if (out.format() != pix::PixelFormat::bgra32) return;
    const FramePlan p = plan(view, out.width(), out.height(), true, true, true);
    const auto frame = static_cast<std::uint32_t>(view.frameNumber);
    const RowEncoding encoding{std::sqrt(view.iso / 100.0f), tables().linearToSRGBWide.data()};
    const int width = out.width();
    const bool withNoise = view.noise;
    // Bands of 32 rows: a thread's rows mostly reuse the texture lines it
    // made for the row before.
    parallelFor(out.height(), 32, [&](int begin, int end) {
        Scratch& s = scratch();
        s.fit(width);
        for (int y = begin; y < end; ++y) {
            shadeRow(p, y, width, s);
            auto* row = reinterpret_cast<std::uint32_t*>(out.row(y));
            if (withNoise) {
                // Three values a pixel along the row from a per-row start.
                const float* normal = noiseRun(rowHash(y, frame), std::size_t(width) * 3, s.noise);
                encodeNoisyRow(s.rgb.data(), normal, encoding, row, width);
            } else {
                encodeCleanRow(s.rgb.data(), encoding, row, width);
            }
        }
    });
}

void renderRaw(const CameraView& view, pix::PixelBuffer& out) {
    const bool bayer = out.format() == pix::PixelFormat::bayerRGGB14;
    if (!bayer && out.format() != pix::PixelFormat::linearRGBA16) return;
    const FramePlan p = plan(view, out.width(), out.height(), false, true, true);
    const auto& gauss = tables().gaussian;
    const auto frame = static_cast<std::uint32_t>(view.frameNumber);
    parallelFor(out.height(), 8, [&](int begin, int end) {
        Scratch& s = scratch();
        s.fit(out.width());
        for (int y = begin; y < end; ++y) {
            shadeRow(p, y, out.width(), s);
            auto* row = reinterpret_cast<std::uint16_t*>(out.row(y));
            std::size_t n = rowHash(y, frame);
            for (int x = 0; x < out.width(); ++x, n += 3) {
                const float* rgb = &s.rgb[std::size_t(x) * 4];
                if (bayer) {
                    // RGGB: red on even rows and columns, blue on odd ones.
                    int channel = (y & 1) == 0 ? ((x & 1) == 0 ? 0 : 1) : ((x & 1) == 0 ? 1 : 2);
                    float v = rgb[channel];
                    if (view.noise) v += noiseSigma(view, v) * gauss[n & (kNoiseSize - 1)];
                    float code = kRawBlackLevel + std::clamp(v, 0.0f, 1.0f) * (kRawWhiteLevel - kRawBlackLevel);
                    row[x] = static_cast<std::uint16_t>(code + 0.5f);
                } else {
                    for (int c = 0; c < 3; ++c) {
                        float v = rgb[c];
                        if (view.noise) v += noiseSigma(view, v) * gauss[(n + c) & (kNoiseSize - 1)];
                        row[x * 4 + c] = static_cast<std::uint16_t>(std::clamp(v, 0.0f, 1.0f) * 65535.0f + 0.5f);
                    }
                    row[x * 4 + 3] = 65535;
                }
            }
        }
    });
}

void renderDepth(const CameraView& view, pix::PixelBuffer& out, bool filtered) {
    const auto format = out.format();
    const bool disparity = format == pix::PixelFormat::disparityFloat16 || format == pix::PixelFormat::disparityFloat32;
    const bool half = format == pix::PixelFormat::depthFloat16 || format == pix::PixelFormat::disparityFloat16;
    if (!pix::isDepth(format)) return;
    const FramePlan p = plan(view, out.width(), out.height(), false, false, false);
    const double wallDepth = p.cache->layers[layers::wall].depth;
    parallelFor(out.height(), 8, [&](int begin, int end) {
        for (int y = begin; y < end; ++y) {
            std::uint8_t* row = out.row(y);
            for (int x = 0; x < out.width(); ++x) {
                Point w = p.map.world(x, y);
                double depth = wallDepth;
                bool hole = false;
                for (int i = layers::layerCount - 1; i >= 1; --i) {
                    const LayerPlan& lp = p.layers[i];
                    if (!lp.active || !inBox(lp, w.x, w.y)) continue;
                    float s[4];
                    sampleLevel(levelRef(p.cache->layers[i], 0), w.x - lp.offsetX, w.y - lp.offsetY, false, s);
                    if (s[3] > 0.02f && s[3] < 0.98f) hole = true;
                    if (s[3] > 0.5f) {
                        depth = p.cache->layers[i].depth;
                        break;
                    }
                }
                float value = float(disparity ? 1.0 / depth : depth);
                if (hole && !filtered) value = std::numeric_limits<float>::quiet_NaN();
                if (half) {
                    reinterpret_cast<std::uint16_t*>(row)[x] = imageio::floatToHalf(value);
                } else {
                    reinterpret_cast<float*>(row)[x] = value;
                }
            }
        }
    });
}

void renderMatte(const CameraView& view, MatteKind matte, pix::PixelBuffer& out) {
    if (out.format() != pix::PixelFormat::oneComponent8) return;
    const FramePlan p = plan(view, out.width(), out.height(), false, false, false);
    const layers::Layer& figure = p.cache->layers[layers::figure];
    const int channel = static_cast<int>(matte);
    parallelFor(out.height(), 16, [&](int begin, int end) {
        for (int y = begin; y < end; ++y) {
            std::uint8_t* row = out.row(y);
            for (int x = 0; x < out.width(); ++x) {
                row[x] = 0;
                if (!figure.present) continue;
                const auto& l0 = figure.levels.front();
                Point w = p.map.world(x, y);
                double tx = (w.x - l0.left) / l0.texel - 0.5, ty = (w.y - l0.top) / l0.texel - 0.5;
                int x0 = static_cast<int>(std::floor(tx)), y0 = static_cast<int>(std::floor(ty));
                if (x0 < 0 || y0 < 0 || x0 + 1 >= l0.width || y0 + 1 >= l0.height) continue;
                float fx = float(tx - x0), fy = float(ty - y0);
                auto m = [&](int xx, int yy) { return float(figure.masks[(std::size_t(yy) * l0.width + xx) * 5 + channel]); };
                float v = (1 - fx) * (1 - fy) * m(x0, y0) + fx * (1 - fy) * m(x0 + 1, y0) + (1 - fx) * fy * m(x0, y0 + 1) +
                          fx * fy * m(x0 + 1, y0 + 1);
                row[x] = static_cast<std::uint8_t>(std::clamp(v + 0.5f, 0.0f, 255.0f));
            }
        }
    });
}

double meterLuminance(const CameraView& view, Dimensions sensor, Point devicePoint, double size) {
    if (sensor.width <= 0 || sensor.height <= 0) return 0;
    CameraView v = view;
    v.orientation = VideoOrientation::landscapeRight;
    v.mirrored = false;
    // A coarse level is enough for an average.
    FramePlan p = plan(v, sensor.width, sensor.height, false, false, false, 3.0);
    double half = size * sensor.width / 2;
    double cx = std::clamp(devicePoint.x, 0.0, 1.0) * sensor.width, cy = std::clamp(devicePoint.y, 0.0, 1.0) * sensor.height;
    double x0 = std::clamp(cx - half, 0.0, double(sensor.width)), x1 = std::clamp(cx + half, 0.0, double(sensor.width));
    double y0 = std::clamp(cy - half, 0.0, double(sensor.height)), y1 = std::clamp(cy + half, 0.0, double(sensor.height));
    const int n = 16;
    double sum = 0;
    for (int j = 0; j < n; ++j) {
        for (int i = 0; i < n; ++i) {
            double px = x0 + (x1 - x0) * (i + 0.5) / n - 0.5, py = y0 + (y1 - y0) * (j + 0.5) / n - 0.5;
            Point w = p.map.world(px, py);
            float rgb[3];
            shadeAt(p, w.x, w.y, rgb);
            sum += 0.2126 * rgb[0] + 0.7152 * rgb[1] + 0.0722 * rgb[2];
        }
    }
    return sum / (n * n);
}

double depthAt(const CameraView& view, Dimensions sensor, Point devicePoint) {
    if (sensor.width <= 0 || sensor.height <= 0) return scene::object("wall").depth;
    Mapping m = sensorMapping(view, sensor);
    Point w = m.world(devicePoint.x * sensor.width - 0.5, devicePoint.y * sensor.height - 0.5);
    const auto& cache = layers::cache(view.lens, view.heading != 0);
    for (int i = layers::layerCount - 1; i >= 1; --i) {
        const auto& layer = cache.layers[i];
        if (!layer.present) continue;
        Point offset{};
        if (i == layers::ball) offset = scene::ballCentre(scene::motionEnabled() ? view.time : 0);
        float s[4];
        sampleLevel(levelRef(layer, 0), w.x - offset.x, w.y - offset.y, false, s);
        const auto& l0 = layer.levels.front();
        bool inside = w.x - offset.x >= l0.left && w.y - offset.y >= l0.top && w.x - offset.x < l0.left + l0.width * l0.texel &&
                      w.y - offset.y < l0.top + l0.height * l0.texel;
        if (inside && s[3] > 0.5f) return layer.depth;
    }
    return cache.layers[layers::wall].depth;
}

Point bufferPointForWorld(const CameraView& view, Dimensions buffer, Point world) {
    // Pixel centres sit at integer + 0.5 in buffer coordinates.
    Point p = inverse(mapping(view, buffer.width, buffer.height), world);
    return {p.x + 0.5, p.y + 0.5};
}

Point worldPointForBuffer(const CameraView& view, Dimensions buffer, Point pixel) {
    return mapping(view, buffer.width, buffer.height).world(pixel.x - 0.5, pixel.y - 0.5);
}

}  // namespace capture

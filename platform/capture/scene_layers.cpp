/*
 * Paints the scene's surfaces into textures for one lens and keeps the result for the rest of the
 * run. A request enters at cache(), which locks, picks a slot and calls build() if it is empty.
 * build() sizes a box in texels for each surface, paintBox() samples the painter over it into
 * premultiplied linear floats, and buildLevels() stores that image as integers, halves the floats
 * with downsample() and repeats. Each level carries its own corner and texel size, which is how
 * readers map world points to texels.
 */
#include "platform/capture/scene_layers.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <mutex>

#include "platform/capture/render_pool.h"
#include "platform/capture/scene_paint.h"

namespace capture::layers {

namespace {

// Texels of blur room kept around each object's box.
constexpr int kMargin = 64;
// An unturned wall is 2130 texels across, so its nine levels measure 2130, 1065, 533, 267, 134,
// 67, 34, 17 and 9.
constexpr int kMaxLevels = 9;

// Looks up the nearest of 16384 linear steps. The curve is steepest at the dark end, where one
// step adds 12.92 * 255 / 16383, about 0.2 of a byte, so no output code is skipped.
std::uint8_t encodeSRGB(float v) {
    static const auto table = [] {
        std::array<std::uint8_t, 16384> t{};
        for (std::size_t i = 0; i < t.size(); ++i) {
            double l = double(i) / (t.size() - 1);
            double c = l <= 0.0031308 ? l * 12.92 : 1.055 * std::pow(l, 1 / 2.4) - 0.055;
            t[i] = static_cast<std::uint8_t>(c * 255.0 + 0.5);
        }
        return t;
    }();
    return table[static_cast<std::size_t>(std::clamp(v, 0.0f, 1.0f) * 16383.0f + 0.5f)];
}

std::uint16_t encode16(float v) { return static_cast<std::uint16_t>(std::clamp(v, 0.0f, 1.0f) * 65535.0f + 0.5f); }

// Float image of `channels` per texel; storage is left uninitialised
// (every texel is written before it is read).
struct Image {
    int width = 0, height = 0, channels = 4;
    std::unique_ptr<float[]> data;
    void allocate(int w, int h, int c) {
        width = w, height = h, channels = c;
        data.reset(new float[static_cast<std::size_t>(w) * h * c]);
    }
    float* at(int x, int y) { return &data[(static_cast<std::size_t>(y) * width + x) * channels]; }
};

// Halves an image with the [1 3 3 1] / 8 kernel, so the centre of output
// texel i lies over the edge between input texels 2i and 2i + 1.
Image downsample(Image& in) {
    Image out, rows;  // rows: the horizontal pass, out.width x in.height
    // Rounding up keeps the last texel of an odd side: 5 become 3, and a side of 1 stays 1.
    out.allocate(std::max(1, (in.width + 1) / 2), std::max(1, (in.height + 1) / 2), in.channels);
    rows.allocate(out.width, in.height, in.channels);
    static const float k[4] = {1 / 8.f, 3 / 8.f, 3 / 8.f, 1 / 8.f};
    parallelFor(in.height, 32, [&](int begin, int end) {
        for (int y = begin; y < end; ++y) {
            for (int x = 0; x < rows.width; ++x) {
                float* o = rows.at(x, y);
                for (int c = 0; c < in.channels; ++c) o[c] = 0;
                for (int t = 0; t < 4; ++t) {
                    // Taps beyond the edge repeat the edge texel, so the weights still sum to 1.
                    // At x = 0 the taps -1, 0, 1, 2 read texels 0, 0, 1, 2, and texel 0 weighs 1/8
                    // + 3/8 = 1/2.
                    int sx = std::clamp(2 * x - 1 + t, 0, in.width - 1);
                    const float* s = in.at(sx, y);
                    for (int c = 0; c < in.channels; ++c) o[c] += k[t] * s[c];
                }
            }
        }
    });
    // This pass reads rows made by other bands of the first pass, so it relies on parallelFor
    // returning only once all bands are done.
    parallelFor(out.height, 16, [&](int begin, int end) {
        for (int y = begin; y < end; ++y) {
            std::fill(out.at(0, y), out.at(0, y) + std::size_t(out.width) * out.channels, 0.0f);
            for (int t = 0; t < 4; ++t) {
                int sy = std::clamp(2 * y - 1 + t, 0, rows.height - 1);
                for (int x = 0; x < out.width; ++x) {
                    float* o = out.at(x, y);
                    const float* s = rows.at(x, sy);
                    for (int c = 0; c < out.channels; ++c) o[c] += k[t] * s[c];
                }
            }
        }
    });
    return out;
}

// Paints a box of the world at `texel` world units per texel; `paint`
// answers straight-alpha linear RGBA. Texels whose four corners agree take
// that colour; the others (edges) average three by three samples.
template <class Paint>
Image paintBox(double left, double top, int width, int height, double texel, Paint paint) {
    Image img;
    img.allocate(width, height, 4);
    auto same = [](const paint::Texel& a, const paint::Texel& b) {
        return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
    };
    parallelFor(height, 16, [&](int begin, int end) {
        // The corners of this band of rows.
        const std::size_t stride = static_cast<std::size_t>(width) + 1;
        // The corner row between two bands is painted by both, which leaves the bands independent
        // of each other. The painter runs on several threads at once and must allow that.
        std::vector<paint::Texel> corners(stride * static_cast<std::size_t>(end - begin + 1));
        for (int y = begin; y <= end; ++y) {
            for (int x = 0; x <= width; ++x) corners[(y - begin) * stride + x] = paint(left + x * texel, top + y * texel);
        }
        for (int y = begin; y < end; ++y) {
            const paint::Texel* above = &corners[(y - begin) * stride];
            const paint::Texel* below = above + stride;
            for (int x = 0; x < width; ++x) {
                const paint::Texel& c = above[x];
                float* o = img.at(x, y);
                if (same(c, above[x + 1]) && same(c, below[x]) && same(c, below[x + 1])) {
                    o[0] = c.r * c.a, o[1] = c.g * c.a, o[2] = c.b * c.a, o[3] = c.a;
                    continue;
                }
                float sum[4] = {0, 0, 0, 0};
                for (int sy = 0; sy < 3; ++sy) {
                    for (int sx = 0; sx < 3; ++sx) {
                        paint::Texel t = paint(left + (x + (sx + 0.5) / 3) * texel, top + (y + (sy + 0.5) / 3) * texel);
                        // Weighting by alpha keeps empty samples out of the colour. With 3 of 9
                        // samples on a surface of red 0.6, the texel gets red 0.2 and alpha 1/3,
                        // still 0.6 per unit of coverage.
                        sum[0] += t.r * t.a, sum[1] += t.g * t.a, sum[2] += t.b * t.a, sum[3] += t.a;
                    }
                }
                for (int ch = 0; ch < 4; ++ch) o[ch] = sum[ch] / 9;
            }
        }
    });
    return img;
}

// Halving works on the floats, not on the stored integers, so rounding does not build up from
// level to level. The corner stays put while the texel size doubles, because output texel i starts
// where input texel 2i does.
void buildLevels(Layer& layer, Image level0, double left, double top, double texel, bool opaque) {
    Image current = std::move(level0);
    double t = texel;
    for (int k = 0; k < kMaxLevels; ++k) {
        Level level;
        level.width = current.width;
        level.height = current.height;
        level.left = left;
        level.top = top;
        level.texel = t;
        std::size_t n = static_cast<std::size_t>(current.width) * current.height;
        if (opaque) {
            level.srgb.resize(n * 4);
            for (std::size_t i = 0; i < n; ++i) {
                for (int c = 0; c < 3; ++c) level.srgb[i * 4 + c] = encodeSRGB(current.data[i * 4 + c]);
                level.srgb[i * 4 + 3] = 255;
            }
        } else {
            level.rgba.resize(n * 4);
            for (std::size_t i = 0; i < n * 4; ++i) level.rgba[i] = encode16(current.data[i]);
        }
        layer.levels.push_back(std::move(level));
        if (current.width <= 4 && current.height <= 4) break;
        current = downsample(current);
        t *= 2;
    }
}

std::unique_ptr<LensCache> build(Lens lens, bool turned) {
    auto cache = std::make_unique<LensCache>();
    cache->lens = lens;
    const double field = scene::fieldWidth(lens);
    const double span = field * 1.04;  // room for shake and rounding
    const double texel = field / kTexelsAcrossField;
    cache->texel = texel;
    // span / texel is 2048 * 1.04 = 2129.92, rounded up to 2130. Taking half from the rounded
    // count keeps the box centred on the world origin.
    const int across = static_cast<int>(std::ceil(span / texel));
    const double half = across * texel / 2;
    // Turned, the view reaches sideways by the largest turn's shift.
    const int acrossX =
        turned ? across + 2 * static_cast<int>(std::ceil(scene::headingShift(scene::kMaxHeading) / texel)) : across;
    const double halfX = acrossX * texel / 2;

    // The wall fills the whole square (or band) the lens can see.
    {
        Layer& layer = cache->layers[wall];
        layer.present = true;
        layer.depth = scene::object("wall").depth;
        Image img = paintBox(-halfX, -half, acrossX, across, texel, [](double x, double y) { return paint::wall(x, y); });
        buildLevels(layer, std::move(img), -halfX, -half, texel, true);
    }

    // Objects, each over its own box (clipped to what the lens can see) plus margin.
    auto object = [&](LayerIndex index, const char* name, auto painter) {
        const SceneObject& o = scene::object(name);
        Layer& layer = cache->layers[index];
        layer.depth = o.depth;
        double x0 = std::max(o.bounds.x(), -halfX), y0 = std::max(o.bounds.y(), -half);
        double x1 = std::min(o.bounds.x() + o.bounds.width(), halfX), y1 = std::min(o.bounds.y() + o.bounds.height(), half);
        // An object outside this lens's view keeps present false and levels empty, so readers must
        // test present before they touch levels.
        if (x1 <= x0 || y1 <= y0) return;
        layer.present = true;
        // The margin lets a blurred edge fade out before clamped sampling repeats the border
        // texel. It shrinks up the pyramid: 64 texels at level 0 are 8 at level 3 and 1 at level
        // 6.
        double left = x0 - kMargin * texel, top = y0 - kMargin * texel;
        int width = static_cast<int>(std::ceil((x1 - x0) / texel)) + 2 * kMargin;
        int height = static_cast<int>(std::ceil((y1 - y0) / texel)) + 2 * kMargin;
        Image img = paintBox(left, top, width, height, texel, painter);
        if (index == figure) {
            // Five bytes per texel on level 0's grid. renderMatte() takes its row length from
            // level 0 and its byte offset from the MatteKind value, so the order of the sums must
            // match that enum.
            layer.masks.assign(static_cast<std::size_t>(width) * height * 5, 0);
            parallelFor(height, 8, [&](int begin, int end) {
                for (int y = begin; y < end; ++y) {
                    for (int x = 0; x < width; ++x) {
                        float sum[5] = {0, 0, 0, 0, 0};
                        for (int s = 0; s < 4; ++s) {
                            paint::FigureParts parts;
                            // Samples sit at 1/4 and 3/4 along each axis. A part hit by 2 of the 4
                            // stores 2 / 4 * 255 + 0.5 = 128.
                            paint::figure(left + (x + 0.25 + 0.5 * (s & 1)) * texel, top + (y + 0.25 + 0.5 * (s >> 1)) * texel,
                                          &parts);
                            sum[0] += parts.silhouette, sum[1] += parts.hair, sum[2] += parts.skin, sum[3] += parts.teeth,
                                sum[4] += parts.glasses;
                        }
                        auto* m = &layer.masks[(static_cast<std::size_t>(y) * width + x) * 5];
                        for (int c = 0; c < 5; ++c) m[c] = static_cast<std::uint8_t>(sum[c] / 4 * 255 + 0.5f);
                    }
                }
            });
        }
        buildLevels(layer, std::move(img), left, top, texel, false);
    };
    object(figure, "figure", [](double x, double y) { return paint::figure(x, y, nullptr); });
    object(block, "block", [](double x, double y) { return paint::block(x, y); });

    // The ball moves, so its texture is kept around its own centre.
    {
        Layer& layer = cache->layers[ball];
        const SceneObject& o = scene::object("ball");
        layer.present = true;
        layer.depth = o.depth;
        double radius = o.bounds.width() / 2;
        int size = static_cast<int>(std::ceil(2 * radius / texel)) + 2 * kMargin;
        // The box is centred on (0, 0) because the renderer subtracts the ball's position before
        // sampling. paint::ball() has its own radius of 0.03, so change that and the scene's
        // bounds together.
        double left = -size * texel / 2;
        Image img = paintBox(left, left, size, size, texel, [](double x, double y) { return paint::ball(x, y); });
        buildLevels(layer, std::move(img), left, left, texel, false);
    }
    return cache;
}

}  // namespace

// The lock is held through build(), so threads that ask together share one build, and callers for
// other lenses wait too. Nothing run by build() may call back here, as the mutex is not recursive.
// References stay valid because a filled slot is never replaced.
const LensCache& cache(Lens lens, bool turned) {
    static std::mutex mutex;
    static std::array<std::unique_ptr<LensCache>, 8> caches;
    std::lock_guard lock(mutex);
    // Two slots per lens, unturned then turned, so the array has room for Lens values 0 to 3.
    auto& slot = caches[static_cast<int>(lens) * 2 + (turned ? 1 : 0)];
    if (!slot) slot = build(lens, turned);
    return *slot;
}

}  // namespace capture::layers

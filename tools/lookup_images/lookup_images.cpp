// Build-time generator of the bundle's lookup and pattern images.
//
//   lookup_images <output folder> <description file>...
//
// A description file has one image per line:
//
//   <file name> <width> <height> <pattern> <arguments...>
//
// The file name's extension picks the encoding: ".png", ".jpg" (quality 92)
// or ".pvr" (uncompressed RGBA, version 3). '#' starts a comment. Arguments
// are colours (#rrggbb or #rrggbbaa), options (name=number or
// name=#colour) and flags (a bare word). An option a pattern does not know
// is an error, so a misspelt name cannot pass unnoticed. Patterns:
//
//   solid    COLOR
//   stripes  COLOR COLOR period=N      diagonal stripes, N pixels per pair;
//                                      tiles when the size is a multiple of N
//   checker  COLOR COLOR cell=N
//   gradient COLOR COLOR... [vertical] evenly spaced stops, left to right
//                                      (top to bottom); as a one-row image,
//                                      a gradient map from black to white
//   radial   COLOR COLOR [inner= outer= power= cx= cy=]
//            centre colour to edge colour by the distance from (cx, cy)
//            (0.5, 0.5), 1 at the corners: from `inner` to `outer`, eased
//            by `power`
//   noise    COLOR COLOR [scale= octaves= seed= stretch= contrast=]
//            tileable fractal noise between the colours; `scale` cells
//            across, `stretch` makes them that many times wider (brushed
//            metal), `contrast` sharpens it
//   frame    COLOR COLOR [width= softness= roughness= seed=]
//            the inside colour with an edge colour along the borders,
//            `width` a fraction of the shorter side, ragged by `roughness`
//   lookup3d [grade options]
//            a 3D colour lookup in the tile layout the kernels read: a
//            square of sqrt(n) x sqrt(n) tiles of n x n for n levels (512 x
//            512 is 64 levels), or a strip of n tiles (1089 x 33 is 33);
//            each lattice colour goes through the grade below
//   curves   [grade options]           tone curves, one row per image row;
//                                      red, green and blue of an entry are
//                                      each channel's curve
//   radialcurves COLOR [inner= outer= amount= grade options]
//            curves whose rows run from the centre (top row) to the corners
//            (bottom row), falling off towards COLOR by `amount` between
//            `inner` and `outer`
//
// The grade, applied in this order to each colour (all optional):
//   exposure=stops  temperature= tint= (about -1...1: amber/blue,
//   magenta/green)  mono= (towards grey by red= green= blue= weights)
//   hue=degrees  saturation= vibrance=  contrast= (1 unchanged; an S-curve
//   around pivot=)  gamma= lift= gain= and per channel rgamma= ggamma=
//   bgamma= rlift= glift= blift= rgain= ggain= bgain=
//   shadows=#c highlights=#c split=amount balance=  fade=amount
//   fadecolor=#c  tintcolor=#c tintamount=
//
// A file described twice (in one description or in two) is an error. Files
// are written only when their bytes change, so a rebuild touches nothing
// it need not.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <jpeglib.h>
#include <png.h>

namespace {

struct Color {
    float r = 0, g = 0, b = 0, a = 1;
};

struct Image {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba;
    void set(int x, int y, Color c) {
        auto* p = &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
        auto byte = [](float v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
        p[0] = byte(c.r), p[1] = byte(c.g), p[2] = byte(c.b), p[3] = byte(c.a);
    }
};

Color mix(Color a, Color b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

std::optional<Color> parseColor(const std::string& text) {
    if ((text.size() != 7 && text.size() != 9) || text[0] != '#') return std::nullopt;
    auto channel = [&](std::size_t at) { return std::stoi(text.substr(at, 2), nullptr, 16) / 255.0f; };
    try {
        return Color{channel(1), channel(3), channel(5), text.size() == 9 ? channel(7) : 1.0f};
    } catch (...) {
        return std::nullopt;
    }
}

struct Line {
    std::string file;
    int width = 0, height = 0;
    std::string pattern;
    std::vector<Color> colors;
    std::map<std::string, float> options;
    std::map<std::string, Color> colorOptions;
    std::vector<std::string> flags;
};

bool isColorWord(const std::string& word) {
    return word.size() > 1 && word[0] == '#' && std::isxdigit(static_cast<unsigned char>(word[1]));
}

// None for a blank or comment line; none with `error` set for a bad one.
std::optional<Line> parseLine(const std::string& text, std::string& error) {
    std::istringstream in(text);
    std::vector<std::string> words;
    for (std::string word; in >> word;) {
        if (word[0] == '#' && !isColorWord(word)) break;  // a comment runs to the end of the line
        words.push_back(word);
    }
    if (words.empty()) return std::nullopt;
    Line line;
    line.file = words[0];
    try {
        if (words.size() < 4) throw std::invalid_argument("short");
        line.width = std::stoi(words[1]);
        line.height = std::stoi(words[2]);
    } catch (...) {
        error = "expected: <file> <width> <height> <pattern> ...";
        return std::nullopt;
    }
    if (line.width < 1 || line.height < 1 || line.width > 8192 || line.height > 8192) {
        error = "size out of range";
        return std::nullopt;
    }
    line.pattern = words[3];
    for (std::size_t i = 4; i < words.size(); ++i) {
        const auto& word = words[i];
        if (isColorWord(word)) {
            auto c = parseColor(word);
            if (!c) {
                error = "bad colour " + word;
                return std::nullopt;
            }
            line.colors.push_back(*c);
        } else if (auto eq = word.find('='); eq != std::string::npos) {
            std::string name = word.substr(0, eq), value = word.substr(eq + 1);
            if (isColorWord(value)) {
                auto c = parseColor(value);
                if (!c) {
                    error = "bad colour in " + word;
                    return std::nullopt;
                }
                line.colorOptions[name] = *c;
                continue;
            }
            try {
                std::size_t used = 0;
                line.options[name] = std::stof(value, &used);
                if (used != value.size()) throw std::invalid_argument("trailing");
            } catch (...) {
                error = "bad number in " + word;
                return std::nullopt;
            }
        } else {
            line.flags.push_back(word);
        }
    }
    return line;
}

float option(const Line& l, const char* name, float fallback) {
    auto it = l.options.find(name);
    return it == l.options.end() ? fallback : it->second;
}

Color colorOption(const Line& l, const char* name, Color fallback) {
    auto it = l.colorOptions.find(name);
    return it == l.colorOptions.end() ? fallback : it->second;
}

// Coverage of pattern `inside(x, y)` over a pixel, 4 x 4 samples.
template <class F>
float coverage(int x, int y, F inside) {
    int hits = 0;
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i) hits += inside(x + (i + 0.5f) / 4, y + (j + 0.5f) / 4) ? 1 : 0;
    return hits / 16.0f;
}

float clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
float smooth(float e0, float e1, float v) {
    if (!(e1 > e0)) return v < e0 ? 0.0f : 1.0f;
    float t = clamp01((v - e0) / (e1 - e0));
    return t * t * (3 - 2 * t);
}

// --- The grade of lookup3d, curves and radialcurves.

const std::vector<std::string> gradeOptions{
    "exposure", "temperature", "tint",   "mono",   "red",    "green",  "blue",   "hue",       "saturation",
    "vibrance", "contrast",    "pivot",  "gamma",  "lift",   "gain",   "rgamma", "ggamma",    "bgamma",
    "rlift",    "glift",       "blift",  "rgain",  "ggain",  "bgain",  "shadows", "highlights", "split",
    "balance",  "fade",        "fadecolor", "tintcolor", "tintamount"};

float luma(const Color& c) { return 0.2125f * c.r + 0.7154f * c.g + 0.0721f * c.b; }

float softLight(float base, float blend) {
    if (blend <= 0.5f) return base - (1 - 2 * blend) * base * (1 - base);
    float d = base <= 0.25f ? ((16 * base - 12) * base + 4) * base : std::sqrt(base);
    return base + (2 * blend - 1) * (d - base);
}

// contrast 1 leaves v; above it the curve steepens around the pivot and
// rolls off into black and white (1.5 is a full S), below it flattens.
float sCurve(float v, float contrast, float pivot) {
    v = clamp01(v);
    pivot = std::clamp(pivot, 0.05f, 0.95f);
    float s;
    if (v < pivot) {
        float t = v / pivot;
        s = pivot * t * t;
    } else {
        float t = (v - pivot) / (1 - pivot);
        s = pivot + (1 - pivot) * (1 - (1 - t) * (1 - t));
    }
    return v + (s - v) * (contrast - 1) * 2;
}

Color grade(Color c, const Line& l) {
    float e = std::exp2(option(l, "exposure", 0));
    c = {c.r * e, c.g * e, c.b * e, c.a};
    float warmth = option(l, "temperature", 0), tint = option(l, "tint", 0);
    c = {c.r * (1 + 0.12f * warmth + 0.04f * tint), c.g * (1 - 0.08f * tint), c.b * (1 - 0.12f * warmth + 0.04f * tint),
         c.a};
    if (float m = option(l, "mono", 0); m != 0) {
        float wr = option(l, "red", 0.2125f), wg = option(l, "green", 0.7154f), wb = option(l, "blue", 0.0721f);
        float y = c.r * wr + c.g * wg + c.b * wb;
        c = mix(c, Color{y, y, y, c.a}, m);
    }
    if (float h = option(l, "hue", 0); h != 0) {
        float a = h * 3.14159265f / 180, cs = std::cos(a), sn = std::sin(a);
        float y = 0.299f * c.r + 0.587f * c.g + 0.114f * c.b;
        float i = 0.596f * c.r - 0.274f * c.g - 0.322f * c.b, q = 0.211f * c.r - 0.523f * c.g + 0.312f * c.b;
        float i2 = i * cs - q * sn, q2 = i * sn + q * cs;
        c = {y + 0.956f * i2 + 0.621f * q2, y - 0.272f * i2 - 0.647f * q2, y - 1.106f * i2 + 1.703f * q2, c.a};
    }
    float y = luma(c);
    float sat = option(l, "saturation", 1);
    if (float v = option(l, "vibrance", 0); v != 0) {
        float spread = std::max({c.r, c.g, c.b}) - std::min({c.r, c.g, c.b});
        sat *= 1 + v * (1 - clamp01(spread));
    }
    c = mix(Color{y, y, y, c.a}, c, sat);
    float k = option(l, "contrast", 1), pivot = option(l, "pivot", 0.5f);
    if (k != 1) c = {sCurve(c.r, k, pivot), sCurve(c.g, k, pivot), sCurve(c.b, k, pivot), c.a};
    auto channel = [&](float v, const char* g, const char* lo, const char* hi) {
        float gamma = option(l, "gamma", 1) * option(l, g, 1);
        float lift = option(l, "lift", 0) + option(l, lo, 0);
        float gain = option(l, "gain", 1) * option(l, hi, 1);
        v = std::pow(clamp01(v), 1 / std::max(gamma, 0.01f));
        return lift + (gain - lift) * v;
    };
    c = {channel(c.r, "rgamma", "rlift", "rgain"), channel(c.g, "ggamma", "glift", "ggain"),
         channel(c.b, "bgamma", "blift", "bgain"), c.a};
    if (float split = option(l, "split", 0); split != 0) {
        Color sh = colorOption(l, "shadows", {0.5f, 0.5f, 0.5f, 1}), hi = colorOption(l, "highlights", {0.5f, 0.5f, 0.5f, 1});
        float balance = option(l, "balance", 0.5f);
        float w = smooth(balance - 0.35f, balance + 0.35f, clamp01(luma(c)));
        Color base{clamp01(c.r), clamp01(c.g), clamp01(c.b), c.a};
        Color toned{softLight(base.r, sh.r + (hi.r - sh.r) * w), softLight(base.g, sh.g + (hi.g - sh.g) * w),
                    softLight(base.b, sh.b + (hi.b - sh.b) * w), c.a};
        c = mix(c, toned, split);
    }
    if (float f = option(l, "fade", 0); f != 0) {
        Color floor = colorOption(l, "fadecolor", {1, 1, 1, 1});
        c = {floor.r * f + c.r * (1 - floor.r * f), floor.g * f + c.g * (1 - floor.g * f),
             floor.b * f + c.b * (1 - floor.b * f), c.a};
    }
    if (float t = option(l, "tintamount", 0); t != 0) {
        Color tc = colorOption(l, "tintcolor", {1, 1, 1, 1});
        c = mix(c, Color{c.r * tc.r, c.g * tc.g, c.b * tc.b, c.a}, t);
    }
    return {clamp01(c.r), clamp01(c.g), clamp01(c.b), 1};
}

// --- Tileable fractal noise.

float hash01(int x, int y, int seed) {
    auto h = static_cast<std::uint32_t>(x) * 0x8da6b343u ^ static_cast<std::uint32_t>(y) * 0xd8163841u ^
             static_cast<std::uint32_t>(seed) * 0xcb1ab31fu;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    return static_cast<float>(h & 0xffffffu) / float(0xffffff);
}

// Value noise on a lattice of `cellsX` x `cellsY` that wraps, so the image
// tiles; u and v in 0...1.
float valueNoise(float u, float v, int cellsX, int cellsY, int seed) {
    float fx = u * cellsX, fy = v * cellsY;
    int x0 = static_cast<int>(std::floor(fx)), y0 = static_cast<int>(std::floor(fy));
    float tx = fx - x0, ty = fy - y0;
    tx = tx * tx * (3 - 2 * tx), ty = ty * ty * (3 - 2 * ty);
    auto at = [&](int x, int y) { return hash01(((x % cellsX) + cellsX) % cellsX, ((y % cellsY) + cellsY) % cellsY, seed); };
    float top = at(x0, y0) + (at(x0 + 1, y0) - at(x0, y0)) * tx;
    float bottom = at(x0, y0 + 1) + (at(x0 + 1, y0 + 1) - at(x0, y0 + 1)) * tx;
    return top + (bottom - top) * ty;
}

float fractalNoise(float u, float v, const Line& l) {
    int scale = std::max(1, static_cast<int>(option(l, "scale", 8)));
    int octaves = std::clamp(static_cast<int>(option(l, "octaves", 4)), 1, 8);
    int seed = static_cast<int>(option(l, "seed", 1));
    float stretch = std::max(1.0f, option(l, "stretch", 1));
    int cellsY = scale, cellsX = std::max(1, static_cast<int>(std::lround(scale / stretch)));
    float sum = 0, weight = 1, total = 0;
    for (int o = 0; o < octaves; ++o) {
        sum += valueNoise(u, v, cellsX << o, cellsY << o, seed + o * 101) * weight;
        total += weight;
        weight *= 0.5f;
    }
    float n = sum / total;
    return clamp01((n - 0.5f) * option(l, "contrast", 1) + 0.5f);
}

std::optional<std::string> unknownOption(const Line& l, const std::vector<std::string>& known) {
    auto isKnown = [&](const std::string& name) { return std::find(known.begin(), known.end(), name) != known.end(); };
    for (const auto& [name, value] : l.options)
        if (!isKnown(name)) return "unknown option " + name + " for " + l.pattern;
    for (const auto& [name, value] : l.colorOptions)
        if (!isKnown(name)) return "unknown option " + name + " for " + l.pattern;
    return std::nullopt;
}

std::vector<std::string> join(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

std::optional<Image> render(const Line& l, std::string& error) {
    Image img{l.width, l.height, std::vector<std::uint8_t>(static_cast<std::size_t>(l.width) * l.height * 4)};
    auto need = [&](std::size_t n) {
        if (l.colors.size() < n) error = l.pattern + " needs " + std::to_string(n) + " colours";
        return l.colors.size() >= n;
    };
    auto known = [&](const std::vector<std::string>& names) {
        if (auto why = unknownOption(l, names)) error = *why;
        return error.empty();
    };
    if (l.pattern == "solid") {
        if (!need(1) || !known({})) return std::nullopt;
        for (int y = 0; y < l.height; ++y)
            for (int x = 0; x < l.width; ++x) img.set(x, y, l.colors[0]);
    } else if (l.pattern == "stripes") {
        if (!need(2) || !known({"period"})) return std::nullopt;
        float period = std::max(2.0f, option(l, "period", 16));
        for (int y = 0; y < l.height; ++y)
            for (int x = 0; x < l.width; ++x) {
                float t = coverage(x, y, [&](float px, float py) { return std::fmod(px + py, period) >= period / 2; });
                img.set(x, y, mix(l.colors[0], l.colors[1], t));
            }
    } else if (l.pattern == "checker") {
        if (!need(2) || !known({"cell"})) return std::nullopt;
        int cell = std::max(1, static_cast<int>(option(l, "cell", 8)));
        for (int y = 0; y < l.height; ++y)
            for (int x = 0; x < l.width; ++x) img.set(x, y, l.colors[((x / cell) + (y / cell)) % 2]);
    } else if (l.pattern == "gradient") {
        if (!need(2) || !known({})) return std::nullopt;
        bool vertical = std::find(l.flags.begin(), l.flags.end(), "vertical") != l.flags.end();
        const auto& stops = l.colors;
        for (int y = 0; y < l.height; ++y)
            for (int x = 0; x < l.width; ++x) {
                float t = vertical ? (l.height > 1 ? y / float(l.height - 1) : 0) : (l.width > 1 ? x / float(l.width - 1) : 0);
                float at = t * static_cast<float>(stops.size() - 1);
                auto i = std::min(static_cast<std::size_t>(at), stops.size() - 2);
                img.set(x, y, mix(stops[i], stops[i + 1], at - static_cast<float>(i)));
            }
    } else if (l.pattern == "radial") {
        if (!need(2) || !known({"inner", "outer", "power", "cx", "cy"})) return std::nullopt;
        float inner = option(l, "inner", 0), outer = option(l, "outer", 1), power = option(l, "power", 1);
        float cx = option(l, "cx", 0.5f) * l.width, cy = option(l, "cy", 0.5f) * l.height;
        float corner = std::hypot(l.width / 2.0f, l.height / 2.0f);
        for (int y = 0; y < l.height; ++y)
            for (int x = 0; x < l.width; ++x) {
                float d = std::hypot(x + 0.5f - cx, y + 0.5f - cy) / corner;
                float t = outer > inner ? clamp01((d - inner) / (outer - inner)) : (d < inner ? 0.0f : 1.0f);
                img.set(x, y, mix(l.colors[0], l.colors[1], std::pow(t, std::max(power, 0.01f))));
            }
    } else if (l.pattern == "noise") {
        if (!need(2) || !known({"scale", "octaves", "seed", "stretch", "contrast"})) return std::nullopt;
        for (int y = 0; y < l.height; ++y)
            for (int x = 0; x < l.width; ++x)
                img.set(x, y, mix(l.colors[0], l.colors[1], fractalNoise((x + 0.5f) / l.width, (y + 0.5f) / l.height, l)));
    } else if (l.pattern == "frame") {
        if (!need(2) || !known({"width", "softness", "roughness", "seed"})) return std::nullopt;
        float side = static_cast<float>(std::min(l.width, l.height));
        float width = option(l, "width", 0.06f), softness = option(l, "softness", 0.02f);
        float roughness = option(l, "roughness", 0.02f);
        Line rough = l;
        rough.options = {{"scale", 24}, {"octaves", 3}, {"seed", option(l, "seed", 1)}};
        for (int y = 0; y < l.height; ++y)
            for (int x = 0; x < l.width; ++x) {
                float edge = std::min({x + 0.5f, y + 0.5f, l.width - x - 0.5f, l.height - y - 0.5f}) / side;
                float jitter = (fractalNoise((x + 0.5f) / l.width, (y + 0.5f) / l.height, rough) - 0.5f) * roughness;
                float inside = smooth(width - softness, width, edge + jitter);
                img.set(x, y, mix(l.colors[1], l.colors[0], inside));
            }
    } else if (l.pattern == "lookup3d") {
        if (!known(gradeOptions)) return std::nullopt;
        int n = 0, tiles = 0;
        if (l.width == l.height) {
            n = static_cast<int>(std::lround(std::cbrt(double(l.width) * l.width)));
            tiles = static_cast<int>(std::lround(std::sqrt(double(n))));
            if (tiles * tiles != n || n * tiles != l.width) n = 0;
        } else if (l.width == l.height * l.height) {
            n = l.height, tiles = l.height;
        }
        if (n < 2) {
            error = "lookup3d needs a square of sqrt(n) x sqrt(n) tiles of n x n (64 x 64, 512 x 512, ...) or a strip "
                    "of n tiles (1089 x 33, ...)";
            return std::nullopt;
        }
        for (int b = 0; b < n; ++b)
            for (int g = 0; g < n; ++g)
                for (int r = 0; r < n; ++r) {
                    Color c{r / float(n - 1), g / float(n - 1), b / float(n - 1), 1};
                    img.set((b % tiles) * n + r, (b / tiles) * n + g, grade(c, l));
                }
    } else if (l.pattern == "curves") {
        if (!known(gradeOptions)) return std::nullopt;
        for (int x = 0; x < l.width; ++x) {
            float v = l.width > 1 ? x / float(l.width - 1) : 0;
            Color c = grade({v, v, v, 1}, l);
            for (int y = 0; y < l.height; ++y) img.set(x, y, c);
        }
    } else if (l.pattern == "radialcurves") {
        if (!need(1) || !known(join(gradeOptions, {"inner", "outer", "amount"}))) return std::nullopt;
        float inner = option(l, "inner", 0.3f), outer = option(l, "outer", 1.0f), amount = option(l, "amount", 0.5f);
        for (int y = 0; y < l.height; ++y) {
            float d = l.height > 1 ? y / float(l.height - 1) : 0;
            float falloff = smooth(inner, outer, d) * amount;
            for (int x = 0; x < l.width; ++x) {
                float v = l.width > 1 ? x / float(l.width - 1) : 0;
                Color c = grade({v, v, v, 1}, l);
                img.set(x, y, mix(c, Color{c.r * l.colors[0].r, c.g * l.colors[0].g, c.b * l.colors[0].b, 1}, falloff));
            }
        }
    } else {
        error = "unknown pattern " + l.pattern;
        return std::nullopt;
    }
    return img;
}

std::vector<std::uint8_t> encodePNG(const Image& img) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(img.width);
    image.height = static_cast<png_uint_32>(img.height);
    image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, img.rgba.data(), 0, nullptr)) return {};
    std::vector<std::uint8_t> out(size);
    if (!png_image_write_to_memory(&image, out.data(), &size, 0, img.rgba.data(), 0, nullptr)) return {};
    out.resize(size);
    return out;
}

std::vector<std::uint8_t> encodeJPEG(const Image& img) {
    jpeg_compress_struct info;
    jpeg_error_mgr error;
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = static_cast<JDIMENSION>(img.width);
    info.image_height = static_cast<JDIMENSION>(img.height);
    info.input_components = 4;
    info.in_color_space = JCS_EXT_RGBA;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 92, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        auto* row = const_cast<std::uint8_t*>(&img.rgba[static_cast<std::size_t>(info.next_scanline) * img.width * 4]);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::vector<std::uint8_t> out(buffer, buffer + size);
    std::free(buffer);
    return out;
}

std::vector<std::uint8_t> encodePVR(const Image& img) {
    std::vector<std::uint8_t> out;
    auto put = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    };
    put(0x03525650);                            // version
    put(0);                                     // flags
    put('r' | 'g' << 8 | 'b' << 16 | 'a' << 24);  // channel order
    put(8 | 8 << 8 | 8 << 16 | 8 << 24);          // bits per channel
    put(0);                                     // linear colour space
    put(0);                                     // unsigned normalised bytes
    put(static_cast<std::uint32_t>(img.height));
    put(static_cast<std::uint32_t>(img.width));
    for (std::uint32_t v : {1u, 1u, 1u, 1u, 0u}) put(v);  // depth, surfaces, faces, mip levels, metadata
    out.insert(out.end(), img.rgba.begin(), img.rgba.end());
    return out;
}

bool writeIfChanged(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
    std::ifstream existing(path, std::ios::binary);
    if (existing) {
        std::vector<std::uint8_t> old((std::istreambuf_iterator<char>(existing)), {});
        if (old == bytes) return true;
    }
    auto temporary = path;
    temporary += ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!out) return false;
    }
    std::error_code ec;
    std::filesystem::rename(temporary, path, ec);
    return !ec;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::cerr << "usage: lookup_images <output folder> <description file>...\n";
        return 2;
    }
    std::filesystem::path folder = argv[1];
    std::filesystem::create_directories(folder);
    int failures = 0;
    // Where each file was described: the bundle's names are one flat set,
    // so a second description of a file would silently replace the first.
    std::map<std::string, std::string> describedAt;
    for (int a = 2; a < argc; ++a) {
        std::ifstream in(argv[a]);
        if (!in) {
            std::cerr << argv[a] << ": cannot read\n";
            ++failures;
            continue;
        }
        std::string text;
        for (int number = 1; std::getline(in, text); ++number) {
            std::string error;
            auto line = parseLine(text, error);
            std::optional<Image> image;
            if (line) image = render(*line, error);
            std::string extension = line ? std::filesystem::path(line->file).extension().string() : "";
            std::vector<std::uint8_t> bytes;
            if (image) {
                if (extension == ".png") bytes = encodePNG(*image);
                else if (extension == ".jpg") bytes = encodeJPEG(*image);
                else if (extension == ".pvr") bytes = encodePVR(*image);
                else error = "unknown extension " + extension;
            }
            if (line && line->file.find('/') != std::string::npos) error = "a file name, not a path";
            std::string here = std::string(argv[a]) + ":" + std::to_string(number);
            if (line && error.empty()) {
                auto [at, added] = describedAt.emplace(line->file, here);
                if (!added) error = line->file + " is described already, at " + at->second;
            }
            if (!error.empty() || (image && bytes.empty())) {
                std::cerr << argv[a] << ":" << number << ": " << (error.empty() ? "could not encode" : error) << "\n";
                ++failures;
                continue;
            }
            if (line && !writeIfChanged(folder / line->file, bytes)) {
                std::cerr << argv[a] << ":" << number << ": could not write " << line->file << "\n";
                ++failures;
            }
        }
    }
    return failures == 0 ? 0 : 1;
}

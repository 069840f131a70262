/*
 * Answers the colour and coverage of a surface at one point by testing shapes in a fixed order and
 * returning at the first hit, so the order of the tests decides what lies on top. Coverage is
 * either 0 or 1 here; soft edges come from the caller averaging several points. Colours are mostly
 * written as sRGB bytes and pass through srgb(), which makes them linear. World y grows downwards,
 * and the only state held here is constant tables.
 */
#include "platform/capture/scene_paint.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "platform/capture/scene.h"

namespace capture::paint {

namespace {

constexpr double kPi = 3.14159265358979323846;

float lin(int v) {
    static const auto table = [] {
        std::array<float, 256> t{};
        for (int i = 0; i < 256; ++i) {
            double c = i / 255.0;
            t[i] = float(c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4));
        }
        return t;
    }();
    return table[std::clamp(v, 0, 255)];
}

Texel srgb(int r, int g, int b) { return {lin(r), lin(g), lin(b), 1}; }

// The right and bottom edges are excluded, so rectangles that touch never both claim a point.
bool inside(double x, double y, double left, double top, double width, double height) {
    return x >= left && x < left + width && y >= top && y < top + height;
}

// The result depends on the two numbers alone, so a brick has one shade at every point and in
// every lens's texture. The products are taken in 64 bits, which leaves room for negative and
// large int cells.
std::uint32_t hash(std::int64_t a, std::int64_t b) {
    auto h = static_cast<std::uint32_t>(a * 73856093LL ^ b * 19349663LL);
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    return h;
}

// A 5 x 7 bitmap font for the lettering on the wall: each glyph is seven
// rows of five bits, the high bit leftmost.
const std::uint8_t* glyph(char c) {
    struct G {
        char c;
        std::uint8_t rows[7];
    };
    static const G glyphs[] = {
        {'A', {0x0E, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}}, {'C', {0x0E, 0x11, 0x10, 0x10, 0x10, 0x11, 0x0E}},
        {'D', {0x1E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x1E}}, {'E', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F}},
        {'I', {0x0E, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0E}}, {'L', {0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x1F}},
        {'M', {0x11, 0x1B, 0x15, 0x15, 0x11, 0x11, 0x11}}, {'N', {0x11, 0x19, 0x15, 0x13, 0x11, 0x11, 0x11}},
        {'O', {0x0E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}}, {'Q', {0x0E, 0x11, 0x11, 0x11, 0x15, 0x12, 0x0D}},
        {'R', {0x1E, 0x11, 0x11, 0x1E, 0x14, 0x12, 0x11}}, {'S', {0x0F, 0x10, 0x10, 0x0E, 0x01, 0x01, 0x1E}},
        {'T', {0x1F, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04}}, {'U', {0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}},
        {'0', {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E}}, {'1', {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E}},
        {'2', {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F}}, {'3', {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E}},
        {'4', {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02}}, {'5', {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E}},
        {'6', {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E}}, {'7', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08}},
        {'8', {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E}}, {'9', {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C}},
    };
    for (const auto& g : glyphs) {
        if (g.c == c) return g.rows;
    }
    // onText() treats a missing glyph as blank, which is how the space in the lettering works. New
    // lettering needs its characters added to the table.
    return nullptr;
}

// Whether (x, y) falls on an inked cell of `text` drawn from (left, top)
// with square cells of `cell` world units (a glyph is 6 cells wide with its gap).
bool onText(double x, double y, const char* text, double left, double top, double cell) {
    // Points left of the text must go before the cast, which would round -0.5 to column 0.
    if (y < top || y >= top + 7 * cell || x < left) return false;
    int column = static_cast<int>((x - left) / cell);
    // With 0.004 cells, a point 0.031 from the left is in column 7, so index 1 and cx 1. For U
    // that is blank in the upper rows (0x11) and inked in the bottom one (0x0E).
    int index = column / 6, cx = column % 6;
    if (index >= static_cast<int>(std::strlen(text)) || cx == 5) return false;
    const std::uint8_t* rows = glyph(text[index]);
    if (!rows) return false;
    int cy = static_cast<int>((y - top) / cell);
    return (rows[cy] >> (4 - cx)) & 1;
}

Texel hsv(double h, double s, double v) {
    // The whole part of h picks one of six hue sectors and f is the position within it. For h =
    // 0.5, s = 0.8, v = 0.85, i is 3 and f is 0, giving bytes 43, 216, 216. h must not be
    // negative, since fmod keeps the sign.
    h = std::fmod(h, 1.0) * 6;
    int i = static_cast<int>(h);
    double f = h - i, p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
    double r = v, g = t, b = p;
    switch (i) {
    case 1: r = q, g = v, b = p; break;
    case 2: r = p, g = v, b = t; break;
    case 3: r = p, g = q, b = v; break;
    case 4: r = t, g = p, b = v; break;
    case 5: r = v, g = p, b = q; break;
    default: break;
    }
    return srgb(int(r * 255), int(g * 255), int(b * 255));
}

Texel bricks(double x, double y) {
    const double w = 0.06, h = 0.025, mortar = 0.004;
    // floor keeps cells the same size on both sides of zero, where a plain cast would merge two.
    // At (0.30, -0.01) the row is -1, which is odd, so x shifts to 0.33 and lands in column 5.
    int row = static_cast<int>(std::floor(y / h));
    double shifted = x + (row & 1) * w / 2;
    int col = static_cast<int>(std::floor(shifted / w));
    double bx = shifted - col * w, by = y - row * h;
    if (bx < mortar || by < mortar) return srgb(190, 186, 178);
    // The factor runs from 0.85 to just under 1.15.
    float shade = 0.85f + 0.3f * (hash(row, col) % 1000) / 1000.0f;
    Texel t = srgb(150, 72, 52);
    return {t.r * shade, t.g * shade, t.b * shade, 1};
}

}  // namespace

Texel wall(double x, double y) {
    if (std::abs(x) > 0.29 || y < -0.29 || y > 0.28) return bricks(x, y);
    // Lettering.
    if (onText(x, y, "QUORIN", -0.26, -0.27, 0.004)) return srgb(30, 30, 36);
    if (onText(x, y, "SIMULATED CAMERA", -0.08, -0.27, 0.0018)) return srgb(30, 30, 36);
    if (onText(x, y, "0123456789", -0.08, -0.254, 0.0018)) return srgb(140, 20, 20);
    // Colour chart on a black card.
    if (inside(x, y, -0.268, -0.228, 0.28, 0.194)) {
        for (const auto& p : scene::chartPatches()) {
            // Patch colours go out unconverted, so they have to be linear already, unlike the byte
            // colours around them.
            if (inside(x, y, p.bounds.x(), p.bounds.y(), p.bounds.width(), p.bounds.height())) return {p.red, p.green, p.blue, 1};
        }
        return srgb(20, 20, 20);
    }
    // A line star for judging focus.
    double sx = x - 0.17, sy = y + 0.17, r = std::hypot(sx, sy);
    if (r < 0.06) {
        if (r < 0.004) return srgb(128, 128, 128);
        // The circle is cut into 36 sectors of 10 degrees, dark when even. An angle of exactly pi
        // gives 36, which is dark like sector 0, so no seam shows. Sectors narrow to about 0.0007
        // wide at the grey hub.
        int spoke = static_cast<int>(std::floor((std::atan2(sy, sx) + kPi) / (2 * kPi) * 36));
        return (spoke & 1) ? srgb(235, 235, 235) : srgb(15, 15, 15);
    }
    // Grey and hue ramps.
    if (inside(x, y, -0.26, 0.2, 0.52, 0.025)) {
        int v = static_cast<int>((x + 0.26) / 0.52 * 255);
        return srgb(v, v, v);
    }
    if (inside(x, y, -0.26, 0.23, 0.52, 0.025)) return hsv((x + 0.26) / 0.52, 0.8, 0.85);
    // Painted plaster with a faint vertical shading.
    int tone = static_cast<int>(172 - 18 * (y + 0.29));
    // The tone falls from 172 at the panel's top, y = -0.29, to 161 at its bottom, y = 0.28.
    return srgb(tone, tone - 5, tone - 12);
}

Texel ball(double dx, double dy) {
    const double radius = 0.03;
    double r = std::hypot(dx, dy);
    if (r >= radius) return {};
    // Diagonal stripes, darkened towards the rim for roundness.
    int band = static_cast<int>(std::floor((dx + dy) / 0.012));
    Texel t = (band & 1) ? srgb(240, 200, 30) : srgb(30, 50, 140);
    // Shade is 1 at the centre and nears 0.4 at the rim; at r = 0.018 it is 0.8 * 0.6 + 0.4 =
    // 0.88. The early return above keeps the root's argument positive.
    float shade = float(std::sqrt(1.0 - (r / radius) * (r / radius)) * 0.6 + 0.4);
    return {t.r * shade, t.g * shade, t.b * shade, 1};
}

Texel figure(double x, double y, FigureParts* parts) {
    FigureParts local;
    FigureParts& p = parts ? *parts : local;
    // Clearing first lets a caller reuse one struct for many points.
    p = {};
    const double cx = 0.16, cy = -0.03, head = 0.05;
    double hx = x - cx, hy = y - cy;
    double hr = std::hypot(hx, hy);
    Texel out;
    bool onHead = hr < head;
    bool onHair = hr < head + 0.012 && hy < -0.018;
    // The neck overlaps both the head, which ends at 0.05, and the shirt, which starts at 0.06, so
    // no gap opens between them.
    bool onNeck = std::abs(hx) < 0.016 && hy >= 0.04 && hy < 0.07;
    // Shoulders and body: a rounded shirt.
    bool onBody = false;
    if (hy >= 0.06 && hy < 0.22 && std::abs(hx) < 0.075) {
        double corner = 0.025, ex = std::abs(hx) - (0.075 - corner), ey = (0.06 + corner) - hy;
        // Only the two top corners are rounded, as ey is negative further down. At |hx| = 0.07, hy
        // = 0.065, ex and ey are both 0.02, and their length 0.028 exceeds 0.025, so the point is
        // off the shirt.
        onBody = !(ex > 0 && ey > 0 && std::hypot(ex, ey) > corner);
    }
    if (!(onHead || onHair || onNeck || onBody)) return out;
    p.silhouette = 1;
    if (onHair) {
        p.hair = 1;
        return srgb(60, 38, 24);
    }
    if (onHead) {
        // Glasses: two rings and a bridge.
        for (double side : {-0.02, 0.02}) {
            double gr = std::hypot(hx - side, hy + 0.004);
            if (gr >= 0.0105 && gr < 0.0145) {
                p.glasses = 1;
                return srgb(25, 25, 25);
            }
        }
        // The bridge reaches 0.006 to each side and the rings begin at about 0.0055, so they join.
        if (std::abs(hx) < 0.006 && std::abs(hy + 0.006) < 0.0015) {
            p.glasses = 1;
            return srgb(25, 25, 25);
        }
        if (std::abs(hx) < 0.016 && hy >= 0.02 && hy < 0.031) {
            if (hy < 0.026) {
                p.teeth = 1;
                return srgb(236, 232, 220);
            }
            return srgb(150, 40, 45);  // lips
        }
        // Set before the eye test, so eyes count as skin in the mattes, while teeth, lips and
        // glasses have already returned without it.
        p.skin = 1;
        for (double side : {-0.02, 0.02}) {
            if (std::hypot(hx - side, hy + 0.004) < 0.004) return srgb(40, 30, 25);  // eyes
        }
        return srgb(224, 172, 140);
    }
    if (onNeck) {
        p.skin = 1;
        return srgb(210, 160, 128);
    }
    return srgb(40, 90, 160);  // shirt
}

Texel block(double x, double y) {
    const auto& b = scene::object("block").bounds;
    if (!inside(x, y, b.x(), b.y(), b.width(), b.height())) return {};
    double bx = x - b.x(), by = y - b.y();
    const double border = 0.008;
    if (bx < border || by < border || bx > b.width() - border || by > b.height() - border) return srgb(180, 40, 30);
    // Squares alternate by the parity of column plus row: bx = 0.025, by = 0.013 gives 2 + 1 = 3,
    // a light one.
    int cell = static_cast<int>(std::floor(bx / 0.01)) + static_cast<int>(std::floor(by / 0.01));
    return (cell & 1) ? srgb(235, 235, 230) : srgb(25, 25, 30);
}

}  // namespace capture::paint

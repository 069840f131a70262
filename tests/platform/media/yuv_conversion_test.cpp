/*
 * Checks the BGRA to 4:2:0 conversion in two ways. Random pictures are compared sample by sample
 * with a floating-point reference, one level of rounding allowed, over several matrices, ranges,
 * sizes and chroma layouts. Flat colours are then compared with exact codes written out by hand,
 * which do not depend on that reference.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "platform/media/yuv_conversion.h"

namespace {

using media::YUVMatrix;

// The shares of red and blue in luma; green takes what is left of 1, so bt709 gives 1 - 0.2126 -
// 0.0722 = 0.7152.
struct Weights {
    double kr, kb;
};

Weights weightsOf(YUVMatrix m) {
    switch (m) {
    case YUVMatrix::bt601: return {0.299, 0.114};
    case YUVMatrix::bt2020: return {0.2627, 0.0593};
    default: return {0.2126, 0.0722};
    }
}

// The textbook conversion of one (mean) colour, in doubles.
struct Expected {
    double y, cb, cr;
};
// Takes 0 to 255 components and returns unrounded codes. Pure red in bt709 video range gives y =
// 16 + 219 * 0.2126 = 62.56, cb = 128 - 224 * 0.2126 / 1.8556 = 102.34 and cr = 128 + 224 * 0.5 =
// 240. The clamp matters in full range, where pure blue would reach cb = 128 + 127.5 = 255.5.
Expected reference(double r, double g, double b, YUVMatrix m, bool full) {
    auto [kr, kb] = weightsOf(m);
    double kg = 1 - kr - kb;
    r /= 255, g /= 255, b /= 255;
    double y = kr * r + kg * g + kb * b;
    double cb = (b - y) / (2 * (1 - kb)), cr = (r - y) / (2 * (1 - kr));
    double ly = full ? 255 : 219, lc = full ? 255 : 224;
    auto clamp = [](double v) { return std::min(255.0, std::max(0.0, v)); };
    return {(full ? 0 : 16) + ly * y, clamp(128 + lc * cb), clamp(128 + lc * cr)};
}

struct Picture {
    int width, height;
    std::vector<std::uint8_t> bgra;  // rows padded to show the stride is used
    std::ptrdiff_t stride;
    const std::uint8_t* pixel(int x, int y) const { return bgra.data() + y * stride + 4 * x; }
};

// The generator's sequence is fixed by the standard, so a seed gives the same picture on each run
// and a failing case can be repeated. The padding is random too, so a conversion that ignored the
// stride would read wrong colours from the second row on.
Picture randomPicture(int width, int height, unsigned seed) {
    Picture p{width, height, {}, 4 * width + 12};
    p.bgra.resize(static_cast<std::size_t>(p.stride) * height);
    std::mt19937 random(seed);
    for (auto& v : p.bgra) v = static_cast<std::uint8_t>(random());
    return p;
}

// Converts into planar or interleaved chroma and checks every sample against
// the reference: luma per pixel, chroma from the mean of its block (edge
// pixels repeating), within one level.
void checkConversion(const Picture& p, YUVMatrix matrix, bool full, int step) {
    // Rounded up so that an odd last column or row still gets a chroma sample: 7x5 pixels have 4x3
    // of them.
    const int cw = (p.width + 1) / 2, ch = (p.height + 1) / 2;
    const std::ptrdiff_t yStride = p.width + 3, cStride = step * cw + 5;
    std::vector<std::uint8_t> luma(static_cast<std::size_t>(yStride) * p.height, 0xEE);
    std::vector<std::uint8_t> cbPlane(static_cast<std::size_t>(cStride) * ch, 0xEE), crPlane = cbPlane;
    // With a step of 2 both chroma components share one plane, cr starting one byte after cb, and
    // crPlane stays unused.
    media::YUV420Planes planes{luma.data(), yStride, cbPlane.data(), step == 2 ? cbPlane.data() + 1 : crPlane.data(),
                               cStride, step};
    media::convertBGRAToYUV420(p.bgra.data(), p.stride, p.width, p.height, planes, matrix, full);
    for (int y = 0; y < p.height; ++y) {
        for (int x = 0; x < p.width; ++x) {
            const auto* s = p.pixel(x, y);
            ASSERT_NEAR(luma[y * yStride + x], reference(s[2], s[1], s[0], matrix, full).y, 1.0)
                << "luma at " << x << "," << y;
        }
    }
    for (int y = 0; y < ch; ++y) {
        for (int x = 0; x < cw; ++x) {
            double r = 0, g = 0, b = 0;
            for (int dy = 0; dy < 2; ++dy) {
                for (int dx = 0; dx < 2; ++dx) {
                    // The block is cut at the picture's edge by repeating its last pixel: at width
                    // 7, chroma column 3 covers columns 6 and 7, and both read column 6.
                    const auto* s = p.pixel(std::min(2 * x + dx, p.width - 1), std::min(2 * y + dy, p.height - 1));
                    b += s[0] / 4.0, g += s[1] / 4.0, r += s[2] / 4.0;
                }
            }
            const auto e = reference(r, g, b, matrix, full);
            const std::uint8_t* row = cbPlane.data() + y * cStride;
            const std::uint8_t* crRow = step == 2 ? row + 1 : crPlane.data() + y * cStride;
            ASSERT_NEAR(row[step * x], e.cb, 1.0) << "cb at " << x << "," << y;
            ASSERT_NEAR(crRow[step * x], e.cr, 1.0) << "cr at " << x << "," << y;
        }
    }
    // Nothing is written past a row's end (the padding keeps its marker).
    EXPECT_EQ(luma[yStride - 1], 0xEE);
    EXPECT_EQ(cbPlane[cStride - 1], 0xEE);
}

TEST(YUVConversion, EverySampleMatchesTheTextbookFormulaForEachMatrixRangeAndLayout) {
    struct Case {
        int width, height;
        YUVMatrix matrix;
        bool full;
        int step;
    } cases[] = {
        {64, 48, YUVMatrix::bt709, false, 1},   // the encoders' planar video range
        {64, 48, YUVMatrix::bt709, true, 2},    // the camera's full-range bi-planar frames
        {64, 48, YUVMatrix::bt601, false, 1},
        {64, 48, YUVMatrix::bt2020, true, 1},
        {7, 5, YUVMatrix::bt709, false, 2},     // odd sizes: the last row and column repeat
        {1, 1, YUVMatrix::bt709, false, 1},
        {33, 1001, YUVMatrix::bt709, false, 1},  // many bands, each starting on its own row pair
    };
    unsigned seed = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " matrix " +
                     std::to_string(int(c.matrix)) + (c.full ? " full" : " video") + " step " + std::to_string(c.step));
        checkConversion(randomPicture(c.width, c.height, seed++), c.matrix, c.full, c.step);
    }
}

// The 2x2 picture is one flat colour, so the chroma mean equals the pixel and the codes can be
// compared exactly. Grey 128 gives 16 + 219 * 128 / 255 = 125.9, hence 126.
TEST(YUVConversion, PrimariesAndGreysLandOnTheirNominalCodes) {
    struct Case {
        std::uint8_t b, g, r;
        int y, cb, cr;
    } cases[] = {
        {0, 0, 0, 16, 128, 128},      // black
        {255, 255, 255, 235, 128, 128},  // white
        {128, 128, 128, 126, 128, 128},  // grey: no colour at all
        {0, 0, 255, 63, 102, 240},    // red
        {0, 255, 0, 173, 42, 26},     // green
        {255, 0, 0, 32, 240, 118},    // blue
    };
    for (const auto& c : cases) {
        std::vector<std::uint8_t> bgra;
        for (int i = 0; i < 4; ++i) bgra.insert(bgra.end(), {c.b, c.g, c.r, 255});
        std::uint8_t y[4], cb = 0, cr = 0;
        // Two pixels of four bytes make the source stride 8. With a luma stride of 2, y[3] is the
        // bottom right pixel.
        media::convertBGRAToYUV420(bgra.data(), 8, 2, 2, {y, 2, &cb, &cr, 1, 1}, YUVMatrix::bt709, false);
        EXPECT_EQ(y[0], c.y);
        EXPECT_EQ(y[3], c.y);
        EXPECT_EQ(cb, c.cb);
        EXPECT_EQ(cr, c.cr);
    }
}

}  // namespace

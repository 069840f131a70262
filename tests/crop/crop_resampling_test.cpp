/*
 * Checks bilinear resampling of an image through an affine map. The map leads from output pixels
 * to source points, so a translation of -1 moves the picture one pixel to the right. Pixels are
 * sampled at their centres, output pixels whose point falls off the source become clear, and
 * neighbours missing at the rim are padded with the edge pixel. The tests go from small
 * hand-worked pictures to near-whole shifts, reused memory, tall outputs and a turned map compared
 * with a plain reference formula.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#include "crop/crop_resampling.h"

namespace {

using imageio::AffineTransform;
using RGBA = imageio::Image::RGBA;

// 4 × 2 pixels: red rises along x (0, 80, 160, 240), green is 0 on the top row, 200 below.
imageio::Image strip() {
    std::vector<std::uint8_t> rgba;
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 4; ++x) {
            rgba.insert(rgba.end(), {static_cast<std::uint8_t>(80 * x), static_cast<std::uint8_t>(200 * y), 0, 255});
        }
    }
    // The stride is 16 bytes, 4 pixels of 4 bytes each.
    return *imageio::Image::fromPixels(4, 2, imageio::PixelLayout::rgbaStraight, rgba.data(), 16);
}

// Half a pixel right, output pixel 0 samples x = 0.5 + 0.5 = 1.0, midway between the centres of
// red 0 and 80, which gives 40; pixel 3 samples x = 4.0, on the rim, and keeps 240. Twice as
// large, pixel 2 samples 2.5 x 0.5 = 1.25, three quarters of the way from 0 to 80, which gives 60.
TEST(ResampleBilinearTest, MapsPadsAndClearsAsTheSourcePointSays) {
    const RGBA clear{0, 0, 0, 0};
    struct Probe {
        int x, y;
        RGBA colour;
    };
    struct Case {
        const char* name;
        // Leads from output to source coordinates. The quarter turn case swaps x and y, so output
        // (0, 3) reads source (3, 0).
        AffineTransform map;
        int width, height;
        std::vector<Probe> probes;
    } cases[] = {
        {"identity", AffineTransform::identity(), 4, 2, {{0, 0, {0, 0, 0, 255}}, {3, 1, {240, 200, 0, 255}}}},
        {"one pixel right", AffineTransform::translation(-1, 0), 4, 2,
         {{0, 0, clear}, {1, 0, {0, 0, 0, 255}}, {3, 1, {160, 200, 0, 255}}}},
        {"half a pixel: neighbours averaged, the last one padded", AffineTransform::translation(0.5, 0), 4, 2,
         {{0, 0, {40, 0, 0, 255}}, {2, 0, {200, 0, 0, 255}}, {3, 0, {240, 0, 0, 255}}}},
        {"half a pixel down: rows averaged", AffineTransform::translation(0, 0.5), 4, 2,
         {{1, 0, {80, 100, 0, 255}}, {1, 1, {80, 200, 0, 255}}}},
        {"twice as large", AffineTransform::scale(0.5, 0.5), 8, 4,
         {{0, 0, {0, 0, 0, 255}}, {2, 0, {60, 0, 0, 255}}, {7, 3, {240, 200, 0, 255}}}},
        {"beyond the picture", AffineTransform::translation(10, 0), 4, 2, {{0, 0, clear}, {3, 1, clear}}},
        {"a quarter turn", AffineTransform{0, 1, 1, 0, 0, 0}, 2, 4,
         {{0, 0, {0, 0, 0, 255}}, {1, 0, {0, 200, 0, 255}}, {0, 3, {240, 0, 0, 255}}}},
    };
    const auto source = strip();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto out = quorin::resampleBilinear(source, c.map, c.width, c.height);
        ASSERT_TRUE(out);
        ASSERT_EQ(out->pixelWidth(), c.width);
        ASSERT_EQ(out->pixelHeight(), c.height);
        for (const auto& p : c.probes) {
            const RGBA got = out->pixel(p.x, p.y);
            // Colours may be off by 1 from rounding, but alpha must match exactly: a pixel is
            // either opaque or clear, with no soft rim.
            EXPECT_NEAR(got.r, p.colour.r, 1) << p.x << "," << p.y;
            EXPECT_NEAR(got.g, p.colour.g, 1) << p.x << "," << p.y;
            EXPECT_EQ(got.a, p.colour.a) << p.x << "," << p.y;
        }
    }
    // An output without width or a source without pixels gives no image.
    EXPECT_FALSE(quorin::resampleBilinear(source, AffineTransform::identity(), 0, 2));
    EXPECT_FALSE(quorin::resampleBilinear(imageio::Image{}, AffineTransform::identity(), 2, 2));
}

// Columns that alternate black and white, so a weight of 1/256 taken from
// a neighbour shows.
imageio::Image stripes(int width, int height) {
    std::vector<std::uint8_t> rgba;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // The value changes with x and with y, so the next pixel in either direction has the
            // opposite colour and a stray weight shows both ways.
            const auto v = static_cast<std::uint8_t>((x + y) % 2 ? 255 : 0);
            rgba.insert(rgba.end(), {v, v, v, 255});
        }
    return *imageio::Image::fromPixels(width, height, imageio::PixelLayout::rgbaStraight, rgba.data(), width * 4);
}

TEST(ResampleBilinearTest, AMapAWholePixelShiftButForRoundingCopiesThePixels) {
    // As a crop's map comes out of a view's points and a photo's pixels: a
    // whole-pixel shift up to the last bits of the doubles.
    const auto source = stripes(40, 30);
    struct Case {
        const char* name;
        AffineTransform map;
        // The source pixel expected for an output pixel is its own position plus this shift.
        int dx, dy;
    } cases[] = {
        {"just short of the pixel", {1, 0, 0, 1, -1e-8, 2e-9}, 0, 0},
        {"scale a hair off one", {1 - 1e-12, 0, 0, 1 + 1e-12, 3 - 1e-9, 0}, 3, 0},
        {"a hair of a turn", {1, 1e-13, -1e-13, 1, 0, -2 + 1e-9}, 0, -2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto out = quorin::resampleBilinear(source, c.map, 40, 30);
        ASSERT_TRUE(out);
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x) {
                // A shift leaves some output pixels without a source: with dx = 3 the last three
                // columns are clear, with dy = -2 the first two rows.
                const int sx = x + c.dx, sy = y + c.dy;
                const RGBA expected =
                    sx >= 0 && sx < 40 && sy >= 0 && sy < 30 ? source.pixel(sx, sy) : RGBA{0, 0, 0, 0};
                // The match has to be exact. A weight of 1/256 from a white neighbour turns black
                // into about 1, which a tolerance of 1 would let through.
                ASSERT_EQ(out->pixel(x, y), expected) << x << "," << y;
            }
    }
}

TEST(ResampleBilinearTest, OutputMemoryOnceUsedShowsNothingOfItsPastPicture) {
    // Large pictures reuse the memory of ones dropped lately; every pixel
    // of the output is written, those off the picture cleared.
    constexpr int width = 2048, height = 1024;
    {
        // The bitmap is filled with 0xff and dropped at the end of this block, before the
        // resampling asks for memory of the same size, so leftover bytes would show as white.
        auto used = imageio::Bitmap::create(width, height);
        ASSERT_TRUE(used);
        std::memset(used->data(), 0xff, used->bytesPerRow() * height);
    }
    // A 64 x 64 source covers only a small part of the output. All four far probes miss it under
    // both maps, while (10, 10) hits it: the second map takes its centre to (7.2, 7.3).
    const auto source = stripes(64, 64);
    for (const AffineTransform& map : {AffineTransform::translation(-5, -3), AffineTransform{0.5, 0.1, -0.1, 0.5, 3, 1}}) {
        auto out = quorin::resampleBilinear(source, map, width, height);
        ASSERT_TRUE(out);
        for (auto [x, y] : {std::pair{width - 1, 0}, std::pair{0, height - 1},
                            std::pair{width - 1, height - 1}, std::pair{1000, 500}})
            EXPECT_EQ(out->pixel(x, y), (RGBA{0, 0, 0, 0})) << x << "," << y;
        const RGBA inside = out->pixel(10, 10);
        EXPECT_EQ(inside.a, 255);
    }
}

TEST(ResampleBilinearTest, ManyRowsGiveTheSameResultAsOne) {
    // Tall outputs are split over threads: every band must match.
    const auto source = strip();
    // The steps are small enough that the whole 50 x 400 output stays on the 4 x 2 source,
    // reaching about (1.9, 1.8), so blended colours are compared and not clear pixels.
    const AffineTransform map{0.01, 0.002, 0.003, 0.004, 0.2, 0.1};
    auto tall = quorin::resampleBilinear(source, map, 50, 400);
    ASSERT_TRUE(tall);
    // Pairs such as 31 and 32 or 199 and 200 are neighbouring rows, to catch a jump where one band
    // ends and the next begins.
    for (int y : {0, 31, 32, 63, 64, 199, 200, 399}) {
        // The translation is applied before the map, so the only row of this output samples the
        // same points as row y of the tall one.
        auto row = quorin::resampleBilinear(source, AffineTransform::translation(0, y).concatenating(map), 50, 1);
        ASSERT_TRUE(row);
        for (int x = 0; x < 50; ++x) EXPECT_EQ(tall->pixel(x, y), row->pixel(x, 0)) << x << "," << y;
    }
}

TEST(ResampleBilinearTest, TurnedMapsMatchBilinearOverAWideTallPicture) {
    // Channels that differ from their neighbours, so a weight or a channel
    // taken from the wrong pixel shows; wide and tall enough for the output
    // to be walked in several pieces both ways.
    const int sw = 320, sh = 100;
    // Stepping by 37 across, 11 down and 71 per channel, modulo 256, gives each neighbour and each
    // channel a different value.
    auto value = [](int x, int y, int c) { return (x * 37 + y * 11 + c * 71) % 256; };
    std::vector<std::uint8_t> rgba;
    for (int y = 0; y < sh; ++y) {
        for (int x = 0; x < sw; ++x) {
            for (int c = 0; c < 3; ++c) rgba.push_back(static_cast<std::uint8_t>(value(x, y, c)));
            rgba.push_back(255);
        }
    }
    const auto source = *imageio::Image::fromPixels(sw, sh, imageio::PixelLayout::rgbaStraight, rgba.data(), sw * 4);
    // Steps of 1/32 pixel: the weights are exact, only rounding differs.
    const AffineTransform map{1, 0.0625, -0.0625, 1, 6.25, 1.5};
    const int ow = 300, oh = 70;
    auto out = quorin::resampleBilinear(source, map, ow, oh);
    ASSERT_TRUE(out);
    int checked = 0;
    for (int j = 0; j < oh; ++j) {
        for (int i = 0; i < ow; ++i) {
            const imageio::Point p = map.apply({i + 0.5, j + 0.5});
            const double fx = p.x - 0.5, fy = p.y - 0.5;
            // Leaves out points that lack one of their four neighbours, since the reference below
            // does no padding.
            if (fx < 0 || fy < 0 || fx >= sw - 1 || fy >= sh - 1) continue;
            const int x0 = static_cast<int>(std::floor(fx)), y0 = static_cast<int>(std::floor(fy));
            const double wx = fx - x0, wy = fy - y0;
            // The plain bilinear formula, left unrounded: blend along x in both rows, then blend
            // the two results along y.
            auto expected = [&](int c) {
                const double top = value(x0, y0, c) * (1 - wx) + value(x0 + 1, y0, c) * wx;
                const double bottom = value(x0, y0 + 1, c) * (1 - wx) + value(x0 + 1, y0 + 1, c) * wx;
                return top * (1 - wy) + bottom * wy;
            };
            const RGBA got = out->pixel(i, j);
            ASSERT_NEAR(got.r, expected(0), 1) << i << "," << j;
            ASSERT_NEAR(got.g, expected(1), 1) << i << "," << j;
            ASSERT_NEAR(got.b, expected(2), 1) << i << "," << j;
            ASSERT_EQ(got.a, 255) << i << "," << j;
            ++checked;
        }
    }
    // Guards against a map that skips most pixels and so passes without testing much; more than
    // 10500 of the 21000 must have been compared.
    EXPECT_GT(checked, ow * oh / 2);
}

}  // namespace

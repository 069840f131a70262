/*
 * Tests how a stored crop is drawn into a new image, how tagged orientations are made upright, how
 * a shape clips a picture, and the bitmap's ratio. The pictures are generated with one flat colour
 * in each quadrant, so a few probed pixels show where the content moved or turned. A crop is given
 * in points, and the output size follows from the picture's pixels per point and the zoom.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <vector>

#include "crop/crop_angle.h"
#include "crop/image_cropping.h"
#include "platform/imageio/image_transforms.h"

namespace {

using imageio::Image;
using imageio::Orientation;
using quorin::CropInfo;
using RGBA = Image::RGBA;

const RGBA red{255, 0, 0, 255}, green{0, 255, 0, 255}, blue{0, 0, 255, 255}, white{255, 255, 255, 255};

// Four quadrants: red top left, green top right, blue bottom left, white bottom right.
Image quadrants(int width = 1000, int height = 800, Orientation orientation = Orientation::up) {
    // Widening the first factor makes the whole product a size_t, so large sizes do not overflow
    // int.
    std::vector<std::uint8_t> pixels(std::size_t(width) * height * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // The quadrants describe the stored rows. The orientation is only a tag on them, so an
            // image tagged right shows its colours turned.
            const RGBA c = y < height / 2 ? (x < width / 2 ? red : green) : (x < width / 2 ? blue : white);
            std::uint8_t* p = &pixels[(std::size_t(y) * width + x) * 4];
            p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = c.a;
        }
    return *Image::fromPixels(width, height, imageio::PixelLayout::rgbaStraight, pixels.data(), std::size_t(width) * 4,
                              1, orientation);
}

// The default view of 500 × 400 points gives the default 1000 × 800 picture two pixels to a point.
CropInfo info(ui::Point translation, double rotation, double scale, ui::Size crop, ui::Size view = {500, 400}) {
    return {translation, rotation, scale, crop, view};
}

// Gives the largest difference in any channel. Pictures of different sizes give 256, one more than
// two channels can differ, so a mismatch in size cannot pass for a match.
int maxDifference(const Image& a, const Image& b) {
    if (a.pixelWidth() != b.pixelWidth() || a.pixelHeight() != b.pixelHeight()) return 256;
    int worst = 0;
    for (int y = 0; y < a.pixelHeight(); ++y)
        for (int x = 0; x < a.pixelWidth(); ++x) {
            RGBA p = a.pixel(x, y), q = b.pixel(x, y);
            worst = std::max({worst, std::abs(p.r - q.r), std::abs(p.g - q.g), std::abs(p.b - q.b), std::abs(p.a - q.a)});
        }
    return worst;
}

TEST(ApplyCropTransformTest, IdentityGivesTheUprightPictureAtItsOwnDensity) {
    const Image source = quadrants();
    auto out = quorin::applyCropTransform(source, info({0, 0}, 0, 1, {500, 400}));
    ASSERT_TRUE(out);
    EXPECT_EQ(out->pixelWidth(), 1000);
    EXPECT_EQ(out->pixelHeight(), 800);
    EXPECT_EQ(out->orientation(), Orientation::up);
    EXPECT_EQ(out->scale(), 1);
    EXPECT_EQ(maxDifference(*out, source), 0);
}

TEST(ApplyCropTransformTest, ZoomMoveAndTurnShowWhatTheCropBoxShowed) {
    const Image source = quadrants();
    struct Probe {
        int x, y;
        RGBA colour;
    };
    struct Case {
        const char* name;
        CropInfo info;
        // Output side = crop points × pixels per point / zoom: 500 × 2 / 2 = 500 for the zoom
        // case, and 400 × 2 = 800 for the quarter turn.
        int width, height;
        // Probes stay two pixels or more away from a colour border, where blending could spoil an
        // exact match. A move of 100 points is 200 pixels, so the first 200 columns are
        // transparent and the red-green border goes from 500 to 700.
        std::vector<Probe> probes;
    } cases[] = {
        {"zoom 2: the central quarter", info({0, 0}, 0, 2, {500, 400}), 500, 400,
         {{10, 10, red}, {248, 10, red}, {252, 10, green}, {490, 198, green}, {10, 202, blue}, {490, 390, white}}},
        {"moved 100 points right", info({100, 0}, 0, 1, {500, 400}), 1000, 800,
         {{0, 400, {0, 0, 0, 0}}, {198, 100, {0, 0, 0, 0}}, {202, 100, red}, {698, 100, red}, {702, 100, green},
          {999, 700, white}}},
        {"a quarter turn, clockwise on screen", info({0, 0}, quorin::cropPi / 2, 1, {400, 400}), 800, 800,
         {{100, 100, blue}, {700, 100, red}, {100, 700, white}, {700, 700, green}}},
    };
    // In the quarter turn the colours go round clockwise: the stored bottom left, blue, arrives at
    // the top left, and red moves from there to the top right.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto out = quorin::applyCropTransform(source, c.info);
        ASSERT_TRUE(out);
        EXPECT_EQ(out->pixelWidth(), c.width);
        EXPECT_EQ(out->pixelHeight(), c.height);
        for (const auto& p : c.probes) EXPECT_EQ(out->pixel(p.x, p.y), p.colour) << p.x << ", " << p.y;
    }
}

TEST(ApplyCropTransformTest, StoredCropsThatCannotBeDrawnGiveNoImage) {
    const Image source = quadrants(100, 80);
    constexpr double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    // Each entry spoils one field of a crop that would otherwise be drawn. Finite values can fail
    // too: a zoom of 1e-9 asks for a width of 50 × 2 / 1e-9 = 1e11 pixels, and 60000 × 10 points
    // is a strip of 120000 × 20 pixels, refused although its area is modest.
    const CropInfo cases[] = {
        info({nan, 0}, 0, 1, {50, 40}, {50, 40}),     info({0, 0}, inf, 1, {50, 40}, {50, 40}),
        info({0, 0}, 0, 0, {50, 40}, {50, 40}),       info({0, 0}, 0, -1, {50, 40}, {50, 40}),
        info({0, 0}, 0, inf, {50, 40}, {50, 40}),     info({0, 0}, 0, 1, {50, 40}, {0, 40}),
        info({0, 0}, 0, 1, {50, 40}, {50, -40}),      info({0, 0}, 0, 1, {0, 40}, {50, 40}),
        info({0, 0}, 0, 1, {1e12, 1e12}, {50, 40}),   info({0, 0}, 0, 1e-9, {50, 40}, {50, 40}),
        info({0, 0}, 0, 1, {50, 40}, {1e-300, 40}),   info({0, 0}, 0, 1, {60000, 10}, {50, 40}),
    };
    for (const auto& c : cases) EXPECT_FALSE(quorin::applyCropTransform(source, c));
    // Here the crop is valid and the picture is empty.
    EXPECT_FALSE(quorin::applyCropTransform(Image(), info({0, 0}, 0, 1, {50, 40}, {50, 40})));
}

TEST(ApplyCropTransformTest, ACropStoredAsFloatsReappliesWithinOnePixel) {
    const Image source = quadrants();
    // These values have more digits than a float keeps, about seven, so storing them shifts the
    // crop slightly.
    const CropInfo exact = info({12.345678901, -7.654321098}, 0.123456789012, 1.37777777777, {321.777777777, 211.333333333},
                                {500.0000001, 400.0000003});
    auto narrow = [](double v) { return double(float(v)); };
    const CropInfo stored = info({narrow(exact.translation.x), narrow(exact.translation.y)}, narrow(exact.rotation),
                                 narrow(exact.scale), {narrow(exact.cropSize.width), narrow(exact.cropSize.height)},
                                 {narrow(exact.imageViewSize.width), narrow(exact.imageViewSize.height)});
    auto a = quorin::applyCropTransform(source, exact);
    auto b = quorin::applyCropTransform(source, stored);
    ASSERT_TRUE(a && b);
    // Rounding to whole pixels can tip either way after such a shift, so the sides may differ by
    // one.
    EXPECT_LE(std::abs(a->pixelWidth() - b->pixelWidth()), 1);
    EXPECT_LE(std::abs(a->pixelHeight() - b->pixelHeight()), 1);
    // Every sampled pixel of one has its colour within a pixel of the same place in the other.
    const int w = std::min(a->pixelWidth(), b->pixelWidth()), h = std::min(a->pixelHeight(), b->pixelHeight());
    int mismatches = 0;
    // Starting at 1 and stopping before w − 1 keeps the neighbours one pixel away inside both
    // pictures, as w and h are the smaller sides.
    for (int y = 1; y < h - 1; y += 7)
        for (int x = 1; x < w - 1; x += 7) {
            bool near = false;
            for (int dy = -1; dy <= 1 && !near; ++dy)
                for (int dx = -1; dx <= 1 && !near; ++dx) {
                    RGBA p = a->pixel(x, y), q = b->pixel(x + dx, y + dy);
                    // The difference is summed over the four channels, so a total of 8 allows
                    // about two levels each. One matching neighbour among the nine is enough.
                    near = std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b) + std::abs(p.a - q.a) <= 8;
                }
            mismatches += !near;
        }
    EXPECT_EQ(mismatches, 0);
}

TEST(OrientationFixedTest, EveryOrientationComesOutUpright) {
    const Orientation all[] = {Orientation::up,           Orientation::upMirrored, Orientation::down,
                               Orientation::downMirrored, Orientation::left,       Orientation::leftMirrored,
                               Orientation::right,        Orientation::rightMirrored};
    for (Orientation o : all) {
        SCOPED_TRACE(static_cast<int>(o));
        // Unequal sides make a missing swap visible: 120 × 80 tagged right must come out as 80 ×
        // 120.
        const Image image = quadrants(120, 80, o);
        auto fixed = quorin::orientationFixedCGImage(image);
        ASSERT_TRUE(fixed);
        EXPECT_EQ(fixed->orientation(), Orientation::up);
        EXPECT_EQ(fixed->pixelWidth(), int(image.size().width));
        EXPECT_EQ(fixed->pixelHeight(), int(image.size().height));
        // The platform's own upright drawing is the reference, and no channel of any pixel may
        // differ from it.
        EXPECT_EQ(maxDifference(*fixed, *imageio::drawnUpright(image)), 0);
    }
    // A picture of two pixels a point comes back at one pixel a point.
    auto halved = quorin::orientationFixedCGImage(quadrants(120, 80, Orientation::right).withScale(2));
    ASSERT_TRUE(halved);
    // Upright, the picture is 80 × 120 pixels; at two pixels a point that is 40 × 60 points, and
    // the result has one pixel for each.
    EXPECT_EQ(halved->pixelWidth(), 40);
    EXPECT_EQ(halved->pixelHeight(), 60);
}

TEST(RenderClippedTest, AnOvalClearsTheCorners) {
    // The callback receives the rectangle to fill and returns the clip path, so the oval reaches
    // the middle of each side.
    auto out = quorin::renderClipped(quadrants(300, 200), [](const imageio::Rect& r) { return imageio::Path::ellipse(r); });
    ASSERT_TRUE(out);
    EXPECT_EQ(out->pixelWidth(), 300);
    // Only alpha is compared, since the corners lie outside the oval and must be fully
    // transparent.
    for (auto [x, y] : {std::pair{1, 1}, {298, 1}, {1, 198}, {298, 198}}) EXPECT_EQ(out->pixel(x, y).a, 0);
    // This point and the next lie well inside the oval, in the red and the white quadrant, so the
    // clip must leave their colours unchanged.
    EXPECT_EQ(out->pixel(100, 60), red);
    EXPECT_EQ(out->pixel(200, 140), white);
    EXPECT_EQ(out->pixel(2, 100).a, 255);  // the left end of the oval
}

TEST(BitmapShapeTest, RatioAndLandscapeFollowTheStoredBitmap) {
    struct Case {
        int w, h;
        Orientation o;
        bool landscape;
        double ratio;
    } cases[] = {{40, 30, Orientation::up, true, 4.0 / 3},   {40, 30, Orientation::right, true, 4.0 / 3},
                 {30, 40, Orientation::up, false, 0.75},     {30, 40, Orientation::leftMirrored, false, 0.75},
                 {40, 30, Orientation::downMirrored, true, 4.0 / 3}};
    for (const auto& c : cases) {
        const Image image = quadrants(c.w, c.h, c.o);
        // The tag plays no part: 40 × 30 tagged right is shown upright as 30 × 40, yet it still
        // counts as landscape with a ratio of 4:3.
        EXPECT_EQ(quorin::isLandscapeBitmap(image), c.landscape);
        EXPECT_DOUBLE_EQ(quorin::bitmapAspectRatio(image), c.ratio);
    }
}

}  // namespace

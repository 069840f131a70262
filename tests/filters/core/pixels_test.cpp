// What the framework's kernels compute, on small frames.
#include <gtest/gtest.h>

#include <cmath>

#include "app/core/main_settings.h"
#include "filters/core/chroma_key_blend_filter.h"
#include "filters/core/color_inversion_filter.h"
#include "filters/core/converter_filter.h"
#include "filters/core/crop_filter.h"
#include "filters/core/flip_filter.h"
#include "filters/core/monochrome_filter.h"
#include "filters/core/resize_filter.h"
#include "filters/core/stack_image.h"
#include "tests/filters/core/frames.h"

namespace {

using namespace quorin;
using testframes::at;
using testframes::bgra;
using testframes::RGBA;

// 5 x 3, every pixel different.
RGBA fixture(int x, int y) {
    // Within 5 x 3 nothing wraps in the byte casts: red runs from 5 to 205, green is 10, 110 or
    // 210. A wider frame would wrap, as x = 6 gives 305. Alpha differs by row, so a filter that
    // mixes up rows or overwrites alpha is noticed.
    return {std::uint8_t(x * 50 + 5), std::uint8_t(y * 100 + 10), std::uint8_t(200 - x * 20), std::uint8_t(255 - y)};
}

using testframes::expectNear;

TEST(FilterPixels, InversionFlipsColourAndKeepsAlphaOnBothPaths) {
    ColorInversionFilter filter;
    filter.prepareFilter(bgra(5, 3), 3);
    auto out = filter.renderPixelBuffer(testframes::frame(5, 3, fixture));
    // The same pixels go in as a pixel buffer and as a texture, and one expectation serves both:
    // pixel (1, 0), {55, 10, 180, 255}, must become {200, 245, 75, 255}.
    auto texture = filter.renderTexture(testframes::rgbaTexture(5, 3, fixture));
    ASSERT_TRUE(out && texture);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) {
            RGBA in = fixture(x, y);
            RGBA inverted{std::uint8_t(255 - in[0]), std::uint8_t(255 - in[1]), std::uint8_t(255 - in[2]), in[3]};
            EXPECT_EQ(at(*out, x, y), inverted);
            EXPECT_EQ(at(*texture, x, y), inverted);
        }
}

TEST(FilterPixels, MonochromeOverlaysTheLuminanceWithItsColour) {
    MonochromeFilter filter;
    filter.prepareFilter(bgra(4, 1), 3);
    auto input = testframes::frame(4, 1, [](int x, int) {
        // The black pixel has alpha 200 so that the check at full strength also shows alpha
        // passing through unchanged.
        const RGBA row[] = {{128, 128, 128, 255}, {0, 0, 0, 200}, {255, 255, 255, 255}, {64, 64, 64, 255}};
        return row[x];
    });
    auto unchanged = filter.renderPixelBuffer(input);  // default strength 0
    for (int x = 0; x < 4; ++x) EXPECT_EQ(at(*unchanged, x, 0), at(*input, x, 0));

    filter.intensity = 1.0f;
    auto full = filter.renderPixelBuffer(input);
    // Overlay at mid grey gives 1 - 2 * 0.5 * (1 - c) = c, so this pixel shows the default colour
    // itself, about 0.7, 0.6, 0.5.
    expectNear(at(*full, 0, 0), {179, 153, 128, 255}, 1, "mid grey takes the colour");
    // Overlay leaves black and white where they are whatever the colour, since 2 * 0 * c = 0 and 1
    // - 2 * 0 * (1 - c) = 1.
    EXPECT_EQ(at(*full, 1, 0), (RGBA{0, 0, 0, 200}));
    EXPECT_EQ(at(*full, 2, 0), (RGBA{255, 255, 255, 255}));
    filter.intensity = 0.5f;
    // Below mid grey overlay is 2 * base * c: red would reach 2 * 0.25 * 0.7 = 0.35, about 90, and
    // half strength stops midway between 64 and 90, at 77. Blue stays at 64 because 2 * 0.5 = 1.
    expectNear(at(*filter.renderPixelBuffer(input), 3, 0), {77, 70, 64, 255}, 1, "half strength on dark grey");
}

TEST(FilterPixels, CropMovesTheRectangleToTheCornerAndClearsTheRest) {
    CropFilter filter;
    filter.prepareFilter(bgra(5, 3), 3);
    auto input = testframes::frame(5, 3, fixture);
    // The rectangle is x, y, width, height in input pixels. Output (0, 0) comes from input (1, 1)
    // and output (2, 1) from input (3, 2); the output stays 5 x 3.
    filter.rect = QuorinMetalRect{1, 1, 3, 2};
    auto out = filter.renderPixelBuffer(input);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) {
            RGBA expected = x < 3 && y < 2 ? fixture(x + 1, y + 1) : RGBA{0, 0, 0, 0};
            EXPECT_EQ(at(*out, x, y), expected) << x << "," << y;
        }
    // Only column 4 exists in the input, so output column 1, which would come from column 5, must
    // be cleared and not repeat the edge.
    filter.rect = QuorinMetalRect{4, 0, 3, 1};  // reaches past the input's right edge
    out = filter.renderPixelBuffer(input);
    EXPECT_EQ(at(*out, 0, 0), fixture(4, 0));
    EXPECT_EQ(at(*out, 1, 0), (RGBA{0, 0, 0, 0}));
    // Neither value fits an integer pixel position, so only the completion of the render is
    // checked, not what it draws.
    filter.rect = QuorinMetalRect{NAN, -1e30f, 2, 2};  // nonsense stays harmless
    EXPECT_TRUE(filter.renderPixelBuffer(input));
}

TEST(FilterPixels, ResizeAveragesWhenReducingAndKeepsAtScaleOne) {
    ResizeFilter filter;
    filter.prepareFilter(bgra(4, 2), 3);
    auto input = testframes::frame(4, 2, [](int x, int y) {
        return RGBA{std::uint8_t(40 * x + 100 * y), std::uint8_t(8 * (x + y)), 250, 255};
    });
    // Half of 4 x 2 is a 2 x 1 picture in the top left corner, with the rest cleared. Red at (0,
    // 0) is (0 + 40 + 100 + 140) / 4 = 70, and at (1, 0) it is (80 + 120 + 180 + 220) / 4 = 150.
    filter.size = QuorinMetalSize{0.5f, 0.5f};
    auto half = filter.renderPixelBuffer(input);
    EXPECT_EQ(at(*half, 0, 0), (RGBA{70, 8, 250, 255}));   // mean of (0,0) (1,0) (0,1) (1,1)
    EXPECT_EQ(at(*half, 1, 0), (RGBA{150, 24, 250, 255}));
    EXPECT_EQ(at(*half, 2, 0), (RGBA{0, 0, 0, 0}));
    EXPECT_EQ(at(*half, 0, 1), (RGBA{0, 0, 0, 0}));

    // Equality is exact here: sampling off the pixel centres would blend neighbours and show up at
    // once.
    filter.size = QuorinMetalSize{1, 1};
    auto same = filter.renderPixelBuffer(input);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) EXPECT_EQ(at(*same, x, y), at(*input, x, y));
    filter.size = QuorinMetalSize{0, -1};  // nothing to draw
    EXPECT_EQ(at(*filter.renderPixelBuffer(input), 0, 0), (RGBA{0, 0, 0, 0}));
}

TEST(FilterPixels, FlipAndConverterMirrorTheFrame) {
    FlipFilter flip;
    ConverterFilter converter;
    flip.prepareFilter(bgra(5, 3), 3);
    converter.prepareFilter(bgra(5, 3), 3);
    auto input = testframes::frame(5, 3, fixture);
    struct Case {
        bool horizontal, vertical;
    } cases[] = {{false, false}, {true, false}, {false, true}, {true, true}};
    for (const auto& c : cases) {
        // The flags change after prepareFilter, so each render has to pick up their current
        // values.
        flip.horizontal = c.horizontal;
        flip.vertical = c.vertical;
        auto out = flip.renderPixelBuffer(input);
        ASSERT_TRUE(out);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x)
                EXPECT_EQ(at(*out, x, y), fixture(c.horizontal ? 4 - x : x, c.vertical ? 2 - y : y))
                    << c.horizontal << c.vertical << " at " << x << "," << y;
    }
    EXPECT_EQ(at(*converter.renderPixelBuffer(input), 1, 0), fixture(1, 0));
    // At 1 the rows are mirrored and the columns are not: output (1, 0) now comes from input (1,
    // 2), with x still 1.
    converter.flipValue = 1.0f;
    EXPECT_EQ(at(*converter.renderPixelBuffer(input), 1, 0), fixture(1, 2));
}

TEST(FilterPixels, StackingMovesTowardsTheFrameByOneOverTheLength) {
    StackImage stack;
    stack.prepareFilter(bgra(3, 1), 3);
    auto frame = testframes::solid(3, 1, {200, 102, 50, 255});
    auto previous = testframes::solid(3, 1, {100, 100, 50, 255});
    // With the frame passed as its own previous result the difference is zero, so the output
    // equals the frame at any length.
    EXPECT_EQ(at(*stack.renderPixelBuffer(frame, frame), 0, 0), (RGBA{200, 102, 50, 255}));  // a run's first frame
    // Red moves (200 - 100) / 4 = 25, from 100 to 125. Green's share is 2 / 4 = 0.5, less than a
    // byte can hold, so without the minimum step it could stay short of the frame for good.
    stack.intensity = 4.0f;
    // A quarter of the way; a difference smaller than one step per frame still moves one step.
    EXPECT_EQ(at(*stack.renderPixelBuffer(frame, previous), 1, 0), (RGBA{125, 101, 50, 255}));
    // Unlimited, 1 / 0.5 = 2 would overshoot: red would go from 100 to 300.
    stack.intensity = 0.5f;  // shorter than a frame: the frame itself
    EXPECT_EQ(at(*stack.renderPixelBuffer(frame, previous), 2, 0), (RGBA{200, 102, 50, 255}));

    // A previous result of another size: the grid follows the frame, and
    // where the previous result has no pixel the frame is taken.
    stack.intensity = 4.0f;
    // Only pixel (0, 0) has a previous value, so it is averaged to 125 while pixel (2, 0) takes
    // the frame's 200.
    auto small = testframes::solid(1, 1, {100, 100, 50, 255});
    auto mixed = stack.renderPixelBuffer(frame, small);
    ASSERT_TRUE(mixed);
    EXPECT_EQ(at(*mixed, 0, 0), (RGBA{125, 101, 50, 255}));
    EXPECT_EQ(at(*mixed, 2, 0), (RGBA{200, 102, 50, 255}));
}

TEST(FilterPixels, TheOverlayShowsItsPatternWhereTheFrameIsNearlyWhite) {
    ChromaKeyBlendFilter overlay;
    overlay.overexposureColor = std::int64_t{2};  // blue stripes
    overlay.prepareFilter(bgra(3, 1), 3);
    auto frame = testframes::frame(3, 1, [](int x, int) {
        // The three pixels are full white, a mid tone and a light grey. The last one pins the key
        // from below: 170 in every channel must not count as overexposed.
        const RGBA row[] = {{255, 255, 255, 255}, {40, 90, 140, 255}, {170, 170, 170, 255}};
        return row[x];
    });
    auto out = overlay.renderPixelBuffer(frame);
    ASSERT_TRUE(out);
    RGBA white = at(*out, 0, 0);  // pattern pixel (0, 0) lies on a coloured stripe
    // A white input has equal channels, so a gap of over 100 between blue and red can only come
    // from the pattern.
    EXPECT_GT(white[2], white[0] + 100) << "blue shows through";
    EXPECT_EQ(at(*out, 1, 0), (RGBA{40, 90, 140, 255}));   // far from white
    EXPECT_EQ(at(*out, 2, 0), (RGBA{170, 170, 170, 255})); // light, but not close enough
}

}  // namespace

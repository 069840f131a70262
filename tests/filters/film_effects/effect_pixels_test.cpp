// What the effect kernels compute, on small frames whose result is easy to
// state.
#include <gtest/gtest.h>

#include <cmath>

#include "filters/film_effects/effect_filters.h"
#include "filters/film_effects/unlisted_effect_filters.h"
#include "tests/filters/core/frames.h"

namespace {

using namespace quorin;
using testframes::at;
using testframes::bgra;
using testframes::RGBA;

constexpr RGBA black{0, 0, 0, 255}, white{255, 255, 255, 255};

// Every pixel different: 8 x 4.
RGBA fixture(int x, int y) { return {std::uint8_t(x * 30 + 5), std::uint8_t(y * 60 + 10), std::uint8_t(250 - x * 20), 255}; }

// Black on the left of column `edge`, white from it on.
RGBA stepAt(int x, int edge) { return x < edge ? black : white; }

pix::PixelBufferRef render(ComputeFilter& filter, const pix::PixelBufferRef& input) {
    filter.prepareFilter(bgra(input->width(), input->height()), 3);
    return filter.renderPixelBuffer(input);
}

TEST(EffectPixels, PixellateFillsSquareBlocksWithTheirCentrePixel) {
    PixellateFilter filter;
    filter.intensity = 0.25f;  // 2 pixels of an 8-pixel width
    auto out = render(filter, testframes::frame(8, 4, fixture));
    ASSERT_TRUE(out);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x) EXPECT_EQ(at(*out, x, y), fixture(x / 2 * 2 + 1, y / 2 * 2 + 1)) << x << "," << y;
    filter.intensity = 0.0f;  // blocks of one pixel: the picture itself
    out = filter.renderPixelBuffer(testframes::frame(8, 4, fixture));
    EXPECT_EQ(at(*out, 6, 3), fixture(6, 3));
}

TEST(EffectPixels, PosterizeCutsEachChannelToItsLevels) {
    PosterizeFilter filter;
    auto input = testframes::frame(3, 1, [](int x, int) {
        const RGBA row[] = {{60, 100, 200, 255}, {0, 127, 255, 9}, {140, 30, 90, 255}};
        return row[x];
    });
    struct Case {
        float levels;
        RGBA first, second;
    } cases[] = {
        {2, {0, 128, 255, 255}, {0, 128, 255, 9}},  // 0, a half and 1
        {1, {0, 0, 255, 255}, {0, 0, 255, 9}},      // black or full
        {0, {60, 100, 200, 255}, {0, 127, 255, 9}},  // no levels: unchanged
    };
    for (const auto& c : cases) {
        filter.intensity = c.levels;
        auto out = render(filter, input);
        EXPECT_EQ(at(*out, 0, 0), c.first) << c.levels;
        EXPECT_EQ(at(*out, 1, 0), c.second) << c.levels;
    }
}

TEST(EffectPixels, SobelFindsAStepEdgeAndSketchDrawsItDark) {
    auto input = testframes::frame(6, 3, [](int x, int) { return stepAt(x, 3); });
    SobelEdgeDetectionFilter sobel;
    auto edges = render(sobel, input);
    SketchFilter sketch;
    auto drawn = render(sketch, input);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 6; ++x) {
            bool edge = x == 2 || x == 3;  // the columns either side of the step
            EXPECT_EQ(at(*edges, x, y), edge ? white : black) << x << "," << y;
            EXPECT_EQ(at(*drawn, x, y), edge ? black : white) << x << "," << y;
        }
    // A step from black to white measures 4: an eighth of the strength is half grey.
    sobel.intensity = 0.125f;
    EXPECT_NEAR(at(*sobel.renderPixelBuffer(input), 2, 1)[0], 128, 1);
}

TEST(EffectPixels, ToonPosterizesAndOutlinesEdgesAboveItsThreshold) {
    auto input = testframes::frame(8, 3, [](int x, int) { return x < 4 ? RGBA{200, 60, 30, 255} : RGBA{90, 180, 230, 255}; });
    ToonFilter toon;
    toon.intensity = 0.2f;
    toon.threshold = 2.0f;
    auto out = render(toon, input);
    EXPECT_EQ(at(*out, 0, 1), (RGBA{255, 0, 0, 255}));      // two levels per channel
    EXPECT_EQ(at(*out, 7, 1), (RGBA{128, 128, 255, 255}));
    EXPECT_EQ(at(*out, 3, 1), black);  // the outline
    EXPECT_EQ(at(*out, 4, 1), black);
    toon.intensity = 10.0f;  // no edge is that strong
    EXPECT_EQ(at(*toon.renderPixelBuffer(input), 3, 1), (RGBA{255, 0, 0, 255}));
}

TEST(EffectPixels, SharpenPushesAnEdgeApartAndLeavesFlatAreas) {
    auto input = testframes::frame(6, 3, [](int x, int) { return x < 3 ? RGBA{100, 100, 100, 255} : RGBA{150, 150, 150, 255}; });
    SharpenFilter sharpen;
    sharpen.intensity = 0.5f;
    auto out = render(sharpen, input);
    EXPECT_EQ(at(*out, 0, 1), (RGBA{100, 100, 100, 255}));
    EXPECT_EQ(at(*out, 2, 1), (RGBA{75, 75, 75, 255}));    // 100 - 0.5 x 50
    EXPECT_EQ(at(*out, 3, 1), (RGBA{175, 175, 175, 255}));  // 150 + 0.5 x 50
}

TEST(EffectPixels, HalftoneInksDotsByDarknessOnWhitePaper) {
    HalftoneFilter filter;
    filter.intensity = 0.25f;  // 8-pixel cells on a 32-pixel width
    auto paper = render(filter, testframes::solid(32, 32, white));
    auto ink = render(filter, testframes::solid(32, 32, black));
    auto grey = render(filter, testframes::solid(32, 32, {128, 128, 128, 255}));
    auto inked = [](const pix::PixelBuffer& b) {
        int count = 0;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) count += at(b, x, y)[0] < 128 ? 1 : 0;
        return count;
    };
    EXPECT_EQ(inked(*paper), 0);
    EXPECT_GT(inked(*ink), 32 * 32 * 9 / 10);
    // Mid grey inks about half the paper.
    EXPECT_NEAR(inked(*grey), 32 * 32 / 2, 32 * 32 / 8);
    EXPECT_EQ(at(*grey, 5, 5)[3], 255);
}

TEST(EffectPixels, PolkaDotsShowTheCellColourOnBlack) {
    PolkaDotFilter filter;
    filter.intensity = 0.5f;  // two cells of 8 on a 16-pixel width
    filter.threshold = 0.5f;  // dots half a cell across
    auto out = render(filter, testframes::solid(16, 16, {200, 100, 50, 255}));
    EXPECT_EQ(at(*out, 4, 4), (RGBA{200, 100, 50, 255}));  // a cell's centre
    EXPECT_EQ(at(*out, 0, 0), black);                      // its corner
    EXPECT_EQ(at(*out, 12, 12), (RGBA{200, 100, 50, 255}));
}

TEST(EffectPixels, CrosshatchLayersLinesByDarkness) {
    CrosshatchFilter filter;
    filter.intensity = 0.25f;   // lines 8 pixels apart on a 32-pixel width
    filter.threshold = 1.0f / 32;  // one pixel wide
    auto count = [&](RGBA colour) {
        auto out = render(filter, testframes::solid(32, 32, colour));
        int lines = 0;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) lines += at(*out, x, y) == black ? 1 : 0;
        return lines;
    };
    int whiteLines = count(white), light = count({220, 220, 220, 255}), dark = count({20, 20, 20, 255});
    EXPECT_EQ(whiteLines, 0);
    EXPECT_EQ(light, 32 * 32 / 8);  // one set of diagonals
    EXPECT_GE(dark, 3 * light);  // four sets, crossing one another
}

TEST(EffectPixels, SwirlZoomAndMotionBlurs) {
    auto input = testframes::frame(9, 9, [](int x, int y) { return x == 4 ? white : RGBA{0, 0, std::uint8_t(y * 20), 255}; });
    SwirlFilter swirl;
    swirl.intensity = 0.0f;  // no twist
    auto same = render(swirl, input);
    for (int x = 0; x < 9; ++x) EXPECT_EQ(at(*same, x, 2), at(*input, x, 2));
    swirl.intensity = 2.0f;
    swirl.threshold = 0.5f;
    auto twisted = swirl.renderPixelBuffer(input);
    EXPECT_EQ(at(*twisted, 4, 4), at(*input, 4, 4));  // the centre stays
    EXPECT_NE(at(*twisted, 4, 2), at(*input, 4, 2));  // the line bends near it
    EXPECT_EQ(at(*twisted, 0, 0), at(*input, 0, 0));  // beyond the radius nothing moves

    ZoomBlurFilter zoom;
    zoom.intensity = 5.0f;
    auto zoomed = render(zoom, input);
    EXPECT_EQ(at(*zoomed, 4, 4), at(*input, 4, 4));  // the centre stays sharp

    MotionBlurFilter motion;
    motion.intensity = 4.0f;  // along the rows
    motion.threshold = 0.0f;
    auto moved = render(motion, input);
    EXPECT_LT(at(*moved, 4, 6)[0], 255);  // the vertical line spreads sideways
    EXPECT_GT(at(*moved, 3, 6)[0], 0);
    motion.threshold = 90.0f;  // along the columns: the line stays a line
    auto along = motion.renderPixelBuffer(input);
    EXPECT_EQ(at(*along, 4, 4)[0], 255);
    EXPECT_EQ(at(*along, 2, 4)[0], 0);
}

TEST(EffectPixels, PolarCellsTakeTheColourAtTheirMiddle) {
    PolarPixellateFilter filter;
    filter.intensity = 0.25f;  // rings a quarter of the width deep, sectors a quarter turn wide
    auto input = testframes::frame(16, 16, fixture);
    auto out = render(filter, input);
    // The four pixels around the centre lie in one ring, each in its own
    // quarter: points on the same ring and quarter share their colour.
    EXPECT_EQ(at(*out, 9, 9), at(*out, 10, 9));
    EXPECT_EQ(at(*out, 6, 6), at(*out, 6, 5));
    EXPECT_NE(at(*out, 9, 9), at(*out, 6, 6));
}

TEST(EffectPixels, ChromaKeyMakesTheKeyColourTransparent) {
    ChromaKeyFilter filter;
    auto input = testframes::frame(3, 1, [](int x, int) {
        const RGBA row[] = {{0, 255, 0, 255}, {20, 120, 30, 255}, {220, 40, 40, 255}};
        return row[x];
    });
    auto out = render(filter, input);
    EXPECT_EQ(at(*out, 0, 0)[3], 0);    // pure green
    EXPECT_EQ(at(*out, 1, 0)[3], 0);    // a darker green: the chroma counts, not the brightness
    EXPECT_EQ(at(*out, 2, 0)[3], 255);  // red stays
    EXPECT_EQ(at(*out, 2, 0)[0], 220);
}

TEST(EffectPixels, RankFiltersAndKuwaharaWorkOnNeighbourhoods) {
    auto dot = testframes::frame(7, 7, [](int x, int y) { return x == 3 && y == 3 ? white : black; });
    RGBADilationFilter dilation;
    dilation.intensity = 2.0f;
    auto grown = render(dilation, dot);
    ErosionFilter erosion;
    erosion.intensity = 1.0f;
    auto gone = render(erosion, dot);
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 7; ++x) {
            EXPECT_EQ(at(*grown, x, y), std::abs(x - 3) <= 2 && std::abs(y - 3) <= 2 ? white : black) << x << "," << y;
            EXPECT_EQ(at(*gone, x, y), black);
        }

    // Kuwahara keeps a step edge sharp while it flattens the noise beside it.
    auto noisy = testframes::frame(8, 5, [](int x, int y) {
        auto noise = std::uint8_t((x * 5 + y * 3) % 4 * 10);
        return x < 4 ? RGBA{std::uint8_t(40 + noise), 40, 40, 255} : RGBA{200, 200, 200, 255};
    });
    KuwaharaFilter kuwahara;
    kuwahara.radius = std::int64_t{2};
    auto painted = render(kuwahara, noisy);
    EXPECT_EQ(at(*painted, 4, 2), (RGBA{200, 200, 200, 255}));
    EXPECT_LT(at(*painted, 3, 2)[0], 100);
}

TEST(EffectPixels, ConvolutionAppliesItsMatrixRowByRow) {
    Convolution3x3Filter filter;
    auto input = testframes::frame(8, 4, fixture);
    auto same = render(filter, input);  // the identity
    EXPECT_EQ(at(*same, 3, 2), fixture(3, 2));
    Float3x3 m;
    m.columns = {};
    m.at(1, 2) = 1.0f;  // own row, right neighbour: the picture moves one pixel left
    filter.convolution = m;
    auto shifted = filter.renderPixelBuffer(input);
    EXPECT_EQ(at(*shifted, 3, 2), fixture(4, 2));
    m.columns = {};
    m.at(0, 1) = 1.0f;  // the row above: the picture moves one pixel down
    filter.convolution = m;
    EXPECT_EQ(at(*filter.renderPixelBuffer(input), 3, 2), fixture(3, 1));
}

}  // namespace

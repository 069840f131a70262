#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "crop/cv_wrapper.h"
#include "platform/foundation/console.h"

namespace {

using foundation::ConsoleCapture;
using imageio::Image;
using quorin::CVWrapper;
using ImageOrientation = imageio::Orientation;

constexpr int sceneWidth = 480, sceneHeight = 200, viewWidth = 240, viewStep = 120;

// A wide scene full of corners: a colour gradient under a few thousand
// rectangles of pseudo-random size and colour. RGBA.
std::vector<std::uint8_t> texturedScene() {
    std::vector<std::uint8_t> pixels(std::size_t(sceneWidth) * sceneHeight * 4);
    for (int y = 0; y < sceneHeight; ++y)
        for (int x = 0; x < sceneWidth; ++x) {
            std::uint8_t* p = &pixels[(std::size_t(y) * sceneWidth + x) * 4];
            p[0] = std::uint8_t(x * 255 / sceneWidth);
            p[1] = std::uint8_t(y * 255 / sceneHeight);
            p[2] = 128;
            p[3] = 255;
        }
    std::uint32_t state = 12345;
    auto next = [&] {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    };
    for (int i = 0; i < sceneWidth * sceneHeight / 150; ++i) {
        const int x0 = next() % sceneWidth, y0 = next() % sceneHeight;
        const int w = 3 + next() % 20, h = 3 + next() % 20;
        const std::uint8_t colour[3] = {std::uint8_t(next()), std::uint8_t(next()), std::uint8_t(next())};
        for (int y = y0; y < std::min(sceneHeight, y0 + h); ++y)
            for (int x = x0; x < std::min(sceneWidth, x0 + w); ++x)
                std::copy_n(colour, 3, &pixels[(std::size_t(y) * sceneWidth + x) * 4]);
    }
    return pixels;
}

// View i of the scene (three views overlap by half), stored upright or
// turned a quarter to the left with orientation right, so that both show
// the same picture.
Image view(int i, ImageOrientation orientation = ImageOrientation::up) {
    static const auto scene = texturedScene();
    const bool turned = orientation == ImageOrientation::right;
    const int width = turned ? sceneHeight : viewWidth, height = turned ? viewWidth : sceneHeight;
    std::vector<std::uint8_t> stored(std::size_t(viewWidth) * sceneHeight * 4);
    for (int y = 0; y < sceneHeight; ++y)
        for (int x = 0; x < viewWidth; ++x) {
            // Turning right (clockwise) shows stored (sx, sy) at (H - 1 - sy, sx).
            const int sx = turned ? y : x, sy = turned ? viewWidth - 1 - x : y;
            std::copy_n(&scene[(std::size_t(y) * sceneWidth + i * viewStep + x) * 4], 4,
                        &stored[(std::size_t(sy) * width + sx) * 4]);
        }
    return *Image::fromPixels(width, height, imageio::PixelLayout::rgbaStraight, stored.data(), std::size_t(width) * 4,
                              1, orientation);
}

std::string matImageLine(const Image& image) {
    const bool turned = image.orientation() == ImageOrientation::right;
    return "matImage: <Image {" + std::to_string(turned ? image.pixelHeight() : image.pixelWidth()) + ", " +
           std::to_string(turned ? image.pixelWidth() : image.pixelHeight()) + "} scale 1 orientation " +
           (turned ? "6" : "1") + ">";
}

class CVWrapperTest : public testing::Test {
protected:
    void SetUp() override { foundation::setConsoleQuiet(true); }
    void TearDown() override { foundation::setConsoleQuiet(false); }
};

TEST_F(CVWrapperTest, OverlappingViewsStitchIntoOneWiderImage) {
    struct Case {
        const char* name;
        std::vector<Image> views;
        int minimumWidth;
    } cases[] = {
        {"three upright views", {view(0), view(1), view(2)}, 2 * viewWidth - 20},
        {"three turned views",
         {view(0, ImageOrientation::right), view(1, ImageOrientation::right), view(2, ImageOrientation::right)},
         2 * viewWidth - 20},
        {"two views and something that is no image", {view(0), Image(), view(1)}, viewWidth + viewStep - 20},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ConsoleCapture console;

        auto panorama = CVWrapper::processWithArray(c.views);

        ASSERT_TRUE(panorama);
        EXPECT_GE(panorama->pixelWidth(), c.minimumWidth);
        EXPECT_LE(panorama->pixelWidth(), sceneWidth + 20);
        EXPECT_NEAR(panorama->pixelHeight(), sceneHeight, 30);
        std::vector<std::string> expected;
        for (const auto& v : c.views)
            if (v) expected.insert(expected.end(), 2, matImageLine(v));
        expected.push_back("stitching...");
        EXPECT_EQ(console.lines(), expected);
    }
    auto pair = CVWrapper::processWithOpenCVImage1(view(1), view(2));
    ASSERT_TRUE(pair);
    EXPECT_GE(pair->pixelWidth(), viewWidth + viewStep - 20);
}

TEST_F(CVWrapperTest, TooFewImagesGiveNoPanoramaAndTheirMessage) {
    const auto single = view(0);
    const std::string matLine = matImageLine(single);
    struct Case {
        const char* name;
        std::function<std::optional<Image>()> call;
        std::vector<std::string> lines;
    } cases[] = {
        {"one view",
         [&] { return CVWrapper::processWithArray({single}); },
         {matLine, matLine, "stitching...", "Can't stitch images, error code = 1"}},
        {"one view alone",
         [&] { return CVWrapper::processImageWithOpenCV(single); },
         {matLine, matLine, "stitching...", "Can't stitch images, error code = 1"}},
        {"no images among the entries",
         [&] { return CVWrapper::processWithArray({Image(), Image()}); },
         {"stitching...", "Can't stitch images, error code = 1"}},
        {"an empty list", [&] { return CVWrapper::processWithArray({}); }, {"imageArray is empty"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ConsoleCapture console;
        EXPECT_FALSE(c.call());
        EXPECT_EQ(console.lines(), c.lines);
    }
}

}  // namespace

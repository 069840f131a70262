/*
 * Runs the stitching wrapper on overlapping synthetic views and on frames from a simulated turning
 * camera, and checks the panorama's size and the console output. Sizes are checked against ranges,
 * while the console lines of the synthetic cases must match exactly and in order. A usable image
 * logs its matImage line twice, then the stitching line follows once, and a failed stitch adds its
 * error code. ConsoleCapture is created before each call so that it holds that call's lines.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "crop/cv_wrapper.h"
#include "platform/capture/scene.h"
#include "platform/capture/scene_renderer.h"
#include "platform/foundation/console.h"
#include "platform/imageio/pixel_conversion.h"
#include "tests/crop/panorama_frames.h"

namespace {

using foundation::ConsoleCapture;
using imageio::Image;
using quorin::CVWrapper;
using ImageOrientation = imageio::Orientation;
using croptest::sceneWidth;
using croptest::sceneHeight;
using croptest::viewWidth;
using croptest::viewStep;

Image view(int i, ImageOrientation orientation = ImageOrientation::up) { return croptest::panoramaView(i, orientation); }

// Builds the line expected for an image. One tagged right is described by its upright size, so
// stored pixels of 300 × 200 print as {200, 300} with orientation 6. Any other orientation prints
// as 1, so use it for up and right only.
std::string matImageLine(const Image& image) {
    const bool turned = image.orientation() == ImageOrientation::right;
    return "matImage: <Image {" + std::to_string(turned ? image.pixelHeight() : image.pixelWidth()) + ", " +
           std::to_string(turned ? image.pixelWidth() : image.pixelHeight()) + "} scale 1 orientation " +
           (turned ? "6" : "1") + ">";
}

class CVWrapperTest : public testing::Test {
protected:
    // The quiet setting outlives a test, so TearDown, which also runs after a fatal failure,
    // switches it back.
    void SetUp() override { foundation::setConsoleQuiet(true); }
    void TearDown() override { foundation::setConsoleQuiet(false); }
};

TEST_F(CVWrapperTest, OverlappingViewsStitchIntoOneWiderImage) {
    struct Case {
        const char* name;
        std::vector<Image> views;
        // A lower bound with 20 pixels of slack. Two views give one whole view plus the step by
        // which the second is shifted.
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

        // A fatal check, because the size checks below dereference the result.
        ASSERT_TRUE(panorama);
        EXPECT_GE(panorama->pixelWidth(), c.minimumWidth);
        EXPECT_LE(panorama->pixelWidth(), sceneWidth + 20);
        EXPECT_NEAR(panorama->pixelHeight(), sceneHeight, 30);
        // An entry that is no image is skipped without a line, so the third case expects five
        // lines: two for each real view and the stitching line.
        std::vector<std::string> expected;
        for (const auto& v : c.views)
            if (v) expected.insert(expected.end(), 2, matImageLine(v));
        expected.push_back("stitching...");
        EXPECT_EQ(console.lines(), expected);
    }
    // The two-image entry point gets the second and third views, which overlap by the same step as
    // the first two.
    auto pair = CVWrapper::processWithOpenCVImage1(view(1), view(2));
    ASSERT_TRUE(pair);
    EXPECT_GE(pair->pixelWidth(), viewWidth + viewStep - 20);
}

TEST_F(CVWrapperTest, TooFewImagesGiveNoPanoramaAndTheirMessage) {
    const auto single = view(0);
    const std::string matLine = matImageLine(single);
    struct Case {
        const char* name;
        // The different entry points are wrapped in one call type. The lambdas hold the local
        // image by reference, so they are valid only inside this test.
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
        // A list holding only empty images still reaches the stitcher and fails there with code 1,
        // while a list with no entries stops earlier with its own message.
        EXPECT_FALSE(c.call());
        EXPECT_EQ(console.lines(), c.lines);
    }
}

// The simulated camera turned between the shots, as a person sweeps the
// phone: each frame sees more of the wall to the right.
TEST_F(CVWrapperTest, FramesOfATurningCameraStitchIntoABandWiderThanOneFrame) {
    constexpr int width = 640, height = 480;
    std::vector<Image> frames;
    for (double heading : {0.0, 15.0, 30.0}) {
        capture::CameraView view;
        view.heading = heading;
        // The heading also serves as the frame number, which gives the three frames different
        // numbers: 0, 15 and 30.
        view.frameNumber = static_cast<std::uint64_t>(heading);
        auto buffer = pix::PixelBuffer::create(width, height, pix::PixelFormat::bgra32);
        capture::renderFrame(view, *buffer);
        auto image = imageio::imageFromPixelBuffer(*buffer);
        ASSERT_TRUE(image);
        frames.push_back(*image);
    }
    ConsoleCapture console;

    auto panorama = CVWrapper::processWithArray(frames);

    ASSERT_TRUE(panorama) << (console.lines().empty() ? "" : console.lines().back());
    // The turn moves the view by about 0.4 of a frame's width.
    const double sweep = capture::scene::headingShift(30) / capture::scene::fieldWidth(capture::Lens::wide) * width;
    // With a sweep of about 0.4 × 640 = 256 pixels, the width must lie between roughly 845 and
    // 973, so a result that is just one frame fails.
    EXPECT_GT(panorama->pixelWidth(), width + 0.8 * sweep);
    EXPECT_LT(panorama->pixelWidth(), width + 1.3 * sweep);
    EXPECT_NEAR(panorama->pixelHeight(), height, 0.15 * height);
}

}  // namespace

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "hdr/opencv_wrapper.h"
#include "platform/foundation/console.h"
#include "tests/hdr/bracket_fixture.h"

namespace {

using foundation::ConsoleCapture;
using imageio::Image;
using quorin::HdrMergeParameters;
using quorin::OpencvWrapper;

const std::vector<double> fusionTimes = {1.0 / 256, 1.0 / 16, 1.0};
const std::vector<double> traditionalTimes = {1.0 / 64, 1.0 / 16, 1.0 / 4};

// Largest colour channel difference between two images of one size.
int maxDifference(const Image& a, const Image& b) {
    EXPECT_EQ(a.pixelWidth(), b.pixelWidth());
    EXPECT_EQ(a.pixelHeight(), b.pixelHeight());
    if (a.pixelWidth() != b.pixelWidth() || a.pixelHeight() != b.pixelHeight()) return 256;
    int worst = 0;
    for (int y = 0; y < a.pixelHeight(); ++y)
        for (int x = 0; x < a.pixelWidth(); ++x) {
            const auto p = a.pixel(x, y), q = b.pixel(x, y);
            worst = std::max({worst, std::abs(p.r - q.r), std::abs(p.g - q.g), std::abs(p.b - q.b)});
        }
    return worst;
}

// Robertson calibration, for a small bracket where a test needs a merge but
// not its quality.
HdrMergeParameters quickTraditional() {
    HdrMergeParameters parameters;
    parameters.useDebevec = false;
    return parameters;
}

class OpencvWrapperTest : public testing::Test {
protected:
    void SetUp() override {
        foundation::setConsoleQuiet(true);  // captures still see every line
        wrapper.cleanMemory();
    }
    void TearDown() override {
        OpencvWrapper::setFusionMergeObserverForTesting({});
        wrapper.cleanMemory();
        foundation::setConsoleQuiet(false);
    }
    OpencvWrapper wrapper;
};

TEST_F(OpencvWrapperTest, FusionMergesOneFrameAtATimeWithTheEightBitResultSoFar) {
    const auto frames = hdrtest::bracket(fusionTimes);
    std::vector<std::vector<Image>> calls;
    OpencvWrapper::setFusionMergeObserverForTesting([&](const auto& inputs) { calls.push_back(inputs); });
    ConsoleCapture console;

    auto fused = wrapper.hdrFusion(frames, {}, HdrMergeParameters{});

    ASSERT_TRUE(fused);
    EXPECT_EQ(console.lines(),
              (std::vector<std::string>{"imageToMat.size: 160.000000", "first one", "imageToMat.size: 160.000000",
                                        "rest", "imageToMat.size: 160.000000", "rest"}));
    ASSERT_EQ(calls.size(), 3u);
    ASSERT_EQ(calls[0].size(), 1u);
    ASSERT_EQ(calls[1].size(), 2u);
    ASSERT_EQ(calls[2].size(), 2u);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(maxDifference(calls[i][0], frames[i]), 0) << "frame " << i;
    // A lone frame fuses into itself; the second pass changes the result.
    EXPECT_LE(maxDifference(calls[1][1], frames[0]), 1);
    EXPECT_GT(maxDifference(calls[2][1], frames[0]), 20);
    EXPECT_GT(maxDifference(calls[2][1], frames[1]), 20);

    // The shortest frame crushes the dark patch, the middle one clips the
    // bright patch; the fused image holds the texture of both.
    const int dark = 0, bright = hdrtest::patchCount - 1;
    EXPECT_LT(hdrtest::patch(frames[0], dark).deviation, 1.0);
    EXPECT_LT(hdrtest::patch(frames[1], bright).deviation, 1.0);
    for (int k : {dark, bright}) {
        const auto stats = hdrtest::patch(*fused, k);
        EXPECT_GT(stats.deviation, 3.0) << "patch " << k;
        EXPECT_GT(stats.mean, 10.0) << "patch " << k;
        EXPECT_LT(stats.mean, 245.0) << "patch " << k;
    }
}
}  // namespace

namespace {

TEST_F(OpencvWrapperTest, FusionOfOneFrameReturnsItUprightAtItsPointSize) {
    // The middle exposure, stored turned a quarter to the left at twice the
    // resolution: orientation right and scale 2 show it as it was.
    const Image upright = hdrtest::exposure(1.0 / 16);
    const int width = 2 * hdrtest::sceneHeight, height = 2 * hdrtest::sceneWidth;
    std::vector<std::uint8_t> stored(std::size_t(width) * height * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Turning right (clockwise) shows stored (x, y) at (H - 1 - y, x).
            const auto p = upright.pixel((height - 1 - y) / 2, x / 2);
            const std::uint8_t rgba[4] = {p.r, p.g, p.b, p.a};
            std::copy_n(rgba, 4, &stored[(std::size_t(y) * width + x) * 4]);
        }
    auto frame = Image::fromPixels(width, height, imageio::PixelLayout::rgbaStraight, stored.data(),
                                   std::size_t(width) * 4, 2, imageio::Orientation::right);
    ASSERT_TRUE(frame);
    ConsoleCapture console;

    auto fused = wrapper.hdrFusion({*frame}, {}, HdrMergeParameters{});

    ASSERT_TRUE(fused);
    EXPECT_EQ(console.lines(), (std::vector<std::string>{"imageToMat.size: 160.000000", "first one"}));
    EXPECT_EQ(fused->scale(), 1.0);
    EXPECT_EQ(fused->orientation(), imageio::Orientation::up);
    EXPECT_LE(maxDifference(*fused, upright), 1);
}

TEST_F(OpencvWrapperTest, TraditionalMergeRecoversTheSceneRadiance) {
    const auto frames = hdrtest::bracket(traditionalTimes);
    struct Case {
        const char* name;
        bool debevec;
        bool random;
        double tolerance;
    } cases[] = {
        {"Debevec, grid samples", true, false, 0.10},
        {"Debevec, random samples", true, true, 0.10},
        {"Robertson", false, false, 0.30},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HdrMergeParameters parameters;
        parameters.useDebevec = c.debevec;
        parameters.randomSamples = c.random;
        // Gamma 0: the radiance itself, rounded to 8 bits; the scene is lit so
        // that it fits.
        auto merged = wrapper.hdrTraditional(frames, traditionalTimes, parameters);
        ASSERT_TRUE(merged);
        EXPECT_EQ(merged->pixelWidth(), hdrtest::sceneWidth);
        EXPECT_EQ(merged->pixelHeight(), hdrtest::sceneHeight);
        for (int k = 0; k < hdrtest::patchCount; ++k)
            for (int channel = 0; channel < 3; ++channel) {
                const double truth = hdrtest::patchRadiance(k, channel);
                EXPECT_NEAR(hdrtest::patch(*merged, k, channel).mean / truth, 1.0, c.tolerance)
                    << "patch " << k << " channel " << channel;
            }
    }
}

// Frames taken as the camera moved are lined up on the middle one before
// the merge, which keeps what all three saw: each merged pixel holds the
// scene's radiance at its place. The first frame shows the scene from
// (-2, 1), the last from (3, 2): the common area starts at (3, 2) of the
// middle frame and is 5 x 2 pixels smaller.
TEST_F(OpencvWrapperTest, AlignmentFindsMovedFramesAndCutsToTheCommonArea) {
    // A gentler bracket, so that every frame has a usable median.
    const std::vector<double> times = {1.0 / 32, 1.0 / 16, 1.0 / 8};
    const std::vector<Image> frames = {hdrtest::exposure(times[0], -2, 1), hdrtest::exposure(times[1]),
                                       hdrtest::exposure(times[2], 3, 2)};
    HdrMergeParameters parameters;
    parameters.align = true;

    auto merged = wrapper.hdrTraditional(frames, times, parameters);

    ASSERT_TRUE(merged);
    EXPECT_EQ(merged->pixelWidth(), hdrtest::sceneWidth - 5);
    EXPECT_EQ(merged->pixelHeight(), hdrtest::sceneHeight - 2);
    for (int k = 0; k < 10; ++k)  // the two brightest patches clip in every frame of this bracket
        EXPECT_NEAR(hdrtest::patch(*merged, k).mean / hdrtest::patchRadiance(k), 1.0, 0.08) << "patch " << k;
    // The scene's texture changes every 4 pixels, by up to 40 %: a frame left
    // where it was blurs it, a pixel off moves a quarter of it. Radiances
    // between 20 (8-bit rounding within 2.5 %) and 120 (below the clip).
    const int left = 3, top = 2;
    double error = 0;
    int counted = 0;
    for (int y = 0; y < merged->pixelHeight(); ++y)
        for (int x = 0; x < merged->pixelWidth(); ++x) {
            const double truth = hdrtest::sceneRadiance(x + left, y + top);
            if (truth < 20 || truth > 120) continue;
            error += std::abs(merged->pixel(x, y).r - truth) / truth;
            ++counted;
        }
    ASSERT_GT(counted, merged->pixelWidth() * merged->pixelHeight() / 3);
    EXPECT_LT(error / counted, 0.035) << "the mean relative error of the merged radiance";
}

TEST_F(OpencvWrapperTest, GammaFinishIsTheGammaToneMapTimesThree) {
    const auto frames = hdrtest::bracket(traditionalTimes);
    HdrMergeParameters parameters;
    parameters.gamma = 2.2f;

    auto merged = wrapper.hdrTraditional(frames, traditionalTimes, parameters);
    auto toneMapped = wrapper.hdrApplyToneMap(2.2f, false);

    ASSERT_TRUE(merged);
    ASSERT_TRUE(toneMapped);
    EXPECT_TRUE(merged->samePixels(*toneMapped));
    // Anything the gamma operator takes past a third is white.
    EXPECT_EQ(hdrtest::patch(*merged, hdrtest::patchCount - 1).mean, 255.0);
    EXPECT_LT(hdrtest::patch(*merged, 0).mean, hdrtest::patch(*merged, 2).mean);
}

TEST_F(OpencvWrapperTest, ToneOperationsMapTheKeptResultsIntoRange) {
    ASSERT_TRUE(wrapper.hdrTraditional(hdrtest::bracket(traditionalTimes), traditionalTimes, HdrMergeParameters{}));
    ASSERT_TRUE(wrapper.hdrFusion(hdrtest::bracket(fusionTimes), {}, HdrMergeParameters{}));
    struct Case {
        const char* name;
        std::function<std::optional<Image>(bool)> apply;
        bool clips;  // the gamma operator's times three whitens the bright end
    } cases[] = {
        {"Drago", [&](bool fusion) { return wrapper.hdrApplyDrago(1.0f, 1.0f, 0.85f, fusion); }, false},
        {"Reinhard", [&](bool fusion) { return wrapper.hdrApplyReinHard(1.0f, 0.0f, 1.0f, 0.0f, fusion); }, false},
        {"Mantiuk", [&](bool fusion) { return wrapper.hdrApplyMantiuk(1.0f, 0.7f, 1.0f, fusion); }, false},
        {"gamma", [&](bool fusion) { return wrapper.hdrApplyToneMap(1.0f, fusion); }, true},
    };
    for (const auto& c : cases) {
        for (bool fusion : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (fusion ? " on the fusion result" : " on the radiance map"));
            auto image = c.apply(fusion);
            ASSERT_TRUE(image);
            EXPECT_EQ(image->pixelWidth(), hdrtest::sceneWidth);
            EXPECT_EQ(image->pixelHeight(), hdrtest::sceneHeight);
            const auto darkest = hdrtest::patch(*image, 0), brightest = hdrtest::patch(*image, hdrtest::patchCount - 1);
            EXPECT_GT(darkest.mean, 5.0);
            EXPECT_GT(darkest.deviation, 1.0);
            EXPECT_GT(brightest.mean, darkest.mean + 20);
            if (!c.clips) {
                EXPECT_LT(brightest.mean, 250.0);
                EXPECT_GT(brightest.deviation, 1.0);
            }
            if (!fusion) {
                // The radiance map is tone-mapped monotonically: brighter patches stay brighter.
                for (int k = 1; k < hdrtest::patchCount; ++k)
                    EXPECT_GE(hdrtest::patch(*image, k).mean, hdrtest::patch(*image, k - 1).mean) << "patch " << k;
            }
        }
    }
}

TEST_F(OpencvWrapperTest, EachMergeKeepsItsOwnResultUntilCleanMemory) {
    const auto radianceFrames = hdrtest::bracket(traditionalTimes);
    ASSERT_TRUE(wrapper.hdrTraditional(radianceFrames, traditionalTimes, HdrMergeParameters{}));
    auto radianceImage = wrapper.hdrApplyToneMap(1.0f, false);
    ASSERT_TRUE(radianceImage);

    // Another instance shares the kept results.
    OpencvWrapper other;
    ASSERT_TRUE(other.hdrFusion(hdrtest::bracket(fusionTimes), {}, HdrMergeParameters{}));
    auto firstFusion = wrapper.hdrApplyToneMap(1.0f, true);
    ASSERT_TRUE(firstFusion);
    ASSERT_TRUE(other.hdrFusion(hdrtest::bracket({1.0 / 16, 1.0 / 4}), {}, HdrMergeParameters{}));
    auto secondFusion = wrapper.hdrApplyToneMap(1.0f, true);
    ASSERT_TRUE(secondFusion);
    EXPECT_FALSE(firstFusion->samePixels(*secondFusion));
    auto radianceAgain = wrapper.hdrApplyToneMap(1.0f, false);
    ASSERT_TRUE(radianceAgain);
    EXPECT_TRUE(radianceAgain->samePixels(*radianceImage));

    other.cleanMemory();
    ConsoleCapture console;
    EXPECT_FALSE(wrapper.hdrApplyDrago(1.0f, 1.0f, 0.85f, true));
    EXPECT_FALSE(wrapper.hdrApplyReinHard(1.0f, 0.0f, 1.0f, 0.0f, false));
    EXPECT_FALSE(wrapper.hdrApplyMantiuk(1.0f, 0.7f, 1.0f, true));
    EXPECT_FALSE(wrapper.hdrApplyToneMap(1.0f, false));
    EXPECT_EQ(console.lines(),
              (std::vector<std::string>{
                  "hdrApplyDrago failed: no kept fusion result", "hdrApplyReinHard failed: no kept radiance map",
                  "hdrApplyMantiuk failed: no kept fusion result", "hdrApplyToneMap failed: no kept radiance map"}));
}

TEST_F(OpencvWrapperTest, BadBracketsGiveNoImageAndOneLine) {
    const auto good = hdrtest::bracket(traditionalTimes);
    const auto small = hdrtest::smallBracket(traditionalTimes);
    HdrMergeParameters noSamples;
    noSamples.samples = 0;
    HdrMergeParameters tooManySamples;
    tooManySamples.samples = 1000000;
    struct Case {
        std::vector<Image> frames;
        std::vector<double> times;
        HdrMergeParameters parameters;
        const char* fusionLine;  // null: fusion merges this bracket
        const char* traditionalLine;
    } cases[] = {
        {{}, traditionalTimes, {}, "hdrFusion failed: no frames", "hdrTraditional failed: no frames"},
        {{good[0], *Image::filled(80, 60, 0.1, 0.2, 0.3), good[2]},
         traditionalTimes,
         {},
         "hdrFusion failed: frame sizes differ: 160x120 and 80x60",
         "hdrTraditional failed: frame sizes differ: 160x120 and 80x60"},
        {{good[0], Image(), good[2]},
         traditionalTimes,
         {},
         "hdrFusion failed: frame 1 cannot be drawn",
         "hdrTraditional failed: frame 1 cannot be drawn"},
        {good,
         {traditionalTimes[0], traditionalTimes[1]},
         {},
         nullptr,
         "hdrTraditional failed: 3 frames but 2 exposure times"},
        {good,
         {traditionalTimes[0], 0.0, traditionalTimes[2]},
         {},
         nullptr,
         "hdrTraditional failed: exposure time 1 is not a positive number: 0"},
        {good, traditionalTimes, noSamples, nullptr, "hdrTraditional failed: Debevec samples must be at least 1: 0"},
        {good, traditionalTimes, tooManySamples, nullptr, "hdrTraditional failed: OpenCV error: "},
    };
    for (const auto& c : cases) {
        const std::string expected = c.traditionalLine;
        SCOPED_TRACE(expected);
        // A failed merge also drops the kept result of its kind.
        ASSERT_TRUE(wrapper.hdrTraditional(small, traditionalTimes, quickTraditional()));
        ASSERT_TRUE(wrapper.hdrFusion(small, {}, HdrMergeParameters{}));
        {
            ConsoleCapture console;
            EXPECT_FALSE(wrapper.hdrTraditional(c.frames, c.times, c.parameters));
            ASSERT_EQ(console.lines().size(), 1u);
            EXPECT_EQ(console.lines()[0].substr(0, expected.size()), expected);
            EXPECT_FALSE(wrapper.hdrApplyToneMap(1.0f, false));
        }
        ConsoleCapture console;
        auto fused = wrapper.hdrFusion(c.frames, c.times, c.parameters);
        if (c.fusionLine) {
            EXPECT_FALSE(fused);
            EXPECT_EQ(console.lines(), std::vector<std::string>{c.fusionLine});
            EXPECT_FALSE(wrapper.hdrApplyToneMap(1.0f, true));
        } else {
            EXPECT_TRUE(fused);  // fusion needs no exposure times or samples
        }
    }
}

TEST_F(OpencvWrapperTest, MergesAndToneMapsTellTheirStagesAndFailuresTellNone) {
    std::vector<std::pair<int, int>> told;
    wrapper.stageReport = [&](int done, int total) { told.emplace_back(done, total); };
    using Stages = std::vector<std::pair<int, int>>;
    ASSERT_TRUE(wrapper.hdrFusion(hdrtest::smallBracket(fusionTimes), {}, HdrMergeParameters{}));
    EXPECT_EQ(told, (Stages{{1, 3}, {2, 3}, {3, 3}}));
    told.clear();
    ASSERT_TRUE(wrapper.hdrApplyDrago(1, 1, 0.85f, true));
    EXPECT_EQ(told, (Stages{{1, 1}}));
    told.clear();
    ASSERT_TRUE(wrapper.hdrTraditional(hdrtest::smallBracket(traditionalTimes), traditionalTimes, {}));
    EXPECT_EQ(told, (Stages{{1, 4}, {2, 4}, {3, 4}, {4, 4}}));
    told.clear();
    wrapper.cleanMemory();
    EXPECT_FALSE(wrapper.hdrApplyToneMap(1, false));
    EXPECT_FALSE(wrapper.hdrFusion({}, {}, HdrMergeParameters{}));
    EXPECT_TRUE(told.empty());
    // Another instance tells nothing to this one's listener.
    ASSERT_TRUE(OpencvWrapper().hdrFusion(hdrtest::smallBracket(fusionTimes), {}, HdrMergeParameters{}));
    EXPECT_TRUE(told.empty());
}

// A stop that comes while a merge is in its OpenCV pass ends the merge
// inside that pass (it never reports done) and refuses later work.
TEST_F(OpencvWrapperTest, AStopEndsTheMergeInsideItsPassAndRefusesTheNext) {
    ConsoleCapture console;
    std::vector<std::pair<int, int>> told;
    wrapper.stageReport = [&](int done, int total) { told.emplace_back(done, total); };
    // The first pass has its frames when the stop comes.
    int passes = 0;
    OpencvWrapper::setFusionMergeObserverForTesting([&](const auto&) {
        ++passes;
        wrapper.stop();
    });
    EXPECT_FALSE(wrapper.hdrFusion(hdrtest::bracket(fusionTimes), {}, HdrMergeParameters{}));
    EXPECT_EQ(passes, 1);
    EXPECT_TRUE(told.empty()) << "the first pass did not finish";
    EXPECT_TRUE(console.contains("hdrFusion stopped"));
    EXPECT_FALSE(console.contains("hdrFusion failed"));
    EXPECT_TRUE(wrapper.isStopped());
    EXPECT_FALSE(wrapper.hdrTraditional(hdrtest::smallBracket(traditionalTimes), traditionalTimes, {}));
    EXPECT_TRUE(console.contains("hdrTraditional stopped"));
    // Other instances merge as before.
    EXPECT_TRUE(OpencvWrapper().hdrFusion(hdrtest::smallBracket(fusionTimes), {}, HdrMergeParameters{}));
}

// The sample count is Debevec's alone: Robertson merges one bracket to the
// same pixels whatever count it is given, none (which Debevec refuses) too.
TEST_F(OpencvWrapperTest, RobertsonCalibrationIgnoresTheSampleCount) {
    const auto frames = hdrtest::smallBracket(traditionalTimes);
    HdrMergeParameters parameters = quickTraditional();
    const auto usual = wrapper.hdrTraditional(frames, traditionalTimes, parameters);
    ASSERT_TRUE(usual);
    for (std::int32_t samples : {0, 1, 500}) {
        SCOPED_TRACE(samples);
        parameters.samples = samples;
        const auto merged = wrapper.hdrTraditional(frames, traditionalTimes, parameters);
        ASSERT_TRUE(merged);
        EXPECT_TRUE(merged->samePixels(*usual));
    }
}

TEST_F(OpencvWrapperTest, HdrDataReturnsTheRadianceAsSixteenBitValues) {
    auto data = wrapper.hdrData(hdrtest::bracket(traditionalTimes), traditionalTimes);

    ASSERT_TRUE(data);
    EXPECT_EQ(data->width, hdrtest::sceneWidth);
    EXPECT_EQ(data->height, hdrtest::sceneHeight);
    for (int k = 0; k < hdrtest::patchCount; ++k)
        EXPECT_NEAR(hdrtest::patch(*data, k).mean / hdrtest::patchRadiance(k), 1.0, 0.10) << "patch " << k;
    // It keeps nothing.
    EXPECT_FALSE(wrapper.hdrApplyToneMap(1.0f, false));
}

TEST_F(OpencvWrapperTest, FusionTestConvertsFramesButMergesNothing) {
    int merges = 0;
    OpencvWrapper::setFusionMergeObserverForTesting([&](const auto&) { ++merges; });
    wrapper.hdrFusionTest(hdrtest::bracket(fusionTimes), {}, HdrMergeParameters{});
    EXPECT_EQ(merges, 0);
    EXPECT_FALSE(wrapper.hdrApplyToneMap(1.0f, true));
}

TEST_F(OpencvWrapperTest, MergesAndToneMapsFromSeveralThreadsShareTheKeptResults) {
    const auto frames = hdrtest::smallBracket(traditionalTimes);
    ASSERT_TRUE(wrapper.hdrFusion(frames, {}, HdrMergeParameters{}));
    ASSERT_TRUE(wrapper.hdrTraditional(frames, traditionalTimes, quickTraditional()));
    std::atomic<int> images{0};
    std::thread merging([&] {
        OpencvWrapper own;
        for (int i = 0; i < 4; ++i) {
            images += own.hdrFusion(frames, {}, HdrMergeParameters{}) != std::nullopt;
            images += own.hdrTraditional(frames, traditionalTimes, quickTraditional()) != std::nullopt;
        }
    });
    // Each kept result is replaced whole, so a tone map always sees one
    // complete result.
    for (int i = 0; i < 8; ++i) images += wrapper.hdrApplyReinHard(1.0f, 0.0f, 1.0f, 0.0f, i % 2 == 0) != std::nullopt;
    merging.join();
    EXPECT_EQ(images.load(), 16);
}

}  // namespace

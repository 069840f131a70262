// Skin smoothing's passes, and the two blurs over the platform's kernels.
#include <gtest/gtest.h>

#include <cmath>

#include "filters/film_effects/beauty_filter.h"
#include "filters/film_effects/platform_blur_filters.h"
#include "platform/foundation/console.h"
#include "platform/gpu/faults.h"
#include "platform/gpu/image_kernels.h"
#include "platform/gpu/trace.h"
#include "tests/filters/core/frames.h"

namespace {

using namespace quorin;
using testframes::at;
using testframes::bgra;
using testframes::RGBA;
using testframes::solid;

// A face-like fixture: a smooth gradient with a little texture and one dark
// feature with a sharp outline.
RGBA skin(int x, int y) {
    bool feature = x >= 10 && x < 14 && y >= 6 && y < 10;
    if (feature) return {20, 15, 15, 255};
    auto grain = std::uint8_t(((x * 7 + y * 13) % 5) * 3);
    return {std::uint8_t(200 + grain), std::uint8_t(150 + grain / 2), std::uint8_t(120 + x), 255};
}

TEST(BeautyFilter, RunsTwoSmoothingPassesAnEdgePassAndTheCombinationInOrder) {
    BeautyFilter beauty;
    EXPECT_EQ(beauty.description(), "BeautyFilter (Metal)");
    EXPECT_EQ(float(beauty.intensity), 1.0f);
    foundation::ConsoleCapture console;
    beauty.prepareFilter(bgra(24, 16), 3);
    // Its own pool and the three passes' pools.
    EXPECT_EQ(console.count("inputFormatDescription :  " + bgra(24, 16)->text()), 4u);
    console.clear();
    auto input = testframes::frame(24, 16, skin);
    gpu::TraceRecorder trace;
    auto output = beauty.renderPixelBuffer(input);
    ASSERT_TRUE(output);
    auto passes = trace.passes();
    ASSERT_EQ(passes.size(), 4u);
    const char* labels[] = {"BilateralBlurFilter", "BilateralBlurFilter", "SobelEdgeDetectionFilter", "BeautyFilter"};
    const char* kernels[] = {"bilateralBlurKernel", "bilateralBlurKernel", "sobelEdgeDetectionKernel",
                             "beautyCombinationKernel"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(passes[i].label, labels[i]);
        EXPECT_EQ(passes[i].kernel, kernels[i]);
    }
    // Along the rows, then along the columns: the same strengths, steps on one axis each.
    using Floats = std::vector<float>;
    EXPECT_EQ(passes[0].buffer(0)->floats(), Floats{8.0f});
    EXPECT_EQ(passes[0].buffer(1)->floats(), Floats{4.0f});
    EXPECT_EQ(passes[0].buffer(2)->floats(), Floats{4.0f});
    EXPECT_EQ(passes[0].buffer(3)->floats(), (Floats{4.0f, 0.0f}));
    EXPECT_EQ(passes[1].buffer(3)->floats(), (Floats{0.0f, 4.0f}));
    EXPECT_EQ(passes[2].buffer(0)->floats(), Floats{1.0f});
    // Each pass reads the one before; the combination reads smoothed, edges and the original.
    EXPECT_EQ(passes[0].texture(1)->contents, input->baseAddress());
    EXPECT_EQ(passes[1].texture(1)->contents, passes[0].texture(0)->contents);
    EXPECT_EQ(passes[2].texture(1)->contents, passes[1].texture(0)->contents);
    EXPECT_EQ(passes[3].texture(0)->contents, output->baseAddress());
    EXPECT_EQ(passes[3].texture(1)->contents, passes[1].texture(0)->contents);
    EXPECT_EQ(passes[3].texture(2)->contents, passes[2].texture(0)->contents);
    EXPECT_EQ(passes[3].texture(3)->contents, input->baseAddress());
    EXPECT_EQ(passes[3].buffer(0)->floats(), Floats{1.0f});
    EXPECT_TRUE(console.lines().empty());

    // The texture path runs the same passes, with the same bindings.
    beauty.prepareTextures();
    auto photo = testframes::rgbaTexture(24, 16, skin);
    trace.clear();
    auto result = beauty.renderTexture(photo);
    ASSERT_TRUE(result);
    passes = trace.passes();
    ASSERT_EQ(passes.size(), 4u);
    EXPECT_EQ(passes[3].texture(0)->texture, result.get());
    EXPECT_EQ(passes[3].texture(3)->texture, photo.get());
    EXPECT_EQ(passes[3].texture(2)->texture, passes[2].texture(0)->texture);
    EXPECT_EQ(result->pixelFormat(), gpu::PixelFormat::rgba32);
}

TEST(BeautyFilter, SmoothsSkinKeepsOutlinesAndLeavesTheFrameAtStrengthZero) {
    BeautyFilter beauty;
    beauty.prepareFilter(bgra(24, 16), 3);
    auto input = testframes::frame(24, 16, skin);
    auto smoothed = beauty.renderPixelBuffer(input);
    ASSERT_TRUE(smoothed);
    // The grain of the skin is averaged away: neighbours come closer.
    auto spread = [](const pix::PixelBuffer& b) {
        int total = 0;
        for (int x = 1; x < 8; ++x) total += std::abs(at(b, x, 2)[0] - at(b, x - 1, 2)[0]);
        return total;
    };
    EXPECT_LT(spread(*smoothed), spread(*input));
    // The dark feature keeps its colour and its sharp outline.
    EXPECT_EQ(at(*smoothed, 11, 7), (RGBA{20, 15, 15, 255}));
    EXPECT_GT(at(*smoothed, 9, 7)[0], 150);

    beauty.intensity = 0.0f;
    gpu::TraceRecorder trace;
    auto unchanged = beauty.renderPixelBuffer(input);
    ASSERT_TRUE(unchanged);
    EXPECT_NE(unchanged, input);
    EXPECT_EQ(trace.passes().size(), 4u);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 24; ++x) ASSERT_EQ(at(*unchanged, x, y), at(*input, x, y)) << x << "," << y;
}

TEST(BeautyFilter, RendersNothingUnpreparedOrWhenAPassFails) {
    BeautyFilter beauty;
    gpu::TraceRecorder trace;
    foundation::ConsoleCapture console;
    EXPECT_FALSE(beauty.renderPixelBuffer(solid(4, 4, {1, 2, 3, 255})));
    EXPECT_FALSE(beauty.renderTexture(testframes::rgbaTexture(4, 4, [](int, int) { return RGBA{}; })));
    EXPECT_TRUE(trace.passes().empty());
    EXPECT_TRUE(console.lines().empty());  // no pass filter was even made

    beauty.prepareFilter(bgra(4, 4), 3);
    {
        gpu::FaultInjection noEncoder(gpu::Fault::computeEncoder);
        EXPECT_FALSE(beauty.renderPixelBuffer(solid(4, 4, {1, 2, 3, 255})));
    }
    EXPECT_TRUE(console.contains("Failed to create a Metal command queue."));
    EXPECT_TRUE(beauty.isPrepared());
    EXPECT_TRUE(beauty.renderPixelBuffer(solid(4, 4, {1, 2, 3, 255})));
}

// The blur of `input` by the platform kernel itself, for comparison.
gpu::TextureRef reference(const gpu::TextureRef& input, float sigma) {
    auto device = gpu::Device::systemDefault();
    auto out = device->newTexture({input->pixelFormat(), input->width(), input->height(), 3});
    auto buffer = device->newCommandQueue()->commandBuffer();
    gpu::GaussianBlur(device, sigma).encode(*buffer, input, out);
    buffer->commit();
    return out;
}

gpu::TextureRef impulse(gpu::PixelFormat format, int w, int h, float value) {
    auto t = gpu::Device::systemDefault()->newTexture({format, w, h, 3});
    if (format == gpu::PixelFormat::oneComponentFloat32) {
        t->replaceRegion({w / 2, h / 2, 1, 1}, &value, sizeof value);
    } else {
        std::uint8_t white[4] = {255, 255, 255, 255};
        t->replaceRegion({w / 2, h / 2, 1, 1}, white, 4);
    }
    return t;
}

void expectSameTexture(const gpu::Texture& a, const gpu::Texture& b, const std::string& what) {
    ASSERT_EQ(a.width(), b.width());
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) ASSERT_EQ(at(a, x, y), at(b, x, y)) << what << " at " << x << "," << y;
}

TEST(GaussianBlurFilter, BlursWithTheSigmaIntensityHoldsAtEachRender) {
    GaussianBlurFilter blur;
    EXPECT_EQ(blur.description(), "GaussianBlurFilter (Metal)");
    EXPECT_EQ(float(blur.intensity), 33.0f);
    EXPECT_EQ(float(blur.threshold), 0.2f);
    EXPECT_EQ(blur.kernelSigma(), std::nullopt);
    blur.prepareTextures();
    auto input = impulse(gpu::PixelFormat::rgba32, 21, 21, 0);

    auto first = blur.renderTexture(input);
    ASSERT_TRUE(first);
    EXPECT_EQ(blur.kernelSigma(), 33.0f);
    // The editor's slider moves the strength of the same instance: the next
    // render blurs with the new sigma.
    struct Step {
        float sigma;
    } steps[] = {{1.0f}, {2.5f}, {1.0f}};
    for (const auto& step : steps) {
        blur.intensity = step.sigma;
        auto out = blur.renderTexture(input);
        ASSERT_TRUE(out);
        EXPECT_EQ(blur.kernelSigma(), step.sigma);
        expectSameTexture(*out, *reference(input, step.sigma), "sigma " + std::to_string(step.sigma));
    }
    // A render given its own values (a still's, of its press) blurs with
    // them and leaves the strength to the slider.
    auto given = blur.renderTextureWith(input, {2.5f, 0.2f, 15.0f});
    ASSERT_TRUE(given);
    expectSameTexture(*given, *reference(input, 2.5f), "given sigma 2.5");
    EXPECT_EQ(float(blur.intensity), 1.0f);
    // A reset and a new preparation keep the rule.
    blur.resetFilter();
    blur.prepareFilter(bgra(21, 21), 3);
    blur.intensity = 2.0f;
    auto frame = testframes::frame(21, 21, [](int x, int y) { return x == 10 && y == 10 ? RGBA{255, 255, 255, 255} : RGBA{0, 0, 0, 255}; });
    auto blurred = blur.renderPixelBuffer(frame);
    ASSERT_TRUE(blurred);
    EXPECT_EQ(blur.kernelSigma(), 2.0f);
    auto expected = reference(impulse(gpu::PixelFormat::rgba32, 21, 21, 0), 2.0f);
    for (int x : {10, 11, 13}) EXPECT_EQ(at(*blurred, x, 10)[0], at(*expected, x, 10)[0]) << x;
}

TEST(BoxBlurFilter, AveragesA25By65WindowWhateverItsParameters) {
    BoxBlurFilter box;
    EXPECT_EQ(box.description(), "BoxBlurFilter (Metal)");
    EXPECT_EQ(float(box.intensity), 10.0f);
    EXPECT_EQ(float(box.threshold), 10.0f);
    box.intensity = 3.0f;
    box.threshold = 50.0f;
    box.blurSize = 7.0f;
    box.prepareTextures();
    // An impulse of 25 x 65 spreads into a block of ones, 25 wide and 65 high.
    const int w = 41, h = 91;
    auto out = box.renderTexture(impulse(gpu::PixelFormat::oneComponentFloat32, w, h, 25.0f * 65.0f));
    ASSERT_TRUE(out);
    EXPECT_EQ(out->pixelFormat(), gpu::PixelFormat::oneComponentFloat32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            float v;
            out->getBytes(&v, sizeof v, {x, y, 1, 1});
            bool inside = std::abs(x - w / 2) <= 12 && std::abs(y - h / 2) <= 32;
            ASSERT_NEAR(v, inside ? 1.0f : 0.0f, 1e-3f) << x << "," << y;
        }
}

TEST(PlatformBlurFilters, RepeatTheBorderAndCoverTheWholeOutput) {
    // A uniform frame stays uniform to its corners: the border is repeated
    // outward, not darkened by black beyond it.
    GaussianBlurFilter gaussian;
    gaussian.intensity = 3.0f;
    BoxBlurFilter box;
    for (PlatformBlurFilter* blur : std::initializer_list<PlatformBlurFilter*>{&gaussian, &box}) {
        blur->prepareFilter(bgra(8, 6), 3);
        auto out = blur->renderPixelBuffer(solid(8, 6, {200, 100, 50, 255}));
        ASSERT_TRUE(out) << blur->description();
        EXPECT_EQ(at(*out, 0, 0), (RGBA{200, 100, 50, 255})) << blur->description();
        EXPECT_EQ(at(*out, 7, 5), (RGBA{200, 100, 50, 255}));
        // An input of another size: the output keeps the pool's size and is
        // covered all over, the input's border repeated where it falls short.
        auto other = blur->renderPixelBuffer(solid(5, 3, {10, 20, 30, 255}));
        ASSERT_TRUE(other);
        EXPECT_EQ(other->width(), 8);
        EXPECT_EQ(at(*other, 7, 5), (RGBA{10, 20, 30, 255})) << blur->description();
        EXPECT_EQ(at(*other, 0, 0), (RGBA{10, 20, 30, 255}));
    }
}

TEST(PlatformBlurFilters, FollowTheFilterContract) {
    GaussianBlurFilter blur;
    foundation::ConsoleCapture console;
    EXPECT_FALSE(blur.renderPixelBuffer(solid(4, 4, {1, 2, 3, 255})));
    EXPECT_FALSE(blur.renderTexture(testframes::rgbaTexture(4, 4, [](int, int) { return RGBA{}; })));
    EXPECT_TRUE(console.lines().empty());

    blur.prepareFilter(pix::makeVideoFormatDescription(pix::PixelFormat::yuv420Full, 4, 4), 3);
    EXPECT_FALSE(blur.isPrepared());
    blur.prepareFilter(bgra(4, 4), 3);
    EXPECT_TRUE(blur.isPrepared());
    {
        gpu::FaultInjection noBuffer(gpu::Fault::commandBuffer);
        EXPECT_FALSE(blur.renderPixelBuffer(solid(4, 4, {1, 2, 3, 255})));
    }
    EXPECT_EQ(console.count("Failed to create a Metal command queue."), 1u);
    blur.outputPixelBufferPool()->setExhaustedForTesting(true);
    EXPECT_FALSE(blur.renderPixelBuffer(solid(4, 4, {1, 2, 3, 255})));
    EXPECT_TRUE(console.contains("Allocation failure: Could not get pixel buffer from pool. (GaussianBlurFilter (Metal))"));

    // Photos of two sizes, with a reset between them, each get their own size.
    blur.prepareTextures();
    auto a = blur.renderTexture(testframes::rgbaTexture(6, 4, [](int, int) { return RGBA{}; }));
    ASSERT_TRUE(a);
    EXPECT_EQ(a->width(), 6);
    blur.resetFilter();
    EXPECT_FALSE(blur.renderTexture(testframes::rgbaTexture(3, 5, [](int, int) { return RGBA{}; })));
    blur.prepareTextures();
    auto b = blur.renderTexture(testframes::rgbaTexture(3, 5, [](int, int) { return RGBA{}; }));
    ASSERT_TRUE(b);
    EXPECT_EQ(b->width(), 3);
    EXPECT_EQ(b->height(), 5);
}

}  // namespace

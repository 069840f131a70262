// What the tone, colour and blend kernels compute, on small frames.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "filters/core/blend_filters.h"
#include "filters/core/color_filters.h"
#include "filters/core/tone_filters.h"
#include "platform/foundation/bundle.h"
#include "platform/gpu/texture_loader.h"
#include "shaders/texture_access.h"
#include "tests/filters/core/frames.h"

namespace {

using namespace quorin;
using testframes::at;
using testframes::bgra;
using testframes::RGBA;

using testframes::expectNear;

// The bundle image `name` as loaded for a render.
gpu::TextureRef bundleImage(const std::string& name) {
    // Gives null both for a name not in the bundle and for data that does not decode; the callers
    // assert on the result before they use it.
    auto path = foundation::Bundle::main().pathForResource(name, "png");
    if (!path) return nullptr;
    auto texture = gpu::TextureLoader(gpu::Device::systemDefault()).newTexture(*foundation::readFile(*path));
    return texture ? *texture : nullptr;
}

// The names are gathered from the filters' own descriptions, so an image newly named by a filter
// is checked here without a change to the test. A name shared by several filters is listed, and
// loaded, once for each.
TEST(AdjustmentPixels, EveryImageTheFiltersNameIsInTheBundleAndDecodes) {
    std::vector<std::string> names;
    for (const auto* row : adjustment_filters::all())
        for (const auto& image : row->images) names.emplace_back(image.name);
    // One filter alone names this image, and the count also shows that the gathered list is not
    // empty.
    ASSERT_EQ(std::count(names.begin(), names.end(), "sierraMap"), 1);
    for (const auto& name : names) {
        auto image = bundleImage(name);
        ASSERT_TRUE(image) << name;
        EXPECT_GE(image->width(), 16) << name;
    }
}

TEST(AdjustmentPixels, BlendsFollowTheirFormulaAgainstTheLayer) {
    // A frame of the layer's own size ("willowMap"), so every pixel meets
    // one layer pixel.
    auto layer = bundleImage("willowMap");
    ASSERT_TRUE(layer);
    const int w = layer->width(), h = layer->height();
    // The sample points go up to x = 200, and from 256 columns on the red ramp of the frame runs
    // through all its 256 values.
    ASSERT_GE(w, 256);
    // Each channel gives the formulas other base values: red falls from 255 with x, green mixes x
    // and y, blue stays at 128. At (40, 3) the base is 215, 283 % 256 = 27, and 128.
    auto frame = testframes::frame(w, h, [](int x, int y) {
        return RGBA{std::uint8_t(255 - x % 256), std::uint8_t((x * 7 + y) % 256), 128, 255};
    });
    using Formula = std::function<float(float base, float layer)>;
    // The formula works on one colour channel at a time in the range 0 to 1 and stands apart from
    // the kernel, so the two can disagree.
    struct Case {
        std::function<std::unique_ptr<ComputeFilter>()> make;
        const char* name;
        Formula formula;
    } cases[] = {
        {[] { return std::make_unique<MultiplyBlendFilter>(); }, "multiply", [](float b, float l) { return b * l; }},
        {[] { return std::make_unique<ScreenBlendFilter>(); }, "screen",
         [](float b, float l) { return 1 - (1 - b) * (1 - l); }},
        {[] { return std::make_unique<DifferenceBlendFilter>(); }, "difference",
         [](float b, float l) { return std::fabs(b - l); }},
        {[] { return std::make_unique<LightenBlendFilter>(); }, "lighten",
         [](float b, float l) { return std::max(b, l); }},
        {[] { return std::make_unique<LinearBurnBlendFilter>(); }, "linear burn",
         [](float b, float l) { return std::max(0.0f, b + l - 1); }},
        {[] { return std::make_unique<SubtractBlendFilter>(); }, "subtract",
         [](float b, float l) { return std::max(0.0f, b - l); }},
        {[] { return std::make_unique<NormalBlendFilter>(); }, "normal", [](float, float l) { return l; }},
        {[] { return std::make_unique<DissolveBlendFilter>(); }, "dissolve (0.5)",
         [](float b, float l) { return b + (l - b) * 0.5f; }},
    };
    for (const auto& c : cases) {
        auto filter = c.make();
        filter->prepareFilter(bgra(w, h), 3);
        auto out = filter->renderPixelBuffer(frame);
        ASSERT_TRUE(out) << c.name;
        // Corners, the middle row and points between. The min keeps the second point inside a
        // layer of fewer than four rows.
        for (auto [x, y] : {std::pair{0, 0}, {40, std::min(3, h - 1)}, {128, h / 2}, {200, h - 1}, {w - 1, h - 1}}) {
            RGBA base = at(*frame, x, y), over = at(*layer, x, y), expected{};
            for (int i = 0; i < 3; ++i)
                expected[i] = std::uint8_t(std::lround(c.formula(base[i] / 255.0f, over[i] / 255.0f) * 255.0f));
            // The frame is opaque, and the blend is expected to leave it so whatever the layer's
            // alpha.
            expected[3] = 255;
            // One step of tolerance per channel takes up a difference in rounding between the
            // kernel and the 8-bit value worked out here.
            expectNear(at(*out, x, y), expected, 1, std::string(c.name) + " at " + std::to_string(x) + "," + std::to_string(y));
        }
    }
}

// The expected colour is built by hand at one pixel, layer by layer. Each mix starts from the
// result of the one before, so the order of the images changes the outcome.
TEST(AdjustmentPixels, TheAlphaBlendLaysItsLayersInOrderByCoverageAndStrength) {
    AlphaBlendFilter filter;
    filter.prepareFilter(bgra(16, 16), 3);
    auto frame = testframes::solid(16, 16, {200, 30, 30, 255});
    filter.intensity = 0.0f;
    // At strength 0 every layer's weight is 0, so the frame must come back exactly, with no
    // tolerance.
    EXPECT_EQ(at(*filter.renderPixelBuffer(frame), 8, 8), (RGBA{200, 30, 30, 255}));
    for (float strength : {0.5f, 1.0f}) {
        filter.intensity = strength;
        auto out = filter.renderPixelBuffer(frame);
        // Each layer, stretched over the frame, mixed in by its alpha times the strength.
        float r = 200 / 255.0f, g = 30 / 255.0f, b = 30 / 255.0f;
        for (const auto& image : adjustment_filters::willowImages()) {
            auto layer = bundleImage(std::string(image.name));
            ASSERT_TRUE(layer) << image.name;
            // The centre of pixel 8 is at 8.5 of 16, and the same fraction of the layer is
            // sampled: in a layer 512 wide that is x = 272. Sampling at 8 would be half a pixel
            // off.
            shaders::float4 l = shaders::Texture2D(layer.get()).sampleAt(8.5f * layer->width() / 16.0f,
                                                                        8.5f * layer->height() / 16.0f);
            // A layer pixel with alpha 0.5 at strength 0.5 moves the colour a quarter of the way
            // towards the layer.
            float k = l.a * strength;
            r += (l.r - r) * k, g += (l.g - g) * k, b += (l.b - b) * k;
        }
        RGBA expected{std::uint8_t(std::lround(r * 255)), std::uint8_t(std::lround(g * 255)),
                      std::uint8_t(std::lround(b * 255)), 255};
        expectNear(at(*out, 8, 8), expected, 2, "strength " + std::to_string(strength));
    }
}

TEST(AdjustmentPixels, ToneAndColourAdjustments) {
    // One row of four pixels, picked by x below: pure red, pure green with alpha 200, a colour of
    // 0.2, 0.4 and 0.6, and mid grey. The alpha of 200 shows whether a filter leaves alpha alone.
    auto frame = testframes::frame(4, 1, [](int x, int) {
        const RGBA row[] = {{255, 0, 0, 255}, {0, 255, 0, 200}, {51, 102, 153, 255}, {128, 128, 128, 255}};
        return row[x];
    });
    // Prepares after the caller has set the parameters, so the preparation must not reset them.
    auto render = [&](ComputeFilter& filter) {
        filter.prepareFilter(bgra(4, 1), 3);
        return filter.renderPixelBuffer(frame);
    };

    HueFilter hue;
    hue.hue = 120.0f;  // a third of a turn: red to green, green to blue
    auto turned = render(hue);
    expectNear(at(*turned, 0, 0), {0, 255, 0, 255}, 1, "red turned");
    expectNear(at(*turned, 1, 0), {0, 0, 255, 200}, 1, "green turned");
    expectNear(at(*turned, 3, 0), {128, 128, 128, 255}, 1, "grey stays");

    LuminanceThresholdFilter threshold;
    // The cut-off is given through `intensity`. Grey, at 128 / 255 = 0.502, lies above 0.4 and
    // turns white.
    threshold.intensity = 0.4f;
    auto cut = render(threshold);
    EXPECT_EQ(at(*cut, 0, 0), (RGBA{0, 0, 0, 255}));       // red's luminance is 0.21
    EXPECT_EQ(at(*cut, 1, 0), (RGBA{255, 255, 255, 200})); // green's 0.72
    EXPECT_EQ(at(*cut, 3, 0), (RGBA{255, 255, 255, 255}));

    LevelsFilter levels;
    // Each channel becomes (v - 0.2) / (0.6 - 0.2): 51 is 0.2 and gives 0, 102 is 0.4 and gives
    // 0.5 or 128, 153 is 0.6 and gives 255.
    levels.minimum = QuorinMetalColor{0.2f, 0.2f, 0.2f, 1};
    levels.maximum = QuorinMetalColor{0.6f, 0.6f, 0.6f, 1};
    expectNear(at(*render(levels), 2, 0), {0, 128, 255, 255}, 1, "0.2, 0.4 and 0.6 spread over the full range");

    RGBAFilter channels;
    channels.green = 0.5f;
    channels.alpha = 0.5f;
    // Green goes from 102 to 51 and alpha from 255 to 127.5, rounded to 128. Red and blue keep
    // their values, so the colour is not multiplied by the new alpha.
    expectNear(at(*render(channels), 2, 0), {51, 51, 153, 128}, 1, "green and alpha halved");

    BrightnessFilter brightness;
    // An offset and not a factor: 0.2 of 255 is 51, added to each channel, so 51, 102, 153 become
    // 102, 153, 204.
    brightness.intensity = 0.2f;
    expectNear(at(*render(brightness), 2, 0), {102, 153, 204, 255}, 1, "a fifth added");

    ContrastFilter contrast;
    // Contrast scales the distance from 0.5, so at 0 even pure red falls to 128 in all three
    // channels.
    contrast.intensity = 0.0f;
    expectNear(at(*render(contrast), 0, 0), {128, 128, 128, 255}, 1, "no contrast is mid grey");
}

TEST(AdjustmentPixels, RotationTurnsThePictureInsideItsFrame) {
    RotateFilter filter;
    filter.prepareFilter(bgra(4, 2), 3);
    // Red encodes the column and green the row, so a mirror along one axis alone would be told
    // from a half turn.
    auto frame = testframes::frame(4, 2, [](int x, int y) { return RGBA{std::uint8_t(x * 60), std::uint8_t(y * 200), 9, 255}; });
    // The angle is in degrees and is passed as the intensity. Half a turn maps pixel (x, y) to (3
    // - x, 1 - y), which fits a 4 by 2 frame with nothing cut off.
    filter.intensity = 180.0f;
    auto out = filter.renderPixelBuffer(frame);
    ASSERT_TRUE(out);
    EXPECT_EQ(out->width(), 4);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) expectNear(at(*out, x, y), at(*frame, 3 - x, 1 - y), 1, "half a turn");
}

// Black and white are used because their entries sit at the two ends of the table, so the expected
// colours can be read from the image without repeating the lookup.
TEST(AdjustmentPixels, TheLookupFilterMapsThroughItsTable) {
    auto table = bundleImage("willowMap");
    ASSERT_TRUE(table);
    LookupFilter filter;
    filter.prepareFilter(bgra(2, 1), 3);
    auto frame = testframes::frame(2, 1, [](int x, int) { return x ? RGBA{255, 255, 255, 255} : RGBA{0, 0, 0, 255}; });
    auto out = filter.renderPixelBuffer(frame);
    // Black and white take the table's first and last entries (a 3D table's
    // corners, or a curve's ends).
    expectNear(at(*out, 0, 0), at(*table, 0, 0), 1, "black");
    expectNear(at(*out, 1, 0), at(*table, table->width() - 1, table->height() - 1), 1, "white");
    // At intensity 0 the table has no part in the result, and white must come back exactly.
    filter.intensity = 0.0f;
    EXPECT_EQ(at(*filter.renderPixelBuffer(frame), 1, 0), (RGBA{255, 255, 255, 255}));
}

}  // namespace

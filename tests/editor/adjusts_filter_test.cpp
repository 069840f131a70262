/*
 * Runs AdjustsFilter over small generated pictures and checks both what it hands to the GPU and
 * what comes back in the pixels. A filter has to be prepared before it renders, and reset takes it
 * back to the state where nothing is encoded. Its public fields are plain settings read at render
 * time, so the tests set fields, render, then read the returned texture, which is also the
 * filter's output texture. A trace recorder shows the encoded pass with its textures and buffers,
 * while injected GPU faults drive the failure paths. The picture tests compare mean luma, mean
 * chroma or single pixels, using separate filters so that settings do not add up between cases.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>

#include "editor/adjusts_filter.h"
#include "platform/foundation/console.h"
#include "platform/gpu/faults.h"
#include "platform/gpu/trace.h"
#include "tests/editor/editor_test_support.h"

namespace {

using editortest::Rgba;
using quorin::AdjustsFilter;

// A picture with some of everything: a grey ramp across, colour down.
gpu::TextureRef photo(int w = 32, int h = 24) {
    // Green is the plain ramp and never wraps, as it stays below 220. Red and blue add a multiple
    // of y and wrap at 256: at the default size, the last pixel (31, 23) has v = 213, red 328 -
    // 256 = 72 and blue 892 - 768 = 124.
    return editortest::texture(w, h, [&](int x, int y) {
        const int v = 20 + x * 200 / w;
        return Rgba{(v + y * 5) % 256, v, (v * 3 + y * 11) % 256, 255};
    });
}

// The three weights add up to 1, so the result stays on the 0 to 255 scale of the channels. The
// texture needs at least one pixel, since the sum is divided by the pixel count.
double meanLuma(const gpu::Texture& t) {
    double sum = 0;
    for (int y = 0; y < t.height(); ++y)
        for (int x = 0; x < t.width(); ++x) {
            auto p = editortest::pixel(t, x, y);
            sum += 0.2125 * p.r + 0.7154 * p.g + 0.0721 * p.b;
        }
    return sum / (t.width() * t.height());
}

// A pixel's chroma is its largest channel minus its smallest, so any grey counts 0 whatever its
// brightness, and (200, 100, 60) counts 140.
double meanChroma(const gpu::Texture& t) {
    double sum = 0;
    for (int y = 0; y < t.height(); ++y)
        for (int x = 0; x < t.width(); ++x) {
            auto p = editortest::pixel(t, x, y);
            sum += std::max({p.r, p.g, p.b}) - std::min({p.r, p.g, p.b});
        }
    return sum / (t.width() * t.height());
}

std::vector<std::uint8_t> bytesOf(const gpu::Texture& t) {
    std::vector<std::uint8_t> out;
    for (int y = 0; y < t.height(); ++y) {
        // Rows are found by bytesPerRow, which may be larger than width * 4. Only the pixels' own
        // bytes are copied, so padding cannot make two equal pictures compare as different.
        const auto* row = t.contents() + static_cast<std::size_t>(y) * t.bytesPerRow();
        out.insert(out.end(), row, row + static_cast<std::size_t>(t.width()) * 4);
    }
    return out;
}

TEST(AdjustsFilter, BindsTheKernelTexturesAndTwentyBuffers) {
    AdjustsFilter filter;
    EXPECT_EQ(filter.description(), "AdjustsFilter (Metal)");
    EXPECT_EQ(filter.color.red, 0.7f);
    EXPECT_EQ(filter.color.green, 0.6f);
    EXPECT_EQ(filter.color.blue, 0.5f);
    EXPECT_EQ(filter.color.alpha, 1.0f);
    filter.prepareTextures();
    float v = 0.5f;
    // Gives each field a value of its own, from 0.75 up to 3.5, so that two swapped buffers would
    // show. The list is in buffer order, 0 to 11, and must stay in step with `expected` below.
    // Multiples of 0.25 are exact in a float, which allows comparing with EXPECT_EQ.
    for (float* f : {&filter.brightness, &filter.exposure, &filter.temperature, &filter.contrast, &filter.saturation,
                     &filter.sharpen, &filter.fade, &filter.highlight, &filter.shadows, &filter.gamma, &filter.hue,
                     &filter.vibrance})
        *f = (v += 0.25f);
    filter.whiteBalance = 6500;
    filter.tint = 50;
    filter.haze = 0.1f, filter.hazeSlope = 0.2f, filter.vintage = 0.3f, filter.monochrome = 0.4f;
    filter.noiceReduction = 2.5f;
    auto input = photo();

    gpu::TraceRecorder trace;
    auto out = filter.render(input);
    ASSERT_TRUE(out);
    EXPECT_EQ(out, filter.outputTexture());
    // This is a copy, and `pass` refers into it. It therefore still holds the first render's
    // buffers after trace.clear(), for the byte comparison at the end.
    const auto passes = trace.passes();
    ASSERT_EQ(passes.size(), 1u);
    const auto& pass = passes[0];
    EXPECT_EQ(pass.kernel, "adjustKernel");
    EXPECT_EQ(pass.label, "AdjustsFilter");
    ASSERT_TRUE(pass.texture(0) && pass.texture(1) && pass.texture(2));
    EXPECT_EQ(pass.texture(0)->texture, out.get());
    EXPECT_EQ(pass.texture(1)->texture, input.get());
    EXPECT_GT(pass.texture(2)->width, 0);  // the colour table decoded
    ASSERT_EQ(pass.buffers.size(), 20u);
    // Entries 12 and 13 are the converted white balance and tint: 6500 is 1500 above the neutral
    // 5000, and a tint of 50 becomes 0.5. Entries 14 to 17 are haze, hazeSlope, vintage and
    // monochrome. Buffers 18 and 19 are checked separately, because 18 holds four floats instead
    // of one.
    const float expected[] = {0.75f, 1.0f, 1.25f, 1.5f, 1.75f, 2.0f, 2.25f, 2.5f, 2.75f, 3.0f, 3.25f, 3.5f,
                              1500 * 0.00006f, 0.5f, 0.1f, 0.2f, 0.3f, 0.4f};
    for (int i = 0; i < 18; ++i) {
        ASSERT_TRUE(pass.buffer(i)) << i;
        EXPECT_EQ(pass.buffer(i)->as<float>(), expected[i]) << "buffer " << i;
    }
    EXPECT_EQ(pass.buffer(18)->floats(), (std::vector<float>{0.7f, 0.6f, 0.5f, 1.0f}));
    EXPECT_EQ(pass.buffer(19)->as<float>(), 2.5f);
    // The conversion is for the kernel only.
    EXPECT_EQ(filter.whiteBalance, 6500);
    EXPECT_EQ(filter.tint, 50);

    // Same fields, same bytes.
    trace.clear();
    ASSERT_TRUE(filter.render(input));
    ASSERT_EQ(trace.passes().size(), 1u);
    for (int i = 0; i < 20; ++i) EXPECT_EQ(trace.passes()[0].buffer(i)->bytes, pass.buffer(i)->bytes) << i;
}

// The scale is steeper on the cool side: 0.0004 per kelvin below 5000 and 0.00006 above it. So
// 3000 gives -2000 * 0.0004 = -0.8, and 10000 gives 5000 * 0.00006 = 0.3. Tint is divided by 100
// and not clamped.
TEST(AdjustsFilter, WhiteBalanceAndTintAreConvertedForTheKernel) {
    struct Case {
        float kelvin, tint, kernelWhiteBalance, kernelTint;
    };
    // Kelvin 0 is a special case that converts to 0, where the cool slope would give -2. Its tint
    // is still converted, as the cases with 50 and -10 show.
    for (const Case& c : {Case{3000, 0, -0.8f, 0}, Case{4000, 0, -0.4f, 0}, Case{5000, 0, 0, 0},
                          Case{6500, 0, 0.09f, 0}, Case{10000, 0, 0.3f, 0}, Case{6500, 50, 0.09f, 0.5f},
                          Case{5000, 250, 0, 2.5f}, Case{0, 50, 0, 0.5f}, Case{0, -10, 0, -0.1f}, Case{0, 0, 0, 0}, Case{1000, -1000, -1.6f, -10}}) {
        auto converted = quorin::kernelWhiteBalance(c.kelvin, c.tint);
        EXPECT_NEAR(converted.whiteBalance, c.kernelWhiteBalance, 1e-6) << c.kelvin;
        EXPECT_NEAR(converted.tint, c.kernelTint, 1e-6) << c.kelvin << " " << c.tint;
    }
}

TEST(AdjustsFilter, NothingIsEncodedBeforePrepareOrAfterReset) {
    AdjustsFilter filter;
    auto input = photo();
    gpu::TraceRecorder trace;
    EXPECT_FALSE(filter.render(input));
    filter.prepareTextures();
    EXPECT_TRUE(filter.isPrepared());
    ASSERT_TRUE(filter.render(input));
    EXPECT_TRUE(filter.outputTexture());
    filter.reset();
    EXPECT_FALSE(filter.isPrepared());
    EXPECT_FALSE(filter.outputTexture());
    EXPECT_FALSE(filter.textureCache());
    EXPECT_FALSE(filter.render(input));
    // The recorder has been running since before the first attempt, so a count of one covers the
    // refused renders on both sides of the successful one.
    EXPECT_EQ(trace.passes().size(), 1u);
    EXPECT_FALSE(filter.render(nullptr));
}

TEST(AdjustsFilter, OutputFollowsTheInputsSizeAndFormat) {
    AdjustsFilter filter;
    filter.prepareTextures();
    auto first = filter.render(photo(16, 8));
    ASSERT_TRUE(first);
    // The input is a new texture of the same size, so reuse depends on the size and format, not on
    // getting the same input again. It also means a later render overwrites an earlier result;
    // read or copy the pixels first.
    auto again = filter.render(photo(16, 8));
    EXPECT_EQ(again, first);  // reused
    auto wider = filter.render(photo(40, 10));
    ASSERT_TRUE(wider);
    EXPECT_EQ(wider->width(), 40);
    EXPECT_EQ(wider->height(), 10);
    // Has the same 40 x 10 size as the render before, so only the pixel format can force a new
    // output texture here.
    auto rgba = gpu::Device::systemDefault()->newTexture(
        {gpu::PixelFormat::rgba32, 40, 10, gpu::TextureUsage::shaderRead | gpu::TextureUsage::shaderWrite});
    auto out = filter.render(rgba);
    ASSERT_TRUE(out);
    EXPECT_EQ(out->pixelFormat(), gpu::PixelFormat::rgba32);
}

TEST(AdjustsFilter, FailuresPrintTheirMessageAndReturnNothing) {
    AdjustsFilter filter;
    filter.prepareTextures();
    const auto input = photo();
    {
        foundation::ConsoleCapture console;
        // This case has to come first: no output texture exists yet, so the render must ask for
        // one and meets the fault. The input was made earlier, outside the fault's reach. Each
        // fault ends with its block.
        gpu::FaultInjection fault(gpu::Fault::newTexture);
        EXPECT_FALSE(filter.render(input));
        EXPECT_TRUE(console.contains("can not create outputTexture"));
    }
    {
        foundation::ConsoleCapture console;
        gpu::FaultInjection fault(gpu::Fault::commandBuffer);
        EXPECT_FALSE(filter.render(input));
        EXPECT_TRUE(console.contains("Failed to create a Metal command queue."));
    }
    EXPECT_TRUE(filter.render(input));  // the next render goes through
}

TEST(AdjustsFilter, FreshValuesReturnTheInput) {
    AdjustsFilter filter;
    filter.prepareTextures();
    auto input = photo(33, 17);
    auto out = filter.render(input);
    ASSERT_TRUE(out);
    for (int y = 0; y < input->height(); ++y)
        for (int x = 0; x < input->width(); ++x) {
            auto a = editortest::pixel(*input, x, y), b = editortest::pixel(*out, x, y);
            // A summed difference of at most 0 means all four channels match exactly, with no
            // rounding allowance. The assertion stops at the first pixel that differs.
            ASSERT_LE(std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) + std::abs(a.a - b.a), 0)
                << x << "," << y;
        }
}

TEST(AdjustsFilter, HeldOnlyValuesChangeNoPixel) {
    AdjustsFilter plain, held;
    plain.prepareTextures();
    held.prepareTextures();
    // Both filters get a real adjustment, so the comparison is of processed pictures and not of
    // two untouched copies.
    plain.exposure = held.exposure = 0.5f;
    held.bloom = 7;
    held.noiceReductionSharpness = -3;
    auto input = photo();
    EXPECT_EQ(bytesOf(*plain.render(input)), bytesOf(*held.render(input)));
}

// Each tool moved one way, against the fresh picture.
TEST(AdjustsFilter, EachToolMovesThePictureItsWay) {
    struct Case {
        const char* tool;
        std::function<void(AdjustsFilter&)> set;
        // Gets the means of the input and of the output; each predicate below looks at either luma
        // or chroma and ignores the other pair.
        std::function<bool(double lumaBefore, double lumaAfter, double chromaBefore, double chromaAfter)> holds;
    };
    // The margins keep rounding from passing as an effect: luma must move by more than 5 levels
    // out of 255, and chroma by a fifth, or by half for the tools that should leave almost pure
    // grey.
    auto brighter = [](double l0, double l1, double, double) { return l1 > l0 + 5; };
    auto darker = [](double l0, double l1, double, double) { return l1 < l0 - 5; };
    auto greyer = [](double, double, double c0, double c1) { return c1 < c0 * 0.5; };
    auto lessColourful = [](double, double, double c0, double c1) { return c1 < c0 * 0.8; };
    auto moreColourful = [](double, double, double c0, double c1) { return c1 > c0 * 1.2; };
    const Case cases[] = {
        {"exposure +1", [](AdjustsFilter& f) { f.exposure = 1; }, brighter},
        {"exposure -1", [](AdjustsFilter& f) { f.exposure = -1; }, darker},
        {"brightness +0.2", [](AdjustsFilter& f) { f.brightness = 0.2f; }, brighter},
        {"brightness -0.2", [](AdjustsFilter& f) { f.brightness = -0.2f; }, darker},
        {"gamma 2", [](AdjustsFilter& f) { f.gamma = 2; }, darker},
        {"gamma 0.5", [](AdjustsFilter& f) { f.gamma = 0.5f; }, brighter},
        {"highlight +10", [](AdjustsFilter& f) { f.highlight = 10; }, brighter},
        {"shadows +10", [](AdjustsFilter& f) { f.shadows = 10; }, brighter},
        {"fade 1", [](AdjustsFilter& f) { f.fade = 1; }, lessColourful},
        {"saturation 0", [](AdjustsFilter& f) { f.saturation = 0; }, greyer},
        {"saturation 2", [](AdjustsFilter& f) { f.saturation = 2; }, moreColourful},
        {"vibrance +1", [](AdjustsFilter& f) { f.vibrance = 1; }, moreColourful},
        {"contrast 0", [](AdjustsFilter& f) { f.contrast = 0; }, greyer},
        {"haze -0.5", [](AdjustsFilter& f) { f.haze = -0.5f; }, brighter},
        {"haze +0.3", [](AdjustsFilter& f) { f.haze = 0.3f; }, darker},
    };
    auto input = photo();
    // The input itself serves as the baseline, because a filter with fresh values returns it
    // unchanged.
    const double l0 = meanLuma(*input), c0 = meanChroma(*input);
    for (const auto& c : cases) {
        AdjustsFilter filter;
        filter.prepareTextures();
        c.set(filter);
        auto out = filter.render(input);
        ASSERT_TRUE(out) << c.tool;
        EXPECT_TRUE(c.holds(l0, meanLuma(*out), c0, meanChroma(*out)))
            << c.tool << ": luma " << l0 << " -> " << meanLuma(*out) << ", chroma " << c0 << " -> " << meanChroma(*out);
    }
}

TEST(AdjustsFilter, ColourToolsTurnTheRightWay) {
    // On neutral grey the three channels start equal, so any gap between them in the output comes
    // from the tool.
    const auto grey = editortest::texture(4, 4, [](int, int) { return Rgba{128, 128, 128, 255}; });
    auto run = [&](std::function<void(AdjustsFilter&)> set) {
        AdjustsFilter filter;
        filter.prepareTextures();
        set(filter);
        // The pixel is returned by value, so it stays usable after the filter and its output
        // texture are gone.
        return editortest::pixel(*filter.render(grey), 1, 1);
    };
    auto warm = run([](AdjustsFilter& f) { f.whiteBalance = 10000; });
    EXPECT_GT(warm.r, warm.b);
    auto cool = run([](AdjustsFilter& f) { f.whiteBalance = 2000; });
    EXPECT_LT(cool.r, cool.b);
    // The tint reaches the kernel as 500 / 100 = 5, strong enough to pull green under red despite
    // the slight warmth of 6500.
    auto magenta = run([](AdjustsFilter& f) { f.whiteBalance = 6500, f.tint = 500; });
    EXPECT_LT(magenta.g, magenta.r);
    auto warmer = run([](AdjustsFilter& f) { f.temperature = 8; });
    EXPECT_GT(warmer.r, warmer.b);

    // Monochrome 1 depends on the luminance alone: two colours of one
    // luminance come out alike.
    const auto twoColours = editortest::texture(2, 1, [](int x, int) {
        // With the weights of meanLuma the first colour comes to 42.5 + 71.5 + 4.3 = 118.4 and the
        // second to 12.8 + 94.4 + 11.5 = 118.7. They differ by less than one level, which the
        // tolerance of 2 below absorbs.
        return x == 0 ? Rgba{200, 100, 60, 255} : Rgba{60, 132, 160, 255};
    });
    AdjustsFilter mono;
    mono.prepareTextures();
    mono.monochrome = 1;
    auto out = mono.render(twoColours);
    auto a = editortest::pixel(*out, 0, 0), b = editortest::pixel(*out, 1, 0);
    EXPECT_NEAR(a.r, b.r, 2);
    EXPECT_NEAR(a.g, b.g, 2);
    EXPECT_NEAR(a.b, b.b, 2);
}

TEST(AdjustsFilter, SharpenAndNoiseReductionWorkOnTheNeighbourhood) {
    // A single bright pixel on grey: sharpening raises the step, noise
    // reduction spreads it.
    const auto dot = editortest::texture(5, 5, [](int x, int y) {
        // The bright pixel sits in the centre, so its neighbours lie inside the picture and no
        // edge handling enters the result.
        return x == 2 && y == 2 ? Rgba{160, 160, 160, 255} : Rgba{100, 100, 100, 255};
    });
    AdjustsFilter sharpen, smooth;
    sharpen.prepareTextures();
    smooth.prepareTextures();
    sharpen.sharpen = 0.5f;
    smooth.noiceReduction = 10;
    auto s = editortest::pixel(*sharpen.render(dot), 2, 2);
    EXPECT_GT(s.r, 160);
    // Reads the left neighbour from the render just made, without rendering again. Sharpening
    // pushes it below the surrounding 100, while smoothing below lifts it above.
    EXPECT_LT(editortest::pixel(*sharpen.outputTexture(), 1, 2).r, 100);
    auto n = editortest::pixel(*smooth.render(dot), 2, 2);
    EXPECT_LT(n.r, 160);
    EXPECT_GT(editortest::pixel(*smooth.outputTexture(), 1, 2).r, 100);
}

TEST(AdjustsFilter, KeepsEachPixelsAlphaAndReadsBothByteOrdersAlike) {
    // Widths around the pass's sixteen-pixel steps, every tool moved (the
    // neighbourhood too), translucent pixels: each output alpha is the
    // input's, and the same picture stored RGBA gives the same colours.
    const auto colourAt = [](int x, int y) {
        // No term goes negative: the largest x is 36, so blue starts from at least 200 - 108 = 92
        // before the remainder. Alpha varies as well, starting at 0 in the first pixel.
        return Rgba{(x * 37 + y * 11) % 256, (x * 5 + y * 70) % 256, (200 - x * 3 + y) % 256, (x * 13 + y * 29) % 256};
    };
    // One pixel, one short of a step, one past it, and two full steps with five pixels left over.
    for (int width : {1, 15, 17, 37}) {
        const int height = 5;
        const auto bgra = editortest::texture(width, height, colourAt);
        auto rgba = gpu::Device::systemDefault()->newTexture(
            {gpu::PixelFormat::rgba32, width, height, gpu::TextureUsage::shaderRead | gpu::TextureUsage::shaderWrite});
        std::vector<std::uint8_t> bytes;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const Rgba c = colourAt(x, y);
                for (int v : {c.r, c.g, c.b, c.a}) bytes.push_back(static_cast<std::uint8_t>(v));
            }
        // The bytes were packed without padding, so the source stride is exactly width * 4,
        // whatever stride the texture uses itself.
        rgba->replaceRegion({0, 0, width, height}, bytes.data(), static_cast<std::size_t>(width) * 4);
        // Both filters must get identical settings, or a difference in their outputs would say
        // nothing about byte order.
        const auto everyTool = [](AdjustsFilter& f) {
            f.prepareTextures();
            f.brightness = 0.05f, f.exposure = 0.3f, f.temperature = 1, f.contrast = 1.2f, f.saturation = 1.1f;
            f.sharpen = 0.4f, f.fade = 0.2f, f.highlight = 0.3f, f.shadows = 0.2f, f.gamma = 1.1f, f.hue = 0.1f;
            f.vibrance = 0.3f, f.whiteBalance = 6500, f.tint = 20, f.noiceReduction = 2, f.haze = 0.2f;
            f.hazeSlope = 0.1f, f.vintage = 3, f.monochrome = 0.1f;
        };
        AdjustsFilter fromBGRA, fromRGBA;
        everyTool(fromBGRA), everyTool(fromRGBA);
        const auto a = fromBGRA.render(bgra), b = fromRGBA.render(rgba);
        ASSERT_TRUE(a && b);
        bool moved = false;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const Rgba in = colourAt(x, y), outA = editortest::pixel(*a, x, y);
                // The output takes the input's format, so these four bytes are already in red,
                // green, blue, alpha order and need no swapping.
                const std::uint8_t* p = b->contents() + static_cast<std::size_t>(y) * b->bytesPerRow() + x * 4;
                EXPECT_EQ(outA.a, in.a) << width << " " << x << "," << y;
                EXPECT_EQ(outA, (Rgba{p[0], p[1], p[2], p[3]})) << width << " " << x << "," << y;
                // Guards against an empty success: two filters that did nothing would agree with
                // each other too. One changed pixel per width is enough.
                moved = moved || outA.r != in.r || outA.g != in.g || outA.b != in.b;
            }
        EXPECT_TRUE(moved) << width;
    }
}

TEST(AdjustsFilter, ExtremeValuesGiveDefinedBytes) {
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    auto input = photo(8, 8);
    // The same value goes into all the listed fields at once, including those that pass through
    // the white balance conversion. The resulting colours are left open; a texture must come back,
    // and its alpha must still be the photo's 255.
    for (float value : {0.0f, 1e30f, -1e30f, inf, -inf, nan}) {
        AdjustsFilter filter;
        filter.prepareTextures();
        for (float* f : {&filter.brightness, &filter.exposure, &filter.temperature, &filter.contrast, &filter.saturation,
                         &filter.sharpen, &filter.fade, &filter.highlight, &filter.shadows, &filter.gamma, &filter.hue,
                         &filter.vibrance, &filter.whiteBalance, &filter.tint, &filter.noiceReduction, &filter.haze,
                         &filter.hazeSlope, &filter.vintage, &filter.monochrome})
            *f = value;
        auto out = filter.render(input);
        ASSERT_TRUE(out) << value;
        // Alpha is kept whatever the colour became.
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) EXPECT_EQ(editortest::pixel(*out, x, y).a, 255) << value;
    }
    // Gamma 0 gives white; exposure 1e30 white where there was light.
    AdjustsFilter gamma0;
    gamma0.prepareTextures();
    gamma0.gamma = 0;
    EXPECT_EQ(editortest::pixel(*gamma0.render(input), 3, 3), (Rgba{255, 255, 255, 255}));
    AdjustsFilter bright;
    bright.prepareTextures();
    bright.exposure = 1e30f;
    // The input pixel here is (110, 95, 62): v = 20 + 75 = 95, red adds 15, and blue is 318 - 256.
    // No channel is 0, so a huge exposure can drive all three to 255.
    EXPECT_EQ(editortest::pixel(*bright.render(input), 3, 3), (Rgba{255, 255, 255, 255}));
}

}  // namespace

/*
 * Draws small shapes, pictures and gradients into graphics contexts and reads single pixels back
 * to pin down where the drawing lands. Bitmap and pixel buffer contexts have y growing upward,
 * image contexts have it growing downward. Most results are taken with makeImage(), whose pixel(x,
 * y) counts rows from the top whichever way the context's y runs; over a pixel buffer the buffer's
 * own bytes are read instead. Each test builds its own contexts, so none depends on another.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "platform/imageio/graphics_context.h"
#include "platform/pix/pixel_buffer.h"

namespace {

using imageio::Color;
using imageio::GraphicsContext;
using imageio::Image;

const Image::RGBA kRed{255, 0, 0, 255}, kBlue{0, 0, 255, 255}, kClear{0, 0, 0, 0};

// A 2 x 2 picture: red on top, blue below.
Image redOverBlue() {
    // Two pixels of four bytes make the row stride of 8 passed below.
    const std::uint8_t px[] = {255, 0, 0, 255, 255, 0, 0, 255, 0, 0, 255, 255, 0, 0, 255, 255};
    return *Image::fromPixels(2, 2, imageio::PixelLayout::rgbaStraight, px, 8);
}

TEST(GraphicsContext, BitmapContextsGrowUpwardAndImageContextsDownward) {
    auto bitmap = GraphicsContext::makeBitmap(10, 10);
    bitmap->setFillColor({1, 0, 0, 1});
    bitmap->fillRect({0, 0, 10, 5});
    auto b = bitmap->makeImage();
    EXPECT_EQ(b->pixel(5, 9), kRed);  // y = 0..5 is the lower half
    EXPECT_EQ(b->pixel(5, 0), kClear);

    auto context = GraphicsContext::makeImageContext({5, 5}, false, 2);
    ASSERT_EQ(context->pixelWidth(), 10);
    context->setFillColor({1, 0, 0, 1});
    // At scale 2 the 2.5 point height covers pixel rows 0 to 4 of 10.
    context->fillRect({0, 0, 5, 2.5});
    auto i = context->makeImage();
    EXPECT_EQ(i->scale(), 2);
    EXPECT_EQ(i->size(), (imageio::Size{5, 5}));
    EXPECT_EQ(i->pixel(5, 0), kRed);  // the upper half
    EXPECT_EQ(i->pixel(5, 9), kClear);

    // A size with a zero side gives no context. Passing true as the second argument makes the
    // context start as opaque black, where the others start clear.
    EXPECT_FALSE(GraphicsContext::makeImageContext({0, 5}, false, 1));
    EXPECT_EQ(GraphicsContext::makeImageContext({1, 1}, true, 1)->makeImage()->pixel(0, 0),
              (Image::RGBA{0, 0, 0, 255}));
}

TEST(GraphicsContext, DrawImageKeepsThePictureUprightInBothConventions) {
    for (bool yUp : {true, false}) {
        auto context = yUp ? GraphicsContext::makeBitmap(4, 4) : GraphicsContext::makeImageContext({4, 4}, false, 1);
        context->drawImage(redOverBlue(), {0, 0, 4, 4});
        auto out = context->makeImage();
        // Rows 0 and 3 lie farthest from the seam between the enlarged colours, so the check does
        // not depend on how the seam is sampled.
        EXPECT_EQ(out->pixel(1, 0), kRed) << yUp;
        EXPECT_EQ(out->pixel(1, 3), kBlue) << yUp;
    }
    // The image's orientation applies: "down" shows the stored picture turned over.
    auto context = GraphicsContext::makeImageContext({4, 4}, false, 1);
    context->drawImage(redOverBlue().withOrientation(imageio::Orientation::down), {0, 0, 4, 4});
    EXPECT_EQ(context->makeImage()->pixel(1, 0), kBlue);
}

TEST(GraphicsContext, TransformsApplyInUserSpace) {
    auto context = GraphicsContext::makeImageContext({10, 10}, false, 1);
    context->translate(5, 5);
    context->rotate(std::numbers::pi / 2);  // clockwise on screen
    context->setFillColor({0, 0, 1, 1});
    // The rotation acts on the points first and the translation second, so (x, y) lands at (5 - y,
    // 5 + x).
    context->fillRect({0, 0, 5, 2});  // lands at x 3..5, y 5..10
    auto t = context->userTransform();
    EXPECT_NEAR(t.apply(imageio::Point{1, 0}).y, 6, 1e-9);
    auto out = context->makeImage();
    EXPECT_EQ(out->pixel(4, 8), kBlue);
    // Without the rotation the rectangle would cover x 5..10, y 5..7 and colour this pixel.
    EXPECT_EQ(out->pixel(7, 6), kClear);
    context->saveState();
    context->scaleBy(2, 2);
    context->restoreState();
    EXPECT_EQ(context->userTransform(), t);
}

TEST(GraphicsContext, ClippingToAnOvalLeavesTheCornersClear) {
    auto context = GraphicsContext::makeImageContext({30, 20}, false, 1);
    context->clip(imageio::Path::oval({0, 0, 30, 20}));
    // The picture fills the whole rectangle, so only the clip can keep the corners clear.
    context->drawImage(*Image::filled(3, 2, 1, 0, 0), {0, 0, 30, 20});
    auto out = context->makeImage();
    EXPECT_EQ(out->pixel(0, 0), kClear);
    EXPECT_EQ(out->pixel(29, 19), kClear);
    EXPECT_EQ(out->pixel(15, 10), kRed);

    // An even-odd hole: the ring is filled, its middle is not.
    auto ring = GraphicsContext::makeBitmap(20, 20);
    imageio::Path path = imageio::Path::rect({0, 0, 20, 20});
    path.append(imageio::Path::oval({5, 5, 10, 10}));
    // The point (10, 10) lies inside both the square and the oval, an even count, so it stays
    // unfilled; (1, 1) lies inside the square alone.
    path.fillRule = imageio::FillRule::evenOdd;
    ring->setFillColor({0, 0, 1, 1});
    ring->fillPath(path);
    auto r = ring->makeImage();
    EXPECT_EQ(r->pixel(1, 1), kBlue);
    EXPECT_EQ(r->pixel(10, 10), kClear);
}

TEST(GraphicsContext, LinearGradientCoversOnlyItsBandUnlessExtended) {
    imageio::Gradient gradient{{{0, {0, 0, 0, 1}}, {1, {1, 1, 1, 1}}}};
    for (bool extend : {false, true}) {
        auto context = GraphicsContext::makeImageContext({20, 1}, false, 1);
        context->drawLinearGradient(gradient, {5, 0}, {15, 0}, extend);
        auto out = context->makeImage();
        // Pixel centres 6.5 and 13.5 sit at 0.15 and 0.85 of the way from 5 to 15, so the left one
        // is darker.
        EXPECT_LT(out->pixel(6, 0).r, out->pixel(13, 0).r);
        // Extended black and clear differ only in alpha, so alpha is what is compared here.
        EXPECT_EQ(out->pixel(1, 0).a, extend ? 255 : 0);
        EXPECT_EQ(out->pixel(18, 0), extend ? (Image::RGBA{255, 255, 255, 255}) : kClear);
    }
}

TEST(GraphicsContext, RadialAndConicGradientsFillTheClipAreaAroundTheirCentre) {
    // Red at location 0 to blue at 1; the amount of blue read at chosen points.
    imageio::Gradient gradient{{{0, Color::redColor()}, {1, Color::blueColor()}}};
    struct Probe {
        int x, y;
        double blue;
    };
    struct Case {
        const char* name;
        // A plain function pointer is enough because the lambdas below capture nothing.
        void (*draw)(GraphicsContext&, const imageio::Gradient&);
        std::vector<Probe> probes;
    };
    // The radial 8 and 4 act as radii: pixel (14, 10) is 4 of 8 from the centre, hence 0.5, and
    // the corner beyond the ellipse keeps the end colour. The conic probes (19, 11) and (19, 9)
    // sit just either side of the ray where blue meets red, as a probe on the ray itself could
    // read either.
    const std::vector<Case> cases = {
        // Centred on pixel (10, 10).
        {"radial, an ellipse 8 wide and 4 high",
         [](GraphicsContext& c, const imageio::Gradient& g) { c.drawRadialGradient(g, {10.5, 10.5}, 8, 4); },
         {{10, 10, 0}, {14, 10, 0.5}, {10, 12, 0.5}, {18, 10, 1}, {10, 14, 1}, {0, 0, 1}}},
        {"conic from the right, turning towards +y",
         [](GraphicsContext& c, const imageio::Gradient& g) { c.drawConicGradient(g, {10.5, 10.5}, 0); },
         {{19, 11, 0}, {10, 19, 0.25}, {1, 10, 0.5}, {10, 1, 0.75}, {19, 9, 1}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto context = GraphicsContext::makeImageContext({20, 20}, false, 1);
        c.draw(*context, gradient);
        auto out = context->makeImage();
        for (const auto& p : c.probes) {
            auto colour = out->colorAt(p.x, p.y);
            EXPECT_EQ(colour.alpha, 1) << p.x << ", " << p.y;
            EXPECT_NEAR(colour.blue, p.blue, 0.1) << p.x << ", " << p.y;
            EXPECT_NEAR(colour.red, 1 - p.blue, 0.1) << p.x << ", " << p.y;
        }
    }
}

TEST(GraphicsContext, DrawsIntoPixelBuffersOfEachByteOrder) {
    for (auto format : {pix::PixelFormat::bgra32, pix::PixelFormat::rgba32, pix::PixelFormat::argb32}) {
        auto buffer = pix::PixelBuffer::create(4, 4, format);
        {
            // The inner scope destroys the context before the buffer's bytes are read.
            auto context = GraphicsContext::makeOverPixelBuffer(*buffer);
            ASSERT_TRUE(context);
            context->setFillColor({1, 0, 0, 1});
            context->fillRect({0, 0, 4, 2});  // the lower rows
        }
        const std::uint8_t* px = buffer->row(3);
        // Position of the red byte within a pixel: 2 in BGRA, 0 in RGBA, 1 in ARGB.
        int redAt = format == pix::PixelFormat::bgra32 ? 2 : format == pix::PixelFormat::rgba32 ? 0 : 1;
        EXPECT_EQ(px[redAt], 255) << pix::formatName(format);
        EXPECT_EQ(buffer->row(0)[redAt], 0) << pix::formatName(format);
    }
    // A planar buffer has no four-byte pixels to draw into, so it gets no context.
    auto yuv = pix::PixelBuffer::create(4, 4, pix::PixelFormat::yuv420Full);
    EXPECT_FALSE(GraphicsContext::makeOverPixelBuffer(*yuv));
}

}  // namespace

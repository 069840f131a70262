#include <gtest/gtest.h>

#include "capture/histogram_display.h"
#include "platform/imageio/image_source.h"
#include "platform/ui/renderer.h"

namespace {

TEST(HistogramDisplay, CountsEachChannelAndDrawsClosedCurvesOrNothing) {
    // 10 x 10 of red 200, green 0, blue 255.
    auto image = imageio::Image::filled(10, 10, 200.0 / 255, 0, 1);
    ASSERT_TRUE(image);
    auto counts = quorin::calculateHistograms(*image);
    EXPECT_EQ(counts[0][255], 100u);  // alpha
    EXPECT_EQ(counts[1][200], 100u);  // red
    EXPECT_EQ(counts[2][0], 100u);
    EXPECT_EQ(counts[3][255], 100u);
    EXPECT_EQ(quorin::calculateHistograms(imageio::Image())[1][0], 0u);

    quorin::HistogramDisplay display(ui::Rect(0, 0, 100, 30));
    display.setImageRef(*image);
    ASSERT_TRUE(display.redLayer());
    const auto& elements = display.redLayer()->elements();
    // Baseline move, curve move, 255 curves, two lines back along the baseline.
    ASSERT_EQ(elements.size(), 1u + 1u + 255u + 2u);
    EXPECT_EQ(elements.front().points[0].y, 30);
    // The red peak at 200: 100 / 256 x 30 x 0.006 above the bottom.
    const auto peak = elements[2 + 199].points[2];
    EXPECT_NEAR(peak.x, 200.0 / 256 * 100, 1e-9);
    EXPECT_NEAR(peak.y, 30 - 100.0 / 256 * 30 * 0.006, 1e-9);
    display.setImageRef(std::nullopt);
    EXPECT_FALSE(display.redLayer());
    EXPECT_FALSE(display.blueLayer());
}

TEST(HistogramDisplay, TheCurvesShowInAScreenshotWhereTheCountsAre) {
    // 100 x 100 of one colour: a peak 10000 / 256 x 30 x 0.006 = 7 points high
    // in each colour's bin, flat curves elsewhere.
    auto image = imageio::Image::filled(100, 100, 200.0 / 255, 0, 1);
    ASSERT_TRUE(image);
    auto box = ui::make<ui::View>(ui::Rect(0, 0, 100, 30));
    box->setBackgroundColor(ui::Color::black());
    auto display = ui::make<quorin::HistogramDisplay>(ui::Rect(0, 0, 100, 30));
    box->addSubview(display);
    display->setImageRef(*image);
    auto png = ui::screenshot(*box);
    ASSERT_TRUE(png);
    auto picture = imageio::decodeImage(*png);
    ASSERT_TRUE(picture);
    const double s = picture->pixelWidth() / 100.0;
    auto brightness = [&](double x, double y) { return picture->colorAt(int(x * s), int(y * s)).red; };
    // On the red peak (bin 200, a spike narrower than its white outline),
    // 3 points above the bottom: lit.
    EXPECT_GT(brightness(200.0 / 256 * 100, 27), 0.45);
    // The same height over bin 100, where no channel has counts: dark.
    EXPECT_LT(brightness(100.0 / 256 * 100, 27), 0.05);
    // Without an image nothing but the border is drawn.
    display->setImageRef(std::nullopt);
    picture = imageio::decodeImage(*ui::screenshot(*box));
    EXPECT_LT(brightness(200.0 / 256 * 100, 27), 0.05);
}

}  // namespace

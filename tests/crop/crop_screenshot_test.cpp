// The crop screen as the editor's crop panel shows it on the 430 × 932
// profile, drawn headless and read back by pixels.
#include <gtest/gtest.h>

#include <cmath>

#include "crop/crop_view_controller.h"
#include "platform/ui/application.h"
#include "platform/ui/renderer.h"
#include "tests/crop/crop_screen_fixture.h"
#include "tests/crop/crop_view_fixture.h"

namespace croptest {
namespace {

constexpr double scale = 2;

struct Shot {
    imageio::Image bitmap;
    ui::Color at(ui::Point windowPoint) const {
        return bitmap.colorAt(int(windowPoint.x * scale), int(windowPoint.y * scale));
    }
};

double brightness(const ui::Color& c) { return (c.red + c.green + c.blue) / 3; }

bool isWhite(const ui::Color& c) { return c.red > 0.9 && c.green > 0.9 && c.blue > 0.9 && c.alpha > 0.9; }

class CropScreenshotTest : public CropScreenTest {
protected:
    void SetUp() override {
        CropScreenTest::SetUp();
        ui::installDrawingTextMetrics();
    }
    Shot shoot() {
        window->layoutIfNeeded();
        clock.advance(2);  // masks and grid settled
        return {ui::render(*window, scale)};
    }
};

TEST_F(CropScreenshotTest, PanelShowsPictureBoxDialAndToolbar) {
    embed(gradientPicture(1200, 900, 4));
    // Zoomed in, so that the picture reaches under the mask around the box.
    auto& sv = cropView().scrollView();
    sv.setZoomScale(2);
    sv.setContentOffset({sv.contentSize().width / 4, sv.contentSize().height / 4});
    cropView().viewModel().setViewStatus(quorin::CropViewStatus::betweenOperation());
    const Shot shot = shoot();
    ASSERT_FALSE(shot.bitmap.empty());

    const ui::Rect b = cropView().convertRect(box(), nullptr);
    // White corner bars just outside each corner of the box.
    EXPECT_TRUE(isWhite(shot.at({b.minX() - 1.5, b.minY() + 8})));
    EXPECT_TRUE(isWhite(shot.at({b.minX() + 8, b.minY() - 1.5})));
    EXPECT_TRUE(isWhite(shot.at({b.maxX() + 1.5, b.maxY() - 8})));
    EXPECT_TRUE(isWhite(shot.at({b.maxX() - 8, b.maxY() + 1.5})));
    // The picture inside the box is brighter than the same picture under the mask.
    const ui::Color inside = shot.at({b.minX() + 12, b.midY()});
    const ui::Color masked = shot.at({b.minX() - 12, b.midY()});
    EXPECT_GT(brightness(inside), 0.3);
    EXPECT_GT(brightness(inside), brightness(masked) + 0.15);
    // The screen around the picture is black under the dark mask.
    EXPECT_LT(brightness(shot.at({4, 4})), 0.1);

    // The dial's pointer, centred under the box.
    auto& dial = *cropView().rotationDial;
    const ui::Point tip = dial.dialPlateHolder->convertPoint(
        {dial.dialPlateHolder->bounds().width() / 2, dial.dialPlate->frame().maxY() + 6 + 6}, nullptr);
    EXPECT_NEAR(tip.x, b.midX(), 1);
    EXPECT_GT(tip.y, b.maxY());
    EXPECT_GT(brightness(shot.at(tip)), 0.5);
    EXPECT_LT(brightness(shot.at({tip.x - 12, tip.y})), brightness(shot.at(tip)) - 0.3);

    // "Done" in white at the bottom right, "Cancel" at the left.
    const ui::Rect done = toolbar().cropButton->convertRect(toolbar().cropButton->bounds(), nullptr);
    const ui::Rect cancel = toolbar().cancelButton->convertRect(toolbar().cancelButton->bounds(), nullptr);
    EXPECT_GT(done.minX(), 300);
    EXPECT_LT(cancel.maxX(), 130);
    EXPECT_GT(done.minY(), b.maxY());
    auto whitePixels = [&](const ui::Rect& r) {
        int count = 0;
        for (double y = r.minY(); y < r.maxY(); y += 0.5) {
            for (double x = r.minX(); x < r.maxX(); x += 0.5) count += isWhite(shot.at({x, y}));
        }
        return count;
    };
    EXPECT_GT(whitePixels(done), 20);
    // The zoom is a change: the reset icon shows between rotate and ratio.
    auto& reset = *toolbar().resetButton;
    EXPECT_FALSE(reset.isHidden());
    const ui::Rect resetFrame = reset.convertRect(reset.bounds(), nullptr);
    EXPECT_GT(resetFrame.width(), 20);
    EXPECT_GT(whitePixels(resetFrame), 20);
}

TEST_F(CropScreenshotTest, LandscapePutsTheToolbarAtTheSide) {
    embed(gradientPicture(1200, 900, 4));
    ui::Application::shared().setInterfaceOrientation(ui::InterfaceOrientation::landscapeRight);
    const Shot shot = shoot();
    const ui::Rect tools = toolbar().convertRect(toolbar().bounds(), nullptr);
    const ui::Rect crop = cropView().convertRect(cropView().bounds(), nullptr);
    EXPECT_GE(tools.minX(), crop.maxX() - 1e-9);
    EXPECT_GT(tools.height(), tools.width());
    const ui::Rect b = cropView().convertRect(box(), nullptr);
    EXPECT_TRUE(isWhite(shot.at({b.minX() - 1.5, b.minY() + 8})));
}

}  // namespace
}  // namespace croptest

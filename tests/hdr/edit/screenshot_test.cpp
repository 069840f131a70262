// Screenshots of the screen as its layout puts it: after a fusion (the
// result in the middle of the preview, no overlay, the controls drawn) and
// with the Reinhard group open (the chosen intensity drawn red at the
// ruler's centre).
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <future>

#include "platform/dispatch/queue.h"
#include "platform/ui/controller_registry.h"
#include "platform/ui/touch_driver.h"
#include "tests/hdr/bracket_fixture.h"
#include "tests/hdr/edit/hdr_edit_fixture.h"

namespace {

class HdrScreenshots : public hdredittest::HdrEditTest {};

imageio::Image::RGBA at(const imageio::Image& shot, const ui::View& view) {
    auto centre = ui::TouchDriver::centreInWindow(view);
    return shot.pixel(int(centre.x), int(centre.y));
}

TEST_F(HdrScreenshots, AfterAFusionThePreviewShowsTheResult) {
    auto& s = openBracket();
    ASSERT_TRUE(s.unEditedHdrImage);
    auto shot = screenshot("hdr_edit_fusion");
    // The preview fits the result's width; its middle is the result's middle.
    auto shown = at(shot, *s.scrollView);
    auto& result = *s.unEditedHdrImage;
    auto expected = result.pixel(result.pixelWidth() / 2, result.pixelHeight() / 2);
    EXPECT_NEAR(shown.r, expected.r, 24);
    EXPECT_NEAR(shown.g, expected.g, 24);
    EXPECT_NEAR(shown.b, expected.b, 24);
    // Apply in the accent colour, at the foot; no overlay over it.
    // Beside the title, inside the button.
    auto corner = s.applyButton->convertRect(s.applyButton->bounds(), nullptr);
    auto apply = shot.pixel(int(corner.minX()) + 6, int(corner.minY() + corner.height() / 2));
    EXPECT_GT(apply.r, 200);
    EXPECT_GT(apply.g, 150);
    EXPECT_LT(apply.b, 80);
    // The switch row and the panel sit between the preview and the menu.
    EXPECT_LT(s.scrollView->frame().maxY(), s.autoColorCorrectionSwitch->frame().minY());
}

TEST_F(HdrScreenshots, ReinhardOpenShowsItsFourRulersAtHeight300) {
    auto& s = openBracket();
    s.toneSelectionSegment->setSelectedSegmentIndex(3);
    s.toneSelectionSegment->sendActions(ui::ControlEvent::valueChanged);
    clock.advance(1);
    settle();
    EXPECT_DOUBLE_EQ(s.toneMenuHeight->constant(), 300);
    auto shot = screenshot("hdr_edit_reinhard");
    // The chosen entry "0.0" is drawn red under the intensity ruler's centre.
    auto centre = ui::TouchDriver::centreInWindow(*s.reainHardIntencityRuler);
    int red = 0;
    for (int dy = -17; dy <= 17; ++dy)
        for (int dx = -25; dx <= 25; ++dx) {
            auto p = shot.pixel(int(centre.x) + dx, int(centre.y) + dy);
            red += p.r > 180 && p.g < 90 && p.b < 90;
        }
    EXPECT_GT(red, 5);
    // The group lies inside the menu, above the home indicator.
    auto group = s.rainHardRulerView->convertRect(s.rainHardRulerView->bounds(), nullptr);
    EXPECT_GE(group.minY(), window->bounds().height() - 34 - 300);
    auto lastRuler = s.reinhardColorAdaptationRuler->convertRect(s.reinhardColorAdaptationRuler->bounds(), nullptr);
    EXPECT_LE(lastRuler.maxY(), window->bounds().height() - 34);
}

TEST_F(HdrScreenshots, AHeldFusionShowsItsProgressBelowTheTopBar) {
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<int> passes{0};
    quorin::OpencvWrapper::setFusionMergeObserverForTesting([&, released](const std::vector<imageio::Image>&) {
        if (passes++ == 1) released.wait();
    });
    screen = std::dynamic_pointer_cast<quorin::HDREditView>(ui::ViewControllerRegistry::shared().make("HDREditView"));
    screen->receiveBracket(hdrtest::smallBracket({0.125, 0.5, 2.0}), {0.125f, 0.5f, 2.0f}, {});
    screen->modalPresentationStyle = ui::ModalPresentationStyle::fullScreen;
    nav->present(screen, true);
    clock.advance(1);
    while (passes < 2) dispatch::drainMain();
    dispatch::drainMain();  // the first frame's report
    EXPECT_EQ(screen->loaderLabel->text(), "1/3");
    auto shot = screenshot("hdr_edit_progress");
    auto track = screen->loaderTrack->convertRect(screen->loaderTrack->bounds(), nullptr);
    const int y = int(track.minY() + track.height() / 2);
    auto done = shot.pixel(int(track.minX() + track.width() / 6), y);
    auto left = shot.pixel(int(track.minX() + track.width() * 5 / 6), y);
    EXPECT_GT(done.r, 200);
    EXPECT_LT(done.b, 80);
    EXPECT_LT(left.r, 120);
    // The overlay leaves the top bar free: Cancel stays usable.
    EXPECT_GE(screen->loaderView->frame().minY(), screen->cancelButton->frame().maxY());
    release.set_value();
    settle();
    quorin::OpencvWrapper::setFusionMergeObserverForTesting({});
    EXPECT_FALSE(loaderShown());
    EXPECT_TRUE(screen->unEditedHdrImage);
}

}  // namespace

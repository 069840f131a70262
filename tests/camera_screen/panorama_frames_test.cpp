// The panorama's frames on the camera screen, taken with the shutter on the
// simulated camera: the check tapped while a frame is still being taken
// hands the finishing screen every frame asked for, and that frame never
// starts the next panorama; a quit keeps the frames collected so far.
#include <gtest/gtest.h>

#include <functional>

#include "app/core/camera_codes.h"
#include "app/core/device_hold.h"
#include "app/core/kept_captures.h"
#include "app/core/main_settings.h"
#include "app/core/work_ledger.h"
#include "camera_screen/main_view.h"
#include "crop/panaroma_edit_view.h"
#include "crop/panorama_capture_controls.h"
#include "platform/foundation/console.h"
#include "platform/ui/touch_driver.h"
#include "tests/camera_screen/shown_camera_screen.h"
#include "tests/support/hang_guard.h"

namespace {

namespace S = quorin::MainSettings;

class PanoramaFrames : public testcamera::ShownCameraScreen {
protected:
    void SetUp() override {
        S::defaultSettings.isHelpOn = false;
        quorin::registerPanaromaEditView();
        quorin::WorkLedger::shared().resetForLaunch();
        showRunning(quorin::panoramaMode);
        settle(ui::ViewController::transitionDuration + 1.0);
        // Frames are taken with the phone held sideways.
        S::runTimeValues.deviceOrientationMode = quorin::device_hold::landscapeTopLeft;
        screen->isVolumeShutterActive = false;
    }
    void TearDown() override { quorin::WorkLedger::shared().resetForLaunch(); }

    quorin::PanoramaCaptureControls& controls() { return *screen->panoramaControls; }
    quorin::PanaromaEditView* finishing() const {
        return dynamic_cast<quorin::PanaromaEditView*>(nav->presentedViewController());
    }
    // The shutter tapped; the photo's work goes on unseen.
    void shoot() {
        ui::TouchDriver(*window).tap(*screen->shutterButton);
        manager().sessionQueue().sync([] {});
    }
    // The clock and the queues move until `done`, a tenth of a second a round.
    bool stepUntil(const std::function<bool()>& done) {
        return testsupport::stepUntil(done, [this] { settle(0.1); });
    }
    // A shot whose frame is in and whose photo has ended.
    void shootAndWait() {
        const std::size_t before = controls().panaromaImages.size();
        shoot();
        ASSERT_TRUE(stepUntil([&] { return controls().panaromaImages.size() > before && controls().framesInFlight() == 0; }));
        settle(1.0);
    }
};

TEST_F(PanoramaFrames, CheckTappedWhileAFrameIsTakenWaitsForItAndTheNextPanoramaStartsEmpty) {
    struct Case {
        const char* name;
        int settledShots;
        bool lastInFlight;  // a shot tapped just before the check, its frame not in
    };
    const Case cases[] = {
        {"every frame in", 2, false},
        {"the second frame on its way", 1, true},
        {"the third frame on its way", 2, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (int shot = 0; shot < c.settledShots; ++shot) shootAndWait();
        ASSERT_FALSE(HasFailure());
        if (c.lastInFlight) {
            shoot();
            ASSERT_EQ(controls().framesInFlight(), 1) << "the frame is still being taken";
        }
        ui::TouchDriver(*window).tap(*screen->panoramaCheckButton);
        ASSERT_TRUE(stepUntil([&] { return finishing() != nullptr; }));
        const std::size_t asked = c.settledShots + (c.lastInFlight ? 1 : 0);
        EXPECT_EQ(finishing()->panaromaImages.size(), asked) << "the stitch gets every frame taken";
        settle(1.0);
        EXPECT_TRUE(controls().panaromaImages.empty()) << "no frame starts the next panorama";
        finishing()->reTakeAction();
        settle(1.0);
        ASSERT_FALSE(finishing());
        // The next panorama's first shot is its first frame.
        shootAndWait();
        EXPECT_EQ(controls().panaromaImages.size(), 1u);
        controls().resetPanoramaCapture();
        settle(1.0);
    }
}

// The frames collected on the camera are the ledger's work: a quit keeps
// them among the kept captures, one picture each, the one on its way too.
TEST_F(PanoramaFrames, AQuitKeepsTheFramesCollectedSoFar) {
    shootAndWait();
    shoot();
    foundation::ConsoleCapture console;
    screen->finishCapturesForQuit();
    EXPECT_EQ(quorin::WorkLedger::shared().finishForQuit(quorin::workQuitBound), 0);
    EXPECT_TRUE(console.contains("Quitting before the panorama was finished: its 2 frames kept"));
    EXPECT_EQ(quorin::keptCaptures().size(), 2u);
    EXPECT_EQ(quorin::WorkLedger::shared().openCount(), 0);
}

}  // namespace

// How the camera screen follows the way the phone is held: orientation codes
// from accelerometer samples, the landscape layouts (a quarter turn either
// way), full-size ND buffers and the tilt meter's marks and colours.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "camera_screen/orientation_controller.h"
#include "platform/capture/video_data_output.h"
#include "platform/foundation/console.h"
#include "platform/motion/motion_manager.h"
#include "platform/ui/accessibility.h"
#include "tests/camera_screen/shown_camera_screen.h"

namespace {

namespace S = quorin::MainSettings;

class Orientation : public testcamera::ShownCameraScreen {
protected:
    void SetUp() override {
        S::defaultSettings.isHelpOn = false;
        showStill();
    }
    void TearDown() override { motion::SimulatedMotion::shared().reset(); }
    // The phone held so, read by the screen's own sensor updates (every
    // 0.5 s), and the marks' 1 s move over.
    void sample(double x, double y, double z = 0) {
        motion::SimulatedMotion::shared().setAcceleration({x, y, z});
        clock.advance(1.6);
    }
    // Every control that turns, checked on a few of the 63: a quarter
    // clockwise for landscape left, anticlockwise for landscape right.
    void expectTurned(bool landscape, double angle = std::numbers::pi / 2) {
        const auto turn = landscape ? ui::AffineTransform::rotation(angle) : ui::AffineTransform::identity();
        for (const ui::View* view : std::initializer_list<const ui::View*>{
                 screen->flashButton.get(), screen->shutterButton.get(), screen->thumbGalleryImage.get(),
                 screen->gridTargetCont.get(), screen->DOFContView.get(), screen->selfTimerLabel.get(),
                 screen->helperInfoView.get(), screen->ratioMainButton->superview()}) {
            EXPECT_EQ(view->transform(), turn) << ui::accessibilityIdentifier(*view);
        }
        EXPECT_EQ(screen->timerViewCenterY->priority(), landscape ? 750 : 250);
        EXPECT_EQ(screen->timerViewTrailing->priority(), landscape ? 750 : 250);
        EXPECT_EQ(screen->timerViewTop->priority(), landscape ? 250 : 750);
        EXPECT_EQ(screen->timerViewCenter->priority(), landscape ? 250 : 750);
        // The record clock at the side in landscape, at the top centre otherwise.
        screen->view().layoutIfNeeded();
        // (the clock is 120 points wide before its turn)
        const auto clock = screen->timerView->center();
        const auto root = screen->view().bounds();
        EXPECT_EQ(clock.y == root.midY(), landscape);
        EXPECT_EQ(clock.x == root.maxX() - 10 - 60, landscape);
        EXPECT_EQ(clock.x == root.midX(), !landscape);
        EXPECT_EQ(screen->settingsVideoQualitySelectorList->isLandscape, landscape);
        EXPECT_EQ(screen->settingsBrightnessControlList->isLandscape, landscape);
    }
};

TEST_F(Orientation, SamplesGiveCodesAtThreeQuartersOfAGAndNoneLyingFlat) {
    struct Case {
        double x, y;
        int code;  // 0: the last code stays
    };
    // Each from the previous one's code; x wins over y.
    for (Case c : {Case{0.75, 0, 4}, Case{-0.75, 0, 3}, Case{0, -0.75, 1}, Case{0, 0.75, 2}, Case{0.74, -0.74, 0},
                   Case{0.9, -0.9, 4}, Case{0.2, 0.1, 0}}) {
        SCOPED_TRACE(testing::Message() << c.x << " " << c.y);
        const int before = screen->orientation().orientationLast();
        sample(c.x, c.y, -0.5);
        EXPECT_EQ(screen->orientation().orientationLast(), c.code ? c.code : before);
        // Each hold its own capture orientation: landscape top left 0, top
        // right 1, portrait 2, upside down 3.
        const int code = screen->orientation().orientationLast();
        constexpr std::int64_t modeOfCode[] = {0, 2, 3, 0, 1};
        EXPECT_EQ(S::runTimeValues.deviceOrientationMode.get(), modeOfCode[code]);
    }
}

TEST_F(Orientation, EachLandscapeTurnsTheControlsItsOwnWayAndPortraitTurnsThemBack) {
    constexpr double left = std::numbers::pi / 2, right = -std::numbers::pi / 2;
    sample(0, -0.9);
    expectTurned(false);
    sample(0.9, 0);  // landscape right from portrait
    EXPECT_EQ(S::runTimeValues.deviceOrientationMode.get(), 1);
    expectTurned(true, right);
    sample(-0.9, 0);  // landscape left
    expectTurned(true, left);
    sample(0.9, 0);  // right again
    expectTurned(true, right);
    // The exposure panel's buttons turn with the screen's.
    EXPECT_EQ(screen->exposurePanel->isoButton->transform(), ui::AffineTransform::rotation(right));
    sample(0, 0.9);  // upside down: back to portrait
    expectTurned(false);
    EXPECT_TRUE(screen->exposurePanel->isoButton->transform().isIdentity());
}

TEST_F(Orientation, NDPhotoAsksForFullSizeBuffersOnEveryTurn) {
    for (int tag : {0, 1}) {
        SCOPED_TRACE(tag);
        S::defaultSettings.quorinModeTag = tag;
        auto& output = *screen->cameraFeedManager().videoDataOutput();
        output.setDeliversPreviewSizedOutputBuffers(true);
        screen->orientation().rotatedWithOrinetation(tag == 0 ? 3 : 1);
        screen->cameraFeedManager().sessionQueue().sync([] {});
        EXPECT_EQ(output.deliversPreviewSizedOutputBuffers(), tag == 0);
    }
}

TEST_F(Orientation, TheDotIsColouredByHowFarItSitsFromTheRing) {
    struct Case {
        double dx, dy;
        const char* image;
    };
    for (Case c : {Case{2, -10, "targetYellow"}, Case{2, 2, "targetGreen"}, Case{5, 5, "targetWhite"},
                   Case{-3, 3, "targetGreen"}, Case{10, 0, "targetYellow"}}) {
        SCOPED_TRACE(testing::Message() << c.dx << " " << c.dy);
        const auto ring = screen->orientation().centerViewBack()->center();
        screen->orientation().centerView()->setCenter({ring.x + c.dx, ring.y + c.dy});
        screen->handleAccelerometerData(motion::AccelerometerData{{0, -1, 0}, 0}, std::nullopt, 0.75);
        ASSERT_TRUE(screen->orientation().centerView()->image());
        EXPECT_EQ(screen->orientation().centerView()->image()->name(), c.image);
    }
}

TEST_F(Orientation, TheDotMovesEightyPointsPerGOnTheAxesOfTheWayItIsHeld) {
    const auto bounds = screen->previewContainer->bounds();
    const ui::Point centre{bounds.width() / 2, bounds.height() / 2};
    sample(0.1, -0.9, 0.25);  // portrait: x across, z down
    EXPECT_NEAR(screen->orientation().centerView()->center().x, centre.x + 8, 1e-9);
    EXPECT_NEAR(screen->orientation().centerView()->center().y, centre.y + 20, 1e-9);
    EXPECT_EQ(screen->orientation().centerViewBack()->center(), centre);
    sample(-0.9, 0.1, 0.25);  // landscape: z across, y down
    EXPECT_NEAR(screen->orientation().centerView()->center().x, centre.x + 20, 1e-9);
    EXPECT_NEAR(screen->orientation().centerView()->center().y, centre.y + 8, 1e-9);
}

TEST_F(Orientation, ASensorErrorIsPrintedAndChangesNothing) {
    sample(0, -0.9, 0.3);
    const auto dot = screen->orientation().centerView()->center();
    foundation::ConsoleCapture console;
    motion::SimulatedMotion::shared().setSensorError(
        motion::MotionError{motion::MotionError::Code::sensorFailed, "sensor failed"});
    sample(-0.9, 0, 0.5);
    EXPECT_TRUE(console.contains("error : sensor failed"));
    EXPECT_EQ(screen->orientation().orientationLast(), 1);
    EXPECT_EQ(screen->orientation().centerView()->center(), dot);
    expectTurned(false);
}

}  // namespace

// A self-timer countdown whose timer button is switched off while it runs:
// the countdown goes on, its stop image stays, and a press of any shutter
// (the screen's, the watch's, a volume key) cancels it. One press never
// ends in two photos, whenever during the countdown it comes. The screen's
// session is stopped; photo requests still reach the capture manager, which
// prints one line for each.
#include <gtest/gtest.h>

#include <string>

#include "camera_screen/shutter_controller.h"
#include "platform/foundation/console.h"
#include "platform/media/audio_session.h"
#include "platform/ui/hardware_buttons.h"
#include "platform/ui/touch_driver.h"
#include "platform/watch/watch_session.h"
#include "tests/camera_screen/shown_camera_screen.h"

namespace {

namespace S = quorin::MainSettings;
using testcamera::background;

enum class CancelPress { none, shutter, watch, volumeKey };

const char* cancelPressName(CancelPress press) {
    switch (press) {
        case CancelPress::none: return "no press";
        case CancelPress::shutter: return "the shutter";
        case CancelPress::watch: return "the watch's shutter";
        case CancelPress::volumeKey: return "a volume key";
    }
    return "";
}

class CountdownCancel : public testcamera::ShownCameraScreen {
protected:
    void SetUp() override {
        S::defaultSettings.isHelpOn = false;
        S::defaultSettings.isLedBlinkIsOn = false;
        S::defaultSettings.isVolumeButtonShutterOn = true;
        media::AudioSession::shared().setOutputVolume(0.5f);
        watch::Session::defaultSession().resetForTesting();
    }
    void TearDown() override { watch::Session::defaultSession().resetForTesting(); }
    ~CountdownCancel() override { finishPhotos(); }

    // The screen in `mode`, its volume keys past the first presses that
    // only count down after the screen came.
    void showInMode(int mode) {
        S::defaultSettings.quorinModeTag = mode;
        showStill();
        screen->isVolumeShutterActive = false;
        for (int i = 0; i < 4; ++i) ui::HardwareButtons::shared().press(ui::HardwareButton::volumeUp);
        clock.advance(1.0);
        finishPhotos();
    }
    // The photo requests made so far run to their end.
    void finishPhotos() {
        if (!screen) return;
        clock.advance(3.0);
        screen->cameraFeedManager().waitForPhotoCaptures();
        clock.drain();
    }
    std::size_t photoRequests() const { return console.count(testcamera::kRequestLine); }
    void tapOn(const ui::View& control) {
        ui::TouchDriver(*window).tap(control);
        clock.drain();
    }
    void press(CancelPress how) {
        switch (how) {
            case CancelPress::none: break;
            case CancelPress::shutter: tapOn(*screen->shutterButton); break;
            case CancelPress::watch:
                watch::TestPeer::shared().sendMessage({{"shutterAction", 1}}, [](const watch::Message&) {});
                break;
            case CancelPress::volumeKey: ui::HardwareButtons::shared().press(ui::HardwareButton::volumeDown); break;
        }
        clock.drain();
    }
    bool controlsLocked() const { return !screen->modeSlectionButton->isUserInteractionEnabled(); }

    foundation::ConsoleCapture console;
};

// Each mode whose timer button can be switched off during a countdown, each
// way of pressing the shutter, at each half second of a 3 s countdown: the
// press cancels (no photo at all, the shutter's own image back, the screen
// free), and the next press takes one photo at once. Without a press the
// countdown ends with its one photo.
TEST_F(CountdownCancel, ThePressAfterTheTimerWentOffCancelsTheCountdownWithoutAPhoto) {
    struct ModeCase {
        int mode;
        bool volumeKeys;  // the volume keys shoot in this mode
    };
    const ModeCase modes[] = {{quorin::photoMode, true}, {quorin::depthPhotoMode, true}, {quorin::livePhotoMode, false}};
    const CancelPress presses[] = {CancelPress::none, CancelPress::shutter, CancelPress::watch,
                                   CancelPress::volumeKey};
    const double waits[] = {0, 0.5, 1.0, 1.5, 2.0, 2.5};
    for (const auto& m : modes) {
        showInMode(m.mode);
        const std::string idleShutter = background(screen->shutterButton.get());
        for (CancelPress how : presses) {
            if (how == CancelPress::volumeKey && !m.volumeKeys) continue;
            for (double wait : waits) {
                SCOPED_TRACE(testing::Message() << "mode " << m.mode << ", " << cancelPressName(how) << " after "
                                                << wait << " s");
                S::defaultSettings.selectedSelfTimerValue = 3;
                tapOn(*screen->timerButton);
                ASSERT_TRUE(screen->shutter().isSelfTimerOn());
                console.clear();
                tapOn(*screen->shutterButton);
                ASSERT_TRUE(screen->shutter().isSelfTimerRunning());
                clock.advance(wait);

                tapOn(*screen->timerButton);
                ASSERT_FALSE(screen->shutter().isSelfTimerOn());
                EXPECT_EQ(background(screen->timerButton.get()), "timerOff");
                EXPECT_TRUE(screen->shutter().isSelfTimerRunning()) << "switching the timer off leaves the countdown";
                EXPECT_EQ(background(screen->shutterButton.get()), "shutterButtonVideoStop");
                EXPECT_TRUE(screen->shutterButton->isUserInteractionEnabled());

                press(how);
                clock.advance(4.0);
                finishPhotos();
                EXPECT_FALSE(screen->shutter().isSelfTimerRunning());
                EXPECT_EQ(background(screen->shutterButton.get()), idleShutter);
                EXPECT_EQ(photoRequests(), how == CancelPress::none ? 1u : 0u)
                    << "the countdown's photo without a press, none after one";
                EXPECT_FALSE(controlsLocked());

                console.clear();
                tapOn(*screen->shutterButton);
                EXPECT_FALSE(screen->shutter().isSelfTimerRunning()) << "the timer is off";
                clock.advance(4.0);
                finishPhotos();
                EXPECT_EQ(photoRequests(), 1u) << "the next press takes its photo at once";
            }
        }
    }
}

// A continuous series whose timer button is switched off after its first
// photo: the shutter's press ends the series and takes nothing of its own.
TEST_F(CountdownCancel, ThePressAfterTheTimerWentOffEndsAContinuousSeries) {
    for (int mode : {quorin::photoMode, quorin::depthPhotoMode}) {
        SCOPED_TRACE(mode);
        showInMode(mode);
        S::defaultSettings.selectedSelfTimerValue = 2;
        S::defaultSettings.selectedSelfTimerId = 1;
        tapOn(*screen->timerButton);
        console.clear();
        tapOn(*screen->shutterButton);
        clock.advance(2.0);
        ASSERT_EQ(photoRequests(), 1u) << "the series' first photo";
        ASSERT_TRUE(screen->shutter().isSelfTimerRunning());
        tapOn(*screen->timerButton);
        ASSERT_FALSE(screen->shutter().isSelfTimerOn());
        clock.advance(1.0);
        tapOn(*screen->shutterButton);
        clock.advance(5.0);
        finishPhotos();
        EXPECT_FALSE(screen->shutter().isSelfTimerRunning());
        EXPECT_FALSE(screen->shutter().isTicking());
        EXPECT_EQ(photoRequests(), 1u) << "the press took a photo, or the series went on";
        EXPECT_EQ(background(screen->shutterButton.get()), "shutterButton");
        S::defaultSettings.selectedSelfTimerId = 0;
    }
}

}  // namespace

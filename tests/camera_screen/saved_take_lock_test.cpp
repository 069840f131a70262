// A video take stopped while its movie is still being saved (the library
// holds every change until released), and a photo finishing meanwhile (the
// watch's still, a countdown running out): the record button stays off and
// the screen locked, so no new take starts in the gap; once the movie is in
// the library the screen is free and the next press records.
#include <gtest/gtest.h>

#include <functional>

#include "app/core/camera_codes.h"
#include "camera_screen/recording_controller.h"
#include "camera_screen/shutter_controller.h"
#include "platform/foundation/console.h"
#include "platform/photos/photo_library.h"
#include "platform/ui/touch_driver.h"
#include "platform/watch/watch_session.h"
#include "tests/camera_screen/shown_camera_screen.h"
#include "tests/platform/photos/held_library_changes.h"
#include "tests/support/hang_guard.h"

namespace {

namespace S = quorin::MainSettings;

class SavedTakeLock : public testcamera::ShownCameraScreen {
protected:
    void SetUp() override {
        S::defaultSettings.isHelpOn = false;
        S::defaultSettings.isLedBlinkIsOn = false;
        watch::Session::defaultSession().resetForTesting();
    }
    void TearDown() override { watch::Session::defaultSession().resetForTesting(); }
    void press(const ui::View& control) { ui::TouchDriver(*window).tap(control); }
    void deliverFrames(int count) {
        for (int i = 0; i < count; ++i) {
            manager().session().deliverFrames(1);
            manager().dataOutputQueue().sync([] {});
        }
    }
    // The session's queue and what is due on the clock, in tenths of a
    // second until `done`; the library's own work is not waited for, so a
    // held save stays held.
    bool stepUntil(const std::function<bool()>& done) {
        return testsupport::stepUntil(done, [&] { step(0.1); });
    }
    void step(double seconds) {
        manager().sessionQueue().sync([] {});
        manager().dataOutputQueue().sync([] {});
        clock.advance(seconds);
        int turns = 0;
        dispatch::runMainLoop([&] { return ++turns > 1; }, 0.01);
    }
    std::size_t stored() { return manager().photoLibrary()->fetchAssets().count(); }
    bool recorderRunning() { return screen->recording().isRecorderRunning(); }
    bool locked() const { return !screen->modeSlectionButton->isUserInteractionEnabled(); }

    foundation::ConsoleCapture console;
};

TEST_F(SavedTakeLock, APhotoFinishingWhileTheStoppedTakeIsSavedLeavesTheRecordButtonOff) {
    enum class Still { watch, countdown };
    for (Still still : {Still::watch, Still::countdown}) {
        SCOPED_TRACE(still == Still::watch ? "the watch's still" : "a countdown running out");
        showRunning(quorin::videoMode);
        settle(ui::ViewController::transitionDuration + 1.0);
        screen->isVolumeShutterActive = false;
        const std::size_t before = stored();
        if (still == Still::countdown) {
            // Armed as in photo mode (the timer button is dimmed in video
            // mode); the still button's countdown runs over the stop.
            // Long enough to run out only after the movie has been handed
            // to the library, however slowly the machine finishes it.
            S::defaultSettings.selectedSelfTimerValue = 20;
            screen->timerButton->sendActions(ui::ControlEvent::touchUpInside);
            press(*screen->multiPurposeButton);
            ASSERT_TRUE(screen->shutter().isSelfTimerRunning());
        }
        press(*screen->shutterButton);
        settle(0.6);
        deliverFrames(30);
        ASSERT_TRUE(recorderRunning());
        {
            photostest::HeldLibraryChanges held;
            console.clear();
            press(*screen->shutterButton);
            ASSERT_TRUE(stepUntil([&] { return held.waiting() >= 1 && !recorderRunning(); }))
                << "the movie's save reached the library: " << held.waiting();
            if (still == Still::countdown) {
                ASSERT_TRUE(screen->shutter().isSelfTimerRunning()) << "the countdown ended before the movie's save";
                ASSERT_TRUE(stepUntil([&] { return !screen->shutter().isSelfTimerRunning(); }));
            }
            if (still == Still::watch)
                watch::TestPeer::shared().sendMessage({{"shutterAction", 1}}, [](const watch::Message&) {});
            // The still asked for, then its frames: its save then waits in
            // the library behind the movie's.
            ASSERT_TRUE(stepUntil([&] { return console.contains(testcamera::kRequestLine); })) << "no photo asked for";
            for (int i = 0; i < 10; ++i) {
                deliverFrames(1);
                step(0.1);
            }
            EXPECT_FALSE(screen->shutter().isSelfTimerRunning());
            EXPECT_FALSE(screen->shutterButton->isUserInteractionEnabled()) << "the record button came back";
            EXPECT_TRUE(locked()) << "the screen was freed during the save";
            press(*screen->shutterButton);
            step(0.6);
            deliverFrames(5);
            EXPECT_FALSE(recorderRunning()) << "a new take started during the save";
            EXPECT_FALSE(screen->isRecordLookShown());
        }
        ASSERT_TRUE(stepUntil([&] { return stored() == before + 2 && !locked(); }));
        EXPECT_TRUE(screen->shutterButton->isUserInteractionEnabled());
        press(*screen->shutterButton);
        settle(0.6);
        deliverFrames(10);
        EXPECT_TRUE(recorderRunning()) << "the next press records";
        press(*screen->shutterButton);
        ASSERT_TRUE(stepUntil([&] { return stored() == before + 3 && !locked(); }));
        window.reset();
        nav.reset();
        screen.reset();
        settle();
    }
}

}  // namespace

// A video take stopped while its movie is still being saved (the library
// holds every change until released), and a photo finishing meanwhile (the
// watch's still, a countdown running out): the record button stays off and
// the screen locked, so no new take starts in the gap; once the movie is in
// the library the screen is free and the next press records.
#include <gtest/gtest.h>

#include <functional>

#include "app/core/camera_codes.h"
#include "app/core/filter_catalogue.h"
#include "app/core/work_ledger.h"
#include "camera_screen/recording_controller.h"
#include "camera_screen/shutter_controller.h"
#include "platform/foundation/console.h"
#include "platform/photos/photo_library.h"
#include "camera_screen/tool_panel_controller.h"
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
    capture::DevicePosition cameraPosition() { return manager().videoDeviceInput()->device()->position(); }
    bool modesMenuShown() const { return screen->modesMenuBottom->constant() == 0; }
    void watchSends(const char* key, foundation::PlistValue value) {
        watch::TestPeer::shared().sendMessage({{key, std::move(value)}}, [](const watch::Message&) {});
    }
    // Mode `tag` on a running session, a take recorded for a second.
    void recordATake(int tag) {
        showRunning(tag);
        settle(ui::ViewController::transitionDuration + 1.0);
        screen->isVolumeShutterActive = false;
        press(*screen->shutterButton);
        settle(0.6);
        deliverFrames(30);
        ASSERT_TRUE(recorderRunning());
    }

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

namespace {

// Every source of a press passes one gate: while a stopped slow-motion take
// in the manual camera is still being saved, a press that would start a
// take, open the mode menu, change the camera or switch the lens does
// nothing, whether it comes from the screen or the watch; once the movie is
// in the library the same presses work again. (The volume keys shoot only
// in the photo modes, so they meet no take's gate; the quit's gate for them
// is in capture_gate_test.cpp.)
enum class Source { screen, watch };

class TakeGate : public SavedTakeLock, public testing::WithParamInterface<Source> {
protected:
    // Each of the source's presses. The screen's go through each control's
    // own action: a tap on a control the lock disabled would never reach
    // the gate behind it.
    void pressEverything(Source source) {
        switch (source) {
            case Source::screen:
                for (ui::Button* control : {screen->shutterButton.get(), screen->modeSlectionButton.get(),
                                            screen->fronCamerButton.get(), screen->exposurePanel->button05.get()})
                    control->sendActions(ui::ControlEvent::touchUpInside);
                break;
            case Source::watch:
                watchSends("frontCameraSelection", true);
                watchSends("ultraWideCameraSelection", true);
                break;
        }
        step(0.6);
        deliverFrames(5);
    }
    capture::DeviceType lens() { return manager().videoDeviceInput()->device()->deviceType(); }
};

TEST_P(TakeGate, NothingStartsOrSwitchesWhileATakeIsSavedAndAllWorksOnceItIsIn) {
    const Source source = GetParam();
    // The manual camera: the 0.5 preset and the watch's key switch lenses.
    S::defaultSettings.isCameraManual = true;
    ASSERT_NO_FATAL_FAILURE(recordATake(quorin::slowMotionMode));
    const std::size_t before = stored();
    const auto lensBefore = lens();
    {
        photostest::HeldLibraryChanges held;
        press(*screen->shutterButton);
        ASSERT_TRUE(stepUntil([&] { return held.waiting() >= 1 && !recorderRunning(); })) << "the movie's save waits";
        EXPECT_TRUE(quorin::WorkLedger::shared().takeUnfinished());
        EXPECT_TRUE(locked()) << "Stop freed the controls before the take was saved";

        pressEverything(source);
        EXPECT_FALSE(recorderRunning()) << "a second take started";
        EXPECT_FALSE(screen->isRecordLookShown());
        EXPECT_FALSE(modesMenuShown()) << "the mode menu opened";
        EXPECT_EQ(S::defaultSettings.quorinModeTag.get(), quorin::slowMotionMode);
        EXPECT_EQ(cameraPosition(), capture::DevicePosition::back) << "the camera switched";
        EXPECT_EQ(lens(), lensBefore) << "the lens changed";
        EXPECT_TRUE(locked());
    }
    ASSERT_TRUE(stepUntil([&] { return stored() == before + 1 && !locked(); })) << "the take's save frees the screen";
    EXPECT_FALSE(quorin::WorkLedger::shared().takeUnfinished());
    EXPECT_EQ(stored(), before + 1) << "one movie, no second take";

    // The gate lifted: the source's camera change goes through.
    if (source == Source::screen) press(*screen->fronCamerButton);
    else watchSends("frontCameraSelection", true);
    ASSERT_TRUE(stepUntil([&] { return cameraPosition() == capture::DevicePosition::front; }))
        << "the camera switch stayed shut";
}

INSTANTIATE_TEST_SUITE_P(EverySource, TakeGate, testing::Values(Source::screen, Source::watch),
                         [](const testing::TestParamInfo<Source>& info) {
                             return std::string(info.param == Source::screen ? "Screen" : "Watch");
                         });

// A look chosen for a video take, then the watch's front-camera key during
// it: the camera and the look stay, and Stop puts the one movie in the
// library. A look dropped during the take all the same (by any path) does
// not change which recorder its Stop ends.
// Three quick presses in video mode: the first take ends before its first
// picture. It leaves nothing, and the user is told nothing was recorded, as
// dual video tells it.
TEST_F(SavedTakeLock, ATakeStoppedBeforeItsFirstPictureSaysNothingWasRecorded) {
    showRunning(quorin::videoMode);
    settle(ui::ViewController::transitionDuration + 1.0);
    screen->isVolumeShutterActive = false;
    const std::size_t before = stored();
    for (int i = 0; i < 3; ++i) press(*screen->shutterButton);
    const std::string nothing = "Nothing was recorded: the take ended before its first picture.";
    auto told = [&] { return screen->helperLabel->text().value_or("").find(nothing) != std::string::npos; };
    // Told, or every take is over and the screen idle with nothing said (or
    // half a minute of the clock gone).
    int steps = 0;
    stepUntil([&] {
        return told() || ++steps > 300 ||
               (!recorderRunning() && !quorin::WorkLedger::shared().takeUnfinished() && !locked());
    });
    step(1.0);
    EXPECT_TRUE(told()) << "nothing said: " << screen->helperLabel->text().value_or("");
    EXPECT_EQ(stored(), before);
}

TEST_F(SavedTakeLock, StopEndsTheRunningTakeWhateverTheWatchOrTheLookDidMeanwhile) {
    for (bool dropTheLook : {false, true}) {
        SCOPED_TRACE(dropTheLook ? "the look dropped" : "the watch's front-camera key");
        quorin::WorkLedger::shared().resetForLaunch();
        showRunning(quorin::videoMode);
        settle(ui::ViewController::transitionDuration + 1.0);
        screen->isVolumeShutterActive = false;
        screen->toolPanel().didSelectFilm(*quorin::filterEntry(2));
        settle(0.5);
        ASSERT_TRUE(S::runTimeValues.isLiveFilterSelected.get());
        const std::size_t before = stored();
        press(*screen->shutterButton);
        settle(0.6);
        deliverFrames(20);
        ASSERT_TRUE(recorderRunning());
        if (dropTheLook) {
            screen->toolPanel().dropLiveLook();
        } else {
            watchSends("frontCameraSelection", true);
        }
        step(0.6);
        deliverFrames(10);
        if (!dropTheLook) {
            EXPECT_EQ(cameraPosition(), capture::DevicePosition::back) << "the camera switched under the take";
            EXPECT_TRUE(S::runTimeValues.isLiveFilterSelected.get()) << "the look dropped";
        }
        press(*screen->shutterButton);
        ASSERT_TRUE(stepUntil([&] { return stored() == before + 1 && !locked(); })) << "the take reached the library";
        EXPECT_FALSE(recorderRunning()) << "the take still records behind the idle look";
        EXPECT_FALSE(quorin::WorkLedger::shared().takeUnfinished());
        window.reset();
        nav.reset();
        screen.reset();
        settle();
    }
}

}  // namespace

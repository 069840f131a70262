// The camera screen's actions on the simulated camera: the shutter and the
// multi-purpose button per mode, flash and torch, the front / back switch
// on phones with and without its cameras, the mode-tool buttons, the ND
// capture blink and the thermal state on the status strip.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>

#include "app/core/localization_tool.h"
#include "camera_screen/dual_video_controller.h"
#include "camera_screen/nd_exposure_controller.h"
#include "library/velmora_albums.h"
#include "library/velmora_lite.h"
#include "platform/capture/capture_device.h"
#include "platform/capture/capture_input.h"
#include "platform/capture/capture_output.h"
#include "platform/foundation/console.h"
#include "platform/foundation/device_profile.h"
#include "platform/ui/animation.h"
#include "platform/ui/touch_driver.h"
#include "video/create_photo_audio.h"
#include "pickers/zoom_focus_rulers.h"
#include "tests/camera_screen/shown_camera_screen.h"

namespace {

namespace S = quorin::MainSettings;
using capture::DevicePosition;
using capture::DeviceType;
using quorin::MainView;

using testcamera::background;

// Whether the view came back from dark to shown in a quarter-second fade.
bool blinked(const ui::View& view) {
    // The duration must be exactly 0.25 and the change must be on this view's own layer, so a fade
    // of a parent or a slower fade does not count. One matching record is enough. The log also
    // holds earlier animations, which is why the blink tests clear it just before the action they
    // watch.
    for (const auto& record : ui::animationLog()) {
        const auto* fade = record.change(view.layer(), "opacity");
        if (record.duration == 0.25 && fade && fade->from == ui::AnimationValue(0.0) &&
            fade->to == ui::AnimationValue(1.0))
            return true;
    }
    return false;
}

// Settings and run-time values are written straight into the shared MainSettings objects, so a
// test sets every value it depends on, either before the screen is shown or just before the
// action.
class CameraActions : public testcamera::ShownCameraScreen {
protected:
    // This override does not call a base SetUp, so anything a base class prepares there would have
    // to be called from here.
    void SetUp() override { S::defaultSettings.isHelpOn = false; }
    std::shared_ptr<MainView> inMode(int tag) {
        // The tag is stored before the screen is shown, so that the screen comes up already in
        // that mode.
        S::defaultSettings.quorinModeTag = tag;
        return showStill();
    }
    // The session's answers, then a second of the main queue's completions and animations.
    void settle(double seconds = 1.0) { ShownCameraScreen::settle(seconds); }
    // Expected messages go through the same lookup as the app's, so the tests compare with the
    // localized text and not with the key.
    static std::string text(const char* key) { return quorin::LocalizationTool::shared().lookupLocalizedString(key); }
    // A label without text reads as an empty string, so a search for a message in it fails as an
    // expectation and does not throw.
    std::string errorText() { return screen->helperLabel->text().value_or(""); }
    double modeTools() { return screen->modeToolsHeight->constant(); }
};

// ---- the shutter and the multi-purpose button

TEST_F(CameraActions, TheShutterClosesTheModeToolsExceptInHDRWhereItAsksToHoldStill) {
    // Each pass builds a new screen: 0 is photo, 4 is HDR and 5 is video.
    for (int tag : {0, 4, 5}) {
        SCOPED_TRACE(tag);
        inMode(tag);
        // The panel is put at its open height by hand, so that a height of 0 afterwards can only
        // come from the shutter press.
        screen->setModeToolsHeight(94);
        screen->shutterButtonAction(nullptr);
        // The photo request unlocks at once outside HDR, where the bracket keeps the lock until it is taken.
        if (tag != 5) {
            // Checked before the clock moves: photo must be unlocked already, while HDR must still
            // be locked.
            EXPECT_EQ(screen->modeSlectionButton->isUserInteractionEnabled(), tag == 0);
        }
        if (tag == 4) {
            EXPECT_EQ(screen->selfTimerLabel->text(), "Hold Still.");
            EXPECT_EQ(screen->selfTimerLabel->font().pointSize, 55);
        }
        clock.advance(0.6);
        // The bottom constant goes with the height: an open panel is 94 high at 2, a closed one is
        // 0 high at 0. In HDR both keep their open values after the 0.6 seconds that close the
        // panel in the other modes.
        EXPECT_EQ(modeTools(), tag == 4 ? 94 : 0);
        EXPECT_EQ(screen->exposurePanelBottom->constant(), tag == 4 ? 2 : 0);
        // In video the press may have started a recording. A second press ends it while the screen
        // still exists, so it does not run on into the next pass.
        if (tag == 5 && S::runTimeValues.isRecording.get()) screen->shutterButtonAction(nullptr);
        settle();
        window.reset();
        nav.reset();
    }
}

// The test presses the same button twice. With no duration chosen, the first press only opens the
// menu; once the bulb is selected, the second press starts the exposure.
TEST_F(CameraActions, NDPhotoShutterOpensTheDurationMenuThenTheBulbsSecondPressBlinksAndTakes) {
    inMode(1);
    foundation::ConsoleCapture console;
    // The menu starts clear, so an alpha of 1 proves that the press opened it.
    screen->NDSelectionMenu->setAlpha(0);
    screen->shutterButtonAction(nullptr);
    clock.advance(0.6);
    EXPECT_EQ(screen->NDSelectionMenu->alpha(), 1);
    // The console line stands for the capture itself: none after the first press, and one in total
    // after the second.
    EXPECT_EQ(console.count("takeNDPhoto"), 0u);
    EXPECT_EQ(screen->previewView->alpha(), 1) << "the first press takes nothing";

    screen->ndExposure().selectShutterType(0);  // the bulb
    // Fades from showing the screen and opening the menu are dropped here, so the blink found
    // below belongs to the second press.
    ui::clearAnimationLog();
    screen->shutterButtonAction(nullptr);
    clock.drain();
    EXPECT_EQ(console.count("takeNDPhoto"), 1u);
    EXPECT_TRUE(blinked(*screen->previewMetalView)) << "the stacked frames show while the bulb runs";
}

TEST_F(CameraActions, TheBlinkUsesTheFilteredPreviewWhileItShows) {
    inMode(1);
    // The flag is set by hand and no exposure is started, so the test covers only which of the two
    // previews the blink picks.
    S::runTimeValues.isNDCaptureRunning = true;
    ui::clearAnimationLog();
    screen->ndExposure().playCaptureBlink();
    clock.drain();
    EXPECT_TRUE(blinked(*screen->previewMetalView));
    // Both views are checked, because a blink played on the two at once would pass the first
    // expectation alone.
    EXPECT_FALSE(blinked(*screen->previewView));
}

// The state of a running exposure is built by hand: bulb selected, flag set, button and progress
// visible, controls locked, menu constraints swapped. The button's action then has to undo each
// part, and a part added to a running exposure needs a line in both halves of this test.
TEST_F(CameraActions, TheMultiPurposeButtonEndsAnNDExposureWithoutAPicture) {
    inMode(1);
    screen->ndExposure().selectShutterType(0);  // the bulb
    S::runTimeValues.isNDCaptureRunning = true;
    screen->multiPurposeButton->setAlpha(1);
    screen->progressLoaderView->setAlpha(1);
    screen->progressLoaderLabel->setText(std::string("12"));
    screen->setControlsLocked(true);
    // The two constraints trade priorities during an exposure. They start here at 250 and 750 and
    // must end at 750 and 250, so an action that left them alone would fail.
    screen->menuButtonLeftConstraits->setPriority(250);
    screen->menuButtonLeftConstraits2->setPriority(750);
    screen->multiPurposeButtonAction(nullptr);
    clock.advance(0.6);
    EXPECT_FALSE(screen->ndExposure().isBulbActive());
    EXPECT_FALSE(S::runTimeValues.isNDCaptureRunning.get());
    EXPECT_EQ(screen->multiPurposeButton->alpha(), 0);
    EXPECT_EQ(screen->progressLoaderView->alpha(), 0);
    EXPECT_EQ(screen->progressLoaderLabel->text(), "");
    EXPECT_EQ(screen->menuButtonLeftConstraits->priority(), 750);
    EXPECT_EQ(screen->menuButtonLeftConstraits2->priority(), 250);
    EXPECT_TRUE(screen->modeSlectionButton->isUserInteractionEnabled());
    EXPECT_FALSE(manager().currentPixelBuffer()) << "the stacked frame is dropped";
}

// A running session on the quick 12-megapixel phone: captures reach the library.
class CapturingActions : public CameraActions {
protected:
    // The wait covers the screen's transition and one second more, so that the session and its
    // buttons are ready before a test taps anything.
    std::shared_ptr<MainView> running(int tag) {
        showRunning(tag);
        settle(ui::ViewController::transitionDuration + 1.0);
        // Cleared by hand so that each test starts with the flag down; the switch test below
        // expects to find it down again at the end.
        screen->isVolumeShutterActive = false;
        return screen;
    }
    // Returns the number of assets once pending captures have landed. The order matters: the empty
    // sync waits for requests already on the session queue, the clock then gives the captures
    // time, the wait covers photos still being processed, and the last settle lets the main queue
    // finish. Counting earlier could miss a photo.
    std::size_t stored() {
        manager().sessionQueue().sync([] {});
        clock.advance(3.0);
        manager().waitForPhotoCaptures();
        settle(0.5);
        return manager().photoLibrary()->fetchAssets().count();
    }
    std::size_t ofType(photos::MediaType type) {
        std::size_t n = 0;
        // The fetch is kept in a local so that the list it hands out stays alive through the loop.
        auto assets = manager().photoLibrary()->fetchAssets();
        // The comparison adds 1 for a match and 0 otherwise.
        for (const auto& asset : assets.objects()) n += asset->mediaType == type;
        return n;
    }
    std::size_t images() { return ofType(photos::MediaType::image); }
    std::size_t movies() { return ofType(photos::MediaType::video); }
};

TEST_F(CapturingActions, ThePhotoShutterAndTheVideoModesSecondButtonPutAPhotoInTheLibrary) {
    for (int mode : {0, 5}) {
        SCOPED_TRACE(mode);
        running(mode);
        // Photo mode takes its picture with the shutter. In video the shutter would record, so the
        // second button is the one that takes a photo.
        ui::Button* button = mode == 0 ? screen->shutterButton.get() : screen->multiPurposeButton.get();
        ASSERT_GT(button->alpha(), 0) << "the button shows in this mode";
        // The library is not emptied between passes, so the expectations are relative. Starting
        // from an empty library, the first pass goes from 0 to 1 and the second from 1 to 2, with
        // images making up the whole count each time.
        const std::size_t before = manager().photoLibrary()->fetchAssets().count();
        ui::TouchDriver(*window).tap(*button);
        EXPECT_TRUE(screen->modeSlectionButton->isUserInteractionEnabled());  // unlocked once the photo is asked for
        EXPECT_EQ(stored(), before + 1);
        EXPECT_EQ(images(), before + 1) << "a photo, no movie";
        // The movie output may be absent, so the pointer is tested before it is asked whether it
        // records.
        EXPECT_FALSE(manager().movieFileOutput() && manager().movieFileOutput()->isRecording());
        window.reset();
        nav.reset();
        screen.reset();
        settle();
    }
}

// The shutter a tenth of a second after video was left for photo: the photo
// is taken with the photo mode's preset (4:3), not the video one (16:9).
TEST_F(CapturingActions, AShutterPressDuringTheSwitchFromVideoToPhotoTakesAFourByThreePhoto) {
    running(5);
    const std::size_t before = manager().photoLibrary()->fetchAssets().count();
    screen->modeSlectionButton->sendActions(ui::ControlEvent::touchUpInside);
    screen->photoModeButton->sendActions(ui::ControlEvent::touchUpInside);
    // Only a tenth of a second passes, so the shutter is pressed while the switch is still under
    // way. A full settle here would let the switch finish and the test would no longer cover the
    // overlap.
    clock.advance(0.1);
    screen->shutterButton->sendActions(ui::ControlEvent::touchUpInside);
    // Without a new photo, lastObject would be an older asset or null, so the test stops here
    // before looking at its size.
    ASSERT_EQ(stored(), before + 1);
    auto photo = manager().photoLibrary()->fetchAssets().lastObject();
    ASSERT_TRUE(photo);
    // Upright or turned, its sides are 4 to 3.
    const int longSide = std::max(photo->pixelWidth, photo->pixelHeight);
    const int shortSide = std::min(photo->pixelWidth, photo->pixelHeight);
    // Cross-multiplying avoids rounding: 4032 by 3024 gives 12096 on both sides, while a 16:9
    // picture of 4032 by 2268 gives 12096 against 9072.
    EXPECT_EQ(longSide * 3, shortSide * 4) << photo->pixelWidth << " x " << photo->pixelHeight;
    EXPECT_EQ(manager().session().sessionPreset(), capture::SessionPreset::photo);
    EXPECT_FALSE(screen->isVolumeShutterActive) << "the switch and the photo have finished";
}

// The second button's photo in each mode that shows it: video saves it,
// sound mode saves it and hands it to the sound-photo recorder; live photo
// has no second button, and its action asks for nothing.
TEST_F(CapturingActions, TheMultiPurposeButtonTakesAPhotoOnlyInVideoAndAudioModes) {
    // Registered before any button is pressed, because the pass for tag 12 expects a
    // CreatePhotoAudio to be presented.
    quorin::registerCreatePhotoAudio();
    for (int tag : {5, 11, 12}) {
        SCOPED_TRACE(tag);
        running(tag);
        const std::size_t before = manager().photoLibrary()->fetchAssets().count();
        if (tag == 11) {
            EXPECT_EQ(screen->multiPurposeButton->alpha(), 0);
            // The button is clear in this mode, so its action is called directly instead of
            // through a tap.
            screen->multiPurposeButtonAction(nullptr);
        } else {
            ui::TouchDriver(*window).tap(*screen->multiPurposeButton);
        }
        // The photo is waited for first and the transition after it, since the recorder opens with
        // the finished photo.
        const std::size_t after = stored();
        clock.advance(ui::ViewController::transitionDuration);
        auto* shown = nav->presentedViewController();
        // The cast gives null both when nothing is presented and when another controller is, so
        // either case counts as no recorder.
        auto* soundPhoto = dynamic_cast<quorin::CreatePhotoAudio*>(shown);
        EXPECT_EQ(after, tag == 11 ? before : before + 1) << "sound mode keeps the original photo too";
        EXPECT_EQ(soundPhoto != nullptr, tag == 12) << "the sound-photo recorder opens with the photo";
        if (soundPhoto) {
            ASSERT_TRUE(soundPhoto->imageFile);
            EXPECT_GT(soundPhoto->imageFile->pixelWidth(), 0);
            // The recorder is cancelled and its closing transition finished before the window is
            // dropped.
            soundPhoto->cancelAction();
            clock.advance(ui::ViewController::transitionDuration);
        }
        window.reset();
        nav.reset();
        screen.reset();
        settle();
    }
}

TEST_F(CapturingActions, TheVideoShutterRecordsAMovieIntoTheLibrary) {
    running(5);
    ui::TouchDriver fingers(*window);
    fingers.tap(*screen->shutterButton);
    settle(0.6);
    EXPECT_TRUE(manager().movieFileOutput() && manager().movieFileOutput()->isRecording());
    EXPECT_EQ(screen->timerView->alpha(), 1);
    for (int i = 0; i < 30; ++i) {
        // Frames go in one at a time, and the empty sync lets the data output queue handle each
        // before the next arrives.
        manager().session().deliverFrames(1);
        manager().dataOutputQueue().sync([] {});
    }
    clock.advance(1.0);
    fingers.tap(*screen->shutterButton);
    // The movie is written after recording stops, so the loop polls in steps of 0.1 seconds and
    // gives up after 100 of them; the count asserted below then reports a movie that never came.
    for (int round = 0; round < 100 && movies() == 0; ++round) settle(0.1);
    EXPECT_FALSE(manager().movieFileOutput()->isRecording());
    ASSERT_EQ(movies(), 1u);
    auto assets = manager().photoLibrary()->fetchAssets();
    EXPECT_NEAR(assets.objects().front()->duration, 1.0, 0.1);
}

// ---- flash and torch

TEST_F(CameraActions, TheFlashCyclesOffOnAutoAndIsSavedEvenWhenUnknown) {
    inMode(0);
    struct Case {
        std::int64_t before, after;
        const char* image;  // none: unchanged
    };
    // The known values run in a ring, 0 to 1 to 2 and back to 0. The value 7 lies outside it: it
    // keeps its number and its image, yet the press still saves the settings once.
    for (Case c : {Case{0, 1, "flashOn"}, Case{1, 2, "flashAuto"}, Case{2, 0, "flashOff"}, Case{7, 7, nullptr}}) {
        SCOPED_TRACE(c.before);
        S::defaultSettings.selectedFlashModeId = c.before;
        // The button starts with an image that no flash state uses, so an unchanged background can
        // be told from one that was set again.
        screen->flashButton->setBackgroundImage(ui::Image::named("torchOn"), ui::ControlStates::normal);
        foundation::ConsoleCapture console;
        screen->flashButtonAction(nullptr);
        EXPECT_EQ(S::defaultSettings.selectedFlashModeId.get(), c.after);
        EXPECT_EQ(background(screen->flashButton.get()), c.image ? c.image : "torchOn");
        EXPECT_EQ(console.count("defaultSettings saved"), 1u);
    }
}

TEST_F(CameraActions, TheTorchLightsTheCameraAndIsNeverSaved) {
    inMode(0);
    foundation::ConsoleCapture console;
    screen->torchButtonAction(nullptr);
    // The torch is switched on the session queue, so the empty sync has to come before the device
    // is read.
    manager().sessionQueue().sync([] {});
    EXPECT_EQ(S::runTimeValues.torchState.get(), 1);
    EXPECT_EQ(device().torchMode(), capture::TorchMode::on);
    EXPECT_EQ(background(screen->torchButton.get()), "torchOn");
    screen->torchButtonAction(nullptr);
    manager().sessionQueue().sync([] {});
    EXPECT_EQ(S::runTimeValues.torchState.get(), 0);
    EXPECT_EQ(device().torchMode(), capture::TorchMode::off);
    EXPECT_EQ(background(screen->torchButton.get()), "torchOff");
    EXPECT_EQ(console.count("defaultSettings saved"), 0u);

    S::runTimeValues.torchState = 5;  // not a torch state: the button does nothing
    screen->torchButtonAction(nullptr);
    manager().sessionQueue().sync([] {});
    EXPECT_EQ(S::runTimeValues.torchState.get(), 5);
    EXPECT_EQ(device().torchMode(), capture::TorchMode::off);
}

// ---- front and back

struct SwitchCase {
    const char* name;
    // Edits a copy of the current device profile, which the test then installs.
    std::function<void(foundation::DeviceProfile&)> phone;
    int mode;
    std::int64_t codeBefore;
    std::int64_t codeAfter;
    std::optional<std::pair<DeviceType, DevicePosition>> camera;  // none: the camera stays
    // A switch that succeeds to an ordinary camera must clear the flag, while a failed one leaves
    // it as it was, which is why the failing rows expect true.
    bool trueDepthFront;  // after; the switch starts from the depth front camera's flag set
    bool mirrored;
    const char* message;  // the last error shown, if any
    bool blurStays;
};

class FrontBackSwitch : public CameraActions, public ::testing::WithParamInterface<SwitchCase> {};

TEST_P(FrontBackSwitch, EndsOnTheCameraThePhoneHas) {
    const SwitchCase& c = GetParam();
    // The profile is installed and the devices rebuilt before the screen is shown, so the screen
    // finds only the cameras of this phone.
    auto profile = foundation::deviceProfile();
    c.phone(profile);
    foundation::setDeviceProfile(profile);
    capture::resetDevices();
    inMode(c.mode);
    const auto cameraBefore = std::pair{device().deviceType(), device().position()};
    S::runTimeValues.currentCameraCode = c.codeBefore;
    S::runTimeValues.isFrontCameraSelected = true;
    // Code 9 is the one the table pairs with the front cameras, so the preview starts mirrored
    // exactly when the switch starts from there.
    screen->previewMetalView->setMirroring(c.codeBefore == 9);
    screen->blurView->setAlpha(0);
    screen->switchFrontBackCamera();
    settle();
    EXPECT_EQ(S::runTimeValues.currentCameraCode.get(), c.codeAfter);
    const auto camera = std::pair{device().deviceType(), device().position()};
    // A row without a camera expects the type and position read before the switch, so a failure
    // must leave the old camera connected.
    EXPECT_EQ(camera, c.camera.value_or(cameraBefore));
    EXPECT_EQ(S::runTimeValues.isFrontCameraSelected.get(), c.trueDepthFront);
    EXPECT_EQ(screen->previewMetalView->mirroring(), c.mirrored);
    // Rows without a message leave the label unchecked. The others accept the message anywhere in
    // its text.
    if (c.message) {
        EXPECT_NE(errorText().find(text(c.message)), std::string::npos) << errorText();
    }
    EXPECT_EQ(screen->blurView->alpha(), c.blurStays ? 1 : 0);
}

void anyPhone(foundation::DeviceProfile&) {}
// The telephoto camera stays, so the dual camera can still stand in: the row with this phone goes
// from code 9 to 4 and shows the dual-wide error on the way.
void noDualWide(foundation::DeviceProfile& p) { p.hasUltraWideCamera = false; }
void singleCamera(foundation::DeviceProfile& p) {
    p.hasUltraWideCamera = p.hasTelephotoCamera = p.hasLiDAR = p.hasTrueDepth = false;
}
// The depth camera is cleared as well, since it is also a front camera.
void noFrontCamera(foundation::DeviceProfile& p) { p.hasFrontCamera = p.hasTrueDepth = false; }

constexpr auto back = DevicePosition::back;
constexpr auto front = DevicePosition::front;

// Each row gives one switch, and its first field becomes the test's name, so names must be unique
// and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    CameraActions, FrontBackSwitch,
    ::testing::Values(
        SwitchCase{"E_toTheFront", anyPhone, 0, 0, 9, std::pair{DeviceType::builtInWideAngleCamera, front}, false,
                   true, nullptr, false},
        SwitchCase{"C_toTheBack", anyPhone, 0, 9, 0, std::pair{DeviceType::builtInWideAngleCamera, back}, false,
                   false, nullptr, false},
        SwitchCase{"D_toTheDepthFront", anyPhone, 3, 6, 9, std::pair{DeviceType::builtInTrueDepthCamera, front},
                   true, true, nullptr, false},
        SwitchCase{"A_toTheDualWide", anyPhone, 10, 9, 6, std::pair{DeviceType::builtInDualWideCamera, back},
                   false, false, nullptr, false},
        SwitchCase{"B_afterADualWideFailure", noDualWide, 3, 9, 4,
                   std::pair{DeviceType::builtInDualCamera, back}, false, false, "cannotconnectDualWideCamera", false},
        SwitchCase{"B_fails", singleCamera, 3, 9, 9, std::nullopt, true, true, "cannotconnectDualCameraWarning",
                   true},
        SwitchCase{"D_fails", singleCamera, 3, 6, 6, std::nullopt, true, false,
                   "cannotconnectTrueDepthCameraWarning", true},
        SwitchCase{"E_failsKeepsTheBackCamera", noFrontCamera, 0, 0, 0, std::nullopt, true, false, nullptr,
                   false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CameraActions, ASwitchResetsZoomClosesThePanelsAndClearsTheLensAdapter) {
    inMode(0);
    S::runTimeValues.isDepthOfFieldOn = true;
    S::runTimeValues.isFrontCameraSelected = true;
    // The orientation is turned away from portrait by hand, so that the check after the press
    // shows it was reset.
    manager().videoDataOutput()->connections().front()->setVideoOrientation(capture::VideoOrientation::portraitUpsideDown);
    screen->setModeToolsHeight(94);
    screen->ifFocusPanelActive = true;
    quorin::currentZoomFactor = 3;
    screen->fronCamerButtonAction(nullptr);
    // The lens adapter goes before the camera is asked for.
    EXPECT_FALSE(S::runTimeValues.isDepthOfFieldOn.get());
    EXPECT_EQ(manager().videoDataOutput()->connections().front()->videoOrientation(),
              capture::VideoOrientation::portrait);
    settle();
    EXPECT_EQ(quorin::currentZoomFactor.load(), 1);
    EXPECT_EQ(modeTools(), 0);
    EXPECT_FALSE(screen->ifFocusPanelActive);
    EXPECT_FALSE(S::runTimeValues.isFrontCameraSelected.get());
}

TEST_F(CameraActions, InDualVideoTheCameraButtonOnlySwapsTheWindows) {
    inMode(7);
    const auto before = screen->dualVideo().pipDevicePosition();
    const auto camera = std::pair{device().deviceType(), device().position()};
    screen->blurView->setAlpha(0);
    screen->fronCamerButtonAction(nullptr);
    settle();
    EXPECT_NE(screen->dualVideo().pipDevicePosition(), before);
    EXPECT_EQ(screen->blurView->alpha(), 0);
    // The extra parentheses keep the macro from splitting the braced pair at its comma.
    EXPECT_EQ((std::pair{device().deviceType(), device().position()}), camera);
}

// ---- the mode-tool buttons

TEST_F(CameraActions, EachModeOpensItsToolAtItsHeightWithTheOptOutOnlyOnOpening) {
    struct Case {
        int mode;
        int tag;
        std::int64_t hdrManual;
        double height;
    };
    // Mode 4 appears twice because its height depends on the manual setting: 90 with it and 140
    // without.
    for (Case c : {Case{1, 1, 0, 94}, Case{2, 1, 0, 47}, Case{3, 1, 0, 94}, Case{4, 1, 1, 90}, Case{4, 1, 0, 140},
                   Case{5, 0, 0, 47}, Case{6, 1, 0, 94}, Case{7, 1, 0, 94}, Case{8, 2, 0, 47}, Case{9, 1, 0, 47},
                   Case{10, 1, 0, 94}, Case{11, 1, 0, 94}}) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " manual " << c.hdrManual);
        S::defaultSettings.isHDRManual = c.hdrManual;
        inMode(c.mode);
        // Only tag 0 selects the second button; 1 and 2 both select the first.
        ui::Button& button = c.tag == 0 ? *screen->nsRulerButton2 : *screen->nsRulerButton1;
        if (c.tag == 0) {
            ASSERT_EQ(button.tag(), 0);
        }
        screen->setModeToolsHeight(0);
        // The message is hidden before each press, so finding it visible after opening, or hidden
        // after closing, is the result of that press alone.
        screen->doNotShowThisMessageAgain->setHidden(true);
        screen->ndRulerButtonAction(&button);
        clock.advance(0.6);
        EXPECT_EQ(modeTools(), c.height);
        EXPECT_EQ(screen->exposurePanelBottom->constant(), 2);
        EXPECT_EQ(screen->doNotShowThisMessageAgain->isHidden(), c.mode == 11) << "Live Photo has no message";
        screen->doNotShowThisMessageAgain->setHidden(true);
        screen->ndRulerButtonAction(&button);
        clock.advance(0.6);
        EXPECT_EQ(modeTools(), 0);
        EXPECT_EQ(screen->exposurePanelBottom->constant(), 0);
        EXPECT_TRUE(screen->doNotShowThisMessageAgain->isHidden()) << "closing shows no message";
        window.reset();
        nav.reset();
    }
}

TEST_F(CameraActions, TheModeToolShowsTheModesToolSetAndTheInfoText) {
    S::defaultSettings.isInfoOn = true;
    inMode(8);
    screen->ndRulerButtonAction(screen->nsRulerButton1.get());
    clock.advance(0.6);
    EXPECT_EQ(screen->modeTools->slowMotionView->alpha(), 1);
    EXPECT_EQ(screen->modeTools->NDFrameView->alpha(), 0);
    EXPECT_EQ(screen->infoLabel->text(), text("slowMotionFramerateRuler"));
}

TEST_F(CameraActions, PhotoAndVideoRulerButtonsNeverOpenThePanel) {
    // Video is tried only with nsRulerButton1, since its other button does open the panel, as the
    // test above shows.
    for (auto [mode, tag] : {std::pair{0, 0}, std::pair{0, 1}, std::pair{5, 1}}) {
        SCOPED_TRACE(testing::Message() << mode << " " << tag);
        inMode(mode);
        screen->setModeToolsHeight(0);
        ui::Button& button = tag == 0 ? *screen->nsRulerButton2 : *screen->nsRulerButton1;
        const bool hdrBefore = screen->hdrVideoMode;
        screen->ndRulerButtonAction(&button);
        clock.advance(0.6);
        EXPECT_EQ(modeTools(), 0);
        if (mode == 5) {
            EXPECT_NE(screen->hdrVideoMode, hdrBefore) << "video's other button toggles HDR video";
        }
        settle();
        window.reset();
        nav.reset();
    }
}

TEST_F(CameraActions, TheHDRToolSpansTheCamerasISORangeInHundreds) {
    S::defaultSettings.isHDRManual = 1;
    inMode(4);
    screen->currentIso = 400;
    screen->ndRulerButtonAction(screen->nsRulerButton1.get());
    clock.advance(0.6);
    const auto format = device().activeFormat();
    ASSERT_TRUE(format);
    auto& iso = *screen->modeTools->hdrISOList;
    ASSERT_FALSE(iso.valuesArray.empty());
    EXPECT_FLOAT_EQ(iso.valuesArray.front(), format->minISO + 100);
    EXPECT_FLOAT_EQ(iso.valuesArray[1] - iso.valuesArray[0], 100);
    // The list starts 100 above the lowest ISO and stops at or below the width of the range. A
    // format from 50 to 3000 would start at 150, go on to 250, and end no higher than 2950.
    EXPECT_LE(iso.valuesArray.back(), format->maxISO - format->minISO);
}

// ---- the library

TEST_F(CameraActions, TheGalleryStacksTheAlbumsAndTheGridOverTheCameraScreen) {
    inMode(0);
    // Lowered first, so that finding it raised proves the gallery action did it.
    screen->isFirstOpen = false;
    screen->galleryButtonAction(nullptr);
    EXPECT_TRUE(screen->isFirstOpen) << "the volume shutter sits out the return";
    EXPECT_EQ(nav->viewControllers().size(), 1u) << "the stack changes on the next turn of the main queue";
    clock.drain();
    clock.advance(ui::ViewController::transitionDuration);
    const auto& stack = nav->viewControllers();
    ASSERT_EQ(stack.size(), 3u);
    EXPECT_EQ(stack[0].get(), screen.get());
    EXPECT_TRUE(dynamic_cast<quorin::VelmoraAlbums*>(stack[1].get()));
    EXPECT_TRUE(dynamic_cast<quorin::VelmoraLite*>(stack[2].get()));
}

// ---- thermal state

TEST_F(CameraActions, TheThermalStateColoursTheStatusStrip) {
    using T = foundation::ThermalState;
    inMode(0);
    struct Case {
        T state;
        const char* text;
        ui::Color background, label;
    };
    const auto black = ui::Color::black(), grey = ui::Color::lightGray(), white = ui::Color::white();
    // Only critical turns the strip red. Serious and nominal share both colours, so the state's
    // text is what tells them apart.
    for (Case c : {Case{T::critical, "CRITICAL", ui::Color::redColor(), white}, Case{T::fair, "FAIR", black, white},
                   Case{T::serious, "SERIOUS", black, grey}, Case{T::nominal, "NOMINAL", black, grey}}) {
        SCOPED_TRACE(c.text);
        ui::ProcessInfo::shared().setThermalState(c.state);
        // The notice is handled on the main queue, so the queue is drained before the strip is
        // read.
        clock.drain();
        EXPECT_EQ(S::runTimeValues.thermalStateText.get(), c.text);
        EXPECT_EQ(screen->statusViewBG->backgroundColor(), c.background);
        EXPECT_EQ(screen->statusTimeLabel->textColor(), c.label);
        EXPECT_EQ(screen->statusInfoLabel->textColor(), c.label);
    }
}

TEST_F(CameraActions, AThermalNoticeFromAnotherObjectOrOfAnUnknownStateChangesNothing) {
    inMode(0);
    ui::ProcessInfo::shared().setThermalState(foundation::ThermalState::critical);
    clock.drain();
    // Its address serves only as a sender that is not the shared ProcessInfo.
    int other = 0;
    foundation::DeviceProfile profile = foundation::deviceProfile();
    // The profile now says fair while the strip still says critical, so a handler that took the
    // foreign notice and read the state again would change the text and fail the test.
    profile.thermalState = foundation::ThermalState::fair;
    foundation::setDeviceProfile(profile);
    dispatch::NotificationCenter::defaultCenter().post(ui::ProcessInfo::thermalStateDidChangeNotification, &other);
    clock.drain();
    EXPECT_EQ(S::runTimeValues.thermalStateText.get(), "CRITICAL");
    // The second half bypasses the notification and passes a value outside the known states
    // directly; text and colour must both stay at critical.
    screen->showThermalState(static_cast<foundation::ThermalState>(9));
    EXPECT_EQ(S::runTimeValues.thermalStateText.get(), "CRITICAL");
    EXPECT_EQ(screen->statusViewBG->backgroundColor(), ui::Color::redColor());
}

}  // namespace

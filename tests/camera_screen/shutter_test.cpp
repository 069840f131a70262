// The shutter on the simulated camera: the RAW zoom guard, the self-timer's
// countdown with its torch blink, continuous shooting, the HDR hold-still
// text and what a countdown ends with in the other modes. The screen's
// session is stopped (no frames); photo requests still reach the capture
// manager, which prints one line for each.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <future>
#include <limits>
#include <string>

#include "app/core/localization_tool.h"
#include "app/core/view_helpers.h"
#include "platform/foundation/console.h"
#include "platform/media/audio_session.h"
#include "platform/ui/alert_controller.h"
#include "platform/ui/hardware_buttons.h"
#include "platform/ui/short_lived_presentations.h"
#include "platform/ui/renderer.h"
#include "platform/ui/touch_driver.h"
#include "platform/watch/watch_session.h"
#include "app/core/work_ledger.h"
#include "camera_screen/nd_exposure_controller.h"
#include "camera_screen/settings_menu_controller.h"
#include "camera_screen/shutter_controller.h"
#include "tests/camera_screen/shown_camera_screen.h"

namespace {

namespace S = quorin::MainSettings;
using quorin::MainView;

using testcamera::kRequestLine;

using testcamera::background;

// Holds a queue until it goes out of scope: work sent after it waits.
class SessionGate {
public:
    explicit SessionGate(dispatch::Queue& queue) : queue_(queue) {
        queue_.async([opened = opened_] { opened.wait(); });
    }
    ~SessionGate() {
        open_.set_value();
        queue_.sync([] {});
    }

private:
    dispatch::Queue& queue_;
    std::promise<void> open_;
    std::shared_future<void> opened_ = open_.get_future().share();
};

class Shutter : public testcamera::ShownCameraScreen {
protected:
    void SetUp() override {
        S::defaultSettings.isHelpOn = false;
        S::defaultSettings.isLedBlinkIsOn = false;
        watch::Session::defaultSession().resetForTesting();
    }
    void TearDown() override { watch::Session::defaultSession().resetForTesting(); }
    ~Shutter() override { finishCaptures(); }
    // The photo requests made so far run to their end (their processing
    // steps the clock).
    void finishCaptures() {
        if (!screen) return;
        clock.advance(3.0);
        screen->cameraFeedManager().waitForPhotoCaptures();
        clock.drain();
    }
    std::shared_ptr<MainView> inMode(int tag) {
        S::defaultSettings.quorinModeTag = tag;
        return showStill();
    }
    std::size_t requests() const { return console.count(kRequestLine); }
    capture::CaptureDevice& device() { return *screen->activeVideoDevice(); }
    bool torchOn() { return device().torchMode() == capture::TorchMode::on; }
    // The controls a countdown locks (the mode button is never left usable).
    bool locked() const { return !screen->modeSlectionButton->isUserInteractionEnabled(); }
    std::string label() const { return screen->selfTimerLabel->text().value_or(""); }
    std::string notice() const { return screen->helperLabel->text().value_or(""); }
    void zoomTo(double factor) {
        ASSERT_TRUE(device().lockForConfiguration() == std::nullopt);
        ASSERT_FALSE(device().setVideoZoomFactor(factor));
        device().unlockForConfiguration();
    }
    void tap(const ui::View& control) { ui::TouchDriver(*window).tap(control); }
    // Arms the self-timer with `seconds` through the timer button.
    void arm(float seconds, int type = 0) {
        S::defaultSettings.selectedSelfTimerValue = seconds;
        S::defaultSettings.selectedSelfTimerId = type;
        screen->timerButton->sendActions(ui::ControlEvent::touchUpInside);
        ASSERT_TRUE(screen->shutter().isSelfTimerOn());
    }

    foundation::ConsoleCapture console;
};

TEST_F(Shutter, BayerRawAtAZoomResetsTheZoomAndWarnsThenTheNextPressCaptures) {
    const std::string warning = quorin::localizedText("bayerRawZoomNotSupportWarning");
    ASSERT_FALSE(warning.empty());
    for (int format : {3, 4, 5}) {
        SCOPED_TRACE(format);
        S::defaultSettings.selectedFileFormatId = format;
        inMode(0);
        ASSERT_TRUE(device().lockForConfiguration() == std::nullopt);
        ASSERT_FALSE(device().setVideoZoomFactor(2.0));
        device().unlockForConfiguration();
        console.clear();

        screen->shutter().handleShutterWithTimer();
        clock.advance(2.0);
        if (format == 5) {
            EXPECT_EQ(requests(), 1u) << "ProRAW keeps its zoom";
            EXPECT_EQ(device().videoZoomFactor(), 2.0);
            EXPECT_EQ(notice().find(warning), std::string::npos);
        } else {
            EXPECT_EQ(requests(), 0u);
            EXPECT_EQ(device().videoZoomFactor(), 1.0);
            EXPECT_NE(notice().find(warning), std::string::npos);
            screen->shutter().handleShutterWithTimer();
            clock.advance(2.0);
            EXPECT_EQ(requests(), 1u);
        }
        finishCaptures();
    }
}

// The guard holds where the still would be a Bayer RAW: the photo modes,
// HDR's single frames and the movie modes whose stills follow the photo
// format (the watch's shutter). Stills beside a video or a sound recording,
// Live Photo, depth photo and the HDR bracket take their own formats at the
// zoom the user chose. Where the shutter button starts a recording, the
// refusal does not send the user to it.
TEST_F(Shutter, TheRawZoomGuardHoldsOnlyWhereTheStillWouldBeBayerRaw) {
    enum class Press { shutter, stillButton, watch };
    struct Case {
        int mode, hdrManual, format;
        Press press;
        bool refused;
        const char* warningKey = "bayerRawZoomNotSupportWarning";
    };
    const char* const recordingModeWarning = "bayerRawZoomRecordingModeWarning";
    const Case cases[] = {
        {5, 0, 3, Press::stillButton, false}, {5, 0, 4, Press::stillButton, false}, {12, 0, 3, Press::stillButton, false},
        {12, 0, 4, Press::stillButton, false}, {11, 0, 3, Press::shutter, false},   {3, 0, 4, Press::shutter, false},
        {4, 0, 3, Press::shutter, false},      {4, 1, 3, Press::shutter, true},     {2, 0, 4, Press::shutter, true},
        {8, 0, 3, Press::watch, true, recordingModeWarning},
        {9, 0, 4, Press::watch, true, recordingModeWarning},
        {6, 0, 3, Press::watch, true, recordingModeWarning},
    };
    const std::string pressAgain = quorin::localizedText("bayerRawZoomNotSupportWarning");
    ASSERT_NE(quorin::localizedText(recordingModeWarning), pressAgain);
    for (const Case& c : cases) {
        const std::string warning = quorin::localizedText(c.warningKey);
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " HDR " << c.hdrManual << " format " << c.format);
        S::defaultSettings.selectedFileFormatId = c.format;
        S::defaultSettings.isHDRManual = c.hdrManual;
        inMode(c.mode);
        zoomTo(2.0);
        console.clear();
        screen->helperLabel->setText("");
        switch (c.press) {
            case Press::shutter: tap(*screen->shutterButton); break;
            case Press::stillButton: tap(*screen->multiPurposeButton); break;
            case Press::watch: watch::TestPeer::shared().sendMessage({{"shutterAction", 1}}, [](const watch::Message&) {});
        }
        clock.advance(2.0);
        EXPECT_EQ(requests(), c.refused ? 0u : 1u);
        EXPECT_EQ(device().videoZoomFactor(), c.refused ? 1.0 : 2.0);
        EXPECT_EQ(notice().find(warning) != std::string::npos, c.refused) << notice();
        if (warning != pressAgain) {
            EXPECT_EQ(notice().find(pressAgain), std::string::npos) << notice();
        }
        finishCaptures();
    }
}

// The pinch and the automatic camera's zoom presets answer as the shutter
// does: they zoom wherever the still is never a Bayer RAW (a sound or Live
// Photo still, depth, the HDR bracket, a camera without Bayer RAW, whose
// photo falls back to JPEG) and in the video modes, whose zoom frames the
// movie; elsewhere they refuse and say why. The pro phone's automatic camera
// is a multi-lens one, without Bayer RAW; the single-lens phone's is its
// wide camera, with it.
TEST_F(Shutter, WithRawChosenAPinchOrAZoomPresetZoomsWhereTheStillIsNeverBayerRaw) {
    struct Case {
        int mode, hdrManual;
        bool zooms;
    };
    const Case cases[] = {{12, 0, true}, {11, 0, true}, {3, 0, true}, {4, 0, true}, {4, 2, true},
                          {5, 0, true},  {8, 0, true},  {0, 0, false}, {4, 1, false}, {2, 0, false}};
    const std::string refusal = quorin::localizedText("bayerRawZoomError");
    S::defaultSettings.isInfoOn = true;
    struct Way {
        const char* name;
        const char* phone;
        bool manualCamera;
        bool bayerRaw;  // the camera gives it
        std::function<void()> zoom;
    };
    const Way ways[] = {
        {"pinch", "pro", true, true,
         [&] { ui::TouchDriver(*window).pinch(ui::TouchDriver::centreInWindow(*screen->previewContainer), 100, 200, 8); }},
        {"preset", "pro", false, false, [&] { screen->exposurePanel->selectZoomPreset(1); }},
        {"preset", "single", false, true, [&] { screen->exposurePanel->selectZoomPreset(1); }},
    };
    for (const Case& c : cases)
        for (const Way& way : ways) {
            // A preset zooms only on the automatic camera, which takes the HDR
            // bracket without a manual setting; in depth photo mode it chooses
            // a camera, not a zoom.
            if (!way.manualCamera && (c.mode == 3 || c.hdrManual != 0)) continue;
            foundation::setDeviceProfile(way.phone);
            capture::resetDevices();
            S::defaultSettings.isCameraManual = way.manualCamera;
            SCOPED_TRACE(testing::Message() << "mode " << c.mode << " HDR " << c.hdrManual << " " << way.name << " on "
                                            << way.phone);
            S::defaultSettings.selectedFileFormatId = 3;
            S::defaultSettings.isHDRManual = c.hdrManual;
            inMode(c.mode);
            // The mode's own start-up work (its session set-up and messages) ends first.
            finishCaptures();
            manager().sessionQueue().sync([] {});
            zoomTo(1.0);
            clock.advance(1.0);
            screen->infoLabel->setText("");
            way.zoom();
            clock.advance(1.0);
            const auto state = testing::Message() << "mode " << S::defaultSettings.quorinModeTag.get() << " HDR "
                                                  << S::defaultSettings.isHDRManual.get() << " format "
                                                  << S::defaultSettings.selectedFileFormatId.get() << " manual "
                                                  << S::defaultSettings.isCameraManual.get();
            const bool zooms = c.zooms || !way.bayerRaw;
            EXPECT_EQ(device().videoZoomFactor() > 1.0, zooms) << state;
            EXPECT_EQ(screen->infoLabel->text().value_or("") == refusal, !zooms)
                << screen->infoLabel->text().value_or("") << " " << state;
            finishCaptures();
        }
}

TEST_F(Shutter, TheVolumeKeysShootWhenTheirSettingIsOnAndTheScreenIsSettled) {
    media::AudioSession::shared().setOutputVolume(0.5f);
    auto& keys = ui::HardwareButtons::shared();
    for (bool on : {false, true}) {
        SCOPED_TRACE(on);
        S::defaultSettings.isVolumeButtonShutterOn = on;
        inMode(0);
        screen->isVolumeShutterActive = false;
        console.clear();
        // The first four presses after the screen came only count down.
        for (int i = 0; i < 4; ++i) keys.press(i % 2 ? ui::HardwareButton::volumeDown : ui::HardwareButton::volumeUp);
        clock.advance(2.0);
        EXPECT_EQ(requests(), 0u);
        keys.press(ui::HardwareButton::volumeDown);
        clock.advance(2.0);
        EXPECT_EQ(requests(), on ? 1u : 0u) << "a key press is a shutter press";
        finishCaptures();
    }
}

// A volume-key shot that is refused (RAW at a zoom) or fails (no camera
// to take it with) ends there: the next key press shoots again.
TEST_F(Shutter, ARefusedOrFailedVolumeKeyShotLetsTheNextKeyShoot) {
    media::AudioSession::shared().setOutputVolume(0.5f);
    auto& keys = ui::HardwareButtons::shared();
    S::defaultSettings.isVolumeButtonShutterOn = true;
    for (bool refused : {true, false}) {
        SCOPED_TRACE(refused ? "refused" : "failed");
        if (refused) {
            S::defaultSettings.selectedFileFormatId = 3;
            inMode(0);
        } else {
            capture::setAuthorizationStatus(capture::MediaType::video, capture::AuthorizationStatus::denied);
            inMode(0);
            capture::setAuthorizationStatus(capture::MediaType::video, capture::AuthorizationStatus::authorized);
        }
        screen->isFirstOpen = false;
        screen->isVolumeShutterActive = false;
        for (int shot = 0; shot < 2; ++shot) {
            SCOPED_TRACE(shot);
            if (refused) {
                ASSERT_TRUE(device().lockForConfiguration() == std::nullopt);
                ASSERT_FALSE(device().setVideoZoomFactor(2.0));
                device().unlockForConfiguration();
            }
            screen->helperLabel->setText("");
            keys.press(ui::HardwareButton::volumeDown);
            clock.advance(2.0);
            EXPECT_NE(notice(), "") << "the key's shot was tried";
            EXPECT_FALSE(screen->isVolumeShutterActive);
        }
        EXPECT_EQ(requests(), 0u);
        finishCaptures();
        S::defaultSettings.selectedFileFormatId = 0;
    }
}

TEST_F(Shutter, AOneSecondTimerShowsOneThenTakesThePhotoAndGivesTheShutterBack) {
    inMode(0);
    arm(1);
    EXPECT_EQ(background(screen->timerButton.get()), "timerOn");
    screen->shutter().handleShutterWithTimer();
    EXPECT_EQ(label(), "1");
    EXPECT_EQ(screen->selfTimerLabel->font().pointSize, 150);
    EXPECT_EQ(background(screen->shutterButton.get()), "shutterButtonVideoStop");
    EXPECT_TRUE(locked());
    EXPECT_TRUE(screen->shutterButton->isUserInteractionEnabled()) << "a second press cancels";
    clock.advance(0.75);
    EXPECT_EQ(requests(), 0u);
    clock.advance(0.25);
    EXPECT_EQ(requests(), 1u);
    EXPECT_EQ(label(), "");
    EXPECT_EQ(background(screen->shutterButton.get()), "shutterButton");
    EXPECT_FALSE(screen->shutter().isSelfTimerRunning());
    EXPECT_FALSE(locked());
    clock.advance(3.0);
    EXPECT_EQ(requests(), 1u) << "one countdown, one photo";
}

TEST_F(Shutter, TheLedBlinksHalfASecondOnEachTickAndIsOffBeforeTheCapture) {
    S::defaultSettings.isLedBlinkIsOn = true;
    inMode(0);
    ASSERT_TRUE(device().hasTorch());
    arm(3);
    screen->shutter().handleShutterWithTimer();
    for (int tick = 1; tick <= 2; ++tick) {
        SCOPED_TRACE(tick);
        clock.advance(tick == 1 ? 1.0 : 0.5);
        EXPECT_EQ(label(), std::to_string(3 - tick));
        EXPECT_TRUE(torchOn());
        clock.advance(0.25);
        EXPECT_TRUE(torchOn());
        clock.advance(0.25);
        EXPECT_FALSE(torchOn());
    }
    clock.advance(0.5);
    EXPECT_EQ(requests(), 1u);
    EXPECT_FALSE(torchOn()) << "the last tick's flash is put out before the photo";
}

TEST_F(Shutter, ContinuousShootingTakesAPhotoEveryCountdownUntilAPressStopsIt) {
    S::defaultSettings.isLedBlinkIsOn = true;
    inMode(0);
    arm(3, 1);
    EXPECT_EQ(background(screen->timerButton.get()), "continiousModeIconOn");
    screen->shutter().handleShutterWithTimer();
    for (int photo = 1; photo <= 3; ++photo) {
        SCOPED_TRACE(photo);
        clock.advance(2.5);
        EXPECT_EQ(requests(), std::size_t(photo - 1));
        clock.advance(0.5);
        EXPECT_EQ(requests(), std::size_t(photo));
        EXPECT_EQ(label(), "3") << "the next countdown starts with the capture";
        EXPECT_TRUE(screen->shutter().isSelfTimerRunning());
        EXPECT_FALSE(locked()) << "the capture frees the controls";
    }
    clock.advance(1.0);
    EXPECT_TRUE(torchOn());
    screen->shutter().handleShutterWithTimer();
    EXPECT_FALSE(torchOn());
    EXPECT_EQ(label(), "");
    EXPECT_FALSE(screen->shutter().isSelfTimerRunning());
    EXPECT_EQ(background(screen->shutterButton.get()), "shutterButton");
    clock.advance(9.0);
    EXPECT_EQ(requests(), 3u);
}

// The series belongs to the camera screen: going to the library ends it
// (no photos or torch blinks while the library shows), and back on the
// camera nothing of it is left to end.
TEST_F(Shutter, LeavingForTheLibraryEndsAContinuousSeries) {
    S::defaultSettings.isLedBlinkIsOn = true;
    inMode(0);
    arm(3, 1);
    ui::TouchDriver fingers(*window);
    fingers.tap(*screen->shutterButton);
    clock.advance(3.0);
    ASSERT_EQ(requests(), 1u);
    ASSERT_TRUE(screen->shutter().isSelfTimerRunning());

    fingers.tap(*screen->galleryButtonView);
    clock.drain();
    clock.advance(ui::ViewController::transitionDuration);
    ASSERT_NE(nav->topViewController(), screen.get()) << "the library shows";
    EXPECT_FALSE(screen->shutter().isSelfTimerRunning());
    EXPECT_FALSE(screen->shutter().isTicking());
    EXPECT_FALSE(torchOn());
    int blinks = 0;
    // Each blink lights the torch for half a second: a look every quarter sees it.
    for (int quarter = 0; quarter < 48; ++quarter) {
        clock.advance(0.25);
        blinks += torchOn();
    }
    EXPECT_EQ(blinks, 0) << "no torch blinks behind the library";
    EXPECT_EQ(requests(), 1u) << "no photos behind the library";

    nav->popToRootViewController(false);
    clock.drain();
    clock.advance(ui::ViewController::transitionDuration);
    ASSERT_EQ(nav->topViewController(), screen.get());
    EXPECT_FALSE(screen->shutter().isSelfTimerRunning());
    EXPECT_EQ(label(), "");
    EXPECT_EQ(background(screen->shutterButton.get()), "shutterButton");
    EXPECT_FALSE(locked());
    clock.advance(6.0);
    EXPECT_EQ(requests(), 1u);
}

// A mode switch or a new timer type ends a series under way: no photo of
// its own afterwards, the new shutter's image, the timer shown as it is.
TEST_F(Shutter, AModeSwitchOrANewTimerTypeEndsAContinuousSeries) {
    struct Case {
        const char* name;
        void (*end)(MainView&);
        const char* shutterImage;
    };
    const Case cases[] = {
        {"video mode", [](MainView& s) { s.videoModeButton->sendActions(ui::ControlEvent::touchUpInside); },
         "shutterButtonVideo"},
        {"HDR mode", [](MainView& s) { s.hdrButton->sendActions(ui::ControlEvent::touchUpInside); }, "shutterButton"},
        {"self-timer type",
         [](MainView& s) { s.seetingsSelfTimerButton->sendActions(ui::ControlEvent::touchUpInside); },
         "shutterButton"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        inMode(0);
        arm(3, 1);
        screen->shutter().handleShutterWithTimer();
        clock.advance(3.0);
        ASSERT_EQ(requests(), 1u);
        ASSERT_TRUE(screen->shutter().isSelfTimerRunning());

        c.end(*screen);
        settle(1.0);
        EXPECT_FALSE(screen->shutter().isSelfTimerRunning());
        EXPECT_FALSE(screen->shutter().isTicking());
        EXPECT_EQ(label(), "");
        EXPECT_EQ(background(screen->shutterButton.get()), c.shutterImage);
        EXPECT_FALSE(locked());
        clock.advance(9.0);
        EXPECT_EQ(requests(), 1u) << "no photo of the series after its end";
        finishCaptures();
        console.clear();
    }
}

TEST_F(Shutter, ContinuousShootingInHDROnlyWarns) {
    inMode(4);
    arm(3, 1);
    const std::string shutterBefore = background(screen->shutterButton.get());
    screen->shutter().handleShutterWithTimer();
    EXPECT_NE(notice().find(quorin::localizedText("continuousShootingHDRiWarning")), std::string::npos);
    EXPECT_EQ(label(), "");
    EXPECT_FALSE(screen->shutter().isSelfTimerRunning());
    EXPECT_EQ(background(screen->shutterButton.get()), shutterBefore);
    clock.advance(10.0);
    EXPECT_EQ(requests(), 0u);
}

TEST_F(Shutter, TheHDRCountdownEndsWithHoldStillAndKeepsTheScreenLockedUntilTheBracketIsDone) {
    inMode(4);
    arm(2);
    screen->shutter().handleShutterWithTimer();
    {
        // The camera has not answered the request yet: it waits behind this
        // gate on the session queue (the stopped session would otherwise
        // refuse it at once, and the refusal's message frees the screen
        // whenever it happens to reach the main queue).
        SessionGate gate(screen->cameraFeedManager().sessionQueue());
        clock.advance(2.0);
        EXPECT_EQ(requests(), 1u);
        EXPECT_EQ(label(), quorin::localizedText("holdStill"));
        EXPECT_EQ(screen->selfTimerLabel->font().pointSize, 55);
        EXPECT_FALSE(screen->shutter().isSelfTimerRunning());
        EXPECT_TRUE(locked());
        clock.advance(1.0);
        EXPECT_TRUE(locked());
        // The bracket's end, as the capture manager reports it.
        screen->didFinishTakingPhoto();
        EXPECT_FALSE(locked());
        EXPECT_EQ(label(), "");
    }
}

// Panorama and video start a countdown too, from the button that takes
// the photo there (the shutter; the still button beside the record button):
// the countdown locks the controls and shows the stop image on its button;
// its end takes the photo, frees the screen and gives back the image the
// countdown replaced, the record button untouched all along; a series
// there stops after one countdown. The panorama's frame asked for is held
// work: its mode menu stays shut until the panorama ends.
TEST_F(Shutter, ACountdownInPanoramaOrVideoEndsWithAPhotoAndTheScreenFree) {
    struct Case {
        int mode;
        int type;
    };
    for (auto [mode, type] : {Case{2, 0}, Case{5, 0}, Case{2, 1}, Case{5, 1}}) {
        SCOPED_TRACE(std::to_string(mode) + " type " + std::to_string(type));
        inMode(mode);
        console.clear();
        ui::Button& starter = mode == 2 ? *screen->shutterButton : *screen->multiPurposeButton;
        const std::string starterBefore = background(&starter);
        const std::string recordBefore = background(screen->shutterButton.get());
        arm(2, type);
        tap(starter);
        clock.drain();
        ASSERT_TRUE(screen->shutter().isSelfTimerRunning());
        EXPECT_TRUE(locked());
        EXPECT_EQ(label(), "2");
        EXPECT_EQ(background(&starter), mode == 2 ? "shutterButtonVideoStop" : "ndStopIcon");
        if (mode == 5) {
            EXPECT_EQ(background(screen->shutterButton.get()), recordBefore);
        }
        EXPECT_EQ(requests(), 0u);

        clock.advance(2.0);
        EXPECT_EQ(requests(), 1u) << "the photo taken";
        EXPECT_FALSE(screen->shutter().isSelfTimerRunning());
        EXPECT_FALSE(screen->shutter().isTicking());
        EXPECT_EQ(locked(), mode == 2) << "the mode menu beside the panorama's frame";
        EXPECT_TRUE(screen->menuButton->isUserInteractionEnabled());
        EXPECT_TRUE(screen->shutterButton->isUserInteractionEnabled());
        EXPECT_EQ(label(), "");
        EXPECT_EQ(background(&starter), starterBefore);
        EXPECT_EQ(testcamera::pixelsUnlikeBackground(starter, starterBefore.c_str()), 0) << "drawn as before";
        EXPECT_EQ(background(screen->shutterButton.get()), recordBefore);
        clock.advance(6.0);
        EXPECT_EQ(requests(), 1u);
        finishCaptures();
        screen->shutter().disarm();
    }
}

// A countdown's own button shows the stop image, stays usable under the
// lock and cancels it: the shutter where it takes the photo, the still
// button where the shutter records (video, sound), whose record button
// keeps showing what it does. Where only the watch takes photos (slow
// motion, time-lapse) no button changes and the watch's shutter cancels.
TEST_F(Shutter, ACountdownShowsStopOnTheButtonThatStartedItWhichCancelsIt) {
    enum class Starter { shutter, stillButton, watch };
    struct Case {
        int mode;
        Starter starter;
    };
    const Case cases[] = {{0, Starter::shutter},     {2, Starter::shutter},     {3, Starter::shutter},
                          {4, Starter::shutter},     {11, Starter::shutter},    {5, Starter::stillButton},
                          {12, Starter::stillButton}, {8, Starter::watch},      {9, Starter::watch}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        inMode(c.mode);
        ui::Button& still = *screen->multiPurposeButton;
        ui::Button* button = c.starter == Starter::shutter       ? screen->shutterButton.get()
                             : c.starter == Starter::stillButton ? &still
                                                                 : nullptr;
        auto press = [&] {
            if (button) tap(*button);
            else watch::TestPeer::shared().sendMessage({{"shutterAction", 1}}, [](const watch::Message&) {});
            clock.drain();
        };
        const std::string shutterBefore = background(screen->shutterButton.get());
        const std::string stillBefore = background(&still);
        arm(3);
        console.clear();
        press();
        ASSERT_TRUE(screen->shutter().isSelfTimerRunning());
        EXPECT_EQ(label(), "3");
        EXPECT_TRUE(locked());
        EXPECT_EQ(background(screen->shutterButton.get()),
                  c.starter == Starter::shutter ? "shutterButtonVideoStop" : shutterBefore);
        EXPECT_EQ(background(&still), c.starter == Starter::stillButton ? "ndStopIcon" : stillBefore);
        if (button) {
            EXPECT_TRUE(button->isUserInteractionEnabled());
        }

        clock.advance(1.0);
        press();
        EXPECT_FALSE(screen->shutter().isSelfTimerRunning());
        EXPECT_FALSE(screen->shutter().isTicking());
        EXPECT_EQ(label(), "");
        EXPECT_FALSE(locked());
        EXPECT_EQ(background(screen->shutterButton.get()), shutterBefore);
        EXPECT_EQ(background(&still), stillBefore);
        clock.advance(5.0);
        EXPECT_EQ(requests(), 0u) << "cancelled";
        screen->shutter().disarm();
    }
}

// Sound mode: a recording started during the still button's countdown
// shows its stop image on the record button, the countdown stays
// cancellable, and its end asks for no sound photo (whose page would record
// over the take) and leaves the recording's look and its whole lock.
TEST_F(Shutter, ASoundRecordingStartedDuringACountdownKeepsItsLook) {
    auto& audio = media::AudioSession::shared();
    audio.reset();
    audio.setRecordPermissionAnswer(true);
    inMode(12);
    arm(2);
    tap(*screen->multiPurposeButton);
    ASSERT_TRUE(screen->shutter().isSelfTimerRunning());
    ASSERT_EQ(background(screen->shutterButton.get()), "shutterButtonAudio");
    tap(*screen->shutterButton);
    clock.advance(0.5);
    ASSERT_TRUE(screen->isRecordLookShown());
    EXPECT_EQ(background(screen->shutterButton.get()), "shutterButtonVideoStop");
    EXPECT_TRUE(screen->multiPurposeButton->isUserInteractionEnabled()) << "the countdown can still be cancelled";
    {
        // A photo asked for would wait behind the session's gate.
        SessionGate gate(screen->cameraFeedManager().sessionQueue());
        clock.advance(1.5);
        EXPECT_EQ(requests(), 0u) << "a sound photo asked for during the take";
        EXPECT_FALSE(screen->shutter().isSelfTimerRunning());
        EXPECT_TRUE(screen->isRecordLookShown());
        EXPECT_EQ(background(screen->shutterButton.get()), "shutterButtonVideoStop");
        EXPECT_EQ(background(screen->multiPurposeButton.get()), "audioPhotoOff");
        EXPECT_TRUE(locked());
        EXPECT_FALSE(screen->multiPurposeButton->isUserInteractionEnabled()) << "the recording's lock";
        EXPECT_TRUE(screen->shutterButton->isUserInteractionEnabled());
    }
    tap(*screen->shutterButton);
    clock.advance(2.0);
    EXPECT_FALSE(screen->isRecordLookShown());
    EXPECT_EQ(background(screen->shutterButton.get()), "shutterButtonAudio");
    audio.reset();
}

TEST_F(Shutter, TheTimerButtonFlipsArmedAndOffWithoutTouchingARunningCountdown) {
    inMode(0);
    arm(3);
    screen->shutter().handleShutterWithTimer();
    screen->timerButton->sendActions(ui::ControlEvent::touchUpInside);
    EXPECT_FALSE(screen->shutter().isSelfTimerOn());
    EXPECT_EQ(background(screen->timerButton.get()), "timerOff");
    EXPECT_TRUE(screen->shutter().isSelfTimerRunning());
    clock.advance(3.0);
    EXPECT_EQ(requests(), 1u) << "the countdown ends as it would have";
    S::defaultSettings.selectedSelfTimerId = 1;
    screen->timerButton->sendActions(ui::ControlEvent::touchUpInside);
    screen->timerButton->sendActions(ui::ControlEvent::touchUpInside);
    EXPECT_EQ(background(screen->timerButton.get()), "continiousModeIcon");
}

TEST_F(Shutter, AStoredCountdownOutsideWholeSecondsFromOneToSixtyIsTakenAsTheNearest) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::pair<float, float> cases[] = {{2.6f, 3}, {2.4f, 2}, {0, 1}, {-4, 1}, {500, 60}, {nan, 1}, {60, 60}};
    for (auto [stored, seconds] : cases) {
        S::defaultSettings.selectedSelfTimerValue = stored;
        EXPECT_EQ(MainView::selfTimerSeconds(), seconds) << stored;
    }
    inMode(0);
    arm(2.6f);
    screen->shutter().handleShutterWithTimer();
    EXPECT_EQ(label(), "3");
    clock.advance(3.0);
    EXPECT_EQ(requests(), 1u);
    EXPECT_FALSE(screen->shutter().isSelfTimerRunning());
}

// ---- screenshot

int whiteIn(const imageio::Image& picture, const ui::Rect& rect) {
    int n = 0;
    for (int y = int(rect.minY()); y < int(rect.maxY()); ++y)
        for (int x = int(rect.minX()); x < int(rect.maxX()); ++x) {
            auto c = picture.colorAt(x, y);
            n += c.red > 0.9 && c.green > 0.9 && c.blue > 0.9;
        }
    return n;
}

TEST_F(Shutter, ScreenshotShowsTheCountdownDigitsLargeAtThePreviewsCentre) {
    inMode(0);
    arm(5);
    const auto preview = screen->previewContainer->convertRect(screen->previewContainer->bounds(), nullptr);
    const ui::Point centre{preview.midX(), preview.midY()};
    const ui::Rect middle{centre.x - 60, centre.y - 80, 120, 160};
    const ui::Rect aside{preview.minX() + 10, preview.minY() + 100, 120, 160};
    const int whiteBefore = whiteIn(ui::render(*window, 1), middle);
    screen->shutter().handleShutterWithTimer();
    window->layoutIfNeeded();
    auto shot = ui::render(*window, 1);
    EXPECT_GT(whiteIn(shot, middle) - whiteBefore, 1500) << "a 150-point \"5\"";
    EXPECT_LT(whiteIn(shot, aside), 50);
    screen->shutter().handleShutterWithTimer();
}

// An ND exposure that would end in a Bayer RAW at a zoom is refused before
// it starts, at the shutter or at the menu's choice when the menu was open
// before the zoom: no stack, no countdown, the zoom back at 1x and the
// warning that asks for the press again; the next press starts it at 1x.
TEST_F(Shutter, AnNDExposureWithRawAtAZoomIsRefusedBeforeItStarts) {
    struct Case {
        const char* name;
        bool menuOpenBeforeTheZoom;
    } const cases[] = {{"at the shutter", false}, {"at the menu's choice", true}};
    const std::string warning = quorin::localizedText("bayerRawZoomNotSupportWarning");
    // The ND menu's choice of 15 seconds.
    auto fifteenSeconds = [this]() -> ui::Button* {
        for (const auto& child : screen->sec15Cont->subviews())
            if (auto* button = dynamic_cast<ui::Button*>(child.get())) return button;
        return nullptr;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        S::defaultSettings.selectedFileFormatId = 3;
        inMode(quorin::ndPhotoMode);
        if (c.menuOpenBeforeTheZoom) {
            tap(*screen->shutterButton);
            settle(0.6);
            ASSERT_EQ(screen->NDSelectionMenu->alpha(), 1);
        }
        zoomTo(2.0);
        screen->helperLabel->setText("");
        if (c.menuOpenBeforeTheZoom) {
            ASSERT_TRUE(fifteenSeconds());
            tap(*fifteenSeconds());
        } else {
            tap(*screen->shutterButton);
        }
        settle(0.6);
        EXPECT_FALSE(quorin::NDExposureController::isNDStackingActive());
        EXPECT_FALSE(screen->ndExposure().isCountingDown());
        EXPECT_FALSE(screen->ndExposure().holdsStackInLedger());
        EXPECT_EQ(screen->NDSelectionMenu->alpha(), 0);
        EXPECT_EQ(device().videoZoomFactor(), 1.0);
        EXPECT_NE(notice().find(warning), std::string::npos) << notice();
        clock.advance(16);
        EXPECT_EQ(requests(), 0u) << "no photo at the countdown's end either";

        tap(*screen->shutterButton);
        settle(0.6);
        ASSERT_TRUE(fifteenSeconds());
        tap(*fifteenSeconds());
        settle(0.6);
        EXPECT_TRUE(quorin::NDExposureController::isNDStackingActive()) << "at 1x the exposure starts";
        EXPECT_TRUE(screen->ndExposure().holdsStackInLedger());
        screen->multiPurposeButtonAction(nullptr);
        settle(0.6);
        EXPECT_FALSE(screen->ndExposure().holdsStackInLedger()) << "stop ends the entry";
    }
}

// While the library or the settings cover the camera, whose session they
// stopped, a press from any source (a tap where the shutter was, the
// watch's shutter, a volume key) does nothing to the hidden camera: no
// photo asked for, no countdown, no failure banner waiting on the camera.
// Back on the camera, the same press takes the photo.
TEST_F(Shutter, APressFromAnySourceDoesNothingWhileAnotherScreenCoversTheCamera) {
    using Source = quorin::ShutterController::PressSource;
    struct Cover {
        const char* name;
        std::function<void(MainView&)> open;
    } const covers[] = {
        {"library", [](MainView& s) { s.openLibrary(); }},
        {"settings", [](MainView& s) { s.settingsMenu().pushSettingsScreen(false); }},
    };
    media::AudioSession::shared().setOutputVolume(0.5f);
    S::defaultSettings.isVolumeButtonShutterOn = true;
    auto pressFrom = [this](Source source) {
        switch (source) {
            // The shutter's own action: a tap would land on the covering
            // screen and never reach the camera's gate.
            case Source::screen: screen->shutterButton->sendActions(ui::ControlEvent::touchUpInside); break;
            case Source::watch:
                watch::TestPeer::shared().sendMessage({{"shutterAction", 1}}, [](const watch::Message&) {});
                break;
            case Source::volumeKeys: ui::HardwareButtons::shared().press(ui::HardwareButton::volumeDown); break;
        }
        settle(0.6);
    };
    for (const auto& cover : covers)
        for (Source source : {Source::screen, Source::watch, Source::volumeKeys}) {
            SCOPED_TRACE(testing::Message() << cover.name << ", source " << int(source));
            inMode(0);
            screen->isFirstOpen = false;
            screen->isVolumeShutterActive = false;
            // Armed: a press would start a countdown.
            arm(3);
            cover.open(*screen);
            settle(ui::ViewController::transitionDuration + 0.5);
            ASSERT_TRUE(screen->shutter().isCameraCovered());
            console.clear();
            screen->helperLabel->setText("");
            pressFrom(source);
            clock.advance(4.0);
            settle();
            EXPECT_EQ(requests(), 0u);
            EXPECT_FALSE(screen->shutter().isSelfTimerRunning()) << "no countdown on the hidden camera";
            EXPECT_EQ(notice(), "") << "no banner waits on the camera";

            nav->popToRootViewController(false);
            settle(ui::ViewController::transitionDuration + 0.5);
            ASSERT_FALSE(screen->shutter().isCameraCovered());
            screen->isVolumeShutterActive = false;
            pressFrom(source);
            clock.advance(4.0);
            settle();
            EXPECT_EQ(requests(), 1u) << "back on the camera the press takes the photo";
            finishCaptures();
        }
}

// A notice that closes by itself (a sheet without OK) leaves the camera in
// view: the watch's shutter and the volume keys take the photo while it
// shows. The same notice over a screen that covers the camera changes
// nothing there: the press does nothing.
TEST_F(Shutter, APressFromTheWatchOrAVolumeKeyTakesThePhotoWhileOnlyAShortLivedNoticeShows) {
    using Source = quorin::ShutterController::PressSource;
    media::AudioSession::shared().setOutputVolume(0.5f);
    S::defaultSettings.isVolumeButtonShutterOn = true;
    for (const bool overTheLibrary : {false, true})
        for (Source source : {Source::watch, Source::volumeKeys}) {
            SCOPED_TRACE(testing::Message() << (overTheLibrary ? "over the library" : "over the camera") << ", source "
                                            << int(source));
            inMode(0);
            screen->isFirstOpen = false;
            screen->isVolumeShutterActive = false;
            if (overTheLibrary) {
                screen->openLibrary();
                settle(ui::ViewController::transitionDuration + 0.5);
            }
            ui::ViewController* under = nav->topViewController();
            quorin::presentMessageSheet(*under, "Saved", false, false);
            settle(ui::ViewController::transitionDuration);
            auto* notice = dynamic_cast<ui::AlertController*>(nav->presentedViewController());
            ASSERT_TRUE(notice) << "the notice shows";
            ASSERT_TRUE(ui::isShortLived(*notice));
            EXPECT_EQ(screen->shutter().isCameraCovered(), overTheLibrary);
            console.clear();
            if (source == Source::watch)
                watch::TestPeer::shared().sendMessage({{"shutterAction", 1}}, [](const watch::Message&) {});
            else
                ui::HardwareButtons::shared().press(ui::HardwareButton::volumeDown);
            settle(0.6);
            EXPECT_EQ(nav->presentedViewController(), notice) << "the press came while the notice showed";
            clock.advance(2.0);
            settle();
            EXPECT_EQ(requests(), overTheLibrary ? 0u : 1u);
            EXPECT_EQ(nav->presentedViewController(), nullptr) << "the notice closed by itself";
            finishCaptures();
            nav->popToRootViewController(false);
            settle(ui::ViewController::transitionDuration + 0.5);
        }
}

// After a zoomed recording, photo mode with RAW chosen is at 1x as it is
// entered: the first press takes the photo, with no warning that the zoom
// was set back. A JPEG keeps the recording's zoom.
TEST_F(Shutter, EnteringPhotoModeWithRawTakesTheZoomBackToOneBeforeThePress) {
    struct Case {
        int format;
        double zoomInPhotoMode;
    } const cases[] = {{3, 1.0}, {4, 1.0}, {0, 2.0}};
    const std::string warning = quorin::localizedText("bayerRawZoomNotSupportWarning");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        S::defaultSettings.selectedFileFormatId = c.format;
        inMode(quorin::videoMode);
        zoomTo(2.0);
        screen->selectCameraMode(quorin::photoMode);
        settle(1.5);
        EXPECT_EQ(device().videoZoomFactor(), c.zoomInPhotoMode);
        console.clear();
        screen->helperLabel->setText("");
        tap(*screen->shutterButton);
        clock.advance(2.0);
        EXPECT_EQ(requests(), 1u) << "the first press takes the photo";
        EXPECT_EQ(notice().find(warning), std::string::npos) << notice();
        finishCaptures();
    }
}

}  // namespace

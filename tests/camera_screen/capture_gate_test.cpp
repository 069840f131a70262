// One gate over the captures in flight, on the real camera screen with its
// session running: while a take, an ND exposure, a manual HDR bracket's
// frames, a panorama's frames or a photo is under way, every source of a
// change (the mode menu, the camera switch, the lens presets and a saved
// program from the phone and the watch, the HDR type and the automatic
// camera from the settings menu, the gallery) either goes through or is
// refused as what the capture holds says, the phone's lock and the watch's
// answer agree, and the work still ends with its result in the library once.
// The shutter (the screen's, the watch's, the volume keys') and Stop pressed
// during each capture do what the screen's own shutter and Stop do there,
// and again the work ends with each result once and nothing else started.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/core/camera_codes.h"
#include "app/core/capture_gate.h"
#include "app/core/localization_tool.h"
#include "app/core/work_ledger.h"
#include "camera_screen/dual_video_controller.h"
#include "camera_screen/exposure_panel_controller.h"
#include "camera_screen/hdr_bracket_controller.h"
#include "camera_screen/nd_exposure_controller.h"
#include "camera_screen/recording_controller.h"
#include "camera_screen/settings_menu_controller.h"
#include "camera_screen/settings_menu_tags.h"
#include "camera_screen/shutter_controller.h"
#include "camera_screen/tool_panel_controller.h"
#include "crop/panorama_capture_controls.h"
#include "platform/foundation/console.h"
#include "platform/media/audio_session.h"
#include "platform/photos/photo_library.h"
#include "platform/ui/hardware_buttons.h"
#include "platform/ui/touch_driver.h"
#include "platform/watch/watch_session.h"
#include "tests/camera_screen/shown_camera_screen.h"
#include "tests/support/hang_guard.h"

namespace {

namespace S = quorin::MainSettings;
using capture::DevicePosition;
using capture::DeviceType;

// The ND shutter-type menu's button of `tag` (0 bulb, 1 5 s, 2 15 s).
ui::Button* ndMenuButton(ui::View& menu, int tag) {
    for (const auto& child : menu.subviews()) {
        if (auto* button = dynamic_cast<ui::Button*>(child.get()); button && button->tag() == tag) return button;
        if (auto* found = ndMenuButton(*child, tag)) return found;
    }
    return nullptr;
}

class CaptureGate : public testcamera::ShownCameraScreen {
protected:
    CaptureGate() {
        S::defaultSettings.isHelpOn = false;
        S::defaultSettings.isLedBlinkIsOn = false;
        watch::Session::defaultSession().resetForTesting();
    }
    ~CaptureGate() override {
        quorin::WorkLedger::shared().resetForLaunch();
        watch::Session::defaultSession().resetForTesting();
    }
    void open(int tag, const char* profile = "dual") {
        showRunning(tag, profile);
        settle(ui::ViewController::transitionDuration + 1.0);
        screen->isVolumeShutterActive = false;
        screen->isFirstOpen = false;
    }
    void tap(const ui::View& control) { ui::TouchDriver(*window).tap(control); }
    // The button's own action, whatever the lock left of it: the press
    // reaches the handler and its gate.
    static void pressAction(ui::Button& button) { button.sendActions(ui::ControlEvent::touchUpInside); }
    void watchSends(const char* key, foundation::PlistValue value) {
        watch::TestPeer::shared().sendMessage({{key, std::move(value)}}, [](const watch::Message&) {});
        step(0.3);
    }
    void deliverFrames(int count) {
        for (int i = 0; i < count; ++i) {
            manager().session().deliverFrames(1);
            manager().dataOutputQueue().sync([] {});
        }
    }
    // The session's queues and what is due on the clock; the library's own
    // work is not waited for.
    void step(double seconds) {
        manager().sessionQueue().sync([] {});
        manager().dataOutputQueue().sync([] {});
        clock.advance(seconds);
        int turns = 0;
        dispatch::runMainLoop([&] { return ++turns > 1; }, 0.01);
    }
    bool stepUntil(const std::function<bool()>& done) {
        return testsupport::stepUntil(done, [&] {
            deliverFrames(1);
            step(0.1);
        });
    }
    std::size_t stored() { return manager().photoLibrary()->fetchAssets().count(); }
    std::size_t photoRequests() const { return console.count(testcamera::kRequestLine); }
    DevicePosition position() { return device().position(); }
    DeviceType lens() { return device().deviceType(); }
    bool modesMenuShown() const { return screen->modesMenuBottom->constant() == 0; }
    std::string notice() const { return screen->helperLabel->text().value_or(""); }
    bool libraryShown() const { return nav->topViewController() != screen.get(); }

    foundation::ConsoleCapture console;
};

// ---- the table: every source of a change against every capture in flight

enum class Capture { take, ndExposure, hdrFrames, panorama, photo };

struct Held {
    Capture capture;
    const char* name;
    int mode;
    bool holdsMode, holdsCamera, holdsHdrType, holdsControls;
};

void PrintTo(const Held& h, std::ostream* os) { *os << h.name; }

// The modes the captures run in, what each holds; by Capture.
const Held kHeld[] = {Held{Capture::take, "Take", quorin::timeLapseMode, true, true, true, true},
                      Held{Capture::ndExposure, "NDExposure", quorin::ndPhotoMode, true, true, true, true},
                      Held{Capture::hdrFrames, "HDRFrames", quorin::hdrMode, true, true, true, false},
                      Held{Capture::panorama, "PanoramaFrames", quorin::panoramaMode, true, true, false, false},
                      Held{Capture::photo, "Photo", quorin::photoMode, false, false, false, false}};

class CaptureInFlight : public CaptureGate {
protected:
    // The capture begun as a user begins it, still under way.
    void begin(const Held& h) {
        switch (h.capture) {
            case Capture::take:
                tap(*screen->shutterButton);
                step(0.6);
                deliverFrames(20);
                ASSERT_TRUE(screen->recording().isRecorderRunning());
                break;
            case Capture::ndExposure: {
                tap(*screen->shutterButton);
                step(0.6);
                auto* bulb = ndMenuButton(*screen->NDSelectionMenu, 0);
                ASSERT_TRUE(bulb);
                tap(*bulb);
                step(0.6);
                deliverFrames(10);
                ASSERT_TRUE(screen->ndExposure().holdsStackInLedger());
                // One bulb photo: the exposure goes on after it.
                tap(*screen->shutterButton);
                ASSERT_TRUE(stepUntil([&] { return stored() == before_ + 1; })) << "the bulb photo";
                step(1.0);
                ASSERT_TRUE(screen->ndExposure().holdsStackInLedger());
                break;
            }
            case Capture::hdrFrames:
                tap(*screen->shutterButton);
                ASSERT_TRUE(stepUntil([&] { return screen->hdrBracket().frames().size() == 1; })) << "the first frame";
                step(1.0);
                ASSERT_TRUE(screen->hdrBracket().holdsFramesInLedger());
                break;
            case Capture::panorama:
                tap(*screen->shutterButton);
                ASSERT_TRUE(stepUntil([&] {
                    return screen->panoramaControls->panaromaImages.size() == 1 &&
                           screen->panoramaControls->framesInFlight() == 0;
                })) << "the first frame";
                step(1.0);
                break;
            case Capture::photo:
                tap(*screen->shutterButton);
                manager().sessionQueue().sync([] {});
                ASSERT_GT(quorin::WorkLedger::shared().count(quorin::WorkKind::photo), 0) << "the photo is on its way";
                break;
        }
    }
    // The work ended as its own control ends it; its result in the library
    // once, and the `extra` photos a press added to it once each.
    void end(const Held& h, std::size_t extra = 0) {
        switch (h.capture) {
            case Capture::take:
                tap(*screen->shutterButton);
                break;
            case Capture::ndExposure:
                tap(*screen->multiPurposeButton);
                step(0.6);
                EXPECT_FALSE(screen->ndExposure().holdsStackInLedger()) << "Stop ends the exposure";
                break;
            case Capture::hdrFrames:
                screen->toolPanel().hdrReset();
                step(0.6);
                EXPECT_FALSE(screen->hdrBracket().holdsFramesInLedger());
                break;
            case Capture::panorama:
                screen->resetPanoramaCapture();
                step(0.6);
                break;
            case Capture::photo: break;
        }
        ended(h, extra);
    }
    // The work has ended: what it leaves reaches the library, once.
    void ended(const Held& h, std::size_t extra) {
        const bool leavesAResult = h.capture == Capture::take || h.capture == Capture::ndExposure ||
                                   h.capture == Capture::photo;
        const std::size_t results = before_ + (leavesAResult ? 1 : 0) + extra;
        ASSERT_TRUE(stepUntil([&] { return stored() >= results && !quorin::WorkLedger::shared().takeUnfinished(); }))
            << "the work's result reached the library";
        step(2.0);
        EXPECT_EQ(stored(), results) << "the work's result, once";
        EXPECT_FALSE(quorin::WorkLedger::shared().holds(quorin::held::mode | quorin::held::camera))
            << "the work ended";
    }

    std::size_t before_ = 0;
};

class EveryChange : public CaptureInFlight, public testing::WithParamInterface<Held> {};

TEST_P(EveryChange, IsRefusedWhereTheCaptureHoldsItAndThePhoneAndTheWatchAgree) {
    const Held h = GetParam();
    S::defaultSettings.isCameraManual = true;
    S::defaultSettings.isHDRManual = 1;
    open(h.mode);
    before_ = stored();
    ASSERT_NO_FATAL_FAILURE(begin(h));
    const DeviceType lensBefore = lens();
    const int hdrTypeBefore = S::defaultSettings.isHDRManual.get();

    // The mode menu, from the phone.
    pressAction(*screen->modeSlectionButton);
    step(0.6);
    EXPECT_EQ(modesMenuShown(), !h.holdsMode) << "the mode menu";
    EXPECT_EQ(screen->modeSlectionButton->isUserInteractionEnabled(), modesMenuShown())
        << "the mode button's lock says what its press does";
    if (modesMenuShown()) screen->settingsMenu().closeMenus();
    EXPECT_EQ(S::defaultSettings.quorinModeTag.get(), h.mode);

    // The camera switch: the phone's button usable exactly when the watch's key switches.
    const bool phoneSwitches = screen->fronCamerButton->isUserInteractionEnabled();
    watchSends("frontCameraSelection", true);
    settle(0.5);
    const bool watchSwitched = position() == DevicePosition::front;
    EXPECT_EQ(watchSwitched, !h.holdsCamera && !h.holdsControls) << "the watch's front-camera key";
    EXPECT_EQ(phoneSwitches, watchSwitched) << "the phone's camera button and the watch disagree";
    if (watchSwitched) {
        watchSends("frontCameraSelection", true);
        settle(0.5);
        ASSERT_EQ(position(), DevicePosition::back);
    }

    // A lens: the phone's 0.5 preset, the watch's ultra-wide key, a saved program.
    if (!h.holdsCamera) return end(h);
    screen->helperLabel->setText("");
    pressAction(*screen->exposurePanel->button05);
    settle(0.5);
    EXPECT_EQ(lens(), lensBefore) << "the phone's preset changed the lens";
    if (screen->exposurePanel->isUserInteractionEnabled())
        EXPECT_NE(notice().find(quorin::localizedText(quorin::captureGateRefusalKey)), std::string::npos) << "the phone says why";
    watchSends("ultraWideCameraSelection", true);
    settle(0.5);
    EXPECT_EQ(lens(), lensBefore) << "the watch's key changed the lens";
    screen->exposurePanel->didSelectProgram({0.0f, 0.5f, 2.0f, 1.0f});
    settle(0.5);
    EXPECT_EQ(lens(), lensBefore) << "a saved program changed the lens";

    // The HDR type and the automatic camera, from the settings menu.
    screen->settingsMenu().chooseEntry(quorin::SettingsMenuTag::hdrMode);
    screen->settingsMenu().chooseEntry(quorin::SettingsMenuTag::cameraManual);
    settle(0.5);
    if (h.holdsHdrType) EXPECT_EQ(S::defaultSettings.isHDRManual.get(), hdrTypeBefore) << "the HDR type changed";
    EXPECT_TRUE(S::defaultSettings.isCameraManual.get()) << "the camera turned automatic";
    EXPECT_EQ(lens(), lensBefore);

    // The gallery, whose library would stop the session under the work.
    if (h.holdsControls) {
        screen->galleryButtonAction(nullptr);
        settle(ui::ViewController::transitionDuration + 0.5);
        EXPECT_FALSE(libraryShown()) << "the library covered the camera";
        EXPECT_FALSE(screen->galleryButtonView->isUserInteractionEnabled());
    }
    EXPECT_EQ(S::defaultSettings.quorinModeTag.get(), h.mode);
    EXPECT_EQ(position(), DevicePosition::back);
    end(h);
    // Once the work has ended the same changes go through again.
    EXPECT_TRUE(screen->modeSlectionButton->isUserInteractionEnabled());
    EXPECT_TRUE(screen->fronCamerButton->isUserInteractionEnabled());
}

INSTANTIATE_TEST_SUITE_P(InFlight, EveryChange, testing::ValuesIn(kHeld),
                         [](const testing::TestParamInfo<Held>& info) { return std::string(info.param.name); });

// ---- the table: the shutter and Stop against every capture in flight

// The shutter from the screen, the watch and the volume keys; the screen's
// Stop (the multi-purpose button: the watch has none, its ND keys only show
// its ghost mode); two shutters at one moment.
enum class PressFrom { shutter, watchShutter, volumeKey, stop, shutterAndWatchAtOnce };

const char* pressFromName(PressFrom from) {
    switch (from) {
        case PressFrom::shutter: return "Shutter";
        case PressFrom::watchShutter: return "WatchShutter";
        case PressFrom::volumeKey: return "VolumeKey";
        case PressFrom::stop: return "Stop";
        case PressFrom::shutterAndWatchAtOnce: return "ShutterAndWatchAtOnce";
    }
    return "";
}

enum class PressDoes {
    endsIt,     // the work ends as its own control ends it
    addsPhoto,  // one more photo: a bulb photo, a still beside the take, a second photo
    addsFrame,  // the bracket's or the panorama's next frame
    nothing,    // no press there: nothing asked for, nothing started
};

struct PressDuring {
    Capture capture;
    PressFrom from;
    PressDoes does;
};

std::string pressDuringName(const PressDuring& p) {
    return std::string(kHeld[int(p.capture)].name) + "_" + pressFromName(p.from);
}

void PrintTo(const PressDuring& p, std::ostream* os) { *os << pressDuringName(p); }

class EveryPress : public CaptureInFlight, public testing::WithParamInterface<PressDuring> {
protected:
    void press(PressFrom from) {
        auto watchShutter = [] {
            watch::TestPeer::shared().sendMessage({{"shutterAction", 1}}, [](const watch::Message&) {});
        };
        switch (from) {
            case PressFrom::shutter: tap(*screen->shutterButton); break;
            case PressFrom::watchShutter: watchShutter(); break;
            case PressFrom::volumeKey: ui::HardwareButtons::shared().press(ui::HardwareButton::volumeDown); break;
            // Its own action, whatever the lock and the mode left of it.
            case PressFrom::stop: pressAction(*screen->multiPurposeButton); break;
            case PressFrom::shutterAndWatchAtOnce:
                tap(*screen->shutterButton);
                watchShutter();
                break;
        }
        // The press reaches the camera; no frame comes yet to finish a photo.
        step(0.3);
    }
    std::size_t frames() {
        return screen->hdrBracket().frames().size() + screen->panoramaControls->panaromaImages.size();
    }
};

// The press, then at once the work's own end (Stop for the exposure, the
// shutter for the take, with the press's photo still in the camera) unless
// the press ended it; a frame is awaited first.
TEST_P(EveryPress, DoesWhatTheScreensShutterOrStopDoesAndTheWorkEndsWithEachResultOnce) {
    const PressDuring p = GetParam();
    const Held& h = kHeld[int(p.capture)];
    S::defaultSettings.isHDRManual = 1;
    S::defaultSettings.isVolumeButtonShutterOn = true;
    media::AudioSession::shared().setOutputVolume(0.5f);
    open(h.mode);
    before_ = stored();
    ASSERT_NO_FATAL_FAILURE(begin(h));
    const std::size_t framesBefore = frames();
    console.clear();
    press(p.from);
    if (p.does == PressDoes::addsFrame) {
        ASSERT_TRUE(stepUntil([&] {
            return frames() > framesBefore && screen->panoramaControls->framesInFlight() == 0;
        })) << "the next frame";
        step(1.0);
        EXPECT_EQ(frames(), framesBefore + 1) << "one frame for the press";
    }
    if (p.does == PressDoes::endsIt) ended(h, 0);
    else end(h, p.does == PressDoes::addsPhoto ? 1 : 0);
    EXPECT_EQ(photoRequests(), p.does == PressDoes::addsPhoto || p.does == PressDoes::addsFrame ? 1u : 0u)
        << "photos asked for";
    EXPECT_TRUE(stepUntil([] { return quorin::WorkLedger::shared().openCount() == 0; })) << "work left under way";
    EXPECT_FALSE(screen->recording().isRecorderRunning()) << "a take started";
    EXPECT_FALSE(screen->shutter().isSelfTimerRunning()) << "a countdown started";
    EXPECT_EQ(frames(), 0u) << "frames collected";
    EXPECT_EQ(screen->presentedViewController(), nullptr) << "a page covers the camera";
}

// The screen's shutter ends a take, takes a bulb photo during an ND
// exposure, the next frame or photo elsewhere; the watch's does the same,
// but beside a take it is the still's (where the screen's shutter records,
// the watch's takes photos); the volume keys shoot only in photo, panorama
// and depth photo, and are no shutter elsewhere. Stop ends the ND exposure
// and is no Stop elsewhere (a take's is its shutter). The panorama takes
// one press at a time.
INSTANTIATE_TEST_SUITE_P(
    InFlight, EveryPress,
    testing::Values(PressDuring{Capture::take, PressFrom::shutter, PressDoes::endsIt},
                    PressDuring{Capture::take, PressFrom::watchShutter, PressDoes::addsPhoto},
                    PressDuring{Capture::take, PressFrom::volumeKey, PressDoes::nothing},
                    PressDuring{Capture::take, PressFrom::stop, PressDoes::nothing},
                    PressDuring{Capture::ndExposure, PressFrom::shutter, PressDoes::addsPhoto},
                    PressDuring{Capture::ndExposure, PressFrom::watchShutter, PressDoes::addsPhoto},
                    PressDuring{Capture::ndExposure, PressFrom::volumeKey, PressDoes::nothing},
                    PressDuring{Capture::ndExposure, PressFrom::stop, PressDoes::endsIt},
                    PressDuring{Capture::hdrFrames, PressFrom::shutter, PressDoes::addsFrame},
                    PressDuring{Capture::hdrFrames, PressFrom::watchShutter, PressDoes::addsFrame},
                    PressDuring{Capture::hdrFrames, PressFrom::volumeKey, PressDoes::nothing},
                    PressDuring{Capture::hdrFrames, PressFrom::stop, PressDoes::nothing},
                    PressDuring{Capture::panorama, PressFrom::shutter, PressDoes::addsFrame},
                    PressDuring{Capture::panorama, PressFrom::watchShutter, PressDoes::addsFrame},
                    PressDuring{Capture::panorama, PressFrom::volumeKey, PressDoes::addsFrame},
                    PressDuring{Capture::panorama, PressFrom::stop, PressDoes::nothing},
                    PressDuring{Capture::panorama, PressFrom::shutterAndWatchAtOnce, PressDoes::addsFrame},
                    PressDuring{Capture::photo, PressFrom::shutter, PressDoes::addsPhoto},
                    PressDuring{Capture::photo, PressFrom::watchShutter, PressDoes::addsPhoto},
                    PressDuring{Capture::photo, PressFrom::volumeKey, PressDoes::addsPhoto},
                    PressDuring{Capture::photo, PressFrom::stop, PressDoes::nothing}),
    [](const testing::TestParamInfo<PressDuring>& info) { return pressDuringName(info.param); });

// ---- the ND exposure

// One bulb photo, or a timed exposure's photo asked from the watch, leaves
// the screen locked: the mode menu stays shut at once and later, Stop stays
// usable. A mode switch all the same (however it comes) ends the exposure
// as Stop would: nothing is taken afterwards, in any mode, through a
// recording, and a quit from there ends at once.
TEST_F(CaptureGate, AnNDExposureKeepsTheScreenLockedUntilItsStopAndEndsAtAModeSwitch) {
    struct Case {
        const char* name;
        int menuTag;  // 0 bulb, 1 5 s
        bool fromTheWatch;
        int switchTo;
    } const cases[] = {{"bulb, the screen's shutter", 0, false, quorin::photoMode},
                       {"5 s, the watch's shutter", 1, true, quorin::videoMode}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        quorin::WorkLedger::shared().resetForLaunch();
        open(quorin::ndPhotoMode);
        const std::size_t before = stored();
        tap(*screen->shutterButton);
        step(0.6);
        auto* type = ndMenuButton(*screen->NDSelectionMenu, c.menuTag);
        ASSERT_TRUE(type);
        tap(*type);
        step(0.6);
        deliverFrames(10);
        console.clear();
        if (c.fromTheWatch) watchSends("shutterAction", 1);
        else tap(*screen->shutterButton);
        ASSERT_TRUE(stepUntil([&] { return stored() == before + 1; })) << "the ND photo";
        EXPECT_EQ(photoRequests(), 1u);
        for (double wait : {0.0, 3.0}) {
            step(wait);
            SCOPED_TRACE(wait);
            tap(*screen->modeSlectionButton);
            step(0.6);
            EXPECT_FALSE(modesMenuShown()) << "the mode menu opened over the exposure";
            EXPECT_FALSE(screen->modeSlectionButton->isUserInteractionEnabled());
            EXPECT_TRUE(screen->multiPurposeButton->isUserInteractionEnabled()) << "Stop cannot be tapped";
            EXPECT_EQ(screen->multiPurposeButton->alpha(), 1);
        }
        ASSERT_TRUE(screen->ndExposure().holdsStackInLedger());

        // A switch that comes all the same ends the exposure.
        screen->selectCameraMode(c.switchTo);
        step(0.6);
        EXPECT_FALSE(screen->ndExposure().holdsStackInLedger()) << "the exposure runs on unseen";
        EXPECT_FALSE(quorin::NDExposureController::isNDStackingActive());
        const std::size_t requestsBefore = photoRequests();
        if (c.switchTo == quorin::videoMode) {
            settle(1.0);
            tap(*screen->shutterButton);
            step(0.6);
            deliverFrames(20);
        }
        for (int i = 0; i < 12; ++i) {
            deliverFrames(1);
            step(1.0);
        }
        EXPECT_EQ(photoRequests(), requestsBefore) << "the exposure still takes photos";
        if (c.switchTo == quorin::videoMode) {
            tap(*screen->shutterButton);
            ASSERT_TRUE(stepUntil([&] { return stored() == before + 2; })) << "the take's movie";
        }
        ASSERT_TRUE(stepUntil([&] { return quorin::WorkLedger::shared().openCount() == 0; }));
        EXPECT_EQ(quorin::WorkLedger::shared().finishForQuit(quorin::workQuitBound), 0);
        EXPECT_FALSE(console.contains("kept for the next launch")) << "the quit waited for a stray exposure";
        EXPECT_EQ(photoRequests(), requestsBefore) << "the quit took a photo";
        window.reset();
        nav.reset();
        screen.reset();
        settle();
    }
}

// Stop pressed while the bulb's photo is still on its way: the photo is the
// exposure's result, so Stop waits for it to be saved, then ends the
// exposure.
TEST_F(CaptureGate, StopDuringABulbPhotoWaitsForItsSave) {
    open(quorin::ndPhotoMode);
    const std::size_t before = stored();
    tap(*screen->shutterButton);
    step(0.6);
    auto* bulb = ndMenuButton(*screen->NDSelectionMenu, 0);
    ASSERT_TRUE(bulb);
    tap(*bulb);
    step(0.6);
    deliverFrames(10);
    console.clear();
    tap(*screen->shutterButton);
    ASSERT_EQ(photoRequests(), 1u);
    tap(*screen->multiPurposeButton);
    ASSERT_TRUE(stepUntil([&] { return !screen->ndExposure().holdsStackInLedger(); })) << "Stop ends the exposure";
    settle(1.0);
    EXPECT_EQ(stored(), before + 1) << "the photo Stop came during was lost";
    EXPECT_TRUE(screen->modeSlectionButton->isUserInteractionEnabled());
}

// ---- the camera under an ND exposure or a bracket's frames

// The watch's front-camera and lens keys during a 15-s ND exposure (at once
// and 3 s in) and during a manual HDR bracket's frames change nothing: the
// phone's camera button is locked then, and the ND photo is the back
// camera's.
TEST_F(CaptureGate, TheWatchsCameraKeysWaitForAnExposureOrABracketAsThePhonesButtonDoes) {
    for (bool exposure : {true, false}) {
        SCOPED_TRACE(exposure ? "a 15-s ND exposure" : "a manual HDR bracket's frames");
        quorin::WorkLedger::shared().resetForLaunch();
        S::defaultSettings.isHDRManual = 1;
        S::defaultSettings.isCameraManual = true;
        open(exposure ? quorin::ndPhotoMode : quorin::hdrMode);
        const std::size_t before = stored();
        const DeviceType lensBefore = lens();
        if (exposure) {
            tap(*screen->shutterButton);
            step(0.6);
            auto* fifteen = ndMenuButton(*screen->NDSelectionMenu, 2);
            ASSERT_TRUE(fifteen);
            tap(*fifteen);
        } else {
            tap(*screen->shutterButton);
            ASSERT_TRUE(stepUntil([&] { return screen->hdrBracket().frames().size() == 1; }));
        }
        for (double at : {0.0, 3.0}) {
            SCOPED_TRACE(at);
            deliverFrames(int(at * 10));
            step(at);
            watchSends("frontCameraSelection", true);
            watchSends("ultraWideCameraSelection", true);
            settle(0.5);
            EXPECT_EQ(position(), DevicePosition::back) << "the camera turned";
            EXPECT_EQ(lens(), lensBefore) << "the lens changed";
            EXPECT_FALSE(screen->fronCamerButton->isUserInteractionEnabled()) << "the phone's button was free";
        }
        if (exposure) {
            ASSERT_TRUE(stepUntil([&] { return stored() == before + 1; })) << "the exposure's photo";
            EXPECT_EQ(position(), DevicePosition::back);
            tap(*screen->multiPurposeButton);
        } else {
            screen->toolPanel().hdrReset();
        }
        step(0.6);
        watchSends("frontCameraSelection", true);
        ASSERT_TRUE(stepUntil([&] { return position() == DevicePosition::front; })) << "free again afterwards";
        window.reset();
        nav.reset();
        screen.reset();
        settle();
    }
}

// ---- lenses during a take

// A time-lapse or ND video take in the manual camera keeps its lens: the
// phone's 0.5 preset says why it does nothing, the watch's key does nothing
// alike, and the movie is the wide lens's. In the automatic camera the
// presets only zoom, from the phone and the watch alike, and the take goes on.
TEST_F(CaptureGate, ALensChangeDuringATakeFollowsOneRuleFromThePhoneAndTheWatch) {
    struct Case {
        const char* name;
        int mode;
        bool manual;
    } const cases[] = {{"time-lapse, manual", quorin::timeLapseMode, true},
                       {"ND video, manual", quorin::ndVideoMode, true},
                       {"time-lapse, automatic", quorin::timeLapseMode, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        quorin::WorkLedger::shared().resetForLaunch();
        S::defaultSettings.isCameraManual = c.manual;
        open(c.mode);
        const std::size_t before = stored();
        const DeviceType lensBefore = lens();
        tap(*screen->shutterButton);
        step(0.6);
        deliverFrames(20);
        ASSERT_TRUE(screen->recording().isRecorderRunning());
        screen->helperLabel->setText("");
        ASSERT_TRUE(screen->exposurePanel->isUserInteractionEnabled()) << "the panel stays usable in the take";
        // The 0.5 lens in the manual camera, the 2x zoom in the automatic one.
        tap(c.manual ? *screen->exposurePanel->button05 : *screen->exposurePanel->button1);
        settle(0.5);
        deliverFrames(10);
        EXPECT_EQ(lens(), lensBefore) << "the phone's preset switched the lens mid-take";
        if (c.manual) EXPECT_NE(notice().find(quorin::localizedText(quorin::captureGateRefusalKey)), std::string::npos);
        const double phoneZoom = device().videoZoomFactor();
        // The watch, from the same state: the ultra-wide key, the tele key
        // (a 5x zoom) in the automatic camera.
        watchSends(c.manual ? "ultraWideCameraSelection" : "teleCameraSelection", true);
        settle(0.5);
        deliverFrames(10);
        EXPECT_EQ(lens(), lensBefore) << "the watch's key switched the lens mid-take";
        if (!c.manual) {
            EXPECT_NE(phoneZoom, 1.0) << "the phone's preset zooms";
            EXPECT_NE(device().videoZoomFactor(), phoneZoom) << "the watch's preset zooms as the phone's does";
        }
        EXPECT_TRUE(screen->recording().isRecorderRunning());
        tap(*screen->shutterButton);
        ASSERT_TRUE(stepUntil([&] { return stored() == before + 1; })) << "one movie";
        window.reset();
        nav.reset();
        screen.reset();
        settle();
    }
}

// ---- a sound photo during a sound take

// While a sound take records, the watch's shutter does what the screen's
// (locked) sound-photo button does then: nothing. No photo is asked for, no
// sound-photo page opens over the take, and the take's Stop saves it.
TEST_F(CaptureGate, TheWatchsShutterOpensNoSoundPhotoOverASoundTake) {
    media::AudioSession::shared().reset();
    media::AudioSession::shared().setRecordPermissionAnswer(true);
    open(quorin::audioMode);
    tap(*screen->shutterButton);
    settle(0.6);
    ASSERT_TRUE(screen->isAudioRecorderRunning());
    EXPECT_FALSE(screen->multiPurposeButton->isUserInteractionEnabled()) << "the sound-photo button is locked";
    console.clear();
    watchSends("shutterAction", 1);
    deliverFrames(10);
    settle(1.0);
    EXPECT_EQ(photoRequests(), 0u) << "the watch asked for a sound photo";
    EXPECT_EQ(screen->presentedViewController(), nullptr) << "a page covers the take";
    EXPECT_TRUE(screen->isAudioRecorderRunning());
    tap(*screen->shutterButton);
    settle(1.0);
    EXPECT_FALSE(screen->isAudioRecorderRunning());
    EXPECT_FALSE(quorin::WorkLedger::shared().takeUnfinished());
    if (auto* shown = screen->presentedViewController()) shown->dismiss(false);
    settle(0.5);
    media::AudioSession::shared().reset();
}

// ---- the quit

// While the application quits, no source takes on new work: the watch's
// shutter and camera key, the volume keys and a record press do nothing.
TEST_F(CaptureGate, NoSourceStartsWorkWhileTheApplicationQuits) {
    media::AudioSession::shared().setOutputVolume(0.5f);
    S::defaultSettings.isVolumeButtonShutterOn = true;
    open(quorin::photoMode);
    // A piece of work the quit waits for, during which the presses come.
    bool pressed = false;
    auto waiting = quorin::WorkLedger::shared().open(quorin::WorkEntry{
        quorin::WorkKind::videoExport, "", "an export", [&] {
            console.clear();
            watch::TestPeer::shared().sendMessage({{"shutterAction", 1}}, [](const watch::Message&) {});
            watch::TestPeer::shared().sendMessage({{"frontCameraSelection", true}}, [](const watch::Message&) {});
            ui::HardwareButtons::shared().press(ui::HardwareButton::volumeUp);
            pressed = true;
        },
        [] { return true; }});
    quorin::WorkLedger::shared().setQuitBoundForTesting(0.5);
    quorin::WorkLedger::shared().finishForQuit(quorin::workQuitBound);
    ASSERT_TRUE(pressed);
    EXPECT_EQ(photoRequests(), 0u) << "a press took a photo during the quit";
    EXPECT_EQ(position(), DevicePosition::back) << "the watch turned the camera during the quit";
    EXPECT_FALSE(screen->recording().letsRecordPress());
    quorin::WorkLedger::shared().setQuitBoundForTesting(std::nullopt);
}

}  // namespace

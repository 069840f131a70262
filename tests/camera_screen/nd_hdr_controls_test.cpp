// ND photo and HDR bracket controls on the simulated camera: the ruler
// buttons, the shutter-type menu's countdown that takes an ND photo at each
// zero, the bulb, the stop button's reach over every countdown, and the
// bracket-bias rulers' stored biases and exposure times.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <string>

#include "app/core/kept_captures.h"
#include "camera_screen/hdr_bracket_controller.h"
#include "camera_screen/nd_exposure_controller.h"
#include "hdr/edit/hdr_edit_view.h"
#include "platform/capture/capture_device.h"
#include "platform/capture/capture_input.h"
#include "platform/capture/device_discovery.h"
#include "platform/foundation/console.h"
#include "platform/foundation/user_defaults.h"
#include "platform/imageio/image_encoding.h"
#include "platform/ui/renderer.h"
#include "platform/ui/animation.h"
#include "tests/camera_screen/shown_camera_screen.h"

namespace {

namespace S = quorin::MainSettings;
using quorin::MainView;

using testcamera::background;

std::string title(const ui::Button* button) { return button->title(ui::ControlStates::normal).value_or(""); }

// The shutter-type menu's button of `tag` (0 bulb, 1 5 s, 2 15 s, 3 30 s).
ui::Button* menuButton(ui::View& menu, int tag) {
    for (const auto& child : menu.subviews()) {
        if (auto* button = dynamic_cast<ui::Button*>(child.get()); button && button->tag() == tag) return button;
        if (auto* found = menuButton(*child, tag)) return found;
    }
    return nullptr;
}

class NDAndHDRControls : public testcamera::ShownCameraScreen {
protected:
    void SetUp() override {
        S::defaultSettings.isHelpOn = false;
        quorin::registerHDREditView();
    }
    // A running session on the quick 12-megapixel phone, frames on demand:
    // captures reach the library.
    void running(int tag) {
        showRunning(tag);
        settle(ui::ViewController::transitionDuration + 1.0);
        screen->isVolumeShutterActive = false;
    }
    void choose(int tag) {
        auto* button = menuButton(*screen->NDSelectionMenu, tag);
        ASSERT_TRUE(button);
        button->sendActions(ui::ControlEvent::touchUpInside);
    }
    // Seconds pass with a stacked frame each second; captures finish.
    void pass(int seconds) {
        for (int i = 0; i < seconds; ++i) {
            manager().session().deliverFrames(1);
            clock.advance(1.0);
        }
    }
    std::size_t stored() {
        manager().sessionQueue().sync([] {});
        clock.advance(3.0);
        manager().waitForPhotoCaptures();
        settle(0.5);
        return manager().photoLibrary()->fetchAssets().count();
    }
    std::string countdown() const { return screen->progressLoaderLabel->text().value_or(""); }
    // The window as drawn, into the folder QUORIN_TEST_SCREENSHOTS names (when set).
    void saveScreenshot(const std::string& name) {
        const char* folder = std::getenv("QUORIN_TEST_SCREENSHOTS");
        if (!folder) return;
        window->layoutIfNeeded();
        if (auto png = imageio::pngData(ui::render(*window, 1)))
            foundation::writeFileAtomically(std::filesystem::path(folder) / (name + ".png"), *png);
    }

    foundation::ConsoleCapture console;
};

TEST_F(NDAndHDRControls, FifteenSecondsCountsDownTakesAnNDPhotoAtZeroAndStartsAgain) {
    running(1);
    const std::size_t before = stored();
    screen->shutterButtonAction(nullptr);
    settle(0.6);
    ASSERT_EQ(screen->NDSelectionMenu->alpha(), 1);
    choose(2);
    settle(0.6);
    EXPECT_EQ(countdown(), "15");
    EXPECT_TRUE(screen->ndExposure().isNDStackingActive());
    EXPECT_EQ(screen->NDSelectionMenu->alpha(), 0);
    EXPECT_EQ(background(screen->multiPurposeButton.get()), "ndStopIcon");
    EXPECT_EQ(screen->multiPurposeButton->alpha(), 1);
    EXPECT_EQ(screen->menuButtonLeftConstraits->priority(), 250);
    EXPECT_EQ(screen->menuButtonLeftConstraits2->priority(), 750);
    EXPECT_FALSE(screen->modeSlectionButton->isUserInteractionEnabled());
    pass(1);
    EXPECT_EQ(countdown(), "14");
    saveScreenshot("nd-countdown-14");
    pass(13);
    EXPECT_EQ(console.count("takeNDPhoto"), 0u);
    pass(1);
    EXPECT_EQ(console.count("takeNDPhoto"), 1u);
    EXPECT_EQ(countdown(), "15");
    EXPECT_EQ(stored(), before + 1);
    EXPECT_TRUE(screen->ndExposure().isCountingDown()) << "the next exposure counts down";
}

// The shutter stays usable while a countdown runs: choosing again replaces
// the running countdown, so the stop button ends every one of them.
TEST_F(NDAndHDRControls, ASecondChoiceReplacesTheCountdownAndStopEndsIt) {
    running(1);
    const std::size_t before = stored();
    screen->shutterButtonAction(nullptr);
    settle(0.6);
    choose(1);
    settle(0.6);
    ASSERT_TRUE(screen->shutterButton->isUserInteractionEnabled());
    screen->shutterButtonAction(nullptr);
    settle(0.6);
    choose(2);
    settle(0.6);
    EXPECT_EQ(countdown(), "15");
    pass(3);
    EXPECT_EQ(countdown(), "12") << "one countdown ticks, not two";
    screen->multiPurposeButtonAction(nullptr);
    settle(0.6);
    EXPECT_FALSE(screen->ndExposure().isNDStackingActive());
    clock.advance(60);
    EXPECT_EQ(console.count("takeNDPhoto"), 0u);
    EXPECT_EQ(stored(), before);
}

TEST_F(NDAndHDRControls, TheBulbShowsNoCountdownAndEachPressTakesAPhoto) {
    running(1);
    const std::size_t before = stored();
    screen->shutterButtonAction(nullptr);
    settle(0.6);
    choose(0);
    settle(0.6);
    EXPECT_TRUE(screen->ndExposure().isBulbActive());
    EXPECT_EQ(screen->progressLoaderLabel->alpha(), 0);
    EXPECT_FALSE(screen->progressLoaderView->isUserInteractionEnabled());
    EXPECT_FALSE(screen->ndExposure().isCountingDown());
    clock.advance(20);
    EXPECT_EQ(console.count("takeNDPhoto"), 0u);
    for (std::size_t press = 1; press <= 2; ++press) {
        manager().session().deliverFrames(1);
        screen->shutterButtonAction(nullptr);
        EXPECT_EQ(console.count("takeNDPhoto"), press);
        EXPECT_EQ(stored(), before + press);
    }
}

// Stop while the exposure's last photo is still in the camera (pressed just
// before, or the cycle that ends at the same moment): that photo is saved
// with the stack as Stop found it, once.
struct StopCase {
    const char* name;
    int tag;            // 0 the bulb, 1 five seconds
    int cycles;         // the bulb: presses; five seconds: cycles run
    double stopAfter;   // seconds from the last photo's moment to Stop
};

void PrintTo(const StopCase& c, std::ostream* os) { *os << c.name; }

class NDStopWhileAPhotoIsInTheCamera : public NDAndHDRControls, public testing::WithParamInterface<StopCase> {};

TEST_P(NDStopWhileAPhotoIsInTheCamera, KeepsThatPhotoOnce) {
    const auto& c = GetParam();
    running(1);
    const std::size_t before = stored();
    screen->shutterButtonAction(nullptr);
    settle(0.6);
    choose(c.tag);
    if (c.tag == 0) {
        settle(0.6);
        pass(2);
        settle();
        for (int press = 0; press < c.cycles; ++press) screen->shutterButtonAction(nullptr);
    } else {
        // Whole seconds from the choice, the frames stacked: the last step
        // ends as the cycle does.
        pass(5 * c.cycles - 1);
        settle();
        clock.advance(1.0);
    }
    ASSERT_EQ(console.count("takeNDPhoto"), std::size_t(c.cycles));
    clock.advance(c.stopAfter);
    screen->multiPurposeButtonAction(nullptr);
    EXPECT_FALSE(screen->ndExposure().holdsStackInLedger());
    EXPECT_EQ(stored(), before + c.cycles);
    EXPECT_EQ(console.count("takeNDPhoto"), std::size_t(c.cycles)) << "Stop takes no photo of its own";
    EXPECT_TRUE(quorin::keptCaptures().empty());
    EXPECT_EQ(screen->progressLoaderView->alpha(), 0) << "the spinner ends with the save";
    EXPECT_TRUE(screen->modeSlectionButton->isUserInteractionEnabled());
}

INSTANTIATE_TEST_SUITE_P(
    Moments, NDStopWhileAPhotoIsInTheCamera,
    testing::Values(StopCase{"BulbAtOnce", 0, 1, 0}, StopCase{"BulbAfterATenth", 0, 1, 0.1},
                    StopCase{"TwoBulbPressesAtOnce", 0, 2, 0}, StopCase{"FiveSecondsAsTheCycleEnds", 1, 1, 0},
                    StopCase{"FiveSecondsATenthAfter", 1, 1, 0.1}, StopCase{"TenSecondsAsTheSecondCycleEnds", 1, 2, 0}),
    [](const testing::TestParamInfo<StopCase>& info) { return std::string(info.param.name); });

TEST_F(NDAndHDRControls, TheRulerButtonsShowTheStoredValuesAndTheRulersStoreAndApply) {
    S::defaultSettings.selectedNDFrameValue = 30;
    S::defaultSettings.selectedNDsecondValue = 12.7f;
    S::defaultSettings.quorinModeTag = 1;
    showStill();
    settle(0.6);
    EXPECT_EQ(title(screen->nsRulerButton1.get()), "30F");
    EXPECT_EQ(title(screen->nsRulerButton2.get()), "12");
    EXPECT_EQ(background(screen->nsRulerButton1.get()), "selectionButtonBlack");
    EXPECT_EQ(screen->nsRulerButton2->alpha(), 1);

    // A camera format that offers 120 fps (the frame rate keeps the format's size).
    ASSERT_FALSE(device().lockForConfiguration());
    for (const auto& format : device().formats())
        for (const auto& range : format->videoSupportedFrameRateRanges)
            if (range.contains(120)) device().setActiveFormat(format);
    device().unlockForConfiguration();
    screen->ndExposure().didSelectNDFrameValue(120);
    screen->ndExposure().didSelectNDSecondsValue(40);
    settle(0.6);
    EXPECT_EQ(title(screen->nsRulerButton1.get()), "120F");
    EXPECT_EQ(title(screen->nsRulerButton2.get()), "40");
    EXPECT_EQ(S::defaultSettings.selectedNDFrameValue.get(), 120);
    EXPECT_EQ(S::defaultSettings.selectedNDsecondValue.get(), 40);
    auto saved = foundation::UserDefaults::standard().data("defaultSettings");
    ASSERT_TRUE(saved);
    EXPECT_NE(std::string(saved->begin(), saved->end()).find("\"selectedNDFrameValue\":120"), std::string::npos);
    EXPECT_NEAR(device().activeVideoMinFrameDuration().seconds(), 1.0 / 120, 1e-6) << "120 fps asked of the camera";

    // Leaving ND photo hides the buttons, the stop button and the countdown.
    screen->multiPurposeButton->setAlpha(1);
    screen->progressLoaderView->setAlpha(1);
    screen->ndExposure().setNDRulerButtonsVisible(false);
    settle(0.6);
    for (ui::View* v : std::initializer_list<ui::View*>{screen->nsRulerButton1.get(), screen->nsRulerButton2.get(),
                                                        screen->multiPurposeButton.get(), screen->progressLoaderView.get()})
        EXPECT_EQ(v->alpha(), 0);
    EXPECT_EQ(screen->menuButtonLeftConstraits->priority(), 750);
}

// An edited settings file may hold any number: the titles stay on the rulers.
TEST_F(NDAndHDRControls, StoredNDValuesOffTheRulersAreClampedBeforeTheyAreShown) {
    struct Case {
        float frames, seconds;
        const char* frameTitle;
        const char* secondsTitle;
    } cases[] = {
        {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), "1F", "1"},
        {1e30f, -1e30f, "240F", "1"},
        {0.5f, 250, "1F", "100"},
    };
    S::defaultSettings.quorinModeTag = 1;
    showStill();
    for (const auto& c : cases) {
        S::defaultSettings.selectedNDFrameValue = c.frames;
        S::defaultSettings.selectedNDsecondValue = c.seconds;
        screen->ndExposure().setNDRulerButtonsVisible(true);
        EXPECT_EQ(title(screen->nsRulerButton1.get()), c.frameTitle);
        EXPECT_EQ(title(screen->nsRulerButton2.get()), c.secondsTitle);
    }
}

TEST_F(NDAndHDRControls, TheHDRRulerButtonShowsTheCaptureModesIcon) {
    S::defaultSettings.quorinModeTag = 4;
    showStill();
    const char* icons[] = {"exposureIcon", "manualIcon", "shutterSpeedIcon"};
    for (int mode : {0, 1, 2, 3}) {
        SCOPED_TRACE(mode);
        S::defaultSettings.isHDRManual = mode;
        screen->nsRulerButton2->setTitle(std::string("x"), ui::ControlStates::normal);
        screen->hdrBracket().setHdrRulerButtonVisible(true);
        settle(0.6);
        EXPECT_EQ(title(screen->nsRulerButton2.get()), "");
        EXPECT_EQ(background(screen->nsRulerButton2.get()), icons[mode == 3 ? 2 : mode]) << "3 keeps the image";
        EXPECT_EQ(screen->nsRulerButton2->alpha(), 1);
        EXPECT_EQ(screen->nsRulerButton1->alpha(), 0);
    }
    screen->hdrBracket().setHdrRulerButtonVisible(false);
    settle(0.6);
    EXPECT_EQ(screen->nsRulerButton2->alpha(), 0);
}

// The shutter in ND photo opens the shutter-type menu: its four buttons
// show whole above the exposure tools and take their touches top to bottom.
TEST_F(NDAndHDRControls, TheShutterTypeMenuShowsWholeAboveTheExposureTools) {
    S::defaultSettings.quorinModeTag = 1;
    showStill();
    settle(1.0);
    screen->shutterButton->sendActions(ui::ControlEvent::touchUpInside);
    settle(0.6);
    ASSERT_EQ(screen->NDSelectionMenu->alpha(), 1);
    auto inWindow = [](const ui::View& v) { return v.convertRect(v.bounds(), nullptr); };
    const ui::Rect tools = inWindow(*screen->exposurePanel);
    for (int tag : {0, 1, 2, 3}) {
        SCOPED_TRACE(tag);
        ui::Button* button = menuButton(*screen->NDSelectionMenu, tag);
        ASSERT_TRUE(button);
        const ui::Rect place = inWindow(*button);
        EXPECT_LE(place.maxY(), tools.minY());
        for (double y : {place.minY() + 4, place.midY(), place.maxY() - 4})
            EXPECT_EQ(window->hitTest({place.midX(), y}, nullptr), button) << y;
    }
    screenshot("nd-shutter-type-menu");
}

// The camera switch drops any live look, but the HDR ruler button is the
// bracket's: it keeps the capture mode's icon, front camera and back.
TEST_F(NDAndHDRControls, TheCameraSwitchKeepsTheHDRRulerButtonsIcon) {
    S::defaultSettings.quorinModeTag = 4;
    showStill();
    settle(0.6);
    ASSERT_EQ(background(screen->nsRulerButton2.get()), "exposureIcon");
    for (int press = 0; press < 2; ++press) {
        SCOPED_TRACE(press);
        screen->fronCamerButton->sendActions(ui::ControlEvent::touchUpInside);
        settle(1.0);
        EXPECT_EQ(background(screen->nsRulerButton2.get()), "exposureIcon");
        EXPECT_EQ(screen->nsRulerButton2->alpha(), 1);
        EXPECT_GT(testcamera::pixelsUnlikeBackground(*screen->nsRulerButton2, "selectionButtonBlack"), 0)
            << "the button draws the icon, not a blank";
    }
}

// The device exposure at 1/250 s: each bracket ruler stores its bias and
// 250; in automatic HDR the bias goes to the camera, except each ruler's
// first report, its set-up's; manual modes leave the camera as it is.
TEST_F(NDAndHDRControls, BracketRulersStoreBiasAndTimeAndPreviewOnlyInAutomaticHDR) {
    S::defaultSettings.quorinModeTag = 4;
    showStill();
    auto& values = S::runTimeValues;
    auto setDuration = [&](double seconds) {
        ASSERT_FALSE(device().lockForConfiguration());
        device().setExposureModeCustom(pix::MediaTime::makeWithSeconds(seconds, 1000000), std::nullopt, {});
        device().unlockForConfiguration();
        manager().sessionQueue().sync([] {});
        clock.drain();
    };
    settle(2.5);
    // Each ruler's report from its own set-up was taken as its first.
    EXPECT_EQ(screen->hdrBracket().isFirstOpenHDR, (std::array<bool, 3>{false, false, false}));
    const float setUpBias = device().exposureTargetBias();
    EXPECT_EQ(setUpBias, 0) << "the set-up's biases stay off the camera";
    EXPECT_EQ(screen->modeTools->HdrExposure1List->selectDelegate.get(),
              static_cast<quorin::HdrExposure1ListDelegate*>(&screen->hdrBracket()));
    setDuration(1.0 / 250);

    screen->hdrBracket().isFirstOpenHDR[2] = true;  // as the screen is made
    screen->hdrBracket().didSelectHdrExposure3(-1.5f);
    EXPECT_EQ(values.hdrExposure3.get(), -1.5f);
    EXPECT_EQ(values.hdrTime3.get(), 250);
    EXPECT_EQ(device().exposureTargetBias(), setUpBias) << "the third ruler's first report leaves the camera";
    EXPECT_FALSE(screen->hdrBracket().isFirstOpenHDR[2]);

    values.exposureBiasText = "0.00";
    values.exposureOffsetText = "0.00";
    screen->hdrBracket().didSelectHdrExposure1(1.0f);
    EXPECT_EQ(values.hdrExposure1.get(), 1.0f);
    EXPECT_EQ(values.hdrTime1.get(), 250);
    EXPECT_EQ(device().exposureTargetBias(), 1.0f);
    EXPECT_EQ(device().exposureMode(), capture::ExposureMode::continuousAutoExposure);
    EXPECT_EQ(values.exposureOffsetText.get(), "1") << "the bias shows as the exposure value, as the bias ruler's does";
    EXPECT_EQ(values.exposureBiasText.get(), "0.00") << "the bias reading comes from the camera";
    EXPECT_EQ(screen->currentExposure, 1.0f);
    screen->hdrBracket().didSelectHdrExposure3(-2.0f);
    EXPECT_EQ(device().exposureTargetBias(), -2.0f) << "the next report previews";

    for (int manual : {1, 2}) {
        SCOPED_TRACE(manual);
        S::defaultSettings.isHDRManual = manual;
        setDuration(1.0 / 60);
        screen->hdrBracket().didSelectHdrExposure2(0.5f);
        EXPECT_EQ(values.hdrExposure2.get(), 0.5f);
        EXPECT_EQ(values.hdrTime2.get(), 60);
        EXPECT_EQ(device().exposureTargetBias(), -2.0f);
    }
}

// A relaunch straight into a mode with a bracket or an exposure ruler of its
// own, on both phones: the camera starts at the bias the exposure ruler
// shows (0.0) and the state line reads it, while the bracket keeps the
// rulers' biases for the shot; in automatic HDR the user's first bracket
// choice previews.
TEST_F(NDAndHDRControls, ARelaunchStartsTheCameraAtTheBiasTheExposureRulerShows) {
    struct Case {
        const char* profile;
        int mode;
        bool cameraManual;
        int hdrManual;
    } cases[] = {
        {"pro", 4, false, 0}, {"pro", 4, true, 0},  {"pro", 4, true, 1},  {"pro", 4, true, 2},
        {"pro", 1, true, 0},  {"pro", 6, true, 0},  {"pad", 4, false, 0}, {"pad", 4, true, 2},
        {"pad", 1, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.profile) + " mode " + std::to_string(c.mode) + " manual " +
                     std::to_string(c.cameraManual) + " HDR " + std::to_string(c.hdrManual));
        foundation::setDeviceProfile(c.profile);
        capture::resetDevices();
        // What the last run left in the settings, read at the next start.
        resetSettings();
        S::defaultSettings.isHelpOn = false;
        S::defaultSettings.quorinModeTag = c.mode;
        S::defaultSettings.isCameraManual = c.cameraManual;
        S::defaultSettings.isHDRManual = c.hdrManual;
        quorin::saveSettings();
        resetSettings();
        quorin::loadSettings();
        ASSERT_EQ(S::defaultSettings.quorinModeTag.get(), c.mode);

        showStill();
        settle(2.5);
        screen->runMainLoop();
        EXPECT_EQ(device().exposureTargetBias(), 0);
        const std::string line = screen->cameraStateLabel->text().value_or("");
        EXPECT_NE(line.find("EB:0.00"), std::string::npos) << line;
        auto& ruler = *screen->exposurePanel->selectionList;
        ASSERT_GE(ruler.filterListSelected, 0);
        EXPECT_EQ(ruler.valuesArray.at(static_cast<std::size_t>(ruler.filterListSelected)), 0) << "the ruler reads 0.0";
        EXPECT_EQ(S::runTimeValues.hdrExposure1.get(), 0);
        EXPECT_EQ(S::runTimeValues.hdrExposure2.get(), 1);
        EXPECT_EQ(S::runTimeValues.hdrExposure3.get(), -2);
        if (c.mode == 4 && c.hdrManual == 0) {
            screen->modeTools->hdrExposure3List->selectValue(true, -1.5f);
            EXPECT_EQ(device().exposureTargetBias(), -1.5f) << "the user's first choice previews";
        }
        if (c.mode == 4) screenshot(std::string("hdr-relaunch-") + c.profile + "-" + std::to_string(c.hdrManual));
        window.reset();
        nav.reset();
        screen.reset();
        clock.drain();
    }
}

// HDR chosen after a launch in photo mode: the rulers' set-up reports came
// in photo mode, and the user's first choice on any bracket ruler previews.
TEST_F(NDAndHDRControls, AfterALaunchInPhotoModeTheFirstBracketChoicePreviews) {
    showStill();
    settle(2.5);
    screen->selectCameraMode(4);
    settle(1.0);
    EXPECT_EQ(device().exposureTargetBias(), 0);
    screen->modeTools->hdrExposure3List->selectValue(true, -1.0f);
    EXPECT_EQ(device().exposureTargetBias(), -1.0f);
    EXPECT_EQ(S::runTimeValues.hdrExposure3.get(), -1.0f);
    screen->modeTools->HdrExposure1List->selectValue(true, 0.5f);
    EXPECT_EQ(device().exposureTargetBias(), 0.5f);
}

// The exposure panel's shutter ruler lowers the output's quality to speed;
// the bracket asked for more, was refused, and no frame ever came (the
// bracket is the same whatever the file format).
TEST_F(NDAndHDRControls, ABracketAfterAShutterSpeedSetByHandOpensTheHDRScreen) {
    {
        running(4);
        screen->didSelectExposureMenuType(quorin::selectedExposureMenuType::shutterSpeed);
        ASSERT_FALSE(device().lockForConfiguration());
        // Small stills: the bracket's three frames are HEVC-coded.
        for (const auto& format : device().formats())
            if (format->dimensions.width == 640 && !format->supportedMaxPhotoDimensions.empty()) {
                ASSERT_FALSE(device().setActiveFormat(format));
                break;
            }
        device().setExposureModeCustom(pix::MediaTime::makeWithSeconds(1.0 / 125, 1000000), std::nullopt, {});
        device().unlockForConfiguration();
        manager().sessionQueue().sync([] {});
        clock.drain();
        screen->shutterButtonAction(nullptr);
        stored();
        clock.advance(ui::ViewController::transitionDuration);
        auto* shown = screen->presentedViewController() ? screen->presentedViewController() : nav->presentedViewController();
        auto* editor = dynamic_cast<quorin::HDREditView*>(shown);  // made by name
        ASSERT_TRUE(editor);
        EXPECT_EQ(editor->images.size(), 3u);
        EXPECT_FALSE(console.contains("The quality asked for is above the output's maximum"));
    }
}

TEST_F(NDAndHDRControls, WithoutACameraTheBiasIsStoredAndTheTimeKept) {
    // Camera access refused: the session is never given a camera.
    capture::setAuthorizationStatus(capture::MediaType::video, capture::AuthorizationStatus::denied);
    S::defaultSettings.quorinModeTag = 4;
    showStill();
    EXPECT_EQ(screen->activeVideoDevice(), nullptr);
    S::runTimeValues.hdrTime2 = 125;
    screen->hdrBracket().didSelectHdrExposure2(0.7f);
    EXPECT_EQ(S::runTimeValues.hdrExposure2.get(), 0.7f);
    EXPECT_EQ(S::runTimeValues.hdrTime2.get(), 125);
    capture::setAuthorizationStatus(capture::MediaType::video, capture::AuthorizationStatus::authorized);
}

}  // namespace

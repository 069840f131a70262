// The camera settings menu driven by taps on its buttons: opening, the
// submenu row, the entries' haptics, the stored choices per mode, the HDR
// and camera modes, the screens it pushes, the video preset, the adapter,
// and ids from the settings file outside their tables.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <functional>
#include <string>

#include "app/core/audio_haptic.h"
#include "app/core/camera_codes.h"
#include "camera_panels/exposure_panel.h"
#include "camera_screen/exposure_panel_controller.h"
#include "camera_screen/recording_controller.h"
#include "camera_screen/settings_menu_controller.h"
#include "camera_screen/settings_menu_tags.h"
#include "camera_screen/shutter_controller.h"
#include "pickers/exposure_rulers.h"
#include "pickers/zoom_focus_rulers.h"
#include "platform/capture/capture_connection.h"
#include "platform/capture/capture_device.h"
#include "platform/foundation/user_defaults.h"
#include "platform/haptics/simulated_haptics.h"
#include "platform/ui/accessibility.h"
#include "platform/ui/renderer.h"
#include "platform/ui/touch_driver.h"
#include "screens/multi_camera_view.h"
#include "screens/settings_view.h"
#include "tests/camera_screen/shown_camera_screen.h"

namespace {

namespace S = quorin::MainSettings;

// Gives the name of the button's normal-state image, and the empty string for a null button or one
// with no image. A comparison with an icon name then fails with a readable message, where a direct
// dereference would crash the test.
std::string imageOf(const ui::Button* button) {
    auto image = button ? button->image(ui::ControlStates::normal) : std::nullopt;
    return image ? image->name() : "";
}

using testcamera::background;

// Plants a known background before an action, so that a later check of the background proves the
// action changed it and did not merely find it there already.
void setBackground(ui::Button* button, const char* name) {
    button->setBackgroundImage(ui::Image::named(name), ui::ControlStates::normal);
}

// Drives the menu through its buttons' own actions and keeps a record of the haptic calls they
// cause. The fixture does not show the screen itself: each test calls showStill() at the point it
// needs, so that settings can be written before or after the set-up.
class SettingsMenu : public testcamera::ShownCameraScreen {
protected:
    // Taps a button of the screen's nib.
    void tap(ui::Button* button) {
        // An ASSERT in a helper leaves the helper, not the test. A null button is marked as a
        // failure and the test runs on, so its later expectations may fail as a consequence.
        ASSERT_TRUE(button);
        // The action is sent straight to the button without a hit test, so this works on an entry
        // of a closed menu too. Tests about whether a finger can reach a control use
        // ui::TouchDriver instead.
        button->sendActions(ui::ControlEvent::touchUpInside);
        // Moves the simulated clock on, so that the checks after a tap see where the animations
        // and delayed work have ended. A test that must see the state before that sends the action
        // itself.
        clock.advance(0.6);
    }
    // The menu's entry with `tag`.
    ui::Button* entry(int tag) {
        // Stays null when no entry carries the tag, which tap() then reports as a failed
        // assertion.
        ui::Button* found = nullptr;
        std::function<void(ui::View&)> walk = [&](ui::View& v) {
            // The submenus' and the info card's buttons carry other tags.
            if (&v == screen->settingsSubmenuView.get() || &v == screen->settingsInfoView.get()) return;
            // The first match in depth-first order wins. The walk still visits the remaining
            // views, but the test on found keeps a later button with the same tag from replacing
            // it.
            if (auto* b = dynamic_cast<ui::Button*>(&v); b && b->tag() == tag && !found) found = b;
            for (auto& child : v.subviews()) walk(*child);
        };
        walk(*screen->settingsMenuView);
        return found;
    }
    // Counts the haptic starts recorded since the last clearCalls(), so a test clears the record
    // just before the action it measures. A call counts when its text begins with either of two
    // prefixes; rfind with position 0 is a starts-with test, and the arguments after the prefix do
    // not matter.
    std::size_t ticks() const {
        auto calls = hardware.calls();
        return std::size_t(std::count_if(calls.begin(), calls.end(), [](const std::string& c) {
            return c.rfind("advancedPlayer.start", 0) == 0 || c.rfind("player.start continuous", 0) == 0;
        }));
    }
    haptics::SimulatedHaptics hardware;
};

TEST_F(SettingsMenu, TheMenuButtonSlidesTheMenuUpAndTheSettingsEntryPushesTheSettingsScreen) {
    showStill();
    // The constraint's constant is 0 when the menu stands open, so a value other than 0 here shows
    // that the tap below does the opening.
    EXPECT_NE(screen->settingsMenuBottom->constant(), 0);
    tap(screen->menuButton.get());
    EXPECT_EQ(screen->settingsMenuBottom->constant(), 0);
    EXPECT_EQ(screen->modesMenuContainer->alpha(), 1);

    // Cleared by hand so that the true found after the push can only have been set on the way to
    // the settings screen.
    screen->isFirstOpen = false;
    tap(entry(7));
    clock.advance(1);
    // The stack holds the camera screen and the pushed screen. The ASSERT ends the test here if
    // nothing was pushed, since the checks below would then look at the camera screen itself.
    ASSERT_EQ(nav->viewControllers().size(), 2u);
    EXPECT_EQ(nav->topViewController()->className(), "SettingsView");
    EXPECT_TRUE(screen->isFirstOpen);
    EXPECT_EQ(screen->settingsMenuBottom->constant(), screen->parkedMenuBottom(*screen->settingsMenuView)) << "the menu closed";
}

TEST_F(SettingsMenu, TheSettingsScreenGetsTheEngineAndTheMultiCameraEntryOpensItsPage) {
    showStill();
    // The menu has not been opened: tap() needs no visible button, and what is checked here is
    // what the entry hands to the screen it pushes.
    tap(entry(7));
    clock.advance(1);
    auto* settings = dynamic_cast<quorin::SettingsView*>(nav->topViewController());
    ASSERT_TRUE(settings);
    EXPECT_EQ(settings->audioHaptic, screen->audioHaptic);
    EXPECT_FALSE(settings->openMultiCam);
    // Back to the camera screen without animation, so that the next entry pushes onto a stack of
    // one and the counts and indices below hold.
    nav->popToRootViewController(false);
    clock.advance(1);

    // The "pro" phone has the triple, ultra-wide and dual-wide cameras: the
    // settings open with the multi-camera page on top.
    tap(entry(8));
    clock.advance(1);
    ASSERT_EQ(nav->viewControllers().size(), 3u);
    // Index 0 is the camera screen, index 1 the settings and index 2 the multi-camera page, so the
    // settings have to be fetched from the middle of the stack and not from its top.
    settings = dynamic_cast<quorin::SettingsView*>(nav->viewControllers()[1].get());
    ASSERT_TRUE(settings);
    EXPECT_FALSE(settings->audioHaptic) << "the multi-camera page gets no engine";
    EXPECT_TRUE(dynamic_cast<quorin::MultiCameraView*>(nav->topViewController()));
    nav->popToRootViewController(false);
    clock.advance(1);

    // With one of the three cameras marked as absent, the same entry leads to the tutorial instead
    // of the multi-camera page.
    S::defaultSettings.builtInDualWideCamera = false;
    tap(entry(8));
    clock.advance(1);
    EXPECT_EQ(nav->topViewController()->className(), "TutorialView");
}

// Follows the row through three taps: entry 0 opens it at height 90, entry 2 swaps the content
// while the height stays 90, and entry 2 again brings the height to 0 and hides the info card.
TEST_F(SettingsMenu, OneEntryTwiceOpensThenClosesAndAnotherSwitches) {
    showStill();
    tap(screen->menuButton.get());
    tap(entry(0));
    EXPECT_EQ(screen->settingsSubmenuHeight->constant(), 90);
    EXPECT_EQ(screen->gridSubmenuView->alpha(), 1);
    EXPECT_EQ(screen->settingsInfoView->alpha(), 1);
    tap(entry(2));
    EXPECT_EQ(screen->gridSubmenuView->alpha(), 0);
    EXPECT_EQ(screen->fileFormatView->alpha(), 1);
    EXPECT_EQ(screen->settingsSubmenuHeight->constant(), 90);
    tap(entry(2));
    EXPECT_EQ(screen->fileFormatView->alpha(), 0);
    EXPECT_EQ(screen->settingsInfoView->alpha(), 0);
    EXPECT_EQ(screen->settingsSubmenuHeight->constant(), 0);
}

TEST_F(SettingsMenu, GridAndFileFormatOpenSilentlyOtherEntriesTickAndTheMicrophoneTwice) {
    hardware.setSupportsHaptics(true);
    S::defaultSettings.isHapticsOn = true;
    showStill();
    // The brightness ruler's set-up reports its lowest value once (a tick).
    clock.advance(3);
    // An entry's tag and the number of haptic starts that one tap on it should cause.
    struct Case {
        int tag;
        std::size_t ticks;
    };
    for (const Case& c : {Case{0, 0}, Case{2, 0}, Case{4, 1}, Case{5, 1}, Case{6, 1}, Case{12, 1}, Case{1, 1}, Case{11, 1}}) {
        SCOPED_TRACE(c.tag);
        hardware.clearCalls();
        tap(entry(c.tag));
        EXPECT_EQ(ticks(), c.ticks);
        // Closes the row between cases, so that each tap opens an entry from the closed state and
        // is not a switch from the entry before it.
        screen->settingsMenu().closeSettingsSubmenus();
    }
    tap(entry(5));
    // Opening the microphone entry ticks once by itself, as the case for tag 5 shows. Clearing
    // after it leaves the two ticks of the choice alone in the count.
    hardware.clearCalls();
    tap(screen->backMicButton.get());
    EXPECT_EQ(ticks(), 2u);
    EXPECT_EQ(S::defaultSettings.selectedMicTypeId.get(), 1);
    EXPECT_EQ(imageOf(screen->micTypeButton.get()), "backMicOn");
    EXPECT_EQ(screen->settingsMicTypeLabel->text(), "Mic Back");
}

TEST_F(SettingsMenu, TheFileFormatGoesToTheFieldOfTheCurrentMode) {
    showStill();
    // The mode, the format button to tap, then the ids expected in the four stored fields and the
    // icon. After a reset the fields hold 1, 1, 1 and 0, and each case picks a format unlike the
    // default of the field it should reach. In mode 11, format 2 must give 1, 1, 2, 0, so a write
    // to a wrong field shows.
    struct Case {
        int mode;
        int format;
        std::int64_t depth, video, live, photo;
        const char* icon;
    };
    const Case cases[] = {
        {3, 0, 0, 1, 1, 0, "jpegIcon"},  {10, 0, 0, 1, 1, 0, "jpegIcon"}, {5, 2, 1, 2, 1, 0, "tiffIcon"},
        {11, 2, 1, 1, 2, 0, "tiffIcon"}, {0, 5, 1, 1, 1, 5, "proRawIcon"}, {4, 1, 1, 1, 1, 1, "heifIcon"},
        // The sound mode's still is taken as video mode's: photo mode's format stays.
        {12, 2, 1, 2, 1, 0, "tiffIcon"}, {12, 0, 1, 0, 1, 0, "jpegIcon"},
    };
    // The position in this array is the stored format id: 0 is JPEG, 1 HEIF, 2 TIFF, 3 RAW, 4 RAW
    // plus JPEG and 5 ProRAW. The cases index it with their format, so the order must stay in step
    // with the ids.
    ui::Button* formats[] = {screen->jpgButton.get(), screen->heicButton.get(), screen->tifButton.get(),
                             screen->rawButton.get(), screen->rawPlusJpgButton.get(), screen->proRawButton.get()};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        // Puts the four fields back to their defaults; without it a field written by one case
        // would break the expectations of the next.
        testcamera::ShownCameraScreen::resetSettings();
        // The mode is written into the settings while the screen is already shown, so the choice
        // has to look up the mode at the moment of the tap.
        S::defaultSettings.quorinModeTag = c.mode;
        tap(entry(2));
        tap(formats[c.format]);
        EXPECT_EQ(S::defaultSettings.selectedDepthFileFormatId.get(), c.depth);
        EXPECT_EQ(S::defaultSettings.selectedVideoPhotoCaptureFileFormatId.get(), c.video);
        EXPECT_EQ(S::defaultSettings.selectedLiveFileFormatId.get(), c.live);
        EXPECT_EQ(S::defaultSettings.selectedFileFormatId.get(), c.photo);
        EXPECT_EQ(imageOf(screen->fileformatButton.get()), c.icon);
        EXPECT_EQ(screen->fileFormatView->alpha(), 0) << "a choice closes the submenu";
    }
    // The icon shows the format of the mode's own still.
    for (int mode : {5, 12}) {
        SCOPED_TRACE(mode);
        testcamera::ShownCameraScreen::resetSettings();
        S::defaultSettings.quorinModeTag = mode;
        // Photo mode's format and video mode's are given different ids, 3 and 0. The JPEG icon can
        // then come from the video field alone, in mode 5 and in mode 12 alike.
        S::defaultSettings.selectedFileFormatId = 3;
        S::defaultSettings.selectedVideoPhotoCaptureFileFormatId = 0;
        screen->settingsMenu().updateFileFormatIcon();
        EXPECT_EQ(imageOf(screen->fileformatButton.get()), "jpegIcon");
    }
}

// The submenu row stands above the menu panel, outside its bounds: a
// finger on a choice still reaches it, and once the row closes the same
// point falls through to what lies under it.
TEST_F(SettingsMenu, AFingerReachesTheSubmenuChoicesAboveThePanel) {
    showStill();
    // Real touches go through the window's hit test, unlike tap(), and that is the point here: a
    // choice drawn outside its panel's bounds is easily drawn but not touchable.
    ui::TouchDriver finger(*window);
    auto press = [&](const ui::View& view) {
        finger.tap(view);
        clock.advance(0.6);
    };
    press(*screen->menuButton);
    press(*screen->fileformatButton);
    ASSERT_EQ(screen->fileFormatView->alpha(), 1);
    // Taken while the row is open and used again after it has closed, so both hit tests ask about
    // the same point of the window.
    ui::Point heif = ui::TouchDriver::centreInWindow(*screen->heicButton);
    ui::Rect panel = screen->settingsMenuView->convertRect(screen->settingsMenuView->bounds(), nullptr);
    // The precondition that gives the test its meaning: y grows downwards, so a smaller y than the
    // panel's top edge puts the point outside the panel's bounds.
    ASSERT_LT(heif.y, panel.minY()) << "the row stands above the panel";
    EXPECT_EQ(window->hitTest(heif, nullptr), screen->heicButton.get());
    press(*screen->heicButton);
    EXPECT_EQ(S::defaultSettings.selectedFileFormatId.get(), 1);
    EXPECT_EQ(imageOf(screen->fileformatButton.get()), "heifIcon");

    ASSERT_EQ(screen->fileFormatView->alpha(), 0) << "the choice closed the row";
    // What lies there may be nothing or some other view, and either is accepted. The one thing
    // ruled out is the menu view or a descendant of it.
    ui::View* under = window->hitTest(heif, nullptr);
    EXPECT_FALSE(under && (under == screen->settingsMenuView.get() || under->isDescendantOf(screen->settingsMenuView.get())))
        << "a closed row takes no touch";
}

// Read right to left (Arabic), the deck keeps its places: a finger finds
// the mode button and the menu button each where it is drawn.
TEST_F(SettingsMenu, RightToLeftTheMenuButtonLeavesTheModeButtonReachable) {
    showStill();
    // As the language's launch sets it: on every view, the deck's own too.
    screen->view().setSemanticContentAttribute(ui::SemanticContentAttribute::forceRightToLeft);
    screen->menuButton->superview()->setSemanticContentAttribute(ui::SemanticContentAttribute::forceRightToLeft);
    // The new direction moves views at the next layout pass. The pass has to run before the
    // centres are computed, or the hit tests would use the old places.
    window->layoutIfNeeded();
    for (ui::View* button : {static_cast<ui::View*>(screen->modeSlectionButton.get()),
                             static_cast<ui::View*>(screen->menuButton.get())}) {
        ui::View* under = window->hitTest(ui::TouchDriver::centreInWindow(*button), nullptr);
        // A hit test returns the deepest view at a point, so a view inside the button counts as
        // the button. Where the menu button lay over the mode button, the mode button's centre
        // would return the wrong one.
        EXPECT_TRUE(under && (under == button || under->isDescendantOf(button))) << ui::accessibilityIdentifier(*button);
    }
}

TEST_F(SettingsMenu, RawIconsAskForSpeedAndProRawDoesNot) {
    showStill();
    auto& manager = screen->cameraFeedManager();
    for (int format : {3, 4, 5}) {
        SCOPED_TRACE(format);
        // Each round starts from a priority other than speed, so a result of speed for formats 3
        // and 4 comes from the icon update and not from the round before.
        manager.setPhotoQualityPrioritization(2);
        // An empty block run with sync returns after the work queued ahead of it. The priority set
        // above has then taken effect before the format is changed.
        manager.sessionQueue().sync([] {});
        S::defaultSettings.selectedFileFormatId = format;
        screen->settingsMenu().updateFileFormatIcon();
        manager.sessionQueue().sync([] {});
        clock.drain();
        // Compares two truths: the mode must be speed for formats 3 and 4, and must not be speed
        // for 5.
        EXPECT_EQ(manager.photoQualityPrioritizationMode() == capture::QualityPrioritization::speed, format != 5);
    }
}

TEST_F(SettingsMenu, TheHdrModeStepsAndAutomaticCameraForcesItOff) {
    showStill();
    // The HDR entry can be used with the manual camera only; in automatic it is dimmed and takes
    // no touches, as the second half of this test checks.
    S::defaultSettings.isCameraManual = true;
    const char* icons[] = {"semi_ManualIcon", "manualIcon", "autoIcon"};
    // The stored value runs 0, 2, 1, 0, so the steps go downwards and wrap. The icons above stand
    // in the same order, one for each tap.
    const std::int64_t modes[] = {2, 1, 0};
    for (int i = 0; i < 3; ++i) {
        tap(entry(11));
        EXPECT_EQ(S::defaultSettings.isHDRManual.get(), modes[i]);
        EXPECT_EQ(imageOf(screen->hdriSettingButton.get()), icons[i]);
    }
    // Steps once more, to 2, so that the 0 found after switching to automatic was forced by the
    // switch and was not already there.
    tap(entry(11));
    ASSERT_EQ(S::defaultSettings.isHDRManual.get(), 2);
    tap(entry(3));
    EXPECT_FALSE(S::defaultSettings.isCameraManual);
    EXPECT_EQ(S::defaultSettings.isHDRManual.get(), 0);
    EXPECT_EQ(imageOf(screen->hdriSettingButton.get()), "autoIcon");
    EXPECT_EQ(imageOf(screen->manualButton.get()), "autoIcon");
    EXPECT_EQ(screen->settingsManualLabel->text(), "Auto");
    EXPECT_FALSE(screen->hdriSettingButton->isUserInteractionEnabled());
    EXPECT_NEAR(screen->hdriCont->alpha(), 0.3, 1e-6);
    tap(entry(3));
    EXPECT_TRUE(S::defaultSettings.isCameraManual);
    EXPECT_TRUE(screen->hdriSettingButton->isUserInteractionEnabled());
    EXPECT_EQ(screen->settingsManualLabel->text(), "Manual");
}

TEST_F(SettingsMenu, AutomaticTakesTheMultiLensCameraAndManualTheWideLensAtOneX) {
    using T = capture::DeviceType;
    showStill();
    manager().startSession();
    settle(1);
    S::defaultSettings.isCameraManual = true;
    // Manual on the ultra-wide lens, zoomed in.
    screen->exposurePanelController().didSelectZoomPreset(0);
    settle(1);
    ASSERT_EQ(device().deviceType(), T::builtInUltraWideCamera);
    screen->setZoomFactor(1.5);
    settle(1);

    tap(entry(3));  // automatic
    settle(1);
    EXPECT_FALSE(S::defaultSettings.isCameraManual);
    EXPECT_EQ(device().deviceType(), T::builtInTripleCamera) << "automatic runs on the multi-lens camera";
    // The multi-lens camera counts its zoom from the ultra-wide lens, so its factor 1 is the
    // ultra-wide picture and the wide lens begins at 2. The same view is factor 1 on the wide
    // camera, which is what manual ends on below.
    EXPECT_EQ(device().videoZoomFactor(), 2.0) << "its wide lens";

    // Zooms away first, so that the factor of 1 after the switch to manual is a real reset and not
    // a value left over.
    screen->setZoomFactor(3);
    settle(1);
    tap(entry(3));  // manual
    settle(1);
    EXPECT_TRUE(S::defaultSettings.isCameraManual);
    EXPECT_EQ(device().deviceType(), T::builtInWideAngleCamera);
    EXPECT_EQ(device().videoZoomFactor(), 1.0) << "the device's zoom is back at 1x, as the screen says";
    EXPECT_EQ(background(screen->exposurePanel->button1.get()), "selectionButtonSelected");
}

// A format chosen in photo mode at 2x on the wide lens: a Bayer RAW is taken
// at 1x only, so choosing it takes the zoom there at once, as entering the
// mode with RAW chosen does, and the next press is not refused; another
// format keeps the zoom.
TEST_F(SettingsMenu, ChoosingRawWhileZoomedTakesTheZoomToOneX) {
    showStill();
    manager().startSession();
    settle(1);
    ASSERT_EQ(device().deviceType(), capture::DeviceType::builtInWideAngleCamera);
    // The format that keeps the zoom comes first and RAW last, so RAW is still the stored format
    // when the id and the shutter's refusal are checked after the loop.
    const std::pair<ui::Button*, double> cases[] = {{screen->heicButton.get(), 2.0}, {screen->rawButton.get(), 1.0}};
    for (const auto& [format, zoom] : cases) {
        SCOPED_TRACE(zoom);
        // Zooms in again for each format. The ASSERT two lines on makes sure that 2x was really
        // reached, since a RAW result of 1x would otherwise prove nothing.
        screen->setZoomFactor(2.0);
        settle(1);
        ASSERT_EQ(device().videoZoomFactor(), 2.0);
        tap(entry(2));
        tap(format);
        settle(1);
        EXPECT_EQ(device().videoZoomFactor(), zoom);
    }
    EXPECT_EQ(S::defaultSettings.selectedFileFormatId.get(), 3);
    EXPECT_FALSE(screen->shutter().refusesRawAtZoom()) << "the press after the choice is taken";
}

// Opening the menu in video mode applies the video preset again on the wide
// camera; with that camera in use already, the zoom the ruler was scrolled
// to stays, on the camera and on the ruler, as in photo mode.
TEST_F(SettingsMenu, OpeningTheMenuOnTheWideCameraKeepsItsZoom) {
    for (int mode : {5, 0}) {
        SCOPED_TRACE(mode);
        // Each round sets the mode on fresh settings and then builds its own screen, so the zoom
        // and ruler of the video mode round do not reach the photo mode one.
        testcamera::ShownCameraScreen::resetSettings();
        S::defaultSettings.quorinModeTag = mode;
        showStill();
        manager().startSession();
        settle(1);
        ASSERT_EQ(device().deviceType(), capture::DeviceType::builtInWideAngleCamera);
        // The zoom row opened and its ruler scrolled to 2x and let go.
        screen->exposurePanel->zoomButton->sendActions(ui::ControlEvent::touchUpInside);
        settle(1);
        auto& ruler = *screen->exposurePanel->ManualZoomList;
        // The ruler must have laid out its cells before it can scroll to one of them.
        ruler.layoutIfNeeded();
        // Stays -1 when the ruler has no 2x entry, and the ASSERT below then stops the test before
        // the scroll. The exact comparison is sound because 2.0 has an exact float value.
        int row = -1;
        for (std::size_t r = 0; r < ruler.valuesArray.size(); ++r)
            if (ruler.valuesArray[r] == 2.0f) row = int(r);
        ASSERT_GE(row, 0);
        ruler.scrollToItem({0, row}, ui::ScrollPosition::centeredHorizontally, false);
        // A scroll made by code has no finger letting go and no deceleration, so the end of the
        // movement is reported by hand. This is the call through which the ruler settles on the
        // row at its centre.
        ruler.scrollViewDidEndDecelerating(ruler);
        settle(1);
        ASSERT_EQ(device().videoZoomFactor(), 2.0);

        tap(screen->menuButton.get());
        settle(1);
        EXPECT_EQ(device().videoZoomFactor(), 2.0);
        // Checked before the index is cast: a negative selection would turn into a huge unsigned
        // index and make at() throw.
        ASSERT_GE(ruler.filterListSelected, 0);
        EXPECT_EQ(ruler.valuesArray.at(std::size_t(ruler.filterListSelected)), 2.0f) << "the ruler still says 2x";
        // Releases the shown screen before the next round builds another, then drains the clock so
        // that work still waiting from this round does not run into the next one.
        window.reset();
        nav.reset();
        screen.reset();
        clock.drain();
    }
}

TEST_F(SettingsMenu, TheModesMenuAndTheTenBitTogglesCloseTheExposureRows) {
    showStill();
    auto& panel = *screen->exposurePanel;
    // Three different actions that must each close an open white-balance row. The two toggles are
    // not taps, so they advance the clock themselves for the row's animation.
    const std::pair<const char*, std::function<void()>> cases[] = {
        {"modes menu", [&] { tap(screen->modeSlectionButton.get()); }},
        {"ProRes on", [&] { screen->setProResVideoMode(true); clock.advance(0.6); }},
        {"HDR video on", [&] { screen->setHDRVideoMode(true); clock.advance(0.6); }},
    };
    for (const auto& [what, act] : cases) {
        SCOPED_TRACE(what);
        // Opens the row anew for each case. The two ASSERTs confirm both signs of an open row, the
        // flag and a constant above 0, before the action has to undo them.
        tap(panel.wbButton.get());
        ASSERT_TRUE(panel.iswbOn);
        ASSERT_GT(panel.wbPresetsBottom->constant(), 0);
        act();
        EXPECT_FALSE(panel.iswbOn);
        EXPECT_EQ(panel.wbPresetsBottom->constant(), 0);
    }
}

TEST_F(SettingsMenu, AspectRatiosSetTitleAndFrameAndFourByThreeClearsIt) {
    showStill();
    struct Case {
        int id;
        const char* title;
        const char* frame;
    };
    // The order matters: 16:9 leaves a frame on screen, so the empty frame for id 3 shows that 4:3
    // removes it. Id 9 lies beyond the seven ratios 0 to 6; it is shown as 4:3, yet 9 is what gets
    // stored.
    for (const Case& c : {Case{0, "1:1", "1_1Grid"}, Case{6, "16:9", "9_16Grid"}, Case{3, "4:3", ""}, Case{9, "4:3", ""}}) {
        SCOPED_TRACE(c.id);
        screen->settingsMenu().selectAspectRatio(c.id);
        EXPECT_EQ(screen->ratioMainButton->title(ui::ControlStates::normal).value_or(""), c.title);
        auto frame = screen->ratioGrid->image();
        EXPECT_EQ(frame ? frame->name() : "", c.frame);
        EXPECT_EQ(S::defaultSettings.currentAspectratioId.get(), c.id);
    }
}

// The submenu's own ratio buttons, in the menu's order, keep it open.
TEST_F(SettingsMenu, TheRatioButtonsOfTheOpenSubmenuChooseTheRatio) {
    showStill();
    tap(screen->menuButton.get());
    tap(entry(13));
    auto* ratios = screen->torchLevelControl.get();
    ASSERT_EQ(ratios->alpha(), 1);
    ASSERT_TRUE(ratios->isDescendantOf(screen->settingsSubmenuView.get()));
    const char* titles[] = {"1:1", "3:2", "5:3", "4:3", "5:4", "7:5", "16:9"};
    std::vector<ui::Button*> buttons;
    // Collects the row's direct child buttons in subview order. The loop below then requires
    // position, tag and title to agree, so the button at 6 must have tag 6 and the title 16:9.
    for (auto& child : ratios->subviews())
        if (auto* b = dynamic_cast<ui::Button*>(child.get())) buttons.push_back(b);
    // An ASSERT and not an EXPECT, because the loop and the taps below index up to 6.
    ASSERT_EQ(buttons.size(), 7u);
    for (int id = 0; id < 7; ++id) {
        EXPECT_EQ(buttons[std::size_t(id)]->tag(), id);
        EXPECT_EQ(buttons[std::size_t(id)]->title(ui::ControlStates::normal).value_or(""), titles[id]);
    }
    tap(buttons[6]);
    EXPECT_EQ(screen->ratioMainButton->title(ui::ControlStates::normal).value_or(""), "16:9");
    EXPECT_EQ(screen->ratioGrid->image()->name(), "9_16Grid");
    EXPECT_EQ(S::defaultSettings.currentAspectratioId.get(), 6);
    EXPECT_EQ(ratios->alpha(), 1) << "the submenu stays open";
    tap(buttons[3]);
    EXPECT_FALSE(screen->ratioGrid->image());
}

// Calls the answers that the pickers give to the controllers directly, with haptics on. The
// set-up's own tick is cleared beforehand, so the tick counts cover the answers alone.
class PickerAnswers : public SettingsMenu {
protected:
    // Reads back what was saved to the user defaults, as opposed to the settings in memory. With
    // nothing saved it gives a null JSON value; looking up a key in that yields null, so the
    // comparison fails without throwing.
    nlohmann::json stored() {
        auto data = foundation::UserDefaults::standard().data("defaultSettings");
        return data ? nlohmann::json::parse(data->begin(), data->end()) : nlohmann::json();
    }
    void SetUp() override {
        hardware.setSupportsHaptics(true);
        S::defaultSettings.isHapticsOn = true;
        showStill();
        // Lets the rulers finish their set-up before the record is cleared; a tick arriving later
        // would be counted as an answer's.
        clock.advance(3);
        hardware.clearCalls();
    }
};

TEST_F(PickerAnswers, TimerSecondsAreStoredAndSavedWithATick) {
    screen->shutter().didSelectTimerValue(10);
    EXPECT_EQ(S::defaultSettings.selectedSelfTimerValue.get(), 10.0f);
    EXPECT_EQ(stored()["selectedSelfTimerValue"], 10.0);
    EXPECT_EQ(ticks(), 1u);
}

TEST_F(PickerAnswers, TheLowestBrightnessIsNotAppliedTheNextIs) {
    // A starting value unlike both answers, so that an unchanged 0.5 shows the lowest value was
    // left out. Both answers tick all the same, which gives the count of 2.
    ui::Screen::main().setBrightness(0.5);
    screen->exposurePanelController().didselectBrightnessValue(0.1f);
    EXPECT_EQ(ui::Screen::main().brightness(), 0.5);
    screen->exposurePanelController().didselectBrightnessValue(0.11f);
    EXPECT_NEAR(ui::Screen::main().brightness(), 0.11, 1e-6);
    EXPECT_EQ(ticks(), 2u);
}

// The torch button is the camera screen's only torch control: no ruler of
// the screen reports a torch level (the "torchLevelControl" row holds the
// aspect-ratio choices), so the level's answer only ever meets the torch as
// the button leaves it. It follows a torch the button turned on, never turns
// one on, and in flash mode 7 neither the button nor a level moves the torch.
TEST_F(PickerAnswers, TheTorchLevelFollowsOnlyATorchThatIsOn) {
    auto* device = screen->activeVideoDevice();
    ASSERT_TRUE(device && device->hasTorch());
    // Counts the torch-level rulers in a view and everything below it. The comparison gives 0 or 1
    // for the view itself and the recursion adds its subviews.
    std::function<int(ui::View&)> torchRulers = [&](ui::View& view) {
        int found = dynamic_cast<quorin::TorchLevelControlList*>(&view) != nullptr;
        for (const auto& child : view.subviews()) found += torchRulers(*child);
        return found;
    };
    EXPECT_EQ(torchRulers(screen->view()), 0) << "a torch-level ruler on the camera screen";
    auto& answers = screen->exposurePanelController();
    ui::TouchDriver fingers(*window);
    // Touches the button through the window, then waits for the session queue, so that the torch
    // mode is read after the work the tap queued there.
    auto tapTorch = [&] {
        fingers.tap(*screen->torchButton);
        manager().sessionQueue().sync([] {});
    };
    const auto off = capture::TorchMode::off;

    S::defaultSettings.selectedFlashModeId = 7;
    tapTorch();
    EXPECT_EQ(device->torchMode(), off) << "flash mode 7 keeps the torch off";
    answers.didSelectTorchLevel(0.8f);
    EXPECT_EQ(device->torchMode(), off);
    tapTorch();
    S::defaultSettings.selectedFlashModeId = 0;
    answers.didSelectTorchLevel(0.8f);
    EXPECT_EQ(device->torchMode(), off) << "a level never turns the torch on";

    tapTorch();
    ASSERT_EQ(device->torchMode(), capture::TorchMode::on);
    // The same answer is now given with the torch on, and here it must change the level. The 0.8
    // sent later in flash mode 7 has to leave this 0.3 in place.
    answers.didSelectTorchLevel(0.3f);
    EXPECT_EQ(device->torchMode(), capture::TorchMode::on);
    EXPECT_EQ(device->torchLevel(), 0.3f);
    S::defaultSettings.selectedFlashModeId = 7;
    answers.didSelectTorchLevel(0.8f);
    EXPECT_EQ(device->torchLevel(), 0.3f) << "flash mode 7 keeps the torch as it is";
    S::defaultSettings.selectedFlashModeId = 0;
    tapTorch();
    EXPECT_EQ(device->torchMode(), off);
    answers.didSelectTorchLevel(0.8f);
    EXPECT_EQ(device->torchMode(), off) << "a torch the button turned off stays off";
    // Five levels were sent: two before the torch came on, 0.3 and 0.8 while it was on, and one
    // after it was turned off. Refused levels count as well, and the taps on the torch button add
    // none.
    EXPECT_EQ(ticks(), 5u) << "each level ticks";
}

TEST_F(PickerAnswers, AVideoPresetIsStoredInRangeAndAlwaysLeavesHdrVideo) {
    S::defaultSettings.isHDRVideoEnable = true;
    setBackground(screen->nsRulerButton1.get(), "selectedButton");
    screen->recording().didSelectVideoPreset(1);
    EXPECT_EQ(S::defaultSettings.selectedVideoPresetId.get(), 1);
    EXPECT_EQ(imageOf(screen->videoQualityButton.get()), "hd1080Icon");
    EXPECT_FALSE(S::defaultSettings.isHDRVideoEnable.get());
    EXPECT_EQ(background(screen->nsRulerButton1.get()), "selectionButtonBlack");
    EXPECT_EQ(stored()["selectedVideoPresetId"], 1);

    // HDR video is switched on again before the row that does not exist, so that turning it off is
    // seen to happen even when the preset itself is rejected.
    S::defaultSettings.isHDRVideoEnable = true;
    screen->recording().didSelectVideoPreset(9);
    EXPECT_EQ(S::defaultSettings.selectedVideoPresetId.get(), 1) << "a row outside the table stores nothing";
    EXPECT_EQ(imageOf(screen->videoQualityButton.get()), "hd1080Icon");
    EXPECT_FALSE(S::defaultSettings.isHDRVideoEnable.get());
    EXPECT_EQ(ticks(), 2u);
}

TEST_F(PickerAnswers, AStereoMicrophoneMakesItsRecorderAfterTheIconMonoKeepsIt) {
    tap(screen->menuButton.get());
    tap(entry(5));
    // Sent directly and not with tap(), whose 0.6 seconds would already run the later turn that
    // makes the recorder. The check below would then come too late to see the order.
    screen->backMicButton->sendActions(ui::ControlEvent::touchUpInside);
    EXPECT_FALSE(screen->streoRecording) << "made on a later main-queue turn";
    EXPECT_EQ(imageOf(screen->micTypeButton.get()), "backMicOn");
    clock.advance(0.6);
    auto back = screen->streoRecording;
    ASSERT_TRUE(back);
    tap(entry(5));
    tap(screen->frontMicButton.get());
    ASSERT_TRUE(screen->streoRecording);
    EXPECT_NE(screen->streoRecording, back) << "a new recorder for the front microphone";
    // The recorder of the front microphone is kept for comparison: choosing mono must leave this
    // very one in place, neither dropping it nor making another.
    auto front = screen->streoRecording;
    tap(entry(5));
    tap(screen->monoMicButton.get());
    EXPECT_EQ(screen->streoRecording, front);
}

// The menu closes the exposure panel's rows and leaves 10-bit video in the
// video mode, whose toggles they are; dual video keeps its session.
TEST_F(SettingsMenu, TheMenuButtonClosesTheExposureRowsAndLeavesTenBitVideo) {
    showStill();
    S::defaultSettings.quorinModeTag = quorin::videoMode;
    auto& panel = *screen->exposurePanel;
    panel.zoomButton->sendActions(ui::ControlEvent::touchUpInside);
    clock.advance(1);
    ASSERT_TRUE(panel.isZoomOn);
    screen->setHDRVideoMode(true);
    tap(screen->menuButton.get());
    EXPECT_FALSE(panel.isZoomOn);
    EXPECT_FALSE(screen->hdrVideoMode);

    // Now both kinds of 10-bit video are on and ProRes is the stored choice. The menu must turn
    // off ProRes and leave the HDR flag standing, so the two are not simply cleared together.
    S::defaultSettings.isProResSelected = true;
    screen->setProResVideoMode(true);
    screen->setHDRVideoMode(true);
    tap(screen->menuButton.get());
    EXPECT_FALSE(screen->proResVideoMode);
    EXPECT_TRUE(screen->hdrVideoMode) << "with ProRes chosen only ProRes is left";

    S::defaultSettings.quorinModeTag = 7;
    // Turned on again because the menu press above switched it off. In mode 7 the same press must
    // leave it on.
    screen->setProResVideoMode(true);
    tap(screen->menuButton.get());
    EXPECT_TRUE(screen->proResVideoMode) << "dual video keeps its session";
}

TEST_F(SettingsMenu, IdsOutsideTheirTablesLeaveTheIconsAsTheyAre) {
    showStill();
    // First a round of ids inside their tables, to give each icon a known picture. The second
    // round uses ids outside them, and the icons checked at the end must still be those of this
    // first round.
    S::defaultSettings.selectedGridId = 1;
    S::defaultSettings.selectedMicTypeId = 2;
    S::defaultSettings.isHDRManual = 2;
    S::defaultSettings.selectedVideoPresetId = 0;
    S::defaultSettings.selectedFileFormatId = 4;
    screen->settingsMenu().updateGridOverlay();
    screen->settingsMenu().updateMicTypeButton();
    screen->settingsMenu().updateHDRModeIcon();
    screen->updateVideoQualityIcon();
    screen->settingsMenu().updateFileFormatIcon();
    S::defaultSettings.selectedGridId = 7;
    S::defaultSettings.selectedFileFormatId = 9;
    S::defaultSettings.selectedMicTypeId = 5;
    S::defaultSettings.isHDRManual = 3;
    S::defaultSettings.selectedVideoPresetId = 8;
    screen->settingsMenu().updateGridOverlay();
    screen->settingsMenu().updateMicTypeButton();
    screen->settingsMenu().updateHDRModeIcon();
    screen->updateVideoQualityIcon();
    screen->settingsMenu().updateFileFormatIcon();
    EXPECT_EQ(imageOf(screen->gridButton.get()), "gridTick");
    EXPECT_EQ(screen->quorinGrid->image()->name(), "quorinGridTick");
    EXPECT_EQ(imageOf(screen->micTypeButton.get()), "frontMicOn");
    EXPECT_EQ(imageOf(screen->hdriSettingButton.get()), "semi_ManualIcon");
    EXPECT_EQ(imageOf(screen->videoQualityButton.get()), "hd4kIcon");
    EXPECT_EQ(imageOf(screen->fileformatButton.get()), "jpgPlusRAWIcon");
    // The stored 3 stays as it is: the step knows no follower for it and does not fall back to a
    // known mode.
    tap(entry(11));
    EXPECT_EQ(S::defaultSettings.isHDRManual.get(), 3) << "an unknown HDR mode does not step";
}

TEST_F(SettingsMenu, AVideoPresetEndsOnTheBackWideCameraAtThirtyFramesInVideoModeOnly) {
    showStill();
    auto& manager = screen->cameraFeedManager();
    manager.startSession();
    manager.sessionQueue().sync([] {});
    // The front camera and the depth-of-field flag are set to the opposite of what the preset ends
    // on. The call in photo mode must leave the front camera selected; the one in video mode must
    // clear both.
    S::runTimeValues.isFrontCameraSelected = true;
    S::runTimeValues.isDepthOfFieldOn = true;
    S::defaultSettings.quorinModeTag = 0;
    screen->recording().applySelectedVideoPreset();
    EXPECT_TRUE(S::runTimeValues.isFrontCameraSelected.get()) << "outside video mode nothing happens";

    // The stored photo mode's configuration (a second after set-up) is done.
    for (int i = 0; i < 12; ++i) {
        // The work passes back and forth between the session queue and the main queue, so each
        // round lets one finish and then moves the other on by 0.1 seconds. Twelve rounds make 1.2
        // seconds, past the one-second delay.
        manager.sessionQueue().sync([] {});
        clock.advance(0.1);
    }
    S::defaultSettings.quorinModeTag = 5;
    S::defaultSettings.selectedVideoPresetId = 3;
    screen->recording().applySelectedVideoPreset();
    // The same alternation for the preset's own work, 2 seconds in all, before its results are
    // read.
    for (int i = 0; i < 20; ++i) {
        manager.sessionQueue().sync([] {});
        clock.advance(0.1);
    }
    EXPECT_FALSE(S::runTimeValues.isFrontCameraSelected.get());
    EXPECT_EQ(S::runTimeValues.currentCameraCode.get(), 0);
    EXPECT_EQ(S::runTimeValues.sessionPreset.get(), capture::name(capture::SessionPreset::hd1280x720));
    EXPECT_FALSE(S::runTimeValues.isDepthOfFieldOn.get());
    EXPECT_EQ(imageOf(screen->dofButton.get()), "doficonOff");
    EXPECT_EQ(S::runTimeValues.resolutionText.get(), "1280x720");
    auto* rate = screen->modeTools->cameraFramerateList.get();
    // Makes sure a rate is selected before the index is cast to an unsigned type.
    ASSERT_GE(rate->filterListSelected, 0);
    EXPECT_EQ(rate->valuesArray.at(std::size_t(rate->filterListSelected)), 30.0f);
}

TEST_F(SettingsMenu, TheAdapterTurnsTheFramesAndThePreviewUpsideDownAndBack) {
    // The button shows the adapter as the set-up finds it.
    S::runTimeValues.isDepthOfFieldOn = true;
    showStill();
    EXPECT_EQ(imageOf(screen->dofButton.get()), "doficonOn");
    // Put back to off by writing the setting alone, so that the first tap below turns the adapter
    // on and the second turns it off.
    S::runTimeValues.isDepthOfFieldOn = false;
    auto connection = screen->cameraFeedManager().videoDataOutput()->connection(capture::MediaType::video);
    ASSERT_TRUE(connection);
    tap(screen->dofButton.get());
    EXPECT_TRUE(S::runTimeValues.isDepthOfFieldOn.get());
    EXPECT_EQ(imageOf(screen->dofButton.get()), "doficonOn");
    EXPECT_EQ(connection->videoOrientation(), capture::VideoOrientation::portraitUpsideDown);
    tap(screen->dofButton.get());
    EXPECT_FALSE(S::runTimeValues.isDepthOfFieldOn.get());
    EXPECT_EQ(connection->videoOrientation(), capture::VideoOrientation::portrait);
}

// Pixels of the open menu with the grid submenu, and of the grid over the
// preview once a grid is chosen.
TEST_F(SettingsMenu, TheOpenMenuAndTheChosenGridAreDrawn) {
    showStill();
    // Id 4 is no grid. The first picture is thus taken without grid lines on the preview, and the
    // later choice of id 0 is a real change.
    S::defaultSettings.selectedGridId = 4;
    screen->settingsMenu().updateGridOverlay();
    tap(screen->menuButton.get());
    tap(entry(0));
    clock.advance(1);
    // Drawn at scale 1, so one pixel is one point and the views' window rectangles can be used
    // directly as pixel coordinates.
    auto open = ui::render(*window, 1);
    ui::Rect row = screen->gridSubmenuView->convertRect(screen->gridSubmenuView->bounds(), nullptr);
    ASSERT_GT(row.height(), 40);
    int light = 0;
    for (int y = int(row.minY()); y < int(row.maxY()); ++y)
        for (int x = 0; x < open.pixelWidth(); ++x) {
            ui::Color c = open.colorAt(x, y);
            // Counts a pixel as light when all three channels are above 0.8. Requiring all three
            // keeps strongly coloured pixels out of the count.
            light += c.red > 0.8 && c.green > 0.8 && c.blue > 0.8;
        }
    EXPECT_GT(light, 200) << "the grid choices' icons in the submenu row";
    ui::Rect menu = screen->settingsMenuView->convertRect(screen->settingsMenuView->bounds(), nullptr);
    EXPECT_LT(menu.maxY(), 933) << "the menu is on screen";
    ui::Color panel = open.colorAt(int(menu.minX()) + 4, int(menu.maxY()) - 4);
    EXPECT_LT(panel.red, 0.15) << "the dark menu panel";

    // The last subview of the grid's container is its button. Should it be of another type, the
    // cast gives null and tap() reports it.
    tap(screen->grid1Cont->subviews().back().get() ? dynamic_cast<ui::Button*>(screen->grid1Cont->subviews().back().get())
                                                    : nullptr);
    EXPECT_EQ(S::defaultSettings.selectedGridId.get(), 0);
    EXPECT_EQ(screen->quorinGrid->image()->name(), "quorinGrid1");
    // The menu has to be gone before the second picture, or it would lie over part of the grid
    // being sampled.
    screen->settingsMenu().closeMenus();
    clock.advance(1);
    auto gridded = ui::render(*window, 1);
    ui::Rect preview = screen->quorinGrid->convertRect(screen->quorinGrid->bounds(), nullptr);
    // A vertical third line: light pixels down a column at a third of the width.
    int x = int(preview.minX() + preview.width() / 3);
    int lit = 0;
    for (int y = int(preview.minY()) + 20; y < int(preview.maxY()) - 20; y += 10) {
        bool found = false;
        // Looks at five columns around the expected one, since the line may fall a pixel or two
        // aside through rounding. One light pixel among them is enough for the row.
        for (int dx = -2; dx <= 2; ++dx) {
            ui::Color c = gridded.colorAt(x + dx, y);
            found |= c.red > 0.85 && c.green > 0.85 && c.blue > 0.85;
        }
        lit += found;
    }
    EXPECT_GT(lit, 20) << "the grid's line at a third";
}

// Opening the menu leaves 10-bit video in the video mode only: in the photo
// mode the first ruler button is the third eye and keeps its icon, off or on.
TEST_F(SettingsMenu, OpeningTheMenuInThePhotoModeKeepsTheThirdEyesIcon) {
    showStill();
    ASSERT_EQ(S::defaultSettings.quorinModeTag.get(), quorin::photoMode);
    ui::Button& thirdEye = *screen->nsRulerButton1;
    for (const char* icon : {"thirdEyeOffIcon", "thirdEyeOnIcon"}) {
        SCOPED_TRACE(icon);
        // The off icon is tested as the mode first shows it, and a tap brings the on icon for the
        // second round. The std::string compares the text; two char pointers would be compared by
        // address.
        if (std::string(icon) == "thirdEyeOnIcon") tap(&thirdEye);
        ASSERT_EQ(background(&thirdEye), icon);
        tap(screen->menuButton.get());
        settle(0.6);
        EXPECT_EQ(background(&thirdEye), icon);
        // The name of the background is not enough, since something else could be drawn in its
        // place. This compares the button's drawn pixels with the icon.
        EXPECT_EQ(testcamera::pixelsUnlikeBackground(thirdEye, icon), 0) << "the button draws its icon";
        // Closes the menu so that the next round's press on the menu button opens it again.
        screen->settingsMenu().closeMenus();
        settle(0.6);
        screenshot(std::string("photo-mode-after-menu-") + icon);
    }
}

// The front camera, then the menu's automatic or manual camera: the back
// camera it switches to shows unmirrored.
TEST_F(SettingsMenu, TheCameraModeEntryAfterTheFrontCameraShowsTheBackCameraUnmirrored) {
    showStill();
    // Two turns, because the entry flips between automatic and manual: whichever the first turn
    // switches to, the second takes the other way.
    for (int turn = 0; turn < 2; ++turn) {
        SCOPED_TRACE(turn);
        tap(screen->fronCamerButton.get());
        settle(1.5);
        // Both preconditions must hold, the front camera in use and its picture mirrored, or the
        // unmirrored back camera at the end would show no change.
        ASSERT_EQ(screen->activeVideoDevice()->position(), capture::DevicePosition::front);
        ASSERT_TRUE(screen->previewMetalView->mirroring());
        tap(screen->menuButton.get());
        tap(entry(static_cast<int>(quorin::SettingsMenuTag::cameraManual)));
        settle(1.5);
        EXPECT_EQ(screen->activeVideoDevice()->position(), capture::DevicePosition::back);
        EXPECT_FALSE(screen->previewMetalView->mirroring());
    }
}

}  // namespace

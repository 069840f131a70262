// The watch remote on the simulated phone and watch: messages read by type
// in the protocol's order, the effects on the main queue, the application
// context the phone sends back (ND ghost mode, preview frames), the lens
// choices per camera mode and phone, and a scripted watch message.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "camera_panels/exposure_panel.h"
#include "camera_screen/exposure_panel_controller.h"
#include "camera_screen/watch_remote_controller.h"
#include "platform/capture/capture_device.h"
#include "platform/capture/capture_input.h"
#include "platform/foundation/console.h"
#include "platform/foundation/device_profile.h"
#include "platform/imageio/image_source.h"
#include "platform/photos/photo_library.h"
#include "platform/ui/accessibility.h"
#include "platform/ui/touch_driver.h"
#include "platform/watch/watch_session.h"
#include "platform/window/script.h"
#include "platform/window/script_player.h"
#include "pickers/white_balance_rulers.h"
#include "tests/camera_screen/shown_camera_screen.h"

namespace {

namespace S = quorin::MainSettings;
using capture::DeviceType;
using foundation::PlistValue;
using quorin::MainView;
using watch::Message;

using testcamera::kRequestLine;

class WatchRemote : public testcamera::ShownCameraScreen {
protected:
    void SetUp() override {
        S::defaultSettings.isHelpOn = false;
        session.resetForTesting();
    }
    void TearDown() override {
        finish();
        session.resetForTesting();
    }
    // Each case of a table starts on a screen of its own.
    void closeScreen() {
        finish();
        window.reset();
        nav.reset();
        screen.reset();
        clock.drain();
        session.resetForTesting();
    }
    void finish() {
        if (!screen) return;
        clock.advance(3.0);
        manager().waitForPhotoCaptures();
        clock.drain();
    }
    // The watch sends `message` wanting a reply; its effects run.
    void send(const Message& message) {
        peer.sendMessage(message, [this](const Message&) { ++replies; });
        settle(0.6);
    }
    std::size_t requests() const { return console.count(kRequestLine); }
    std::size_t linesStartingWith(std::string_view start) const {
        std::size_t n = 0;
        for (const auto& line : console.lines()) n += line.rfind(start, 0) == 0;
        return n;
    }
    std::vector<Message> contexts() const { return peer.receivedContexts(); }
    static Message ghost() { return {{"ghostModeOn", true}}; }
    // A running session on the quick phone, frames on demand.
    void running(int tag) {
        showRunning(tag);
        settle(ui::ViewController::transitionDuration + 1.0);
        screen->isVolumeShutterActive = false;
    }
    std::size_t stored() {
        finish();
        settle(0.5);
        return manager().photoLibrary()->fetchAssets().count();
    }

    watch::Session& session = watch::Session::defaultSession();
    watch::TestPeer& peer = watch::TestPeer::shared();
    foundation::ConsoleCapture console;
    int replies = 0;
};

TEST_F(WatchRemote, TheShownScreenIsTheActivatedSessionsDelegateUntilItGoes) {
    showStill();
    EXPECT_EQ(session.delegate(), &screen->watchRemote());
    EXPECT_EQ(session.activationState(), watch::ActivationState::activated);
    window.reset();
    nav.reset();
    screen.reset();
    clock.drain();
    EXPECT_EQ(session.delegate(), nullptr);
    bool replied = false;
    peer.sendMessage({{"shutterAction", 1}}, [&](const Message&) { replied = true; });
    clock.drain();
    // Nobody to tell: no shot is asked for and no answer comes.
    EXPECT_EQ(requests(), 0u);
    EXPECT_FALSE(replied);
}

// Each key takes only values of its kind; every other value is skipped
// without a trace, and so is a key the protocol does not know.
TEST_F(WatchRemote, KeysTakeOnlyValuesOfTheirKind) {
    showStill();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::int64_t huge = std::numeric_limits<std::int64_t>::max();
    auto shutterFired = [this] { return requests() > 0; };
    auto biasApplied = [this] { return screen->activeVideoDevice()->exposureTargetBias() == 1.0f; };
    auto watchViewOn = [] { return S::runTimeValues.isWatchViewActive.get(); };
    auto isoMenuOpen = [this] { return screen->exposurePanel->selectMenuType == quorin::selectedExposureMenuType::iso; };
    struct Case {
        const char* key;
        PlistValue value;
        std::function<bool()> applied;
        bool expected;
    } cases[] = {
        {"shutterAction", PlistValue(1), shutterFired, true},
        {"shutterAction", PlistValue(huge), shutterFired, false},
        {"shutterAction", PlistValue(1.0), shutterFired, false},
        {"shutterAction", PlistValue(true), shutterFired, false},
        {"shutterAction", PlistValue("1"), shutterFired, false},
        {"shutterAction", PlistValue(foundation::PlistArray{PlistValue(1)}), shutterFired, false},
        {"exposureValue", PlistValue(1.0), biasApplied, true},
        {"exposureValue", PlistValue(1), biasApplied, true},
        {"exposureValue", PlistValue(nan), biasApplied, false},
        {"exposureValue", PlistValue(1e300), biasApplied, false},
        {"exposureValue", PlistValue(true), biasApplied, false},
        {"exposureValue", PlistValue(foundation::PlistDict{{"v", PlistValue(1.0)}}), biasApplied, false},
        {"exposurevalue", PlistValue(1.0), biasApplied, false},
        {"activateWatchView", PlistValue(true), watchViewOn, true},
        {"activateWatchView", PlistValue(1), watchViewOn, false},
        {"setIsoAction", PlistValue(false), isoMenuOpen, true},
        {"setIsoAction", PlistValue(0), isoMenuOpen, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + foundation::describe(c.value));
        console.clear();
        S::runTimeValues.isWatchViewActive = false;
        screen->exposurePanel->showExposureMenu();
        screen->exposurePanel->selectionList->selectExactValue(false, 0);
        screen->setExposureTargetBias(0);
        send({{c.key, c.value}});
        EXPECT_EQ(c.applied(), c.expected);
        finish();
    }
    EXPECT_EQ(replies, 0) << "the reply handler is never called";
}

// Every key of the protocol, sent as the watch sends it, one message each,
// and what the phone does with it; the ghost keys are taken and do nothing.
TEST_F(WatchRemote, EveryKeySentAsAMessageHasItsEffect) {
    using quorin::selectedExposureMenuType;
    auto bias = [this] { return device().exposureTargetBias(); };
    auto kelvin = [this] { return device().temperatureAndTintValues(device().deviceWhiteBalanceGains()).temperature; };
    auto menu = [this] { return screen->exposurePanel->selectMenuType; };
    auto wbLocked = [this] { return device().whiteBalanceMode() == capture::WhiteBalanceMode::locked; };
    auto nothingHappened = [&] {
        return requests() == 0 && contexts().empty() && bias() == 0 && !S::runTimeValues.isWatchViewActive.get() &&
               linesStartingWith("Crown ") == 0 && device().deviceType() == DeviceType::builtInWideAngleCamera;
    };
    struct Case {
        const char* key;
        PlistValue value;
        std::function<bool()> effect;
    } cases[] = {
        {"shutterAction", PlistValue(1), [&] { return requests() == 1; }},
        {"exposureValue", PlistValue(1.0), [&] { return bias() == 1.0f; }},
        // The crown's values turn their own tool's ruler, shown.
        {"shutterSpeedValue", PlistValue(0.5),
         [&] {
             return screen->currentShutter == 0.5f && device().exposureMode() == capture::ExposureMode::custom &&
                    bias() == 0;
         }},
        {"isoValue", PlistValue(232), [&] { return device().iso() == 232 && bias() == 0; }},
        {"wbValue", PlistValue(6000.0), [&] { return wbLocked() && std::abs(kelvin() - 6000) < 60 && bias() == 0; }},
        {"zoomValue", PlistValue(3), [&] { return console.count("Crown zoomValue: 3") == 1 && bias() == 0; }},
        {"focusValue", PlistValue(0.5), [&] { return console.count("Crown focusValue: 0.5") == 1 && bias() == 0; }},
        {"activateWatchView", PlistValue(true), [] { return S::runTimeValues.isWatchViewActive.get(); }},
        {"setShutterSpeedAction", PlistValue(true), [&] { return menu() == selectedExposureMenuType::shutterSpeed; }},
        {"setExposureAction", PlistValue(true), [&] { return menu() == selectedExposureMenuType::exposure; }},
        {"setIsoAction", PlistValue(true), [&] { return menu() == selectedExposureMenuType::iso; }},
        {"setWbCustom", PlistValue(true), [&] { return menu() == selectedExposureMenuType::whiteBalance; }},
        {"wbAuto", PlistValue(true), [&] { return !wbLocked(); }},
        {"wbSunny", PlistValue(true), [&] { return wbLocked() && std::abs(kelvin() - 5200) < 60; }},
        {"wbCloudy", PlistValue(true), [&] { return wbLocked() && std::abs(kelvin() - 6000) < 60; }},
        {"wbTungsten", PlistValue(true), [&] { return wbLocked() && std::abs(kelvin() - 3000) < 60; }},
        {"wbShade", PlistValue(true), [&] { return wbLocked() && std::abs(kelvin() - 7500) < 90; }},
        {"wbFlash", PlistValue(true), [&] { return wbLocked() && std::abs(kelvin() - 4000) < 60; }},
        {"teleCameraSelection", PlistValue(true), [&] { return device().deviceType() == DeviceType::builtInTelephotoCamera; }},
        {"ultraWideCameraSelection", PlistValue(true),
         [&] { return device().deviceType() == DeviceType::builtInUltraWideCamera; }},
        {"wideCameraSelection", PlistValue(false), [&] { return device().deviceType() == DeviceType::builtInWideAngleCamera; }},
        {"frontCameraSelection", PlistValue(true),
         [&] { return device().position() == capture::DevicePosition::front; }},
        {"ghostOff", PlistValue(true), nothingHappened},
        {"ghostBulb", PlistValue(true), nothingHappened},
        {"ghost5Sec", PlistValue(true), nothingHappened},
        {"ghost15Sec", PlistValue(true), nothingHappened},
        {"ghost30Sec", PlistValue(true), nothingHappened},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        // A fresh screen for each key: one key's effect is not the next one's ground.
        showStill();
        settle(1.0);
        screen->exposurePanel->showISOMenu();
        screen->exposurePanel->showExposureMenu();
        if (std::string(c.key) == "setExposureAction") screen->exposurePanel->showISOMenu();
        if (std::string(c.key) == "shutterSpeedValue") screen->exposurePanel->showShutterSpeedMenu();
        if (std::string(c.key) == "isoValue") screen->exposurePanel->showISOMenu();
        if (std::string(c.key) == "wbValue") {
            screen->exposurePanel->didSelectWhiteBalancePreset(static_cast<int>(quorin::WbType::custom));
            screen->exposurePanel->openWhiteBalanceMenu();
        }
        screen->exposurePanel->selectionList->selectExactValue(false, 0);
        screen->setExposureTargetBias(0);
        if (std::string(c.key) == "wbAuto") screen->exposurePanelController().didSelectWhiteBalanceMode(quorin::WbType::sunny);
        if (std::string(c.key) == "wideCameraSelection") send({{"teleCameraSelection", true}});
        clock.drain();
        console.clear();
        S::runTimeValues.isWatchViewActive = false;
        const std::size_t before = requests();
        send({{c.key, c.value}});
        settle(1.0);
        EXPECT_EQ(linesStartingWith("message : "), 1u);
        EXPECT_TRUE(c.effect()) << "requests " << requests() - before;
        closeScreen();
    }
    EXPECT_EQ(replies, 0) << "the reply handler is never called";
}

// A preset the watch chooses shows on the exposure panel as a tap there
// shows it: marked on the preset strip and drawn on the button.
TEST_F(WatchRemote, AWhiteBalancePresetFromTheWatchIsMarkedOnThePanel) {
    showStill();
    settle(1.0);
    const struct {
        const char* key;
        int row;
    } cases[] = {{"wbShade", 4}, {"wbSunny", 1}, {"wbFlash", 5}, {"wbAuto", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        send({{c.key, true}});
        EXPECT_EQ(screen->exposurePanel->wbPresetRulerList->filterListSelected, c.row);
        auto image = screen->exposurePanel->wbButton->image(ui::ControlStates::normal);
        EXPECT_EQ(image ? image->name() : "", c.key);
    }
}

TEST_F(WatchRemote, NDPhotoModeAnswersShutterZeroAndTheViewSwitchWithGhostMode) {
    S::defaultSettings.quorinModeTag = 1;
    showStill();
    send({{"shutterAction", 0}});
    ASSERT_EQ(contexts().size(), 1u);
    EXPECT_EQ(foundation::describe(PlistValue(contexts()[0])), foundation::describe(PlistValue(ghost())));
    EXPECT_EQ(requests(), 0u) << "no shot";

    S::runTimeValues.isWatchViewActive = true;
    send({{"activateWatchView", false}});
    EXPECT_FALSE(S::runTimeValues.isWatchViewActive.get());
    EXPECT_EQ(contexts().size(), 2u);
    EXPECT_EQ(linesStartingWith("sendMesageToWatch :"), 2u);

    send({{"shutterAction", 1}});
    EXPECT_EQ(requests(), 1u) << "any other value is a shutter press";
    EXPECT_EQ(contexts().size(), 2u);

    S::defaultSettings.quorinModeTag = 0;
    send({{"shutterAction", 0}});
    EXPECT_EQ(requests(), 2u) << "outside ND photo 0 fires the shutter";
    EXPECT_EQ(contexts().size(), 2u);
}

TEST_F(WatchRemote, KeysApplyInTheProtocolsOrderAndCrownValuesOnlyWhenTheRulerHoldsThem) {
    showStill();
    send({{"wbFlash", true}, {"wbAuto", false}});
    EXPECT_EQ(device().whiteBalanceMode(), capture::WhiteBalanceMode::locked) << "automatic first, 4000 K last";
    EXPECT_NEAR(device().temperatureAndTintValues(device().deviceWhiteBalanceGains()).temperature, 4000, 50);

    screen->exposurePanel->showExposureMenu();
    send({{"exposureValue", 100}});
    EXPECT_EQ(device().exposureTargetBias(), 0) << "the ruler holds no 100";
    send({{"isoValue", 2.5}});
    EXPECT_EQ(device().exposureTargetBias(), 0) << "an ISO value is not a bias";
    EXPECT_EQ(console.count("Crown isoValue: 2.5"), 1u);
    send({{"exposureValue", 2.5}});
    EXPECT_EQ(device().exposureTargetBias(), 2.5f);

    const float bias = device().exposureTargetBias();
    send({{"zoomValue", 3}, {"focusValue", 0.5}});
    EXPECT_EQ(console.count("Crown zoomValue: 3"), 1u);
    EXPECT_EQ(console.count("Crown focusValue: 0.5"), 1u);
    EXPECT_EQ(device().exposureTargetBias(), bias);
    EXPECT_DOUBLE_EQ(device().videoZoomFactor(), 1.0);

    // A message without a reply handler is not read at all.
    console.clear();
    peer.sendMessage({{"shutterAction", 1}});
    settle(0.6);
    EXPECT_EQ(requests(), 0u);
    EXPECT_EQ(linesStartingWith("message : "), 0u);
}

TEST_F(WatchRemote, SendingNeedsAnActivatedSessionAndARefusalIsLoggedWithTheFlagKept) {
    showStill();
    S::runTimeValues.isWatchViewActive = true;
    peer.setPaired(false);
    screen->watchRemote().send(ghost());
    EXPECT_EQ(console.count("sendMesageToWatch error :No watch is paired"), 1u);
    EXPECT_TRUE(S::runTimeValues.isWatchViewActive.get());
    peer.setPaired(true);

    // A frame over the link's payload limit.
    screen->sendFrameToWatch(foundation::Data(watch::kMaximumPayloadBytes + 1, 0xff));
    EXPECT_EQ(console.count("sendFrameToWatch error :The context is too large"), 1u);
    EXPECT_TRUE(S::runTimeValues.isWatchViewActive.get());
    EXPECT_TRUE(contexts().empty());

    session.resetForTesting();  // not activated
    screen->sendFrameToWatch(foundation::Data{1, 2, 3});
    EXPECT_FALSE(S::runTimeValues.isWatchViewActive.get());
    EXPECT_TRUE(contexts().empty());
}

// The lens keys by camera mode, sent as the watch sends them: a depth
// camera, a zoom, or a lens, its preset marked; a switch that fails keeps
// the camera code, the zoom and the mark.
TEST_F(WatchRemote, LensChoicesFollowTheModeAndThePhone) {
    struct Case {
        const char* profile;
        const char* system;
        int mode;
        bool manual;
        const char* key;
        DeviceType type;
        std::int64_t code;
        float zoom;
        const char* marks;  // the presets first to third, x marked
    } cases[] = {
        {"pro", "17.2", 0, false, "teleCameraSelection", DeviceType::builtInWideAngleCamera, 0, 5, "--x"},
        {"pro", "17.2", 0, false, "wideCameraSelection", DeviceType::builtInWideAngleCamera, 0, 2, "-x-"},
        {"pro", "17.2", 0, false, "ultraWideCameraSelection", DeviceType::builtInWideAngleCamera, 0, 1, "x--"},
        {"pro", "17.2", 0, true, "teleCameraSelection", DeviceType::builtInTelephotoCamera, 1, 1, "--x"},
        {"pro", "17.2", 0, true, "ultraWideCameraSelection", DeviceType::builtInUltraWideCamera, 5, 1, "x--"},
        {"pro", "17.2", 0, true, "wideCameraSelection", DeviceType::builtInWideAngleCamera, 0, 1, "-x-"},
        {"pro", "17.2", 3, false, "teleCameraSelection", DeviceType::builtInDualCamera, 4, 7, "--x"},
        {"pro", "17.2", 3, false, "wideCameraSelection", DeviceType::builtInDualWideCamera, 6, 7, "-x-"},
        {"pro", "17.2", 10, false, "ultraWideCameraSelection", DeviceType::builtInLiDARDepthCamera, 7, 7, "x--"},
        // No LiDAR camera on this system: nothing changes.
        {"pro", "15.3", 3, false, "ultraWideCameraSelection", DeviceType::builtInDualWideCamera, 9, 7, "-x-"},
        // No telephoto on this phone: the switch fails.
        {"dual", "17.2", 0, true, "teleCameraSelection", DeviceType::builtInWideAngleCamera, 9, 7, "-x-"},
    };
    // A preset is marked by its selected image, the depth modes' first by the
    // lit LiDAR icon.
    auto marks = [](const quorin::ExposurePanel& panel) {
        std::string shown;
        for (const ui::Button* b : {panel.button05.get(), panel.button1.get(), panel.Button25.get()}) {
            const std::string image = testcamera::background(b);
            shown += image == "selectionButtonSelected" || image == "LidarIconOn" ? "x" : "-";
        }
        return shown;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.profile) + " " + c.system + " mode " + std::to_string(c.mode) + " " + c.key);
        foundation::DeviceProfile profile;
        for (const auto& p : foundation::builtInDeviceProfiles())
            if (p.name == c.profile) profile = p;
        profile.systemVersion = c.system;
        foundation::setDeviceProfile(profile);
        capture::resetDevices();
        S::defaultSettings.quorinModeTag = c.mode;
        S::defaultSettings.isCameraManual = c.manual;
        showStill();
        settle(1.0);
        const DeviceType before = device().deviceType();
        // Markers that a handler which changes nothing leaves in place.
        S::runTimeValues.currentCameraCode = 9;
        quorin::currentZoomFactor = 7;
        if (c.code == 9) {
            ASSERT_NE(before, DeviceType::builtInLiDARDepthCamera);
        }
        send({{c.key, true}});
        settle(1.0);
        const bool zooms = c.mode == 0 && !c.manual;
        EXPECT_EQ(device().deviceType(), c.code == 9 || zooms ? before : c.type);
        if (zooms) {
            EXPECT_DOUBLE_EQ(device().videoZoomFactor(), c.zoom);
            EXPECT_EQ(S::runTimeValues.currentCameraCode.get(), 9) << "zooming keeps the camera code";
        } else {
            EXPECT_EQ(S::runTimeValues.currentCameraCode.get(), c.code);
        }
        EXPECT_EQ(quorin::currentZoomFactor.load(), c.zoom);
        EXPECT_EQ(marks(*screen->exposurePanel), c.marks);
        if (c.manual && c.code != 9) {
            auto* focus = screen->exposurePanel->manualFocusList.get();
            EXPECT_EQ(focus->isUserInteractionEnabled(), c.code != 5);
            EXPECT_EQ(focus->alpha(), c.code == 5 ? 0.5 : 1.0);
        }
        closeScreen();
    }
}

// What the watch chooses shows on the screen as it is, each sequence sent as
// the watch sends it, a message at a time, with help on: the lens preset
// marked for the camera live, the status line's Kelvin value, the tool's
// ruler shown and the one the crown turns, and no help card left over the
// preview with nobody at the phone to close it.
TEST_F(WatchRemote, WhatTheWatchChoosesShowsOnTheScreen) {
    using quorin::ExposurePanel;
    auto background = [](const ui::Button* b) { return testcamera::background(b); };
    auto image = [](const ui::Button* b) {
        auto picture = b->image(ui::ControlStates::normal);
        return picture ? picture->name() : std::string();
    };
    // The presets first to third as drawn in the window, x where the
    // selected green fills most of the button.
    auto marked = [&](const ExposurePanel& p) {
        const imageio::Image picture = screenshot("watch-presets");
        std::string marks;
        for (const ui::Button* b : {p.button05.get(), p.button1.get(), p.Button25.get()}) {
            const ui::Rect r = b->convertRect(b->bounds(), nullptr);
            int green = 0, all = 0;
            for (int y = int(r.minY()) + 2; y < int(r.maxY()) - 2; ++y)
                for (int x = int(r.minX()) + 2; x < int(r.maxX()) - 2; ++x, ++all) {
                    const ui::Color c = picture.colorAt(x, y);
                    green += c.green > 0.45 && c.red < 0.35 && c.blue < 0.3;
                }
            marks += all > 0 && green * 2 > all ? "x" : "-";
            EXPECT_EQ(background(b) == "selectionButtonSelected", marks.back() == 'x') << "drawn as named";
        }
        return marks;
    };
    // The camera-state line as it shows.
    auto stateLine = [](MainView& s) { return s.cameraStateLabel->text().value_or(""); };
    auto selected = [](quorin::RulerList& ruler) {
        const auto row = static_cast<std::size_t>(ruler.filterListSelected);
        return row < ruler.valuesArray.size() ? ruler.valuesArray[row] : -1.0f;
    };
    const Message shutterTool{{"setShutterSpeedAction", true}}, isoTool{{"setIsoAction", true}};
    const Message tele{{"teleCameraSelection", true}}, front{{"frontCameraSelection", true}};
    // The Kelvin value the camera has and the state line names, as soon as
    // the last message has been handled (the status timer has not run).
    auto namesKelvin = [&](float kelvin) {
        return [&, kelvin](MainView& s) {
            EXPECT_NEAR(device().temperatureAndTintValues(device().deviceWhiteBalanceGains()).temperature, kelvin, 90);
            EXPECT_NE(stateLine(s).find("WB:" + std::to_string(int(kelvin))), std::string::npos) << stateLine(s);
        };
    };
    struct Case {
        const char* name;
        bool manual;
        std::vector<Message> sequence;
        std::function<void(MainView&)> check;
        std::function<void(MainView&)> atOnce = {};
    } cases[] = {
        {"tele", true, {tele},
         [&](MainView& s) {
             EXPECT_EQ(device().deviceType(), DeviceType::builtInTelephotoCamera);
             EXPECT_EQ(marked(*s.exposurePanel), "--x");
         }},
        {"shade", true, {{{"wbShade", true}}}, namesKelvin(7500), namesKelvin(7500)},
        {"shade right after the shutter tool and a shutter value", true,
         {shutterTool, {{"shutterSpeedValue", 0.004}}, {{"wbShade", true}}}, namesKelvin(7500), namesKelvin(7500)},
        {"tungsten right after the ISO tool", true, {isoTool, {{"wbTungsten", true}}}, namesKelvin(3000),
         namesKelvin(3000)},
        {"shutter tool", true, {shutterTool},
         [&](MainView& s) {
             auto& panel = *s.exposurePanel;
             EXPECT_EQ(image(panel.shutterButton.get()), "shutterSpeedIconOn");
             EXPECT_EQ(panel.shutterSpeedPanelList->alpha(), 1);
             EXPECT_EQ(panel.selectionList->alpha(), 0) << "the exposure scale gives way";
         }},
        {"ISO tool", true, {isoTool}, [&](MainView& s) { EXPECT_EQ(s.exposurePanel->isoPanelList->alpha(), 1); }},
        {"exposure tool", true, {isoTool, {{"setExposureAction", true}}},
         [&](MainView& s) { EXPECT_EQ(s.exposurePanel->selectionList->alpha(), 1); }},
        {"tele, front and back (manual)", true, {tele, front, front},
         [&](MainView& s) {
             EXPECT_EQ(device().deviceType(), DeviceType::builtInWideAngleCamera);
             EXPECT_EQ(device().position(), capture::DevicePosition::back);
             EXPECT_EQ(marked(*s.exposurePanel), "-x-");
         }},
        {"tele, front and back (automatic)", false, {tele, front, front},
         [&](MainView& s) {
             EXPECT_DOUBLE_EQ(device().videoZoomFactor(), 1.0);
             EXPECT_EQ(marked(*s.exposurePanel), "-x-");
         }},
        {"crown after the shutter tool", true, {shutterTool, {{"shutterSpeedValue", 0.5}}},
         [&](MainView& s) {
             EXPECT_EQ(selected(*s.exposurePanel->shutterSpeedPanelList), 0.5f) << "the ruler shown moves";
             EXPECT_EQ(s.currentShutter, 0.5f);
             EXPECT_EQ(device().exposureMode(), capture::ExposureMode::custom) << "the custom exposure holds";
             EXPECT_EQ(device().exposureTargetBias(), 0);
             EXPECT_EQ(selected(*s.exposurePanel->selectionList), 0) << "the hidden exposure ruler stays";
         }},
        {"crown after the ISO tool", true, {isoTool, {{"isoValue", 232}}},
         [&](MainView& s) {
             EXPECT_EQ(selected(*s.exposurePanel->isoPanelList), 232);
             EXPECT_EQ(device().iso(), 232);
             EXPECT_EQ(device().exposureTargetBias(), 0);
             EXPECT_EQ(selected(*s.exposurePanel->selectionList), 0);
         }},
        {"crown for a ruler not shown", true, {{{"shutterSpeedValue", 0.5}}, {{"isoValue", 232}}},
         [&](MainView& s) {
             EXPECT_EQ(s.currentShutter, 0) << "no shutter value taken";
             EXPECT_NE(device().exposureMode(), capture::ExposureMode::custom);
             EXPECT_NE(device().iso(), 232);
             EXPECT_EQ(device().exposureTargetBias(), 0);
             EXPECT_EQ(selected(*s.exposurePanel->selectionList), 0);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        S::defaultSettings.isHelpOn = true;
        S::defaultSettings.isCameraManual = c.manual;
        capture::resetDevices();  // the cameras as the phone starts, not as the last case left them
        showStill();
        settle(3.0);
        // The mode's help card of the launch, closed at the phone.
        auto close = ui::reachableViewsNamed(*window, "closeInfoViewButton");
        ASSERT_EQ(close.size(), 1u);
        ui::TouchDriver(*window).tap(*close.front().view);
        settle(1.0);
        ASSERT_EQ(screen->helperInfoView->alpha(), 0);
        for (std::size_t i = 0; i + 1 < c.sequence.size(); ++i) send(c.sequence[i]);
        peer.sendMessage(c.sequence.back(), [](const Message&) {});
        settle();
        if (c.atOnce) c.atOnce(*screen);
        settle(3.0);
        c.check(*screen);
        EXPECT_EQ(screen->helperInfoView->alpha(), 0) << "no card waits for a hand at the phone";
        if (std::string(c.name).starts_with("shade right after")) screenshot("watch-shade-after-shutter-tool");
        if (std::string(c.name) == "tele, front and back (manual)") screenshot("watch-tele-front-back");
        closeScreen();
    }
}

// The white balance the watch chose holds on the camera a lens switch
// brings: the state line names it once the status timer has read the new
// camera, the panel's tool still shows it, and the photo's metadata says
// what the camera did (1 manual, 0 automatic). Automatic chosen on another
// lens leaves no lock behind on the camera that comes back.
TEST_F(WatchRemote, TheWhiteBalanceChosenHoldsOnTheCameraALensSwitchBrings) {
    const Message ultraWide{{"ultraWideCameraSelection", true}}, wide{{"wideCameraSelection", true}},
        front{{"frontCameraSelection", true}};
    struct Case {
        const char* name;
        std::vector<Message> sequence;
        int kelvin;  // 0: automatic
        const char* tool;
        int row;
    } cases[] = {
        {"shade, ultra-wide", {{{"wbShade", true}}, ultraWide}, 7500, "wbShade", 4},
        {"tungsten, ultra-wide, wide", {{{"wbTungsten", true}}, ultraWide, wide}, 3000, "wbTungsten", 3},
        {"shade, front and back", {{{"wbShade", true}}, front, front}, 7500, "wbShade", 4},
        {"shade, ultra-wide, auto, wide", {{{"wbShade", true}}, ultraWide, {{"wbAuto", true}}, wide}, 0, "wbAuto", 0},
    };
    auto photoWhiteBalance = [this]() -> std::int64_t {
        auto library = manager().photoLibrary();
        auto assets = library->fetchAssets();
        if (assets.count() == 0) return -1;
        auto file = library->resourceFile(assets.object(assets.count() - 1), photos::ResourceType::photo);
        auto source = file ? imageio::ImageSource::createFromFile(file->path) : std::nullopt;
        const auto properties = source ? source->properties() : PlistValue();
        const auto* exif = properties.find("{Exif}");
        const auto* balance = exif ? exif->find("WhiteBalance") : nullptr;
        return balance && balance->get<std::int64_t>() ? *balance->get<std::int64_t>() : -1;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        S::defaultSettings.isCameraManual = true;
        running(0);
        for (const auto& message : c.sequence) send(message);
        settle(3.0);  // the status timer reads the camera in use
        auto& camera = device();
        const std::string line = screen->cameraStateLabel->text().value_or("");
        if (c.kelvin) {
            EXPECT_EQ(camera.whiteBalanceMode(), capture::WhiteBalanceMode::locked);
            EXPECT_NEAR(camera.temperatureAndTintValues(camera.deviceWhiteBalanceGains()).temperature, c.kelvin, 90);
            EXPECT_NE(line.find("WB:" + std::to_string(c.kelvin)), std::string::npos) << line;
        } else {
            EXPECT_EQ(camera.whiteBalanceMode(), capture::WhiteBalanceMode::continuousAutoWhiteBalance);
            const int reading = int(camera.temperatureAndTintValues(camera.deviceWhiteBalanceGains()).temperature);
            EXPECT_NE(line.find("WB:" + std::to_string(reading)), std::string::npos) << line;
        }
        auto image = screen->exposurePanel->wbButton->image(ui::ControlStates::normal);
        EXPECT_EQ(image ? image->name() : "", c.tool);
        EXPECT_EQ(screen->exposurePanel->wbPresetRulerList->filterListSelected, c.row);
        const std::size_t before = stored();
        send({{"shutterAction", 1}});
        ASSERT_EQ(stored(), before + 1);
        EXPECT_EQ(photoWhiteBalance(), c.kelvin ? 1 : 0);
        if (std::string(c.name) == "shade, ultra-wide") screenshot("watch-shade-after-lens-switch");
        closeScreen();
    }
}

// While the watch shows the preview, every frame goes out whichever camera
// is in use, the lens chosen at the phone or from the watch: a JPEG of the
// camera's frame scaled to fit the watch's screen, small enough for the
// link; none once the watch's view is off.
TEST_F(WatchRemote, WhileTheWatchShowsThePreviewEveryLensSendsEachFrameScaledToTheWatch) {
    struct Case {
        const char* name;
        const char* phone;
        int mode;
        const char* key;  // the watch's lens key; none: the phone's 0.5 preset
        DeviceType type;
        capture::DevicePosition position;
    } cases[] = {
        {"ultra-wide from the phone's preset", "pro", 0, nullptr, DeviceType::builtInUltraWideCamera,
         capture::DevicePosition::back},
        {"ultra-wide from the watch", "pro", 0, "ultraWideCameraSelection", DeviceType::builtInUltraWideCamera,
         capture::DevicePosition::back},
        {"ultra-wide in video mode", "pro", 5, nullptr, DeviceType::builtInUltraWideCamera,
         capture::DevicePosition::back},
        {"wide", "pro", 0, "wideCameraSelection", DeviceType::builtInWideAngleCamera, capture::DevicePosition::back},
        {"tele", "pro", 0, "teleCameraSelection", DeviceType::builtInTelephotoCamera, capture::DevicePosition::back},
        {"front", "pro", 0, "frontCameraSelection", DeviceType::builtInWideAngleCamera, capture::DevicePosition::front},
        {"ultra-wide on the dual-camera phone", "dual", 0, "ultraWideCameraSelection",
         DeviceType::builtInUltraWideCamera, capture::DevicePosition::back},
        {"wide on the single-camera phone", "single", 0, "wideCameraSelection", DeviceType::builtInWideAngleCamera,
         capture::DevicePosition::back},
    };
    constexpr int frames = 4;
    // One case; a failed assertion ends it, not the table.
    const auto sendsEveryFrame = [&](const Case& c) {
        S::defaultSettings.isCameraManual = true;
        showRunning(c.mode, c.phone);
        settle(ui::ViewController::transitionDuration + 1.0);
        if (c.key) {
            send({{c.key, true}});
        } else {
            ui::TouchDriver(*window).tap(*screen->exposurePanel->button05);
            settle(1.0);
        }
        ASSERT_EQ(device().deviceType(), c.type);
        ASSERT_EQ(device().position(), c.position);
        send({{"activateWatchView", true}});
        ASSERT_TRUE(S::runTimeValues.isWatchViewActive.get());
        console.clear();
        // The ND stack keeps the last frame as it came: the size to compare with.
        S::runTimeValues.isNDCaptureRunning = true;
        manager().session().deliverFrames(frames);
        settle();
        S::runTimeValues.isNDCaptureRunning = false;
        EXPECT_EQ(linesStartingWith("sendFrameToWatch error"), 0u);
        const auto sent = contexts();
        ASSERT_EQ(sent.size(), std::size_t(frames));
        auto frame = manager().currentPixelBuffer();
        ASSERT_TRUE(frame);
        for (const auto& context : sent) {
            EXPECT_LE(watch::payloadSize(context), watch::kMaximumPayloadBytes);
            const auto* jpeg = context.at("frame").get<foundation::Data>();
            ASSERT_TRUE(jpeg);
            auto image = imageio::decodeImage(*jpeg);
            ASSERT_TRUE(image);
            const int w = image->pixelWidth(), h = image->pixelHeight();
            // As large as the screen allows, the frame's proportions kept.
            EXPECT_LE(w, watch::kPreviewPixelWidth);
            EXPECT_LE(h, watch::kPreviewPixelHeight);
            EXPECT_TRUE(w == watch::kPreviewPixelWidth || h == watch::kPreviewPixelHeight) << w << " x " << h;
            EXPECT_NEAR(double(w) / h, double(frame->width()) / frame->height(), 2.0 / std::min(w, h))
                << w << " x " << h << " of " << frame->width() << " x " << frame->height();
        }

        send({{"activateWatchView", false}});
        manager().session().deliverFrames(2);
        settle();
        EXPECT_EQ(contexts().size(), std::size_t(frames));
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sendsEveryFrame(c);
        closeScreen();
    }
}

TEST_F(WatchRemote, AScriptedShutterMessageAddsAPhoto) {
    running(0);
    const std::size_t before = stored();
    auto steps = window::parseScript("watch shutterAction 1\nwait 3");
    ASSERT_TRUE(steps) << steps.error();
    window::ScriptPlayer player(clock, data.path(), 0.5);
    auto played = player.play(*steps);
    ASSERT_TRUE(played) << played.error();
    EXPECT_EQ(stored(), before + 1);
}

// The watch takes a photo in any mode: the spinner its capture starts stops
// when the photo has ended, in the video modes too.
TEST_F(WatchRemote, TheSpinnerOfAWatchPhotoStopsWhenThePhotoEndsInEveryVideoMode) {
    for (int tag : {6, 8, 9, 10}) {
        SCOPED_TRACE(tag);
        running(tag);
        console.clear();
        send({{"shutterAction", 1}});
        ASSERT_EQ(requests(), 1u);
        finish();
        settle(1.0);
        EXPECT_EQ(screen->progressLoaderView->alpha(), 0);
        EXPECT_FALSE(screen->bulbShutterLoader->layer().animation("rotationAnimation"));
        window.reset();
        nav.reset();
        screen.reset();
        clock.drain();
        session.resetForTesting();
    }
}

}  // namespace

// The camera screen's device controls on the simulated camera: each change
// balanced between lock and unlock, refused locks changing nothing, and the
// shutter curve, ISO bounds, white balance and zoom clamps.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "camera_screen/exposure_panel_controller.h"
#include "pickers/zoom_focus_rulers.h"
#include "platform/foundation/console.h"
#include "tests/camera_screen/shown_camera_screen.h"

namespace {

namespace S = quorin::MainSettings;

// Fixture for the tests that drive the screen's setters and then read the result back from the
// simulated device. A test shows the still camera first, since the device comes from the screen,
// and ends a change with expectBalanced.
class DeviceControls : public testcamera::ShownCameraScreen {
protected:
    // Asks the screen on each call, so a reference a test keeps stays with the camera that was
    // active when it was taken.
    capture::CaptureDevice& device() {
        auto* d = screen->activeVideoDevice();
        EXPECT_TRUE(d);
        return *d;
    }
    // Every successful lock was undone, once the device queue has run.
    void expectBalanced(const char* what) {
        // The drain has to come first: a lock may be held until a completion runs on the queue,
        // and counters read before that would show it as never released. The counters are not
        // reset here, so they also cover the earlier changes of the same test.
        clock.drain();
        auto counters = device().lockCounters();
        EXPECT_EQ(counters.locks, counters.unlocks) << what;
        EXPECT_EQ(counters.unbalancedUnlocks, 0) << what;
        EXPECT_FALSE(device().isLockedForConfiguration()) << what;
    }
};

TEST_F(DeviceControls, ShutterValuesMapOntoTheFormatsDurationsAndUnlockAfterTheCompletion) {
    showStill();
    auto format = device().activeFormat();
    // The 1/12000 limit is worked out in single precision and then widened, because the exact
    // comparison below would fail against 1.0 / 12000 in double.
    const double lo = std::max(format->minExposureDuration.seconds(), double(1.0f / 12000.0f));
    const double hi = format->maxExposureDuration.seconds();
    device().resetLockCountersForTesting();

    screen->exposurePanelController().setShutterSpeed(0);
    EXPECT_EQ(screen->exposurePanelController().configShutterSpeed(), double(1.0f / 12000.0f));
    // Has to be checked before expectBalanced, whose drain lets the completion run and release the
    // lock.
    EXPECT_TRUE(device().isLockedForConfiguration()) << "held until the change reached a frame";
    expectBalanced("shutter 0");
    EXPECT_NEAR(device().exposureDuration().seconds(), 1.0 / 12000, 1e-9);
    EXPECT_EQ(device().exposureMode(), capture::ExposureMode::custom);

    screen->exposurePanelController().setShutterSpeed(0.5f);
    // 0.03125 is 0.5 to the fifth power: halfway along the control gives only about 3% of the way
    // from the shortest to the longest duration, which leaves finer steps for short exposures.
    EXPECT_DOUBLE_EQ(screen->exposurePanelController().configShutterSpeed(), lo + (hi - lo) * 0.03125);
    expectBalanced("shutter 0.5");
    EXPECT_NEAR(device().exposureDuration().seconds(), lo + (hi - lo) * 0.03125, 1e-9);

    // The top of the range is itself refused, so 1.0 is tested along with a value beyond it. Both
    // print the message and leave the duration as it was.
    for (float refused : {1.0f, 1.2f}) {
        foundation::ConsoleCapture console;
        auto before = device().exposureDuration();
        screen->exposurePanelController().setShutterSpeed(refused);
        EXPECT_TRUE(console.contains("could not set exposureDuration and iso val")) << refused;
        expectBalanced("refused shutter");
        EXPECT_EQ(device().exposureDuration().seconds(), before.seconds()) << refused;
    }
}

TEST_F(DeviceControls, ARefusedLockChangesNothingAndPrintsWhy) {
    showStill();
    auto& d = device();
    d.resetLockCountersForTesting();
    const float bias = d.exposureTargetBias();
    const auto duration = d.exposureDuration();
    const double zoom = d.videoZoomFactor();
    foundation::ConsoleCapture console;
    // Refusal stays on for all seven setters below, until the 0 after them turns it off.
    d.failLocksForTesting(-1);
    screen->exposurePanelController().setShutterSpeed(0.5f);
    screen->setISO(duration.seconds(), 400);
    screen->setExposureTargetBias(-1);
    screen->setZoomFactor(3);
    screen->setLensPosition(0.2f);
    screen->setWhiteBalanceTemperatureAndTint(4000, 0);
    screen->setExposureMode(capture::ExposureMode::custom);
    d.failLocksForTesting(0);
    expectBalanced("refused locks");
    // Balance alone would also hold if a lock had been taken and released, so the count itself
    // must be zero.
    EXPECT_EQ(d.lockCounters().locks, 0);
    EXPECT_EQ(d.exposureTargetBias(), bias);
    EXPECT_EQ(d.exposureDuration().seconds(), duration.seconds());
    EXPECT_EQ(d.videoZoomFactor(), zoom);
    EXPECT_TRUE(console.contains("The device is in use")) << "custom exposure prints the error's description";
    const auto lines = console.lines();
    // The colon in the prefix matters: the zoom message starts with the same words but goes on
    // without it, so it is not counted here and has its own check below.
    const auto withError = std::count_if(lines.begin(), lines.end(), [](const std::string& line) {
        return line.rfind("Could not lock device for configuration: ", 0) == 0 &&
               line.find("The device is in use") != std::string::npos;
    });
    EXPECT_EQ(withError, 5) << "ISO, bias, lens, white balance and exposure mode";
    EXPECT_TRUE(console.contains("Could not lock device for configuration to set zoom factor"));
}

TEST_F(DeviceControls, IsoChangesOnlyInManualModeAndStrictlyInsideTheFormatsRange) {
    showStill();
    auto& d = device();
    auto format = d.activeFormat();
    const double duration = d.exposureDuration().seconds();
    d.resetLockCountersForTesting();
    // Both ends of the range are excluded. A lock count of zero shows that the value is turned
    // down before the device is locked at all.
    for (float iso : {format->minISO, format->maxISO}) {
        screen->setISO(duration, iso);
        EXPECT_EQ(d.lockCounters().locks, 0) << "ISO " << iso << " at a bound";
    }
    S::defaultSettings.isCameraManual = false;
    screen->setISO(duration, 400);
    EXPECT_EQ(d.lockCounters().locks, 0) << "automatic mode";
    S::defaultSettings.isCameraManual = true;
    // The same ISO as the refused call, so only the manual setting differs. The count has run
    // since the reset at the top, so 1 means that this call alone took a lock.
    screen->setISO(duration, 400);
    expectBalanced("ISO 400");
    EXPECT_EQ(d.lockCounters().locks, 1);
    EXPECT_FLOAT_EQ(d.iso(), 400);
}

TEST_F(DeviceControls, ZoomIsClampedToOneAndTheFormatsMaximum) {
    showStill();
    auto& d = device();
    S::defaultSettings.selectedZoomRate = 1000.0f;
    struct Case {
        double asked, expected;
    } cases[] = {{0.5, 1.0}, {100, d.activeFormat()->videoMaxZoomFactor}, {2, 2}, {std::nan(""), 2}};
    for (auto c : cases) {
        screen->setZoomFactor(c.asked);
        clock.advance(5);
        EXPECT_DOUBLE_EQ(d.videoZoomFactor(), c.expected) << c.asked << " (not a number: unchanged)";
    }
    expectBalanced("zoom");
}

TEST_F(DeviceControls, WhiteBalanceReadsBackTypicalGainsAndRefusesGainsAtTheMaximum) {
    showStill();
    auto& d = device();
    screen->setWhiteBalanceTemperatureAndTint(4000, 5);
    auto read = screen->currentTemperatureAndTint();
    EXPECT_NEAR(read.temperature, 4000, 40) << "typical gains give back their temperature";
    EXPECT_NEAR(read.tint, 5, 2);
    EXPECT_EQ(d.whiteBalanceMode(), capture::WhiteBalanceMode::locked);

    // A light so cold one gain reaches the maximum: nothing is applied.
    auto before = d.deviceWhiteBalanceGains();
    auto extreme = d.deviceWhiteBalanceGains(capture::TemperatureAndTint{1000, -150});
    // Guards the premise: if these gains stayed under the maximum, the unchanged gains below would
    // no longer show a refusal.
    ASSERT_GE(std::max({extreme.red, extreme.green, extreme.blue}), d.maxWhiteBalanceGain());
    screen->setWhiteBalanceTemperatureAndTint(1000, -150);
    EXPECT_EQ(d.deviceWhiteBalanceGains(), before);
    expectBalanced("white balance");
}

TEST_F(DeviceControls, TheTorchFollowsItsLevelUnlessFlashModeSevenBlocksIt) {
    showStill();
    auto& d = device();
    if (!d.hasTorch()) GTEST_SKIP() << "the active camera has no torch";
    // With this mode set, neither a level nor an explicit request for on lights the torch.
    S::defaultSettings.selectedFlashModeId = 7;
    screen->setTorchLevel(0.5f);
    screen->setTorchMode(capture::TorchMode::on);
    EXPECT_EQ(d.torchMode(), capture::TorchMode::off);
    S::defaultSettings.selectedFlashModeId = 0;
    // No mode is requested this time: a level above 0 turns the torch on by itself.
    screen->setTorchLevel(0.5f);
    EXPECT_EQ(d.torchMode(), capture::TorchMode::on);
    EXPECT_FLOAT_EQ(d.torchLevel(), 0.5f);
    screen->setTorchLevel(0);
    EXPECT_EQ(d.torchMode(), capture::TorchMode::off) << "a level of 0 turns the torch off";
    expectBalanced("torch");
}

TEST_F(DeviceControls, TheBackCameraFollowsTheProfilesVirtualCamera) {
    showStill();
    using T = capture::DeviceType;
    // Each of the first three rows offers one virtual camera, and the fourth offers none and falls
    // back to the wide angle. The last offers all three without preferring them and still gets the
    // wide angle.
    struct Case {
        bool preferVirtual, triple, dual, dualWide;
        T expected;
        float zoom;
    } cases[] = {
        {true, true, false, false, T::builtInTripleCamera, 2},
        {true, false, true, false, T::builtInDualCamera, 1},
        {true, false, false, true, T::builtInDualWideCamera, 2},
        {true, false, false, false, T::builtInWideAngleCamera, 1},
        {false, true, true, true, T::builtInWideAngleCamera, 1},
    };
    for (auto c : cases) {
        S::defaultSettings.builtInTripleCamera = c.triple;
        S::defaultSettings.builtInDualCamera = c.dual;
        S::defaultSettings.builtInDualWideCamera = c.dualWide;
        // No row expects 7, so a matching zoom afterwards must have been written by the switch.
        quorin::currentZoomFactor = 7;
        screen->selectBackCamera(c.preferVirtual);
        // The empty block returns once the work queued before it on the session queue is done.
        // Only then is the clock advanced and drained, to run what that work passed on.
        screen->cameraFeedManager().sessionQueue().sync([] {});
        clock.advance(1);
        clock.drain();
        ASSERT_TRUE(screen->activeVideoDevice());
        EXPECT_EQ(screen->activeVideoDevice()->deviceType(), c.expected) << int(c.expected);
        EXPECT_EQ(quorin::currentZoomFactor.load(), c.zoom) << int(c.expected);
    }
}

TEST_F(DeviceControls, AFailedSwitchToTheTripleCameraLeavesTheZoomAlone) {
    // The profile and the device list must be in place before the screen is shown, because showing
    // it picks the camera.
    foundation::setDeviceProfile("single");
    capture::resetDevices();
    showStill();
    S::defaultSettings.builtInTripleCamera = true;
    quorin::currentZoomFactor = 7;
    screen->selectBackCamera(true);
    screen->cameraFeedManager().sessionQueue().sync([] {});
    clock.advance(1);
    clock.drain();
    // A successful switch to the triple camera would have set 2, as in the test above.
    EXPECT_EQ(quorin::currentZoomFactor.load(), 7.0f);
}

}  // namespace

/*
 * Exercises simulated cameras: which ones a phone profile offers, and how exposure, focus, white
 * balance, torch and zoom answer to changes. Setters return an optional error, so an empty result
 * means success and ASSERT_FALSE around a setter reads as "this worked". Changes to a device are
 * made between lockForConfiguration and unlockForConfiguration, and a refused change is told apart
 * by its error code. Zoom ramps run on a manual clock, which lets a test stop halfway through one.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <future>

#include "platform/capture/white_balance.h"
#include "platform/dispatch/clock.h"
#include "tests/platform/capture/capture_test_support.h"

namespace {

using capture::CaptureErrorCode;
using capture::DevicePosition;
using capture::DeviceType;
using capturetest::ProfileScope;

TEST(DeviceDiscovery, EachProfileOffersItsCameras) {
    // Every type is asked for, so what comes back is decided by the profile and the position. The
    // comparison includes order, and the expected lists follow the order of this request.
    const std::vector<DeviceType> all = {
        DeviceType::builtInWideAngleCamera,  DeviceType::builtInUltraWideCamera, DeviceType::builtInTelephotoCamera,
        DeviceType::builtInDualCamera,       DeviceType::builtInDualWideCamera,  DeviceType::builtInTripleCamera,
        DeviceType::builtInTrueDepthCamera,  DeviceType::builtInLiDARDepthCamera};
    struct Case {
        const char* profile;
        std::vector<DeviceType> back;
        std::vector<DeviceType> front;
    } cases[] = {
        {"pro",
         {DeviceType::builtInWideAngleCamera, DeviceType::builtInUltraWideCamera, DeviceType::builtInTelephotoCamera,
          DeviceType::builtInDualCamera, DeviceType::builtInDualWideCamera, DeviceType::builtInTripleCamera,
          DeviceType::builtInLiDARDepthCamera},
         {DeviceType::builtInWideAngleCamera, DeviceType::builtInTrueDepthCamera}},
        {"dual",
         {DeviceType::builtInWideAngleCamera, DeviceType::builtInUltraWideCamera, DeviceType::builtInDualWideCamera},
         {DeviceType::builtInWideAngleCamera, DeviceType::builtInTrueDepthCamera}},
        {"single", {DeviceType::builtInWideAngleCamera}, {DeviceType::builtInWideAngleCamera}},
    };
    for (const auto& c : cases) {
        // The profile is scoped to one pass of the loop, so the devices have to be looked up again
        // inside it.
        ProfileScope profile(c.profile);
        auto types = [&](DevicePosition position) {
            std::vector<DeviceType> out;
            capture::DiscoverySession discovery(all, capture::MediaType::video, position);
            for (const auto& d : discovery.devices()) out.push_back(d->deviceType());
            return out;
        };
        EXPECT_EQ(types(DevicePosition::back), c.back) << c.profile;
        EXPECT_EQ(types(DevicePosition::front), c.front) << c.profile;
        EXPECT_TRUE(capture::defaultDevice(capture::MediaType::audio)) << c.profile;
    }
    ProfileScope profile;
    auto triple = capture::defaultDevice(DeviceType::builtInTripleCamera, capture::MediaType::video, DevicePosition::back);
    ASSERT_EQ(triple->constituentDevices().size(), 3u);
    EXPECT_EQ(triple->constituentDevices()[1]->deviceType(), DeviceType::builtInWideAngleCamera);
    // These are the zoom factors at which the next lens takes over: ultra wide below 2, wide from
    // 2, telephoto from 6. The lens order matches the constituent devices, with the wide camera in
    // the middle.
    EXPECT_EQ(triple->virtualDeviceSwitchOverVideoZoomFactors(), (std::vector<double>{2, 6}));
    EXPECT_TRUE(triple->isVirtualDevice());
    // Being virtual has a price: a combined camera does not offer custom exposure, so callers have
    // to ask before using it.
    EXPECT_FALSE(triple->isExposureModeSupported(capture::ExposureMode::custom));
}

TEST(CaptureDevice, FormatsListTheirVariantsInOrder) {
    ProfileScope profile;
    auto device = capture::defaultDevice(capture::MediaType::video);
    const auto& formats = device->formats();
    // 1920 x 1080 at 30 frames per second: video range, full range, 10-bit HDR, ProRes-capable.
    std::vector<std::string> subtypes;
    for (const auto& f : formats) {
        // The size and the top rate together single out one group of formats, whose members then
        // differ in pixel type alone.
        if (f->dimensions == capture::Dimensions{1920, 1080} && f->maxFrameRate() == 30) {
            subtypes.push_back(pix::formatName(f->mediaSubType));
        }
    }
    EXPECT_EQ(subtypes, (std::vector<std::string>{"420v", "420f", "x420", "x422"}));
    // Formats are sorted by pixel count, and neighbours may be equal because one size comes in
    // several variants.
    for (std::size_t i = 1; i < formats.size(); ++i) {
        EXPECT_LE(formats[i - 1]->dimensions.width * formats[i - 1]->dimensions.height,
                  formats[i]->dimensions.width * formats[i]->dimensions.height);
    }
    auto photo = std::find_if(formats.begin(), formats.end(), [](const auto& f) { return f->dimensions.width == 4032; });
    ASSERT_NE(photo, formats.end());
    // The photo format offers its own size and one with both sides doubled, which is four times
    // the pixels.
    EXPECT_EQ((*photo)->supportedMaxPhotoDimensions,
              (std::vector<capture::Dimensions>{{4032, 3024}, {8064, 6048}}));
    EXPECT_LT((*photo)->minExposureDuration.seconds(), 1.0 / 12000);
}

TEST(CaptureDevice, ChangesNeedTheLockAndEveryLockIsCounted) {
    ProfileScope profile;
    auto device = capture::defaultDevice(capture::MediaType::video);
    // Without the lock nothing changes.
    auto refused = device->setVideoZoomFactor(2);
    // Here a filled optional is the expected outcome: it carries the reason, and the zoom factor
    // must still be at its starting value of 1.
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->code, CaptureErrorCode::notLockedForConfiguration);
    EXPECT_EQ(device->videoZoomFactor(), 1);

    ASSERT_FALSE(device->lockForConfiguration());
    EXPECT_TRUE(device->isLockedForConfiguration());
    EXPECT_FALSE(device->setVideoZoomFactor(2));
    device->unlockForConfiguration();
    // The device is already unlocked, so this call changes no state. It is counted as unbalanced
    // and not among the normal unlocks.
    device->unlockForConfiguration();  // one too many

    // Injected failures: the next two locks are refused, then locks work again.
    device->failLocksForTesting(2);
    EXPECT_EQ(device->lockForConfiguration()->code, CaptureErrorCode::deviceLocked);
    // This is the second injected failure, so a returned error is what the test wants. The next
    // call gets the lock.
    EXPECT_TRUE(device->lockForConfiguration());
    EXPECT_FALSE(device->lockForConfiguration());
    device->unlockForConfiguration();

    auto counters = device->lockCounters();
    // Two locks succeeded, one before and one after the injected failures, and each had its own
    // unlock. The two refused attempts count as failures, the extra unlock as unbalanced, and the
    // zoom change made without the lock as one refused change.
    EXPECT_EQ(counters.locks, 2);
    EXPECT_EQ(counters.unlocks, 2);
    EXPECT_EQ(counters.failures, 2);
    EXPECT_EQ(counters.unbalancedUnlocks, 1);
    EXPECT_EQ(counters.changesRefused, 1);
    EXPECT_FALSE(device->isLockedForConfiguration());
}

TEST(CaptureDevice, CustomExposureChecksItsRangeAndCompletesOnAnotherThread) {
    ProfileScope profile;
    dispatch::ManualClock clock;
    auto device = capture::defaultDevice(capture::MediaType::video);
    auto format = device->activeFormat();
    ASSERT_FALSE(device->lockForConfiguration());
    // Both ends of the duration and ISO ranges are accepted. The refused cases move one value out
    // of range and keep the other valid, so the error can be traced to a single value.
    struct Case {
        double seconds;
        float iso;
        bool accepted;
    } cases[] = {
        {1.0 / 100, 200, true},
        {format->minExposureDuration.seconds(), format->minISO, true},
        {format->maxExposureDuration.seconds(), format->maxISO, true},
        {2.0, 200, false},
        {1.0 / 100, format->maxISO + 1, false},
        {1.0 / 100, format->minISO - 1, false},
    };
    for (const auto& c : cases) {
        // A timescale of one billion keeps very short exposures exact enough to stay within the
        // format's limits after the conversion from seconds. 1/100 second becomes 10,000,000
        // units.
        auto error = device->setExposureModeCustom(pix::MediaTime::makeWithSeconds(c.seconds, 1000000000), c.iso);
        EXPECT_EQ(!error, c.accepted) << c.seconds << " " << c.iso;
        if (error) {
            EXPECT_EQ(error->code, CaptureErrorCode::outOfRange);
        }
    }
    // The promise carries the result across threads and can be set just once, so a handler that
    // ran twice would throw. It is captured by reference and therefore has to outlive the
    // callback, which the wait below ensures.
    std::promise<std::pair<pix::MediaTime, bool>> done;
    auto mainThread = std::this_thread::get_id();
    ASSERT_FALSE(device->setExposureModeCustom(pix::MediaTime::make(1, 250), 400, [&](pix::MediaTime syncTime) {
        done.set_value({syncTime, std::this_thread::get_id() != mainThread});
    }));
    device->unlockForConfiguration();
    // Pending clock work is run before the wait, because get() blocks this thread until the
    // handler has been called.
    clock.drain();
    auto [syncTime, elsewhere] = done.get_future().get();
    EXPECT_TRUE(elsewhere);
    EXPECT_GT(syncTime.seconds(), 0);
    EXPECT_EQ(device->exposureMode(), capture::ExposureMode::custom);
    EXPECT_EQ(device->exposureDuration(), pix::MediaTime::make(1, 250));
    EXPECT_EQ(device->iso(), 400);
    // Keeping the duration and changing only the ISO.
    ASSERT_FALSE(device->lockForConfiguration());
    // An empty duration means "keep the current one", so 1/250 second must survive while the ISO
    // goes from 400 to 800.
    ASSERT_FALSE(device->setExposureModeCustom(std::nullopt, 800));
    device->unlockForConfiguration();
    EXPECT_EQ(device->exposureDuration(), pix::MediaTime::make(1, 250));
    EXPECT_EQ(device->iso(), 800);
}

TEST(CaptureDevice, AutomaticExposureFollowsTheBiasAndThePointOfInterest) {
    ProfileScope profile;
    auto device = capture::defaultDevice(capture::MediaType::video);
    // Duration times ISO measures the total exposure, however the meter splits it between the two.
    // Comparing products keeps the test independent of that split.
    auto product = [&] { return device->exposureDuration().seconds() * device->iso(); };
    double plain = product();
    EXPECT_NEAR(device->exposureTargetOffset(), 0, 1e-3);
    ASSERT_FALSE(device->lockForConfiguration());
    ASSERT_FALSE(device->setExposureTargetBias(1));
    // One step of bias is one stop, which doubles the exposure.
    EXPECT_NEAR(product() / plain, 2.0, 0.01);
    EXPECT_TRUE(device->setExposureTargetBias(9));  // outside -8 ... 8
    // The bias goes back to 0 so that the comparisons of points of interest below are not shifted
    // by it.
    ASSERT_FALSE(device->setExposureTargetBias(0));
    // The meter reads around the point of interest: another part of the set
    // asks for another exposure.
    ASSERT_FALSE(device->setExposurePointOfInterest({0.5, 0.5}));
    double centre = product();
    ASSERT_FALSE(device->setExposurePointOfInterest({0.9, 0.1}));
    // The logarithm gives the difference in stops, and abs accepts a brighter or a darker spot.
    // 0.05 stops is a ratio of about 1.035.
    EXPECT_GT(std::abs(std::log2(product() / centre)), 0.05);
    // Locking keeps the exposure where it is.
    ASSERT_FALSE(device->setExposureMode(capture::ExposureMode::locked));
    double locked = product();
    ASSERT_FALSE(device->setExposurePointOfInterest({0.5, 0.5}));
    // The point moves back to the centre, where automatic metering had given another product. An
    // unchanged value shows that the lock held.
    EXPECT_EQ(product(), locked);
    device->unlockForConfiguration();
}

// A high frame rate bounds the automatic exposure: the meter raises the ISO
// instead of taking frames longer than the rate allows.
TEST(CaptureDevice, AutomaticExposureStaysWithinTheMaximumFrameDuration) {
    ProfileScope profile;
    // The light is lowered so that the meter wants frames longer than 1/60 second. In a bright
    // scene the frame limit would have no effect and the test would prove nothing.
    capture::scene::setLightLevel(0.5);
    auto device = capture::defaultDevice(capture::MediaType::video);
    capture::DeviceFormatRef fast;
    for (const auto& format : device->formats())
        for (const auto& range : format->videoSupportedFrameRateRanges)
            if (!fast && range.contains(60)) fast = format;
    ASSERT_TRUE(fast);
    ASSERT_FALSE(device->lockForConfiguration());
    device->setActiveFormat(fast);
    const double slow = device->exposureDuration().seconds(), slowProduct = slow * device->iso();
    // This checks the premise: if the meter were already below 1/60 second, the limit set next
    // would not be tested.
    ASSERT_GT(slow, 1.0 / 60);  // at 30 frames a second the meter takes longer frames
    ASSERT_FALSE(device->setActiveVideoMinFrameDuration(pix::MediaTime::make(1, 60)));
    ASSERT_FALSE(device->setActiveVideoMaxFrameDuration(pix::MediaTime::make(1, 60)));
    EXPECT_LE(device->exposureDuration().seconds(), 1.0 / 60 + 1e-9);
    // The product stays the same within one percent, so a shorter frame is paid for with ISO.
    // Halving the duration, for example, doubles the ISO.
    EXPECT_NEAR(device->exposureDuration().seconds() * device->iso() / slowProduct, 1.0, 0.01);
    // Back at 30 frames a second the meter takes its longer frames again.
    ASSERT_FALSE(device->setActiveVideoMaxFrameDuration(pix::MediaTime::make(1, 30)));
    // The maximum duration alone is relaxed and the minimum stays at 1/60, which is enough for the
    // meter to return to the very same duration as before.
    EXPECT_DOUBLE_EQ(device->exposureDuration().seconds(), slow);
    device->unlockForConfiguration();
}

TEST(CaptureDevice, FocusModesAndLensPosition) {
    ProfileScope profile;
    auto device = capture::defaultDevice(capture::MediaType::video);
    // Continuous focus at the centre of a portrait frame finds the wall.
    EXPECT_FLOAT_EQ(device->lensPosition(), capture::scene::lensPositionForDepth(3.0));
    ASSERT_FALSE(device->lockForConfiguration());
    ASSERT_FALSE(device->setFocusModeLocked(0.3f));
    EXPECT_EQ(device->focusMode(), capture::FocusMode::locked);
    EXPECT_FLOAT_EQ(device->lensPosition(), 0.3f);
    // The lock is held, so the refusal is about the value: 1.5 lies outside the range of lens
    // positions.
    EXPECT_EQ(device->setFocusModeLocked(1.5f)->code, CaptureErrorCode::outOfRange);
    ASSERT_FALSE(device->setFocusMode(capture::FocusMode::continuousAutoFocus));
    device->unlockForConfiguration();
    // Leaving the locked mode makes the lens search again, so 0.3 is replaced by the position for
    // the wall's depth of 3.
    EXPECT_FLOAT_EQ(device->lensPosition(), capture::scene::lensPositionForDepth(3.0));
    // A virtual camera cannot hold a lens position of its own choosing.
    auto dual = capture::defaultDevice(DeviceType::builtInDualWideCamera, std::nullopt, DevicePosition::back);
    EXPECT_FALSE(dual->isLockingFocusWithCustomLensPositionSupported());
    ASSERT_FALSE(dual->lockForConfiguration());
    // The lock is taken first so that the error names the missing ability and not a missing lock.
    EXPECT_EQ(dual->setFocusModeLocked(0.5f)->code, CaptureErrorCode::unsupported);
    dual->unlockForConfiguration();
}

TEST(CaptureDevice, WhiteBalanceGainsWithinTheirLimits) {
    ProfileScope profile;
    auto device = capture::defaultDevice(capture::MediaType::video);
    // The automatic gains neutralise the set's light.
    auto automatic = device->deviceWhiteBalanceGains();
    // Gains are turned back into a temperature, because that can be compared with the set's light
    // directly. The tolerance of 10 allows for the detour.
    auto light = device->temperatureAndTintValues(automatic);
    EXPECT_NEAR(light.temperature, capture::scene::illuminant().temperature, 10);
    ASSERT_FALSE(device->lockForConfiguration());
    // Gains are listed as red, green, blue and must lie between 1 and the device's maximum, both
    // included. One hundredth above the maximum or a gain of 0.9 is refused, not clamped.
    struct Case {
        capture::WhiteBalanceGains gains;
        bool accepted;
    } cases[] = {
        {{1.0f, 1.2f, 2.0f}, true},
        {{1.0f, 1.0f, device->maxWhiteBalanceGain()}, true},
        {{1.0f, 1.0f, device->maxWhiteBalanceGain() + 0.01f}, false},
        {{0.9f, 1.0f, 1.0f}, false},
    };
    for (const auto& c : cases) {
        auto error = device->setWhiteBalanceModeLocked(c.gains);
        EXPECT_EQ(!error, c.accepted) << c.gains.red << " " << c.gains.blue;
        if (c.accepted) {
            // Accepted gains are stored as given, so exact comparison works here even though they
            // are floats.
            EXPECT_EQ(device->deviceWhiteBalanceGains(), c.gains);
        }
    }
    // With an argument this call just converts a temperature and tint into gains. Nothing changes
    // until they are passed to the setter, and the reading below makes the return trip to 3000.
    auto tungsten = device->deviceWhiteBalanceGains({3000, 0});
    ASSERT_FALSE(device->setWhiteBalanceModeLocked(tungsten));
    EXPECT_NEAR(device->temperatureAndTintValues(device->deviceWhiteBalanceGains()).temperature, 3000, 10);
    device->unlockForConfiguration();
}

TEST(CaptureDevice, TorchLevelsAndSystemPressure) {
    ProfileScope profile;
    auto device = capture::defaultDevice(capture::MediaType::video);
    auto front = capture::defaultDevice(DeviceType::builtInWideAngleCamera, std::nullopt, DevicePosition::front);
    EXPECT_FALSE(front->hasTorch());
    ASSERT_FALSE(device->lockForConfiguration());
    // Level 0 is not a way to switch the torch off; that is done with setTorchMode, as at the end
    // of this test.
    EXPECT_EQ(device->setTorchModeOn(0)->code, CaptureErrorCode::outOfRange);
    ASSERT_FALSE(device->setTorchModeOn(0.4f));
    EXPECT_TRUE(device->isTorchActive());
    EXPECT_FLOAT_EQ(device->torchLevel(), 0.4f);
    std::vector<capture::SystemPressureLevel> seen;
    auto token = device->observeSystemPressureState([&](capture::SystemPressureState s) { seen.push_back(s.level); });
    // A hot phone allows half the torch, a critical one none.
    device->setSystemPressureStateForTesting({capture::SystemPressureLevel::serious});
    // The running torch at 0.4 still fits under the new limit of 0.5, but a request for 0.8 no
    // longer does.
    EXPECT_FLOAT_EQ(device->maxAvailableTorchLevel(), 0.5f);
    EXPECT_EQ(device->setTorchModeOn(0.8f)->code, CaptureErrorCode::outOfRange);
    device->setSystemPressureStateForTesting({capture::SystemPressureLevel::critical});
    EXPECT_FALSE(device->isTorchAvailable());
    // The critical state turns off a torch that was already burning, without a call from the
    // program.
    EXPECT_FALSE(device->isTorchActive());
    // The observer hears the two changes in order and gets no call for the state that held when it
    // was registered.
    EXPECT_EQ(seen, (std::vector<capture::SystemPressureLevel>{capture::SystemPressureLevel::serious,
                                                               capture::SystemPressureLevel::critical}));
    // Switching off is accepted even while the torch is unavailable.
    ASSERT_FALSE(device->setTorchMode(capture::TorchMode::off));
    device->unlockForConfiguration();
}

TEST(CaptureDevice, ZoomRampsOnTheProgramClockAndVirtualCamerasSwitchLenses) {
    ProfileScope profile;
    dispatch::ManualClock clock;
    auto triple = capture::defaultDevice(DeviceType::builtInTripleCamera, std::nullopt, DevicePosition::back);
    ASSERT_FALSE(triple->lockForConfiguration());
    EXPECT_EQ(triple->currentLens(), capture::Lens::ultraWide);
    ASSERT_FALSE(triple->rampToVideoZoomFactor(4, 1));  // one doubling a second
    EXPECT_TRUE(triple->isRampingVideoZoom());
    // At one doubling a second, one second takes the factor from 1 to 2, half of the way to 4 in
    // doublings.
    clock.advance(1.0);
    EXPECT_NEAR(triple->videoZoomFactor(), 2.0, 1e-9);
    EXPECT_EQ(triple->currentLens(), capture::Lens::wide);  // at 2 the wide lens takes over
    // The ramp needs just one more second; the surplus time must not carry the factor beyond its
    // target of 4.
    clock.advance(5.0);
    EXPECT_NEAR(triple->videoZoomFactor(), 4.0, 1e-9);
    EXPECT_FALSE(triple->isRampingVideoZoom());
    // Two doublings a second for half a second is one halving, so the ramp stands at 2 when it is
    // cancelled. Another second on the clock must then leave it there.
    ASSERT_FALSE(triple->rampToVideoZoomFactor(1, 2));
    clock.advance(0.5);
    ASSERT_FALSE(triple->cancelVideoZoomRamp());
    clock.advance(1.0);
    EXPECT_NEAR(triple->videoZoomFactor(), 2.0, 1e-9);
    EXPECT_EQ(triple->setVideoZoomFactor(triple->maxAvailableVideoZoomFactor() + 1)->code, CaptureErrorCode::outOfRange);
    // 6 is the second switch-over factor, and reaching it exactly is enough to bring in the
    // telephoto lens.
    ASSERT_FALSE(triple->setVideoZoomFactor(6));
    EXPECT_EQ(triple->currentLens(), capture::Lens::telephoto);
    triple->unlockForConfiguration();
}

TEST(CaptureDevice, SubjectAreaChangesArePostedOnlyWhileMonitored) {
    ProfileScope profile;
    auto device = capture::defaultDevice(capture::MediaType::video);
    int posted = 0;
    // The observer is bound to this device, so notifications from others would not be counted. The
    // counter is read right after the change, which relies on delivery before the simulating call
    // returns.
    auto token = dispatch::NotificationCenter::defaultCenter().addObserver(
        capture::kSubjectAreaDidChangeNotification, device.get(), nullptr, [&](const dispatch::Notification&) { ++posted; });
    device->simulateSubjectAreaChange();
    ASSERT_FALSE(device->lockForConfiguration());
    ASSERT_FALSE(device->setSubjectAreaChangeMonitoringEnabled(true));
    device->unlockForConfiguration();
    // The earlier change came before monitoring was enabled and this one after, so a total of 1
    // means that the first was dropped and not delivered late.
    device->simulateSubjectAreaChange();
    EXPECT_EQ(posted, 1);
}

TEST(CaptureDevice, PressureObserverTokensMayOutliveTheirDevice) {
    ProfileScope profile;
    int calls = 0;
    // The tokens are declared outside the block so that they are still there after the local
    // device pointer has gone.
    dispatch::ObserverToken kept, removed;
    {
        auto device = capture::defaultDevice(capture::MediaType::video);
        kept = device->observeSystemPressureState([&](capture::SystemPressureState) { ++calls; });
        // This handler adds 100, so a total of exactly 1 shows both that the kept observer ran
        // once and that the removed one stayed silent.
        removed = device->observeSystemPressureState([&](capture::SystemPressureState) { calls += 100; });
        removed.remove();
        device->setSystemPressureStateForTesting({capture::SystemPressureLevel::fair});
        EXPECT_EQ(calls, 1);
    }
    // Fresh devices: the old one is gone while its token still lives.
    capture::resetDevices();
    // A token stays active until it is removed, even when its device no longer exists. Removing it
    // then must work without reaching for that device.
    EXPECT_TRUE(kept.active());
    kept.remove();
    EXPECT_FALSE(kept.active());
    auto fresh = capture::defaultDevice(capture::MediaType::video);
    fresh->setSystemPressureStateForTesting({capture::SystemPressureLevel::serious});
    // Observers belong to the old device and are not carried over to the new one, so the count
    // does not move.
    EXPECT_EQ(calls, 1);
}

}  // namespace

/*
 * Checks how the capture manager reacts to interruptions, runtime errors, system pressure, subject
 * area changes, camera switches and the app's moves between background and foreground. The tests
 * raise an event on the session, the camera or the notification center, drain the queues where the
 * reaction needs them, and read the console, the events delegate and the device. Delegate counts
 * add up, so a number unchanged after another event means that the event was ignored. A
 * ConsoleCapture is built before or after started() depending on whether the starting lines belong
 * to the check.
 */
#include <gtest/gtest.h>

#include "platform/capture/device_discovery.h"
#include "platform/foundation/console.h"
#include "platform/ui/application.h"
#include "tests/capture/session_test_support.h"

namespace {

using capture::ExposureMode;
using capture::FocusMode;
using sessiontest::SessionEventsTest;
namespace S = quorin::MainSettings;
namespace AppNote = ui::ApplicationNotification;

void postApp(const char* name) {
    static int application;  // any sender: the observers take every one
    dispatch::NotificationCenter::defaultCenter().post(name, &application);
}

TEST_F(SessionEventsTest, ObserversLiveFromStartToStop) {
    foundation::ConsoleCapture console;
    auto& m = started();
    EXPECT_EQ(console.count("addObservers"), 1u);
    auto everyEvent = [&] {
        m.session().simulateInterruption(capture::InterruptionReason::videoDeviceInUseByAnotherClient);
        m.session().simulateInterruptionEnded();
        postApp(AppNote::didBecomeActive);
        postApp(AppNote::willEnterForeground);
        camera().setSystemPressureStateForTesting({capture::SystemPressureLevel::fair});
        clock.drain();
    };
    // The counts are totals, so calling this again after a second everyEvent() proves that the
    // second round added nothing.
    auto expectEachOnce = [&] {
        EXPECT_EQ(events->interruptions, 1);
        EXPECT_EQ(events->interruptionEnds, 1);
        EXPECT_EQ(events->resumeRefreshes, 1);
        EXPECT_EQ(events->galleryUpdates, 1);
        EXPECT_EQ(console.count("setRecommendedFrameRateRangeForPressureState"), 1u);
    };
    everyEvent();
    expectEachOnce();

    stop();
    EXPECT_EQ(console.count("removeObservers"), 1u);
    // With the session running again, silence in the second round comes from the removed observers
    // and not from a stopped session.
    m.session().startRunning();  // outside the manager: nothing is observed again
    everyEvent();
    expectEachOnce();
}

TEST_F(SessionEventsTest, WithoutACameraNothingIsObserved) {
    foundation::ConsoleCapture console;
    auto& m = make();
    m.setDelegate(events);
    m.startSession();  // never set up: no video device input
    drainSession();
    // The line appears although no observer reacts below, so it tells that the step was reached,
    // not that anything was registered.
    EXPECT_TRUE(console.contains("addObservers"));
    postApp(AppNote::didBecomeActive);
    postApp(AppNote::willEnterForeground);
    m.session().simulateRuntimeError({capture::CaptureErrorCode::unknown, "failed"});
    clock.drain();
    EXPECT_EQ(events->resumeRefreshes, 0);
    EXPECT_EQ(events->galleryUpdates, 0);
    EXPECT_EQ(events->interruptions, 0);
    EXPECT_FALSE(console.contains("sessionRuntimeError"));
}

TEST_F(SessionEventsTest, EveryRuntimeErrorTellsTheScreenOnceOnTheMainQueueWithoutARestart) {
    for (auto code : {capture::CaptureErrorCode::mediaServicesWereReset, capture::CaptureErrorCode::deviceNotConnected}) {
        SCOPED_TRACE(static_cast<int>(code));
        capturemgrtest::resetValues();
        // A new delegate for each code starts the counts at zero; it has to be in place before
        // started() makes use of it.
        events = std::make_shared<sessiontest::EventDelegate>();
        auto& m = started();
        foundation::ConsoleCapture console;
        capture::CaptureError error{code, "gone"};
        m.session().simulateRuntimeError(error);
        EXPECT_EQ(events->interruptions, 0);  // not before the main queue runs
        clock.drain();
        // Draining the session queue as well would let a queued restart run, so the stopped
        // session below means that none was queued.
        drainSession();
        EXPECT_EQ(events->interruptions, 1);
        EXPECT_EQ(events->interruptionsOnMain, 1);
        EXPECT_EQ(console.lines(), (std::vector<std::string>{"sessionRuntimeError",
                                                             "Capture session runtime error: " + error.text()}));
        EXPECT_FALSE(m.session().isRunning());
    }
    // A notice without an error only prints its first line.
    foundation::ConsoleCapture console;
    // Sender and key are right, but the value is a string instead of a CaptureError. The count
    // stays at the 1 left by the second pass of the loop, whose delegate is still in use.
    dispatch::NotificationCenter::defaultCenter().post(capture::kSessionRuntimeErrorNotification, &manager->session(),
                                                       {{capture::kSessionErrorKey, std::string("not an error")}});
    clock.drain();
    EXPECT_EQ(console.lines(), std::vector<std::string>{"sessionRuntimeError"});
    EXPECT_EQ(events->interruptions, 1);
}

TEST_F(SessionEventsTest, ShutdownPressureInterruptsWithReasonFiveAndItsEndIsReported) {
    auto& m = started();
    foundation::ConsoleCapture console;
    // Nothing is drained before the checks, so both reactions have to finish within this call. The
    // lines are compared in order: the interruption is handled first, the pressure level after it.
    camera().setSystemPressureStateForTesting({capture::SystemPressureLevel::shutdown});
    EXPECT_TRUE(m.session().isInterrupted());
    EXPECT_EQ(console.lines(),
              (std::vector<std::string>{"sessionWasInterrupted",
                                        "Capture session was interrupted with reason "
                                        "videoDeviceNotAvailableDueToSystemPressure",
                                        "Session stopped running due to shutdown system pressure level.",
                                        "setRecommendedFrameRateRangeForPressureState"}));
    EXPECT_EQ(events->interruptions, 1);

    console.clear();
    // Leaving the shutdown level ends the interruption without any other call, and again the
    // session's notice comes before the pressure reaction.
    camera().setSystemPressureStateForTesting({capture::SystemPressureLevel::nominal});
    EXPECT_EQ(console.lines(), (std::vector<std::string>{"Capture session interruption ended",
                                                         "setRecommendedFrameRateRangeForPressureState"}));
    EXPECT_EQ(events->interruptionEnds, 1);
    EXPECT_EQ(events->interruptions, 1);
}

TEST_F(SessionEventsTest, InterruptionsWithoutAReadableReasonOnlyPrintTheirFirstLine) {
    auto& m = started();
    auto& center = dispatch::NotificationCenter::defaultCenter();
    foundation::ConsoleCapture console;
    // The first notice carries no reason at all, the second carries it as text, which is not
    // converted to a number. Neither reaches the delegate.
    center.post(capture::kSessionWasInterruptedNotification, &m.session());
    center.post(capture::kSessionWasInterruptedNotification, &m.session(),
                {{capture::kSessionInterruptionReasonKey, std::string("5")}});
    EXPECT_EQ(console.lines(), (std::vector<std::string>{"sessionWasInterrupted", "sessionWasInterrupted"}));
    EXPECT_EQ(events->interruptions, 0);
    // Other reasons tell the screen and nothing more; plain integers count too.
    console.clear();
    center.post(capture::kSessionWasInterruptedNotification, &m.session(),
                {{capture::kSessionInterruptionReasonKey, 1}});
    EXPECT_EQ(console.lines(), (std::vector<std::string>{"sessionWasInterrupted",
                                                         "Capture session was interrupted with reason "
                                                         "videoDeviceNotAvailableInBackground"}));
    EXPECT_EQ(events->interruptions, 1);
    // Another session's notices are not this manager's business.
    capture::Session other;
    // Name and reason equal those of the notice that counted above, so the sender alone keeps this
    // one out.
    center.post(capture::kSessionWasInterruptedNotification, &other, {{capture::kSessionInterruptionReasonKey, 1}});
    EXPECT_EQ(events->interruptions, 1);
}

TEST_F(SessionEventsTest, ASubjectAreaChangeRecentresFocusAndExposureUnlessFocusIsLocked) {
    for (bool focusLocked : {false, true}) {
        SCOPED_TRACE(focusLocked);
        capturemgrtest::resetValues();
        S::defaultSettings.isFocusLocked = focusLocked;
        started();
        auto& device = camera();
        // These calls return something false on success. Off-centre points and locked modes make a
        // reaction visible; from the centre with automatic modes, the point and mode checks could
        // pass without one.
        ASSERT_FALSE(device.lockForConfiguration());
        ASSERT_FALSE(device.setFocusPointOfInterest({0.2, 0.3}));
        ASSERT_FALSE(device.setFocusMode(FocusMode::locked));
        ASSERT_FALSE(device.setExposurePointOfInterest({0.7, 0.8}));
        ASSERT_FALSE(device.setExposureMode(ExposureMode::locked));
        ASSERT_FALSE(device.setSubjectAreaChangeMonitoringEnabled(true));
        device.unlockForConfiguration();
        // The setup took the lock once itself; without the reset that would be counted along with
        // the manager's own.
        device.resetLockCountersForTesting();

        foundation::ConsoleCapture console;
        device.simulateSubjectAreaChange();
        drainSession();
        // Both lines are printed in both passes. With focus locked, exposure still moves to the
        // centre while focus keeps (0.2, 0.3) and its locked mode.
        EXPECT_EQ(console.lines(), (std::vector<std::string>{"subjectAreaDidChange", "focus camera"}));
        EXPECT_EQ(device.exposurePointOfInterest(), (capture::Point{0.5, 0.5}));
        EXPECT_EQ(device.exposureMode(), ExposureMode::continuousAutoExposure);
        EXPECT_EQ(device.focusPointOfInterest(), (focusLocked ? capture::Point{0.2, 0.3} : capture::Point{0.5, 0.5}));
        EXPECT_EQ(device.focusMode(), focusLocked ? FocusMode::locked : FocusMode::continuousAutoFocus);
        // Monitoring is off: a further change goes unreported.
        EXPECT_FALSE(device.isSubjectAreaChangeMonitoringEnabled());
        device.simulateSubjectAreaChange();
        EXPECT_EQ(console.count("subjectAreaDidChange"), 1u);
        // A single lock and unlock cover the focus, exposure and monitoring changes together, and
        // none of them was refused.
        const auto counters = device.lockCounters();
        EXPECT_EQ(counters.locks, 1);
        EXPECT_EQ(counters.unlocks, 1);
        EXPECT_EQ(counters.changesRefused, 0);
        stop();
    }
}

TEST_F(SessionEventsTest, TheCameraObservationsFollowASwitchAndReleaseTheOldCamera) {
    auto& m = started();
    auto back = manager->videoDeviceInput()->device();
    auto front = capture::defaultDevice(capture::DeviceType::builtInWideAngleCamera, capture::MediaType::video,
                                        capture::DevicePosition::front);
    ASSERT_TRUE(front);
    // Taken while the back camera is in use, this is the count before the manager has switched to
    // the front one. It includes the local pointer, so keeping another copy in this test would
    // upset the comparison at the end.
    const long frontUnobserved = front.use_count();
    auto monitor = [](capture::CaptureDevice& device) {
        ASSERT_FALSE(device.lockForConfiguration());
        ASSERT_FALSE(device.setSubjectAreaChangeMonitoringEnabled(true));
        device.unlockForConfiguration();
    };
    auto select = [&](capture::DevicePosition position) {
        m.selectCamera(capture::DeviceType::builtInWideAngleCamera, position);
        // The session queue goes first, then the main queue, so that work the switch leaves for
        // the main queue is finished too.
        drainSession();
        dispatch::drainMain();
    };

    select(capture::DevicePosition::front);
    ASSERT_EQ(manager->videoDeviceInput()->device(), front);
    // A camera with monitoring off reports no change, so it is turned on for both. The back
    // camera's silence then shows that its observation is gone, not that it had nothing to report.
    monitor(*back);
    monitor(*front);
    {
        foundation::ConsoleCapture console;
        back->simulateSubjectAreaChange();
        back->setSystemPressureStateForTesting({capture::SystemPressureLevel::fair});
        drainSession();
        EXPECT_TRUE(console.lines().empty());  // the old camera is no longer watched
        front->simulateSubjectAreaChange();
        front->setSystemPressureStateForTesting({capture::SystemPressureLevel::serious});
        drainSession();
        EXPECT_EQ(console.count("subjectAreaDidChange"), 1u);
        EXPECT_EQ(console.count("focus camera"), 1u);
        EXPECT_EQ(console.count("setRecommendedFrameRateRangeForPressureState"), 1u);
        EXPECT_EQ(front->focusPointOfInterest(), (capture::Point{0.5, 0.5}));
    }

    // Switching away lets go of the camera: nothing of the manager holds it.
    select(capture::DevicePosition::back);
    ASSERT_EQ(manager->videoDeviceInput()->device(), back);
    // An observation or input still holding the front camera would keep the count above the one
    // taken at the start.
    EXPECT_EQ(front.use_count(), frontUnobserved);
    stop();
}

TEST_F(SessionEventsTest, AFailedLockLeavesTheCameraAsItWas) {
    started();
    auto& device = camera();
    const auto focus = device.focusMode();
    const auto point = device.exposurePointOfInterest();
    const bool monitoring = device.isSubjectAreaChangeMonitoringEnabled();
    // The next lock attempt fails. The values read above are the reference: neither the requested
    // modes nor the point (0.1, 0.9) may reach the camera.
    device.failLocksForTesting(1);
    foundation::ConsoleCapture console;
    manager->focusAndExpose(FocusMode::autoFocus, ExposureMode::autoExpose, {0.1, 0.9}, true);
    drainSession();
    EXPECT_EQ(console.lines(), (std::vector<std::string>{"focus camera",
                                                         "Could not lock device for configuration: " +
                                                             capture::CaptureError{capture::CaptureErrorCode::deviceLocked,
                                                                                   "The device is in use"}
                                                                 .text()}));
    EXPECT_EQ(device.focusMode(), focus);
    EXPECT_EQ(device.exposurePointOfInterest(), point);
    EXPECT_EQ(device.isSubjectAreaChangeMonitoringEnabled(), monitoring);
    // An unlock after the failed lock would have no lock to match and would show up here.
    EXPECT_EQ(device.lockCounters().unbalancedUnlocks, 0);
}

TEST_F(SessionEventsTest, TheBackgroundStopsRenderingAndTheForegroundResumesItWithTheTorchOff) {
    S::runTimeValues.isLiveFilterSelected = true;
    auto& m = started();
    auto look = std::make_shared<capturemgrtest::RecordingRenderer>();
    m.setVideoFilter(look);
    auto at = [](int n) { return pix::MediaTime::make(n, 30); };
    feed(capturemgrtest::frame(at(1)));
    ASSERT_TRUE(preview->pixelBuffer());

    postApp(AppNote::didEnterBackground);
    // The reaction goes through the video queue, which is drained before the flag, the filter and
    // the preview are read.
    drainVideo();
    EXPECT_FALSE(m.renderingEnabled);
    EXPECT_EQ(look->resets, 1);
    EXPECT_FALSE(preview->pixelBuffer());
    // Taken after the background notice, this count makes the check independent of how often the
    // first frame was rendered.
    const int renders = look->renders;
    feed(capturemgrtest::frame(at(2)));
    EXPECT_EQ(look->renders, renders);
    EXPECT_FALSE(preview->pixelBuffer());

    // The torch is marked as on after the background step, so the 0 and the single off message
    // below belong to the return to the foreground.
    S::runTimeValues.torchState = 1;
    postApp(AppNote::willEnterForeground);
    drainVideo();
    EXPECT_TRUE(m.renderingEnabled);
    EXPECT_EQ(S::runTimeValues.torchState.get(), 0);
    EXPECT_EQ(events->galleryUpdates, 1);
    EXPECT_EQ(events->torchModes, std::vector<capture::TorchMode>{capture::TorchMode::off});
    EXPECT_EQ(events->torchImages, std::vector<std::string>{"torchOff"});
    // The second frame left the preview empty; the third fills it, so frames get through again
    // once rendering is enabled.
    feed(capturemgrtest::frame(at(3)));
    EXPECT_TRUE(preview->pixelBuffer());
    S::runTimeValues.isLiveFilterSelected = false;
}

}  // namespace

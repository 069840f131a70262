// A capture manager on the "pro" simulated phone with a recording delegate,
// fresh settings and fresh run-time values.
#pragma once

#include "app/core/main_settings.h"
#include "platform/dispatch/clock.h"
#include "tests/capture/capture_test_support.h"

namespace capturemgrtest {

inline void resetValues() {
    quorin::MainSettings::defaultSettings = quorin::makeDefaultSettings();
    quorin::MainSettings::runTimeValues.reset();
}

class ManagerTest : public ::testing::Test {
protected:
    ManagerTest() { resetValues(); }
    ~ManagerTest() override { resetValues(); }

    // Builds the manager (after the test has chosen its settings).
    quorin::QuorinCameraFeedManager& make() {
        manager = std::make_unique<quorin::QuorinCameraFeedManager>(preview, 1);
        manager->setDelegate(delegate);
        return *manager;
    }
    void drainSession() { manager->sessionQueue().sync([] {}); }
    void drainVideo() { manager->dataOutputQueue().sync([] {}); }
    capture::Connection& videoConnection() { return *manager->videoDataOutput()->connections().front(); }
    // Hands samples to the manager as the video data output would.
    void feed(const pix::SampleBufferRef& sample) {
        manager->didOutputSampleBuffer(*manager->videoDataOutput(), sample, videoConnection());
    }
    void feedSound(const pix::SampleBufferRef& sample) {
        manager->didOutputSampleBuffer(*manager->audioOutput(), sample, videoConnection());
    }

    dispatch::ManualClock clock;  // a running session makes frames only when a test asks
    capturetest::ProfileScope profile;
    std::shared_ptr<RecordingCameraDelegate> delegate = std::make_shared<RecordingCameraDelegate>();
    std::shared_ptr<quorin::PreviewMetalView> preview = std::make_shared<quorin::PreviewMetalView>();
    std::unique_ptr<quorin::QuorinCameraFeedManager> manager;
};

}  // namespace capturemgrtest

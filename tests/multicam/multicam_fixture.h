// A multi-camera manager over a fresh data folder on a simulated phone, with
// its three windows laid out as the dual-video screen does, a delegate that
// records every report, and the manual clock that makes the frames.
#pragma once

#include <gtest/gtest.h>

#include "app/core/camera_codes.h"
#include "app/core/main_settings.h"
#include "multicam/quorin_multi_camera_feed_manager.h"
#include "platform/capture/device_discovery.h"
#include "platform/dispatch/clock.h"
#include "platform/foundation/console.h"
#include "platform/ui/application.h"
#include "tests/capture/recording_test_support.h"
#include "tests/platform/capture/capture_test_support.h"

namespace multicamtest {

inline void resetValues() {
    quorin::MainSettings::defaultSettings = quorin::makeDefaultSettings();
    quorin::MainSettings::runTimeValues.reset();
}

// The full window fills a 390 x 844 screen; the picture-in-picture window
// sits top right, the ultra-wide window top left.
struct Windows {
    std::shared_ptr<ui::View> screen = std::make_shared<ui::View>(ui::Rect(0, 0, 390, 844));
    std::shared_ptr<quorin::PreviewView> back = std::make_shared<quorin::PreviewView>(ui::Rect(0, 0, 390, 844));
    std::shared_ptr<quorin::PreviewView> front = std::make_shared<quorin::PreviewView>(ui::Rect(234, 84.4, 117, 211));
    std::shared_ptr<quorin::PreviewView> ultra = std::make_shared<quorin::PreviewView>(ui::Rect(39, 84.4, 117, 211));
    Windows() {
        screen->addSubview(back);
        screen->addSubview(front);
        screen->addSubview(ultra);
    }
};

class MultiCamTest : public ::testing::Test {
protected:
    explicit MultiCamTest(const std::string& profile = "pro") : profile_(profile) {
        resetValues();
        // The manager runs while the screen is in the dual-video mode.
        quorin::MainSettings::defaultSettings.quorinModeTag = quorin::dualVideoMode;
    }
    ~MultiCamTest() override {
        manager.reset();
        clock.drain();
        ui::Application::shared().reset();
        resetValues();
    }

    static void useSmallFormats() { capturetest::useSmallFormats(); }

    // Creates the manager and lets its set-up and first start run.
    quorin::QuorinMultiCameraFeedManager& make() {
        manager = std::make_unique<quorin::QuorinMultiCameraFeedManager>(windows.back, windows.front, windows.ultra);
        manager->setDelegate(outcomes);
        settle();
        // Every frame the clock makes reaches every writer.
        manager->session().setLateFramePolicy(capture::LateFramePolicy::waitWhenBusy);
        return *manager;
    }
    // Runs what the queues and the main queue hold, until nothing is left.
    void settle() {
        for (int i = 0; i < 3; ++i) {
            manager->sessionQueue().sync([] {});
            manager->dataOutputQueue().sync([] {});
            clock.drain();
        }
    }
    // Frames for `seconds` at the cameras' 30 frames per second.
    void run(double seconds) {
        clock.advance(seconds);
        settle();
    }

    dispatch::ManualClock clock;
    testsupport::FreshDataFolder data;
    capturetest::ProfileScope profile_;
    foundation::ConsoleCapture console;
    Windows windows;
    std::shared_ptr<recordingtest::OutcomeDelegate> outcomes = std::make_shared<recordingtest::OutcomeDelegate>();
    std::unique_ptr<quorin::QuorinMultiCameraFeedManager> manager;
};

}  // namespace multicamtest

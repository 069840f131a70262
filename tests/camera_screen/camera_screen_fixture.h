// A camera screen at the root of a navigation in a key window, on the
// manual clock with the simulated "pro" phone and fresh settings: the ground
// of the camera screen's tests.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "app/core/default_settings.h"
#include "app/core/main_settings.h"
#include "app/core/work_ledger.h"
#include "camera_screen/main_view.h"
#include "platform/capture/device_discovery.h"
#include "platform/dispatch/clock.h"
#include "platform/dispatch/queue.h"
#include "platform/foundation/device_profile.h"
#include "platform/ui/application.h"
#include "platform/ui/device.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/window.h"
#include "tests/support/whats_new_seen.h"
#include "tests/support/hang_guard.h"

namespace testcamera {

namespace S = quorin::MainSettings;
using quorin::MainView;

// Until the queues are idle: what is due on the clock runs, then every
// serial queue, the main queue and the work counted outside them (movie
// writing, the library's saves) are waited for. Due work and queued work set
// each other off, so a few rounds (as a scripted run's step does).
inline void settleEveryQueue(dispatch::ManualClock& clock) {
    for (int round = 0; round < 3; ++round) {
        clock.drain();
        ASSERT_TRUE(dispatch::settle(testsupport::kHangGuardSeconds)) << "the queues never went idle";
    }
    clock.drain();
}

class CameraScreen : public ::testing::Test {
protected:
    CameraScreen() {
        foundation::setDeviceProfile("pro");
        capture::resetDevices();
        S::defaultSettings = quorin::makeDefaultSettings();
        S::runTimeValues.reset();
        ui::Application::shared().reset();
        quorin::registerMainView();
        // A take a test left unfinished locks no later test's camera.
        quorin::WorkLedger::shared().resetForLaunch();
    }
    ~CameraScreen() override {
        clock.drain();
        window.reset();
        ui::Application::shared().reset();
        S::defaultSettings = quorin::makeDefaultSettings();
        S::runTimeValues.reset();
    }
    // A camera screen at the root of a navigation in a key window.
    std::shared_ptr<MainView> show() {
        testsupport::markWhatsNewSeen();
        auto screen = std::make_shared<MainView>();
        nav = std::make_shared<ui::NavigationController>(screen);
        window = ui::make<ui::Window>(ui::Screen::main().bounds());
        window->setRootViewController(nav);
        window->makeKeyAndVisible();
        clock.drain();
        clock.advance(ui::ViewController::transitionDuration);
        return screen;
    }

    dispatch::ManualClock clock;
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<ui::NavigationController> nav;
};

// A shown screen with its session stopped, for tests that look at the
// controls: and a stopped session makes no frames while the clock runs.
class ShownScreen : public CameraScreen {
protected:
    std::shared_ptr<MainView> showStill() {
        auto screen = show();
        screen->cameraFeedManager().stopSession();
        screen->cameraFeedManager().sessionQueue().sync([] {});
        return screen;
    }
};

}  // namespace testcamera

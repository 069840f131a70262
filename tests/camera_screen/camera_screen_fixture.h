// The camera screen's tests stand on: the "pro" phone with fresh cameras,
// settings and run-time values, and a manual clock; `show` puts a camera
// screen at the root of a navigation in a key window.
#pragma once

#include <memory>

#include <gtest/gtest.h>

#include "app/core/default_settings.h"
#include "app/core/main_settings.h"
#include "camera_screen/main_view.h"
#include "platform/capture/device_discovery.h"
#include "platform/dispatch/clock.h"
#include "platform/foundation/device_profile.h"
#include "platform/ui/application.h"
#include "platform/ui/device.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/window.h"

namespace camerascreentest {

class CameraScreen : public ::testing::Test {
protected:
    CameraScreen() {
        foundation::setDeviceProfile("pro");
        capture::resetDevices();
        quorin::MainSettings::defaultSettings = quorin::makeDefaultSettings();
        quorin::MainSettings::runTimeValues.reset();
        ui::Application::shared().reset();
        quorin::registerMainView();
    }
    ~CameraScreen() override {
        clock.drain();
        window.reset();
        ui::Application::shared().reset();
        quorin::MainSettings::defaultSettings = quorin::makeDefaultSettings();
        quorin::MainSettings::runTimeValues.reset();
    }
    // A camera screen at the root of a navigation in a key window.
    std::shared_ptr<quorin::MainView> show() {
        auto screen = std::make_shared<quorin::MainView>();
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

}  // namespace camerascreentest

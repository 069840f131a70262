// A camera screen at the root of a navigation controller in a key window,
// its session stopped (no frames while the clock runs), on the "pro" phone
// with fresh settings and a manual clock.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "app/core/default_settings.h"
#include "app/core/localization_tool.h"
#include "app/core/main_settings.h"
#include "camera_screen/main_view.h"
#include "platform/capture/device_discovery.h"
#include "platform/dispatch/clock.h"
#include "platform/foundation/device_profile.h"
#include "platform/ui/application.h"
#include "platform/ui/device.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/window.h"
#include "tests/support/temp_folder.h"

namespace testcamera {

class ShownCameraScreen : public ::testing::Test {
protected:
    ShownCameraScreen() {
        foundation::setDeviceProfile("pro");
        capture::resetDevices();
        resetSettings();
        ui::Application::shared().reset();
        quorin::registerMainView();
        quorin::LocalizationTool().loadLanguageTable("en");
    }
    ~ShownCameraScreen() override {
        clock.drain();
        window.reset();
        ui::Application::shared().reset();
        resetSettings();
    }
    static void resetSettings() {
        quorin::MainSettings::defaultSettings = quorin::makeDefaultSettings();
        quorin::MainSettings::runTimeValues.reset();
    }

    std::shared_ptr<quorin::MainView> showStill() {
        screen = std::make_shared<quorin::MainView>();
        nav = std::make_shared<ui::NavigationController>(screen);
        window = ui::make<ui::Window>(ui::Screen::main().bounds());
        window->setRootViewController(nav);
        window->makeKeyAndVisible();
        clock.drain();
        clock.advance(ui::ViewController::transitionDuration);
        screen->cameraFeedManager().stopSession();
        screen->cameraFeedManager().sessionQueue().sync([] {});
        return screen;
    }

    testsupport::FreshDataFolder data;
    dispatch::ManualClock clock;
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<ui::NavigationController> nav;
    std::shared_ptr<quorin::MainView> screen;
};

}  // namespace testcamera

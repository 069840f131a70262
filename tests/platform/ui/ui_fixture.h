// Shared test helpers, and a fixture with a key window of 400 x 800 points on
// the manual clock, the application, the device and the animation log reset
// around each test.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/dispatch/clock.h"
#include "platform/foundation/device_profile.h"
#include "platform/ui/animation.h"
#include "platform/ui/application.h"
#include "platform/ui/device.h"
#include "platform/ui/view_controller.h"
#include "platform/ui/window.h"

namespace uitest {

inline void expectNear(ui::Point a, ui::Point b) {
    EXPECT_NEAR(a.x, b.x, 1e-9);
    EXPECT_NEAR(a.y, b.y, 1e-9);
}

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ui::Application::shared().reset();
        ui::Device::current().reset();
        foundation::setDeviceProfile("pro");
        window = ui::make<ui::Window>(ui::Rect{0, 0, 400, 800});
        window->makeKeyAndVisible();
        ui::clearAnimationLog();
    }
    void TearDown() override {
        clock.drain();
        window.reset();
        ui::Application::shared().reset();
    }

    dispatch::ManualClock clock;
    std::shared_ptr<ui::Window> window;
};

// A screen that writes its life cycle into a shared log, tagged with its name.
class LoggingController : public ui::ViewController {
public:
    LoggingController(std::string name, std::vector<std::string>& log) : ui::ViewController(std::move(name)), log_(log) {}
    void viewDidLoad() override { log_.push_back(className() + " didLoad"); }
    void viewWillAppear(bool) override { log_.push_back(className() + " willAppear"); }
    void viewDidAppear(bool) override { log_.push_back(className() + " didAppear"); }
    void viewWillDisappear(bool) override { log_.push_back(className() + " willDisappear"); }
    void viewDidDisappear(bool) override { log_.push_back(className() + " didDisappear"); }

private:
    std::vector<std::string>& log_;
};

}  // namespace uitest

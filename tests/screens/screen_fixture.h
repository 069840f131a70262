// A window the size of the device's screen with a navigation controller,
// fresh settings, English texts and a manual clock: the ground every
// screen test of this folder stands on.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "app/core/default_settings_store.h"
#include "platform/dispatch/clock.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/renderer.h"
#include "platform/ui/window.h"
#include "tests/support/temp_folder.h"

namespace testscreens {

class ScreenTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Pushes `screen` over a plain root, animated, and lets it appear.
    void push(std::shared_ptr<ui::ViewController> screen);
    // Taps a view where it lies in the window, then lets the clock run.
    void tap(const ui::View& view, double seconds = 1);
    // The window drawn at scale 1; written to the folder named by
    // QUORIN_TEST_SCREENSHOTS as `name`.png when that is set.
    imageio::Image screenshot(const std::string& name);

    testsupport::FreshDataFolder data;
    dispatch::ManualClock clock;
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<ui::NavigationController> nav;
};

// The settings record as the next launch reads it back from the saved
// JSON; the record in memory is left as it was.
quorin::DefaultSettingsStore storedSettings();

// The name of the image a view shows, empty without one.
std::string imageName(const ui::View* imageView);

}  // namespace testscreens

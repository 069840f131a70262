// A camera screen at the root of a navigation controller in a key window,
// its session stopped (no frames while the clock runs), on the "pro" phone
// with fresh settings and a manual clock.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <numbers>
#include <optional>
#include <string>

#include "app/core/default_settings.h"
#include "app/core/localization_tool.h"
#include "app/core/main_settings.h"
#include "app/core/work_ledger.h"
#include "camera_screen/main_view.h"
#include "capture/quorin_camera_feed_manager.h"
#include "pickers/ruler_cells.h"
#include "platform/capture/capture_device.h"
#include "platform/capture/device_discovery.h"
#include "platform/dispatch/clock.h"
#include "platform/dispatch/queue.h"
#include "platform/foundation/device_profile.h"
#include "platform/imageio/image_encoding.h"
#include "platform/ui/application.h"
#include "platform/ui/button.h"
#include "platform/ui/device.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/renderer.h"
#include "platform/ui/window.h"
#include "tests/camera_screen/camera_screen_fixture.h"
#include "tests/support/temp_folder.h"

namespace testcamera {

// The capture manager's first line for every photo request it gets.
inline constexpr const char* kRequestLine = "maxBracketedCapturePhotoCount : 5";

// The name of the image a button shows behind its title; empty when none.
inline std::string background(const ui::Button* button) {
    auto image = button ? button->backgroundImage(ui::ControlStates::normal) : std::nullopt;
    return image ? image->name() : "";
}

// How many pixels of `area` (the whole picture when none) differ between two
// pictures of one size by more than `threshold` over the three channels.
inline int pixelsDiffering(const imageio::Image& a, const imageio::Image& b, std::optional<ui::Rect> area = {},
                           double threshold = 0.05) {
    if (a.pixelWidth() != b.pixelWidth() || a.pixelHeight() != b.pixelHeight()) return -1;
    const ui::Rect all{0, 0, double(a.pixelWidth()), double(a.pixelHeight())};
    const ui::Rect r = area ? area->intersection(all).value_or(ui::Rect{}) : all;
    int differing = 0;
    for (int y = int(r.minY()); y < int(r.maxY()); ++y)
        for (int x = int(r.minX()); x < int(r.maxX()); ++x) {
            auto p = a.colorAt(x, y), q = b.colorAt(x, y);
            differing += std::abs(p.red - q.red) + std::abs(p.green - q.green) + std::abs(p.blue - q.blue) > threshold;
        }
    return differing;
}

// How many pixels of `button` as drawn differ from a plain button of its
// size showing only the background image `name`: 0 when it draws just that.
inline int pixelsUnlikeBackground(const ui::Button& button, const char* name) {
    auto plain = ui::make<ui::Button>(button.bounds());
    plain->setBackgroundImage(ui::Image::named(name), ui::ControlStates::normal);
    return pixelsDiffering(ui::render(button, 1), ui::render(*plain, 1), std::nullopt, 0.1);
}

class ShownCameraScreen : public ::testing::Test {
protected:
    ShownCameraScreen() {
        foundation::setDeviceProfile("pro");
        capture::resetDevices();
        resetSettings();
        ui::Application::shared().reset();
        quorin::registerMainView();
        quorin::LocalizationTool().loadLanguageTable("en");
        // The pickers' landscape turn is process-wide: a test that held the
        // phone the other way round leaves it reversed for the next screen.
        quorin::setLandscapeTurn(std::numbers::pi / 2);
        testsupport::markWhatsNewSeen();
        // A take a test left unfinished locks no later test's camera.
        quorin::WorkLedger::shared().resetForLaunch();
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
        settleSetUp();
        clock.advance(ui::ViewController::transitionDuration);
        screen->cameraFeedManager().stopSession();
        settleSetUp();
        return screen;
    }

    // The screen in mode `tag` on the quick 12-megapixel phone (or on
    // `profile`), its session left running with frames delivered on demand,
    // so captures reach the library; the caller settles the session's start.
    void showRunning(int tag, const char* profile = "dual") {
        foundation::setDeviceProfile(profile);
        capture::resetDevices();
        quorin::MainSettings::defaultSettings.quorinModeTag = tag;
        screen = std::make_shared<quorin::MainView>();
        nav = std::make_shared<ui::NavigationController>(screen);
        window = ui::make<ui::Window>(ui::Screen::main().bounds());
        window->setRootViewController(nav);
        window->makeKeyAndVisible();
        screen->cameraFeedManager().session().setFrameDelivery(capture::Session::FrameDelivery::manual);
    }

    quorin::QuorinCameraFeedManager& manager() { return screen->cameraFeedManager(); }
    capture::CaptureDevice& device() { return *manager().videoDeviceInput()->device(); }
    // The set-up's camera choice runs on the session thread and answers on
    // the main queue, sometimes with a second choice (the dual-wide camera,
    // else the dual one): all of it lands before a test starts, however late
    // the session thread runs under load.
    void settleSetUp() { settleQueues(); }

    // Every queue's work and the answers it brings (a camera switch answers
    // from the session queue through the main queue, and a failed choice
    // tries another camera the same way), then `seconds` of the clock,
    // settled the same way.
    void settle(double seconds = 0) {
        settleQueues();
        if (seconds > 0) {
            clock.advance(seconds);
            settleQueues();
        }
    }
    // Until the queues are idle, not a fixed number of round trips to one
    // queue.
    void settleQueues() { settleEveryQueue(clock); }

    // The window drawn at scale 1; kept as "<name>.png" in the folder
    // QUORIN_TEST_SCREENSHOTS names, when it is set.
    imageio::Image screenshot(const std::string& name) {
        window->layoutIfNeeded();
        imageio::Image picture = ui::render(*window, 1);
        keepPicture(picture, name);
        return picture;
    }
    // Any picture kept the same way.
    static void keepPicture(const imageio::Image& picture, const std::string& name) {
        const char* folder = std::getenv("QUORIN_TEST_SCREENSHOTS");
        if (!folder) return;
        std::filesystem::create_directories(folder);
        if (auto png = imageio::pngData(picture))
            if (std::FILE* file = std::fopen((std::filesystem::path(folder) / (name + ".png")).c_str(), "wb")) {
                std::fwrite(png->data(), 1, png->size(), file);
                std::fclose(file);
            }
    }

    testsupport::FreshDataFolder data;
    dispatch::ManualClock clock;
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<ui::NavigationController> nav;
    std::shared_ptr<quorin::MainView> screen;
};

}  // namespace testcamera

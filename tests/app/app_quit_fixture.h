// The real application on a fresh data folder and the manual clock, for
// tests that drive it as a user does, quit it and launch it again on the
// same folder: each run starts from a first launch already past its
// welcome screens, on the pro phone with small camera formats.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include "app/app_delegate.h"
#include "app/core/default_settings.h"
#include "app/core/main_settings.h"
#include "app/core/work_ledger.h"
#include "library/file_recovery.h"
#include "platform/capture/device_discovery.h"
#include "platform/dispatch/clock.h"
#include "platform/dispatch/queue.h"
#include "platform/foundation/device_profile.h"
#include "platform/foundation/user_defaults.h"
#include "platform/photos/photo_library.h"
#include "platform/ui/accessibility.h"
#include "platform/ui/application.h"
#include "platform/ui/device.h"
#include "platform/ui/touch_driver.h"
#include "platform/ui/window.h"
#include "screens/first_run.h"
#include "tests/platform/capture/capture_test_support.h"
#include "tests/support/temp_folder.h"
#include "tests/support/whats_new_seen.h"

namespace apptest {

template <class Case>
class AppQuitTest : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override {
        quorin::MainSettings::defaultSettings = quorin::makeDefaultSettings();
        ui::Application::shared().reset();
        ui::setPreferredLanguages({"en-US"});
        testsupport::markWhatsNewSeen();
        foundation::setDeviceProfile("pro");
        capture::resetDevices();
        capturetest::useSmallFormats();
        foundation::UserDefaults::standard().setBool(quorin::isFirstTimeKey, true);
        quorin::WorkLedger::shared().resetForLaunch();
    }
    void TearDown() override {
        clock.drain();
        EXPECT_TRUE(dispatch::settle(60));
        quorin::WorkLedger::shared().setQuitBoundForTesting(std::nullopt);
        quorin::WorkLedger::shared().resetForLaunch();
        ui::Application::shared().reset();
        delegate.reset();
        photos::PhotoLibrary::shared()->setAuthorizationStatus(photos::AuthorizationStatus::authorized);
        ui::clearPreferredLanguagesOverride();
        quorin::MainSettings::defaultSettings = quorin::makeDefaultSettings();
    }
    quorin::AppDelegate& launchTheApp() {
        delegate = std::make_unique<quorin::AppDelegate>();
        ui::Application::shared().setDelegate(delegate.get());
        EXPECT_TRUE(ui::Application::shared().launch(std::nullopt));
        clock.drain();
        clock.advance(1);
        return *delegate;
    }
    // The next launch on the same data folder, as after a quit.
    quorin::AppDelegate& launchAgain() {
        clock.drain();
        dispatch::settle(60);
        quorin::WorkLedger::shared().setQuitBoundForTesting(std::nullopt);
        quorin::WorkLedger::shared().resetForLaunch();
        ui::Application::shared().reset();
        delegate.reset();
        return launchTheApp();
    }
    // The clock moves a tenth of a second at a time, the queues settled
    // after each step, until `done`; `seconds` of the clock at most.
    bool stepUntilForQuit(const std::function<bool()>& done, double seconds = 120) {
        for (int round = 0; round < int(seconds * 10) && !done(); ++round) {
            clock.advance(0.1);
            dispatch::settle(20);
        }
        return done();
    }
    // Taps the control named `name` as a script does; false when none can be reached.
    bool tapNamedForQuit(const char* name) {
        auto found = ui::reachableViewsNamed(*delegate->window, name);
        if (found.empty()) return false;
        ui::TouchDriver(*delegate->window).tap(found.front().centre);
        return true;
    }

    // What the grid's Recovery button lists now, on the real screen,
    // reached from the camera or from the grid when it shows already.
    std::vector<std::filesystem::path> listedInRecovery() {
        auto shown = [&](const char* name) { return !ui::reachableViewsNamed(*delegate->window, name).empty(); };
        stepUntilForQuit([&] { return shown("galleryButtonView") || shown("fileRecovery"); }, 180);
        if (shown("galleryButtonView")) tapNamedForQuit("galleryButtonView");
        if (!stepUntilForQuit([&] { return shown("fileRecovery"); }, 180) ||
            !tapNamedForQuit("fileRecovery"))
            return {std::filesystem::path("Recovery not reached")};
        quorin::FileRecovery* recovery = nullptr;
        stepUntilForQuit(
            [&] { return (recovery = dynamic_cast<quorin::FileRecovery*>(delegate->navController->topViewController())); },
            180);
        return recovery ? recovery->audioFiles : std::vector<std::filesystem::path>{"Recovery not shown"};
    }

    testsupport::FreshDataFolder data;
    dispatch::ManualClock clock;
    std::unique_ptr<quorin::AppDelegate> delegate;
};

}  // namespace apptest

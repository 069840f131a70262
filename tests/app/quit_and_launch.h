// What the tests of a quit through the real application share: a fresh
// start on the "pro" phone in English with small camera formats and the
// first-run screens seen, and the launch of the application on the manual
// clock (again after a quit, on the same data folder).
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "app/app_delegate.h"
#include "app/core/default_settings.h"
#include "app/core/main_settings.h"
#include "app/core/work_ledger.h"
#include "platform/capture/device_discovery.h"
#include "platform/dispatch/clock.h"
#include "platform/foundation/device_profile.h"
#include "platform/foundation/user_defaults.h"
#include "platform/ui/application.h"
#include "platform/ui/device.h"
#include "screens/first_run.h"
#include "tests/platform/capture/capture_test_support.h"
#include "tests/support/whats_new_seen.h"

namespace testapp {

// Before the first launch of a test.
inline void startFresh() {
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

// The application launched with `delegate`, its first second on `clock`.
inline bool launch(std::unique_ptr<quorin::AppDelegate>& delegate, dispatch::ManualClock& clock) {
    delegate = std::make_unique<quorin::AppDelegate>();
    ui::Application::shared().setDelegate(delegate.get());
    const bool launched = ui::Application::shared().launch(std::nullopt);
    clock.drain();
    clock.advance(1);
    return launched;
}

}  // namespace testapp

// The application launched in-process as a person starts it, for the tests
// that quit it and launch it again on the same data folder, on the manual
// clock: the what's-new card seen, the pro phone with small camera formats,
// English, the camera as the first screen.
#pragma once

#include <functional>
#include <memory>

#include "app/app_delegate.h"
#include "app/core/default_settings.h"
#include "app/core/main_settings.h"
#include "platform/capture/device_discovery.h"
#include "platform/dispatch/clock.h"
#include "platform/dispatch/queue.h"
#include "platform/foundation/device_profile.h"
#include "platform/foundation/user_defaults.h"
#include "platform/ui/application.h"
#include "platform/ui/device.h"
#include "screens/first_run.h"
#include "tests/platform/capture/capture_test_support.h"
#include "tests/support/whats_new_seen.h"

namespace testapp {

// Before a test's first launch.
inline void prepareLaunch() {
    quorin::MainSettings::defaultSettings = quorin::makeDefaultSettings();
    ui::Application::shared().reset();
    ui::setPreferredLanguages({"en-US"});
    testsupport::markWhatsNewSeen();
    foundation::setDeviceProfile("pro");
    capture::resetDevices();
    capturetest::useSmallFormats();
    foundation::UserDefaults::standard().setBool(quorin::isFirstTimeKey, true);
}

// A new delegate launched into `delegate`, its first second run.
inline quorin::AppDelegate& launchApp(std::unique_ptr<quorin::AppDelegate>& delegate, dispatch::ManualClock& clock) {
    delegate = std::make_unique<quorin::AppDelegate>();
    ui::Application::shared().setDelegate(delegate.get());
    EXPECT_TRUE(ui::Application::shared().launch(std::nullopt));
    clock.drain();
    clock.advance(1);
    return *delegate;
}

// The clock moves a tenth of a second at a time, the queues settled after
// each step, until `done`; two minutes of the clock at most.
inline bool stepUntilForQuit(dispatch::ManualClock& clock, const std::function<bool()>& done) {
    for (int round = 0; round < 1200 && !done(); ++round) {
        clock.advance(0.1);
        dispatch::settle(20);
    }
    return done();
}

}  // namespace testapp

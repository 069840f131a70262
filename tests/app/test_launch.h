// What a test launch of the application starts from: fresh settings, the
// English language, the "pro" phone with the camera's small formats, the
// first run and the what's-new card behind it, and a fresh work ledger.
#pragma once

#include "app/core/default_settings.h"
#include "app/core/main_settings.h"
#include "app/core/work_ledger.h"
#include "platform/capture/device_discovery.h"
#include "platform/foundation/device_profile.h"
#include "platform/foundation/user_defaults.h"
#include "platform/ui/application.h"
#include "platform/ui/device.h"
#include "screens/first_run.h"
#include "tests/platform/capture/capture_test_support.h"
#include "tests/support/whats_new_seen.h"

namespace apptest {

inline void prepareTestLaunch() {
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

}  // namespace apptest

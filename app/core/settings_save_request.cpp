#include "app/core/settings_save_request.h"

#include <memory>

#include "app/core/default_settings.h"
#include "platform/dispatch/queue.h"

namespace quorin {

namespace {

// Alive while a save is scheduled. Held by the scheduled work only, so a
// schedule dropped unrun (a test's clock going away) opens the next window.
std::weak_ptr<int> scheduledSave;

}  // namespace

void requestSettingsSave() {
    if (!scheduledSave.expired()) return;
    auto token = std::make_shared<int>(0);
    scheduledSave = token;
    dispatch::Queue::main().asyncAfter(settingsSaveWindow, [token] {
        scheduledSave.reset();
        saveSettings();
    });
}

}  // namespace quorin

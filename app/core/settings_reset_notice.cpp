/*
 * Keeps at most one pending notice behind a mutex, so the load and the screen may run on different
 * threads. Taking a notice empties the slot, and its message is looked up by the notice's own
 * language code.
 */
#include "app/core/settings_reset_notice.h"

#include <mutex>

#include "app/core/localization_tool.h"

namespace quorin {

namespace {

std::mutex noticeMutex;
std::optional<SettingsResetNotice> pendingNotice;

}  // namespace

void raiseSettingsResetNotice(SettingsResetNotice notice) {
    std::lock_guard lock(noticeMutex);
    pendingNotice = std::move(notice);
}

std::optional<SettingsResetNotice> takeSettingsResetNotice() {
    std::lock_guard lock(noticeMutex);
    auto taken = std::move(pendingNotice);
    // A moved-from optional still counts as holding a value; without this reset the next take
    // would return a second notice.
    pendingNotice.reset();
    return taken;
}

std::string settingsResetMessage(const SettingsResetNotice& notice) {
    return localizedTextIn(notice.languageCode, "settingsResetMessage");
}

}  // namespace quorin

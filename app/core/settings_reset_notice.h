// The notice that the stored settings could not be used and every setting
// went back to its first value: raised by the load, shown once by the camera
// screen.
#pragma once

#include <optional>
#include <string>

namespace quorin {

struct SettingsResetNotice {
    // The interface language the message is written in: the one last used
    // when it survived the loss (the rest of the defaults file read well,
    // or the keychain's copy when the whole file was lost), else English.
    std::string languageCode = "en";
};

// Raises the notice (the load); a later raise replaces an untaken one.
void raiseSettingsResetNotice(SettingsResetNotice notice);
// The raised notice, handed out once; none when nothing was reset.
std::optional<SettingsResetNotice> takeSettingsResetNotice();

// The message of a notice, in the notice's language.
std::string settingsResetMessage(const SettingsResetNotice& notice);

}  // namespace quorin

// A returning user who has seen this version's What's New: a camera screen
// shown now opens without it over the screen.
#pragma once

#include "platform/foundation/bundle.h"
#include "platform/foundation/user_defaults.h"

namespace testsupport {

inline void markWhatsNewSeen() {
    if (auto version = foundation::Bundle::main().infoValue("CFBundleVersion"))
        foundation::UserDefaults::standard().setString("lastWhatsNewAppVersion", *version);
}

}  // namespace testsupport

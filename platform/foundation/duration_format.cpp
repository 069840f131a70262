/*
 * Splits whole seconds by division: 3723 gives 3723 / 3600 = 1, 62 % 60 = 2 and 3723 % 60 = 3, so
 * "01:02:03".
 */
#include "platform/foundation/duration_format.h"

#include <cstdio>

namespace foundation {

std::string positionalDuration(std::int64_t seconds) {
    if (seconds < 0) seconds = 0;
    char text[32];
    std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld", static_cast<long long>(seconds / 3600),
                  static_cast<long long>(seconds / 60 % 60), static_cast<long long>(seconds % 60));
    return text;
}

}  // namespace foundation

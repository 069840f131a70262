/*
 * Cuts a real duration to whole seconds, then splits it: 65.9 becomes 65 and reads "00:01:05".
 */
#include "platform/foundation/duration_text.h"

#include <cmath>
#include <cstdio>

namespace foundation {

std::string positionalDurationText(double seconds) {
    long long whole = 0;
    // Capped before the cast, which is undefined for a double too large for long long.
    if (std::isfinite(seconds) && seconds > 0) whole = seconds >= 1e15 ? 999999999999999LL : (long long)(seconds);
    char text[48];
    std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld", whole / 3600, whole / 60 % 60, whole % 60);
    return text;
}

}  // namespace foundation

// Haptic pattern files (AHAP JSON).
#include <cmath>
#include <string_view>

#include "fuzz/fuzz_target.h"
#include "platform/haptics/haptic_pattern.h"

QUORIN_FUZZ_TARGET(haptic_pattern) {
    quorin::fuzz::scratchFolder();
    auto pattern = haptics::HapticPattern::fromAHAP(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!pattern) {
        (void)haptics::describe(pattern.error());
        return;
    }
    // An accepted pattern has passed every check of the format.
    if (!std::isfinite(pattern->duration()) || pattern->duration() < 0)
        quorin::fuzz::fail("an accepted pattern has no finite duration");
    (void)pattern->hasAudio();
}

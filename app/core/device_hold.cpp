/*
 * Translates device-orientation codes into the stored hold values, and those into the turns a
 * portrait frame needs.
 */
#include "app/core/device_hold.h"

namespace quorin::device_hold {

std::optional<std::int64_t> modeForDeviceOrientation(int code) {
    switch (code) {
        case 1: return portrait;
        case 2: return upsideDown;
        case 3: return landscapeTopLeft;
        case 4: return landscapeTopRight;
        default: return std::nullopt;
    }
}

int portraitFrameQuarterTurns(std::int64_t mode, bool mirrored) {
    int turns = 0;
    switch (mode) {
        case landscapeTopLeft: turns = 3; break;
        case landscapeTopRight: turns = 1; break;
        case upsideDown: turns = 2; break;
        default: break;
    }
    // Mirroring reverses the direction: 3 turns become 1. The remainder brings 4 - 0 back to 0.
    return mirrored ? (4 - turns) % 4 : turns;
}

}  // namespace quorin::device_hold

// The HDR quality tiers: from the device's physical memory to the bracket
// frames' working size and JPEG quality, as the camera screen and the HDR
// settings page apply them while the automatic quality is on.
#pragma once

#include <cstdint>

namespace quorin {

class DefaultSettingsStore;

// Writes the four quality fields of the highest tier `physicalMemory`
// reaches; below the lowest tier they stay as they are. Does not save.
void applyHdrQualityTier(std::uint64_t physicalMemory, DefaultSettingsStore& settings);

}  // namespace quorin

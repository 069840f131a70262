// Device and storage facts the screens show: the marketing name of the
// device model (from its machine identifier) and the size of the storage
// volume that holds the data folder.
//
// The machine identifier and the process environment come from the simulated
// device profile (foundation::deviceProfile), standing in for the kernel's
// system information and the real environment, so tests and the application
// can pose as a given phone.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/foundation/device_profile.h"

namespace quorin {

// The marketing name of the profile in force when it is first read; kept
// for the life of the process. Safe from any thread.
const std::string& deviceModelName();

// The name of a machine identifier: the table's name for a known one
// ("iPhone16,2" -> "iPhone 15 Pro Max"); for a simulator ("i386", "x86_64",
// "arm64") "Simulator " and the name of the environment's
// SIMULATOR_MODEL_IDENTIFIER (or "iOS" without one); else the identifier
// itself. The environment is the device profile's.
std::string modelNameForIdentifier(const std::string& identifier);

// The name a given profile has: its machine identifier (NUL bytes skipped,
// as when read from a fixed-size field) through the rules above, with the
// profile's environment.
std::string modelNameForDevice(const foundation::DeviceProfile& profile);

// Byte counts of the volume that holds `folder` (the data folder by default):
// its total size, none when it cannot be read; the space available to the
// application, 0 when it cannot be read.
std::optional<std::int64_t> totalDiskSpace(const std::filesystem::path& folder);
std::optional<std::int64_t> totalDiskSpace();
std::int64_t availableDiskSpace(const std::filesystem::path& folder);
std::int64_t availableDiskSpace();

}  // namespace quorin

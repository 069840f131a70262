// File names by the millisecond: recordings are named by the time they
// started, in milliseconds since 1970. Two recordings in one millisecond
// take the next free ones, so an earlier file is never replaced.
#pragma once

#include <filesystem>
#include <string_view>

namespace quorin {

// `folder`/<ms><extension> for the first millisecond from now whose file
// does not exist yet. `extension` includes the dot.
std::filesystem::path nextFreeTimestampedFile(const std::filesystem::path& folder, std::string_view extension);

}  // namespace quorin

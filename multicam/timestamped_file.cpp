/*
 * Names a file by the current time in milliseconds and counts up while that name is taken.
 */
#include "multicam/timestamped_file.h"

#include <cstdint>
#include <string>

#include "platform/dispatch/clock.h"

namespace quorin {

std::filesystem::path nextFreeTimestampedFile(const std::filesystem::path& folder, std::string_view extension) {
    auto milliseconds = static_cast<std::int64_t>(dispatch::date() * 1000.0);
    const std::string ext(extension);
    auto url = folder / (std::to_string(milliseconds) + ext);
    // With an error code, exists() returns false on failure instead of throwing, which ends the
    // loop.
    std::error_code ec;
    while (std::filesystem::exists(url, ec)) url = folder / (std::to_string(++milliseconds) + ext);
    return url;
}

}  // namespace quorin

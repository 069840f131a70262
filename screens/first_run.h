// The user-defaults flag that ends the first run. Only the first-run pager
// writes it; start-up reads it to choose the first screen.
#pragma once

namespace quorin {

inline constexpr const char* isFirstTimeKey = "isFirstTime";

}  // namespace quorin

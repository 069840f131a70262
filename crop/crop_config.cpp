/*
 * Turns the stored whole-number ratios into named entries for both orientations.
 */
#include "crop/crop_config.h"

namespace quorin {

std::vector<RatioItem> Config::customRatioEntries() const {
    std::vector<RatioItem> entries;
    for (const auto& [w, h] : customRatios) {
        // {16, 9} gives "16:9" with 1.778 and "9:16" with 0.5625; without the casts, integer
        // division would give 1 and 0.
        entries.push_back({std::to_string(w) + ":" + std::to_string(h), double(w) / double(h),
                           std::to_string(h) + ":" + std::to_string(w), double(h) / double(w)});
    }
    return entries;
}

}  // namespace quorin

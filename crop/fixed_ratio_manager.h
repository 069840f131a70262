// The fixed ratios the ratio button offers: the picture's own ratio, the
// square, six presets and the configuration's custom ratios, without
// duplicates, the first two in place and the rest ordered by the second
// number of the name the sheet shows. Built afresh for each press.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "crop/crop_config.h"

namespace quorin {

// Which form of the ratios the sheet shows.
enum class RatioType { horizontal, vertical };

// Sort keys of a name "a:b": b (horizontal) or a (vertical) read as a
// decimal integer; 0 for anything else.
std::int64_t horizontalSortKey(const std::string& name);
std::int64_t verticalSortKey(const std::string& name);

class FixedRatioManager {
public:
    FixedRatioManager(RatioType type, RatioOptions options, const std::vector<RatioItem>& customEntries,
                      double originalRatio);

    std::vector<RatioItem> ratios;
    RatioOptions ratioOptions = RatioOptions::all();  // kept, not consulted
    std::vector<RatioItem> customRatios;              // kept empty, not consulted
    RatioType type;
    double originalRatioH;

    void appendPresetRatios();
    void appendCustomRatios(const std::vector<RatioItem>& entries);
    void sortRatios(RatioType type);

private:
    // Adds the entry unless its nameH or nameV is listed already.
    void appendUnlisted(const RatioItem& entry);
};

}  // namespace quorin

// Decibels to meter levels: a table of 300 amplitudes from 0 dB down to
// -60 dB, read in steps of 4 entries per whole decibel.
#pragma once

#include <vector>

namespace quorin {

struct MeterTable {
    MeterTable();

    // 0 below -60 dB and for a power that is not a number, 1 at 0 dB and
    // above, else the entry at the truncated power times the truncated
    // scale factor (-4): display only, so the coarser steps stay.
    float valueForPower(float power) const;

    float min_dB = -60.0f;
    float max_dB = 0.0f;
    int tableSize = 300;
    float scaleFactor;
    std::vector<float> meterTable;
};

}  // namespace quorin

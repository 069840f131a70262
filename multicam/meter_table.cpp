/*
 * Fills a decibel-to-level table once, then answers each reading by index.
 */
#include "multicam/meter_table.h"

#include <cmath>

namespace quorin {

MeterTable::MeterTable() {
    const float dbResolution = min_dB / float(tableSize - 1);
    scaleFactor = 1.0f / dbResolution;
    meterTable.resize(static_cast<std::size_t>(tableSize));
    for (int i = 0; i < tableSize; ++i) {
        const float decibels = float(i) * dbResolution;
        const float amplitude = std::pow(10.0f, 0.05f * decibels);
        // Rescales so that amplitude 0.001 (-60 dB) gives 0 and amplitude 1 (0 dB) gives 1.
        meterTable[static_cast<std::size_t>(i)] = (amplitude - 0.001f) * 1.001001f;
    }
}

float MeterTable::valueForPower(float power) const {
    if (std::isnan(power) || power < min_dB) return 0.0f;
    if (power >= 0.0f) return 1.0f;
    // A power of -10.7 becomes -10 * -4 = 40, and entry 40 holds about 0.4.
    const int index = static_cast<int>(std::trunc(power)) * static_cast<int>(std::trunc(scaleFactor));
    if (index < 0 || index >= tableSize) return 0.0f;
    return meterTable[static_cast<std::size_t>(index)];
}

}  // namespace quorin

// Durations as a clock reads them: hours, minutes and seconds, each two
// digits, zero-padded ("00:01:05"), the way the record timers and the
// library's movie badges show them. Fractions of a second are dropped; a
// negative or non-finite duration reads as zero.
#pragma once

#include <string>

namespace foundation {

std::string positionalDurationText(double seconds);

}  // namespace foundation

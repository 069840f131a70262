// Durations as clock texts: hours, minutes and seconds, each two digits at
// least, joined by colons ("00:00:07", "01:02:03", "100:00:00"). Record
// clocks and media lengths share it.
#pragma once

#include <cstdint>
#include <string>

namespace foundation {

// Whole seconds as "HH:MM:SS"; a negative count reads as zero.
std::string positionalDuration(std::int64_t seconds);

}  // namespace foundation

// The white-balance presets of the preset strip, raw values 0 to 6.
#pragma once

#include <optional>

namespace quorin {

// `automatic` is the preset the strip calls auto.
enum class WbType { automatic = 0, sunny = 1, cloudy = 2, tungsten = 3, shade = 4, flash = 5, custom = 6 };

// None outside 0 ... 6.
std::optional<WbType> wbTypeFromRaw(int raw);
// The strip's icon for the preset ("wbAuto", "wbSunny", ...).
const char* wbTypeImageName(WbType type);
// The fixed temperature in kelvin the preset stands for; none for the
// automatic balance and for custom, which keeps the device's temperature.
std::optional<float> wbTypeTemperature(WbType type);

}  // namespace quorin

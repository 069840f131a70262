/*
 * Turns the preset strip's raw numbers into WbType values, and each value into an icon name and,
 * for the five fixed presets, a colour temperature.
 */
#include "pickers/wb_type.h"

namespace quorin {

std::optional<WbType> wbTypeFromRaw(int raw) {
    // The range test has to come before the cast: a raw 7 would otherwise become a WbType that no
    // case below matches.
    if (raw < 0 || raw > 6) return std::nullopt;
    return static_cast<WbType>(raw);
}

const char* wbTypeImageName(WbType type) {
    switch (type) {
        case WbType::automatic: return "wbAuto";
        case WbType::sunny: return "wbSunny";
        case WbType::cloudy: return "wbCloudy";
        case WbType::tungsten: return "wbTungsten";
        case WbType::shade: return "wbShade";
        case WbType::flash: return "wbFlash";
        case WbType::custom: return "wbCustom";
    }
    return "wbAuto";
}

std::optional<float> wbTypeTemperature(WbType type) {
    switch (type) {
        case WbType::sunny: return 5200.0f;
        case WbType::cloudy: return 6000.0f;
        case WbType::tungsten: return 3000.0f;
        case WbType::shade: return 7500.0f;
        case WbType::flash: return 4000.0f;
        case WbType::automatic:
        case WbType::custom: return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace quorin

// White balance: the conversion between a light's colour temperature and
// tint and the sensor gains that make a grey surface under that light grey.
//
// Lights are modelled on the Planckian locus (a black body at the given
// temperature, in CIE 1960 UCS), moved off it by the tint; the sensor's
// native space is linear RGB with wide (ITU-R BT.2020) primaries, so even
// warm, green-tinted lights stay inside it, seen through channels of unequal
// sensitivity (green the strongest). Gains are normalised so the smallest is
// 1, as a camera's white-balance gains are.
#pragma once

#include <array>

#include "platform/capture/capture_types.h"

namespace capture {

inline constexpr float kMinimumTemperature = 1000;
inline constexpr float kMaximumTemperature = 15000;

// Linear sensor RGB of a white surface under the light, scaled so that its
// largest component is 1.
std::array<float, 3> illuminantColor(TemperatureAndTint light);

WhiteBalanceGains gainsForTemperatureAndTint(TemperatureAndTint light);
// The light that the gains neutralise; temperatures are clamped to the
// model's range.
TemperatureAndTint temperatureAndTintForGains(WhiteBalanceGains gains);

}  // namespace capture

#include "filters/core/color_filters.h"

#include <cmath>

namespace quorin {

float HueFilter::radiansFromDegrees(float degrees) {
    // Single precision throughout, the multiplication first; the factor is
    // the float just below pi.
    float turned = std::fmod(degrees, 360.0f);
    float scaled = turned * 3.1415925f;
    return scaled / 180.0f;
}

void HueFilter::willRender() { _hue = radiansFromDegrees(hue); }

float WhiteBalanceFilter::kernelTemperature(float kelvin) {
    const float k = kelvin < 5000.0f ? 0.0004f : 0.00006f;  // NaN takes the second
    float offset = kelvin - 5000.0f;
    return offset * k;
}

float WhiteBalanceFilter::kernelTint(float tint) { return tint / 100.0f; }

void WhiteBalanceFilter::willRender() {
    _temperature = kernelTemperature(temperature);
    _tint = kernelTint(tint);
}

}  // namespace quorin

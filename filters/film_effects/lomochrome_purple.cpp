#include <charconv>
#include <cmath>

#include "filters/film_effects/film_stocks.h"
#include "platform/foundation/console.h"

namespace quorin {

namespace {

// The shortest text that reads back as the same float, with at least one
// decimal ("0.0", "1.7453291").
std::string floatText(float value) {
    char text[64];
    auto end = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed).ptr;
    std::string out(text, end);
    if (out.find('.') == std::string::npos && std::isfinite(value)) out += ".0";
    return out;
}

}  // namespace

float LomochromePurple::hueAngle(float intensity) {
    // Single precision throughout, each step rounded in this order (this
    // code is compiled without contraction into fused multiply-adds).
    float degrees = intensity * 100.0f;
    float wrapped = degrees - 360.0f * std::trunc(degrees / 360.0f);
    // The largest float below pi, as the angle has always been computed.
    return wrapped * 3.1415925f / 180.0f;
}

void LomochromePurple::willRender() {
    float hue = hueAngle(renderValues().intensity);
    hue_ = hue;
    hueWritten_ = true;
    foundation::debug("_hue : " + floatText(hue));
}

gpu::TextureRef LomochromePurple::renderTexture(const gpu::TextureRef& input) {
    hueWritten_ = false;
    auto output = LookFilter::renderTexture(input);
    // A prepared render whose output texture could not be made stops before
    // its frame textures; the hue is still worked out and told.
    if (!hueWritten_ && isPrepared() && input) willRender();
    return output;
}

}  // namespace quorin

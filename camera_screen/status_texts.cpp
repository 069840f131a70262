/*
 * Builds the strip's strings from a shutter duration and the live readouts. Nothing is cached, so
 * each call reads the values as they are then.
 */
#include "camera_screen/status_texts.h"

#include <cmath>

namespace quorin {

std::optional<std::string> shutterSpeedText(pix::MediaTime duration) {
    if (duration.timescale == 0) return std::nullopt;
    const float seconds = static_cast<float>(duration.value) / static_cast<float>(duration.timescale);
    if (!std::isfinite(seconds) || !(seconds > 0)) return std::nullopt;
    // A duration of 0.004 s gives "1/250". The denominator is rounded to a whole number, so 0.6 s
    // (1.67) reads "1/2", while 0.995 s is already past the limit and reads "0.9950".
    if (seconds > 0.99f) {
        char text[64];
        std::snprintf(text, sizeof text, "%.4f", static_cast<double>(seconds));
        return std::string(text);
    }
    return "1/" + std::to_string(std::lround(1.0f / seconds));
}

std::string cameraStateLineText(const RunTimeValues& values) {
    return "F:" + values.shutterText.get() + "   ETO:" + values.exposureOffsetText.get() +
           "   EB:" + values.exposureBiasText.get() + "   ISO:" + values.isoText.get() +
           "   WB:" + values.whiteBalanceText.get();
}

std::string statusLineText(const RunTimeValues& values, const std::string& criticalText,
                           const std::string& thermalLabel) {
    const std::string thermal = values.thermalStateText.get();
    // The empty test comes first because find() reports an empty string as present in any text.
    if (!criticalText.empty() && thermal.find(criticalText) != std::string::npos) return thermalLabel + " :" + thermal;
    return values.resolutionText.get() + " " + values.diskSpaceText.get() + "  " + values.frameRateText.get() +
           "FPS TS:" + thermal;
}

}  // namespace quorin

/*
 * Switches a camera to a format that can run at the asked rate while keeping its present picture
 * size. The lock is taken first and held through the search and the switch; each exit after that
 * gives it back, so a return added in between needs its own unlock.
 */
#include "multicam/frame_rate_format.h"

#include "platform/foundation/console.h"

namespace quorin {

namespace {

std::string dimensionsText(const capture::Dimensions& d) {
    return std::to_string(d.width) + "x" + std::to_string(d.height);
}

}  // namespace

bool selectFrameRateFormat(capture::CaptureDevice& device, int rate, bool logDimensions) {
    if (auto error = device.lockForConfiguration()) {
        foundation::error("Error for camera lockForConfiguration: " + error->text());
        return false;
    }
    const auto active = device.activeFormat();
    // Without an active format, the size to match is a default-made Dimensions.
    const auto activeDimensions = active ? active->dimensions : capture::Dimensions{};
    if (logDimensions) foundation::debug("dimensions : " + dimensionsText(activeDimensions));
    for (const auto& format : device.formats()) {
        if (!(format->dimensions == activeDimensions)) continue;
        if (logDimensions) foundation::debug("dimensions : " + dimensionsText(format->dimensions));
        for (const auto& range : format->videoSupportedFrameRateRanges) {
            if (!range.contains(rate)) continue;
            if (logDimensions) foundation::debug("format back: " + format->text());
            (void)device.setActiveFormat(format);
            // A frame lasts 1/rate seconds, at rate 30 a thirtieth. Setting it as both shortest
            // and longest duration pins the rate.
            const auto period = pix::MediaTime::make(1, rate);
            (void)device.setActiveVideoMinFrameDuration(period);
            (void)device.setActiveVideoMaxFrameDuration(period);
            device.unlockForConfiguration();
            return true;
        }
    }
    foundation::warning("Can not find valid format for camera frame rate " + std::to_string(rate));
    device.unlockForConfiguration();
    return false;
}

}  // namespace quorin

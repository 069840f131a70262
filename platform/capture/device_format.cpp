/*
 * Works out frame durations, support checks and a diagnostic line from a format's plain fields,
 * without changing the format or keeping state.
 */
#include "platform/capture/device_format.h"

#include <algorithm>
#include <cstdio>

namespace capture {

pix::MediaTime FrameRateRange::minFrameDuration() const {
    // Rate and duration are inverse, so the highest rate gives the shortest frame: 30 fps becomes
    // 33333333 at a timescale of 1000000000.
    return pix::MediaTime::makeWithSeconds(1.0 / maxFrameRate, 1000000000);
}

pix::MediaTime FrameRateRange::maxFrameDuration() const {
    return pix::MediaTime::makeWithSeconds(1.0 / minFrameRate, 1000000000);
}

double DeviceFormat::maxFrameRate() const {
    // Relies on the fastest range being listed last: 1-30 followed by 1-60 gives 60.
    return videoSupportedFrameRateRanges.empty() ? 0 : videoSupportedFrameRateRanges.back().maxFrameRate;
}

bool DeviceFormat::isVideoStabilizationModeSupported(VideoStabilizationMode mode) const {
    // Off counts as supported even when the format's list leaves it out.
    if (mode == VideoStabilizationMode::off) return true;
    return std::find(supportedStabilizationModes.begin(), supportedStabilizationModes.end(), mode) !=
           supportedStabilizationModes.end();
}

std::string DeviceFormat::text() const {
    std::string ranges;
    for (const auto& r : videoSupportedFrameRateRanges) {
        char buf[48];
        std::snprintf(buf, sizeof buf, "%s%g-%g fps", ranges.empty() ? "" : ", ", r.minFrameRate, r.maxFrameRate);
        ranges += buf;
    }
    char buf[256];
    // A long list of ranges is cut to fit the buffer, not written past it.
    std::snprintf(buf, sizeof buf, "<DeviceFormat '%s' %dx%d, { %s }, ISO %g-%g, zoom %g%s>",
                  pix::formatName(mediaSubType).c_str(), dimensions.width, dimensions.height, ranges.c_str(), minISO,
                  maxISO, videoMaxZoomFactor, isVideoHDRSupported ? ", HDR" : "");
    return buf;
}

}  // namespace capture

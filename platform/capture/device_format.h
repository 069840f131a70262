// Device formats: one way a camera can run (video size and pixel format,
// frame-rate ranges, ISO and exposure limits, zoom, still sizes, depth).
// A device lists its formats in a fixed order, smallest size first; formats
// are shared and compared by identity.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/capture/capture_types.h"
#include "platform/pix/media_time.h"
#include "platform/pix/pixel_format.h"

namespace capture {

struct FrameRateRange {
    double minFrameRate = 1;
    double maxFrameRate = 30;
    pix::MediaTime minFrameDuration() const;  // 1 / maxFrameRate
    pix::MediaTime maxFrameDuration() const;  // 1 / minFrameRate
    bool contains(double rate) const { return rate >= minFrameRate && rate <= maxFrameRate; }
};

struct DepthDataFormat {
    pix::PixelFormat type = pix::PixelFormat::disparityFloat16;
    Dimensions dimensions;
};

struct DeviceFormat {
    pix::PixelFormat mediaSubType = pix::PixelFormat::yuv420Video;
    Dimensions dimensions;
    std::vector<FrameRateRange> videoSupportedFrameRateRanges;
    float minISO = 32;
    float maxISO = 3072;
    pix::MediaTime minExposureDuration = pix::MediaTime::make(14, 1000000);
    pix::MediaTime maxExposureDuration = pix::MediaTime::make(1, 1);
    double videoMaxZoomFactor = 15;
    // Still sizes the photo output may be asked for with this format.
    std::vector<Dimensions> supportedMaxPhotoDimensions;
    float videoFieldOfView = 69.4f;  // degrees, horizontal
    bool isVideoHDRSupported = false;
    std::vector<VideoStabilizationMode> supportedStabilizationModes;
    std::vector<DepthDataFormat> supportedDepthDataFormats;
    bool isMultiCamSupported = true;

    // The highest frame rate of the last range (0 when the format has none).
    double maxFrameRate() const;
    bool isVideoStabilizationModeSupported(VideoStabilizationMode mode) const;
    // "<DeviceFormat '420v' 1920x1080, { 1- 30 fps}, ISO 32-3072, zoom 15>", for diagnostics.
    std::string text() const;
};

using DeviceFormatRef = std::shared_ptr<const DeviceFormat>;

}  // namespace capture

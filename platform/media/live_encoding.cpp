/*
 * Estimates whether a software encoder keeps pace with a live recording by dividing a fixed pixel
 * throughput per codec by the frame's area, an estimate that both the codec choice and the console
 * report rely on.
 */
#include "platform/media/live_encoding.h"

#include <cmath>
#include <cstdio>

namespace media {

namespace {

// Pixels per second at the real-time preset on the build machine (8 cores):
// x265 about 17 frames per second at 3840 x 2160, x264 about 37.
constexpr double kHEVCPixelsPerSecond = 140e6;
constexpr double kH264PixelsPerSecond = 300e6;

}  // namespace

std::optional<double> realTimeEncodingRate(VideoCodec codec, int width, int height) {
    if (width <= 0 || height <= 0) return std::nullopt;
    const double pixels = double(width) * height;
    switch (codec) {
    case VideoCodec::h264: return kH264PixelsPerSecond / pixels;
    case VideoCodec::hevc:
    case VideoCodec::hevcWithAlpha: return kHEVCPixelsPerSecond / pixels;
    default: return std::nullopt;
    }
}

VideoCodec liveRecordingCodec(int width, int height, double frameRate) {
    if (double(width) * height <= 1920.0 * 1080) return VideoCodec::h264;
    // At 2560 x 1440 the estimate is 140e6 / 3686400, about 37.98, so 30 fps gets HEVC and 60 fps
    // falls back to H.264.
    auto hevc = realTimeEncodingRate(VideoCodec::hevc, width, height);
    return hevc && *hevc >= frameRate ? VideoCodec::hevc : VideoCodec::h264;
}

std::string liveCodecReport(VideoCodec codec, int width, int height, double frameRate) {
    char line[160];
    std::snprintf(line, sizeof line, "Live recording codec: %s %dx%d at %.0f fps", codecName(codec).c_str(), width,
                  height, frameRate);
    std::string report = line;
    if (auto rate = realTimeEncodingRate(codec, width, height); rate && *rate < frameRate) {
        // Rounded down because %.0f alone would print 37.98 as 38, a rate the encoder does not
        // reach.
        std::snprintf(line, sizeof line, " (keeps up with %.0f fps: later frames are dropped)", std::floor(*rate));
        report += line;
    }
    return report;
}

}  // namespace media

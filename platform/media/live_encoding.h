// What this machine's encoders sustain for live recordings (the writer's
// real-time preset, every core): the codec a live recording of a given size
// and rate is recommended, and the rate a codec chosen by the user can keep.
//
// The capacities are pixels per second of the software encoders measured on
// the build machine (bench/capture_manager runs the encoder alone beside the
// live path and prints the same figures); a phone's hardware encoder would
// answer here instead.
#pragma once

#include <optional>
#include <string>

#include "platform/media/output_settings.h"

namespace media {

// Frames per second the live encoder for `codec` keeps up with at that size;
// none for codecs that are not encoded in real time (ProRes, JPEG).
std::optional<double> realTimeEncodingRate(VideoCodec codec, int width, int height);

// HEVC above 1920 x 1080 where its encoder keeps up with `frameRate`, else
// H.264 (which does at every size the cameras make).
VideoCodec liveRecordingCodec(int width, int height, double frameRate);

// The console's account of a live recording's codec: which one, at what
// size and rate, and the rate it keeps up with when that is lower.
std::string liveCodecReport(VideoCodec codec, int width, int height, double frameRate);

}  // namespace media

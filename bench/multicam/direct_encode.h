// The floor the dual-video pipeline is held against: the same frames
// encoded straight through libavcodec (BGRA to 4:2:0 with libswscale, H.264
// with the writer's settings), no muxing, no capture, no mixing.
#pragma once

#include <vector>

#include "platform/media/output_settings.h"
#include "platform/pix/pixel_buffer.h"

namespace benchmulticam {

// Encodes each stream's frames, the streams side by side on their own
// threads as the writers run; returns the packets made.
int encodeStreams(const std::vector<std::vector<pix::PixelBufferRef>>& streams, const media::VideoSettings& settings);

}  // namespace benchmulticam

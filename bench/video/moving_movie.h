// A movie the video benchmarks share: 1080p H.264 frames with detail the
// encoder has to keep (diagonal bands and a checker pattern that move with
// the frame number), written once per process.
#pragma once

#include <filesystem>

#include "platform/pix/pixel_buffer.h"

namespace benchvideo {

pix::PixelBufferRef movingFrame(int w, int h, int index);
// `frames` frames of 1920 x 1080 at 30 a second into `file`; empty on failure.
std::filesystem::path writeMovingMovie(const std::filesystem::path& file, int frames);

// `seconds` of a quiet tone, mono AAC at 44.1 kHz, into `file`; empty on failure.
std::filesystem::path writeTone(const std::filesystem::path& file, double seconds);

}  // namespace benchvideo

// The floor the edit screen's export is held against: FFmpeg's own decode
// and encode of the same clip, straight through its libraries as its command
// line runs them (the decoder and the encoder on FFmpeg's own thread counts
// for the usable cores), with the export's encoder settings, into a
// QuickTime movie. No filtering, no composition, no sound.
#pragma once

#include <filesystem>

#include "platform/media/encoder_choice.h"

namespace benchexport {

// Encodes every picture of `source` again into `target` (which is replaced)
// as H.264 at `rate`, no B-frames, a key frame each second; the pictures
// written, 0 when any step failed.
int reencodeWithFFmpeg(const std::filesystem::path& source, const std::filesystem::path& target,
                       media::EncoderRate rate);

}  // namespace benchexport

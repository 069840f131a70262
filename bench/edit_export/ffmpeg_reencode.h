// The floor the edit screen's export is held against: FFmpeg's own decode
// and encode of the same clip, straight through its libraries as its command
// line runs them (the decoder and the encoder on FFmpeg's own thread counts
// for the usable cores), with the export's encoder settings, into a
// QuickTime movie. No filtering, no composition, no sound.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

#include "platform/media/encoder_choice.h"
#include "platform/media/yuv_conversion.h"

namespace benchexport {

// Encodes every picture of `source` again into `target` (which is replaced)
// as H.264 at `rate`, no B-frames, a key frame each second; the pictures
// written, 0 when any step failed.
int reencodeWithFFmpeg(const std::filesystem::path& source, const std::filesystem::path& target,
                       media::EncoderRate rate);

// Pictures kept exactly as given, 8-bit planar 4:2:0 without compression, in
// a NUT file that FFmpeg's reading gives back unchanged: what an encoder was
// handed, for FFmpeg to encode the same pictures.
class RawPictures {
public:
    // None when the file cannot be made.
    static std::unique_ptr<RawPictures> create(const std::filesystem::path& target, int width, int height, int fps);
    ~RawPictures();
    RawPictures(const RawPictures&) = delete;
    RawPictures& operator=(const RawPictures&) = delete;

    // The next picture's planes (video range, BT.709), written by add().
    const media::YUV420Planes& planes() const { return planes_; }
    bool add();
    // Completes the file; false when any picture could not be written.
    bool finish();

private:
    RawPictures() = default;
    struct Muxer;
    std::unique_ptr<Muxer> muxer_;
    std::vector<std::uint8_t> picture_;
    media::YUV420Planes planes_;
    std::int64_t written_ = 0;
    bool ok_ = true;
};

}  // namespace benchexport

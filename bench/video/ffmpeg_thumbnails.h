// Thumbnails straight from FFmpeg, as the peer the timeline's thumbnail
// batch is measured against: the movie opened once, then for each time a
// seek to the key frame at or before it, decoding up to the first picture
// inside the tolerance, and one scale-and-convert into a BGRA picture that
// fits the maximum size.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "platform/pix/pixel_buffer.h"

class FfmpegThumbnails {
public:
    // `threads`: the decoder's thread count. Check ok() before use.
    FfmpegThumbnails(const std::filesystem::path& movie, int threads);
    ~FfmpegThumbnails();
    FfmpegThumbnails(const FfmpegThumbnails&) = delete;
    FfmpegThumbnails& operator=(const FfmpegThumbnails&) = delete;

    bool ok() const { return error_.empty(); }
    const std::string& error() const { return error_; }
    // The picture for `seconds`, no earlier than `seconds - toleranceBefore`;
    // none on a failure.
    pix::PixelBufferRef picture(double seconds, double toleranceBefore, int maxWidth, int maxHeight);

private:
    struct Decoder;
    std::unique_ptr<Decoder> decoder_;
    std::string error_;
};

// FFmpeg's lut3d filter over BGRA frames, as the peer the pure-lookup looks
// are measured against: one filter graph (buffer -> lut3d -> buffersink)
// with a given number of slice threads, tetrahedral interpolation.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "platform/pix/pixel_buffer.h"

class FfmpegLut3d {
public:
    // `cube` is a .cube file. Check ok() before use; error() says why not.
    FfmpegLut3d(const std::filesystem::path& cube, int width, int height, int threads);
    ~FfmpegLut3d();
    FfmpegLut3d(const FfmpegLut3d&) = delete;
    FfmpegLut3d& operator=(const FfmpegLut3d&) = delete;

    bool ok() const { return error_.empty(); }
    const std::string& error() const { return error_; }
    // Copies the frame to filter (BGRA, the size given), once.
    bool load(const pix::PixelBuffer& frame);
    // Filters the loaded frame; with `output`, copies the result there.
    bool run(pix::PixelBuffer* output = nullptr);

private:
    struct Graph;
    std::unique_ptr<Graph> graph_;
    std::string error_;
};

// One run of the movie generator: the settings and prepared images it was
// started with, its writer, the frame loop's position and the completion,
// which it calls once. Private to the generator's sources.
#pragma once

#include <atomic>
#include <filesystem>
#include <vector>

#include "platform/media/asset_writer.h"
#include "video/movie_frame.h"
#include "video/video_generator.h"

namespace quorin {

struct VideoGenerator::Run {
    VideoGeneratorSettings settings;
    MovieProgress progress;
    MovieCompletion completion;

    std::vector<imageio::Image> images;
    std::vector<double> frameTimes;  // seconds
    std::vector<std::filesystem::path> audioURLs;
    std::vector<double> audioDurations;
    double duration = 0;
    VideoGeneratorType type = VideoGeneratorType::single;
    MovieFrameSize frame;

    std::filesystem::path scratch;
    media::AssetWriterRef writer;
    media::AssetWriterInputRef input;
    std::shared_ptr<media::PixelBufferAdaptor> adaptor;
    // The frame loop runs on one queue only.
    std::size_t nextFrame = 0;
    bool framesEnded = false;

    // Hands the result to the completion on the main queue; later calls are dropped.
    void complete(MovieResult result);
    void fail(MovieFailure failure) { complete(foundation::unexpected(std::move(failure))); }

private:
    std::atomic<bool> completed{false};
};

}  // namespace quorin

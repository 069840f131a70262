// One run of the movie generator: the settings and prepared images it was
// started with, its writer, the frame loop's position and the completion,
// which it calls once. Private to the generator's sources.
#pragma once

#include <atomic>
#include <filesystem>
#include <vector>

#include "platform/media/asset.h"
#include "platform/media/asset_writer.h"
#include "platform/media/file_type.h"
#include "video/movie_frame.h"
#include "video/video_generator.h"

namespace quorin {

// A completion that runs once, on the main queue: later results are dropped.
class OnceCompletion {
public:
    explicit OnceCompletion(MovieCompletion completion) : completion_(std::move(completion)) {}
    OnceCompletion(const OnceCompletion&) = delete;
    OnceCompletion& operator=(const OnceCompletion&) = delete;

    void complete(MovieResult result);
    void reportFailure(MovieFailure failure) { complete(foundation::unexpected(std::move(failure))); }

private:
    MovieCompletion completion_;
    std::atomic<bool> completed_{false};
};

struct ExportRequest {
    ExportRequest(media::AssetRef asset, std::optional<std::string> presetOverride, std::filesystem::path output)
        : asset(std::move(asset)), presetOverride(std::move(presetOverride)), output(std::move(output)) {}
    media::AssetRef asset;
    std::optional<std::string> presetOverride;
    std::filesystem::path output;
    media::FileType fileType = media::FileType::mpeg4;
    bool optimizeForNetworkUse = false;
    std::optional<media::MediaTimeRange> timeRange;
};

// Exports into `output` and ends `done` with it, or with the export's
// failure (code 3 when there is no session for the preset, or a failed
// export without an error). `afterwards` runs when the export has ended.
void exportMovie(const ExportRequest& request, const std::shared_ptr<OnceCompletion>& done,
                 std::function<void()> afterwards = {});

struct VideoGenerator::Run : OnceCompletion {
    explicit Run(MovieCompletion completion) : OnceCompletion(std::move(completion)) {}
    VideoGeneratorSettings settings;
    MovieProgress progress;

    std::vector<imageio::Image> images;
    std::vector<double> frameTimes;  // seconds
    // Where the last picture's showing ends (seconds): the movie lasts at least this long.
    double picturesEnd = 0;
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
    pix::PixelBufferRef lastFrame;  // the buffer appended last
    bool framesEnded = false;
};

}  // namespace quorin

// The movie generator: still images and optional sound files into an
// MPEG-4 movie (H.264, plus AAC when there is sound). One shared instance;
// callers adjust the class-level settings, then start a run. The settings
// are copied when a run starts, so a change reaches the next run only.
//
// A run prepares the images and the sound durations on the "generate" queue,
// writes a silent scratch movie (Documents/"test.m4v") frame by frame on
// "mediaInputQueue", then either moves it to `movieOutputURL` or puts the
// sound under it and exports the result there. Every run ends with exactly
// one completion, on the main queue.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/expected.h"
#include "platform/graphics/color.h"
#include "platform/imageio/geometry.h"
#include "platform/imageio/image.h"
#include "video/video_generator_error.h"

namespace dispatch {
class Queue;
}

namespace quorin {

enum class VideoGeneratorType { single = 0, multiple = 1, singleAudioMultipleImage = 2 };
std::optional<VideoGeneratorType> videoGeneratorTypeFromRaw(std::int64_t raw);

// Frames written so far out of all frames of the run.
struct GenerationProgress {
    std::int64_t totalUnitCount = 0;
    std::int64_t completedUnitCount = 0;
};

using MovieResult = foundation::Expected<std::filesystem::path, MovieFailure>;
using MovieCompletion = std::function<void(const MovieResult&)>;
using MovieProgress = std::function<void(const GenerationProgress&)>;

// The generator's class-level settings.
struct VideoGeneratorSettings {
    std::string movieFileBaseName = "movie";
    std::optional<std::filesystem::path> movieOutputURL;
    graphics::Color frameFillColor = graphics::Color::black();
    // A preset of the media layer ("HighestQuality", ...), also accepted with
    // the "AVAssetExportPreset" prefix; absent is the highest quality.
    std::optional<std::string> exportPresetOverride;
    std::optional<double> squareFrameSide;
    bool redrawSingleImage = true;
    std::optional<double> maximumMovieLength;
    int frameWidthSetting = 800;

    double durationWithoutAudio() const { return durationWithoutAudio_; }
    // Stored as a whole number of 1/600 s.
    void setDurationWithoutAudio(double seconds);

private:
    double durationWithoutAudio_ = 0;
};

class VideoGenerator {
public:
    VideoGenerator();
    ~VideoGenerator();
    VideoGenerator(const VideoGenerator&) = delete;
    VideoGenerator& operator=(const VideoGenerator&) = delete;

    static VideoGenerator& shared();
    // Read on the caller's thread when a run starts.
    static VideoGeneratorSettings settings;

    // Returns at once; one run at a time.
    void generateMovie(std::vector<imageio::Image> images, std::vector<std::filesystem::path> audioURLs,
                       VideoGeneratorType type, MovieProgress progress, MovieCompletion completion);

    // Editing of movie files. Merge and reverse write Documents/
    // `movieFileBaseName`".m4v", split and combine `movieOutputURL`.
    void mergeMovies(const std::vector<std::filesystem::path>& movies, MovieCompletion completion);
    void combineVideoAndAudio(const std::filesystem::path& video, const std::filesystem::path& audio,
                              MovieCompletion completion);
    void splitVideo(const std::filesystem::path& movie, std::optional<double> start, std::optional<double> end,
                    MovieCompletion completion);
    // The movie's pictures in reverse order at the source's times, read in
    // passes of `framesPerPass`.
    void reverseVideo(const std::filesystem::path& movie, MovieCompletion completion, int framesPerPass = 100);

    // Accepted movie extensions, in order: "mov", "mp4", "m4v".
    static const std::vector<std::string>& movieExtensions();
    // The URLs that are no ".DS_Store" and whose lower-cased extension is accepted.
    static std::vector<std::filesystem::path> filterVideoURLs(const std::vector<std::filesystem::path>& urls,
                                                              const std::vector<std::string>& accepted);

    // Fills images, audioURLs, audioDurations, type and duration.
    void prepareImages(const std::vector<imageio::Image>& images, const std::vector<std::filesystem::path>& audioURLs,
                       VideoGeneratorType type, const VideoGeneratorSettings& runSettings = settings);

    // Where frame i of the prepared run is shown, in seconds.
    double presentationTime(std::size_t index, const VideoGeneratorSettings& runSettings = settings) const;
    // Where the prepared run's last picture stops being shown, in seconds:
    // a `multiple` run's last picture keeps its own length, so the movie
    // may outlast `duration` when sounds are short or missing.
    double picturesEnd() const;

    // The export preset of the media layer for an override; none for an unknown name.
    static std::optional<std::string> exportPresetName(const std::optional<std::string>& override);

    // Documents/"test.m4v", with any file there removed.
    static std::optional<std::filesystem::path> prepareScratchMovie();

    std::vector<imageio::Image> images;
    std::vector<double> audioDurations;
    std::vector<std::filesystem::path> audioURLs;
    std::optional<double> duration = 1.0;
    std::optional<VideoGeneratorType> type;
    imageio::Size minSize;
    double minSingleVideoDuration = 3.0;

    struct Run;
    struct ReverseRun;

private:
    // How long picture k of a `multiple` run is shown: its sound's length,
    // or the shortest showing for a sound of a second or less.
    double multipleFrameLength(std::size_t k) const;
    void createAssetWriter(const std::shared_ptr<Run>& run);
    void appendImageFrames(const std::shared_ptr<Run>& run);
    void finishGeneration(const std::shared_ptr<Run>& run);
    void mergeVideoWithAudio(const std::shared_ptr<Run>& run);
    void appendReversedFrames(const std::shared_ptr<ReverseRun>& run);

    std::unique_ptr<dispatch::Queue> generateQueue_;
    std::unique_ptr<dispatch::Queue> mediaInputQueue_;
    std::unique_ptr<dispatch::Queue> mergeQueue_;
};

}  // namespace quorin

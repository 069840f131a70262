// Errors of the movie generator and the movie editing utilities: the
// generator's own failures as numbered cases with fixed texts, or an error of
// the media layer passed on unchanged.
#pragma once

#include <optional>
#include <string>
#include <variant>

#include "platform/media/error.h"

namespace quorin {

class VideoGeneratorError {
public:
    enum class CustomError {
        kFailedToStartAssetWriterError = 0,
        kFailedToAppendPixelBufferError = 1,
        kFailedToFetchDirectory = 2,
        kFailedToStartAssetExportSession = 3,
        kMissingVideoURLs = 4,
        kFailedToReadProvidedClip = 5,
        kUnsupportedVideoType = 6,
        kFailedToStartReader = 7,
        kFailedToReadVideoTrack = 8,
        kFailedToReadStartTime = 9,
    };

    explicit VideoGeneratorError(CustomError error) : error(error) {}

    // The case's text after "VideoGenerator".
    static const char* message(CustomError error);
    // "VideoGenerator: AVAssetWriter failed to start writing", ...
    std::string description() const;
    int code() const { return static_cast<int>(error); }

    std::string desc;
    CustomError error;
    std::string kErrorDomain = "VideoGenerator";
};

// What a failed run hands its completion: the generator's own error or the
// media layer's.
struct MovieFailure {
    std::variant<VideoGeneratorError, media::Error> value;

    MovieFailure(VideoGeneratorError error) : value(std::move(error)) {}
    MovieFailure(VideoGeneratorError::CustomError error) : value(VideoGeneratorError(error)) {}
    MovieFailure(media::Error error) : value(std::move(error)) {}

    // The generator's code, none for a media error.
    std::optional<int> generatorCode() const;
    const media::Error* mediaError() const { return std::get_if<media::Error>(&value); }
    std::string description() const;
};

}  // namespace quorin

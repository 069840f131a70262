/*
 * Gives failures their readable text and their number. A generator failure is described by its
 * domain followed by the fixed text of its case, while a media layer failure describes itself.
 * `MovieFailure` asks its variant for the generator's error first and treats the media error as
 * the remaining case.
 */
#include "video/video_generator_error.h"

namespace quorin {

const char* VideoGeneratorError::message(CustomError error) {
    switch (error) {
    case CustomError::kFailedToStartAssetWriterError: return ": AVAssetWriter failed to start writing";
    case CustomError::kFailedToAppendPixelBufferError:
        return ": AVAssetWriterInputPixelBufferAdapter failed to append pixel buffer";
    case CustomError::kFailedToFetchDirectory: return ": Can't find the Documents directory";
    case CustomError::kFailedToStartAssetExportSession: return ": Can't begin an AVAssetExportSession";
    case CustomError::kMissingVideoURLs: return ": Missing video paths";
    case CustomError::kFailedToReadProvidedClip: return ": Couldn't read the supplied video's frames.";
    case CustomError::kUnsupportedVideoType: return ": Unsupported video type. Supported tyeps: .m4v, mp4, .mov";
    case CustomError::kFailedToStartReader: return ": Failed to start reading video frames";
    case CustomError::kFailedToReadVideoTrack: return ": Failed to read video track in asset";
    case CustomError::kFailedToReadStartTime: return ": Start time can't be less then 0";
    }
    // Reached only by a value that is none of the enumerators; with no default label, a compiler
    // can warn when a new case lacks its text.
    return "";
}

// The texts bring their own ": ", so code 4 reads "VideoGenerator: Missing video paths".
std::string VideoGeneratorError::description() const { return kErrorDomain + message(error); }

std::optional<int> MovieFailure::generatorCode() const {
    if (auto* own = std::get_if<VideoGeneratorError>(&value)) return own->code();
    return std::nullopt;
}

std::string MovieFailure::description() const {
    if (auto* own = std::get_if<VideoGeneratorError>(&value)) return own->description();
    return std::get<media::Error>(value).description();
}

}  // namespace quorin

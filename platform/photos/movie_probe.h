// Implementation detail of photos: what the library records of a movie or
// sound file (QuickTime, MPEG-4, M4A), read from its boxes without decoding.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "platform/photos/photos_types.h"

namespace photos::detail {

struct MovieInfo {
    MediaType mediaType = MediaType::video;  // audio when there is no video track
    double duration = 0;                      // seconds
    int width = 0;                            // as shown (track rotation applied)
    int height = 0;
    double frameRate = 0;                     // of the first video track
    std::optional<double> creationDate;       // seconds since 1970, when the file records one
    std::string uniformTypeIdentifier;
};

// None when the file is not a movie or sound file of these kinds.
std::optional<MovieInfo> probeMovie(const std::filesystem::path& file);

}  // namespace photos::detail

// Container file types the media layer reads and writes.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace media {

enum class FileType {
    quickTimeMovie,  // .mov
    mpeg4,           // .mp4
    m4v,             // .m4v, MPEG-4 with the M4V brand
    m4a,             // .m4a, MPEG-4 audio
    wave,            // .wav, PCM sound
};

// "mov", "mp4", "m4v", "m4a", "wav".
std::string fileExtension(FileType type);
// By a path's extension, case-insensitive; none for anything else.
std::optional<FileType> fileTypeForPath(const std::filesystem::path& path);
// A readable name for messages: "QuickTime movie", "MPEG-4", ...
std::string fileTypeName(FileType type);

}  // namespace media

/*
 * Maps container types to extensions and display names, and a path's extension back to a type. The
 * lookup by path compares against fileExtension, so both directions share one spelling.
 */
#include "platform/media/file_type.h"

#include <algorithm>
#include <cctype>

namespace media {

std::string fileExtension(FileType type) {
    switch (type) {
    case FileType::quickTimeMovie: return "mov";
    case FileType::mpeg4: return "mp4";
    case FileType::m4v: return "m4v";
    case FileType::m4a: return "m4a";
    case FileType::wave: return "wav";
    }
    return "mov";
}

std::optional<FileType> fileTypeForPath(const std::filesystem::path& path) {
    std::string ext = path.extension().string();
    // extension() keeps its dot, so "clip.MOV" gives ".MOV", then "mov" after lowering; a path
    // without an extension stays empty and matches no type.
    if (!ext.empty()) ext.erase(0, 1);
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    // A new enumerator must be added to this list as well, or paths never resolve to it.
    for (FileType t : {FileType::quickTimeMovie, FileType::mpeg4, FileType::m4v, FileType::m4a, FileType::wave})
        if (fileExtension(t) == ext) return t;
    return std::nullopt;
}

std::string fileTypeName(FileType type) {
    switch (type) {
    case FileType::quickTimeMovie: return "QuickTime movie";
    case FileType::mpeg4: return "MPEG-4";
    case FileType::m4v: return "M4V";
    case FileType::m4a: return "M4A";
    case FileType::wave: return "WAVE";
    }
    return "?";
}

}  // namespace media

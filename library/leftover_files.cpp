#include "library/leftover_files.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "app/core/kept_captures.h"
#include "platform/foundation/data_folder.h"

namespace quorin {

namespace {

bool allDigits(const std::string& text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); });
}

// "8-4-4-4-12" hexadecimal digits, as a new UUID string is written.
bool isUUID(const std::string& text) {
    if (text.size() != 36) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? text[i] != '-' : !std::isxdigit(static_cast<unsigned char>(text[i]))) return false;
    }
    return true;
}

// "<prefix><n><extension>": the library's temporary copies of its items.
bool isCopyNamed(const std::string& name, const std::string& prefix, const std::string& extension) {
    return name.size() > prefix.size() + extension.size() && name.starts_with(prefix) && name.ends_with(extension) &&
           allDigits(name.substr(prefix.size(), name.size() - prefix.size() - extension.size()));
}

}  // namespace

LeftoverKind leftoverKind(const std::filesystem::path& file) {
    const auto folder = file.parent_path();
    if (folder == keptCapturesFolder()) return LeftoverKind::keptCapture;
    const std::string name = file.filename().string(), stem = file.stem().string();
    const bool movie = file.extension() == ".mov";
    // The camera names its recordings by a new UUID in the temporary folder,
    // or by the milliseconds since 1970 in Documents.
    if (movie && folder == foundation::temporaryFolder() && isUUID(stem)) return LeftoverKind::recording;
    if (movie && folder == foundation::documentsFolder() && allDigits(stem)) return LeftoverKind::recording;
    if (folder == foundation::temporaryFolder() &&
        (isCopyNamed(name, "VID_", ".mp4") || isCopyNamed(name, "mergeVideo_", ".mov") || isCopyNamed(name, "IMG_", ".jpg")))
        return LeftoverKind::libraryCopy;
    return LeftoverKind::other;
}

}  // namespace quorin

// What a file Recovery lists is to the user: a capture the library did not
// take, a recording that never reached it, a copy made from an item the
// library holds, or something else left behind. It decides the mark under a
// tile, what "delete all" says it removes, and what the warning before one
// deletion says.
#pragma once

#include <filesystem>

namespace quorin {

enum class LeftoverKind {
    keptCapture,  // Documents/Kept Captures: joins the library once it opens
    recording,    // a recording never moved into the library ("tmp/<UUID>.mov", "Documents/<ms>.mov")
    libraryCopy,  // a shared or slowed copy of an item the library holds ("VID_<n>.mp4", "mergeVideo_<n>.mov", "IMG_<n>.jpg")
    other,
};

LeftoverKind leftoverKind(const std::filesystem::path& file);

// Its only copy: deleting it loses the capture.
inline bool isOnlyCopy(LeftoverKind kind) { return kind == LeftoverKind::keptCapture || kind == LeftoverKind::recording; }

}  // namespace quorin

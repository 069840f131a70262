// Video exports a quit cut short, kept as what they are: the library's video
// and the edit that was being exported through it, one small file each in
// Documents/Unfinished Exports. The next launch offers each: the user is
// told, and "Export" opens the video editor with the edit and exports it.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "editor/adjustment_model.h"

namespace ui {
class ViewController;
}

namespace quorin {

struct UnfinishedExport {
    std::filesystem::path file;  // its record
    std::string assetIdentifier;
    AdjustmentModelEncode edit;
};

std::filesystem::path unfinishedExportsFolder();

// Writes the record whole (never half); false when it cannot be written.
bool keepUnfinishedExport(const std::string& assetIdentifier, const AdjustmentModelEncode& edit);

// The records kept, oldest first. A record that cannot be read (written by
// hand, cut by a full volume) is passed over with a line and left alone.
std::vector<UnfinishedExport> unfinishedExports();

// The export's movie is in the library or kept, or its video is gone: its record goes.
void dropUnfinishedExport(const UnfinishedExport& kept);

// At launch, over `host`: the oldest export the last quit cut short is
// offered once the screen is free. "Export" opens the video editor with its
// edit and exports it, the record kept until the movie is in; "Later"
// leaves it for the next launch. A record whose video is no longer in the
// library is told and dropped.
void offerUnfinishedExports(ui::ViewController& host);

}  // namespace quorin

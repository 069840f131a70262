// Video exports a quit or a kill may cut short, written down as what they
// are before they run: the library's video and the edit exported through
// it, one small record each in Documents/Unfinished Exports
// (app/core/unfinished_work.h), removed once the movie is in the library or
// kept. The next launch offers each: the user is told, and "Export" opens
// the video editor with the edit and exports it.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/core/unfinished_work.h"
#include "app/core/unfinished_work_offers.h"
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

// Writes the record whole (never half); none when it cannot be written.
std::optional<UnfinishedExport> keepUnfinishedExport(const std::string& assetIdentifier, const AdjustmentModelEncode& edit);

// The records kept, oldest first. A record that cannot be read (written by
// hand, cut by a full volume) is passed over with a line, and left for the
// launch to remove (the records' kind below).
std::vector<UnfinishedExport> unfinishedExports();

// The records' kind, for the launch's tidying (app/core/unfinished_work.h):
// it takes what unfinishedExports() lists.
UnfinishedWorkKind unfinishedExportKind();

// The export's movie is in the library or kept, or its video is gone: its record goes.
void dropUnfinishedExport(const UnfinishedExport& kept);

// What the launch offers (app/core/unfinished_work_offers.h), one offer an
// export the last run left unfinished, the oldest first. "Export" opens the
// video editor with its edit and exports it, the record kept until the
// movie is in. A record whose video is no longer in the library is told
// and dropped.
std::vector<UnfinishedWorkOffer> unfinishedExportOffers();
// Those offers alone, over `host`.
void offerUnfinishedExports(ui::ViewController& host);

}  // namespace quorin

// Implementation detail of photos: finishing or undoing what processes that
// died mid-change left behind, and checking that catalogue and files agree.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/expected.h"
#include "platform/photos/library_state.h"

namespace photos::detail {

struct SweepResult {
    std::int64_t adoptedItems = 0;  // files taken back as new items
    std::int64_t missingItems = 0;  // items left out until their files are back
};

// Run when a library opens, inside one write transaction: finishes the file
// moves and removals of changes that committed, removes staged files of
// changes that did not, takes files no row names back as items, and lists
// the items whose files are missing (temp.missing_assets) so that fetches
// leave them out. It deletes no row for a missing file and no file that a
// saved change did not let go of. Over a catalogue built anew (its rebuild
// under way, repair_report.h, noted by this opening or by one killed before
// its sweep committed) it notes the repair in the same transaction, and
// lets go of the note: always for a damaged catalogue, for a lost one when
// items came back or albums were lost.
foundation::Expected<SweepResult, PhotosError> sweep(PhotoLibrary::State& state);

// What is out of place, one line each; empty when all agrees.
std::vector<std::string> findInconsistencies(PhotoLibrary::State& state);

}  // namespace photos::detail

// Implementation detail of photos: what the user is still to hear of a
// repair, kept in the catalogue (library_values) in the transactions that
// made the repair, so that a process killed before it could say so says it
// at the next opening.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/photos/photo_library.h"
#include "platform/photos/sqlite_database.h"

namespace photos::detail {

// The catalogue was rebuilt (set aside when damaged, or lost); `albumsWhole`
// says whether every album read back. False when the catalogue did not take it.
bool noteRebuilt(Database& db, bool albumsWhole);
// `items` more items came back from their files alone (no catalogue row).
bool noteTakenBack(Database& db, std::int64_t items);

// A catalogue built anew, noted in the transaction that creates it, before
// anything is read back into it or taken back from the files, and kept
// until the opening's tidying commits what is to be told of it (noteRebuilt):
// a process killed in between leaves it for the next opening, whose tidying
// tells the repair as the first would have.
struct RebuildUnderWay {
    bool damaged = false;     // in place of a damaged catalogue set aside; else one lost (or a new library)
    bool albumsWhole = true;  // no album is lost: what a salvage read back, or before it, the library had none
};
bool noteRebuildUnderWay(Database& db, const RebuildUnderWay& rebuild);
// The rebuild noted and not yet told; none when there is none.
std::optional<RebuildUnderWay> rebuildUnderWay(Database& db);
bool clearRebuildUnderWay(Database& db);

// The repair not yet told, handed out once (its notes go); none when there is none.
// `items` is what the library holds now, counted by the caller.
std::optional<RepairReport> takeRepairReport(Database& db);

}  // namespace photos::detail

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

// The repair not yet told, handed out once (its notes go); none when there is none.
// `items` is what the library holds now, counted by the caller.
std::optional<RepairReport> takeRepairReport(Database& db);

}  // namespace photos::detail

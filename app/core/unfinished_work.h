// Work a quit or a kill may cut short, written down before it runs: one
// small JSON record a piece in Documents/Unfinished Exports, written whole
// under a temporary name and renamed, and removed once the work's result is
// in the library or kept. Each kind of work has its own extension and reads
// its own fields; the next launch offers what it finds.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/json.h"

namespace quorin {

std::filesystem::path unfinishedWorkFolder();

// Writes `record` whole under a fresh name ending in `extension` (".export").
// A record may name the part-written files of its work in "outputs" (plain
// file names in the documents or the temporary folder): the next launch
// removes them. None when it cannot be written.
std::optional<std::filesystem::path> writeUnfinishedWork(const foundation::Json& record, std::string_view extension);

// Writes `record` whole over `file`, a record written before, as the work
// learns more of itself; false when it cannot.
bool rewriteUnfinishedWork(const std::filesystem::path& file, const foundation::Json& record);

struct UnfinishedWorkRecord {
    std::filesystem::path file;
    foundation::Json fields;
};

// The records ending in `extension`, oldest first. One that is not a JSON
// object is passed over with a line and left alone.
std::vector<UnfinishedWorkRecord> unfinishedWork(std::string_view extension);

void dropUnfinishedWork(const std::filesystem::path& file);

// Where the recorded work writes its part-written files: not leftovers,
// the records do the work again.
std::vector<std::filesystem::path> unfinishedWorkOutputs();

// At launch, before anything lists what was left behind: a record a kill
// left under its temporary name is taken when whole and removed when torn,
// and the part-written files each record names are removed (the record
// does the work again).
void tidyUnfinishedWork();

}  // namespace quorin

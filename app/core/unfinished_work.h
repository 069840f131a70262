// Work a quit or a kill may cut short, written down before it runs: one
// small JSON record a piece in Documents/Unfinished Exports, written whole
// under a temporary name and renamed, and removed once the work's result is
// in the library or kept. Each kind of work has its own extension and reads
// its own fields; the next launch offers what it finds.
#pragma once

#include <filesystem>
#include <functional>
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
// object is passed over with a line and left for the launch to remove.
std::vector<UnfinishedWorkRecord> unfinishedWork(std::string_view extension);

void dropUnfinishedWork(const std::filesystem::path& file);

// A small JSON object this program wrote to `file` (a record, a note); none
// when the file is unreadable, far larger than such a note, or not an object.
std::optional<foundation::Json> readSmallJsonObject(const std::filesystem::path& file);

// Where the recorded work writes its part-written files: not leftovers,
// the records do the work again.
std::vector<std::filesystem::path> unfinishedWorkOutputs();

// A kind of work: the extension of its records, and whether a record's
// fields are one of its own (what its listing would take).
struct UnfinishedWorkKind {
    std::string extension;
    std::function<bool(const foundation::Json& fields)> reads;
};

// At launch, before anything lists what was left behind and before any work
// of this run is written down (so no record is of work running now): a
// record a kill left under its temporary name is taken when whole and
// removed when torn; a record of one of `kinds` that cannot be read (not a
// small JSON object, or fields its kind does not take) is removed with a
// warning; and the part-written files the records name are removed, the
// record doing the work again.
void tidyUnfinishedWork(const std::vector<UnfinishedWorkKind>& kinds);

}  // namespace quorin

// Implementation detail of photos: the "Staged" list of a new item's files,
// written before any of them is, so that a process killed at any moment
// leaves the next opening enough to tell a whole file from one cut short.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/data.h"
#include "platform/photos/photos_types.h"

namespace photos::detail {

// One file of a new item as its list holds it: the name it is written
// under ("<uuid>.part") and the one it takes once it is known whole, what
// it is, how many bytes it holds when whole, and the outside file it is
// moved from with that file's identity (so that a path read back from disk
// is taken only while it names the very file the change named).
struct StagedFile {
    std::string stagedName;
    std::string name;  // empty until it is named
    ResourceType type = ResourceType::photo;
    std::int64_t size = -1;  // unknown
    std::string source;      // empty when none
    std::int64_t sourceDevice = 0, sourceInode = 0;
};

// The list written (a property list keyed by staged name) and read back;
// a list of the older form (final name to outside file) reads as files
// already named. Entries whose names or kinds are not plain are left out.
foundation::Data stagedListData(const std::vector<StagedFile>& files);
std::vector<StagedFile> readStagedList(const std::filesystem::path& list);

// The entry of a resource added from a file, before the change stages it:
// its size, and when it is moved in, the file and its identity, which let
// the next opening take it in if the change is cut short.
StagedFile plannedStagedFile(std::string stagedName, ResourceType type, const std::filesystem::path& file, bool moved);

// The extension of a file holding exactly the bytes the list says and
// reading as the kind it says; none when it is not whole.
std::optional<std::string> wholeFileExtension(const std::filesystem::path& file, const StagedFile& listed);

// The outside file of a listed entry, when it is whole and still the one
// the change named: an absolute, plain path outside `library`, a regular
// file (not a link) with the same identity and size, reading as its kind.
std::optional<std::string> wholeSourceExtension(const StagedFile& listed, const std::filesystem::path& library);

}  // namespace photos::detail

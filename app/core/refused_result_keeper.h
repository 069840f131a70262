// One keeper for a result the photo library refused or was denied: an
// export, an editor's save, a merge, a stitched panorama, a slowed movie.
// The result moves among the kept captures under a name of its own, which
// no later job writes to or deletes, and the next opening of the library
// adds it. The caller tells the user once, with `keptResultMessage`.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/foundation/data.h"

namespace quorin {

// The files of one result (a movie, or a photo with its RAW), moved in
// under one new name. The kept files; empty when none could be kept, and
// then the given files are left where they were.
std::vector<std::filesystem::path> keepRefusedResult(const std::vector<std::filesystem::path>& files);

// A result held only in memory (an encoded photo), written in.
std::vector<std::filesystem::path> keepRefusedResult(const foundation::Data& picture);

// What the user is told, in their language: why the library did not take
// it, and that it is kept in Recovery (or that it could not be kept).
std::string keptResultMessage(const std::string& reason, bool kept);

// Tests: runs in the keeping thread before each result is kept, to order
// a keeping against other work. None: nothing runs.
void setKeepHookForTesting(std::function<void()> hook);

}  // namespace quorin

// Implementation detail of photos: taking files under resources/ that no
// catalogue row names back into the library as the items they are.
#pragma once

#include <cstdint>
#include <set>
#include <string>

#include "platform/foundation/expected.h"
#include "platform/photos/library_files.h"
#include "platform/photos/sqlite_database.h"

namespace photos::detail {

// Inside the caller's write transaction. A file in an item's folder
// ("resources/ab/<id>/<type>-<n>.<ext>") joins that item with its
// companions (the RAW beside its processed photo, the alternate photo, the
// movie of a live or sound photo, an edit and its adjustments); any other
// picture, movie or sound file becomes an item of its own. The item's kind,
// size and date come from the files themselves. Files that are none of
// these stay where they are, logged. Gives the number of new items.
foundation::Expected<std::int64_t, PhotosError> adoptUnnamedFiles(Database& db, const LibraryFiles& files,
                                                                  const std::set<std::string>& named);

}  // namespace photos::detail

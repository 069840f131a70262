// Files that can always be made again (caches): written whole through a
// temporary file and a rename, so a reader never sees half a file, but not
// synced to the disk.
#pragma once

#include <filesystem>

#include "platform/foundation/data.h"

namespace foundation {

bool writeCacheFile(const std::filesystem::path& path, const Data& data);

}  // namespace foundation

// Implementation detail of imageio: libtiff over bytes in memory.
#pragma once

#include <tiffio.h>

#include "platform/foundation/data.h"

namespace imageio::detail {

struct MemoryFile {
    foundation::Data bytes;
    std::size_t position = 0;
};

// Opens `file` with libtiff ("r" or "w"); libtiff's messages are silenced.
// The file must outlive the handle.
TIFF* openMemoryTIFF(MemoryFile& file, const char* mode);

}  // namespace imageio::detail

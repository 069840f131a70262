// Implementation detail of photos: how many albums and folders, and how many
// album places, the catalogue holds, kept in a small file beside it. A
// repair reads it to tell albums lost from a library that never had any,
// even when the damage took the catalogue's own pages for them.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/photos/library_files.h"
#include "platform/photos/sqlite_database.h"

namespace photos::detail {

struct AlbumTally {
    std::int64_t collections = 0;  // albums and folders
    std::int64_t memberships = 0;  // items in albums, counted once an album

    bool operator==(const AlbumTally&) const = default;
};

// The counts beside the catalogue; none when the file is missing or does
// not read (a library from before it was kept, or a write that failed).
std::optional<AlbumTally> readAlbumTally(const LibraryFiles& files);

// In a write transaction of `db`, after the albums may have changed: keeps
// the counts the catalogue holds now beside it. The file goes when they
// cannot be counted or written, so that it never says fewer than there are.
void keepAlbumTally(Database& db, const LibraryFiles& files);

// The transaction that kept the counts did not commit: they go until the
// next opening counts them again.
void dropAlbumTally(const LibraryFiles& files);

}  // namespace photos::detail

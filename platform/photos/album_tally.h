// Implementation detail of photos: how many albums and folders, and how many
// album places, the catalogue holds, kept in a small file beside it. A
// repair reads it to tell albums lost from a library that never had any,
// even when the damage took the catalogue's own pages for them.
//
// The file cannot be written in the catalogue's transaction, so a change of
// the albums writes, before its commit, both the counts before it and the
// counts it leaves, with a mark the same transaction sets in the catalogue;
// once it has committed, a later write transaction keeps only the pair that
// is the catalogue's. A process killed at any step leaves a file whose pair
// for the catalogue, as the catalogue's mark tells, is the catalogue's own.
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

// What the file beside the catalogue holds.
struct KeptAlbumTally {
    std::optional<AlbumTally> settled;  // the counts as last saved, when known
    // A change of the albums being saved: the mark it sets in the catalogue
    // and the counts it leaves.
    struct Saving {
        std::int64_t mark = 0;
        AlbumTally tally;
    };
    std::optional<Saving> saving;

    // Whether any count it holds has an album or folder in it.
    bool anyAlbums() const;
};

// The file beside the catalogue; none when it is missing or does not read
// (a library from before it was kept, or a write that failed).
std::optional<KeptAlbumTally> readKeptAlbumTally(const LibraryFiles& files);

// The counts that go with the catalogue `db`, whose mark tells whether a
// change being saved committed there. `marksRead` is false when the
// catalogue's values may not all be there (a salvage that did not read them
// all, a catalogue lost): a change being saved then leaves them unknown.
std::optional<AlbumTally> albumTallyFor(const std::optional<KeptAlbumTally>& kept, Database& db, bool marksRead = true);

// In a write transaction of `db`, after the albums may have changed: writes
// the counts the catalogue holds now beside it, with the counts before and
// the mark this transaction sets. The file goes when they cannot be counted
// or written, so that it never says what the catalogue does not hold.
void keepAlbumTally(Database& db, const LibraryFiles& files);

// In a write transaction of `db` after one that kept the counts committed
// (or did not): leaves only the catalogue's pair in the file.
void settleAlbumTally(Database& db, const LibraryFiles& files);

}  // namespace photos::detail

// Implementation detail of photos: what a repair reads back from a damaged
// catalogue set aside, so that a catalogue rebuilt from the files keeps what
// the user made there (favourites, hidden items, albums, places, dates,
// original file names, the access answer) wherever it still reads.
#pragma once

#include <filesystem>

#include "platform/photos/album_tally.h"
#include "platform/photos/sqlite_database.h"

namespace photos::detail {

struct Salvaged {
    std::int64_t items = 0;      // asset rows read back
    bool albumsWhole = false;    // no album, folder or album place the library had was lost to the damage
};

// Copies into `into` (a new catalogue, in a transaction of its own) every
// row of the items, their resources, the albums and folders and their
// contents, the library's values and the unfinished moves that still reads
// in `damaged`: each table is read from its start up to the damage and from
// its end back down to it. Rows that name what was not read back are left
// for the opening's tidying; the change history and the removals still to
// be done are not carried over (an opening never deletes on the word of a
// damaged file). The same transaction notes the rebuild under way with
// whether the albums came back whole (repair_report.h). Leaves `into`
// unchanged when the transaction fails.
// `kept` is the album counts beside the damaged catalogue, read before
// anything rewrote them: the library's albums before the damage, when the
// values read back tell which of its pairs was the catalogue's. Albums are
// lost when fewer came back whole; when unknown, when their rows did not
// all read.
Salvaged salvageDamagedCatalogue(Database& into, const std::filesystem::path& damaged,
                                 const std::optional<KeptAlbumTally>& kept);

}  // namespace photos::detail

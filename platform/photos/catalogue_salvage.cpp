#include "platform/photos/catalogue_salvage.h"

#include <string>

#include "platform/foundation/console.h"
#include "platform/photos/repair_report.h"

namespace photos::detail {

namespace {

struct Table {
    const char* name;
    const char* columns;
    int count;
};

// Parents before what names them; the opening's tidying lets go of rows
// whose parent did not read.
constexpr Table kTables[] = {
    {"collections", "id, kind, title, parent_id, position, version", 6},
    {"assets",
     "id, media_type, media_subtypes, creation_date, modification_date, has_location, latitude, longitude, altitude,"
     " horizontal_accuracy, location_date, favorite, hidden, duration, pixel_width, pixel_height, original_width,"
     " original_height, uti, orientation, original_orientation, version, cloud_only",
     23},
    {"resources", "asset_id, type, path, original_filename, uti, size", 6},
    {"memberships", "collection_id, asset_id, position", 3},
    {"library_values", "key, value", 2},
    {"pending_moves", "owner, staged, final, source", 4},
};

struct Copied {
    std::int64_t rows = 0;
    bool whole = false;
};

// Reads `table` of `from` forwards by row number until it ends or fails,
// then, after a failure, backwards from its end down to the last row read.
Copied copyTable(Database& from, Database& into, const Table& table, bool& writeFailed) {
    std::string placeholders;
    for (int i = 1; i <= table.count; ++i) placeholders += (i > 1 ? ", ?" : "?") + std::to_string(i);
    const std::string insertSQL =
        std::string("INSERT OR IGNORE INTO ") + table.name + " (" + table.columns + ") VALUES (" + placeholders + ")";
    Statement insert = into.prepare(insertSQL.c_str());
    Copied copied;
    std::int64_t lastRow = 0;
    bool anyRead = false, nullRows = false;
    auto copyFrom = [&](Statement& rows) {
        while (rows.next()) {
            // A page the damage took can read as rows of nulls where no
            // column may be null: those rows are lost, not copied.
            if (rows.isNull(1)) {
                nullRows = true;
                continue;
            }
            insert.reset();
            for (int i = 0; i < table.count; ++i) insert.bindColumn(i + 1, rows, i + 1);
            if (!insert.run()) {
                writeFailed = true;
                return;
            }
            if (into.changes() > 0) ++copied.rows;
            if (!anyRead || rows.integer(0) > lastRow) lastRow = rows.integer(0);
            anyRead = true;
        }
    };
    const std::string forwardSQL = std::string("SELECT rowid, ") + table.columns + " FROM " + table.name + " ORDER BY rowid";
    Statement forward = from.prepare(forwardSQL.c_str());
    if (!forward.prepared()) return copied;
    copyFrom(forward);
    if (writeFailed || !forward.failed()) {
        copied.whole = !forward.failed() && !nullRows;
        return copied;
    }
    const std::string backwardSQL = std::string("SELECT rowid, ") + table.columns + " FROM " + table.name +
                                    " WHERE rowid > ?1 ORDER BY rowid DESC";
    Statement backward = from.prepare(backwardSQL.c_str());
    backward.bind(1, anyRead ? lastRow : std::int64_t{-1});
    copyFrom(backward);
    return copied;
}

}  // namespace

Salvaged salvageDamagedCatalogue(Database& into, const std::filesystem::path& damaged,
                                 const std::optional<KeptAlbumTally>& kept) {
    Salvaged salvaged;
    auto from = Database::openToSalvage(damaged);
    if (!from) return salvaged;
    // Rows are copied as they read, before the tidying that checks what
    // they name: references are not enforced until it has run.
    if (!into.execute("PRAGMA foreign_keys=OFF")) return salvaged;
    bool writeFailed = !into.execute("BEGIN IMMEDIATE");
    bool albumsWhole = true, valuesWhole = false;
    for (const Table& table : kTables) {
        if (writeFailed) break;
        Copied copied = copyTable(*from, into, table, writeFailed);
        const std::string name = table.name;
        if (name == "assets") salvaged.items = copied.rows;
        if (name == "collections" || name == "memberships") albumsWhole = albumsWhole && copied.whole;
        if (name == "library_values") valuesWhole = copied.whole;
        foundation::print("Photo library: read back " + std::to_string(copied.rows) + " rows of " + name +
                          (copied.whole ? "" : " (some did not read)") + " from the damaged catalogue");
    }
    // The counts before the damage: of a change of the albums cut short by
    // a kill, those its mark, read back with the values, says were saved.
    const auto had = writeFailed ? std::nullopt : albumTallyFor(kept, into, valuesWhole);
    // Memberships naming an item or album that did not read back: the
    // opening's tidying lets them go, and their albums come back short.
    if (!writeFailed && (albumsWhole || had)) {
        Statement back = into.prepare(
            "SELECT (SELECT COUNT(*) FROM collections), (SELECT COUNT(*) FROM memberships"
            " WHERE asset_id IN (SELECT id FROM assets) AND collection_id IN (SELECT id FROM collections)),"
            " (SELECT COUNT(*) FROM memberships)");
        if (!back.next()) {
            albumsWhole = false;
        } else if (had) {
            // Pages the damage took may have held none of them.
            albumsWhole = back.integer(0) >= had->collections && back.integer(1) >= had->memberships;
        } else {
            albumsWhole = back.integer(1) == back.integer(2);
        }
    }
    // What is to be told of the repair goes with what was read back: a
    // process killed after this commit leaves it for the next opening.
    if (!writeFailed && !noteRebuildUnderWay(into, {true, albumsWhole})) writeFailed = true;
    if (writeFailed || !into.execute("COMMIT")) {
        foundation::error("Photo library: " + describe(into.lastError("cannot keep what the damaged catalogue holds")));
        into.execute("ROLLBACK");
        salvaged = {};
        albumsWhole = kept && !kept->anyAlbums();  // nothing kept: lost, where there were any
    }
    into.execute("PRAGMA foreign_keys=ON");
    salvaged.albumsWhole = albumsWhole;
    return salvaged;
}

}  // namespace photos::detail

#include "platform/photos/library_maintenance.h"

#include <sys/stat.h>

#include <fstream>
#include <iterator>
#include <set>

#include "platform/dispatch/clock.h"
#include "platform/foundation/console.h"
#include "platform/photos/album_tally.h"
#include "platform/photos/library_adoption.h"
#include "platform/photos/repair_report.h"
#include "platform/photos/thumbnail_store.h"

namespace photos::detail {

namespace fs = std::filesystem;

namespace {

struct PendingMove {
    std::int64_t id;
    std::string owner, staged, final;
    std::optional<std::string> source;
};

std::vector<PendingMove> pendingMoves(Database& db) {
    std::vector<PendingMove> moves;
    Statement q = db.prepare("SELECT id, owner, staged, final, source FROM pending_moves ORDER BY id");
    while (q.next()) moves.push_back({q.integer(0), q.text(1), q.text(2), q.text(3), q.optionalText(4)});
    return moves;
}

std::vector<std::pair<std::int64_t, std::string>> pendingRemovals(Database& db) {
    std::vector<std::pair<std::int64_t, std::string>> removals;
    Statement q = db.prepare("SELECT id, path FROM pending_removals ORDER BY id");
    while (q.next()) removals.emplace_back(q.integer(0), q.text(1));
    return removals;
}

struct ResourceRow {
    std::string asset, path;
    std::int64_t type;
};

std::vector<ResourceRow> resourceRows(Database& db) {
    std::vector<ResourceRow> rows;
    Statement q = db.prepare("SELECT asset_id, path, type FROM resources");
    while (q.next()) rows.push_back({q.text(0), q.text(1), q.integer(2)});
    return rows;
}

// Relative paths of every regular file under resources/.
std::vector<std::string> filesOnDisk(const LibraryFiles& files) {
    std::vector<std::string> found;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(files.resourcesFolder(), ec); !ec && it != fs::end(it);
         it.increment(ec))
        if (it->is_regular_file(ec)) found.push_back(files.relative(it->path()));
    return found;
}

bool exists(const std::optional<fs::path>& p) {
    std::error_code ec;
    return p && fs::exists(*p, ec);
}

}  // namespace

foundation::Expected<SweepResult, PhotosError> sweep(PhotoLibrary::State& s) {
    Database& db = *s.db;
    LibraryFiles& files = s.files;
    std::lock_guard lock(s.dbMutex);
    if (!db.execute("BEGIN IMMEDIATE")) return foundation::unexpected(db.lastError("cannot tidy the library"));
    auto fail = [&](const char* what) {
        PhotosError error = db.lastError(what);
        db.execute("ROLLBACK");
        return foundation::unexpected(error);
    };

    // Changes that committed in a process that is gone: finish their moves.
    std::set<std::string> awaited;  // final paths a live process is still moving in
    for (const auto& m : pendingMoves(db)) {
        if (m.owner == files.owner() || files.isOwnerAlive(m.owner)) {
            awaited.insert(m.final);
            continue;
        }
        auto staged = files.resolve(m.staged), final = files.resolve(m.final);
        if (exists(staged) && final && moveIntoPlace(*staged, *final))
            foundation::print("Photo library: finished moving in " + m.final);
        // A moved file's original goes only once the library holds the same bytes.
        if (m.source && exists(final) && sameContent(*m.source, *final)) {
            std::error_code ec;
            fs::remove(*m.source, ec);
        }
        Statement done = db.prepare("DELETE FROM pending_moves WHERE id = ?1");
        if (!done.bind(1, m.id).run()) return fail("cannot tidy the library");
    }
    // Changes that never committed: the new items whose files were all
    // staged are captures, put in their places to be taken back below; the
    // rest goes (an edit not saved, an item half staged: the originals of
    // files moved in are still where they were).
    for (const auto& owner : files.abandonedOwners()) {
        files.recoverStagedItems(owner);
        foundation::print("Photo library: removing the staged files of a change that was never saved");
        files.removeOwnerArea(owner);
    }

    // A stored picture cut short is only a cache's: it goes.
    removeCutShortPictures(files.folder());

    // Files that saved changes let go of (deleted items, replaced edits):
    // the only files an opening removes.
    for (const auto& [id, path] : pendingRemovals(db)) {
        if (auto absolute = files.resolve(path); absolute && path.starts_with("resources/")) {
            std::error_code ec;
            if (fs::remove(*absolute, ec)) foundation::print("Photo library: finished removing " + path);
            fs::remove(absolute->parent_path(), ec);  // the item's folder, once empty
        }
        Statement done = db.prepare("DELETE FROM pending_removals WHERE id = ?1");
        if (!done.bind(1, id).run()) return fail("cannot tidy the library");
    }

    // Rows naming an asset or album the catalogue lacks: a file changed
    // without the cascades, or a damaged index that the cascades went by
    // (the quick check on opening does not read indexes). A resource row
    // that goes leaves its file, which is taken back below. Albums whose
    // folder is gone move to the top level; a reference still broken after
    // that makes the catalogue unusable.
    for (const char* orphans :
         {"DELETE FROM memberships WHERE asset_id NOT IN (SELECT id FROM assets)"
          " OR collection_id NOT IN (SELECT id FROM collections)",
          "DELETE FROM resources WHERE asset_id NOT IN (SELECT id FROM assets)",
          "UPDATE collections SET parent_id = NULL WHERE parent_id NOT IN (SELECT id FROM collections)"}) {
        if (!db.execute(orphans)) return fail("cannot tidy the library");
        if (db.changes() > 0)
            foundation::warning("Photo library: let go of " + std::to_string(db.changes()) + " rows naming what the catalogue lacks");
    }
    std::optional<std::string> broken;
    {
        Statement keys = db.prepare("PRAGMA foreign_key_check");
        if (!keys.prepared()) return fail("cannot tidy the library");
        if (keys.next()) broken = keys.text(0);
    }
    if (broken) {
        db.execute("ROLLBACK");
        return foundation::unexpected(
            PhotosError{ErrorCode::catalogueCorrupt, "catalogue check: broken reference in table " + *broken});
    }

    // Files no row names: an older catalogue put back, a lost one, a
    // repair. They are the user's captures and come back as items.
    std::set<std::string> named = awaited;
    for (const auto& row : resourceRows(db)) named.insert(row.path);
    auto adopted = adoptUnnamedFiles(db, files, named);
    if (!adopted) {
        db.execute("ROLLBACK");
        return foundation::unexpected(adopted.error());
    }
    if (*adopted > 0) foundation::warning("Photo library: took back " + std::to_string(*adopted) + " items from their files");

    // Items with a file missing (storage not mounted, a file put away by
    // hand) stay in the catalogue, left out until their files are back.
    if (!db.execute("CREATE TEMP TABLE IF NOT EXISTS missing_assets (asset_id TEXT PRIMARY KEY NOT NULL)") ||
        !db.execute("DELETE FROM temp.missing_assets"))
        return fail("cannot tidy the library");
    std::set<std::string> missing;
    for (const auto& row : resourceRows(db))
        if (!awaited.count(row.path) && !exists(files.resolve(row.path))) {
            foundation::warning("Photo library: left out until its file is back: " + row.path);
            missing.insert(row.asset);
        }
    {
        Statement q = db.prepare(
            "SELECT id FROM assets a WHERE NOT EXISTS (SELECT 1 FROM resources r WHERE r.asset_id = a.id"
            " AND r.type IN (1, 2, 3))");
        while (q.next()) {
            foundation::warning("Photo library: left out until its content is back: " + q.text(0));
            missing.insert(q.text(0));
        }
    }
    for (const auto& id : missing) {
        Statement hide = db.prepare("INSERT OR IGNORE INTO temp.missing_assets (asset_id) VALUES (?1)");
        if (!hide.bind(1, id).run()) return fail("cannot tidy the library");
    }

    // A catalogue built anew: a damaged one's repair, and a lost one's whose
    // items came back from their files or whose albums are gone, are told.
    if (const auto rebuilt = rebuildUnderWay(db)) {
        if ((rebuilt->damaged || *adopted > 0 || !rebuilt->albumsWhole) && !noteRebuilt(db, rebuilt->albumsWhole))
            return fail("cannot note the repair");
        if (!clearRebuildUnderWay(db)) return fail("cannot note the repair");
    }

    // Counted at every opening: a library kept before the counts were, or
    // one whose counts could not be written, gains them.
    keepAlbumTally(db, files);
    if (!db.execute("COMMIT")) return fail("cannot tidy the library");
    if (db.execute("BEGIN IMMEDIATE")) {
        settleAlbumTally(db, files);
        db.execute("COMMIT");
    }
    return SweepResult{*adopted, static_cast<std::int64_t>(missing.size())};
}

std::vector<std::string> findInconsistencies(PhotoLibrary::State& s) {
    std::vector<std::string> problems;
    if (!s.db) return {"the catalogue is not open"};
    Database& db = *s.db;
    LibraryFiles& files = s.files;
    std::lock_guard lock(s.dbMutex);
    {
        Statement check = db.prepare("PRAGMA quick_check");
        if (!check.next() || check.text(0) != "ok") problems.push_back("catalogue check failed");
        Statement keys = db.prepare("PRAGMA foreign_key_check");
        while (keys.next()) problems.push_back("broken reference in table " + keys.text(0));
    }
    std::set<std::string> awaited;
    for (const auto& m : pendingMoves(db)) {
        if (m.owner == files.owner() || files.isOwnerAlive(m.owner))
            awaited.insert(m.final);
        else
            problems.push_back("unfinished move into " + m.final);
    }
    for (const auto& owner : files.abandonedOwners()) problems.push_back("abandoned staging area " + owner);
    for (const auto& removal : pendingRemovals(db)) problems.push_back("unfinished removal of " + removal.second);
    std::set<std::string> named = awaited;
    for (const auto& row : resourceRows(db)) {
        named.insert(row.path);
        if (!awaited.count(row.path) && !exists(files.resolve(row.path)))
            problems.push_back("missing file " + row.path);
    }
    for (const auto& path : filesOnDisk(files))
        if (!named.count(path)) problems.push_back("file without a row " + path);
    Statement q = db.prepare(
        "SELECT id FROM assets a WHERE NOT EXISTS (SELECT 1 FROM resources r WHERE r.asset_id = a.id"
        " AND r.type IN (1, 2, 3))");
    while (q.next()) problems.push_back("asset without content " + q.text(0));
    return problems;
}

}  // namespace photos::detail

namespace photos {

std::vector<std::string> PhotoLibrary::verifyConsistency() { return detail::findInconsistencies(*s_); }

}  // namespace photos

#include "platform/photos/library_maintenance.h"

#include <sys/stat.h>

#include <fstream>
#include <iterator>
#include <set>

#include "platform/dispatch/clock.h"
#include "platform/foundation/console.h"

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

bool sameContent(const fs::path& a, const fs::path& b) {
    struct stat sa {}, sb {};
    if (::stat(a.c_str(), &sa) != 0 || ::stat(b.c_str(), &sb) != 0) return false;
    if (sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino) return true;
    if (sa.st_size != sb.st_size) return false;
    std::ifstream fa(a, std::ios::binary), fb(b, std::ios::binary);
    return std::equal(std::istreambuf_iterator<char>(fa), std::istreambuf_iterator<char>(),
                      std::istreambuf_iterator<char>(fb));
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

void removeEmptyFolders(const fs::path& root) {
    std::vector<fs::path> folders;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::end(it); it.increment(ec))
        if (it->is_directory(ec)) folders.push_back(it->path());
    for (auto f = folders.rbegin(); f != folders.rend(); ++f)
        if (fs::is_empty(*f, ec)) fs::remove(*f, ec);
}

bool exists(const std::optional<fs::path>& p) {
    std::error_code ec;
    return p && fs::exists(*p, ec);
}

}  // namespace

std::optional<PhotosError> sweep(PhotoLibrary::State& s) {
    Database& db = *s.db;
    LibraryFiles& files = s.files;
    std::lock_guard lock(s.dbMutex);
    if (!db.execute("BEGIN IMMEDIATE")) return db.lastError("cannot tidy the library");
    auto fail = [&](const char* what) {
        PhotosError error = db.lastError(what);
        db.execute("ROLLBACK");
        return error;
    };

    // Changes that committed in a process that is gone: finish their moves.
    std::set<std::string> awaited;  // final paths a live process is still moving in
    for (const auto& m : pendingMoves(db)) {
        if (m.owner == files.owner() || files.isOwnerAlive(m.owner)) {
            awaited.insert(m.final);
            continue;
        }
        auto staged = files.resolve(m.staged), final = files.resolve(m.final);
        if (exists(staged) && final) moveIntoPlace(*staged, *final);
        // A moved file's original goes only once the library holds the same bytes.
        if (m.source && exists(final) && sameContent(*m.source, *final)) {
            std::error_code ec;
            fs::remove(*m.source, ec);
        }
        Statement done = db.prepare("DELETE FROM pending_moves WHERE id = ?1");
        if (!done.bind(1, m.id).run()) return fail("cannot tidy the library");
    }
    // Staged files of changes that never committed.
    for (const auto& owner : files.abandonedOwners()) files.removeOwnerArea(owner);

    // Rows whose file is gone, and assets left with nothing to show.
    for (const auto& row : resourceRows(db)) {
        if (awaited.count(row.path) || exists(files.resolve(row.path))) continue;
        foundation::warning("Photo library: dropping a resource whose file is missing: " + row.path);
        Statement drop = db.prepare("DELETE FROM resources WHERE asset_id = ?1 AND type = ?2");
        if (!drop.bind(1, row.asset).bind(2, row.type).run()) return fail("cannot tidy the library");
    }
    std::vector<std::string> empty;
    {
        Statement q = db.prepare(
            "SELECT id FROM assets a WHERE NOT EXISTS (SELECT 1 FROM resources r WHERE r.asset_id = a.id"
            " AND r.type IN (1, 2, 3))");
        while (q.next()) empty.push_back(q.text(0));
    }
    for (const auto& id : empty) {
        foundation::warning("Photo library: dropping an asset without content: " + id);
        Statement drop = db.prepare("DELETE FROM assets WHERE id = ?1");
        Statement log = db.prepare("INSERT INTO change_log (date, kind, object_id) VALUES (?1, 'delete', ?2)");
        if (!drop.bind(1, id).run() || !log.bind(1, dispatch::date()).bind(2, id).run())
            return fail("cannot tidy the library");
    }

    // Rows naming an asset or album the catalogue lacks: a file changed
    // without the cascades, or a damaged index that the cascades above went
    // by (the quick check on opening does not read indexes). Albums whose
    // folder is gone move to the top level; a reference still broken after
    // that makes the catalogue unusable.
    for (const char* orphans :
         {"DELETE FROM memberships WHERE asset_id NOT IN (SELECT id FROM assets)"
          " OR collection_id NOT IN (SELECT id FROM collections)",
          "DELETE FROM resources WHERE asset_id NOT IN (SELECT id FROM assets)",
          "UPDATE collections SET parent_id = NULL WHERE parent_id NOT IN (SELECT id FROM collections)"})
        if (!db.execute(orphans)) return fail("cannot tidy the library");
    std::optional<std::string> broken;
    {
        Statement keys = db.prepare("PRAGMA foreign_key_check");
        if (!keys.prepared()) return fail("cannot tidy the library");
        if (keys.next()) broken = keys.text(0);
    }
    if (broken) {
        db.execute("ROLLBACK");
        return PhotosError{ErrorCode::catalogueCorrupt, "catalogue check: broken reference in table " + *broken};
    }

    // Files no row names: leftovers of deletions and replaced edits.
    std::set<std::string> named = awaited;
    for (const auto& row : resourceRows(db)) named.insert(row.path);
    for (const auto& path : filesOnDisk(files))
        if (!named.count(path))
            if (auto absolute = files.resolve(path)) {
                std::error_code ec;
                fs::remove(*absolute, ec);
            }
    removeEmptyFolders(files.resourcesFolder());

    if (!db.execute("COMMIT")) return fail("cannot tidy the library");
    return std::nullopt;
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

/*
 * Turns the counts into labelled text lines and back, and decides by a mark which pair belongs to
 * a given database. keepAlbumTally runs inside a write transaction: it counts the rows, sets the
 * next mark in library_values and writes the pair before and the pair after to the file.
 * settleAlbumTally, in a later transaction, compares the marks and reduces the file to the
 * matching pair. When counting or writing fails, the file is removed, so that readers find no
 * counts instead of outdated ones.
 */
#include "platform/photos/album_tally.h"

#include <charconv>
#include <string>
#include <string_view>

#include "platform/foundation/console.h"
#include "platform/foundation/data.h"

namespace photos::detail {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kCollections = "collections ";
constexpr std::string_view kMemberships = "memberships ";
constexpr std::string_view kSaving = "saving ";
constexpr const char* kMarkKey = "albumCountsMark";

std::string textOf(const AlbumTally& tally) {
    return std::string(kCollections) + std::to_string(tally.collections) + "\n" + std::string(kMemberships) +
           std::to_string(tally.memberships) + "\n";
}

// With settled {2, 5} and a saving mark 4 of {3, 5}, the lines read: collections 2, memberships 5,
// saving 4, collections 3, memberships 5. The settled pair comes first, without a heading, and is
// left out when unknown.
std::string textOf(const KeptAlbumTally& kept) {
    std::string text = kept.settled ? textOf(*kept.settled) : std::string();
    if (kept.saving)
        text += std::string(kSaving) + std::to_string(kept.saving->mark) + "\n" + textOf(kept.saving->tally);
    return text;
}

// Reads "<label><count>\n" at `at`, moving past it; none when it is not there.
std::optional<std::int64_t> readLine(std::string_view text, std::size_t& at, std::string_view label) {
    // At the end of the text substr gives an empty view, which matches no label, so a missing line
    // yields none.
    if (text.substr(at, label.size()) != label) return std::nullopt;
    const char* begin = text.data() + at + label.size();
    const char* end = text.data() + text.size();
    std::int64_t value = -1;
    auto [stop, error] = std::from_chars(begin, end, value);
    // from_chars accepts a minus sign and reports overflow as an error; both are refused. A number
    // without its newline counts as cut short, and stop is compared with end before it is read.
    if (error != std::errc() || value < 0 || stop == end || *stop != '\n') return std::nullopt;
    at = std::size_t(stop - text.data()) + 1;
    return value;
}

std::optional<AlbumTally> readPair(std::string_view text, std::size_t& at) {
    auto collections = readLine(text, at, kCollections);
    auto memberships = collections ? readLine(text, at, kMemberships) : std::nullopt;
    if (!memberships) return std::nullopt;
    return AlbumTally{*collections, *memberships};
}

std::optional<AlbumTally> countAlbums(Database& db) {
    Statement q = db.prepare("SELECT (SELECT COUNT(*) FROM collections), (SELECT COUNT(*) FROM memberships)");
    if (!q.next()) return std::nullopt;
    return AlbumTally{q.integer(0), q.integer(1)};
}

// The mark of the last change of the albums the catalogue holds: 0 before
// the first; none when it cannot be read.
std::optional<std::int64_t> markIn(Database& db) {
    Statement q = db.prepare("SELECT value FROM library_values WHERE key = ?1");
    if (!q.prepared()) return std::nullopt;
    q.bind(1, std::string(kMarkKey));
    if (q.next()) return q.integer(0);
    // A failed read must not pass for a missing row: that would give mark 0 and could pick the
    // wrong pair.
    if (q.failed()) return std::nullopt;
    return std::int64_t{0};
}

bool write(const LibraryFiles& files, const KeptAlbumTally& kept) {
    return foundation::writeFileAtomically(files.albumTallyFile(), foundation::dataFromString(textOf(kept)));
}

void drop(const LibraryFiles& files) {
    foundation::warning("Photo library: cannot keep the album counts beside the catalogue");
    // With an error code, remove does not throw, and a file that is already missing is no error.
    std::error_code ec;
    fs::remove(files.albumTallyFile(), ec);
}

}  // namespace

// Looks at both pairs, so deleting the last album still answers true while settled is {1, 3} and
// saving is {0, 0}.
bool KeptAlbumTally::anyAlbums() const {
    return (settled && settled->collections > 0) || (saving && saving->tally.collections > 0);
}

std::optional<KeptAlbumTally> readKeptAlbumTally(const LibraryFiles& files) {
    auto bytes = foundation::readFile(files.albumTallyFile());
    if (!bytes) return std::nullopt;
    const std::string text(bytes->begin(), bytes->end());
    KeptAlbumTally kept;
    std::size_t at = 0;
    bool reads = true;
    // The first label tells whether there is a settled pair; text that opens with the saving line
    // has none.
    if (text.substr(0, kCollections.size()) == kCollections) {
        kept.settled = readPair(text, at);
        reads = kept.settled.has_value();
    }
    if (reads && at < text.size()) {
        auto mark = readLine(text, at, kSaving);
        auto tally = mark ? readPair(text, at) : std::nullopt;
        if (tally) kept.saving = KeptAlbumTally::Saving{*mark, *tally};
        reads = tally.has_value();
    }
    // The whole text must be used up. An empty file fails too, since it yields neither pair.
    if (!reads || at != text.size() || (!kept.settled && !kept.saving)) {
        foundation::warning("Photo library: the album counts beside the catalogue do not read; ignored");
        return std::nullopt;
    }
    return kept;
}

std::optional<AlbumTally> albumTallyFor(const std::optional<KeptAlbumTally>& kept, Database& db, bool marksRead) {
    if (!kept) return std::nullopt;
    if (!kept->saving) return kept->settled;
    if (!marksRead) return std::nullopt;
    auto mark = markIn(db);
    if (!mark) return std::nullopt;
    // The mark commits or rolls back with the albums. If the file says saving 5, a catalogue at 5
    // has the change and gets the new counts; one still at 4 gets the settled pair, which may be
    // empty.
    return *mark == kept->saving->mark ? std::optional<AlbumTally>(kept->saving->tally) : kept->settled;
}

// The counts include this transaction's own uncommitted changes. From mark 4 it sets 5; should the
// transaction roll back, the catalogue stays at 4 and the file's settled pair still answers for
// it.
void keepAlbumTally(Database& db, const LibraryFiles& files) {
    auto now = countAlbums(db);
    auto mark = markIn(db);
    if (!now || !mark) return drop(files);
    const auto kept = readKeptAlbumTally(files);
    // Unchanged counts need no new mark or file, but only when no change is pending; otherwise the
    // file has to be written again.
    if (kept && !kept->saving && kept->settled == now) return;
    // Before this transaction sets its mark: the counts of the catalogue as saved.
    KeptAlbumTally next{albumTallyFor(kept, db), KeptAlbumTally::Saving{*mark + 1, *now}};
    Statement set = db.prepare("INSERT OR REPLACE INTO library_values (key, value) VALUES (?1, ?2)");
    if (!set.bind(1, std::string(kMarkKey)).bind(2, next.saving->mark).run() || !write(files, next)) drop(files);
}

void settleAlbumTally(Database& db, const LibraryFiles& files) {
    const auto kept = readKeptAlbumTally(files);
    if (!kept || !kept->saving) return;
    auto saved = albumTallyFor(kept, db);
    // When the matching pair cannot be told, the file keeps what it has.
    if (saved && !write(files, KeptAlbumTally{*saved, std::nullopt})) drop(files);
}

}  // namespace photos::detail

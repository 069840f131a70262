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

std::string textOf(const AlbumTally& tally) {
    return std::string(kCollections) + std::to_string(tally.collections) + "\n" + std::string(kMemberships) +
           std::to_string(tally.memberships) + "\n";
}

// Reads "<label><count>\n" at `at`, moving past it; none when it is not there.
std::optional<std::int64_t> readLine(std::string_view text, std::size_t& at, std::string_view label) {
    if (text.substr(at, label.size()) != label) return std::nullopt;
    const char* begin = text.data() + at + label.size();
    const char* end = text.data() + text.size();
    std::int64_t value = -1;
    auto [stop, error] = std::from_chars(begin, end, value);
    if (error != std::errc() || value < 0 || stop == end || *stop != '\n') return std::nullopt;
    at = std::size_t(stop - text.data()) + 1;
    return value;
}

std::optional<AlbumTally> countAlbums(Database& db) {
    Statement q = db.prepare("SELECT (SELECT COUNT(*) FROM collections), (SELECT COUNT(*) FROM memberships)");
    if (!q.next()) return std::nullopt;
    return AlbumTally{q.integer(0), q.integer(1)};
}

}  // namespace

std::optional<AlbumTally> readAlbumTally(const LibraryFiles& files) {
    auto bytes = foundation::readFile(files.albumTallyFile());
    if (!bytes) return std::nullopt;
    const std::string text(bytes->begin(), bytes->end());
    std::size_t at = 0;
    auto collections = readLine(text, at, kCollections);
    auto memberships = collections ? readLine(text, at, kMemberships) : std::nullopt;
    if (!memberships || at != text.size()) {
        foundation::warning("Photo library: the album counts beside the catalogue do not read; ignored");
        return std::nullopt;
    }
    return AlbumTally{*collections, *memberships};
}

void keepAlbumTally(Database& db, const LibraryFiles& files) {
    auto now = countAlbums(db);
    if (now && readAlbumTally(files) == now) return;
    if (now && foundation::writeFileAtomically(files.albumTallyFile(), foundation::dataFromString(textOf(*now)))) return;
    foundation::warning("Photo library: cannot keep the album counts beside the catalogue");
    dropAlbumTally(files);
}

void dropAlbumTally(const LibraryFiles& files) {
    std::error_code ec;
    fs::remove(files.albumTallyFile(), ec);
}

}  // namespace photos::detail

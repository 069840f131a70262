// The photo library opening a catalogue file that may be damaged: the open
// either fails with an error or gives a library that answers its fetches.
#include <sqlite3.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include "fuzz/fuzz_target.h"
#include "platform/photos/photo_library.h"

namespace {

namespace fs = std::filesystem;

// The relative paths the catalogue names for resource files and staged
// moves, read without the library (none when the file does not open).
// Only read: the file the library opens next is the fuzzed one.
std::vector<std::string> namedPaths(const fs::path& catalogue) {
    std::vector<std::string> paths;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(catalogue.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        for (const char* sql : {"SELECT path FROM resources LIMIT 16", "SELECT staged FROM pending_moves LIMIT 16"}) {
            sqlite3_stmt* statement = nullptr;
            if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK) continue;
            while (sqlite3_step(statement) == SQLITE_ROW)
                if (auto text = sqlite3_column_text(statement, 0))
                    paths.emplace_back(reinterpret_cast<const char*>(text));
            sqlite3_finalize(statement);
        }
    }
    sqlite3_close(db);
    return paths;
}

bool isWithin(const fs::path& path, const fs::path& folder) {
    auto [end, unused] = std::mismatch(folder.begin(), folder.end(), path.begin(), path.end());
    return end == folder.end() && path != folder;
}

// Puts a small file at each named path inside the library's resource and
// staging folders, so that the opening finds rows with files as well as
// rows without (never over the catalogue itself).
void layOutResources(const fs::path& folder) {
    const std::uint8_t bytes[] = {0xff, 0xd8, 0xff, 0xd9};
    auto resources = (folder / "resources").lexically_normal(), staging = (folder / "staging").lexically_normal();
    for (const auto& relative : namedPaths(folder / "Catalogue.sqlite")) {
        auto path = (folder / relative).lexically_normal();
        if (relative.find('\0') != std::string::npos || !(isWithin(path, resources) || isWithin(path, staging)))
            continue;
        std::error_code ignored;
        fs::create_directories(path.parent_path(), ignored);
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes), sizeof bytes);
    }
}

}  // namespace

QUORIN_FUZZ_TARGET(photo_catalogue) {
    auto folder = quorin::fuzz::writeInput("photos", "Photo Library/Catalogue.sqlite", data, size).parent_path();
    auto root = folder.parent_path();
    layOutResources(folder);
    // Beside the library: a catalogue naming paths out of it must not reach this.
    const std::uint8_t mark[] = {'k', 'e', 'e', 'p'};
    auto outside = root / "outside.txt";
    quorin::fuzz::writeFile(outside, mark, sizeof mark);

    {
        auto opened = photos::PhotoLibrary::open(folder);
        if (opened) {
            auto library = *opened;
            library->setAuthorizationStatus(photos::AuthorizationStatus::authorized);
            auto assets = library->fetchAssets();
            for (std::size_t i = 0; i < assets.count(); ++i) {
                auto asset = assets.object(i);
                (void)library->resources(asset);
                (void)library->contentFile(asset, photos::ContentVersion::current);
            }
            for (const auto& kind : {photos::CollectionKind::album, photos::CollectionKind::smartAlbum}) {
                auto collections = library->fetchAssetCollections(kind);
                for (std::size_t i = 0; i < collections.count(); ++i)
                    (void)library->fetchAssets(collections.object(i));
            }
            (void)library->fetchTopLevelUserCollections();
            (void)library->changeLog();
            library->checkForExternalChanges();
            // Opening keeps what it cannot mend: a file it cannot take back
            // as an item (bytes that are no picture) stays without a row, and
            // a row whose file is gone stays, hidden, until the file is back.
            // What opening must finish is everything else.
            const auto keptAsItIs = [](const std::string& problem) {
                for (const char* kind : {"file without a row", "missing file", "asset without content"})
                    if (problem.rfind(kind, 0) == 0) return true;
                return false;
            };
            for (const auto& problem : library->verifyConsistency())
                if (!keptAsItIs(problem)) quorin::fuzz::fail("an opened library is not consistent: " + problem);
        }
    }
    if (!std::filesystem::exists(outside)) quorin::fuzz::fail("opening the library removed a file outside it");
}

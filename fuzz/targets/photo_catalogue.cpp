// The photo library opening a catalogue file that may be damaged: the open
// either fails with an error or gives a library that answers its fetches.
#include <system_error>

#include "fuzz/fuzz_target.h"
#include "platform/photos/photo_library.h"

QUORIN_FUZZ_TARGET(photo_catalogue) {
    auto root = quorin::fuzz::scratchFolder() / "photos";
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
    auto folder = root / "Photo Library";
    quorin::fuzz::writeFile(folder / "Catalogue.sqlite", data, size);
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
            auto problems = library->verifyConsistency();
            if (!problems.empty()) quorin::fuzz::fail("an opened library is not consistent: " + problems.front());
        }
    }
    if (!std::filesystem::exists(outside)) quorin::fuzz::fail("opening the library removed a file outside it");
}

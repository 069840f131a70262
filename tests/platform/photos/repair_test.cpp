// A repair keeps what the user made: favourites, hidden items, albums,
// places and dates read back from the damaged catalogue wherever it still
// reads, dates and places read from the files where it does not, and the
// user told what was done and what could not be kept, even when the
// process ends before it could say so.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <map>

#include "platform/foundation/data.h"
#include "platform/imageio/image_encoding.h"
#include "platform/imageio/metadata.h"
#include "tests/platform/photos/catalogue_damage.h"
#include "tests/platform/photos/photos_fixture.h"
#include "tests/support/temp_folder.h"

namespace {

using namespace photos;
namespace fs = std::filesystem;

constexpr double kFirstDate = 1714558830;  // 2024-05-01 10:20:30 UTC

// What the user made of one item, and what its file says of it.
struct Made {
    double date = 0;
    std::optional<Location> place;
    bool favorite = false, hidden = false, inAlbum = false;
};

// A picture whose Exif says when and, when given, where it was taken, as
// the camera writes it.
foundation::Data pictureTaken(double date, const std::optional<Location>& place) {
    foundation::PlistDict properties{
        {imageio::property::exif, foundation::PlistDict{{imageio::property::exif_key::dateTimeOriginal,
                                                          imageio::exifDateText(date)}}}};
    if (place)
        properties[imageio::property::gps] = imageio::makeGPSDictionary(place->latitude, place->longitude, place->altitude, date);
    return *imageio::encodeImage(*imageio::Image::filled(8, 6, 0.2, 0.4, 0.6), imageio::ImageFormat::jpeg, properties);
}

// 60 items, made in one change: every other one located; the last ones
// (written last, so on the catalogue's last pages) two favourites, a hidden
// one and, unless `withAlbum` is false, three in the album "Trip".
std::map<std::string, Made> makeLibrary(const fs::path& folder, bool withAlbum = true) {
    std::map<std::string, Made> made;
    auto library = *PhotoLibrary::open(folder);
    library->setAuthorizationStatus(AuthorizationStatus::authorized);
    EXPECT_FALSE(library->performChangesAndWait([&](ChangeTransaction& t) {
        std::vector<AssetPlaceholder> trip;
        for (int i = 0; i < 60; ++i) {
            Made m;
            m.date = kFirstDate + 60 * i;
            if (i % 2 == 0) m.place = Location{-33.8568 + i * 0.01, 151.2153 - i * 0.01, 12.5, 0, m.date};
            m.favorite = i == 57 || i == 58;
            m.hidden = i == 59;
            m.inAlbum = withAlbum && i >= 54 && i < 57;
            auto& request = t.creationRequestForAsset();
            request.addResource(ResourceType::photo, pictureTaken(m.date, m.place));
            request.creationDate = m.date;
            request.location = m.place;
            request.isFavorite = m.favorite;
            request.isHidden = m.hidden;
            if (m.inAlbum) trip.push_back(request.placeholderForCreatedAsset());
            made[request.identifier] = m;
        }
        if (withAlbum) t.creationRequestForAlbum("Trip").addAssets(trip);
    }));
    return made;
}

// The number and size of the pages of a table's tree, from the closed catalogue.
std::pair<std::int64_t, std::int64_t> rootAndPageSize(const fs::path& catalogue, const std::string& name) {
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open(catalogue.c_str(), &db), SQLITE_OK);
    std::int64_t values[2] = {0, 0};
    const std::string sql[2] = {"SELECT rootpage FROM sqlite_master WHERE name = '" + name + "'", "PRAGMA page_size"};
    for (int i = 0; i < 2; ++i) {
        sqlite3_stmt* q = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(db, sql[i].c_str(), -1, &q, nullptr), SQLITE_OK);
        EXPECT_EQ(sqlite3_step(q), SQLITE_ROW);
        values[i] = sqlite3_column_int64(q, 0);
        sqlite3_finalize(q);
    }
    sqlite3_close(db);
    return {values[0], values[1]};
}

void overwritePage(const fs::path& catalogue, std::int64_t page, std::int64_t pageSize) {
    std::fstream f(catalogue, std::ios::in | std::ios::out | std::ios::binary);
    f.seekp((page - 1) * pageSize);
    std::string junk(static_cast<std::size_t>(pageSize), '\x5a');
    f.write(junk.data(), static_cast<std::streamsize>(junk.size()));
}

// 4 KiB of garbage over the page of the date index: every row still reads.
void garbageOverTheDateIndex(const fs::path& catalogue) {
    auto [root, pageSize] = rootAndPageSize(catalogue, "assets_by_date");
    overwritePage(catalogue, root, pageSize);
}

// Garbage over the first page of rows of the items table (the oldest items).
void garbageOverTheFirstItems(const fs::path& catalogue) {
    auto [root, pageSize] = rootAndPageSize(catalogue, "assets");
    std::ifstream in(catalogue, std::ios::binary);
    std::vector<unsigned char> page(static_cast<std::size_t>(pageSize));
    in.seekg((root - 1) * pageSize);
    in.read(reinterpret_cast<char*>(page.data()), pageSize);
    ASSERT_EQ(page[0], 0x05) << "the items table fits one page";  // an interior page of a table tree
    const std::size_t firstCell = page[12] << 8 | page[13];
    const std::int64_t child = page[firstCell] << 24 | page[firstCell + 1] << 16 | page[firstCell + 2] << 8 | page[firstCell + 3];
    overwritePage(catalogue, child, pageSize);
}

std::vector<fs::path> setAside(const fs::path& folder) {
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().filename().string().starts_with("Catalogue damaged ")) found.push_back(entry.path());
    return found;
}

TEST(Repair, KeepsWhatStillReadsAndReadsDatesAndPlacesFromTheFilesForTheRest) {
    struct Case {
        const char* name;
        void (*damage)(const fs::path&);
        bool rowsLost;    // some items' rows do not read: they come from their files alone
        bool albumsLost;  // the album does not read
    } cases[] = {
        {"garbage over an index page", garbageOverTheDateIndex, false, false},
        {"garbage over a page of items", garbageOverTheFirstItems, true, false},
        {"not a catalogue at all", photostest::replaceWithGarbage, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TempFolder folder;
        const fs::path path = folder.path() / "Library";
        const auto made = makeLibrary(path);
        c.damage(path / "Catalogue.sqlite");

        auto opened = PhotoLibrary::open(path);
        ASSERT_TRUE(opened) << describe(opened.error());
        auto library = *opened;
        ASSERT_EQ(setAside(path).size(), 1u);
        if (library->authorizationStatus() != AuthorizationStatus::authorized)  // its answer lost with the file
            library->setAuthorizationStatus(AuthorizationStatus::authorized);
        EXPECT_EQ(library->verifyConsistency(), std::vector<std::string>{});

        FetchOptions everything;
        everything.includeHiddenAssets = true;
        auto assets = library->fetchAssets(everything);
        ASSERT_EQ(assets.count(), 60u);
        int favourites = 0, hidden = 0;
        for (const auto& asset : assets) {
            SCOPED_TRACE(asset->localIdentifier);
            const Made& m = made.at(asset->localIdentifier);
            // Dates and places hold for every item: read back, or read from its file.
            EXPECT_EQ(asset->creationDate, std::optional<double>(m.date));
            ASSERT_EQ(asset->location.has_value(), m.place.has_value());
            if (m.place) {
                EXPECT_NEAR(asset->location->latitude, m.place->latitude, 1e-6);
                EXPECT_NEAR(asset->location->longitude, m.place->longitude, 1e-6);
                EXPECT_NEAR(asset->location->altitude, m.place->altitude, 1e-3);
                EXPECT_NEAR(asset->location->timestamp, m.place->timestamp, 1e-3);
            }
            favourites += asset->isFavorite;
            hidden += asset->isHidden;
        }
        auto favouriteAlbum = library->fetchAssetCollections(CollectionKind::smartAlbum, CollectionSubtype::smartAlbumFavorites);
        auto albums = library->fetchTopLevelUserCollections();
        auto report = library->repairToReport();
        ASSERT_TRUE(report);
        EXPECT_TRUE(report->rebuilt);
        EXPECT_EQ(report->items, 60);
        const auto fromFiles = report->takenBack;
        if (!c.rowsLost) {
            EXPECT_EQ(fromFiles, 0);
        } else {
            EXPECT_GT(fromFiles, 0);
        }
        if (!c.albumsLost) {
            // The favourites, the hidden item and the album were on pages that still read.
            EXPECT_LT(fromFiles, 60);
            EXPECT_EQ(favourites, 2);
            EXPECT_EQ(hidden, 1);
            EXPECT_EQ(favouriteAlbum.firstObject()->estimatedAssetCount, 2);
            ASSERT_EQ(albums.count(), 1u);
            EXPECT_EQ(albums.firstObject()->localizedTitle, "Trip");
            EXPECT_EQ(library->fetchAssets(albums.firstObject()).count(), 3u);
        } else {
            EXPECT_EQ(fromFiles, 60);
            EXPECT_EQ(favourites, 0);
            EXPECT_EQ(albums.count(), 0u);
        }
        EXPECT_EQ(report->albumsLost, c.albumsLost);
        EXPECT_FALSE(library->repairToReport());  // told once
    }
}

// Whatever the damage, what the user made comes back or the report says
// it could not: an album short of any of its items is told as albums lost,
// a favourite or hidden mark lost is told as items back from their files.
TEST(Repair, WhatDidNotComeBackIsToldWhateverTheDamage) {
    const struct {
        const char* name;
        void (*damage)(const fs::path&);
    } cases[] = {
        {"garbage over an index page", garbageOverTheDateIndex},
        {"garbage over a page of items", garbageOverTheFirstItems},
        {"pages overwritten", photostest::overwritePages},
        {"cut to half its length", photostest::cutInHalf},
        {"not a catalogue at all", photostest::replaceWithGarbage},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TempFolder folder;
        const fs::path path = folder.path() / "Library";
        makeLibrary(path);
        c.damage(path / "Catalogue.sqlite");
        auto library = *PhotoLibrary::open(path);
        FetchOptions everything;
        everything.includeHiddenAssets = true;
        int favourites = 0, hidden = 0;
        for (const auto& asset : library->fetchAssets(everything)) {
            favourites += asset->isFavorite;
            hidden += asset->isHidden;
        }
        std::size_t inTrip = 0;
        for (const auto& album : library->fetchTopLevelUserCollections())
            if (album->localizedTitle == "Trip") inTrip = library->fetchAssets(album).count();
        auto report = library->repairToReport();
        ASSERT_TRUE(report);
        EXPECT_EQ(report->items, 60);
        if (inTrip < 3) {
            EXPECT_TRUE(report->albumsLost) << inTrip << " of the album's 3 items came back";
        }
        if (favourites < 2 || hidden < 1) {
            EXPECT_GT(report->takenBack, 0);
        }
    }
}

// Albums are told lost only where the library had some that did not come
// back whole: a library that never had one, or whose albums were all
// deleted, hears nothing of albums however its catalogue was damaged. A
// library kept before the albums were counted beside the catalogue is told
// as before: albums lost whenever their rows did not all read.
TEST(Repair, AlbumsAreToldLostOnlyWhereTheLibraryHadThem) {
    enum class Albums { none, allDeleted, trip, tripUncounted };
    const struct {
        const char* name;
        void (*damage)(const fs::path&);
    } damages[] = {
        {"garbage over a page of items", garbageOverTheFirstItems},
        {"pages overwritten", photostest::overwritePages},
        {"cut to half its length", photostest::cutInHalf},
        {"not a catalogue at all", photostest::replaceWithGarbage},
    };
    for (const auto& d : damages) {
        for (Albums albums : {Albums::none, Albums::allDeleted, Albums::trip, Albums::tripUncounted}) {
            SCOPED_TRACE(std::string(d.name) + ", albums case " + std::to_string(int(albums)));
            testsupport::TempFolder folder;
            const fs::path path = folder.path() / "Library";
            makeLibrary(path, albums != Albums::none);
            if (albums == Albums::allDeleted) {
                auto library = *PhotoLibrary::open(path);
                auto trip = library->fetchTopLevelUserCollections();
                ASSERT_EQ(trip.count(), 1u);
                ASSERT_FALSE(library->performChangesAndWait(
                    [&](ChangeTransaction& t) { t.deleteCollections({trip.firstObject()}); }));
            }
            if (albums == Albums::tripUncounted) {
                EXPECT_TRUE(fs::remove(path / "Album counts"));
            }
            d.damage(path / "Catalogue.sqlite");

            auto library = *PhotoLibrary::open(path);
            ASSERT_EQ(setAside(path).size(), 1u);
            std::size_t inTrip = 0, albumsBack = library->fetchTopLevelUserCollections().count();
            for (const auto& album : library->fetchTopLevelUserCollections())
                if (album->localizedTitle == "Trip") inTrip = library->fetchAssets(album).count();
            auto report = library->repairToReport();
            ASSERT_TRUE(report);
            EXPECT_TRUE(report->rebuilt);
            EXPECT_EQ(report->items, 60);
            switch (albums) {
            case Albums::none:
            case Albums::allDeleted:
                EXPECT_EQ(albumsBack, 0u);
                EXPECT_FALSE(report->albumsLost);
                break;
            case Albums::trip:
                EXPECT_EQ(report->albumsLost, inTrip < 3) << inTrip << " of the album's 3 items came back";
                break;
            case Albums::tripUncounted:
                if (inTrip < 3) {
                    EXPECT_TRUE(report->albumsLost) << inTrip << " of the album's 3 items came back";
                }
                break;
            }
            if (d.damage == photostest::replaceWithGarbage && albums >= Albums::trip) {
                EXPECT_TRUE(report->albumsLost) << "nothing read back";
            }
            // The rebuilt catalogue's counts are kept for the next repair.
            library.reset();
            auto counts = foundation::readFile(path / "Album counts").value_or(foundation::Data{});
            EXPECT_EQ(std::string(counts.begin(), counts.end()),
                      "collections " + std::to_string(albumsBack) + "\nmemberships " + std::to_string(inTrip) + "\n");
        }
    }
}

// The library folder `from` copied to `to` as a process killed now leaves it.
void copyAsAKillLeavesIt(const fs::path& from, const fs::path& to) {
    fs::copy(from, to, fs::copy_options::recursive);
    fs::remove(to / "Catalogue.sqlite-shm");  // memory of the process, rebuilt from the log
}

// The library folder as a process killed at `phase` of the next change of
// `library` leaves it, copied to `to` at that point.
void changeKilledAt(PhotoLibrary& library, ChangePhase phase, const fs::path& to,
                    const std::function<void(ChangeTransaction&)>& change) {
    const fs::path from = library.folder();
    bool copied = false;
    PhotoLibrary::setChangePhaseHookForTesting([&](ChangePhase now) {
        if (now != phase || copied) return;
        copyAsAKillLeavesIt(from, to);
        copied = true;
    });
    EXPECT_FALSE(library.performChangesAndWait(change));
    PhotoLibrary::setChangePhaseHookForTesting(nullptr);
    ASSERT_TRUE(copied);
}

// A process killed while a change of the albums is saved, before or after
// its commit, leaves album counts that agree with the catalogue: damage
// that then takes the albums' page is told as albums lost exactly when the
// catalogue held the album.
TEST(Repair, AlbumCountsAgreeWithTheCatalogueWhereverAKillCutAnAlbumChange) {
    const struct {
        const char* name;
        bool tripBefore;  // the album is there before the change (which deletes it), else made by it
        ChangePhase killedAt;
        bool albumsLost;
    } cases[] = {
        {"album made, killed before its commit", false, ChangePhase::albumCountsKept, false},
        {"album made, killed after its commit", false, ChangePhase::committed, true},
        {"album deleted, killed before its commit", true, ChangePhase::albumCountsKept, true},
        {"album deleted, killed after its commit", true, ChangePhase::committed, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TempFolder folder;
        const fs::path path = folder.path() / "Library", killed = folder.path() / "Killed";
        makeLibrary(path, c.tripBefore);
        {
            auto library = *PhotoLibrary::open(path);
            auto albums = library->fetchTopLevelUserCollections();
            ASSERT_EQ(albums.count(), c.tripBefore ? 1u : 0u);
            std::vector<AssetRef> three;
            for (const auto& asset : library->fetchAssets())
                if (three.size() < 3) three.push_back(asset);
            changeKilledAt(*library, c.killedAt, killed, [&](ChangeTransaction& t) {
                if (c.tripBefore)
                    t.deleteCollections({albums.firstObject()});
                else
                    t.creationRequestForAlbum("Trip").addAssets(three);
            });
        }
        auto [root, pageSize] = rootAndPageSize(killed / "Catalogue.sqlite", "collections");
        overwritePage(killed / "Catalogue.sqlite", root, pageSize);

        auto library = *PhotoLibrary::open(killed);
        ASSERT_EQ(setAside(killed).size(), 1u);
        auto report = library->repairToReport();
        ASSERT_TRUE(report);
        EXPECT_TRUE(report->rebuilt);
        EXPECT_EQ(report->items, 60);
        EXPECT_EQ(report->albumsLost, c.albumsLost);
    }
}

// A catalogue lost outright: the opening reads the counts beside it before
// it counts the new catalogue's, and tells albums lost where there were any.
TEST(Repair, ALostCatalogueIsToldAsAlbumsLostWhereTheLibraryHadThem) {
    for (bool withAlbum : {false, true}) {
        SCOPED_TRACE(withAlbum ? "an album" : "no album");
        testsupport::TempFolder folder;
        const fs::path path = folder.path() / "Library";
        makeLibrary(path, withAlbum);
        ASSERT_TRUE(fs::remove(path / "Catalogue.sqlite"));
        {
            auto library = *PhotoLibrary::open(path);
            auto report = library->repairToReport();
            ASSERT_TRUE(report);
            EXPECT_TRUE(report->rebuilt);
            EXPECT_EQ(report->items, 60);
            EXPECT_EQ(report->albumsLost, withAlbum);
        }
        auto counts = foundation::readFile(path / "Album counts").value_or(foundation::Data{});
        EXPECT_EQ(std::string(counts.begin(), counts.end()), "collections 0\nmemberships 0\n");
        EXPECT_FALSE((*PhotoLibrary::open(path))->repairToReport());  // told once
    }
}

// The library folder as a process killed at `phase` (its first time) of
// opening `from` leaves it, copied to `to` at that point.
void openingKilledAt(const fs::path& from, ChangePhase phase, const fs::path& to) {
    bool copied = false;
    PhotoLibrary::setChangePhaseHookForTesting([&](ChangePhase now) {
        if (now != phase || copied) return;
        copyAsAKillLeavesIt(from, to);
        copied = true;
    });
    EXPECT_TRUE(PhotoLibrary::open(from));
    PhotoLibrary::setChangePhaseHookForTesting(nullptr);
    ASSERT_TRUE(copied);
}

// A process killed while its opening builds a catalogue anew, once the new
// catalogue is written and before the tidying that tells of the repair has
// committed (nothing read back into it yet, or items being taken back from
// their files): the next opening tells the repair all the same, albums lost
// where the library had them, once.
TEST(Repair, ARebuildAKillCutShortIsToldAtTheNextOpening) {
    const struct {
        const char* name;
        bool withAlbum;
        void (*damage)(const fs::path&);  // none: the catalogue is lost
        ChangePhase killedAt;
        bool albumsLost;
    } cases[] = {
        {"lost, killed once the new catalogue was written", true, nullptr, ChangePhase::catalogueCreated, true},
        {"lost, killed taking items back", true, nullptr, ChangePhase::itemAdopted, true},
        {"lost, no album, killed taking items back", false, nullptr, ChangePhase::itemAdopted, false},
        {"damaged, killed before anything was read back", true, garbageOverTheDateIndex, ChangePhase::catalogueCreated,
         true},
        {"damaged, no album, killed before anything was read back", false, garbageOverTheDateIndex,
         ChangePhase::catalogueCreated, false},
        {"damaged, killed taking items back", true, garbageOverTheFirstItems, ChangePhase::itemAdopted, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TempFolder folder;
        const fs::path path = folder.path() / "Library", killed = folder.path() / "Killed";
        makeLibrary(path, c.withAlbum);
        if (c.damage)
            c.damage(path / "Catalogue.sqlite");
        else
            ASSERT_TRUE(fs::remove(path / "Catalogue.sqlite"));
        ASSERT_NO_FATAL_FAILURE(openingKilledAt(path, c.killedAt, killed));

        auto library = *PhotoLibrary::open(killed);
        FetchOptions everything;
        everything.includeHiddenAssets = true;
        EXPECT_EQ(library->fetchAssets(everything).count(), 60u);
        const std::size_t albums = library->fetchTopLevelUserCollections().count();
        EXPECT_EQ(albums, c.albumsLost || !c.withAlbum ? 0u : 1u);
        auto report = library->repairToReport();
        ASSERT_TRUE(report);
        EXPECT_TRUE(report->rebuilt);
        EXPECT_EQ(report->items, 60);
        EXPECT_EQ(report->albumsLost, c.albumsLost);
        EXPECT_FALSE(library->repairToReport());
        library.reset();
        EXPECT_FALSE((*PhotoLibrary::open(killed))->repairToReport());  // and only once
    }
}

TEST(Repair, TheRepairIsToldAtTheNextOpeningWhenTheProcessEndedBeforeItCouldSayIt) {
    testsupport::TempFolder folder;
    const fs::path path = folder.path() / "Library";
    makeLibrary(path);
    photostest::replaceWithGarbage(path / "Catalogue.sqlite");
    {
        auto repaired = *PhotoLibrary::open(path);  // ends without a word to the user
        EXPECT_EQ(repaired->fetchAssets().count(), 60u);
    }
    auto library = *PhotoLibrary::open(path);
    auto report = library->repairToReport();
    ASSERT_TRUE(report);
    EXPECT_TRUE(report->rebuilt);
    EXPECT_EQ(report->takenBack, 60);
    EXPECT_EQ(report->items, 60);
    EXPECT_FALSE(library->repairToReport());
    library.reset();
    EXPECT_FALSE((*PhotoLibrary::open(path))->repairToReport());  // and only once
}

TEST(Repair, AStrayPictureTakenBackIsToldAsSuchNotAsDamage) {
    testsupport::TempFolder folder;
    const fs::path path = folder.path() / "Library";
    makeLibrary(path);
    fs::create_directories(path / "resources" / "zz");
    photostest::writeFile(path / "resources" / "zz" / "stray.jpg", pictureTaken(kFirstDate - 60, std::nullopt));
    auto library = *PhotoLibrary::open(path);
    auto report = library->repairToReport();
    ASSERT_TRUE(report);
    EXPECT_FALSE(report->rebuilt);
    EXPECT_EQ(report->takenBack, 1);
    EXPECT_FALSE(report->albumsLost);
    EXPECT_TRUE(setAside(path).empty());
}

}  // namespace

// Reliability of the photo library: a process killed in the middle of a
// change, two processes writing at once, damaged catalogues and leftovers.
//
// Child processes are this test program run again with one of the
// DISABLED_ child tests selected; the parent passes the library folder and
// its orders in the environment.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <future>
#include <set>
#include <thread>

#include "platform/foundation/data_folder.h"
#include "platform/photos/image_manager.h"
#include "tests/platform/photos/catalogue_damage.h"
#include "tests/platform/photos/photos_fixture.h"

namespace {

using namespace photos;
using photostest::env;
using photostest::spawnChild;
using photostest::waitFor;
namespace fs = std::filesystem;

std::shared_ptr<PhotoLibrary> openAuthorised(const fs::path& folder) {
    auto library = *PhotoLibrary::open(folder);
    library->setAuthorizationStatus(AuthorizationStatus::authorized);
    return library;
}

std::optional<PhotosError> addTinyPhoto(PhotoLibrary& library) {
    return library.performChangesAndWait(
        [](ChangeTransaction& t) { t.creationRequestForAsset().addResource(ResourceType::photo, photostest::jpeg(4, 4)); });
}

// The child: creates assets (one resource moved in from a file) and deletes
// the previous one, change after change. At the chosen phase of the chosen
// change it tells the parent and waits to be killed.
TEST(DISABLED_ReliabilityChild, ChangesUntilKilled) {
    fs::path folder = env("PHOTOS_CHILD_LIBRARY");
    int stopAt = std::atoi(env("PHOTOS_CHILD_CHANGE"));
    int phase = std::atoi(env("PHOTOS_CHILD_PHASE"));
    int signalFd = std::atoi(env("PHOTOS_CHILD_FD"));
    auto library = openAuthorised(folder);
    int change = 0;
    PhotoLibrary::setChangePhaseHookForTesting([&](ChangePhase p) {
        if (change != stopAt || static_cast<int>(p) != phase) return;
        char byte = 'k';
        (void)!::write(signalFd, &byte, 1);
        ::pause();  // until the parent's SIGKILL
    });
    AssetRef previous;
    for (change = 1; change <= stopAt; ++change) {
        fs::path source = folder.parent_path() / ("incoming-" + std::to_string(change) + ".jpg");
        photostest::writeFile(source, photostest::jpeg(16, 16));
        std::string id;
        auto error = library->performChangesAndWait([&](ChangeTransaction& t) {
            auto& r = t.creationRequestForAsset();
            r.addResource(ResourceType::photo, source, {true, "", ""});
            r.addResource(ResourceType::alternatePhoto, photostest::jpeg(8, 8));
            id = r.identifier;
            if (previous) t.deleteAssets({previous});
        });
        ASSERT_FALSE(error);
        previous = library->fetchAssets(std::vector<std::string>{id}).firstObject();
    }
}

// A child that adds assets while the parent does the same.
TEST(DISABLED_ReliabilityChild, AddsAssets) {
    auto library = openAuthorised(env("PHOTOS_CHILD_LIBRARY"));
    for (int i = 0; i < 15; ++i) ASSERT_FALSE(addTinyPhoto(*library));
}

// A child that ends while photo work (a picture being prepared for a
// manager already let go) still holds its library: the work goes on until
// the process has begun to end, and a moment longer.
std::atomic<bool> ending{false};

TEST(DISABLED_ReliabilityChild, EndsWhilePhotoWorkHoldsTheLibrary) {
    auto library = openAuthorised(env("PHOTOS_CHILD_LIBRARY"));
    ASSERT_FALSE(addTinyPhoto(*library));
    auto entered = std::make_shared<std::promise<void>>();
    ImageManager::setDecodeHookForTesting([entered](const std::string&) {
        entered->set_value();
        while (!ending) std::this_thread::yield();
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    });
    CachingImageManager(library).startCachingImages({library->fetchAssets().firstObject()}, {4, 4},
                                                    ContentMode::aspectFit);
    entered->get_future().wait();
    std::atexit([] { ending = true; });
}

TEST(Reliability, AProcessKilledMidChangeLeavesAnOpenableConsistentLibrary) {
    // The third change creates asset 3 (moving incoming-3.jpg in) and deletes asset 2.
    // Killed before it saved, the change is not made, but asset 3, whose
    // files were all staged, is a capture: it is taken back.
    struct Case {
        ChangePhase phase;
        bool saved;  // whether the third change took effect
    } cases[] = {{ChangePhase::staged, false}, {ChangePhase::committed, true}, {ChangePhase::filesInPlace, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.phase));
        testsupport::TempFolder folder;
        fs::path library = folder.path() / "Library";
        int pipeFds[2];
        ASSERT_EQ(::pipe(pipeFds), 0);
        pid_t child = spawnChild("DISABLED_ReliabilityChild.ChangesUntilKilled",
                                 {"PHOTOS_CHILD_LIBRARY=" + library.string(), "PHOTOS_CHILD_CHANGE=3",
                                  "PHOTOS_CHILD_PHASE=" + std::to_string(static_cast<int>(c.phase)),
                                  "PHOTOS_CHILD_FD=" + std::to_string(pipeFds[1]), "TMPDIR=" + folder.path().string()});
        ASSERT_GT(child, 0);
        ::close(pipeFds[1]);
        char byte = 0;
        ASSERT_EQ(::read(pipeFds[0], &byte, 1), 1) << "the child stopped before the chosen phase";
        ::kill(child, SIGKILL);
        EXPECT_TRUE(WIFSIGNALED(waitFor(child)));
        ::close(pipeFds[0]);

        auto reopened = openAuthorised(library);
        EXPECT_EQ(reopened->verifyConsistency(), std::vector<std::string>{});
        auto assets = reopened->fetchAssets();
        // One asset survives each saved change, the newest; asset 3 taken back joins asset 2.
        ASSERT_EQ(assets.count(), c.saved ? 1u : 2u);
        for (std::size_t i = 0; i < assets.count(); ++i)
            for (const auto& resource : reopened->resources(assets.object(i)))
                EXPECT_TRUE(fs::exists(reopened->resourceFile(assets.object(i), resource.type)->path));
        // The moved file is in the library, saved or taken back.
        EXPECT_FALSE(fs::exists(folder.path() / "incoming-3.jpg"));
        EXPECT_EQ(reopened->changeLog().size(), c.saved ? 5u : 4u);  // 1 + 2 + 2 inserts and deletes, or 1 + 2 + 1 taken back
    }
}

TEST(Reliability, TwoProcessesWritingAtOnceLoseNothing) {
    testsupport::TempFolder folder;
    fs::path path = folder.path() / "Library";
    auto library = openAuthorised(path);
    pid_t child = spawnChild("DISABLED_ReliabilityChild.AddsAssets",
                             {"PHOTOS_CHILD_LIBRARY=" + path.string(), "TMPDIR=" + folder.path().string()});
    ASSERT_GT(child, 0);
    for (int i = 0; i < 15; ++i) ASSERT_FALSE(addTinyPhoto(*library));
    int status = waitFor(child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(library->fetchAssets().count(), 30u);
    EXPECT_EQ(library->verifyConsistency(), std::vector<std::string>{});
}

// Work the library does in the background (the small picture of a photo
// just added) does not keep it open: it closes when its owner lets go,
// waiting for that work, with its catalogue saved and its staging area gone.
TEST(Reliability, ALibraryClosesWhenItsOwnerLetsGoWhateverItsBackgroundWork) {
    testsupport::TempFolder folder;
    fs::path path = folder.path() / "Library";
    auto library = openAuthorised(path);
    auto entered = std::make_shared<std::promise<void>>();
    ImageManager::setDecodeHookForTesting([entered](const std::string&) {
        entered->set_value();
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    });
    ASSERT_FALSE(library->performChangesAndWait(
        [](ChangeTransaction& t) { t.creationRequestForAsset().addResource(ResourceType::photo, photostest::jpeg(900, 600)); }));
    entered->get_future().wait();
    library.reset();
    ImageManager::setDecodeHookForTesting({});
    EXPECT_FALSE(fs::exists(path / "Catalogue.sqlite-wal"));
    EXPECT_TRUE(fs::is_empty(path / "staging"));
    // It finished its picture before the library closed.
    EXPECT_FALSE(fs::is_empty(path / "Thumbnails"));
}

// A process that ends while its photo work holds its library still closes
// it: the library a second process has open shows no staging area left
// behind by a live-looking owner that is gone.
TEST(Reliability, AProcessEndingWhilePhotoWorkHoldsItsLibraryLeavesNothingBehind) {
    testsupport::TempFolder folder;
    fs::path path = folder.path() / "Library";
    auto library = openAuthorised(path);
    pid_t child = spawnChild("DISABLED_ReliabilityChild.EndsWhilePhotoWorkHoldsTheLibrary",
                             {"PHOTOS_CHILD_LIBRARY=" + path.string(), "TMPDIR=" + folder.path().string()});
    ASSERT_GT(child, 0);
    int status = waitFor(child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(library->fetchAssets().count(), 1u);
    EXPECT_EQ(library->verifyConsistency(), std::vector<std::string>{});
}

// Every file of the library folder whose name starts so.
std::vector<fs::path> filesStartingWith(const fs::path& folder, const std::string& prefix) {
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().filename().string().starts_with(prefix)) found.push_back(entry.path());
    return found;
}

// Cut short just after the pages that hold the access answer.
void cutAfterTheAnswer(const fs::path& catalogue) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(catalogue.c_str(), &db), SQLITE_OK);
    std::int64_t lastPage = 0, pageSize = 0;
    for (auto [sql, into] : {std::pair{"SELECT MAX(rootpage) FROM sqlite_master WHERE tbl_name = 'library_values'", &lastPage},
                             std::pair{"PRAGMA page_size", &pageSize}}) {
        sqlite3_stmt* q = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(db, sql, -1, &q, nullptr), SQLITE_OK);
        ASSERT_EQ(sqlite3_step(q), SQLITE_ROW);
        *into = sqlite3_column_int64(q, 0);
        sqlite3_finalize(q);
    }
    sqlite3_close(db);
    const auto length = static_cast<std::uintmax_t>(lastPage * pageSize);
    ASSERT_LT(length, fs::file_size(catalogue));
    fs::resize_file(catalogue, length);
}

TEST(Reliability, ADamagedCatalogueIsSetAsideAndRebuiltFromTheFiles) {
    // The user's access answer survives the rebuild: read from the damaged
    // catalogue while it reads, else from where it is kept beside it.
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> damage;
        AuthorizationStatus answer;
        bool writtenBeforeTheAnswerWasKeptBeside = false;
    } cases[] = {
        {"pages overwritten", photostest::overwritePages, AuthorizationStatus::authorized},
        {"cut to half its length", photostest::cutInHalf, AuthorizationStatus::denied},
        {"not a catalogue at all", photostest::replaceWithGarbage, AuthorizationStatus::denied},
        {"cut short after the answer, an older library", cutAfterTheAnswer, AuthorizationStatus::authorized, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TempFolder folder;
        fs::path path = folder.path() / "Library";
        {
            auto library = openAuthorised(path);
            for (int i = 0; i < 40; ++i) ASSERT_FALSE(addTinyPhoto(*library));
            library->setAuthorizationStatus(c.answer);
        }
        if (c.writtenBeforeTheAnswerWasKeptBeside) {
            ASSERT_TRUE(fs::remove(path / "Authorization"));
        }
        fs::path catalogue = path / "Catalogue.sqlite";
        EXPECT_FALSE(fs::exists(path / "Catalogue.sqlite-wal"));  // closing saved everything into the file
        ASSERT_GT(fs::file_size(catalogue), 8192u);
        c.damage(catalogue);
        auto damaged = foundation::readFile(catalogue);

        auto opened = PhotoLibrary::open(path);
        ASSERT_TRUE(opened) << describe(opened.error());
        auto library = *opened;
        EXPECT_EQ(library->authorizationStatus(), c.answer);
        // A user who said no still sees nothing; asked again, the library holds everything.
        if (c.answer != AuthorizationStatus::authorized) {
            EXPECT_EQ(library->fetchAssets().count(), 0u);
            library->setAuthorizationStatus(AuthorizationStatus::authorized);
        }
        EXPECT_EQ(library->fetchAssets().count(), 40u);
        EXPECT_EQ(library->verifyConsistency(), std::vector<std::string>{});
        // The user hears once how many items the repaired library holds.
        auto report = library->repairToReport();
        ASSERT_TRUE(report);
        EXPECT_EQ(report->items, 40);
        EXPECT_FALSE(library->repairToReport());
        // The damaged catalogue is kept beside, as it was.
        auto aside = filesStartingWith(path, "Catalogue damaged ");
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_EQ(foundation::readFile(aside[0]), damaged);
        EXPECT_TRUE(aside[0].filename().string().ends_with(".sqlite"));
    }
}

TEST(Reliability, ALibraryThatCannotOpenAtAllAnswersWithItsErrorOnce) {
    // A catalogue that cannot be opened as a file (here a folder in its
    // place) is not damage to repair: nothing is set aside or rebuilt.
    testsupport::FreshDataFolder data;
    fs::path path = foundation::dataFolder() / "Photo Library";
    fs::create_directories(path / "Catalogue.sqlite");
    auto shared = PhotoLibrary::shared();
    ASSERT_TRUE(shared->openError());
    EXPECT_EQ(shared->fetchAssets().count(), 0u);
    auto error = shared->performChangesAndWait([](ChangeTransaction&) {});
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code, shared->openError()->code);
    // Access is the user's answer, kept for the session: a writer goes on to
    // its change and hears the open error rather than "not determined".
    std::promise<AuthorizationStatus> answer;
    shared->requestAuthorization([&](AuthorizationStatus status) { answer.set_value(status); });
    EXPECT_EQ(answer.get_future().get(), AuthorizationStatus::authorized);
    EXPECT_EQ(shared->authorizationStatus(), AuthorizationStatus::authorized);
    // The user hears of it once, however many saves fail.
    auto report = shared->openErrorToReport();
    ASSERT_TRUE(report);
    EXPECT_FALSE(shared->openErrorToReport());
    EXPECT_FALSE(shared->repairToReport());
    EXPECT_TRUE(fs::is_directory(path / "Catalogue.sqlite"));
    EXPECT_TRUE(filesStartingWith(path, "Catalogue damaged ").empty());
}

TEST(Reliability, OpeningKeepsEveryFileAndTakesUnnamedOnesBack) {
    testsupport::TempFolder folder;
    fs::path path = folder.path() / "Library";
    ASSERT_FALSE(addTinyPhoto(*openAuthorised(path)));
    fs::create_directories(path / "resources" / "zz" / "stray");
    photostest::writeFile(path / "resources" / "zz" / "stray" / "photo-1.jpg", photostest::jpeg(4, 4));
    photostest::writeFile(path / "resources" / "notes.txt", foundation::dataFromString("not a capture"));
    fs::create_directories(path / "staging" / "DEAD-OWNER");
    photostest::writeFile(path / "staging" / "DEAD-OWNER" / "half", foundation::dataFromString("x"));
    photostest::writeFile(path / "staging" / "DEAD-OWNER.lock", {});
    // A small picture a killed process was writing.
    const fs::path cutShort = path / "Thumbnails" / "AB" / "1-0-4x4.jpg.0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0.tmp";
    fs::create_directories(cutShort.parent_path());
    photostest::writeFile(cutShort, foundation::dataFromString("half a pict"));

    auto library = openAuthorised(path);
    // The stray picture is an item again, where it lies; a file that is no
    // capture stays untouched; staged files of a change never saved go, and
    // so does a small picture written in part.
    EXPECT_TRUE(fs::exists(path / "resources" / "zz" / "stray" / "photo-1.jpg"));
    EXPECT_TRUE(fs::exists(path / "resources" / "notes.txt"));
    EXPECT_FALSE(fs::exists(path / "staging" / "DEAD-OWNER"));
    EXPECT_FALSE(fs::exists(cutShort));
    EXPECT_EQ(library->verifyConsistency(), std::vector<std::string>{"file without a row resources/notes.txt"});
    ASSERT_EQ(library->fetchAssets().count(), 2u);

    // A row whose file has gone stays, left out of fetches and counts
    // until the file is back; the file is never swept away meanwhile.
    fs::path shown = library->contentFile(library->fetchAssets().firstObject(), ContentVersion::current)->path;
    fs::path away = folder.path() / "away.jpg";
    fs::rename(shown, away);
    library.reset();
    library = openAuthorised(path);
    EXPECT_EQ(library->fetchAssets().count(), 1u);
    auto smart = library->fetchAssetCollections(CollectionKind::smartAlbum, CollectionSubtype::smartAlbumUserLibrary);
    EXPECT_EQ(smart.firstObject()->estimatedAssetCount, 1);
    library.reset();
    fs::rename(away, shown);
    library = openAuthorised(path);
    EXPECT_EQ(library->fetchAssets().count(), 2u);
}

TEST(Reliability, AResourcesFolderMissingForOneOpeningLosesNothing) {
    testsupport::TempFolder folder;
    fs::path path = folder.path() / "Library";
    {
        auto library = openAuthorised(path);
        for (int i = 0; i < 3; ++i) ASSERT_FALSE(addTinyPhoto(*library));
    }
    auto files = [&] {
        std::set<fs::path> found;
        for (const auto& entry : fs::recursive_directory_iterator(path / "resources"))
            if (entry.is_regular_file()) found.insert(entry.path());
        return found;
    };
    auto before = files();
    ASSERT_EQ(before.size(), 3u);
    fs::rename(path / "resources", folder.path() / "unmounted");  // storage not mounted
    EXPECT_EQ(openAuthorised(path)->fetchAssets().count(), 0u);
    fs::remove_all(path / "resources");
    fs::rename(folder.path() / "unmounted", path / "resources");
    auto library = openAuthorised(path);
    EXPECT_EQ(library->fetchAssets().count(), 3u);
    EXPECT_EQ(files(), before);
    EXPECT_EQ(library->verifyConsistency(), std::vector<std::string>{});
}

// Runs SQL on a closed catalogue as another program would: without the
// reference checks that keep rows pointing at rows that exist.
void changeCatalogueBehindTheLibrary(const fs::path& catalogue, const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(catalogue.c_str(), &db), SQLITE_OK);
    char* message = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message), SQLITE_OK) << (message ? message : "");
    sqlite3_free(message);
    sqlite3_close(db);
}

TEST(Reliability, RowsNamingWhatTheCatalogueLacksAreDroppedOnOpeningAndTheirFilesKept) {
    testsupport::TempFolder folder;
    fs::path path = folder.path() / "Library";
    {
        auto library = openAuthorised(path);
        ASSERT_FALSE(library->performChangesAndWait([](ChangeTransaction& t) {
            auto& kept = t.creationRequestForAsset();
            kept.addResource(ResourceType::photo, photostest::jpeg(4, 4));
            auto& lost = t.creationRequestForAsset();
            lost.addResource(ResourceType::photo, photostest::jpeg(6, 4));
            auto& folderRequest = t.creationRequestForFolder("Trips");
            auto& album = t.creationRequestForAlbum("Coast", folderRequest.identifier);
            album.addAssets(std::vector<AssetPlaceholder>{kept.placeholderForCreatedAsset(),
                                                          lost.placeholderForCreatedAsset()});
        }));
    }
    // One asset and the folder vanish; their resource row, memberships and
    // the album's parent stay behind, naming nothing.
    changeCatalogueBehindTheLibrary(path / "Catalogue.sqlite",
                                    "DELETE FROM assets WHERE pixel_width = 6;"
                                    "DELETE FROM collections WHERE kind = 3;");

    auto opened = PhotoLibrary::open(path);
    ASSERT_TRUE(opened) << describe(opened.error());
    auto library = *opened;
    library->setAuthorizationStatus(AuthorizationStatus::authorized);
    EXPECT_EQ(library->verifyConsistency(), std::vector<std::string>{});
    // The asset whose row went is back from its file, outside the album.
    EXPECT_EQ(library->fetchAssets().count(), 2u);
    auto top = library->fetchTopLevelUserCollections();
    ASSERT_EQ(top.count(), 1u);  // the album, out of its lost folder
    EXPECT_EQ(top.firstObject()->localizedTitle, "Coast");
    EXPECT_EQ(library->fetchAssets(top.firstObject()).count(), 1u);
}

TEST(Reliability, ALostCatalogueIsRebuiltFromThePictures) {
    testsupport::TempFolder folder;
    fs::path path = folder.path() / "Library";
    fs::path picture;
    {
        auto library = openAuthorised(path);
        ASSERT_FALSE(library->performChangesAndWait([](ChangeTransaction& t) {
            t.creationRequestForAsset().addResource(ResourceType::photo, photostest::jpegTakenAt(8, 6, "2024:05:01 10:20:30"));
        }));
        picture = library->contentFile(library->fetchAssets().firstObject(), ContentVersion::current)->path;
    }
    fs::remove(path / "Catalogue.sqlite");
    auto fresh = *PhotoLibrary::open(path);
    EXPECT_EQ(fresh->authorizationStatus(), AuthorizationStatus::authorized);  // kept beside the lost catalogue
    EXPECT_EQ(fresh->verifyConsistency(), std::vector<std::string>{});
    auto report = fresh->repairToReport();
    ASSERT_TRUE(report);
    EXPECT_TRUE(report->rebuilt);
    EXPECT_EQ(report->items, 1);
    auto assets = fresh->fetchAssets();
    ASSERT_EQ(assets.count(), 1u);
    EXPECT_EQ(fresh->contentFile(assets.firstObject(), ContentVersion::current)->path, picture);
    EXPECT_EQ(assets.firstObject()->mediaType, MediaType::image);
    EXPECT_EQ(assets.firstObject()->creationDate, std::optional<double>(1714558830));  // from its Exif
    EXPECT_TRUE(filesStartingWith(path, "Unclaimed").empty());
}

}  // namespace

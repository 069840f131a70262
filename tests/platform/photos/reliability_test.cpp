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
#include <thread>

#include "platform/foundation/data_folder.h"
#include "platform/photos/image_manager.h"
#include "tests/platform/photos/photos_fixture.h"

extern char** environ;

namespace {

using namespace photos;
namespace fs = std::filesystem;

const char* env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

std::shared_ptr<PhotoLibrary> openAuthorised(const fs::path& folder) {
    auto library = *PhotoLibrary::open(folder);
    library->setAuthorizationStatus(AuthorizationStatus::authorized);
    return library;
}

std::optional<PhotosError> addTinyPhoto(PhotoLibrary& library) {
    return library.performChangesAndWait(
        [](ChangeTransaction& t) { t.creationRequestForAsset().addResource(ResourceType::photo, photostest::jpeg(4, 4)); });
}

// Starts this program again running one child test; returns its pid.
pid_t spawnChild(const std::string& test, const std::vector<std::string>& variables) {
    std::string self = fs::read_symlink("/proc/self/exe").string();
    std::string filter = "--gtest_filter=" + test;
    std::vector<std::string> args = {self, filter, "--gtest_also_run_disabled_tests"};
    std::vector<std::string> envs;
    for (char** e = environ; *e; ++e) envs.emplace_back(*e);
    envs.insert(envs.end(), variables.begin(), variables.end());
    std::vector<char*> argv, envp;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto& e : envs) envp.push_back(e.data());
    envp.push_back(nullptr);
    // The child's own test report would only clutter the parent's.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    int result = posix_spawn(&pid, self.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return result == 0 ? pid : -1;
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

int waitFor(pid_t pid) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    return status;
}

TEST(Reliability, AProcessKilledMidChangeLeavesAnOpenableConsistentLibrary) {
    // The third change creates asset 3 (moving incoming-3.jpg in) and deletes asset 2.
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
        ASSERT_EQ(assets.count(), 1u);  // one asset survives each change: the newest
        for (const auto& resource : reopened->resources(assets.firstObject()))
            EXPECT_TRUE(fs::exists(reopened->resourceFile(assets.firstObject(), resource.type)->path));
        // The moved file is in the library exactly when the change was saved.
        EXPECT_EQ(fs::exists(folder.path() / "incoming-3.jpg"), !c.saved);
        EXPECT_EQ(reopened->changeLog().size(), c.saved ? 5u : 3u);  // 1 + 2 + 2 inserts and deletes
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

TEST(Reliability, DamagedCataloguesAreReportedNotCrashedOn) {
    testsupport::TempFolder folder;
    fs::path path = folder.path() / "Library";
    {
        auto library = openAuthorised(path);
        for (int i = 0; i < 40; ++i) ASSERT_FALSE(addTinyPhoto(*library));
    }
    fs::path catalogue = path / "Catalogue.sqlite";
    EXPECT_FALSE(fs::exists(path / "Catalogue.sqlite-wal"));  // closing saved everything into the file
    auto size = fs::file_size(catalogue);
    ASSERT_GT(size, 8192u);
    struct Case {
        const char* name;
        std::function<void()> damage;
    } cases[] = {
        {"pages overwritten",
         [&] {
             std::fstream f(catalogue, std::ios::in | std::ios::out | std::ios::binary);
             f.seekp(4096 + 100);
             std::string junk(static_cast<std::size_t>(size) - 4096 - 200, '\x5a');
             f.write(junk.data(), static_cast<std::streamsize>(junk.size()));
         }},
        {"not a catalogue at all", [&] { photostest::writeFile(catalogue, foundation::dataFromString("garbage, not SQLite")); }},
    };
    for (const auto& c : cases) {
        c.damage();
        auto opened = PhotoLibrary::open(path);
        ASSERT_FALSE(opened) << c.name;
        EXPECT_EQ(opened.error().code, ErrorCode::catalogueCorrupt) << c.name << ": " << describe(opened.error());
    }
    // The shared library of a data folder with a damaged catalogue answers with errors.
    testsupport::FreshDataFolder data;
    fs::create_directories(foundation::dataFolder() / "Photo Library");
    photostest::writeFile(foundation::dataFolder() / "Photo Library" / "Catalogue.sqlite", foundation::dataFromString("garbage"));
    auto shared = PhotoLibrary::shared();
    ASSERT_TRUE(shared->openError());
    EXPECT_EQ(shared->fetchAssets().count(), 0u);
    auto error = shared->performChangesAndWait([](ChangeTransaction&) {});
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code, ErrorCode::catalogueCorrupt);
    // Access is the user's answer, kept for the session: a writer goes on to
    // its change and hears the open error rather than "not determined".
    std::promise<AuthorizationStatus> answer;
    shared->requestAuthorization([&](AuthorizationStatus status) { answer.set_value(status); });
    EXPECT_EQ(answer.get_future().get(), AuthorizationStatus::authorized);
    EXPECT_EQ(shared->authorizationStatus(), AuthorizationStatus::authorized);
    // The user hears of it once, however many saves fail.
    auto report = shared->openErrorToReport();
    ASSERT_TRUE(report);
    EXPECT_EQ(report->code, ErrorCode::catalogueCorrupt);
    EXPECT_FALSE(shared->openErrorToReport());
    // The damaged catalogue stays as it was, for whoever repairs it.
    EXPECT_EQ(foundation::readFile(foundation::dataFolder() / "Photo Library" / "Catalogue.sqlite"),
              foundation::dataFromString("garbage"));
}

TEST(Reliability, OpeningRemovesOrphansAndAbandonedStaging) {
    testsupport::TempFolder folder;
    fs::path path = folder.path() / "Library";
    ASSERT_FALSE(addTinyPhoto(*openAuthorised(path)));
    fs::create_directories(path / "resources" / "zz" / "stray");
    photostest::writeFile(path / "resources" / "zz" / "stray" / "photo-1.jpg", photostest::jpeg(4, 4));
    fs::create_directories(path / "staging" / "DEAD-OWNER");
    photostest::writeFile(path / "staging" / "DEAD-OWNER" / "half", foundation::dataFromString("x"));
    photostest::writeFile(path / "staging" / "DEAD-OWNER.lock", {});

    auto library = openAuthorised(path);
    EXPECT_FALSE(fs::exists(path / "resources" / "zz"));
    EXPECT_FALSE(fs::exists(path / "staging" / "DEAD-OWNER"));
    EXPECT_EQ(library->verifyConsistency(), std::vector<std::string>{});
    EXPECT_EQ(library->fetchAssets().count(), 1u);

    // A row whose file has gone takes its asset with it, reported, not crashed on.
    fs::remove(library->contentFile(library->fetchAssets().firstObject(), ContentVersion::current)->path);
    library.reset();
    auto again = openAuthorised(path);
    EXPECT_EQ(again->fetchAssets().count(), 0u);
    EXPECT_EQ(again->verifyConsistency(), std::vector<std::string>{});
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

TEST(Reliability, RowsNamingWhatTheCatalogueLacksAreDroppedOnOpening) {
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
    EXPECT_EQ(library->fetchAssets().count(), 1u);
    auto top = library->fetchTopLevelUserCollections();
    ASSERT_EQ(top.count(), 1u);  // the album, out of its lost folder
    EXPECT_EQ(top.firstObject()->localizedTitle, "Coast");
    EXPECT_EQ(library->fetchAssets(top.firstObject()).count(), 1u);
}

TEST(Reliability, ALostCatalogueDoesNotTakeThePicturesWithIt) {
    testsupport::TempFolder folder;
    fs::path path = folder.path() / "Library";
    fs::path picture;
    {
        auto library = openAuthorised(path);
        ASSERT_FALSE(addTinyPhoto(*library));
        picture = library->contentFile(library->fetchAssets().firstObject(), ContentVersion::current)->path;
    }
    fs::remove(path / "Catalogue.sqlite");
    auto fresh = *PhotoLibrary::open(path);
    EXPECT_EQ(fresh->verifyConsistency(), std::vector<std::string>{});
    int kept = 0;
    for (const auto& entry : fs::recursive_directory_iterator(path))
        if (entry.path().filename() == picture.filename() && entry.path().string().find("Unclaimed") != std::string::npos)
            ++kept;
    EXPECT_EQ(kept, 1);
}

}  // namespace

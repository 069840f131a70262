/*
 * Runs a photo library end to end through its public calls: changes go in through transactions,
 * fetches read the result back, and the expectations compare the two. A test typically writes
 * small media files into a scratch folder, performs a change, keeps the identifiers handed out
 * inside the change block, and looks the items up again by them. Two tests step into the middle of
 * a change through a process-wide phase hook, to see what a concurrent reader finds between the
 * catalogue being saved and the files being moved. The rest cover refused changes, authorisation,
 * fetch order and filters, albums and folders, and deletion.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <fstream>
#include <future>
#include <sstream>
#include <thread>
#include <tuple>

#include "platform/dispatch/clock.h"
#include "platform/dispatch/queue.h"
#include "platform/imageio/image_format.h"
#include "tests/platform/photos/photos_fixture.h"

namespace {

using namespace photos;
using photostest::LibraryTest;
namespace fs = std::filesystem;

// Adds nothing to the fixture; GoogleTest takes the suite name from the class, so an empty
// subclass is enough to group these tests under a name of their own.
class Create : public LibraryTest {};

// Makes five assets in a single change, by different routes: photo data, a copied image file, a
// photo with a second file beside it, a movie and a picture with depth. Then reads each back and
// compares it with a table.
TEST_F(Create, AssetsFromDataAndFilesRecordTheirContent) {
    fs::path copied = scratch("holiday.jpg"), moved = scratch("raw.dng"), movie = scratch("clip.mov");
    // The picture is stored 64 wide and 48 high with orientation 6, which turns it by a quarter,
    // so the table below expects 48 by 64. A library that recorded the stored size would fail
    // there.
    photostest::writeFile(copied, photostest::jpeg(64, 48, 6));
    photostest::writeFile(moved, photostest::dng());
    // 240 frames a second for 2.5 seconds: the rate is what earns the high frame rate subtype in
    // the table, and the length is compared with the fetched duration further down.
    photostest::writeMovie(movie, "qt  ", 1920, 1080, 240, 2.5);
    Location where{48.8584, 2.2945, 35, 5, 1.7e9};
    std::string fromData, fromFile, raw, video, depth;
    auto error = library->performChangesAndWait([&](ChangeTransaction& t) {
        auto& a = t.creationRequestForAsset();
        a.addResource(ResourceType::photo, photostest::jpeg(30, 20));
        a.location = where;
        a.isFavorite = true;
        // An identifier can be read as soon as the request exists, before the change is saved. The
        // strings live outside the block because the requests are reached only through the
        // transaction.
        fromData = a.identifier;
        fromFile = t.creationRequestForAssetFromImage(copied).identifier;
        auto& pair = t.creationRequestForAsset();
        pair.addResource(ResourceType::photo, photostest::jpeg(48, 32));
        // The leading true asks the library to take the file over instead of copying it, which is
        // why raw.dng must be gone from the scratch folder afterwards while holiday.jpg stays.
        pair.addResource(ResourceType::alternatePhoto, moved, {true, "", ""});
        raw = pair.identifier;
        video = t.creationRequestForAssetFromVideo(movie).identifier;
        auto& portrait = t.creationRequestForAsset();
        portrait.addResource(ResourceType::photo, photostest::heifWithDepth(32, 24));
        depth = portrait.identifier;
    });
    // The streamed message is evaluated only when the assertion fails, so the error is
    // dereferenced only when there is one.
    ASSERT_FALSE(error) << describe(*error);
    EXPECT_TRUE(fs::exists(copied));  // copied files stay
    EXPECT_FALSE(fs::exists(moved));  // moved ones are taken over

    // One row for each asset. Rows that leave out the last field get an empty string, so the loop
    // also checks that assets without a second photo report none.
    struct Expect {
        std::string id;
        MediaType type;
        int width, height;
        const char* uti;
        std::uint32_t subtypes;
        const char* alternateUti = "";  // the photo kept beside it, as the fetch reads it
    } expected[] = {
        {fromData, MediaType::image, 30, 20, "public.jpeg", 0},
        {fromFile, MediaType::image, 48, 64, "public.jpeg", 0},  // orientation 6 shows portrait
        {raw, MediaType::image, 48, 32, "public.jpeg", 0, "com.adobe.raw-image"},
        {video, MediaType::video, 1920, 1080, "com.apple.quicktime-movie", media_subtype::videoHighFrameRate},
        {depth, MediaType::image, 32, 24, "public.heic", media_subtype::photoDepthEffect},
    };
    for (const auto& e : expected) {
        auto asset = library->fetchAssets(std::vector<std::string>{e.id}).firstObject();
        // This has to be an assertion that leaves the test, not an expectation, since the next
        // lines dereference the asset.
        ASSERT_TRUE(asset) << e.id;
        EXPECT_EQ(asset->mediaType, e.type);
        EXPECT_EQ(asset->pixelWidth, e.width) << e.uti;
        EXPECT_EQ(asset->pixelHeight, e.height) << e.uti;
        EXPECT_EQ(asset->uniformTypeIdentifier, e.uti);
        EXPECT_EQ(asset->mediaSubtypes, e.subtypes) << e.uti;
        EXPECT_EQ(asset->alternateUniformTypeIdentifier, e.alternateUti) << e.uti;
    }
    auto first = library->fetchAssets(std::vector<std::string>{fromData}).firstObject();
    EXPECT_EQ(first->location, where);
    EXPECT_TRUE(first->isFavorite);
    auto clip = library->fetchAssets(std::vector<std::string>{video}).firstObject();
    EXPECT_NEAR(clip->duration, 2.5, 1e-9);
    auto pair = library->resources(library->fetchAssets(std::vector<std::string>{raw}).firstObject());
    // Stops the test before pair[1] is read when the second resource is missing. The order matters
    // too: the photo was added first and the alternate second, and they are expected back in that
    // order.
    ASSERT_EQ(pair.size(), 2u);
    EXPECT_EQ(pair[1].type, ResourceType::alternatePhoto);
    EXPECT_EQ(pair[1].originalFilename, "raw.dng");
    EXPECT_EQ(pair[1].uniformTypeIdentifier, "com.adobe.raw-image");
    EXPECT_EQ(library->resources(clip)[0].originalFilename, "clip.mov");
}

// A still and a movie put on one request become a single asset. It is marked as live and still
// counts as a photo in its duration: 0, although the paired movie runs for 3 seconds. The movie
// stays reachable as a resource of its own after its source file was taken over.
TEST_F(Create, LivePhotosPairAPhotoWithItsMovie) {
    fs::path movie = scratch("live.mov");
    photostest::writeMovie(movie, "qt  ", 1440, 1080, 30, 3);
    std::string id;
    ASSERT_FALSE(library->performChangesAndWait([&](ChangeTransaction& t) {
        auto& r = t.creationRequestForAsset();
        r.addResource(ResourceType::photo, photostest::jpeg(40, 30));
        r.addResource(ResourceType::pairedVideo, movie, {true, "", ""});
        id = r.identifier;
    }));
    auto asset = library->fetchAssets(std::vector<std::string>{id}).firstObject();
    EXPECT_TRUE(asset->hasSubtype(media_subtype::photoLive));
    EXPECT_EQ(asset->duration, 0);
    EXPECT_FALSE(fs::exists(movie));
    EXPECT_TRUE(library->resourceFile(asset, ResourceType::pairedVideo));
}

// A reader that finds a new item the moment its change is saved (another
// thread's grid, a player) finds its file where the catalogue says, though
// the file is still being moved in: the reader waits for it.
TEST_F(Create, AnItemsFileIsInPlaceForWhoeverFindsTheItem) {
    fs::path movie = scratch("clip.mov");
    photostest::writeMovie(movie, "qt  ", 640, 480, 30, 1);
    std::string id;
    // Declared after the identifier and the path, so it is destroyed before them. The destructor
    // of a future from std::async waits for its task, so the reader cannot outlive the locals it
    // refers to.
    std::future<bool> found;
    PhotoLibrary::setChangePhaseHookForTesting([&](ChangePhase phase) {
        // Only the first committed phase starts a reader. Assigning a second task to the future
        // would first block on the running one, inside the hook.
        if (phase != ChangePhase::committed || found.valid()) return;
        found = std::async(std::launch::async, [&] {
            auto asset = library->fetchAssets(std::vector<std::string>{id}).firstObject();
            auto file = asset ? library->resourceFile(asset, ResourceType::video) : std::nullopt;
            return file && fs::exists(file->path);
        });
        // Long enough for a reader that does not wait to look before the move.
        found.wait_for(std::chrono::milliseconds(500));
    });
    // The block stores the identifier while the change is being put together, ahead of the
    // committed phase, so the reader started by the hook already has it to look up.
    auto error = library->performChangesAndWait(
        [&](ChangeTransaction& t) { id = t.creationRequestForAssetFromVideo(movie).identifier; });
    // The hook is static and holds references to this test's locals. It is cleared before the
    // assertions because a failing assertion returns at once and would leave the hook pointing at
    // dead variables for later tests.
    PhotoLibrary::setChangePhaseHookForTesting(nullptr);
    ASSERT_FALSE(error) << describe(*error);
    ASSERT_TRUE(found.valid());
    EXPECT_TRUE(found.get()) << "the item was found before its file was in place";
}

// Whether a thread of this process waits for a file lock (the kernel's list
// of locks shows its waiters after an arrow).
bool aFileLockWaitsHere() {
    std::ifstream locks("/proc/locks");
    const std::string self = std::to_string(::getpid());
    for (std::string line; std::getline(locks, line);) {
        std::istringstream fields(line);
        std::string number, arrow, kind, advisory, mode, pid;
        fields >> number >> arrow >> kind >> advisory >> mode >> pid;
        if (arrow == "->" && kind == "FLOCK" && pid == self) return true;
    }
    return false;
}

// Another process with the library open (the application and a second
// launch on the same data folder; a second library object locks as one)
// that finds a new item the moment its change is saved finds its file in
// place: it waits for the change to move it in.
TEST_F(Create, AnItemsFileIsInPlaceForAnotherProcessThatFindsTheItem) {
    fs::path movie = scratch("clip.mov");
    photostest::writeMovie(movie, "qt  ", 640, 480, 30, 1);
    // A second library object on the same folder stands in for the other process. Both run under
    // this process id, which is why the lock check can look for its own id.
    auto other = *PhotoLibrary::open(libraryFolder());
    std::string id;
    std::future<bool> found;
    PhotoLibrary::setChangePhaseHookForTesting([&](ChangePhase phase) {
        if (phase != ChangePhase::committed || found.valid()) return;
        found = std::async(std::launch::async, [&] {
            auto asset = other->fetchAssets(std::vector<std::string>{id}).firstObject();
            auto file = asset ? other->resourceFile(asset, ResourceType::video) : std::nullopt;
            return file && fs::exists(file->path);
        });
        // The change goes on once the other has looked, or waits to.
        while (found.wait_for(std::chrono::seconds(0)) != std::future_status::ready && !aFileLockWaitsHere())
            std::this_thread::yield();
    });
    auto error = library->performChangesAndWait(
        [&](ChangeTransaction& t) { id = t.creationRequestForAssetFromVideo(movie).identifier; });
    // Cleared before the first assertion for the same reason as in the test above: an early return
    // must not leave the hook with references to this test's locals.
    PhotoLibrary::setChangePhaseHookForTesting(nullptr);
    ASSERT_FALSE(error) << describe(*error);
    ASSERT_TRUE(found.valid());
    EXPECT_TRUE(found.get()) << "the other process found the item before its file was in place";
    // Afterwards each finds it at once: the change let its lock go.
    auto asset = other->fetchAssets(std::vector<std::string>{id}).firstObject();
    ASSERT_TRUE(asset);
    EXPECT_TRUE(library->resourceFile(asset, ResourceType::video));
    EXPECT_TRUE(other->resourceFile(asset, ResourceType::video));
}

// Runs the failing changes one after another on the same library. After each, the expected code
// must come back, no asset may exist and the consistency check must list nothing, so anything left
// behind by one case also shows in the ones after it.
TEST_F(Create, BadRequestsChangeNothing) {
    fs::path keep = scratch("keep.jpg");
    photostest::writeFile(keep, photostest::jpeg(20, 20));
    photostest::writeMovie(scratch("m.mp4"), "mp42", 640, 480, 30, 1);
    struct Case {
        const char* name;
        std::function<void(ChangeTransaction&)> block;
        ErrorCode code;
    } cases[] = {
        {"data that is no picture",
         [](ChangeTransaction& t) {
             t.creationRequestForAsset().addResource(ResourceType::photo, foundation::dataFromString("no"));
         },
         ErrorCode::invalidResource},
        {"a file that is not there",
         [&](ChangeTransaction& t) { t.creationRequestForAssetFromImage(scratch("absent.jpg")); },
         ErrorCode::invalidResource},
        {"a movie given as a photo",
         [&](ChangeTransaction& t) { t.creationRequestForAssetFromImage(scratch("m.mp4")); },
         ErrorCode::invalidResource},
        {"a paired video alone",
         [&](ChangeTransaction& t) {
             // The movie file itself is usable; what is refused is a paired video with no photo to
             // go with it. Hence the code for a bad request and not the one for a bad resource.
             t.creationRequestForAsset().addResource(ResourceType::pairedVideo, scratch("m.mp4"));
         },
         ErrorCode::invalidRequest},
        {"a good asset with a bad one",
         [&](ChangeTransaction& t) {
             auto& good = t.creationRequestForAsset();
             // This half of the change is valid and asks for the file to be taken over. Because
             // the other request in the same change fails, the asset must not appear and the file
             // must still be there at the end, which shows that a change is applied whole or not
             // at all.
             good.addResource(ResourceType::photo, keep, {true, "", ""});
             t.creationRequestForAsset().addResource(ResourceType::photo, foundation::dataFromString("bad"));
         },
         ErrorCode::invalidResource},
        {"a change of an asset that is gone",
         [](ChangeTransaction& t) {
             // A hand-made asset whose identifier no saved item has, as a caller would hold after
             // the item was deleted elsewhere.
             auto ghost = std::make_shared<Asset>();
             ghost->localIdentifier = "gone";
             t.changeRequest(ghost).isFavorite = true;
         },
         ErrorCode::notFound},
    };
    for (const auto& c : cases) {
        auto error = library->performChangesAndWait(c.block);
        ASSERT_TRUE(error) << c.name;
        EXPECT_EQ(error->code, c.code) << c.name;
        EXPECT_EQ(library->fetchAssets().count(), 0u) << c.name;
        EXPECT_EQ(library->verifyConsistency(), std::vector<std::string>{}) << c.name;
    }
    EXPECT_TRUE(fs::exists(keep));  // a failed change does not take a file over
}

// One photo is added first, so a count of 0 means it is hidden and not that the library is empty.
// The three statuses without access hide it and the two with access show it.
TEST_F(Create, NothingChangesOrShowsWithoutAuthorisation) {
    addPhoto();
    struct Case {
        AuthorizationStatus status;
        bool allowed;
    } cases[] = {{AuthorizationStatus::notDetermined, false},
                 {AuthorizationStatus::denied, false},
                 {AuthorizationStatus::restricted, false},
                 {AuthorizationStatus::limited, true},
                 {AuthorizationStatus::authorized, true}};
    for (const auto& c : cases) {
        library->setAuthorizationStatus(c.status);
        EXPECT_EQ(library->fetchAssets().count(), c.allowed ? 1u : 0u);
        // An empty block is enough: with nothing in the change that could fail by itself, the
        // error can only come from the status.
        auto error = library->performChangesAndWait([](ChangeTransaction&) {});
        EXPECT_EQ(!error, c.allowed);
        if (error) {
            EXPECT_EQ(error->code, ErrorCode::accessDenied);
        }
    }
}

// Opens a library of its own in a fresh folder, since the status has to start as undetermined for
// the first request to ask at all.
TEST(Authorisation, TheFirstRequestAsksAndLaterOnesAnswerTheStatus) {
    testsupport::TempFolder folder;
    auto library = *PhotoLibrary::open(folder.path() / "L");
    EXPECT_EQ(library->authorizationStatus(), AuthorizationStatus::notDetermined);
    library->setAuthorizationAnswer(AuthorizationStatus::denied);
    auto ask = [&] {
        std::promise<AuthorizationStatus> answer;
        library->requestAuthorization([&](AuthorizationStatus s) {
            EXPECT_FALSE(dispatch::isMainThread());
            answer.set_value(s);
        });
        // Blocks until the callback has delivered its status, which turns the asynchronous request
        // into a plain call for the expectations below.
        return answer.get_future().get();
    };
    EXPECT_EQ(ask(), AuthorizationStatus::denied);
    library->setAuthorizationAnswer(AuthorizationStatus::authorized);
    EXPECT_EQ(ask(), AuthorizationStatus::denied);  // asked once only
    // Lets go of the first library before the folder is opened again, so the denied status must
    // have been read back from what was stored there.
    library.reset();
    EXPECT_EQ((*PhotoLibrary::open(folder.path() / "L"))->authorizationStatus(), AuthorizationStatus::denied);
}

class Fetch : public LibraryTest {};

TEST_F(Fetch, NewestFirstWithLimitCountsAndObjectIdentity) {
    // Time is set by hand, so the order does not depend on how fast the test runs. The photos are
    // added at 1000, 1010, 1020 and 1030 and the movie at 1040, making the movie the newest and
    // added[0] the oldest.
    dispatch::ManualClock clock(1000);
    std::vector<AssetRef> added;
    for (int i = 0; i < 4; ++i) {
        added.push_back(addPhoto(20, 20));
        clock.advance(10);
    }
    photostest::writeMovie(scratch("v.mp4"), "mp42", 320, 240, 30, 1);
    ASSERT_FALSE(library->performChangesAndWait([&](ChangeTransaction& t) { t.creationRequestForAssetFromVideo(scratch("v.mp4")); }));

    auto all = newestFirst();
    ASSERT_EQ(all.count(), 5u);
    EXPECT_EQ(all.firstObject()->mediaType, MediaType::video);
    // Index 0 is the movie, so the last photo added, added[3], comes at index 1 and added[0] at
    // index 4.
    EXPECT_EQ(all.object(1)->localIdentifier, added[3]->localIdentifier);
    EXPECT_EQ(all.lastObject()->localIdentifier, added[0]->localIdentifier);
    EXPECT_EQ(countOfAssets(all, MediaType::image), 4u);
    EXPECT_EQ(countOfAssets(all, MediaType::video), 1u);

    FetchOptions limited;
    limited.sort = FetchOptions::Sort::creationDateDescending;
    limited.fetchLimit = 2;
    EXPECT_EQ(library->fetchAssets(limited).count(), 2u);
    FetchOptions videos;
    videos.mediaType = MediaType::video;
    EXPECT_EQ(library->fetchAssets(videos).count(), 1u);
    EXPECT_EQ(library->fetchAssets().firstObject()->localIdentifier, added[0]->localIdentifier);  // unsorted: oldest first

    // Unchanged items are the very same objects in every result.
    auto again = newestFirst();
    // Compares addresses, not contents: a second fetch must hand out the same objects, so callers
    // can tell an unchanged item by its pointer.
    for (std::size_t i = 0; i < all.count(); ++i) EXPECT_EQ(again.object(i).get(), all.object(i).get());
    EXPECT_EQ(all.object(1).get(), added[3].get());
    // Five items end at index 4; asking beyond the end gives null and does not fail.
    EXPECT_EQ(all.object(9), nullptr);
}

// Items asked for by identifier come oldest first whatever the order asked,
// under the options' filters, unknown and repeated identifiers ignored; a
// long list gives the same as a short one.
TEST_F(Fetch, ByIdentifiersInDateOrderUnderFilters) {
    std::vector<AssetRef> added;
    // Added in the order 300, 100, 200, so neither the order of adding nor its reverse is the date
    // order. Only the photo dated 200 is a favourite.
    for (double date : {300.0, 100.0, 200.0}) added.push_back(addPhoto(20, 20, date, date == 200.0));
    // The names refer to the elements of the vector through a tuple of references, which the const
    // reference keeps alive to the end of the test.
    const auto& [newest, oldest, middle] = std::tie(added[0], added[1], added[2]);
    // Five identifiers are asked for, one unknown and one given twice, and three items are
    // expected back: 100, 200, 300.
    const std::vector<std::string> asked{newest->localIdentifier, "unknown", oldest->localIdentifier,
                                         middle->localIdentifier, oldest->localIdentifier};
    EXPECT_EQ(photostest::identifiers(library->fetchAssets(asked)),
              (std::vector<std::string>{oldest->localIdentifier, middle->localIdentifier, newest->localIdentifier}));
    FetchOptions favorites;
    favorites.favoritesOnly = true;
    EXPECT_EQ(photostest::identifiers(library->fetchAssets(asked, favorites)),
              std::vector<std::string>{middle->localIdentifier});
    FetchOptions newestFirst;
    newestFirst.sort = FetchOptions::Sort::creationDateDescending;
    newestFirst.fetchLimit = 1;
    // The limit applies after sorting. With the newest first and a limit of 1 the photo dated 300
    // comes back, whereas cutting first could have kept another.
    EXPECT_EQ(photostest::identifiers(library->fetchAssets(asked, newestFirst)),
              std::vector<std::string>{newest->localIdentifier});
    EXPECT_EQ(library->fetchAssets(std::vector<std::string>{}).count(), 0u);

    // 2000 entries with just two real ones, at 7 and 1500, far enough apart that a lookup which
    // stopped early or worked in parts without joining them would lose one. They are expected by
    // date, 200 before 300.
    std::vector<std::string> many(2000, "unknown");
    many[7] = middle->localIdentifier;
    many[1500] = newest->localIdentifier;
    EXPECT_EQ(photostest::identifiers(library->fetchAssets(many)),
              (std::vector<std::string>{middle->localIdentifier, newest->localIdentifier}));
}

TEST_F(Fetch, AlbumsFoldersAndSmartAlbums) {
    auto a = addPhoto(), b = addPhoto(), c = addPhoto(20, 20, 0, true);
    std::string album, folder, inner;
    ASSERT_FALSE(library->performChangesAndWait([&](ChangeTransaction& t) {
        auto& request = t.creationRequestForAlbum("Trip");
        // Added as c, then a, the reverse of the order in which the photos were made. The fetch
        // further down can therefore tell the album's own order from date order.
        request.addAssets(std::vector<AssetRef>{c, a});
        album = request.identifier;
        folder = t.creationRequestForFolder("Years").identifier;
    }));
    ASSERT_FALSE(library->performChangesAndWait([&](ChangeTransaction& t) {
        // The folder was saved by the previous change and is named here as the parent by its
        // identifier. The new album sits inside it, so the top level still counts 2 and not 3.
        inner = t.creationRequestForAlbum("2025", folder).identifier;
    }));
    auto top = library->fetchTopLevelUserCollections();
    ASSERT_EQ(top.count(), 2u);
    EXPECT_EQ(top.object(0)->localizedTitle, "Trip");
    EXPECT_EQ(top.object(0)->estimatedAssetCount, 2);
    EXPECT_TRUE(top.object(1)->isFolder());
    auto children = library->fetchCollections(top.object(1));
    ASSERT_EQ(children.count(), 1u);
    EXPECT_EQ(children.firstObject()->localizedTitle, "2025");

    auto members = library->fetchAssets(top.object(0));  // album order
    EXPECT_EQ(photostest::identifiers(members), (std::vector<std::string>{c->localIdentifier, a->localIdentifier}));

    auto smart = library->fetchAssetCollections(CollectionKind::smartAlbum, CollectionSubtype::albumRegular);
    // A lower bound, so that adding another smart album does not break the test.
    EXPECT_GE(smart.count(), 10u);
    auto favorites = library->fetchAssetCollections(CollectionKind::smartAlbum, CollectionSubtype::smartAlbumFavorites);
    ASSERT_EQ(favorites.count(), 1u);
    EXPECT_EQ(favorites.firstObject()->localizedTitle, "Favorites");
    // Of the three photos only c was added as a favourite, so the count is 1 without anyone having
    // put it into the album.
    EXPECT_EQ(favorites.firstObject()->estimatedAssetCount, 1);
    EXPECT_EQ(library->fetchAssets(favorites.firstObject()).firstObject()->localIdentifier, c->localIdentifier);
    auto videos = library->fetchAssetCollections(CollectionKind::smartAlbum, CollectionSubtype::smartAlbumVideos);
    EXPECT_EQ(library->fetchAssets(videos.firstObject()).count(), 0u);

    // Smart albums and folders hold no chosen assets.
    auto error = library->performChangesAndWait(
        [&](ChangeTransaction& t) { t.changeRequest(favorites.firstObject()).addAssets(std::vector<AssetRef>{b}); });
    // The two refusals differ: a smart album is not found as something that can be changed, while
    // the folder is found but cannot take assets.
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code, ErrorCode::notFound);
    error = library->performChangesAndWait(
        [&](ChangeTransaction& t) { t.changeRequest(top.object(1)).addAssets(std::vector<AssetRef>{b}); });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code, ErrorCode::invalidRequest);

    ASSERT_FALSE(library->performChangesAndWait([&](ChangeTransaction& t) { t.deleteCollections({top.object(1)}); }));
    EXPECT_EQ(library->fetchTopLevelUserCollections().count(), 1u);
    EXPECT_EQ(library->fetchAssetCollections(CollectionKind::album).count(), 1u);  // the nested album went with its folder
}

class Delete : public LibraryTest {};

// Deletes the same photo twice, first with the confirmation refused and then granted, and follows
// what depends on it: the catalogue entry, the file on disk, the album's count and the change log.
TEST_F(Delete, RefusedDeletionsKeepEverythingAndConfirmedOnesRemoveFilesAndMemberships) {
    auto a = addPhoto(), b = addPhoto();
    ASSERT_FALSE(library->performChangesAndWait(
        [&](ChangeTransaction& t) { t.creationRequestForAlbum("A").addAssets(std::vector<AssetRef>{a, b}); }));
    // The path is taken while the photo still exists, so that the file itself can be looked for
    // after the deletion.
    auto file = library->contentFile(a, ContentVersion::current)->path;

    library->setDeletionConfirmation(DeletionConfirmation::refuse);
    auto refused = library->performChangesAndWait([&](ChangeTransaction& t) { t.deleteAssets({a}); });
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->code, ErrorCode::userCancelled);
    EXPECT_EQ(library->fetchAssets().count(), 2u);

    library->setDeletionConfirmation(DeletionConfirmation::confirm);
    ASSERT_FALSE(library->performChangesAndWait([&](ChangeTransaction& t) { t.deleteAssets({a}); }));
    EXPECT_EQ(photostest::identifiers(library->fetchAssets()), std::vector<std::string>{b->localIdentifier});
    EXPECT_FALSE(fs::exists(file));
    // The album held a and b; losing a brings its count from 2 to 1 although the album itself was
    // not part of the change.
    EXPECT_EQ(library->fetchTopLevelUserCollections().firstObject()->estimatedAssetCount, 1);
    // Deleting what is already gone, or nothing, succeeds.
    EXPECT_FALSE(library->performChangesAndWait([&](ChangeTransaction& t) { t.deleteAssets({a}); }));
    EXPECT_FALSE(library->performChangesAndWait([&](ChangeTransaction& t) { t.deleteAssets({}); }));
    auto log = library->changeLog();
    // Searches the whole log instead of looking at its last entry, because further changes were
    // made after the deletion.
    EXPECT_TRUE(std::any_of(log.begin(), log.end(), [&](const auto& e) {
        return e.kind == "delete" && e.identifier == a->localIdentifier;
    }));
}

TEST_F(Delete, FavouritesToggleAndTheAsynchronousCompletionRunsOffTheMainQueue) {
    auto asset = addPhoto();
    std::promise<std::pair<bool, bool>> done;
    // The new value is worked out from the snapshot held by the caller, here false to true. The
    // completion runs on another thread, so it hands its result over through the promise, and the
    // main thread waits on the future.
    library->performChanges([&](ChangeTransaction& t) { t.changeRequest(asset).isFavorite = !asset->isFavorite; },
                            [&](bool ok, const std::optional<PhotosError>&) { done.set_value({ok, dispatch::isMainThread()}); });
    auto [ok, onMain] = done.get_future().get();
    EXPECT_TRUE(ok);
    EXPECT_FALSE(onMain);
    auto after = library->fetchAssets(std::vector<std::string>{asset->localIdentifier}).firstObject();
    EXPECT_TRUE(after->isFavorite);
    // The version must grow with the change, and the object fetched earlier keeps its old version
    // and its old flag. A caller sees the new state only by fetching again.
    EXPECT_GT(after->version, asset->version);
    EXPECT_FALSE(asset->isFavorite);  // snapshots do not change
}

}  // namespace

/*
 * Seeds a photo library with still pictures, puts a navigation stack in the test window, and gives
 * tests the means to add media, open the grid and pager, find buttons and wait for results. Media
 * is added through the library's change transactions and fetched back by identifier, so tests hold
 * the assets the library itself reports. Screens are reached by taps or by setting the navigation
 * stack, and progress depends on a test clock that moves only when told to. Setup must run before
 * the helpers, since they share its library, window and navigation controller.
 */
#include "tests/library/library_fixture.h"

#include <chrono>
#include <filesystem>
#include <fstream>

#include "camera_screen/main_view.h"
#include "library/library_screens.h"
#include "library/swipe_selecting_collection_view.h"
#include "platform/capture/device_discovery.h"
#include "platform/dispatch/queue.h"
#include "platform/foundation/data_folder.h"
#include "platform/foundation/device_profile.h"
#include "platform/imageio/image_encoding.h"
#include "platform/ui/control.h"
#include "platform/ui/controller_registry.h"
#include "platform/ui/touch_driver.h"
#include "tests/support/whats_new_seen.h"
#include "tests/platform/media/media_test_support.h"
#include "tests/support/hang_guard.h"

namespace librarytest {

void LibraryScreens::SetUp() {
    // The profile is set before the base setup, so a derived fixture has to choose its device
    // before this runs.
    foundation::setDeviceProfile(deviceProfile);
    capture::resetDevices();
    ScreenTest::SetUp();
    quorin::registerMainView();
    quorin::registerLibraryScreens();
    library = photos::PhotoLibrary::shared();
    library->setAuthorizationStatus(photos::AuthorizationStatus::authorized);
    // Dates 1000, 2000 and 3000 put blue first in the newest-first grid, green second and red
    // last. Media added with the default date of 9000 lands ahead of all three.
    red = add({1, 0, 0}, 1000);
    green = add({0, 1, 0}, 2000, photos::media_subtype::photoHDR, true);
    blue = add({0, 0, 1}, 3000);
    // The camera screen costs a running simulated camera and its looks;
    // the library needs only a screen below it.
    std::shared_ptr<ui::ViewController> root;
    testsupport::markWhatsNewSeen();
    if (onCameraScreen) root = std::make_shared<quorin::MainView>();
    else root = std::make_shared<ui::ViewController>("MainView", std::nullopt);  // a blank screen, no nib
    nav = std::make_shared<ui::NavigationController>(root);
    nav->setNavigationBarHidden(true);
    window->setRootViewController(nav);
    clock.drain();
    clock.advance(1);
}

// The order matters: the screens go first, pending work is then finished while the clock and
// library still exist, and the library reference is dropped last. The deletion confirmer is
// static, so one installed by a test would otherwise carry over into the next.
void LibraryScreens::TearDown() {
    photos::PhotoLibrary::setDeletionConfirmer(nullptr);
    window->setRootViewController(nullptr);
    // A download of a cloud-only item waits for its chunks on this test's
    // clock; gone with the clock, it would wait on its thread for good.
    // Each settles, then runs to its end.
    for (int round = 0; round < 2; ++round) {
        dispatch::settle(testsupport::kHangGuardSeconds);
        clock.advance(5);
    }
    // Catches work that the second clock advance has just released, before the base teardown.
    dispatch::settle(testsupport::kHangGuardSeconds);
    ScreenTest::TearDown();
    library.reset();
}

// The identifier is known only inside the change block, so it is copied out and used to fetch the
// stored asset afterwards. A failed change is reported with EXPECT, because ASSERT cannot be used
// in a function that returns a value; the test then carries on with whatever the fetch gives.
photos::AssetRef LibraryScreens::add(Colour c, double date, std::uint32_t subtypes, bool favourite,
                                     imageio::ImageFormat format) {
    auto picture = imageio::Image::filled(240, 180, c.r, c.g, c.b);
    auto data = imageio::encodeImage(*picture, format);
    std::string identifier;
    auto error = library->performChangesAndWait([&](photos::ChangeTransaction& t) {
        auto& creation = t.creationRequestForAsset();
        creation.addResource(photos::ResourceType::photo, *data);
        creation.creationDate = date;
        creation.mediaSubtypes = subtypes;
        creation.isFavorite = favourite;
        identifier = creation.identifier;
    });
    EXPECT_FALSE(error);
    return library->fetchAssets(std::vector<std::string>{identifier}).firstObject();
}

photos::AssetRef LibraryScreens::addMovie(int fps, int frames, const char* name, double toneSeconds, double date) {
    mediatest::MovieRecipe recipe;
    recipe.toneSeconds = toneSeconds;
    recipe.fps = fps;
    recipe.frames = frames;
    // The key frame interval follows the frame rate: 30 at 30 fps.
    recipe.keyFrameInterval = fps;
    auto path = data.path() / name;
    EXPECT_EQ(mediatest::writeMovie(path, recipe), media::WriterStatus::completed);
    return addMovieFile(path, date);
}

photos::AssetRef LibraryScreens::addMovieFile(const std::filesystem::path& path, double date) {
    std::string identifier;
    EXPECT_FALSE(library->performChangesAndWait([&](photos::ChangeTransaction& t) {
        auto& creation = t.creationRequestForAssetFromVideo(path);
        creation.creationDate = date;
        identifier = creation.identifier;
    }));
    return library->fetchAssets(std::vector<std::string>{identifier}).firstObject();
}

// Still and movie go into one creation request, which makes them two resources of a single asset.
// The movie's path is fixed, so a second call in the same test writes to the same file.
photos::AssetRef LibraryScreens::addLivePhoto() {
    mediatest::MovieRecipe recipe;
    recipe.fps = 30;
    recipe.frames = 60;
    auto movie = data.path() / "live.mov";
    EXPECT_EQ(mediatest::writeMovie(movie, recipe), media::WriterStatus::completed);
    auto still = imageio::encodeImage(*imageio::Image::filled(240, 180, 1, 1, 0), imageio::ImageFormat::jpeg);
    std::string identifier;
    EXPECT_FALSE(library->performChangesAndWait([&](photos::ChangeTransaction& t) {
        auto& creation = t.creationRequestForAsset();
        creation.addResource(photos::ResourceType::photo, *still);
        creation.addResource(photos::ResourceType::pairedVideo, movie);
        creation.creationDate = 9000;
        creation.mediaSubtypes = photos::media_subtype::photoLive;
        identifier = creation.identifier;
    }));
    return library->fetchAssets(std::vector<std::string>{identifier}).firstObject();
}

void LibraryScreens::takeEveryTemporaryName(const std::string& prefix, const std::string& extension) {
    for (int n = 0; n < 6000; ++n) {
        auto taken = foundation::temporaryFolder() / (prefix + std::to_string(n) + extension);
        // A folder holding a file defeats both opening the name for writing and a plain remove,
        // which refuses a folder that is not empty. For "IMG_" and ".jpg" the names run from
        // IMG_0.jpg to IMG_5999.jpg.
        std::filesystem::create_directories(taken);
        std::ofstream(taken / "keep") << "in the way";
    }
}

bool LibraryScreens::waitFor(const std::function<bool()>& done) {
    // Work of the library's threads comes back through the main queue;
    // animations and presentations need the clock to move, fifteen seconds
    // of it at most. The threads' work takes as long as this machine needs,
    // so the wait goes on with the clock standing until the hang guard.
    const auto giveUp =
        std::chrono::steady_clock::now() + std::chrono::duration<double>(testsupport::kHangGuardSeconds);
    for (int round = 0; std::chrono::steady_clock::now() < giveUp; ++round) {
        // 300 rounds of 0.05 make the fifteen seconds. The clock moves before the first check, so
        // even a condition that already holds costs one step.
        if (round < 300) clock.advance(0.05);
        if (done()) return true;
        int checks = 0;
        // The predicate turns true on its second check, so each turn of the main loop is short and
        // control returns here to test the condition again.
        dispatch::runMainLoop([&] { return ++checks > 1; }, 0.01);
    }
    // The last turn of the loop may have met the condition just as time ran out.
    return done();
}

// Gives null when the camera screen has no gallery button or the grid does not end up on top, so
// callers check the result before using it.
quorin::VelmoraLite* LibraryScreens::openLibrary() {
    if (auto* camera = dynamic_cast<quorin::MainView*>(nav->topViewController())) {
        if (!camera->galleryButtonView.get()) return nullptr;
        tap(*camera->galleryButtonView.get());
    } else {
        // What the gallery button leaves: the root, the album list, the grid.
        auto& registry = ui::ViewControllerRegistry::shared();
        // Only the bottom controller is kept, so a repeated call replaces earlier album and grid
        // screens instead of stacking more. The change is animated, hence the second of clock time
        // after it.
        nav->setViewControllers({nav->viewControllers().front(), registry.make("VelmoraAlbums"),
                                 registry.make("VelmoraLite")},
                                true);
        clock.advance(1);
    }
    return dynamic_cast<quorin::VelmoraLite*>(nav->topViewController());
}

// Null means the list has no cell for the item or the tap presented no pager. A tap on a cell that
// is still selected only deselects it, so a test returning to the grid deselects first.
quorin::VelmoraLiteDetail* LibraryScreens::openPager(quorin::VelmoraLite& grid, int item) {
    auto* cell = grid.galleryList->cellForItem({0, item});
    if (!cell) return nullptr;
    tap(*cell);
    return dynamic_cast<quorin::VelmoraLiteDetail*>(presented());
}

ui::ViewController* LibraryScreens::presented() const { return nav->presentedViewController(); }

// Searches depth first, testing a view before its children, and returns the first match. Only
// actions sent to this owner on touch up inside count, so a control with the same action for
// another target is passed over. The pointer is not owning and is good only while the view lives.
ui::View* LibraryScreens::buttonSending(ui::ViewController& owner, const std::string& action) {
    std::function<ui::View*(ui::View&)> find = [&](ui::View& view) -> ui::View* {
        if (auto* control = dynamic_cast<ui::Control*>(&view)) {
            auto actions = control->actionsForTarget(&owner, ui::ControlEvent::touchUpInside);
            if (std::find(actions.begin(), actions.end(), action) != actions.end()) return &view;
        }
        for (const auto& child : view.subviews())
            if (auto* found = find(*child)) return found;
        return nullptr;
    };
    return find(owner.view());
}

bool LibraryScreens::thumbnailsShown(quorin::VelmoraLite& grid) {
    auto cells = grid.galleryList->visibleCells();
    // No visible cells counts as not shown; otherwise a wait on this would succeed before the grid
    // had laid anything out.
    if (cells.empty()) return false;
    for (const auto& c : cells) {
        auto* cell = dynamic_cast<quorin::AssetCell*>(c.get());
        if (!cell || !cell->assetImage->image()) return false;
    }
    return true;
}

// The ASSERT ends only this helper, not the calling test.
void LibraryScreens::expectTheLoneThirdTileInTheFirstColumn(ui::CollectionView& list, const std::string& name) {
    auto* first = list.cellForItem({0, 0});
    auto* last = list.cellForItem({0, 2});
    ASSERT_TRUE(first && last);
    EXPECT_EQ(first->frame().minX(), 2);
    EXPECT_EQ(last->frame().minX(), 2);
    EXPECT_GT(last->frame().minY(), first->frame().maxY());
    const auto shot = screenshot(name);
    // One tile width plus 4 to the right of the tile's centre falls in the second column. A tile
    // 180 wide at x 2 has its centre at 92, so the pixel is read at 276, well past the tile's
    // right edge at 182.
    const auto beside = ui::TouchDriver::centreInWindow(*last) + ui::Point{last->frame().width() + 4, 0};
    const auto p = shot.pixel(int(beside.x), int(beside.y));
    EXPECT_LT(int(p.r) + p.g + p.b, 40);
}

}  // namespace librarytest

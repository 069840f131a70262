// A Live Photo page: the pager's caching manager loads the Live Photo and
// its view plays the paired movie once, then shows the still again.
#include <gtest/gtest.h>

#include "library/photos_cell.h"
#include "platform/foundation/device_profile.h"
#include "platform/imageio/image_encoding.h"
#include "platform/ui/touch_driver.h"
#include "tests/library/library_fixture.h"
#include "tests/platform/media/media_test_support.h"

namespace {

// Checks which of a page's two views, the live preview or the still image view, is on show for a
// Live Photo. Each test adds the photo first, then opens the library and its pager at item 0, so
// both rely on the Live Photo being the first item. The pad test also changes the device profile
// before either step.
class LivePhotoPage : public librarytest::LibraryScreens {
protected:
    // Gives null when the grid, the pager or the cell is missing or the cell has another type, so
    // callers assert the result before using it.
    quorin::PhotosCell* firstPage() {
        auto* grid = openLibrary();
        auto* pager = grid ? openPager(*grid, 0) : nullptr;
        return pager ? dynamic_cast<quorin::PhotosCell*>(pager->detailList->cellForItem({0, 0})) : nullptr;
    }
};

TEST_F(LivePhotoPage, PlaysThePairedMovieOnceThenShowsTheStill) {
    ASSERT_TRUE(addLivePhoto());
    auto* page = firstPage();
    ASSERT_NE(page, nullptr);
    auto* live = page->livePreview.get();
    ASSERT_NE(live, nullptr);
    EXPECT_TRUE(page->filteredImageView->isHidden());
    EXPECT_FALSE(live->isHidden());
    // While it plays, the movie's (grey) pictures show instead of the yellow still.
    ASSERT_TRUE(waitFor([&] {
        auto image = live->pictureView().image();
        // isPlaying alone does not prove a movie picture has arrived; a width under 100 tells it
        // from the still.
        return live->isPlaying() && image && image->size().width < 100;
    })) << "playing " << live->isPlaying() << ", playbacks " << live->playbackCount() << ", picture "
        << (live->pictureView().image() ? live->pictureView().image()->size().width : -1);
    ASSERT_TRUE(live->livePhoto());
    EXPECT_EQ(live->livePhoto()->pairedVideo.extension(), ".mov");
    EXPECT_EQ(live->playbackCount(), 1);
    auto shot = screenshot("library_live_photo_playing");
    auto centre = ui::TouchDriver::centreInWindow(*live);
    auto grey = shot.pixel(int(centre.x), int(centre.y));
    // Grey has red and blue nearly equal, whereas the yellow still would put them far apart.
    EXPECT_LT(std::abs(int(grey.r) - int(grey.b)), 30);

    ASSERT_TRUE(waitFor([&] { return !live->isPlaying(); }));
    // Gives a looping movie time to start again before the count is read.
    clock.advance(3);
    EXPECT_EQ(live->playbackCount(), 1);  // once, not looping
    shot = screenshot("library_live_photo_still");
    auto yellow = shot.pixel(int(centre.x), int(centre.y));
    EXPECT_GT(int(yellow.r) + yellow.g, 400);
    EXPECT_LT(yellow.b, 60);
}

TEST_F(LivePhotoPage, OffThePhoneThePageShowsTheStill) {
    foundation::DeviceProfile pad = foundation::deviceProfile();
    pad.idiom = foundation::UserInterfaceIdiom::pad;
    foundation::setDeviceProfile(pad);
    ASSERT_TRUE(addLivePhoto());
    auto* page = firstPage();
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->livePreview->isHidden());
    EXPECT_FALSE(page->filteredImageView->isHidden());
    // Once the still has loaded, a playback count of zero means more than one read straight after
    // opening.
    ASSERT_TRUE(waitFor([&] { return page->filteredImageView->image().has_value(); }));
    EXPECT_EQ(page->livePreview->playbackCount(), 0);
}

}  // namespace

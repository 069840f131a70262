/*
 * Gives the video timeline files it cannot use, a sound without pictures, a turned movie and a
 * frame without width, then handles it as a user would. Each test loads its input through the
 * fixture, checks the layout that can be predicted and passes the view to exercise. That function
 * checks no values: it passes by coming back, so expectations about the result belong in the
 * tests.
 */
#include <cmath>

#include <fstream>

#include "platform/ui/renderer.h"
#include "tests/video/timeline_fixture.h"

namespace timelinetest {
namespace {

// Loads, scrolls, pinches, plays and draws: none of it may divide by zero or crash.
void exercise(TimelineTest& test, quorin::VideoTimelineView& view, ui::TouchDriver& fingers,
              dispatch::ManualClock& clock) {
    view.timelineView->scrollToTime(3, true);
    view.timelineView->layoutTimeline();
    fingers.drag(view.convertPoint({300, 40}, nullptr), view.convertPoint({100, 40}, nullptr), 10);
    ui::Point c = view.convertPoint({200, 30}, nullptr);
    fingers.pinch(c, 20, 80, 5);
    // Playback is stepped by moving the manual clock half a second, so no real time has to pass
    // between play and stop.
    view.play();
    clock.advance(0.5);
    view.stop();
    ui::render(view, 1);
    (void)test;
}

TEST_F(TimelineTest, BadFilesLeaveTheTimelineEmpty) {
    auto unreadable = folder->path() / "garbage.mov";
    std::ofstream(unreadable) << "this is not a movie";
    auto empty = folder->path() / "empty.mov";
    // The braces make this a temporary that creates the file and closes it at once; with
    // parentheses the line would be read as declaring a variable named empty.
    std::ofstream{empty};
    for (const auto& path : {unreadable, empty, folder->path() / "missing.mov"}) {
        SCOPED_TRACE(path.filename().string());
        load(path);
        EXPECT_EQ(view->duration, 0);
        EXPECT_EQ(stripWidth(), 0);
        EXPECT_TRUE(strip().frameImagesArray.empty());
        exercise(*this, *view, *fingers, clock);
        settleThumbnails();
        EXPECT_EQ(timeline().centerLine->timeLabel->text(), "00:00.00");
    }
}

TEST_F(TimelineTest, ASoundOnlyFileAndARotatedMovieLayOutUpright) {
    auto sound = folder->path() / "only-sound.m4a";
    ASSERT_TRUE(writeSoundOnly(sound, 2));
    load(sound);
    // Such a file has a length but no pictures, so the duration is the one value checked before
    // the view is exercised.
    EXPECT_NEAR(view->duration, 2, 0.05);
    exercise(*this, *view, *fingers, clock);

    auto turned = folder->path() / "upright.mov";
    ColourMovie recipe;
    recipe.seconds = 2;
    // A quarter turn swaps the sides, so the slot ratio expected below is 48 / 64 = 0.75, where
    // the unturned movie would give about 1.33.
    recipe.transform = media::AffineTransform::rotation(-M_PI / 2);
    ASSERT_TRUE(writeMovie(turned, recipe));
    load(turned);
    settleThumbnails();
    // 64 x 48 turned a quarter: slots 3:4, images upright.
    EXPECT_NEAR(strip().thumbnailFrameSize.width / strip().thumbnailFrameSize.height, 0.75, 1e-9);
    auto& slot = *strip().frameImagesArray[0];
    ASSERT_TRUE(slot.image());
    EXPECT_LT(slot.image()->size().width, slot.image()->size().height);
    exercise(*this, *view, *fingers, clock);
}

TEST_F(TimelineTest, AZeroWidthTimeline) {
    load(tenSeconds, {0, 400, 0, 50}, true);
    EXPECT_EQ(scroller().frame().width(), 0);
    exercise(*this, *view, *fingers, clock);
    // Now the height is zero too, and layout and drawing are called directly, without the
    // gestures.
    view->setFrame({0, 400, 0, 0});
    timeline().layoutTimeline();
    ui::render(*view, 1);
}

}  // namespace
}  // namespace timelinetest

/*
 * Checks the crop screen in video mode, where a timeline strip with a trim range joins the crop
 * view. The suite writes its sample movies once into a temporary folder; embedVideo then embeds a
 * screen that is given a still picture and a movie path. The tests read the trim range and layout,
 * seek to a frame, and crop to see what reaches the recorder.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "app/core/run_time_values.h"
#include "crop/crop_view_controller.h"
#include "platform/media/asset.h"
#include "tests/crop/crop_screen_fixture.h"
#include "tests/crop/crop_view_fixture.h"
#include "tests/support/temp_folder.h"
#include "tests/video/timeline_fixture.h"
#include "video/timeline_view.h"
#include "video/trim_view.h"
#include "video/video_timeline_view.h"

namespace croptest {
namespace {

class CropVideoModeTest : public CropScreenTest {
protected:
    // Runs once for the suite because the files are only read afterwards; the folder pointer is
    // static so that all the tests can share them.
    static void SetUpTestSuite() {
        folder = new testsupport::TempFolder;
        tenSeconds = folder->path() / "ten.mov";
        withSound = folder->path() / "sound.mov";
        soundOnly = folder->path() / "tone.m4a";
        ASSERT_TRUE(timelinetest::writeMovie(tenSeconds, {}));
        timelinetest::ColourMovie recipe;
        recipe.toneSeconds = 10;
        ASSERT_TRUE(timelinetest::writeMovie(withSound, recipe));
        ASSERT_TRUE(timelinetest::writeSoundOnly(soundOnly, 3));
    }
    static void TearDownTestSuite() {
        delete folder;
        folder = nullptr;
    }
    void embedVideo(const std::filesystem::path& movie) {
        // embed calls this lambda before it returns, so capturing the path by reference is enough,
        // and before it first asks for the screen's view.
        embed(gradientPicture(640, 480, 10), {}, quorin::CropViewControllerMode::normal,
              [&](quorin::CropViewController& s) {
                  s.isVideoCrop = true;
                  s.videoUrl = movie;
              });
    }
    quorin::VideoTimelineView& timeline() { return *screen->videoTimelineView; }

    static testsupport::TempFolder* folder;
    static std::filesystem::path tenSeconds, withSound, soundOnly;
};

testsupport::TempFolder* CropVideoModeTest::folder = nullptr;
std::filesystem::path CropVideoModeTest::tenSeconds, CropVideoModeTest::withSound, CropVideoModeTest::soundOnly;

TEST_F(CropVideoModeTest, TheTrimRangeIsTheWholeMovieInSeconds) {
    for (const auto& movie : {tenSeconds, withSound}) {
        SCOPED_TRACE(movie.filename().string());
        embedVideo(movie);
        ASSERT_TRUE(screen->videoTimelineView);
        const auto range = timeline().timelineView->trimRange();
        EXPECT_EQ(range.start, 0);
        EXPECT_NEAR(range.end, 10, 0.05);
        EXPECT_TRUE(timeline().trimEnabled);
        EXPECT_TRUE(timeline().repeatOn);
        EXPECT_FALSE(timeline().timelineView->scroller->trimView->isHidden());
        EXPECT_EQ(timeline().superview(), &screen->view());
        // Gives the next movie a new window and screen. The last SetUp in the loop is matched by
        // the TearDown the test framework calls itself.
        TearDown();
        SetUp();
    }
}

// The end is value divided by timescale with the fraction kept, so 250 at 100 gives 2.5. Zero,
// invalid, infinite and negative durations all give 0, so the range cannot end before it starts.
TEST(CropVideoTrimEnd, IsTheDurationInSecondsAtAnyTimescale) {
    struct Case {
        pix::MediaTime duration;
        double end;
    } cases[] = {
        {pix::MediaTime::make(6000, 600), 10},
        {pix::MediaTime::make(441000, 44100), 10},  // not 441000 / 600 = 735
        {pix::MediaTime::make(599, 600), 599.0 / 600},  // not 0
        {pix::MediaTime::make(250, 100), 2.5},
        {pix::MediaTime::zero(), 0},
        {pix::MediaTime::invalid(), 0},
        {pix::MediaTime::positiveInfinity(), 0},
        {pix::MediaTime::make(-600, 600), 0},
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(quorin::trimEndForDuration(c.duration), c.end) << c.duration.value << "/" << c.duration.timescale;
    }
}

TEST_F(CropVideoModeTest, NoDialNoRotateButtonAndTheTimelineLowOnTheScreen) {
    embedVideo(tenSeconds);
    EXPECT_FALSE(cropView().rotationDial);
    EXPECT_EQ(cropView().angleDashboardHeight, 0);
    EXPECT_TRUE(toolbar().anticlockRotateButton->isHidden());
    // The top edge is a sixth of the height above the bottom: 932 less about 155.3 is about 776.7.
    EXPECT_EQ(timeline().frame(), (ui::Rect{60, 932 - 932.0 / 6, 430, 60}));
    // Held in landscape the strip is narrower, at the next layout pass.
    quorin::MainSettings::runTimeValues.deviceOrientationMode = 0;
    screen->view().setNeedsLayout();
    screen->view().layoutIfNeeded();
    EXPECT_EQ(timeline().frame(), (ui::Rect{60, 932 - 932.0 / 6, 250, 60}));
}

TEST_F(CropVideoModeTest, ASeekShowsThatFrameAndKeepsTheBox) {
    embedVideo(tenSeconds);
    auto& model = cropView().viewModel();
    // Takes the box by its right edge and drags 60 points left, so the seek has a changed box to
    // preserve.
    model.startCropBoxTouch({box().maxX(), box().midY()});
    cropView().dragCropBox({box().maxX() - 60, box().midY()});
    const ui::Rect framed = box();
    const double zoom = cropView().scrollView().zoomScale();
    // 500 at timescale 100 is 5 seconds; 20 frames over 10 seconds last half a second each, hence
    // frame 10.
    screen->timelineSeek(pix::MediaTime::make(500, 100), pix::MediaTime::zero());
    // 5 s is frame 10 of 20.
    ASSERT_EQ(cropView().image.pixelWidth(), 64);
    const auto shown = cropView().image.pixel(32, 24);
    const auto expected = timelinetest::frameColour(10, 20);
    EXPECT_NEAR(shown.r, expected.red * 255, 40);
    EXPECT_NEAR(shown.g, expected.green * 255, 40);
    EXPECT_NEAR(shown.b, expected.blue * 255, 40);
    EXPECT_EQ(box(), framed);
    EXPECT_EQ(cropView().scrollView().zoomScale(), zoom);
}

// Both ways of cropping report through the same delegate call, so two entries are expected, each
// with the range 2 to 7.
TEST_F(CropVideoModeTest, CropsCarryTheTrimRange) {
    embedVideo(tenSeconds);
    timeline().setTrimRange(2, 7, std::nullopt, false);
    screen->performCrop();
    screen->performVideoCrop();
    ASSERT_EQ(recorder->crops.size(), 2u);
    for (const auto& crop : recorder->crops) {
        EXPECT_NEAR(crop.trimStart, 2, 1e-9);
        EXPECT_NEAR(crop.trimEnd, 7, 1e-9);
    }
}

// A sound file still has a length, so its trim range ends at 3, while a missing file gives 0. In
// both cases the seek must leave the picture's width alone and cropping must still deliver one
// result.
TEST_F(CropVideoModeTest, AFileWithoutPicturesKeepsThePicture) {
    for (const auto& movie : {soundOnly, folder->path() / "missing.mov"}) {
        SCOPED_TRACE(movie.filename().string());
        embedVideo(movie);
        ASSERT_TRUE(screen->videoTimelineView);
        if (movie == soundOnly) {
            EXPECT_NEAR(timeline().timelineView->trimRange().end, 3, 0.05);
        } else {
            EXPECT_EQ(timeline().timelineView->trimRange().end, 0);
        }
        const int width = cropView().image.pixelWidth();
        screen->timelineSeek(pix::MediaTime::make(100, 100), pix::MediaTime::zero());
        EXPECT_EQ(cropView().image.pixelWidth(), width);
        screen->performCrop();
        EXPECT_EQ(recorder->crops.size(), 1u);
        // The recorder is made once per test and SetUp does not renew it, so without this the
        // second pass would count two crops.
        recorder->crops.clear();
        TearDown();
        SetUp();
    }
}

}  // namespace
}  // namespace croptest

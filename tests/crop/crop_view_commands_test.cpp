/*
 * Drives the crop view's commands on a laid out picture and checks the box, angle, zoom and offset
 * they leave in the view and its model: quarter turns, reset, change detection, restoring a stored
 * transformation or a resized view, and cutting out the picture. Each test builds its view through
 * the fixture, whose box starts at 272 x 204 for a 4 : 3 picture. Turns and size restores finish
 * only after the fixture's clock has moved on, so their results are read after an advance. The
 * recorder keeps the view's reports on whether there is something to reset.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "crop/crop_view.h"
#include "tests/crop/crop_view_fixture.h"

namespace croptest {
namespace {

using quorin::CropViewStatus;
using quorin::ImageRotationType;
using Kind = CropViewStatus::Kind;


// The box is refitted to the area at every turn, so its size alternates. 272 x 204 becomes 204 x
// 272 and grows by 4 / 3 to 272 x 362.67; the next turn gives 362.67 x 272, which shrinks by 3 / 4
// to 272 x 204 again. Each turn is given 0.6 s to end before the next one starts.
TEST_F(CropViewTest, FourFreeQuarterTurnsComeBackToTheFirstShape) {
    makeView(largePicture());
    const ui::Rect first = box();
    view->turnCounterclockwise();
    EXPECT_TRUE(view->isQuarterTurnRunning());
    clock.advance(0.6);
    EXPECT_FALSE(view->isQuarterTurnRunning());
    EXPECT_EQ(view->viewModel().rotationType, ImageRotationType::counterclockwise90);
    // The box turned with the picture: 204 × 272 fitted into the area.
    EXPECT_TRUE(nearRect(box(), {64, 64 + (612 - 272 * 4.0 / 3) / 2, 272, 272 * 4.0 / 3}));
    EXPECT_NEAR(view->displayedImageRatio(), 3.0 / 4, 1e-12);
    EXPECT_TRUE(view->isOnContent(box()));
    for (int i = 0; i < 3; ++i) {
        view->turnCounterclockwise();
        clock.advance(0.6);
    }
    EXPECT_EQ(view->viewModel().rotationType, ImageRotationType::none);
    // The scalings up and down are floating point, so the first box comes back only to within a
    // small tolerance.
    EXPECT_TRUE(nearRect(box(), first, 1e-6));
    EXPECT_NEAR(view->displayedImageRatio(), 4.0 / 3, 1e-12);
    EXPECT_EQ(view->viewModel().viewStatus().kind, Kind::betweenOperation);
}

// With a forced ratio the box cannot swap its sides, so the turn goes into the fine angle instead:
// the degrees drop from 0 to -90 and the box stays exactly as it was. The rotation type still
// records the turn.
TEST_F(CropViewTest, AForcedQuarterTurnKeepsTheBoxAndLowersTheDegrees) {
    makeView(largePicture());
    view->forceFixedRatio = true;
    const ui::Rect first = box();
    view->turnCounterclockwise();
    clock.advance(0.6);
    EXPECT_EQ(box(), first);
    EXPECT_NEAR(view->viewModel().degrees, -90, 1e-9);
    EXPECT_EQ(view->viewModel().rotationType, ImageRotationType::counterclockwise90);
    // The shown angle is the fine angle alone.
    EXPECT_NEAR(view->displayedAngle(), -3.141592653589793 / 2, 1e-12);
    EXPECT_TRUE(view->hasChanges());
}

TEST_F(CropViewTest, ResetClearsAFreeRatioAndKeepsAForcedOne) {
    for (bool forced : {false, true}) {
        SCOPED_TRACE(forced);
        makeView(largePicture());
        view->forceFixedRatio = forced;
        view->viewModel().aspectRatio = 1;
        view->aspectRatioLockEnabled = true;
        view->applyFixedAspectRatio();
        clock.drain();
        // Square, and on the picture.
        EXPECT_NEAR(box().width(), box().height(), 1e-6);
        EXPECT_GT(box().width(), 100);
        EXPECT_TRUE(view->isOnContent(box()));
        // Gives the reset an angle to clear besides the ratio.
        view->viewModel().setViewStatus(CropViewStatus::rotating(quorin::CGAngle::fromDegrees(12)));
        // Emptied so that the last call read below can only come from the reset.
        recorder->calls.clear();
        view->resetCrop();
        // -1 stands for no ratio set. A free crop returns to it and loses the lock; a forced one
        // keeps both its ratio of 1 and its lock.
        EXPECT_EQ(view->viewModel().aspectRatio, forced ? 1 : -1);
        EXPECT_EQ(view->aspectRatioLockEnabled, forced);
        EXPECT_EQ(view->viewModel().degrees, 0);
        ASSERT_FALSE(recorder->calls.empty());
        EXPECT_FALSE(recorder->calls.back());  // the reset button hides
        // The content is back in place under a fresh overlay.
        EXPECT_EQ(view->scrollView().superview(), view.get());
        EXPECT_EQ(view->gridOverlayView->superview(), view.get());
        if (forced) {
            EXPECT_NEAR(box().width(), box().height(), 1e-6);
        } else {
            // The picture's own 4 : 3 box again, centred in the area: 64 + (612 - 204) / 2 = 268.
            EXPECT_EQ(box(), (ui::Rect{64, 268, 272, 204}));
        }
    }
}

TEST_F(CropViewTest, HasChangesAfterLayoutAndAfterAOnePointPan) {
    makeView(largePicture());
    EXPECT_FALSE(view->hasChanges());
    auto& sv = view->scrollView();
    sv.setContentOffset(sv.contentOffset() + ui::Point{1, 0});
    EXPECT_TRUE(view->hasChanges());
    // Entering this status makes the view report its changes, so the one point pan reaches the
    // recorder as true.
    view->viewModel().setViewStatus(CropViewStatus::betweenOperation());
    EXPECT_TRUE(recorder->calls.back());
}

// Asking for changes is not a pure query while the flag is set: the first call looks at the zoom
// only and clears the flag, and the second compares the offset too and finds the 5 points. An
// extra call in between would use up the flag.
TEST_F(CropViewTest, AFreshlyFittedForcedRatioAnswersFromTheZoomOnce) {
    makeView(largePicture());
    view->forceFixedRatio = true;
    view->imageStatusChangedCheckForForceFixedRatio = true;
    view->scrollView().setContentOffset({5, 0});  // would count as a change
    EXPECT_FALSE(view->hasChanges());             // zoom 1: no change, flag consumed
    EXPECT_FALSE(view->imageStatusChangedCheckForForceFixedRatio);
    EXPECT_TRUE(view->hasChanges());
}

TEST_F(CropViewTest, StoredTransformationWithAndWithoutAMaskFrame) {
    makeView(largePicture());
    const ui::Rect laidOut = box();
    // The angle is passed in radians and kept in the model as degrees: 0.2 becomes about 11.46.
    // The empty mask frame leaves the laid out box alone, whereas the one given further down
    // replaces it as it stands.
    view->applyStoredTransformation(true, {10, 6}, 0.2, 2, {});
    EXPECT_EQ(box(), laidOut);
    EXPECT_NEAR(view->viewModel().degrees, 0.2 / 3.141592653589793 * 180, 1e-9);
    EXPECT_DOUBLE_EQ(view->scrollView().zoomScale(), 2);
    EXPECT_EQ(view->scrollView().contentOffset(), (ui::Point{10, 6}));
    EXPECT_TRUE(view->manualZoomed);
    EXPECT_NEAR(view->rotationDial->currentPlateAngle().radians, 0.2, 1e-6);

    view->applyStoredTransformation(false, {0, 0}, 0, 1, {100, 300, 150, 100});
    EXPECT_EQ(box(), (ui::Rect{100, 300, 150, 100}));
}

TEST_F(CropViewTest, RestoringWithCornersNeverStoredGivesTheNewInitialBox) {
    makeView(largePicture());
    // 100 points less in height shorten the crop area from 612 to 512, so the box, still 272 x
    // 204, moves up from 268 to 64 + (512 - 204) / 2 = 218.
    view->setFrame({0, 0, 400, 700});
    view->restoreAfterSizeChange();
    clock.advance(0.5);
    EXPECT_TRUE(nearRect(box(), view->initialCropBoxFrame(), 1e-6));
    EXPECT_TRUE(nearRect(box(), {64, 64 + (512 - 204) / 2.0, 272, 204}, 1e-6));
}

TEST_F(CropViewTest, StoredCornersSurviveASizeChange) {
    makeView(largePicture());
    auto& model = view->viewModel();
    // The touch starts in the middle of the box's right edge: 64 + 272 = 336 across and 268 + 204
    // / 2 = 370 down.
    model.startCropBoxTouch({336, 370});
    view->dragCropBox({200, 370});  // right half dropped
    // The corners are stored as shares of the picture while the old frame still holds, since the
    // restore rebuilds the box from them. The right edge at 200 gives (200 - 64) / 272 = 0.5.
    view->storeNormalizedCropCorners();
    EXPECT_NEAR(model.cropLeftTopOnImage.x, 0, 1e-9);
    EXPECT_NEAR(model.cropRightBottomOnImage.x, 0.5, 1e-9);
    view->setFrame({0, 0, 400, 700});
    view->restoreAfterSizeChange();
    clock.advance(0.5);
    // The left half of the picture fills the area: 2000 × 3000 in 272 × 512.
    EXPECT_NEAR(box().width() / box().height(), 136.0 / 204, 1e-6);
    // The width is the limit: 272 / 136 = 2 is less than 512 / 204, about 2.5, so the height
    // doubles from 204 to 408.
    EXPECT_NEAR(box().height(), 408, 1e-6);
}

// A small picture whose every pixel tells its place: the box's right edge
// dragged to the middle of the shown picture keeps its left half, pixel for
// pixel. An ellipse clips that crop's corners; as a mask only, it leaves the
// crop as it was.
TEST_F(CropViewTest, CropImageIsThePictureUnderTheBox) {
    const auto picture = gradientPicture(400, 300);
    makeView(picture);
    view->viewModel().startCropBoxTouch({336, 370});
    view->dragCropBox({200, 370});
    // Refitting enlarges the box on the screen, yet the crop is measured in the picture's own
    // pixels: half of 400 by the full 300.
    view->refitCropBox(false, {});
    const auto result = view->cropImage(picture);
    ASSERT_TRUE(result.image);
    const auto& crop = *result.image;
    ASSERT_EQ(crop.pixelWidth(), 200);
    ASSERT_EQ(crop.pixelHeight(), 300);
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 200; ++x) {
            SCOPED_TRACE(testing::Message() << x << ", " << y);
            const auto got = crop.pixel(x, y), want = picture.pixel(x, y);
            ASSERT_NEAR(got.r, want.r, 2);
            ASSERT_NEAR(got.g, want.g, 2);
            ASSERT_NEAR(got.b, want.b, 2);
        }

    view->cropShapeType = quorin::CropShapeType::ellipse(false);
    const auto oval = view->cropImage(picture);
    ASSERT_TRUE(oval.image);
    EXPECT_EQ(oval.image->pixel(0, 0).a, 0);
    EXPECT_EQ(oval.image->pixel(oval.image->pixelWidth() - 1, oval.image->pixelHeight() - 1).a, 0);
    EXPECT_EQ(oval.image->pixel(oval.image->pixelWidth() / 2, oval.image->pixelHeight() / 2).a, 255);
    view->cropShapeType = quorin::CropShapeType::ellipse(true);
    EXPECT_TRUE(view->cropImage(picture).image->samePixels(crop));
}

// A turned crop reports the turn and the sizes the screen shows.
TEST_F(CropViewTest, ATurnedCropReportsItsTurnAndTheShownSizes) {
    const auto picture = gradientPicture(400, 300);
    makeView(picture);
    view->viewModel().startCropBoxTouch({336, 370});
    view->dragCropBox({250, 330});
    view->refitCropBox(false, {});
    // The turn is given in degrees, but the crop reports it in radians, about 0.1745.
    view->viewModel().setViewStatus(CropViewStatus::rotating(quorin::CGAngle::fromDegrees(10)));
    const auto result = view->cropImage(picture);
    ASSERT_TRUE(result.image);
    EXPECT_NEAR(result.cropInfo.rotation, 10 * 3.141592653589793 / 180, 1e-12);
    EXPECT_EQ(result.cropInfo.cropSize, view->gridOverlayView->frame().size);
    EXPECT_EQ(result.cropInfo.imageViewSize, view->imageContainer().bounds().size);
    EXPECT_DOUBLE_EQ(result.cropInfo.scale, view->scrollView().zoomScale());
}

TEST_F(CropViewTest, DisplayedShapeFollowsQuarterTurns) {
    makeView(largePicture());
    EXPECT_NEAR(view->displayedImageRatio(), 4.0 / 3, 1e-12);
    // The answer depends on the argument as well as on the shown ratio: at 4 : 3 it is true for
    // false and false for true, and at 3 : 4 it is true for true.
    EXPECT_TRUE(view->displayedImageIsPortrait(false));
    EXPECT_FALSE(view->displayedImageIsPortrait(true));
    // Only the type is written, with no turn run, so the shown ratio must be worked out from the
    // type when asked.
    view->viewModel().rotationType = ImageRotationType::counterclockwise90;
    EXPECT_NEAR(view->displayedImageRatio(), 3.0 / 4, 1e-12);
    EXPECT_TRUE(view->displayedImageIsPortrait(true));
}

}  // namespace
}  // namespace croptest

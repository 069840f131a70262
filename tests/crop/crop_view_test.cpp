/*
 * Tests the crop view together with its model, scroll view, overlay and dial. Most numbers follow
 * from a 400 × 800 portrait view: the crop area is (64, 64, 272, 612) and a 4:3 picture fills the
 * box (64, 268, 272, 204). Some tests call the view and its model directly, while
 * CropViewTouchTest sends simulated fingers through a window, so that hit testing and the end of a
 * touch take part. Assigning a status to the model is enough to make the view react, which is how
 * the dial turns are tested.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "crop/crop_view.h"
#include "crop/image_cropping.h"
#include "platform/ui/animation.h"
#include "platform/ui/application.h"
#include "platform/ui/touch_driver.h"
#include "platform/ui/window.h"
#include "tests/crop/crop_view_fixture.h"

namespace croptest {
namespace {

using quorin::CropViewStatus;
using quorin::ImageRotationType;
using Orientation = ui::InterfaceOrientation;
using Kind = CropViewStatus::Kind;

constexpr double pi = 3.141592653589793;


TEST_F(CropViewTest, CropAreaFollowsTheInterfaceOrientation) {
    // A margin of 64 is kept on each side and 60 more for the dial: 800 − 128 − 60 = 612. In
    // landscapeRight the dial's strip is on the left, so x is 64 + 60 = 124; in landscapeLeft it
    // is on the right. An unknown orientation gives an empty area.
    struct Case {
        Orientation orientation;
        ui::Size size;
        ui::Rect area;
    } cases[] = {
        {Orientation::portrait, {400, 800}, {64, 64, 272, 612}},
        {Orientation::portraitUpsideDown, {400, 800}, {64, 64, 272, 612}},
        {Orientation::landscapeRight, {800, 400}, {124, 64, 612, 272}},
        {Orientation::landscapeLeft, {800, 400}, {64, 64, 612, 272}},
        {Orientation::unknown, {400, 800}, {}},
    };
    makeView(largePicture());
    for (const auto& c : cases) {
        ui::Application::shared().setInterfaceOrientation(c.orientation);
        view->setFrame({{0, 0}, c.size});
        EXPECT_EQ(view->cropAreaBounds(), c.area) << int(c.orientation);
    }
    // Without a dial the area reaches down to the margin.
    ui::Application::shared().setInterfaceOrientation(Orientation::portrait);
    // The dial's 60 points go back to the area: 612 + 60 = 672.
    view->angleDashboardHeight = 0;
    EXPECT_EQ(view->cropAreaBounds(), (ui::Rect{64, 64, 272, 672}));
}

TEST_F(CropViewTest, InitialBoxFitsThePictureAndFollowsQuarterTurns) {
    makeView(largePicture());
    // The width fills the area, the height is 272 × 3 / 4 = 204, and y is 64 + (612 − 204) / 2 =
    // 268.
    EXPECT_EQ(box(), (ui::Rect{64, 268, 272, 204}));
    EXPECT_EQ(view->viewModel().cropOrignFrame, box());
    EXPECT_EQ(view->scrollView().frame(), box());
    EXPECT_EQ(view->gridOverlayView->frame(), box());
    // A quarter turn swaps the picture's sides, so the box becomes about 272 × 362.7 at y = 188.7.
    view->viewModel().rotationType = ImageRotationType::counterclockwise90;
    // 3000 × 4000 in the 272 × 612 area.
    EXPECT_TRUE(nearRect(view->initialCropBoxFrame(), {64, 64 + (612 - 272 * 4.0 / 3) / 2, 272, 272 * 4.0 / 3}));
    // Subviews back to front: scroll view, dimming, blur, overlay, dial.
    const auto& subviews = view->subviews();
    // A fatal check, because the lines below index up to 4.
    ASSERT_EQ(subviews.size(), 5u);
    EXPECT_EQ(subviews[0].get(), &view->scrollView());
    EXPECT_EQ(subviews[1].get(), view->cropMaskViewManager().dimmingView.get());
    EXPECT_EQ(subviews[2].get(), view->cropMaskViewManager().visualEffectView.get());
    EXPECT_EQ(subviews[3].get(), view->gridOverlayView.get());
    EXPECT_EQ(subviews[4].get(), view->rotationDial.get());
}

TEST_F(CropViewTest, APictureWithoutPixelsGivesAZeroBoxAndNoCrop) {
    makeView(imageio::Image{});
    EXPECT_EQ(box(), ui::Rect{});
    // With no pixels the crop still returns its result struct, with an empty image and a zero crop
    // size.
    auto result = view->cropImage(view->image);
    EXPECT_FALSE(result.image);
    EXPECT_EQ(result.cropInfo.cropSize, ui::Size{});
}

TEST_F(CropViewTest, HitTestsGiveDialBandAndScrollView) {
    makeView(largePicture());
    // The dial sits centred under the box: (80, 472, 240, 60).
    ASSERT_TRUE(view->rotationDial);
    EXPECT_EQ(view->rotationDial->frame(), (ui::Rect{80, 472, 240, 60}));
    // The view answers with itself on the band around the border, which keeps a resize touch away
    // from the scroll view.
    EXPECT_EQ(view->hitTest({44, 370}, nullptr), view.get());                // 20 pt outside the left border
    EXPECT_EQ(view->hitTest({104, 370}, nullptr), &view->scrollView());      // 40 pt inside
    EXPECT_EQ(view->hitTest({200, 480}, nullptr), view->rotationDial.get()); // the dial wins over the band
    EXPECT_EQ(view->hitTest({10, 10}, nullptr), &view->scrollView());        // elsewhere on the view
    EXPECT_EQ(view->hitTest({410, 10}, nullptr), nullptr);
    // Without a dial nothing returns one and nothing places one.
    view->angleDashboardHeight = 0;
    // Two owners hold the dial, the subview list and the view's own pointer, so both must let go.
    // The layout and the status change that follow must not make a new one.
    view->rotationDial->removeFromSuperview();
    view->rotationDial.reset();
    view->layoutForCurrentImage();
    EXPECT_FALSE(view->rotationDial);
    EXPECT_EQ(view->hitTest({200, 480}, nullptr), view.get());
    view->viewModel().setViewStatus(CropViewStatus::betweenOperation());
    EXPECT_FALSE(view->rotationDial);
}

TEST_F(CropViewTest, DragsKeepTheMinimumSideAndStayOnThePicture) {
    makeView(largePicture());
    auto& model = view->viewModel();
    // The right edge pulled left: 41 points wide is refused, 42 taken.
    model.startCropBoxTouch({336, 370});
    // Moves count from the touch at 336: 105 would leave 272 − 231 = 41 points. The refused move
    // leaves the box alone, and the next one still measures from the same touch.
    view->dragCropBox({105, 370});
    EXPECT_EQ(box(), (ui::Rect{64, 268, 272, 204}));
    view->dragCropBox({106, 370});
    EXPECT_EQ(box(), (ui::Rect{64, 268, 42, 204}));

    // The left edge pushed past the picture's left side stops on the picture,
    // keeping the right edge and the part of the move that still fits.
    model.cropBoxFrame = ui::Rect{164, 268, 172, 204};
    model.startCropBoxTouch({164, 370});
    // The picture's left side is at 64. Steps of 8 reach 68 and then 60, so 68 is the last
    // position taken and the width is 336 − 68 = 268.
    for (double x = 164; x >= 20; x -= 8) view->dragCropBox({x, 370});
    EXPECT_EQ(box(), (ui::Rect{68, 268, 268, 204}));
    EXPECT_TRUE(view->isOnContent(box()));
}

// Puts the view into a key window, so that touches travel through hit testing as real ones would,
// instead of calling the model directly.
class CropViewTouchTest : public CropViewTest {
protected:
    void SetUp() override {
        CropViewTest::SetUp();
        window = ui::make<ui::Window>(ui::Rect{0, 0, 400, 800});
        window->makeKeyAndVisible();
        makeView(largePicture());
        window->addSubview(view);
        fingers = std::make_unique<ui::TouchDriver>(*window);
    }
    void TearDown() override {
        // The driver was built on a reference to the window, so it goes first; the window goes
        // last, after the base fixture has been torn down.
        fingers.reset();
        CropViewTest::TearDown();
        window.reset();
    }
    std::shared_ptr<ui::Window> window;
    std::unique_ptr<ui::TouchDriver> fingers;
};

TEST_F(CropViewTouchTest, ABoxTouchThatChangesNothingEndsWithoutARefit) {
    // This point is 20 points outside the left border, so the tap starts and ends a box touch
    // without moving the edge.
    fingers->tap({44, 370});
    EXPECT_EQ(view->viewModel().viewStatus().kind, Kind::betweenOperation);
    EXPECT_FALSE(animationOfDurationRan(quorin::CropSurface::refitDuration));
    EXPECT_FALSE(view->manualZoomed);
    EXPECT_EQ(box(), (ui::Rect{64, 268, 272, 204}));
}

TEST_F(CropViewTouchTest, ADraggedEdgeIsRefittedToTheArea) {
    fingers->drag({336, 370}, {236, 370}, 5);
    // The refit animates for a quarter second; the zoom counts as manual at once.
    EXPECT_TRUE(animationOfDurationRan(quorin::CropSurface::refitDuration));
    EXPECT_TRUE(view->manualZoomed);
    clock.advance(0.3);
    EXPECT_EQ(view->viewModel().viewStatus().kind, Kind::betweenOperation);
    // 172 × 204 fitted into 272 × 612, centred.
    const double w = 272, h = 272 * 204.0 / 172;
    EXPECT_TRUE(nearRect(box(), {64, 64 + (612 - h) / 2, w, h}, 1e-6));
    EXPECT_TRUE(view->isOnContent(box()));
    EXPECT_GT(view->scrollView().zoomScale(), 1.5);
}

TEST_F(CropViewTouchTest, TwoFingersOnTheBandAreIgnored) {
    const auto statusBefore = view->viewModel().viewStatus();
    auto ids = fingers->down({{44, 370}, {44, 420}});
    // Both fingers lie on the band and move 56 points, yet neither the box nor the status may
    // change, during the move or after the lift.
    fingers->move(ids, {{100, 370}, {100, 420}});
    EXPECT_EQ(box(), (ui::Rect{64, 268, 272, 204}));
    EXPECT_EQ(view->viewModel().viewStatus(), statusBefore);
    fingers->up(ids);
    EXPECT_EQ(box(), (ui::Rect{64, 268, 272, 204}));
}

TEST_F(CropViewTest, DialTurnsFitTheScrollViewUnlessZoomedIn) {
    makeView(largePicture());
    auto& sv = view->scrollView();
    const double a = pi / 6;
    // The upright rectangle that encloses the box turned by 30° is about 337.6 × 312.7; the scroll
    // view needs that size to cover the box's corners.
    const double w = std::cos(a) * 272 + std::sin(a) * 204, h = std::sin(a) * 272 + std::cos(a) * 204;
    view->viewModel().setViewStatus(CropViewStatus::rotating(quorin::CGAngle::fromDegrees(30)));
    EXPECT_NEAR(view->viewModel().degrees, 30, 1e-9);
    EXPECT_NEAR(sv.bounds().width(), w, 1e-9);
    EXPECT_NEAR(sv.bounds().height(), h, 1e-9);
    // The height decides: 312.7 / 204 is about 1.53, against 337.6 / 272, about 1.24. The minimum
    // zoom rises to the same value, since a smaller zoom would uncover a corner.
    const double fit = std::max(w / 272, h / 204);
    EXPECT_NEAR(sv.zoomScale(), fit, 1e-9);
    EXPECT_NEAR(sv.minimumZoomScale(), fit, 1e-9);
    EXPECT_TRUE(view->isOnContent(box()));

    // Zoomed in by the user: only the minimum follows the turn.
    view->manualZoomed = true;
    sv.setZoomScale(4);
    view->viewModel().setViewStatus(CropViewStatus::rotating(quorin::CGAngle::fromDegrees(-20)));
    EXPECT_DOUBLE_EQ(sv.zoomScale(), 4);
    EXPECT_TRUE(view->manualZoomed);
    // Turning by −20° needs the same cover as 20°, so the positive angle serves. The minimum
    // becomes about 1.40, below the zoom of 4, which can therefore stay.
    const double b = pi / 9;
    EXPECT_NEAR(sv.minimumZoomScale(),
                std::max((std::cos(b) * 272 + std::sin(b) * 204) / 272, (std::sin(b) * 272 + std::cos(b) * 204) / 204),
                1e-9);
}

}  // namespace
}  // namespace croptest

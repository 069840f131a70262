/*
 * Checks the crop overlay, with its grid, border, corner bars and held-edge hint line, and the two
 * masks that cover the picture outside the crop box. The overlay tests set a frame or touch an
 * edge and then read the frames of its subviews, which are in the overlay's own coordinates. The
 * mask tests look first at the layers and their transform, then at the manager that shows one mask
 * at a time. The last test renders picture, masks and overlay together and probes single pixels.
 */
#include <gtest/gtest.h>

#include <memory>

#include "crop/crop_mask_views.h"
#include "crop/crop_overlay_view.h"
#include "platform/ui/renderer.h"

namespace {

using quorin::CropOverlayView;
using Edge = quorin::CropViewOverlayEdge;
using GridType = CropOverlayView::GridLineNumberType;

// Two lines cut the box in thirds and eight cut it in ninths. The frames leave out the overlay's
// origin (10, 20): the first horizontal line is at 180 / 3 = 60, not 80.
TEST(CropOverlayTest, GridLinesDivideTheBoxInThirdsOrNinths) {
    auto overlay = ui::make<CropOverlayView>(ui::Rect{10, 20, 300, 180});
    ASSERT_EQ(overlay->horizontalGridLines.size(), 2u);
    overlay->relayout();
    EXPECT_EQ(overlay->horizontalGridLines[0]->frame(), (ui::Rect{0, 60, 300, 1}));
    EXPECT_EQ(overlay->horizontalGridLines[1]->frame(), (ui::Rect{0, 120, 300, 1}));
    EXPECT_EQ(overlay->verticalGridLines[1]->frame(), (ui::Rect{200, 0, 1, 180}));
    EXPECT_EQ(overlay->horizontalGridLines[0]->alpha(), 0);  // hidden at first
    // After the type changes, both sets of lines are rebuilt before they are positioned, so the
    // eight new lines are the ones given frames.
    overlay->gridLineNumberType = GridType::rotate;
    overlay->rebuildHorizontalGridLines();
    overlay->rebuildVerticalGridLines();
    overlay->positionGridLines();
    ASSERT_EQ(overlay->verticalGridLines.size(), 8u);
    for (int k = 1; k <= 8; ++k) {
        EXPECT_DOUBLE_EQ(overlay->verticalGridLines[k - 1]->frame().x(), 300.0 * k / 9);
        EXPECT_DOUBLE_EQ(overlay->horizontalGridLines[k - 1]->frame().y(), 180.0 * k / 9);
    }
    // The raw value is the number of lines each way; a number without a case gives no type at all.
    EXPECT_EQ(CropOverlayView::gridLineNumberTypeFromRaw(8), GridType::rotate);
    EXPECT_EQ(CropOverlayView::gridLineNumberTypeFromRaw(2), GridType::crop);
    EXPECT_EQ(CropOverlayView::gridLineNumberTypeFromRaw(0), GridType::none);
    EXPECT_EQ(CropOverlayView::gridLineNumberTypeFromRaw(3), std::nullopt);
    // The argument says whether the grid is hidden, so false brings the lines to alpha 1.
    overlay->setGridVisibility(false);
    EXPECT_EQ(overlay->verticalGridLines[3]->alpha(), 1);
    EXPECT_TRUE(overlay->gridHidden);  // left alone
}

// Setting the frame is enough to place the parts, with no relayout call. The border lies 1 outside
// the box on each side, which makes 200 x 100 into 202 x 102.
TEST(CropOverlayTest, FrameChangesPlaceTheBorderAndCornerBars) {
    auto overlay = ui::make<CropOverlayView>(ui::Rect{0, 0, 10, 10});
    overlay->setFrame({50, 60, 200, 100});
    EXPECT_EQ(overlay->borderLine->frame(), (ui::Rect{-1, -1, 202, 102}));
    EXPECT_EQ(overlay->borderLine->layer().borderWidth(), 1);
    // Bars come in pairs, the upright one first, going clockwise from the top-left corner. Each is
    // 3 thick and 20 long and lies outside the box; at the top right the flat bar starts at 200 +
    // 3 - 20 = 183.
    const ui::Rect expected[8] = {{-3, -3, 3, 20},   {-3, -3, 20, 3},   {200, -3, 3, 20},  {183, -3, 20, 3},
                                  {200, 83, 3, 20},  {183, 100, 20, 3}, {-3, 83, 3, 20},   {-3, 100, 20, 3}};
    ASSERT_EQ(overlay->corner.size(), 8u);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(overlay->corner[i]->frame(), expected[i]) << i;
    // Without its subviews an overlay ignores frame changes.
    auto bare = ui::make<CropOverlayView>(CropOverlayView::Unbuilt{});
    // A held edge is set so that a hint line would be due, yet the frame change still adds no
    // subview.
    bare->tappedEdge = Edge::top;
    bare->setFrame({0, 0, 100, 100});
    EXPECT_FALSE(bare->hintLine->superview());
    EXPECT_TRUE(bare->subviews().empty());
}

// The hint line is 2 thick and lies along the inner side of the border's frame. That frame ends at
// x = 201 and y = 101, so the right line starts at 199 and the bottom one at 99. Touching an edge
// also shows the grid.
TEST(CropOverlayTest, TheHintLineFollowsTheHeldEdge) {
    auto overlay = ui::make<CropOverlayView>(ui::Rect{0, 0, 200, 100});
    overlay->relayout();
    overlay->highlightTouchedEdge(Edge::top);
    EXPECT_EQ(overlay->hintLine->superview(), overlay.get());
    EXPECT_EQ(overlay->hintLine->frame(), (ui::Rect{-1, -1, 202, 2}));
    EXPECT_FALSE(overlay->gridHidden);
    EXPECT_EQ(overlay->horizontalGridLines[0]->alpha(), 1);
    struct Case {
        Edge edge;
        ui::Rect frame;
    } cases[] = {{Edge::right, {199, -1, 2, 102}}, {Edge::bottom, {-1, 99, 202, 2}}, {Edge::left, {-1, -1, 2, 102}}};
    for (const auto& c : cases) {
        overlay->highlightTouchedEdge(c.edge);
        EXPECT_EQ(overlay->hintLine->frame(), c.frame);
    }
    overlay->highlightTouchedEdge(Edge::none);  // leaves it where it is
    EXPECT_EQ(overlay->hintLine->frame(), (ui::Rect{-1, -1, 2, 102}));
    EXPECT_EQ(overlay->tappedEdge, Edge::left);
    // A corner has no single edge to mark, so the hint line is taken out of the overlay.
    overlay->highlightTouchedEdge(Edge::bottomRight);
    EXPECT_FALSE(overlay->hintLine->superview());
    // Empty bounds still update the hint line.
    overlay->highlightTouchedEdge(Edge::top);
    // The hint line is measured from the border's frame, which empty bounds leave at 202 x 102, so
    // the line keeps its full width.
    overlay->setFrame({0, 0, 0, 0});
    EXPECT_EQ(overlay->hintLine->frame(), (ui::Rect{-1, -1, 202, 2}));
    overlay->tappedEdge = Edge::bottom;
    // A border placed by hand shows where the numbers come from: the bottom line goes to 50 - 2 =
    // 48.
    overlay->borderLine->setFrame({0, 0, 50, 50});
    overlay->setFrame({0, 0, 0, 0});
    EXPECT_EQ(overlay->hintLine->frame(), (ui::Rect{0, 48, 50, 2}));
}

// The mask is a 1000 square with a 30 square hole in its centre, at (1000 - 30) / 2 = 485. The
// corner radius is a share of the hole's short side, 0.1 x 30 = 3. Under the even-odd rule the
// hole lies inside both outlines and so stays unfilled.
TEST(CropMaskTest, MasksAreScaledSquaresWithTheCropShapeCutOut) {
    quorin::CropDimmingView dimming(quorin::CropShapeType::roundedRect(0.1, false));
    EXPECT_EQ(dimming.bounds().size, (ui::Size{1000, 1000}));
    ASSERT_EQ(dimming.layer().sublayers().size(), 1u);
    auto* shape = dynamic_cast<ui::ShapeLayer*>(dimming.layer().sublayers()[0].get());
    ASSERT_TRUE(shape);
    EXPECT_EQ(shape->fillRule, ui::FillRule::evenOdd);
    EXPECT_FLOAT_EQ(shape->opacity(), 0.5f);
    ui::Path expected = ui::Path::rect({0, 0, 1000, 1000});
    expected.append(ui::Path::roundedRect({485, 485, 30, 30}, 3));
    expected.fillRule = ui::FillRule::evenOdd;
    EXPECT_EQ(*shape->path(), expected);

    dimming.fitMaskToCropBox({100, 50, 300, 150});
    // The view is scaled until the 30 hole covers the crop box: 300 / 30 = 10 across and 150 / 30
    // = 5 down.
    EXPECT_EQ(dimming.transform(), ui::AffineTransform::scale(10, 5));
    // The scaled mask is centred on the box's centre (250, 125), so its origin is that point less
    // half of 10000 x 5000.
    EXPECT_EQ(dimming.frame(), (ui::Rect{250 - 5000, 125 - 2500, 10000, 5000}));

    quorin::CropVisualEffectView blur(quorin::CropShapeType::ellipse(true));
    ASSERT_TRUE(blur.maskLayer);
    EXPECT_EQ(blur.layer().mask(), blur.maskLayer);
    EXPECT_EQ(blur.translucencyEffect, ui::BlurStyle::dark);
    auto* hole = dynamic_cast<ui::ShapeLayer*>(blur.maskLayer->sublayers()[0].get());
    ASSERT_TRUE(hole);
    EXPECT_FLOAT_EQ(hole->opacity(), 0.98f);
}

// A picture under both masks and the overlay, as the crop view stacks them.
struct MaskedPicture {
    std::shared_ptr<ui::View> root = ui::make<ui::View>(ui::Rect{0, 0, 400, 300});
    std::unique_ptr<quorin::CropMaskViewManager> masks;
    std::shared_ptr<CropOverlayView> overlay;
    const ui::Rect box{100, 80, 200, 140};

    MaskedPicture() {
        auto picture = ui::make<ui::View>(root->bounds());
        picture->setBackgroundColor(ui::Color::rgb(0.9, 0.6, 0.2));
        // The picture goes in first and the overlay last, since later subviews are drawn over
        // earlier ones.
        root->addSubview(picture);
        masks = std::make_unique<quorin::CropMaskViewManager>(*root, quorin::CropShapeType::rect());
        // Both masks are fitted, so a test can switch between them without fitting again.
        masks->dimmingView->fitMaskToCropBox(box);
        masks->visualEffectView->fitMaskToCropBox(box);
        overlay = ui::make<CropOverlayView>(box);
        root->addSubview(overlay);
    }
};

// Exactly one mask is visible at a time, and switching moves alpha 1 from one to the other. The
// dimming mask takes no touches.
TEST(CropMaskTest, TheManagerShowsTheBlurFirstAndSwitches) {
    MaskedPicture scene;
    EXPECT_EQ(scene.masks->dimmingView->alpha(), 0);
    EXPECT_EQ(scene.masks->visualEffectView->alpha(), 1);
    EXPECT_FALSE(scene.masks->dimmingView->isUserInteractionEnabled());
    scene.masks->switchToDimmingMask();
    EXPECT_EQ(scene.masks->dimmingView->alpha(), 1);
    EXPECT_EQ(scene.masks->visualEffectView->alpha(), 0);
    scene.masks->switchToBlurMask();
    EXPECT_EQ(scene.masks->dimmingView->alpha(), 0);
}

TEST(CropMaskRenderTest, PictureInTheBoxDarkerOutsideWhiteCornerBars) {
    MaskedPicture scene;
    // Blur has to come first: it is the manager's starting state, and the loop only ever switches
    // to dimming.
    for (bool dimming : {false, true}) {
        SCOPED_TRACE(dimming ? "dimming" : "blur");
        if (dimming) scene.masks->switchToDimmingMask();
        // At scale 1 a pixel is a point, so the probes below can be read straight off the box,
        // which spans 100 to 300 across and 80 to 220 down.
        const imageio::Image picture = ui::render(*scene.root, 1);
        const ui::Color inside = picture.colorAt(200, 150);
        EXPECT_NEAR(inside.red, 0.9, 0.02);
        EXPECT_NEAR(inside.green, 0.6, 0.02);
        for (auto [x, y] : {std::pair{20, 20}, {380, 280}, {200, 40}, {60, 150}}) {
            const ui::Color outside = picture.colorAt(x, y);
            EXPECT_LT(outside.red, 0.6) << x << ", " << y;
            EXPECT_LT(outside.green, 0.4) << x << ", " << y;
        }
        if (dimming) {
            // Half-opaque black over 0.9 leaves 0.45.
            EXPECT_NEAR(picture.colorAt(20, 20).red, 0.45, 0.02);
        }
        // Corner bars: an L of white just outside the top-left corner.
        for (auto [x, y] : {std::pair{98, 90}, {110, 78}, {301, 210}, {290, 221}}) {
            // Blue tells the white bars from the picture, whose own blue is only 0.2. The probes
            // fall on both bars of the top-left and of the bottom-right corner.
            const ui::Color bar = picture.colorAt(x, y);
            EXPECT_GT(bar.red, 0.95) << x << ", " << y;
            EXPECT_GT(bar.blue, 0.95) << x << ", " << y;
        }
        // The frame line on the box's edge, the inside just next to it untouched.
        EXPECT_GT(picture.colorAt(150, 79).blue, 0.95);
        // Five points below the box's top edge the picture's blue of 0.2 is back.
        EXPECT_LT(picture.colorAt(150, 85).blue, 0.3);
    }
}

}  // namespace

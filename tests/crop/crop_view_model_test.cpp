/*
 * Exercises the crop view model with no view attached: rotation steps, the status callback,
 * resetting, picking an edge and the rectangles worked out for a drag. ModelFixture records
 * announced statuses and changed crop box frames, so a test can count them as well as compare
 * them. A drag takes three steps in a fixed order: the box is set, startCropBoxTouch stores the
 * box and the touch point as the origin and picks the edge, and cropBoxFrameForDrag answers with a
 * rectangle measured from that origin.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "crop/crop_view_model.h"
#include "platform/foundation/console.h"

namespace {

using quorin::CropViewModel;
using quorin::CropViewStatus;
using quorin::ImageRotationType;
using Edge = quorin::CropViewOverlayEdge;

TEST(ImageRotationTypeTest, RawValuesAndQuarterTurns) {
    // The raw numbers are degrees, negative for counterclockwise. Nothing is folded into range: 90
    // is not read as −270, nor −360 as 0.
    struct Case {
        double raw;
        std::optional<ImageRotationType> type;
    } cases[] = {{0, ImageRotationType::none},
                 {-90, ImageRotationType::counterclockwise90},
                 {-180, ImageRotationType::counterclockwise180},
                 {-270, ImageRotationType::counterclockwise270},
                 {-45, std::nullopt},
                 {90, std::nullopt},
                 {-360, std::nullopt}};
    for (const auto& c : cases) EXPECT_EQ(quorin::imageRotationTypeFromRaw(c.raw), c.type) << c.raw;
    EXPECT_DOUBLE_EQ(quorin::quarterTurnRadians(ImageRotationType::counterclockwise270), -3 * quorin::cropPi / 2);

    CropViewModel model;
    std::vector<ImageRotationType> seen;
    for (int i = 0; i < 4; ++i) {
        // The type is noted after the step, so four steps give −90, −180, −270 and then none
        // again.
        model.advanceRotationType();
        seen.push_back(model.rotationType);
    }
    EXPECT_EQ(seen, (std::vector{ImageRotationType::counterclockwise90, ImageRotationType::counterclockwise180,
                                 ImageRotationType::counterclockwise270, ImageRotationType::none}));
}

// Members are destroyed in reverse order, so the token goes first, while the frames list its
// handler writes to still exists.
struct ModelFixture : ::testing::Test {
    CropViewModel model;
    std::vector<CropViewStatus> statuses;
    std::vector<ui::Rect> frames;
    dispatch::ObserverToken token;

    ModelFixture() {
        model.statusChanged = [this](const CropViewStatus& s) { statuses.push_back(s); };
        token = model.cropBoxFrame.observe(0, [this](const auto& change) { frames.push_back(change.newValue); });
    }

    // Starts a touch at the crop box's `edge` grip point and proposes the box for a move by (dx, dy).
    ui::Rect drag(const ui::Rect& box, Edge edge, ui::Point start, double dx, double dy, bool locked,
                  const ui::Rect& content = {0, 0, 1000, 1000}) {
        // The box must be set before the touch, because startCropBoxTouch takes both the edge and
        // the origin from the box it finds.
        model.cropBoxFrame = box;
        model.startCropBoxTouch(start);
        // A fatal ASSERT returns without a value, which a function returning a Rect cannot do, so
        // this check is an EXPECT.
        EXPECT_EQ(model.tappedEdge, edge);
        return model.cropBoxFrameForDrag(locked, {start.x + dx, start.y + dy}, content);
    }
};

TEST_F(ModelFixture, EveryStatusAssignmentIsAnnouncedButNotConstruction) {
    EXPECT_TRUE(statuses.empty());
    EXPECT_EQ(model.viewStatus(), CropViewStatus::initial());
    model.setViewStatus(CropViewStatus::touchImage());
    // Setting an equal status again is announced too, hence three entries below and not two.
    model.setViewStatus(CropViewStatus::touchImage());
    model.setViewStatus(CropViewStatus::rotating(quorin::CGAngle::fromDegrees(5)));
    ASSERT_EQ(statuses.size(), 3u);
    EXPECT_EQ(statuses[1], CropViewStatus::touchImage());
    EXPECT_EQ(statuses[2].angle->degrees(), 5);
}

TEST_F(ModelFixture, ResetKeepsOrDropsTheRatioAndAnnouncesInitialOnce) {
    for (bool keep : {false, true}) {
        // Both rounds share one model, so the lists are emptied first and the size check at the
        // end counts the announcements of one reset.
        statuses.clear();
        frames.clear();
        model.cropBoxFrame = ui::Rect{1, 2, 3, 4};
        model.aspectRatio = 1.5;
        model.degrees = 12;
        model.rotationType = ImageRotationType::counterclockwise90;
        model.cropLeftTopOnImage = {0.2, 0.3};
        model.tappedEdge = Edge::left;
        model.resetState(keep);
        EXPECT_EQ(model.aspectRatio, keep ? 1.5 : -1);
        EXPECT_EQ(model.cropBoxFrame.get(), ui::Rect{});
        // The reset writes through the observed property, so observers hear of the empty box as
        // well.
        EXPECT_EQ(frames.back(), ui::Rect{});
        EXPECT_EQ(model.degrees, 0);
        EXPECT_EQ(model.rotationType, ImageRotationType::none);
        EXPECT_EQ(model.cropLeftTopOnImage, (ui::Point{0, 0}));
        EXPECT_EQ(model.tappedEdge, Edge::left);  // kept
        ASSERT_EQ(statuses.size(), 1u);
        EXPECT_EQ(statuses[0], CropViewStatus::initial());
    }
}

TEST_F(ModelFixture, TouchesGrabEdgesWithinHalfABandOutside) {
    model.cropBoxFrame = ui::Rect{100, 100, 400, 300};
    // Ten points outside the left border still takes the edge; x = 60 further down is forty points
    // outside and counts as a touch on the image.
    model.startCropBoxTouch({90, 250});
    EXPECT_EQ(model.tappedEdge, Edge::left);
    EXPECT_EQ(statuses.back(), CropViewStatus::touchCropboxHandle(Edge::left));
    EXPECT_EQ(model.cropOrignFrame, (ui::Rect{100, 100, 400, 300}));
    EXPECT_EQ(model.panOriginPoint, (ui::Point{90, 250}));
    model.startCropBoxTouch({60, 250});
    EXPECT_EQ(model.tappedEdge, Edge::none);
    EXPECT_EQ(statuses.back(), CropViewStatus::touchImage());
}

TEST_F(ModelFixture, DragsAreLimitedOnTheLowSideAndRoundedUp) {
    const ui::Rect box{100, 100, 400, 300};
    const ui::Rect content{50, 50, 600, 500};
    // 100 points left of the content counts as 64 points left of it.
    model.cropBoxFrame = box;
    model.startCropBoxTouch({100, 250});
    // The content starts at 50, so the finger at −50 is read as −14. The right edge stays at 500,
    // which makes the width 514.
    auto r = model.cropBoxFrameForDrag(false, {content.minX() - 100, 250}, content);
    EXPECT_EQ(r.x(), content.minX() - 64);
    EXPECT_EQ(r.width(), 400 + 100 - (content.minX() - 64));
    // 0.2 counts as 1, −0.8 as 0.
    EXPECT_EQ(model.cropBoxFrameForDrag(false, {100.2, 250}, content).x(), 101);
    // Both calls measure from the touch at x = 100, not from the previous proposal; 99.2 is a move
    // of −0.8, which rounds up to zero.
    EXPECT_EQ(model.cropBoxFrameForDrag(false, {99.2, 250}, content).x(), 100);
}

TEST_F(ModelFixture, LockedEdgesFollowTheFingerOneWayOrCapped) {
    const ui::Rect box{100, 100, 400, 200};  // r = 2
    const ui::Rect content{0, 0, 500, 300};
    auto top = drag(box, Edge::top, {300, 100}, 0, -50, true, content);
    EXPECT_EQ(top, box);  // dragging the top upwards leaves it
    auto topIn = drag(box, Edge::top, {300, 100}, 0, 20, true, content);
    EXPECT_EQ(topIn.y(), 120);
    EXPECT_EQ(topIn.height(), 180);
    // Following the finger would give a height of 700, but the cap is 500 / 2 = 250. The width
    // stays 400, so the proposal itself is not 2:1.
    auto bottom = drag(box, Edge::bottom, {300, 299}, 0, 500, true, content);
    EXPECT_EQ(bottom.height(), 500 / 2.0);  // content width ÷ r
    EXPECT_EQ(bottom.width(), 400);         // cross dimension from the current box
    auto right = drag(box, Edge::right, {499, 200}, -100, 0, true, content);
    EXPECT_EQ(right.width(), 300);
    EXPECT_EQ(right.height(), 200);
    EXPECT_EQ(right.y(), 100);
    // The left edge moves in by 40 and the right edge holds at 500, so the width drops from 400 to
    // 360.
    auto left = drag(box, Edge::left, {100, 200}, 40, 0, true, content);
    EXPECT_EQ(left.x(), 140);
    EXPECT_EQ(left.width(), 360);
}

TEST_F(ModelFixture, LockedCornersScaleAboutTheOppositeCorner) {
    const ui::Rect box{100, 100, 400, 200};
    auto grown = drag(box, Edge::bottomRight, {499, 299}, 40, 20, true);
    // The scale is 1 + 40 / 400 = 1.1. The expected size repeats the product because 1.1 is
    // slightly more than 1.1 in binary: 1.1 * 400 lands just above 440 and rounds up to 441.
    EXPECT_EQ(grown, (ui::Rect{100, 100, std::ceil(1.1 * 400), std::ceil(1.1 * 200)}));
    // Moving the top left corner inwards shrinks the box, so the same (40, 20) gives 0.9 here,
    // with the bottom right corner fixed at (500, 300).
    auto shrunk = drag(box, Edge::topLeft, {100, 100}, 40, 20, true);
    EXPECT_EQ(shrunk.width(), std::ceil(0.9 * 400));
    EXPECT_EQ(shrunk.height(), std::ceil(0.9 * 200));
    EXPECT_EQ(shrunk.maxX(), box.maxX());
    EXPECT_EQ(shrunk.maxY(), box.maxY());
    auto bottomLeft = drag(box, Edge::bottomLeft, {100, 299}, -40, 20, true);
    EXPECT_EQ(bottomLeft.maxX(), box.maxX());
    EXPECT_EQ(bottomLeft.y(), box.y());
    auto topRight = drag(box, Edge::topRight, {499, 100}, 40, -20, true);
    EXPECT_EQ(topRight.x(), box.x());
    EXPECT_EQ(topRight.maxY(), box.maxY());
}

TEST_F(ModelFixture, FreeDragsProposeZeroWidthButRefuseZeroByZero) {
    const ui::Rect box{100, 100, 400, 200};
    // One zero side is still proposed. The minimum side is applied further up, where the view's
    // dragCropBox refuses narrow boxes.
    auto zeroWidth = drag(box, Edge::right, {499, 200}, -400, 0, false);
    EXPECT_EQ(zeroWidth, (ui::Rect{100, 100, 0, 200}));
    auto nothing = drag(box, Edge::bottomRight, {499, 299}, -400, -200, false);
    EXPECT_EQ(nothing, box);
    // The width would be 400 − 500 = −100, and the answer is the box as it was at the touch.
    auto negative = drag(box, Edge::right, {499, 200}, -500, 0, false);
    EXPECT_EQ(negative, box);
    struct Case {
        Edge edge;
        ui::Point start;
        ui::Rect expected;
    } cases[] = {
        {Edge::top, {300, 100}, {100, 110, 400, 190}},
        {Edge::topRight, {499, 100}, {100, 110, 410, 190}},
        {Edge::bottom, {300, 299}, {100, 100, 400, 210}},
        {Edge::bottomLeft, {100, 299}, {110, 100, 390, 210}},
        {Edge::left, {100, 200}, {110, 100, 390, 200}},
        {Edge::topLeft, {100, 100}, {110, 110, 390, 190}},
    };
    // Each case moves by (10, 10), and an edge uses only its own axis: the top edge takes y from
    // 100 to 110 and ignores the sideways part.
    for (const auto& c : cases) EXPECT_EQ(drag(box, c.edge, c.start, 10, 10, false), c.expected);
}

TEST_F(ModelFixture, FitsTheFixedRatioIntoTheReference) {
    model.aspectRatio = 1;
    // A ratio of 1 is narrower than 4:3, so the height fills and the width is centred: (400 − 300)
    // / 2 = 50. With 16:9 the width fills instead: 400 × 9 / 16 = 225 high, at y = (300 − 225) / 2
    // = 37.5.
    model.fitCropBoxToAspectRatio({0, 0, 400, 300}, 4.0 / 3);
    EXPECT_EQ(model.cropBoxFrame.get(), (ui::Rect{50, 0, 300, 300}));
    model.aspectRatio = 16.0 / 9;
    model.fitCropBoxToAspectRatio({0, 0, 400, 300}, 4.0 / 3);
    EXPECT_EQ(model.cropBoxFrame.get(), (ui::Rect{0, 37.5, 400, 225}));
    // Each fit writes the box once, so observers see no intermediate frame.
    EXPECT_EQ(frames.size(), 2u);
}

TEST_F(ModelFixture, LockedDragWithoutAnEdgeChangesNothingAndSaysSo) {
    foundation::ConsoleCapture console;
    model.cropBoxFrame = ui::Rect{100, 100, 400, 200};
    // The middle of the box is far from its borders, so no edge is picked and the locked drag has
    // nothing to move.
    model.startCropBoxTouch({300, 200});
    EXPECT_EQ(model.cropBoxFrameForDrag(true, {350, 250}, {0, 0, 1000, 1000}), (ui::Rect{100, 100, 400, 200}));
    EXPECT_TRUE(console.contains("none"));
}

}  // namespace

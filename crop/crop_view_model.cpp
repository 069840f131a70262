/*
 * Turns touches on the crop box into proposed new boxes and keeps the turn, ratio and status
 * values that go with them. A touch starts in startCropBoxTouch, which stores the finger position,
 * the box and the edge hit; cropBoxFrameForDrag then reads these on later moves, so its result
 * means nothing without that first call. Moves are measured from the start of the touch, not from
 * the previous move, so rounding does not add up. The drag result is only returned: the box
 * changes when a caller assigns it to cropBoxFrame.
 */
#include "crop/crop_view_model.h"

#include <algorithm>
#include <cmath>

#include "platform/foundation/console.h"

namespace quorin {

double rawValue(ImageRotationType type) {
    switch (type) {
    case ImageRotationType::none: return 0;
    case ImageRotationType::counterclockwise90: return -90;
    case ImageRotationType::counterclockwise180: return -180;
    case ImageRotationType::counterclockwise270: return -270;
    }
    // Reached only by a value outside the four enumerators, such as one made by a cast.
    return 0;
}

std::optional<ImageRotationType> imageRotationTypeFromRaw(double raw) {
    for (auto type : {ImageRotationType::none, ImageRotationType::counterclockwise90,
                      ImageRotationType::counterclockwise180, ImageRotationType::counterclockwise270}) {
        // Exact comparison works because the four raw values are whole numbers that a double holds
        // exactly. A value converted back from radians may miss by a rounding error and give none.
        if (rawValue(type) == raw) return type;
    }
    return std::nullopt;
}

double quarterTurnRadians(ImageRotationType type) { return rawValue(type) * cropPi / 180; }

bool quarterTurnsSwapSides(ImageRotationType type) {
    return type == ImageRotationType::counterclockwise90 || type == ImageRotationType::counterclockwise270;
}

// The new status is stored before the callback runs, so a listener that reads viewStatus() already
// sees it. The stored member is passed on because the parameter has been moved from.
void CropViewModel::setViewStatus(CropViewStatus status) {
    viewStatus_ = std::move(status);
    statusChanged(viewStatus_);
}

// The status is set last, so a statusChanged listener finds the other values already reset. The
// touch fields keep their old contents until startCropBoxTouch overwrites them.
void CropViewModel::resetState(bool keepAspectRatio) {
    cropBoxFrame = ui::Rect{};
    degrees = 0;
    rotationType = ImageRotationType::none;
    if (!keepAspectRatio) aspectRatio = -1;
    cropLeftTopOnImage = {0, 0};
    cropRightBottomOnImage = {1, 1};
    setViewStatus(CropViewStatus::initial());
}

// Four calls lead back to none. Only the quarter turn changes here: the fine rotation in degrees,
// the crop box and the status are left to the caller.
void CropViewModel::advanceRotationType() {
    switch (rotationType) {
    case ImageRotationType::none: rotationType = ImageRotationType::counterclockwise90; break;
    case ImageRotationType::counterclockwise90: rotationType = ImageRotationType::counterclockwise180; break;
    case ImageRotationType::counterclockwise180: rotationType = ImageRotationType::counterclockwise270; break;
    case ImageRotationType::counterclockwise270: rotationType = ImageRotationType::none; break;
    }
}

void CropViewModel::startCropBoxTouch(ui::Point point) {
    panOriginPoint = point;
    cropOrignFrame = cropBoxFrame.get();
    // The rectangle tested is the box grown by half the band on each side, so a finger slightly
    // outside the visible edge can still take hold of it.
    const double half = cropBoxTouchBand / 2;
    tappedEdge = overlayEdgeAtPoint(point, cropBoxFrame.get().insetBy(-half, -half), cropBoxTouchBand);
    setViewStatus(tappedEdge == CropViewOverlayEdge::none ? CropViewStatus::touchImage()
                                                          : CropViewStatus::touchCropboxHandle(tappedEdge));
}

// The finger is held back only at the left and top: with content starting at x 14, a finger at
// -100 counts as -50. The moves are rounded up to whole points, so 3.2 becomes 4 and -3.2 becomes
// -3.
ui::Rect CropViewModel::cropBoxFrameForDrag(bool aspectLocked, ui::Point point, const ui::Rect& contentFrame) const {
    const double x = std::max(point.x, contentFrame.minX() - dragLimit);
    const double y = std::max(point.y, contentFrame.minY() - dragLimit);
    const double dx = std::ceil(x - panOriginPoint.x);
    const double dy = std::ceil(y - panOriginPoint.y);
    return aspectLocked ? lockedUpdate(dx, dy, contentFrame) : freeUpdate(dx, dy, 0);
}

// Keeps the width to height ratio of the box at touch start, not the aspectRatio field. Both sides
// of that box must be nonzero, since they are used as divisors.
ui::Rect CropViewModel::lockedUpdate(double dx, double dy, const ui::Rect& contentFrame) const {
    ui::Rect frame = cropBoxFrame.get();
    const ui::Rect& orig = cropOrignFrame;
    const double X0 = orig.x(), Y0 = orig.y(), W0 = orig.width(), H0 = orig.height();
    const double r = W0 / H0;
    auto cornerScale = [&](double cx, double cy) {
        // The scale is the mean of what the two moves ask of each side. A 200 by 100 box dragged
        // 50 right and 50 down at its top left gives (0.75 + 0.5) / 2 = 0.625, so 125 by 63 after
        // rounding up.
        const double s = ((1 - cx / W0) + (1 - cy / H0)) / 2;
        frame.size = {std::ceil(s * W0), std::ceil(s * H0)};
    };
    // On an edge the cross dimension follows the current box, centred on the box at touch start.
    auto widthFromHeight = [&] {
        frame.size.width = frame.height() * r;
        frame.origin.x = orig.midX() - frame.width() / 2;
    };
    auto heightFromWidth = [&] {
        frame.size.height = frame.width() / r;
        frame.origin.y = orig.midY() - frame.height() / 2;
    };
    switch (tappedEdge) {
    case CropViewOverlayEdge::top: {
        widthFromHeight();
        // A negative move counts as zero, so from this edge the box can shrink but not grow past
        // its top at touch start. The left edge follows the same rule.
        const double d = std::max(dy, 0.0);
        frame.origin.y = Y0 + d;
        frame.size.height = H0 - d;
        break;
    }
    case CropViewOverlayEdge::bottom:
        widthFromHeight();
        // The upper limit is the height whose matching width fills the content: at ratio 1.5 and a
        // content width of 360, that is 240.
        frame.size.height = std::min(contentFrame.width() / r, H0 + dy);
        break;
    case CropViewOverlayEdge::left: {
        heightFromWidth();
        const double d = std::max(dx, 0.0);
        frame.origin.x = X0 + d;
        frame.size.width = W0 - d;
        break;
    }
    case CropViewOverlayEdge::right:
        heightFromWidth();
        frame.size.width = std::min(contentFrame.height() * r, W0 + dx);
        break;
    case CropViewOverlayEdge::topLeft:
        cornerScale(dx, dy);
        // The origin is worked out from the rounded size, which keeps the bottom right corner
        // exactly where it was at touch start.
        frame.origin = {X0 + W0 - frame.width(), Y0 + H0 - frame.height()};
        break;
    case CropViewOverlayEdge::topRight:
        cornerScale(-dx, dy);
        frame.origin.y = Y0 + H0 - frame.height();
        break;
    case CropViewOverlayEdge::bottomLeft:
        cornerScale(dx, -dy);
        frame.origin.x = orig.maxX() - frame.width();
        break;
    case CropViewOverlayEdge::bottomRight: cornerScale(-dx, -dy); break;
    case CropViewOverlayEdge::none: foundation::debug("none"); break;
    }
    return frame;
}

ui::Rect CropViewModel::freeUpdate(double dx, double dy, double minimumSideRatio) const {
    const ui::Rect& orig = cropOrignFrame;
    const double X0 = orig.x(), Y0 = orig.y(), W0 = orig.width(), H0 = orig.height();
    // ex and ey are the growth of width and height. Moving a left or top edge in the positive
    // direction shrinks the box, hence the minus signs there.
    double ex = 0, ey = 0;
    switch (tappedEdge) {
    case CropViewOverlayEdge::left: ex = -dx; break;
    case CropViewOverlayEdge::right: ex = dx; break;
    case CropViewOverlayEdge::top: ey = -dy; break;
    case CropViewOverlayEdge::bottom: ey = dy; break;
    case CropViewOverlayEdge::topLeft: ex = -dx, ey = -dy; break;
    case CropViewOverlayEdge::topRight: ex = dx, ey = -dy; break;
    case CropViewOverlayEdge::bottomLeft: ex = -dx, ey = dy; break;
    case CropViewOverlayEdge::bottomRight: ex = dx, ey = dy; break;
    case CropViewOverlayEdge::none: break;
    }
    const double w = W0 + ex, h = H0 + ey;
    ui::Rect frame = cropBoxFrame.get();
    // NaN (0 ÷ 0) fails the test as well as a negative ratio.
    if (!(std::min(w, h) / std::max(w, h) >= minimumSideRatio)) return frame;
    // For left and top edges the origin moves by as much as the side shrinks, so the opposite edge
    // stays put: X0 + dx + W0 - dx is still X0 + W0.
    switch (tappedEdge) {
    case CropViewOverlayEdge::top: frame.origin.y = Y0 + dy, frame.size.height = h; break;
    case CropViewOverlayEdge::topRight: frame.origin.y = Y0 + dy, frame.size = {w, h}; break;
    case CropViewOverlayEdge::right: frame.size.width = w; break;
    case CropViewOverlayEdge::bottomRight: frame.size = {w, h}; break;
    case CropViewOverlayEdge::bottom: frame.size.height = h; break;
    case CropViewOverlayEdge::bottomLeft: frame.origin.x = X0 + dx, frame.size = {w, h}; break;
    case CropViewOverlayEdge::left: frame.origin.x = X0 + dx, frame.size.width = w; break;
    case CropViewOverlayEdge::topLeft: frame.origin = {X0 + dx, Y0 + dy}, frame.size = {w, h}; break;
    case CropViewOverlayEdge::none: break;
    }
    return frame;
}

// Needs a positive aspectRatio; the unset value -1 would give a negative width. For a 300 by 200
// reference with imageRatio 1.5, a ratio of 2 gives 300 by 150 and a ratio of 1 gives 200 by 200,
// both centred on the reference.
void CropViewModel::fitCropBoxToAspectRatio(const ui::Rect& reference, double imageRatio) {
    const ui::Point c = finiteCenter(reference);
    double width, height;
    if (aspectRatio > imageRatio) {
        width = reference.width();
        height = reference.width() / aspectRatio;
    } else {
        height = reference.height();
        width = reference.height() * aspectRatio;
    }
    cropBoxFrame = ui::Rect{c.x - width / 2, c.y - height / 2, width, height};
}

}  // namespace quorin

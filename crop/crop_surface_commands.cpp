// The crop surface's commands from the crop screens: quarter turns, reset,
// fixed ratio, stored transformation, keeping the crop across a size change,
// and whether a reset is possible.
#include <cmath>
#include <utility>

#include "crop/crop_surface.h"
#include "platform/dispatch/queue.h"
#include "platform/ui/animation.h"

namespace quorin {

// ---- quarter turns

void CropSurface::turnCounterclockwise() {
    // The status is set before either animation starts; the quarter itself is counted only when
    // the turn ends, through quarterTurnEnd_.
    setStatus(CropViewStatus::degree90Rotated());
    if (forceFixedRatio) {
        turnWithForcedRatio();
    } else {
        turnWithBox();
    }
}

// Ends a turn once, whether a command or the animation's completion gets here first: the later
// caller finds quarterTurnEnd_ empty.
void CropSurface::finishQuarterTurn() {
    // Taken out first: the animation's own completion then finds nothing to do.
    if (auto end = std::exchange(quarterTurnEnd_, nullptr)) end();
}

void CropSurface::turnWithForcedRatio() {
    // The box keeps its shape: the fine angle takes the quarter turn.
    const double radians = viewModel_->degrees * cropPi / 180;
    setStatus(CropViewStatus::rotating(CGAngle::fromRadians(radians)));
    // Stored before the animation is started, so that its completion finds it. It may capture
    // `this` plainly because the surface owns it; the completion below can outlive the surface and
    // holds a weak reference.
    quarterTurnEnd_ = [this] {
        viewModel_->advanceRotationType();
        setStatus(CropViewStatus::betweenOperation());
    };
    ui::Weak<CropSurface> weak(this);
    // The target is worked out from the angle read before the turn: a fine angle of 10 degrees
    // runs to -80.
    ui::animate(
        quarterTurnDuration,
        [this, radians] { setStatus(CropViewStatus::rotating(CGAngle::fromRadians(radians - cropPi / 2))); },
        [weak](bool) {
            if (auto* self = weak.get()) self->finishQuarterTurn();
        });
}

void CropSurface::turnWithBox() {
    const ui::Size old = gridOverlayView->frame().size;
    // Width and height change places: a box of 300 by 200 becomes the shape 200 by 300, fitted
    // into the crop area.
    const ui::Rect newBox = aspectFitRect(cropAreaBounds(), {old.height, old.width});
    auto& sv = scrollView();
    const ui::AffineTransform turned = sv.transform().rotatedBy(-cropPi / 2);
    // During the animation the minimum zoom is pinned to the target zoom. The real minimum is put
    // back here, before the quarter is counted.
    quarterTurnEnd_ = [this] {
        scrollView().setMinimumZoomScale(minZoom());
        viewModel_->advanceRotationType();
        setStatus(CropViewStatus::betweenOperation());
    };
    ui::Weak<CropSurface> weak(this);
    ui::animate(
        quarterTurnDuration,
        [&] {
            // The box has to change first, because quarterTurnResize measures the overlay, which
            // follows it. The angle takes the extra quarter explicitly, since rotationType is not
            // advanced until the turn ends.
            viewModel_->cropBoxFrame = newBox;
            sv.setTransform(turned);
            const double factor = quarterTurnResize(viewModel_->degrees * cropPi / 180 - cropPi / 2);
            const double zoom = factor * sv.zoomScale();
            // The minimum goes first, as the target may lie below the old one and a scroll view
            // keeps its zoom within its limits. The offset is clamped last, against the new size
            // and zoom.
            sv.setMinimumZoomScale(zoom);
            sv.setZoomScale(zoom);
            sv.clampContentOffset();
        },
        [weak](bool) {
            if (auto* self = weak.get()) self->finishQuarterTurn();
        });
}

// Sizes the scroll view to the upright rectangle that encloses the box turned by `angle`, and
// returns the growth in width as the zoom factor. Without a fine angle or earlier turns, a 300 by
// 200 box refitted as 160 by 240 gives cos 0 and sin 1, so 240 by 160; from a width of 300 the
// factor is 0.8. An old width of 0 gives 1 instead of a division by zero.
double CropSurface::quarterTurnResize(double angle) {
    const ui::Size box = gridOverlayView->frame().size;
    const double c = std::abs(std::cos(angle)), s = std::abs(std::sin(angle));
    double w = c * box.width + s * box.height, h = s * box.width + c * box.height;
    if (quarterTurnsSwapSides(viewModel_->rotationType)) std::swap(w, h);
    auto& sv = scrollView();
    const double old = sv.bounds().width();
    sv.resizeKeepingCenter(w, h);
    return old > 0 ? w / old : 1;
}

// ---- reset

void CropSurface::resetCrop() {
    // A turn still running would count its quarter after the reset.
    finishQuarterTurn();
    // The old views leave the hierarchy before layoutForCurrentContent sets up the surface again.
    // A forced ratio stays locked through the reset.
    if (scrollView_) scrollView_->removeFromSuperview();
    gridOverlayView->removeFromSuperview();
    if (rotationDial) rotationDial->removeFromSuperview();
    aspectRatioLockEnabled = forceFixedRatio;
    viewModel_->resetState(forceFixedRatio);
    layoutForCurrentContent();
    tellResetAvailability(false);
}

// ---- fixed ratio

void CropSurface::applyFixedAspectRatio() {
    // The fit starts from the initial box, not from the present one, so repeated calls do not
    // shrink the box step by step.
    viewModel_->fitCropBoxToAspectRatio(initialCropBoxFrame(), contentRatio());
    ui::Weak<CropSurface> weak(this);
    refitCropBox(false, [weak] {
        auto* self = weak.get();
        if (!self) return;
        // Set ahead of the status, so that a hasChanges asked in reaction to it already sees the
        // flag.
        if (self->forceFixedRatio) self->imageStatusChangedCheckForForceFixedRatio = true;
        self->setStatus(CropViewStatus::betweenOperation());
    });
    placeRotationDial();
    scrollView().setMinimumZoomScale(minZoom());
}

// ---- stored transformation

void CropSurface::applyStoredTransformation(bool zoomed, ui::Point offset, double rotation, double scale,
                                            const ui::Rect& maskFrame) {
    // The order matters: the angle first, then the zoom, then the offset, which is measured in
    // zoomed content and would be moved by a later zoom.
    setStatus(CropViewStatus::rotating(CGAngle::fromRadians(rotation)));
    manualZoomed = zoomed;
    auto& sv = scrollView();
    sv.setZoomScale(scale);
    sv.setContentOffset(offset);
    setStatus(CropViewStatus::betweenOperation());
    // An all-zero frame means that no box was stored; the present one stays.
    if (maskFrame != ui::Rect{}) viewModel_->cropBoxFrame = maskFrame;
    if (rotationDial) rotationDial->turnPlateWithinLimit(CGAngle::fromRadians(viewModel_->degrees * cropPi / 180));
    placeRotationDial();
}

// ---- size changes

std::optional<std::pair<ui::Point, ui::Point>> CropSurface::normalizedCropCorners() const {
    // Corners are fractions of the content's own bounds, so they survive a change of its size:
    // (100, 75) on 400 by 300 content is kept as (0.25, 0.25).
    const ui::Size size = content_->bounds().size;
    if (size.width <= 0 || size.height <= 0) return std::nullopt;
    const ui::Size box = gridOverlayView->bounds().size;
    const ui::Point lt = gridOverlayView->convertPoint({0, 0}, content_.get());
    const ui::Point rb = gridOverlayView->convertPoint({box.width, box.height}, content_.get());
    return std::pair{ui::Point{lt.x / size.width, lt.y / size.height}, ui::Point{rb.x / size.width, rb.y / size.height}};
}

void CropSurface::storeNormalizedCropCorners() {
    if (auto corners = normalizedCropCorners()) {
        viewModel_->cropLeftTopOnImage = corners->first;
        viewModel_->cropRightBottomOnImage = corners->second;
    }
}

void CropSurface::restoreAfterSizeChange(double delay) {
    restorePending_ = true;
    ui::Weak<CropSurface> weak(this);
    dispatch::Queue::main().asyncAfter(delay, [weak] {
        // Nothing when a command has settled the crop meanwhile.
        if (auto* self = weak.get(); self && self->restorePending_) self->restoreAfterSizeChange();
    });
}

void CropSurface::settle() {
    // One branch is enough, because the restore ends a running turn itself.
    if (restorePending_) {
        restoreAfterSizeChange();
    } else {
        finishQuarterTurn();
    }
}

void CropSurface::restoreAfterSizeChange() {
    restorePending_ = false;
    // A turn still running would count its quarter only after the box and
    // the angle were rebuilt without it: the picture would stay unturned.
    finishQuarterTurn();
    // The corners are converted only after box, dial and rotation are rebuilt, since the
    // conversion goes through the content's position at that moment.
    placeAtInitialBox();
    installRotationDial();
    applyTotalRotation();

    const ui::Point lt = viewModel_->cropLeftTopOnImage, rb = viewModel_->cropRightBottomOnImage;
    // A bottom-right corner of exactly (0, 0) counts as nothing kept, and the initial box stays.
    if (rb == ui::Point{0, 0}) return;
    const ui::Size size = content_->bounds().size;
    const ui::Point topLeft = convertPointFrom({lt.x * size.width, lt.y * size.height}, content_.get());
    const ui::Point bottomRight = convertPointFrom({rb.x * size.width, rb.y * size.height}, content_.get());
    viewModel_->cropBoxFrame =
        ui::Rect{topLeft.x, topLeft.y, bottomRight.x - topLeft.x, bottomRight.y - topLeft.y};
    ui::Weak<CropSurface> weak(this);
    refitCropBox(true, [weak] {
        auto* self = weak.get();
        if (!self) return;
        self->placeRotationDial();
        self->setStatus(CropViewStatus::betweenOperation());
    });
}

// ---- reset availability

bool CropSurface::hasChanges() {
    const double angle = viewModel_->degrees * cropPi / 180 + quarterTurnRadians(viewModel_->rotationType);
    if (angle != 0) return true;
    // The flag is used up by this answer; when the angle has already answered above, it stays set
    // for a later call.
    if (forceFixedRatio && imageStatusChangedCheckForForceFixedRatio) {
        imageStatusChangedCheckForForceFixedRatio = false;
        return scrollView().zoomScale() != 1;
    }
    const auto corners = normalizedCropCorners();
    const ui::Point lt = corners ? corners->first : viewModel_->cropLeftTopOnImage;
    const ui::Point rb = corners ? corners->second : viewModel_->cropRightBottomOnImage;
    // Untouched means corners (0, 0) and (1, 1); a right edge at 0.9 is a change.
    if (std::abs(lt.x) > changeEpsilon || std::abs(lt.y) > changeEpsilon) return true;
    return std::abs(rb.x - 1) > changeEpsilon || std::abs(rb.y - 1) > changeEpsilon;
}

void CropSurface::reportResetAvailability() {
    if (hasResetListener()) tellResetAvailability(hasChanges());
}

}  // namespace quorin

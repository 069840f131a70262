/*
 * Runs the interactive crop: a picture in a zooming, turning scroll view under a crop box, with
 * masks, a grid and a dial around it. Touches, scroll events and the dial become statuses, and
 * applyStatus turns each status into grid, mask, dial and rotation changes. The box lives in the
 * model as cropBoxFrame; writing it moves the overlay and the masks, and the geometry here then
 * reads the overlay's frame as the box. After a change of box or angle the scroll view is resized
 * first, and zoom and offset are corrected afterwards so that the picture still covers the box.
 */
#include "crop/crop_surface.h"

#include <algorithm>
#include <cmath>

#include "crop/crop_geometry.h"
#include "platform/ui/animation.h"
#include "platform/ui/application.h"

namespace quorin {

namespace {

using Orientation = ui::InterfaceOrientation;

Orientation interfaceOrientation() { return ui::Application::shared().interfaceOrientation(); }

// The size of a w × h box turned by `angle`, as its bounding box.
ui::Size turnedBoundingSize(double w, double h, double angle) {
    // The absolute values make the size the same for either direction of turn. A 300 × 200 box at
    // 30 degrees gives about 360 × 323: 0.866 · 300 + 0.5 · 200 wide and 0.5 · 300 + 0.866 · 200
    // high.
    const double c = std::abs(std::cos(angle)), s = std::abs(std::sin(angle));
    return {c * w + s * h, s * w + c * h};
}

}  // namespace

CropSurface::CropSurface(std::shared_ptr<CropViewModel> viewModel, std::shared_ptr<ui::View> content)
    : ui::View(ui::Rect{}),
      gridOverlayView(ui::make<CropOverlayView>(ui::Rect{})),
      viewModel_(std::move(viewModel)),
      content_(std::move(content)) {
    ui::Weak<CropSurface> weak(this);
    viewModel_->statusChanged = [weak](const CropViewStatus& status) {
        if (auto* self = weak.get()) self->applyStatus(status);
    };
    // The one place where a new box reaches the overlay and both masks. Code that changes the box
    // writes the model's cropBoxFrame and does not set the overlay's frame itself, or the masks
    // would be left behind.
    cropFrameKVO = viewModel_->cropBoxFrame.observe(0, [this](const ui::Observable<ui::Rect>::Change& change) {
        gridOverlayView->setFrame(change.newValue);
        auto& masks = cropMaskViewManager();
        masks.dimmingView->fitMaskToCropBox(change.newValue);
        masks.visualEffectView->fitMaskToCropBox(change.newValue);
        cropBoxDidChange(change.newValue);
    });
}

CropSurface::~CropSurface() {
    // The model may outlive this view: its callback must not reach it.
    viewModel_->statusChanged = [](const CropViewStatus&) {};
}

void CropSurface::finishConstruction() {
    buildContent();
    reportResetAvailability();
}

CropScrollView& CropSurface::scrollView() {
    if (!scrollView_) scrollView_ = ui::make<CropScrollView>(bounds());
    return *scrollView_;
}

CropMaskViewManager& CropSurface::cropMaskViewManager() {
    if (!maskManager_) maskManager_ = std::make_unique<CropMaskViewManager>(*this, cropShapeType);
    return *maskManager_;
}

// ---- derived quantities

double CropSurface::displayedAngle() const {
    // Under a forced ratio the dial's callback has already added the quarter turn to degrees, so
    // adding it here as well would count it twice.
    double angle = viewModel_->degrees * cropPi / 180;
    if (!forceFixedRatio) angle += quarterTurnRadians(viewModel_->rotationType);
    return angle;
}

// The smallest zoom at which the picture fills the scroll view on both axes, hence the larger
// ratio: a 300 × 400 view over 300 × 200 content needs max(1, 2) = 2. It depends on the scroll
// view's current bounds, so it has to be asked again after each resize. Without content or with an
// empty picture it is 1, which also avoids dividing by zero.
double CropSurface::minZoom() const {
    if (!scrollView_ || !scrollView_->imageContainer) return 1;
    const ui::Size view = scrollView_->bounds().size, shown = content_->bounds().size;
    if (shown.width <= 0 || shown.height <= 0) return 1;
    return std::max(view.width / shown.width, view.height / shown.height);
}

// The room for the box is the bounds less a margin on each side and a strip for the dial: below in
// portrait, on the right in landscape left, on the left in landscape right. With a margin of 10
// and a dial 60 high, portrait bounds of 400 × 800 would leave 380 × 720. An unknown orientation
// gives an empty area, which refitCropBox takes as nothing to fit.
ui::Rect CropSurface::cropAreaBounds() const {
    const ui::Rect b = bounds();
    const double m = cropAreaMargin;
    switch (interfaceOrientation()) {
    case Orientation::portrait:
    case Orientation::portraitUpsideDown:
        return {b.minX() + m, b.minY() + m, b.width() - 2 * m, b.height() - 2 * m - angleDashboardHeight};
    case Orientation::landscapeLeft:
        return {b.minX() + m, b.minY() + m, b.width() - 2 * m - angleDashboardHeight, b.height() - 2 * m};
    case Orientation::landscapeRight:
        return {b.minX() + m + angleDashboardHeight, b.minY() + m, b.width() - 2 * m - angleDashboardHeight,
                b.height() - 2 * m};
    case Orientation::unknown: break;
    }
    return {};
}

ui::Rect CropSurface::initialCropBoxFrame() const {
    ui::Size shape = contentShape();
    if (shape.width <= 0 || shape.height <= 0) return {};
    // After an odd number of quarter turns the picture is seen on its side, so a 400 × 300 shape
    // has to be fitted as 300 × 400.
    if (quarterTurnsSwapSides(viewModel_->rotationType)) std::swap(shape.width, shape.height);
    return aspectFitRect(cropAreaBounds(), shape);
}

// The translation runs from the box's centre to the picture's centre in this view's coordinates:
// picture at (210, 300) and box at (200, 320) give (10, -20). imageViewSize is the content's own
// bounds size, with the zoom reported separately as scale.
CropInfo CropSurface::currentCropInfo() const {
    const ui::Point m = finiteCenter(content_->convertRect(content_->bounds(), this));
    const ui::Point c = gridOverlayView->center();
    CropInfo info;
    info.translation = {m.x - c.x, m.y - c.y};
    info.rotation = displayedAngle();
    info.scale = scrollView_ ? scrollView_->zoomScale() : 1;
    info.cropSize = gridOverlayView->frame().size;
    info.imageViewSize = content_->bounds().size;
    return info;
}

// The rectangle is tested in the content's own coordinates, where the picture is upright whatever
// its turn on screen. Both are upright rectangles there, so two opposite corners decide for all
// four. The tolerance widens the picture a little, so that rounding does not reject a box lying
// exactly on its edge.
bool CropSurface::isOnContent(const ui::Rect& rect) const {
    const ui::Rect r = convertRect(rect, content_.get());
    const ui::Rect area = content_->bounds().insetBy(-insideTolerance, -insideTolerance);
    auto inside = [&](ui::Point p) {
        return p.x >= area.minX() && p.x <= area.maxX() && p.y >= area.minY() && p.y <= area.maxY();
    };
    return inside({r.minX(), r.minY()}) && inside({r.maxX(), r.maxY()});
}

// ---- building and laying out

void CropSurface::buildContent() {
    installScrollView();
    prepareContent();
    scrollView().addSubview(content_);
    scrollView().imageContainer = content_.get();
    gridOverlayView->setUserInteractionEnabled(false);
    gridOverlayView->gridHidden = true;
    // Added after the scroll view so that the grid is drawn over the picture.
    addSubview(gridOverlayView);
}

void CropSurface::installScrollView() {
    auto& sv = scrollView();
    ui::Weak<CropSurface> weak(this);
    sv.touchesBeganCallback = [weak] {
        if (auto* self = weak.get()) self->setStatus(CropViewStatus::touchImage());
    };
    sv.touchesEndedCallback = [weak] {
        if (auto* self = weak.get()) self->setStatus(CropViewStatus::betweenOperation());
    };
    sv.setDelegate(this);
    addSubview(scrollView_);
}

// Puts the box and the scroll view back to the untouched state. The transform is cleared before
// the frame is set, because a frame does not describe a turned view properly, and the minimum zoom
// drops to 1 before the zoom does, because a higher minimum would hold the zoom up. The model's
// cropOrignFrame gets the same box, which is what touchesEnded compares against.
void CropSurface::placeAtInitialBox() {
    const ui::Rect box = initialCropBoxFrame();
    viewModel_->cropBoxFrame = box;
    viewModel_->cropOrignFrame = box;
    auto& sv = scrollView();
    sv.setTransform(ui::AffineTransform::identity());
    sv.setMinimumZoomScale(1);
    sv.setZoomScale(1);
    sv.setFrame(box);
    sv.setContentOffset({0, 0});
    sv.setContentSize(box.size);
}

void CropSurface::layoutForCurrentContent() {
    auto& masks = cropMaskViewManager();
    masks.dimmingView->removeFromSuperview();
    masks.visualEffectView->removeFromSuperview();
    masks.addDimmingView(*this);
    masks.addVisualEffectView(*this);

    placeAtInitialBox();
    auto& sv = scrollView();
    // Relies on placeAtInitialBox having reset the zoom to 1 and given the scroll view its new
    // bounds; the picture then fills the box exactly.
    content_->setFrame(sv.bounds());
    content_->setCenter(sv.bounds().center());
    content_->layoutIfNeeded();

    // The masks were just put back into this view, so the overlay has to be raised again. The dial
    // is added after that, and the ratio lock comes last because it works on the box placed above.
    bringSubviewToFront(gridOverlayView.get());
    installRotationDial();
    if (aspectRatioLockEnabled) applyFixedAspectRatio();
}

// ---- status

void CropSurface::showGrid(CropOverlayView::GridLineNumberType type) {
    // The line type is set before the lines are rebuilt and positioned, since they are made for
    // it. setGridVisibility takes true for hidden, so false fades the grid in here and hideGrid
    // passes true.
    auto& overlay = *gridOverlayView;
    overlay.gridLineNumberType = type;
    overlay.rebuildVerticalGridLines();
    overlay.rebuildHorizontalGridLines();
    overlay.positionGridLines();
    overlay.gridHidden = false;
    ui::animate(0.2, [&overlay] { overlay.setGridVisibility(false); });
}

void CropSurface::hideGrid() {
    auto& overlay = *gridOverlayView;
    overlay.gridHidden = true;
    ui::animate(0.35, [&overlay] { overlay.setGridVisibility(true); });
    // The edge highlight ends with the grid, so the next touch does not start with the previous
    // edge still marked.
    overlay.hintLine->removeFromSuperview();
    overlay.tappedEdge = CropViewOverlayEdge::none;
}

void CropSurface::applyStatus(const CropViewStatus& status) {
    using Kind = CropViewStatus::Kind;
    // Each status shows the overlay again, which is how the hiding done for a quarter turn gets
    // undone by the status that follows it.
    gridOverlayView->setHidden(false);
    auto& masks = cropMaskViewManager();
    auto toDimming = [&masks] { ui::animate(0.1, [&masks] { masks.switchToDimmingMask(); }); };
    switch (status.kind) {
    case Kind::initial:
        buildContent();
        reportResetAvailability();
        break;
    case Kind::rotating:
        // The status carries radians and the model keeps degrees: π/6 is stored as 30. A rotating
        // status without an angle counts as 0.
        viewModel_->degrees = (status.angle ? status.angle->radians : 0.0) / cropPi * 180;
        applyTotalRotation();
        break;
    case Kind::degree90Rotated:
        ui::animate(0.5, [&masks] { masks.switchToBlurMask(); });
        gridOverlayView->setHidden(true);
        if (rotationDial) rotationDial->setHidden(true);
        break;
    case Kind::touchImage:
        toDimming();
        showGrid(CropOverlayView::GridLineNumberType::crop);
        break;
    case Kind::touchRotationBoard:
        showGrid(CropOverlayView::GridLineNumberType::rotate);
        toDimming();
        break;
    case Kind::touchCropboxHandle:
        gridOverlayView->highlightTouchedEdge(status.tappedEdge);
        if (rotationDial) rotationDial->setHidden(true);
        toDimming();
        break;
    case Kind::betweenOperation:
        hideGrid();
        if (rotationDial) rotationDial->setHidden(false);
        // The box may have moved while the dial was hidden, so the dial is placed against it again
        // once the operation is over.
        placeRotationDial();
        ui::animate(0.5, [&masks] { masks.switchToBlurMask(); });
        reportResetAvailability();
        break;
    }
}

// ---- rotation

void CropSurface::applyTotalRotation() {
    const double angle = displayedAngle();
    auto& sv = scrollView();
    sv.setTransform(ui::AffineTransform::rotation(angle));
    fitScrollViewToAngle(angle);
    const ui::Size content = sv.contentSize(), size = sv.bounds().size;
    const bool stillCovers = content.width / size.width > 1 && content.height / size.height > 1;
    sv.setMinimumZoomScale(minZoom());
    if (!(manualZoomed && stillCovers)) {
        sv.setZoomScale(minZoom());
        manualZoomed = false;
    }
    sv.clampContentOffset();
}

// Gives the scroll view the box's bounding size at this angle, so that its turned rectangle still
// contains the whole box and no corner of the box looks past it.
void CropSurface::fitScrollViewToAngle(double angle) {
    const ui::Rect box = gridOverlayView->frame();
    const ui::Size turned = turnedBoundingSize(box.width(), box.height(), angle);
    scrollView().resizeKeepingCenter(turned.width, turned.height);
}

// ---- the dial

void CropSurface::installRotationDial() {
    // A dashboard height of 0 means no dial, which is why the other methods test rotationDial
    // before using it.
    if (angleDashboardHeight == 0) return;
    if (rotationDial) rotationDial->removeFromSuperview();
    DialConfig::Config config;
    config.margin = 10;
    config.interactable = false;
    config.rotationLimitType = DialConfig::RotationLimitType::limitTo(CGAngle::fromDegrees(45));
    config.angleShowLimitType = DialConfig::AnglehowLimitType::limitTo(CGAngle::fromDegrees(40));
    config.rotationCenterType = DialConfig::RotationCenterType::useDefault();
    config.numberShowSpan = 1;
    config.orientation = DialConfig::Orientation::normal;
    config.backgroundColor = ui::Color::clear();
    config.bigScaleColor = config.smallScaleColor = config.indicatorColor = config.numberColor =
        config.centerAxisColor = ui::Color::lightGray();
    config.theme = DialConfig::Theme::dark;
    const ui::Rect b = bounds();
    rotationDial = ui::make<RotationDial>(ui::Rect{0, 0, 0.6 * std::min(b.width(), b.height()), angleDashboardHeight},
                                          config);
    rotationDial->setUserInteractionEnabled(true);
    addSubview(rotationDial);
    CropSurface* self = this;  // the dial lives inside this view
    rotationDial->didRotate = [self](CGAngle angle) {
        // Straightened from the picture as a running quarter turn leaves it.
        self->finishQuarterTurn();
        // displayedAngle leaves the quarter turn out under a forced ratio, so it goes into the
        // angle here: a dial at 10 degrees with a turn worth 90 is stored as 100.
        if (self->forceFixedRatio) angle = angle + CGAngle::fromRadians(quarterTurnRadians(self->viewModel_->rotationType));
        self->setStatus(CropViewStatus::rotating(angle));
    };
    rotationDial->didFinishedRotate = [self] { self->setStatus(CropViewStatus::betweenOperation()); };
    // The dial is built anew at each layout, so it has to take over the angle the model already
    // holds.
    rotationDial->turnPlateWithinLimit(CGAngle::fromRadians(viewModel_->degrees * cropPi / 180));
    placeRotationDial();
}

// Puts the top left corner of the turned dial's frame at origin. The rotation is set first because
// it changes the frame; the centre then moves by the remaining distance, so a frame at (20, 30)
// bound for (50, 400) shifts by (30, 370). Callers make sure that there is a dial.
void CropSurface::moveDial(double rotation, ui::Point origin) {
    rotationDial->setTransform(ui::AffineTransform::rotation(rotation));
    const ui::Rect f = rotationDial->frame();
    rotationDial->setCenter(rotationDial->center() + ui::Point{origin.x - f.minX(), origin.y - f.minY()});
}

void CropSurface::placeRotationDial() {
    if (!rotationDial) return;
    const ui::Rect box = gridOverlayView->frame();
    // Bounds sizes: the frame of a turned dial is its bounding box.
    const ui::Size dial = rotationDial->bounds().size;
    switch (interfaceOrientation()) {
    case Orientation::portrait:
    case Orientation::portraitUpsideDown:
        moveDial(0, {box.minX() + (box.width() - dial.width) / 2, box.maxY()});
        break;
    case Orientation::landscapeLeft:
        moveDial(-cropPi / 2, {box.maxX(), box.minY() + (box.height() - dial.width) / 2});
        break;
    case Orientation::landscapeRight:
        // Turned by a quarter, the dial is as wide as its height and as high as its width. A 240 ×
        // 60 dial beside a box at (100, 50) that is 400 high gets its corner at (40, 130), so it
        // ends at the box's left edge and is centred along it.
        moveDial(cropPi / 2, {box.minX() - dial.height, box.minY() + (box.height() - dial.width) / 2});
        break;
    case Orientation::unknown: break;
    }
}

// ---- touches

ui::View* CropSurface::hitTest(ui::Point point, const ui::Event* event) {
    // A finger coming down on the crop (the dial, the box's edge, the
    // picture) while a size change's restore waits settles that restore
    // first, as the toolbar's commands do: the gesture starts on the crop as
    // restored, and the restore never comes after it to undo it. A finger
    // on the dial where the old size put it (hidden there) still takes the
    // dial. Only a real touch: a look without an event changes nothing.
    const bool onDial = rotationDial && rotationDial->frame().contains(point);
    if (event && restorePending_ && (onDial || bounds().contains(point))) {
        settle();
        if (onDial) return rotationDial.get();
    }
    if (rotationDial && rotationDial->frame().contains(point)) return rotationDial.get();
    const ui::Rect box = gridOverlayView->frame();
    // The band around the box's edge belongs to this view, half of it inside and half outside; the
    // rest goes to the scroll view. With a band of 40, an edge at x = 100 is caught from 80 to
    // 120. A box too small to have an inner part is all edge.
    const double half = cropBoxTouchBand / 2;
    const ui::Rect inner = box.insetBy(half, half);
    const bool inInner = inner.width() > 0 && inner.height() > 0 && inner.contains(point);
    if (box.insetBy(-half, -half).contains(point) && !inInner) return this;
    if (bounds().contains(point)) return scrollView_.get();
    return nullptr;
}

void CropSurface::touchesBegan(const ui::Touches& touches, const ui::Event& event) {
    ui::View::touchesBegan(touches, event);
    if (touches.size() != 1) return;
    const ui::Touch& touch = *touches.front();
    if (dynamic_cast<RotationDial*>(touch.view.get())) {
        setStatus(CropViewStatus::touchRotationBoard());
    } else {
        // The point is given in this view's coordinates, the same ones cropBoxFrame and the later
        // drag points use.
        viewModel_->startCropBoxTouch(touch.location(this));
    }
}

void CropSurface::touchesMoved(const ui::Touches& touches, const ui::Event& event) {
    ui::View::touchesMoved(touches, event);
    if (touches.size() != 1 || dynamic_cast<RotationDial*>(touches.front()->view.get())) return;
    dragCropBox(touches.front()->location(this));
}

void CropSurface::touchesEnded(const ui::Touches& touches, const ui::Event& event) {
    ui::View::touchesEnded(touches, event);
    // A box equal to cropOrignFrame needs no refit, so the operation ends at once. Otherwise
    // betweenOperation waits for the refit animation, because it places the dial against the final
    // box.
    if (viewModel_->cropOrignFrame == viewModel_->cropBoxFrame.get()) {
        setStatus(CropViewStatus::betweenOperation());
        return;
    }
    hideGrid();
    ui::Weak<CropSurface> weak(this);
    refitCropBox(true, [weak] {
        auto* self = weak.get();
        if (!self) return;
        self->setStatus(CropViewStatus::betweenOperation());
        self->scrollView().setMinimumZoomScale(self->minZoom());
    });
}

// A proposal below the minimum side is ignored and one wholly on the picture is taken as it is.
// Otherwise the box slides along the picture's edge: left, top, width and height describe the
// overlap of the current and the proposed box, and each candidate restores one proposed dimension
// to it. With the box at (100, 100, 200, 200), a proposal of 250 × 260 and a picture ending at x =
// 400 and y = 320, the first candidate, 250 × 200, fits and is used.
void CropSurface::dragCropBox(ui::Point point) {
    const ui::Rect p = viewModel_->cropBoxFrameForDrag(aspectRatioLockEnabled, point, cropAreaBounds());
    if (p.width() < cropBoxMinimumSide || p.height() < cropBoxMinimumSide) return;
    if (isOnContent(p)) {
        viewModel_->cropBoxFrame = p;
        return;
    }
    // Keep as much of the move as stays on the content: the proposed width
    // first, then the proposed height.
    const ui::Rect cur = viewModel_->cropBoxFrame.get();
    const double left = std::max(cur.minX(), p.minX()), top = std::max(cur.minY(), p.minY());
    const double width = std::min(cur.maxX(), p.maxX()) - left;
    const double height = std::min(cur.maxY(), p.maxY()) - top;
    const ui::Rect candidates[] = {{left, top, p.width(), height},
                                   {left, top, width, p.height()},
                                   {p.minX(), top, p.width(), height},
                                   {left, p.minY(), width, p.height()}};
    for (const auto& c : candidates) {
        if (isOnContent(c)) {
            viewModel_->cropBoxFrame = c;
            return;
        }
    }
    // When no candidate fits, the overlap is used; it lies within the current box, so it cannot
    // reach further out than that box did.
    viewModel_->cropBoxFrame = ui::Rect{left, top, width, height};
}

// ---- fitting the box to the area

void CropSurface::refitCropBox(bool animated, std::function<void()> completion) {
    const ui::Rect area = cropAreaBounds();
    const ui::Rect box = viewModel_->cropBoxFrame.get();
    auto& sv = scrollView();
    if (!(box.width() > 0 && box.height() > 0 && area.width() > 0 && area.height() > 0)) {
        // Nothing to fit (no picture, or no room yet).
        if (completion) completion();
        return;
    }
    const double scale = std::min(area.width() / box.width(), area.height() / box.height());
    const double angle = viewModel_->degrees * cropPi / 180 + quarterTurnRadians(viewModel_->rotationType);
    ui::Rect zoomRect = box;
    // The part to zoom to is kept no larger than the zoomed content, since there is nothing to
    // show beyond it.
    if (box.width() >= sv.contentSize().width) zoomRect.size.width = sv.contentSize().width;
    if (box.height() >= sv.contentSize().height) zoomRect.size.height = sv.contentSize().height;
    const ui::Size turned = turnedBoundingSize(box.width(), box.height(), angle);
    sv.resizeKeepingCenter(scale * turned.width, scale * turned.height);
    const ui::Rect newBox = aspectFitRect(area, box.size);
    if (animated) {
        ui::Weak<CropSurface> weak(this);
        // The change block refers to locals of this method, so it depends on ui::animate running
        // it before returning. The completion comes later and therefore owns what it needs.
        ui::animate(
            refitDuration, [&] { placeCropBoxAndZoom(newBox, zoomRect); },
            [weak, completion = std::move(completion)](bool) {
                if (weak && completion) completion();
            });
        // The refit chose this zoom, so the next turn of the dial should keep it while the picture
        // still covers the view.
        manualZoomed = true;
    } else {
        placeCropBoxAndZoom(newBox, zoomRect);
        if (completion) completion();
        manualZoomed = true;
    }
}

// The box is written first because its observer moves the overlay, whose frame
// ensureImageCoversCropBox tests at the end. zoomRect is still the old box in this view's
// coordinates and is converted to the content's for the zoom.
void CropSurface::placeCropBoxAndZoom(const ui::Rect& box, const ui::Rect& zoomRect) {
    viewModel_->cropBoxFrame = box;
    auto& sv = scrollView();
    sv.zoomToRect(convertRect(zoomRect, content_.get()), false);
    sv.clampContentOffset();
    ensureImageCoversCropBox();
}

// Returns whether the picture covered the box already. If not, it falls back to the minimum zoom,
// raising the limit first, and returns false even though the zoom has been corrected.
bool CropSurface::ensureImageCoversCropBox() {
    if (isOnContent(gridOverlayView->frame())) return true;
    auto& sv = scrollView();
    sv.setMinimumZoomScale(minZoom());
    sv.setZoomScale(minZoom(), true);
    return false;
}

// ---- scroll view delegate

void CropSurface::scrollViewWillBeginDragging(ui::ScrollView&) { setStatus(CropViewStatus::touchImage()); }

void CropSurface::scrollViewWillBeginZooming(ui::ScrollView&, ui::View*) { setStatus(CropViewStatus::touchImage()); }

void CropSurface::scrollViewDidEndDragging(ui::ScrollView&, bool willDecelerate) {
    // While the picture still glides the operation is not over; scrollViewDidEndDecelerating ends
    // it then.
    if (!willDecelerate) setStatus(CropViewStatus::betweenOperation());
}

void CropSurface::scrollViewDidEndDecelerating(ui::ScrollView&) { setStatus(CropViewStatus::betweenOperation()); }

void CropSurface::scrollViewDidEndZooming(ui::ScrollView&, ui::View*, double) {
    // Coverage is corrected before the status changes, because betweenOperation reports whether a
    // reset is available. manualZoomed then lets applyTotalRotation keep the zoom that the pinch
    // left.
    ensureImageCoversCropBox();
    manualZoomed = true;
    setStatus(CropViewStatus::betweenOperation());
}

}  // namespace quorin

// The interactive crop surface shared by the photo crop view and the video
// crop view: content in a zooming, turning scroll view, the crop box's
// overlay with its two masks, the rotation dial beside the box, touches
// turned into box drags, and the commands of the crop screens (quarter
// turns, reset, fixed ratio, stored transformation, size changes, reset
// availability). Only the content differs between the two views; what
// depends on it is asked of the subclass. All state lives in a
// CropViewModel whose status this surface renders. Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "crop/crop_config.h"
#include "crop/crop_geometry.h"
#include "crop/crop_mask_views.h"
#include "crop/crop_overlay_view.h"
#include "crop/crop_scroll_view.h"
#include "crop/crop_view_model.h"
#include "crop/rotation_dial.h"
#include "platform/dispatch/notification_center.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/view.h"

namespace quorin {

class CropSurface : public ui::View, public ui::ScrollViewDelegate {
public:
    // Margin of the crop area on every side, and the tolerance of the test
    // that a rectangle lies on the content.
    static constexpr double cropAreaMargin = 64;
    static constexpr double insideTolerance = 0.000001;
    // Normalised corners closer than this to the untouched ones count as unchanged.
    static constexpr double changeEpsilon = 2.220446049250313e-16;
    static constexpr double defaultDashboardHeight = 60;
    static constexpr double quarterTurnDuration = 0.5;
    static constexpr double refitDuration = 0.25;

    ~CropSurface() override;

    CropShapeType cropShapeType = CropShapeType::rect();
    // Room for the rotation dial; 0: no dial.
    double angleDashboardHeight = defaultDashboardHeight;
    // Box drags keep the model's aspect ratio.
    bool aspectRatioLockEnabled = false;
    // The zoom or content changed since the last automatic fit.
    bool manualZoomed = false;
    // One preset ratio always: quarter turns are carried by the model's degrees.
    bool forceFixedRatio = false;
    // Set when a forced ratio was just fitted; read once by hasChanges.
    bool imageStatusChangedCheckForForceFixedRatio = false;

    CropViewModel& viewModel() const { return *viewModel_; }
    const std::shared_ptr<CropOverlayView> gridOverlayView;
    std::shared_ptr<RotationDial> rotationDial;
    CropScrollView& scrollView();
    CropMaskViewManager& cropMaskViewManager();
    // What the scroll view zooms.
    ui::View& content() const { return *content_; }

    // The reaction to a status; the model's status callback.
    void applyStatus(const CropViewStatus& status);
    bool hasChanges();
    void reportResetAvailability();
    void buildContent();
    // Masks, crop box, scroll view and dial for the current content.
    void layoutForCurrentContent();
    void installScrollView();
    void installRotationDial();
    void placeRotationDial();
    void dragCropBox(ui::Point point);
    void applyTotalRotation();
    void fitScrollViewToAngle(double angle);
    void refitCropBox(bool animated, std::function<void()> completion);
    void placeCropBoxAndZoom(const ui::Rect& box, const ui::Rect& zoomRect);
    bool ensureImageCoversCropBox();

    // Where the crop box may lie, by the interface orientation; zero when unknown.
    ui::Rect cropAreaBounds() const;
    ui::Rect initialCropBoxFrame() const;
    // The smallest zoom at which the content covers the scroll view.
    double minZoom() const;
    // The fine angle plus, unless the ratio is forced, the quarter turns (radians).
    double displayedAngle() const;
    // The crop as framed now: the content's centre less the box's, the
    // displayed angle, the zoom, the box size and the content size.
    CropInfo currentCropInfo() const;
    // Whether `rect` (this view's points) lies on the content.
    bool isOnContent(const ui::Rect& rect) const;

    // ---- commands of the crop screens
    void turnCounterclockwise();
    bool isQuarterTurnRunning() const { return static_cast<bool>(quarterTurnEnd_); }
    // Ends a running quarter turn at once in the state its animation ends
    // in (the quarter counted, the box settled), so that a crop, a reset or
    // a size change starts from the turned picture; nothing without a
    // running turn.
    void finishQuarterTurn();
    void resetCrop();
    void applyFixedAspectRatio();
    void applyStoredTransformation(bool manualZoomed, ui::Point offset, double rotation, double scale,
                                   const ui::Rect& maskFrame);
    // Keeps the box's corners on the content for the next size change.
    virtual void storeNormalizedCropCorners();
    void restoreAfterSizeChange();
    // The screen's size has changed: the crop is restored after `delay`
    // seconds, unless a command settles it earlier.
    void restoreAfterSizeChange(double delay);
    // What a command does first, so that it starts from the crop as it will
    // rest: a restore waiting for its delay is made now, a running quarter
    // turn is ended.
    void settle();

    // ---- touches and the scroll view
    View* hitTest(ui::Point point, const ui::Event* event) override;
    void touchesBegan(const ui::Touches& touches, const ui::Event& event) override;
    void touchesMoved(const ui::Touches& touches, const ui::Event& event) override;
    void touchesEnded(const ui::Touches& touches, const ui::Event& event) override;
    ui::View* viewForZooming(ui::ScrollView&) override { return content_.get(); }
    void scrollViewWillBeginDragging(ui::ScrollView&) override;
    void scrollViewWillBeginZooming(ui::ScrollView&, ui::View*) override;
    void scrollViewDidEndDragging(ui::ScrollView&, bool willDecelerate) override;
    void scrollViewDidEndDecelerating(ui::ScrollView&) override;
    void scrollViewDidEndZooming(ui::ScrollView&, ui::View*, double) override;

protected:
    CropSurface(std::shared_ptr<CropViewModel> viewModel, std::shared_ptr<ui::View> content);
    // The subclass's constructor ends with this: content built, availability told.
    void finishConstruction();

    // Size of the content before quarter turns; a side of 0 gives no crop box.
    virtual ui::Size contentShape() const = 0;
    // Width ÷ height handed to the model when a fixed ratio is fitted.
    virtual double contentRatio() const = 0;
    // Puts the content into its container (part of building the content).
    virtual void prepareContent() = 0;
    virtual void tellResetAvailability(bool canReset) = 0;
    // Without a listener the availability is not even computed.
    virtual bool hasResetListener() const { return true; }
    // After every change of the crop box, once overlay and masks follow it.
    virtual void cropBoxDidChange(const ui::Rect&) {}

private:
    // The initial crop box, and the scroll view unturned and unzoomed on it.
    void placeAtInitialBox();
    void setStatus(CropViewStatus status) { viewModel_->setViewStatus(std::move(status)); }
    // Normalised top-left and bottom-right corners of the box on the content;
    // none while the content has no size.
    std::optional<std::pair<ui::Point, ui::Point>> normalizedCropCorners() const;
    double quarterTurnResize(double angle);
    void turnWithForcedRatio();
    void turnWithBox();
    void showGrid(CropOverlayView::GridLineNumberType type);
    void hideGrid();
    void moveDial(double rotation, ui::Point origin);

    std::shared_ptr<CropViewModel> viewModel_;
    std::shared_ptr<ui::View> content_;
    std::shared_ptr<CropScrollView> scrollView_;
    std::unique_ptr<CropMaskViewManager> maskManager_;
    dispatch::ObserverToken cropFrameKVO;
    // What a running quarter turn does when it ends; empty otherwise.
    std::function<void()> quarterTurnEnd_;
    // A size change's restore is waiting for its delay.
    bool restorePending_ = false;
};

}  // namespace quorin

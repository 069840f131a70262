/*
 * Runs the photo crop screen and, with `isVideoCrop` set, adds the video set-up and timeline
 * layout to the same flow. Loading connects the crop view and toolbar, the first layout pass makes
 * the crop box, and a stored crop is replayed once the view has appeared. Toolbar taps become
 * commands to the crop view, whose reset reports come back through the delegate set here. A
 * finished crop passes through `reportCrop`, which tells the owner of success or failure.
 */
#include "crop/crop_view_controller.h"

#include <variant>

#include "crop/fixed_ratio_manager.h"
#include "crop/image_cropping.h"
#include "platform/foundation/console.h"
#include "video/timeline_view.h"
#include "video/video_timeline_view.h"

namespace quorin {

std::shared_ptr<CropViewController> makeCropViewController(const imageio::Image& image, Config config,
                                                           std::shared_ptr<CropToolbarProtocol> cropToolbar,
                                                           CropViewControllerMode mode) {
    return std::make_shared<CropViewController>(image, std::move(config), mode, std::move(cropToolbar));
}

CropViewController::CropViewController(std::optional<imageio::Image> picture, Config cropConfig,
                                       CropViewControllerMode screenMode,
                                       std::shared_ptr<CropToolbarProtocol> toolbar)
    : CropScreen("CropViewController", std::nullopt, std::move(cropConfig), screenMode, std::move(toolbar)),
      image_(std::move(picture)) {}

CropViewController::~CropViewController() { foundation::debug("CropViewController deinit."); }

CropView& CropViewController::cropView() {
    if (!cropView_) {
        // Without a picture the view shows nothing and crops to nothing.
        cropView_ = ui::make<CropView>(image_.value_or(imageio::Image{}), std::make_shared<CropViewModel>());
    }
    return *cropView_;
}

void CropViewController::setImage(std::optional<imageio::Image> picture) {
    image_ = std::move(picture);
    // With none, the crop view keeps the picture it had. `cancelCrop` then reports none, while a
    // failed crop still reports the crop view's picture.
    if (!image_) return;
    cropView().image = *image_;
    cropView().showImageInContainer();
}

// ---- loading

void CropViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    view().setBackgroundColor(ui::Color::black());
    setUpCropView();
    setUpToolbar();
    stackView = cropscreen::layOutStack(view(), *cropToolbar, cropView());
    orientationObserver_ = cropscreen::observeOrientation([weak = ui::Weak<CropViewController>(this)] {
        if (auto* self = weak.get()) self->rotated();
    });
    // The flag is read here for the set-up, so it has to be set before the view loads.
    if (isVideoCrop) setUpVideoMode();
}

void CropViewController::setUpCropView() {
    auto& crop = cropView();
    cropscreen::configureSurface(crop, config);
    crop.delegate = this;
    // Comes after the delegate is set, so that this first report reaches the screen and shows or
    // hides the reset button.
    crop.reportResetAvailability();
}

void CropViewController::setUpToolbar() {
    cropToolbar->cropToolbarDelegate = this;
    auto& toolbarConfig = config.cropToolbarConfig;
    if (auto* forced = std::get_if<PresetFixedRatioType::AlwaysUsingOnePresetFixedRatio>(&config.presetFixedRatioType.value)) {
        toolbarConfig.includeFixedRatioSettingButton = false;
        applyFixedRatio(forced->ratio);
    } else {
        // Written in both branches, so a value the caller put in the configuration does not count.
        // Either way it is settled before `buildToolbar` gets it.
        toolbarConfig.includeFixedRatioSettingButton = true;
    }
    cropscreen::buildToolbar(*cropToolbar, toolbarConfig, mode);
}

// ---- orientation and layout

void CropViewController::rotated() {
    // When there is no new orientation to follow, the crop is left as it stands.
    if (!cropscreen::followOrientation(orientation, *stackView, cropView(), *cropToolbar, view())) return;
    cropView().restoreAfterSizeChange(restoreDelay);
}

void CropViewController::viewWillTransitionToSize(ui::Size size) {
    ui::ViewController::viewWillTransitionToSize(size);
    // The photo view does not set this status itself when it keeps its corners, as the video view
    // does, so the screen sets it first. Both steps come before the size changes, while the old
    // crop box still stands.
    cropView().viewModel().setViewStatus(CropViewStatus::degree90Rotated());
    cropView().storeNormalizedCropCorners();
}

void CropViewController::viewDidLayoutSubviews() {
    ui::ViewController::viewDidLayoutSubviews();
    if (!initialLayout) {
        // Set before the nested layout, so that a pass it triggers does not repeat the first-time
        // work.
        initialLayout = true;
        // The stack places the crop view only as the layout reaches it.
        stackView->setNeedsLayout();
        stackView->layoutIfNeeded();
        cropView().layoutForCurrentImage();
    }
    // Outside the first-time block, so the timeline is placed again on each pass.
    if (isVideoCrop) layOutVideoTimeline();
}

void CropViewController::viewDidAppear(bool animated) {
    ui::ViewController::viewDidAppear(animated);
    // The stored crop goes onto a laid-out view, even when the appearance
    // comes before the first layout pass.
    if (!initialLayout) view().layoutIfNeeded();
    cropscreen::replayPresetTransformation(cropView(), config);
}

// ---- toolbar

void CropViewController::toolbarDidTapRotate() { cropscreen::turnCounterclockwise(cropView()); }

void CropViewController::toolbarDidTapReset() { cropscreen::resetCrop(*cropToolbar, cropView()); }

void CropViewController::handleSetRatio() {
    auto& crop = cropView();
    // The sheet is for the picture as a running turn or restore leaves it.
    crop.settle();
    // If the tap released a locked ratio, no sheet follows.
    if (cropscreen::unlockRatio(*cropToolbar, crop)) return;
    ui::View* anchor = cropToolbar->ratioSheetAnchorView();
    if (!anchor) return;
    // Both the type and the ratio describe the picture as shown: 4000 by 3000 after one quarter
    // turn gives a vertical sheet and a ratio of 0.75.
    const RatioType type =
        crop.displayedImageIsPortrait(crop.imageIsLandscape()) ? RatioType::vertical : RatioType::horizontal;
    FixedRatioManager manager(type, config.ratioOptions, config.customRatioEntries(), crop.displayedImageRatio());
    // The sheet's answer can come late, so the callback must not assume that the screen still
    // exists.
    ui::Weak<CropViewController> weak(this);
    cropscreen::offerRatios(manager, *this, *anchor, ratioPresenter, [weak](double ratio) {
        if (auto* self = weak.get()) self->applyFixedRatio(ratio);
    });
}

void CropViewController::applyFixedRatio(double ratio) { cropscreen::applyFixedRatio(*cropToolbar, cropView(), ratio); }

// ---- results

void CropViewController::reportCrop(const CropResult& result, bool withTrim) {
    auto* d = delegate.get();
    if (!d) return;
    if (!result.image) {
        // Hands over the crop view's picture and not `image_`, which may be none.
        d->cropScreenDidFailToCrop(*this, cropView().image);
        return;
    }
    // The pair stays (0, 0) unless a trim is wanted and a timeline exists.
    double start = 0, end = 0;
    if (withTrim && videoTimelineView) {
        const auto range = videoTimelineView->timelineView->trimRange();
        start = range.start;
        end = range.end;
    }
    d->cropScreenDidCrop(*this, *result.image, result.cropInfo, start, end);
}

void CropViewController::performCrop() {
    // Crops the picture the crop view holds, so this also works when `image_` has been cleared.
    const CropResult result = cropView().cropImage(cropView().image);
    reportCrop(result, isVideoCrop);
}

void CropViewController::cancelCrop() {
    // Passes `image_` as it is, so the owner gets none when the screen holds no picture.
    if (auto* d = delegate.get()) d->cropScreenDidCancel(*this, image_);
}

std::optional<imageio::Image> CropViewController::croppedImage(const imageio::Image& picture) {
    // Only the picture is returned; the crop description is dropped and the delegate hears
    // nothing.
    return cropView().cropImage(picture).image;
}

}  // namespace quorin

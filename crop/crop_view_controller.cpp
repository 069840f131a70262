#include "crop/crop_view_controller.h"

#include <variant>

#include "crop/fixed_ratio_manager.h"
#include "crop/image_cropping.h"
#include "platform/dispatch/queue.h"
#include "platform/foundation/console.h"
#include "platform/ui/animation.h"
#include "platform/ui/device.h"
#include "video/timeline_view.h"
#include "video/video_timeline_view.h"

namespace quorin {

namespace {

using Orientation = ui::InterfaceOrientation;

Orientation statusBarOrientation() { return ui::Application::shared().interfaceOrientation(); }

}  // namespace

std::shared_ptr<CropViewController> makeCropViewController(const imageio::Image& image, Config config,
                                                           std::shared_ptr<CropToolbarProtocol> cropToolbar,
                                                           CropViewControllerMode mode) {
    return std::make_shared<CropViewController>(image, std::move(config), mode, std::move(cropToolbar));
}

CropViewController::CropViewController(std::optional<imageio::Image> picture, Config cropConfig,
                                       CropViewControllerMode screenMode,
                                       std::shared_ptr<CropToolbarProtocol> toolbar)
    : ui::ViewController("CropViewController"),
      mode(screenMode),
      config(std::move(cropConfig)),
      cropToolbar(toolbar ? std::move(toolbar) : std::make_shared<CropToolbar>()),
      image_(std::move(picture)) {}

CropViewController::~CropViewController() { foundation::print("CropViewController deinit."); }

CropView& CropViewController::cropView() {
    if (!cropView_) {
        // Without a picture the view shows nothing and crops to nothing.
        cropView_ = ui::make<CropView>(image_.value_or(imageio::Image{}), std::make_shared<CropViewModel>());
    }
    return *cropView_;
}

void CropViewController::setImage(std::optional<imageio::Image> picture) {
    image_ = std::move(picture);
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
    setUpStackView();
    updateStackAxis();
    cropToolbar->arrangeForOrientation();
    arrangeStack();
    ui::Weak<CropViewController> weak(this);
    orientationObserver_ = dispatch::NotificationCenter::defaultCenter().addObserver(
        ui::ApplicationNotification::didChangeStatusBarOrientation, nullptr, nullptr,
        [weak](const dispatch::Notification&) {
            if (auto* self = weak.get()) self->rotated();
        });
    if (isVideoCrop) setUpVideoMode();
}

void CropViewController::setUpCropView() {
    auto& crop = cropView();
    if (!config.showRotationDial) crop.angleDashboardHeight = 0;
    crop.delegate = this;
    crop.reportResetAvailability();
    crop.setClipsToBounds(true);
    crop.cropShapeType = config.cropShapeType;
    crop.forceFixedRatio =
        std::holds_alternative<PresetFixedRatioType::AlwaysUsingOnePresetFixedRatio>(config.presetFixedRatioType.value);
}

void CropViewController::setUpToolbar() {
    cropToolbar->cropToolbarDelegate = this;
    auto& toolbarConfig = config.cropToolbarConfig;
    if (auto* forced = std::get_if<PresetFixedRatioType::AlwaysUsingOnePresetFixedRatio>(&config.presetFixedRatioType.value)) {
        toolbarConfig.includeFixedRatioSettingButton = false;
        applyFixedRatio(forced->ratio);
    } else {
        toolbarConfig.includeFixedRatioSettingButton = true;
    }
    toolbarConfig.mode = mode == CropViewControllerMode::normal ? CropToolbarMode::normal : CropToolbarMode::simple;
    cropToolbar->buildToolbar(toolbarConfig);
    cropToolbar->makeSizeConstraints(toolbarConfig.cropToolbarHeightForVertialOrientation,
                                     toolbarConfig.cropToolbarWidthForHorizontalOrientation);
}

void CropViewController::setUpStackView() {
    stackView = ui::make<ui::StackView>();
    view().addSubview(stackView);
    stackView->setTranslatesAutoresizingMaskIntoConstraints(false);
    cropToolbar->toolbarView().setTranslatesAutoresizingMaskIntoConstraints(false);
    cropView().setTranslatesAutoresizingMaskIntoConstraints(false);
    auto& root = view();
    const auto safe = ui::LayoutGuide::safeArea;
    ui::LayoutConstraint::activate({stackView->topAnchor().constraintEqualTo(root.topAnchor(safe)),
                                    stackView->bottomAnchor().constraintEqualTo(root.bottomAnchor(safe)),
                                    stackView->leftAnchor().constraintEqualTo(root.leftAnchor(safe)),
                                    stackView->rightAnchor().constraintEqualTo(root.rightAnchor(safe))});
}

void CropViewController::updateStackAxis() {
    switch (statusBarOrientation()) {
    case Orientation::portrait:
    case Orientation::portraitUpsideDown: stackView->setAxis(ui::StackAxis::vertical); break;
    case Orientation::landscapeRight:
    case Orientation::landscapeLeft: stackView->setAxis(ui::StackAxis::horizontal); break;
    case Orientation::unknown: break;
    }
}

void CropViewController::arrangeStack() {
    auto cropPart = cropView().shared();
    auto toolbarPart = cropToolbar->toolbarView().shared();
    stackView->removeArrangedSubview(cropPart.get());
    stackView->removeArrangedSubview(toolbarPart.get());
    switch (statusBarOrientation()) {
    case Orientation::portrait:
    case Orientation::portraitUpsideDown:
    case Orientation::landscapeRight:
        stackView->addArrangedSubview(cropPart);
        stackView->addArrangedSubview(toolbarPart);
        break;
    case Orientation::landscapeLeft:
        stackView->addArrangedSubview(toolbarPart);
        stackView->addArrangedSubview(cropPart);
        break;
    case Orientation::unknown: break;
    }
}

// ---- orientation and layout

void CropViewController::rotated() {
    const Orientation o = statusBarOrientation();
    if (o == Orientation::unknown || o == orientation) return;
    orientation = o;
    if (ui::Device::current().userInterfaceIdiom() == foundation::UserInterfaceIdiom::phone &&
        o == Orientation::portraitUpsideDown) {
        return;
    }
    updateStackAxis();
    cropToolbar->arrangeForOrientation();
    arrangeStack();
    view().setNeedsLayout();
    view().layoutIfNeeded();
    ui::Weak<CropViewController> weak(this);
    dispatch::Queue::main().asyncAfter(restoreDelay, [weak] {
        if (auto* self = weak.get()) self->cropView().restoreAfterSizeChange();
    });
}

void CropViewController::viewWillTransitionToSize(ui::Size size) {
    ui::ViewController::viewWillTransitionToSize(size);
    cropView().viewModel().setViewStatus(CropViewStatus::degree90Rotated());
    cropView().storeNormalizedCropCorners();
}

void CropViewController::viewDidLayoutSubviews() {
    ui::ViewController::viewDidLayoutSubviews();
    if (!initialLayout) {
        initialLayout = true;
        // The stack places the crop view only as the layout reaches it.
        stackView->setNeedsLayout();
        stackView->layoutIfNeeded();
        cropView().layoutForCurrentImage();
    }
    if (isVideoCrop) layOutVideoTimeline();
}

void CropViewController::viewDidAppear(bool animated) {
    ui::ViewController::viewDidAppear(animated);
    // The stored crop goes onto a laid-out view, even when the appearance
    // comes before the first layout pass.
    if (!initialLayout) view().layoutIfNeeded();
    if (auto* preset = std::get_if<PresetTransformationType::PresetInfo>(&config.presetTransformationType.value)) {
        const auto& info = preset->info;
        cropView().applyStoredTransformation(info.manualZoomed, info.offset, info.rotation, info.scale, info.maskFrame);
    }
}

// ---- toolbar

void CropViewController::toolbarDidTapRotate() {
    // A second turn while one runs would start from a half-turned box.
    if (cropView().isQuarterTurnRunning()) return;
    cropView().turnCounterclockwise();
}

void CropViewController::toolbarDidTapReset() {
    cropView().aspectRatioLockEnabled = false;
    cropToolbar->showRatioUnlocked();
    cropView().resetCrop();
}

void CropViewController::handleSetRatio() {
    auto& crop = cropView();
    if (crop.aspectRatioLockEnabled) {
        crop.aspectRatioLockEnabled = false;
        cropToolbar->showRatioUnlocked();
        return;
    }
    ui::View* anchor = cropToolbar->ratioSheetAnchorView();
    if (!anchor) return;
    const RatioType type =
        crop.displayedImageIsPortrait(isLandscapeBitmap(crop.image)) ? RatioType::vertical : RatioType::horizontal;
    FixedRatioManager manager(type, config.ratioOptions, config.customRatioEntries(), crop.displayedImageRatio());
    if (manager.ratios.empty()) return;
    if (manager.ratios.size() == 1) {
        const auto& only = manager.ratios.front();
        applyFixedRatio(manager.type == RatioType::vertical ? only.ratioV : only.ratioH);
        return;
    }
    ratioPresenter = std::make_shared<RatioPresenter>(manager.type, manager.originalRatioH, manager.ratios);
    ui::Weak<CropViewController> weak(this);
    ratioPresenter->didGetRatio = [weak](double ratio) {
        if (auto* self = weak.get()) self->applyFixedRatio(ratio);
    };
    ratioPresenter->showRatioSheet(*this, *anchor);
}

void CropViewController::applyFixedRatio(double ratio) {
    cropToolbar->showRatioLocked(ratio);
    auto& crop = cropView();
    crop.aspectRatioLockEnabled = true;
    if (crop.viewModel().aspectRatio == ratio) return;
    crop.viewModel().aspectRatio = ratio;
    ui::animate(fixedRatioDuration, [&crop] { crop.applyFixedAspectRatio(); });
}

// ---- results

void CropViewController::reportCrop(const CropResult& result, bool withTrim) {
    auto* d = delegate.get();
    if (!d) return;
    if (!result.image) {
        d->cropScreenDidFailToCrop(*this, cropView().image);
        return;
    }
    double start = 0, end = 0;
    if (withTrim && videoTimelineView) {
        const auto range = videoTimelineView->timelineView->trimRange();
        start = range.start;
        end = range.end;
    }
    d->cropScreenDidCrop(*this, *result.image, result.cropInfo, start, end);
}

void CropViewController::performCrop() {
    const CropResult result = cropView().cropImage(cropView().image);
    reportCrop(result, isVideoCrop);
}

void CropViewController::cancelCrop() {
    if (auto* d = delegate.get()) d->cropScreenDidCancel(*this, image_);
}

std::optional<imageio::Image> CropViewController::croppedImage(const imageio::Image& picture) {
    return cropView().cropImage(picture).image;
}

}  // namespace quorin

/*
 * Runs the video crop screen, from loading its parts to handing over the crop. Loading joins the
 * crop view, toolbar and timeline, the first layout pass makes the crop box, and a preset
 * transformation is replayed only after that pass. Taps on the toolbar and play button become
 * calls on the crop view and timeline, with `playButtonStatus` as the shared record of whether the
 * movie plays. A size change is handled in two steps: the corners are kept before it and restored
 * after it. A crop takes the picture from the player layer, sends it through the crop view and
 * ends at the delegate.
 */
#include "crop/crop_video_view_controller.h"

#include <variant>

#include "crop/fixed_ratio_manager.h"
#include "platform/foundation/console.h"
#include "platform/imageio/pixel_conversion.h"
#include "platform/ui/controller_registry.h"
#include "video/timeline_view.h"
#include "video/video_timeline_view.h"

namespace quorin {

// The mode is fixed to normal here; another mode needs the constructor itself.
std::shared_ptr<CropVideoViewController> makeCropVideoViewController(const std::filesystem::path& videoURL,
                                                                     std::shared_ptr<PlayerLayer> playerLayer,
                                                                     Config config,
                                                                     std::shared_ptr<CropToolbarProtocol> cropToolbar) {
    return std::make_shared<CropVideoViewController>(videoURL, std::move(playerLayer), std::move(config),
                                                     CropViewControllerMode::normal, std::move(cropToolbar));
}

CropVideoViewController::CropVideoViewController()
    : CropVideoViewController(std::nullopt, nullptr, Config{}, CropViewControllerMode::normal, nullptr) {}

CropVideoViewController::CropVideoViewController(std::optional<std::filesystem::path> url,
                                                 std::shared_ptr<PlayerLayer> layer, Config cropConfig,
                                                 CropViewControllerMode screenMode,
                                                 std::shared_ptr<CropToolbarProtocol> toolbar)
    : CropScreen("CropVideoViewController", std::move(url), std::move(cropConfig), screenMode, std::move(toolbar)),
      playButton(ui::make<ui::Button>(ui::Rect{})),
      playerLayer_(std::move(layer)) {}

// The flag alone is not enough, because `playButtonAction` flips it even when there is no
// timeline.
CropVideoViewController::~CropVideoViewController() {
    // The player belongs to the opener: leave it paused.
    if (videoTimelineView && playButtonStatus) videoTimelineView->stop();
}

// Made on first use, with the layer held at that moment. The new view takes the layer's frame size
// as the movie's size, so the layer should have its frame before anything calls this.
CropVideoView& CropVideoViewController::cropView() {
    if (!cropView_) cropView_ = ui::make<CropVideoView>(playerLayer_, std::make_shared<CropViewModel>());
    return *cropView_;
}

void CropVideoViewController::setPlayerLayer(std::shared_ptr<PlayerLayer> layer) {
    playerLayer_ = std::move(layer);
    // Tests the field and does not call `cropView()`, which would make the view just to hand it
    // the same layer twice. Before the view exists the layer is only kept, and `cropView()` picks
    // it up later.
    if (cropView_) cropView_->replacePlayerLayer(playerLayer_);
}

// ---- loading

void CropVideoViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    view().setBackgroundColor(ui::Color::black());
    // The surface is configured before the toolbar, because a forced ratio is applied to the crop
    // view while the toolbar is being set up.
    setUpCropView();
    setUpToolbar();
    stackView = cropscreen::layOutStack(view(), *cropToolbar, cropView());
    // The screen keeps the observer's token, so the callback holds the screen weakly: it must not
    // keep its own owner alive, and it does nothing once the screen is gone.
    orientationObserver_ = cropscreen::observeOrientation([weak = ui::Weak<CropVideoViewController>(this)] {
        if (auto* self = weak.get()) self->rotated();
    });
    // Without a movie file the screen still loads; `videoTimelineView` then stays null, which is
    // why the other methods test it before use.
    if (videoUrl) {
        setUpVideoTimeline(*videoUrl);
    } else {
        foundation::debug("Video crop without a video file");
    }
}

void CropVideoViewController::setUpCropView() {
    cropscreen::configureSurface(cropView(), config);
    cropView().delegate = this;
}

void CropVideoViewController::setUpToolbar() {
    cropToolbar->cropToolbarDelegate = this;
    auto& toolbarConfig = config.cropToolbarConfig;
    // Switched off before `buildToolbar` gets the configuration below; a change made after that
    // call would come too late for the toolbar being built.
    toolbarConfig.includeFixedRatioSettingButton = false;
    // `get_if` gives null for every other kind of preset, and then no ratio is applied here.
    if (auto* forced = std::get_if<PresetFixedRatioType::AlwaysUsingOnePresetFixedRatio>(&config.presetFixedRatioType.value))
        applyFixedRatio(forced->ratio);
    cropscreen::buildToolbar(*cropToolbar, toolbarConfig, mode);
}

void CropVideoViewController::setUpVideoTimeline(const std::filesystem::path& url) {
    // The frames come from the view's size at loading and are provisional: `viewDidLayoutSubviews`
    // sets them again on each pass.
    videoTimelineView = cropscreen::addTrimmingTimeline(url, videoLayoutFrames().timeline, this, view());
    // The timeline's playing, seeking and looping move the picture in the box.
    if (playerLayer_ && playerLayer_->player()) videoTimelineView->player = playerLayer_->player();
    playButton->setFrame(videoLayoutFrames().playButton);
    // The screen owns the button and the button keeps this action, so a strong capture would form
    // a cycle that keeps both alive.
    playButton->addAction(ui::ControlEvent::touchUpInside, [weak = ui::Weak<CropVideoViewController>(this)](ui::Control&) {
        if (auto* self = weak.get()) self->playButtonAction();
    });
    updatePlayButton();
    view().addSubview(playButton);
}

// ---- orientation and layout

void CropVideoViewController::viewDidLayoutSubviews() {
    ui::ViewController::viewDidLayoutSubviews();
    if (!initialLayout) {
        // Set before the nested layout below, so a pass started from inside this block does not
        // enter it again.
        initialLayout = true;
        // The stack places the crop view only as the layout reaches it.
        stackView->setNeedsLayout();
        stackView->layoutIfNeeded();
        // Comes after the stack's layout, because the crop box has to fit the place the stack
        // gives the crop view.
        cropView().layoutForCurrentVideo();
    }
    // Computed anew on each pass from the view's current frame, so the timeline and button follow
    // a size change without further calls.
    const auto frames = videoLayoutFrames();
    if (videoTimelineView) {
        // The frame goes first, so that the inner timeline is laid out for the new size and not
        // the old one.
        videoTimelineView->setFrame(frames.timeline);
        videoTimelineView->timelineView->layoutTimeline();
    }
    playButton->setFrame(frames.playButton);
}

void CropVideoViewController::viewDidAppear(bool animated) {
    ui::ViewController::viewDidAppear(animated);
    // The view can appear before its first layout pass. The pass is forced then, so that the
    // replay below finds a crop box to work on.
    if (!initialLayout) view().layoutIfNeeded();
    cropscreen::replayPresetTransformation(cropView(), config);
}

void CropVideoViewController::viewWillTransitionToSize(ui::Size size) {
    ui::ViewController::viewWillTransitionToSize(size);
    // Called while the crop box still has its old size; `rotated()` restores from these corners
    // later. The video view's override also sets the rotated status, so it is not set here.
    cropView().storeNormalizedCropCorners();
}

void CropVideoViewController::rotated() {
    // A false result means there is no new orientation to lay out for, so no restore is started
    // either.
    if (!cropscreen::followOrientation(orientation, *stackView, cropView(), *cropToolbar, view())) return;
    // The restore waits for `restoreDelay`. A crop asked for in the meantime does not use the old
    // box, since `cropImage` settles the view first.
    cropView().restoreAfterSizeChange(cropscreen::restoreDelay);
}

// ---- play / pause

void CropVideoViewController::playButtonAction() {
    // The old state is kept because the flag flips before the timeline is told. On the first tap
    // `wasPlaying` is false, the flag becomes true, `play()` runs and the button changes to the
    // pause symbol.
    const bool wasPlaying = playButtonStatus;
    playButtonStatus = !playButtonStatus;
    if (videoTimelineView) wasPlaying ? videoTimelineView->stop() : videoTimelineView->play();
    updatePlayButton();
}

namespace {

// The named symbol at a point size: that height, its width by its own shape.
std::optional<ui::Image> symbolAtPointSize(const std::string& name, double pointSize) {
    auto image = ui::Image::named(name);
    // An unknown name gives none, and an image without a height is returned as it is, which keeps
    // the division below from dividing by zero.
    if (!image || !(image->size().height > 0)) return image;
    // A symbol of 30 by 24 at point size 20 becomes 30 * 20 / 24 = 25 wide and 20 high.
    const ui::Size size{image->size().width * pointSize / image->size().height, pointSize};
    return ui::Image(size, image->scale(), image->backing(), image->name());
}

}  // namespace

void CropVideoViewController::updatePlayButton() {
    // The symbol shows what the next tap will do, not the current state: pause while playing, play
    // while stopped.
    playButton->setImage(symbolAtPointSize(playButtonStatus ? "pause.fill" : "play.fill", playSymbolPointSize),
                         ui::ControlStates::normal);
}

// ---- toolbar

void CropVideoViewController::toolbarDidTapRotate() { cropscreen::turnCounterclockwise(cropView()); }

void CropVideoViewController::handleSetRatio() {
    // A tap that releases a locked ratio is finished here; the sheet is offered only when there
    // was nothing to unlock.
    if (cropscreen::unlockRatio(*cropToolbar, cropView())) return;
    ui::View* anchor = cropToolbar->ratioSheetAnchorView();
    if (!anchor) return;
    // The type and the last argument are constants, where the photo screen derives both from its
    // picture. The video view likewise reports 0 as its `contentRatio()`.
    FixedRatioManager manager(RatioType::horizontal, config.ratioOptions, config.customRatioEntries(), 0);
    // The choice may come after the screen is gone, so the callback checks for it first.
    ui::Weak<CropVideoViewController> weak(this);
    cropscreen::offerRatios(manager, *this, *anchor, ratioPresenter, [weak](double ratio) {
        if (auto* self = weak.get()) self->applyFixedRatio(ratio);
    });
}

void CropVideoViewController::applyFixedRatio(double ratio) {
    cropscreen::applyFixedRatio(*cropToolbar, cropView(), ratio);
}

// ---- results

std::optional<imageio::Image> CropVideoViewController::currentPicture() const {
    // Gives none when there is no layer, when the layer has no picture now, or when its pixels
    // cannot be converted.
    auto picture = playerLayer_ ? playerLayer_->currentPicture() : nullptr;
    return picture ? imageio::imageFromPixelBuffer(*picture) : std::nullopt;
}

void CropVideoViewController::performCrop() {
    // The picture the player shows now is what gets cropped, so a crop
    // always has an image when the movie has pictures.
    const auto picture = currentPicture();
    // An empty image stands in for a missing picture. `cropImage` gives no image for it, so the
    // single test below covers both a missing picture and a failed crop, and the delegate is not
    // called for either.
    const VideoCropResult result = cropView().cropImage(picture.value_or(imageio::Image{}));
    if (!result.image) {
        foundation::debug("Video crop without a picture");
        return;
    }
    if (auto* d = delegate.get())
        d->videoCropScreenDidCrop(*this, *result.image,
                                  {result.offset, result.rotation, result.scale, result.manualZoomed, result.maskFrame});
}

void CropVideoViewController::cancelCrop() {
    if (auto* d = delegate.get()) d->videoCropScreenDidCancel(*this);
}

std::optional<imageio::Image> CropVideoViewController::croppedImage(const imageio::Image& picture) {
    // Crops the caller's picture instead of the player's. The delegate is not told and the
    // transformation is dropped, but a running turn or waiting restore is still ended in the view.
    return cropView().cropImage(picture).image;
}

void registerCropVideoViewController() {
    // The registry keeps a factory, so each request by name gets a new screen. This has to run
    // before the first such request.
    ui::ViewControllerRegistry::shared().registerClass("CropVideoViewController",
                                                       [] { return std::make_shared<CropVideoViewController>(); });
}

}  // namespace quorin

#include "crop/crop_video_view.h"

#include "crop/crop_geometry.h"
#include "crop/crop_view.h"
#include "crop/image_cropping.h"
#include "platform/foundation/console.h"

namespace quorin {

VideoContainer::VideoContainer() {}

ui::View& VideoContainer::videoView() {
    if (!videoView_) {
        videoView_ = ui::make<ui::View>(bounds());
        videoView_->setContentMode(ui::ContentMode::scaleAspectFit);
        addSubview(videoView_);
    }
    return *videoView_;
}

void VideoContainer::layoutSubviews() {
    ui::View::layoutSubviews();
    videoView().setFrame(bounds());
}

CropVideoView::CropVideoView(std::shared_ptr<PlayerLayer> layer, std::shared_ptr<CropViewModel> viewModel)
    : CropSurface(std::move(viewModel), ui::make<VideoContainer>()), playerLayer(std::move(layer)) {
    if (playerLayer) videoContainer().setFrame(playerLayer->frame());
    finishConstruction();
    scrollView().setBackgroundColor(ui::Color::redColor());
}

ui::Size CropVideoView::contentShape() const {
    // The box is made only for a layer with a size.
    if (!playerLayer) return {};
    const ui::Size size = playerLayer->frame().size;
    if (size.width <= 0 || size.height <= 0) return {};
    return videoContainer().frame().size;
}

void CropVideoView::prepareContent() {
    auto& container = videoContainer();
    container.playerLayer = playerLayer;
    if (playerLayer && !playerLayer->superlayer()) container.videoView().layer().addSublayer(playerLayer);
}

void CropVideoView::replacePlayerLayer(std::shared_ptr<PlayerLayer> layer) {
    playerLayer = std::move(layer);
    auto& container = videoContainer();
    container.playerLayer = playerLayer;
    if (playerLayer) container.videoView().layer().addSublayer(playerLayer);
}

void CropVideoView::cropBoxDidChange(const ui::Rect& box) {
    const ui::Rect atOrigin{0, 0, box.width(), box.height()};
    if (playerLayer) playerLayer->setFrame(atOrigin);
    videoContainer().setFrame(atOrigin);
}

void CropVideoView::tellResetAvailability(bool canReset) {
    auto* d = delegate.get();
    if (!d) return;
    canReset ? d->cropVideoViewCanReset(*this) : d->cropVideoViewCannotReset(*this);
}

void CropVideoView::storeNormalizedCropCorners() {
    viewModel().setViewStatus(CropViewStatus::degree90Rotated());
    CropSurface::storeNormalizedCropCorners();
}

VideoCropResult CropVideoView::cropImage(const imageio::Image& picture) {
    // Cropped as the picture stands once a running turn is over.
    finishQuarterTurn();
    const CropInfo info = currentCropInfo();
    // The box, as a diagnostic line.
    foundation::debug(cropNumberText(info.cropSize.width) + " x " + cropNumberText(info.cropSize.height));
    auto cropped = clippedToCropShape(picture.empty() ? std::nullopt : applyCropTransform(picture, info), cropShapeType);
    return VideoCropResult{cropped, scrollView().contentOffset(), info.rotation, info.scale, manualZoomed,
                           gridOverlayView->frame()};
}

}  // namespace quorin

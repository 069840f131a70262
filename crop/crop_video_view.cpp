#include "crop/crop_video_view.h"

#include <utility>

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
    if (playerLayer) {
        foundation::debug("playerLayer.frame : " + description(playerLayer->frame()));
        videoContainer().setFrame(playerLayer->frame());
        movieSize_ = playerLayer->frame().size;
    }
    finishConstruction();
    scrollView().setBackgroundColor(ui::Color::redColor());
}

ui::Size CropVideoView::contentShape() const {
    foundation::debug("videoContainer.frame.size.width : " + cropNumberText(videoContainer().frame().width()));
    // The box is made only for a layer handed over with a size.
    if (!playerLayer || movieSize_.width <= 0 || movieSize_.height <= 0) return {};
    // The container has the current box's shape as shown, so a new size
    // keeps the box as the user left it; only a reset, which empties the box
    // and the container with it, starts again from the movie. The shape is
    // asked for before quarter turns: a turned box's is handed back unturned.
    ui::Size current = videoContainer().frame().size;
    if (current.width <= 0 || current.height <= 0) return movieSize_;
    if (quarterTurnsSwapSides(viewModel().rotationType)) std::swap(current.width, current.height);
    return current;
}

void CropVideoView::prepareContent() {
    auto& container = videoContainer();
    container.playerLayer = playerLayer;
    if (playerLayer && !playerLayer->superlayer()) container.videoView().layer().addSublayer(playerLayer);
}

void CropVideoView::replacePlayerLayer(std::shared_ptr<PlayerLayer> layer) {
    playerLayer = std::move(layer);
    if (playerLayer && playerLayer->frame().width() > 0 && playerLayer->frame().height() > 0)
        movieSize_ = playerLayer->frame().size;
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
    // Cropped as the crop will rest: a running turn ended, a restore still
    // waiting after a size change made now (else the box of the old size
    // would be cropped).
    settle();
    const CropInfo info = currentCropInfo();
    // The box, as a diagnostic line.
    foundation::debug(description(gridOverlayView->frame()));
    auto cropped = clippedToCropShape(picture.empty() ? std::nullopt : applyCropTransform(picture, info), cropShapeType);
    return VideoCropResult{cropped, scrollView().contentOffset(), info.rotation, info.scale, manualZoomed,
                           gridOverlayView->frame()};
}

}  // namespace quorin

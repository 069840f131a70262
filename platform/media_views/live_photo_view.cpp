/*
 * Switches one image view between a still and the current picture of a movie player. Starting a
 * playback builds a new player with two main-queue observers: the periodic one copies the picture
 * due now, and the end one restores the still and tells the delegate. The player pointer doubles
 * as the playing state, and stopPlayback is where it is cleared.
 */
#include "platform/media_views/live_photo_view.h"

#include "platform/imageio/pixel_conversion.h"

namespace media {

LivePhotoView::LivePhotoView(const ui::Rect& frame) : ui::View(frame) {
    picture_ = ui::make<ui::ImageView>(bounds());
    picture_->setContentMode(ui::ContentMode::scaleAspectFit);
    picture_->setAutoresizingMask(ui::Autoresizing::flexibleWidth | ui::Autoresizing::flexibleHeight);
    addSubview(picture_);
}

void LivePhotoView::setLivePhoto(std::optional<photos::LivePhoto> livePhoto) {
    stopPlayback();
    livePhoto_ = std::move(livePhoto);
    picture_->setImage(livePhoto_ ? std::optional(ui::Image(livePhoto_->still)) : std::nullopt);
}

void LivePhotoView::startPlayback(LivePhotoPlaybackStyle) {
    if (!livePhoto_ || livePhoto_->pairedVideo.empty()) return;
    // A playback cut here, or by setLivePhoto, does not send livePhotoViewDidEndPlayback; that
    // comes from playbackEnded alone.
    stopPlayback();
    auto item = PlayerItem::make(Asset::make(livePhoto_->pairedVideo));
    if (!item || item->status() != PlayerItemStatus::readyToPlay) return;
    player_ = Player::make(item);
    ++playbacks_;
    if (auto* d = delegate.get()) d->livePhotoViewWillBeginPlayback(*this);
    // The callbacks hold the view weakly, so one that runs after the view is gone finds null and
    // does nothing.
    ui::Weak<LivePhotoView> self(this);
    timeObserver_ = player_->addPeriodicTimeObserver(MediaTime::make(1, 30), dispatch::Queue::main(),
                                                     [self](const MediaTime&) {
                                                         if (auto* view = self.get()) view->showMoviePicture();
                                                     });
    endObserver_ = dispatch::NotificationCenter::defaultCenter().addObserver(
        player_notification::itemDidPlayToEndTime, item.get(), &dispatch::Queue::main(), [self](const dispatch::Notification&) {
            if (auto* view = self.get()) view->playbackEnded();
        });
    // Shows the first picture at once instead of waiting for the first tick, 1/30 s away.
    showMoviePicture();
    player_->play();
}

void LivePhotoView::stopPlayback() {
    if (!player_) return;
    player_->pause();
    timeObserver_ = {};
    endObserver_ = {};
    player_ = nullptr;
    picture_->setImage(livePhoto_ ? std::optional(ui::Image(livePhoto_->still)) : std::nullopt);
}

void LivePhotoView::showMoviePicture() {
    if (!player_) return;
    auto item = player_->currentItem();
    auto frame = item ? item->copyPicture(player_->currentTime()) : nullptr;
    // With no picture to copy, the one already shown stays.
    if (!frame) return;
    if (auto pixels = imageio::imageFromPixelBuffer(*frame)) picture_->setImage(ui::Image(std::move(*pixels)));
}

void LivePhotoView::playbackEnded() {
    // Stops first, so the delegate sees isPlaying() false and the still back in place.
    stopPlayback();
    if (auto* d = delegate.get()) d->livePhotoViewDidEndPlayback(*this);
}

}  // namespace media

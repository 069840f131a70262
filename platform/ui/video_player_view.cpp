/*
 * Plays the part of a video player with a small state machine and a caption. Loading finishes
 * through a delayed block on the main queue, and each state change ends in `showState`, which
 * derives the caption from the state and identifier.
 */
#include "platform/ui/video_player_view.h"

#include "platform/dispatch/queue.h"

namespace ui {

VideoPlayerView::VideoPlayerView(const Rect& frame) : View(frame) {
    setBackgroundColor(Color::black());
    caption_ = make<Label>(bounds().insetBy(12, 12));
    caption_->setAutoresizingMask(Autoresizing::flexibleWidth | Autoresizing::flexibleHeight);
    caption_->setTextAlignment(TextAlignment::center);
    caption_->setTextColor(Color::white());
    caption_->setFont(Font::system(15, FontWeight::semibold));
    addSubview(caption_);
}

void VideoPlayerView::loadVideo(const std::string& videoId) {
    videoId_ = videoId;
    state_ = State::loading;
    int load = ++loads_;
    showState();
    // Held weakly, since the view may be gone when the block runs.
    Weak<VideoPlayerView> self(this);
    dispatch::Queue::main().asyncAfter(readyDelay, [self, load] {
        auto* view = self.get();
        // A later load supersedes this one.
        if (!view || view->loads_ != load || view->state_ != State::loading) return;
        view->state_ = State::ready;
        view->showState();
        if (auto* d = view->delegate.get()) d->playerViewDidBecomeReady(*view);
    });
}

void VideoPlayerView::play() {
    ++plays_;
    if (state_ == State::empty) return;
    // Playing while loading is counted but leaves the state at loading.
    if (state_ != State::loading) state_ = State::playing;
    showState();
}

void VideoPlayerView::stop() {
    ++stops_;
    if (state_ == State::playing || state_ == State::ready) state_ = State::stopped;
    showState();
}

void VideoPlayerView::showState() {
    switch (state_) {
    case State::empty: caption_->setText(std::nullopt); break;
    case State::loading: caption_->setText("… " + videoId_); break;
    case State::ready:
    case State::stopped: caption_->setText("▶ " + videoId_); break;
    case State::playing: caption_->setText("❚❚ " + videoId_); break;
    }
}

}  // namespace ui

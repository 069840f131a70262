// LivePhotoView: shows a Live Photo's still and plays its paired movie on
// request. Full-style playback plays the movie once from its start, shows
// its pictures as they come, then returns to the still. Playback follows
// the program clock (the media player's).
//
// Left out: the hint style, sound, the badge.
#pragma once

#include <memory>
#include <optional>

#include "platform/dispatch/notification_center.h"
#include "platform/media/player.h"
#include "platform/photos/image_manager.h"
#include "platform/ui/image_view.h"
#include "platform/ui/view.h"

namespace media {

class LivePhotoView;

class LivePhotoViewDelegate {
public:
    virtual ~LivePhotoViewDelegate() = default;
    virtual void livePhotoViewWillBeginPlayback(LivePhotoView&) {}
    virtual void livePhotoViewDidEndPlayback(LivePhotoView&) {}
};

enum class LivePhotoPlaybackStyle { full };

class LivePhotoView : public ui::View {
public:
    explicit LivePhotoView(const ui::Rect& frame = {});

    ui::Weak<LivePhotoViewDelegate> delegate;

    // Shows the still; a playback under way stops.
    void setLivePhoto(std::optional<photos::LivePhoto> livePhoto);
    const std::optional<photos::LivePhoto>& livePhoto() const { return livePhoto_; }
    void startPlayback(LivePhotoPlaybackStyle style);
    void stopPlayback();
    bool isPlaying() const { return player_ != nullptr; }
    // Playbacks started so far.
    int playbackCount() const { return playbacks_; }
    // What is shown: the still, or the movie's current picture.
    ui::ImageView& pictureView() const { return *picture_; }

private:
    void showMoviePicture();
    void playbackEnded();

    std::optional<photos::LivePhoto> livePhoto_;
    std::shared_ptr<ui::ImageView> picture_;
    PlayerRef player_;
    dispatch::ObserverToken timeObserver_;
    dispatch::ObserverToken endObserver_;
    int playbacks_ = 0;
};

}  // namespace media

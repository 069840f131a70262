// The scrubbing timeline of one video: a `TimelineView` (thumbnail strip,
// time ruler, trim bar, centre line) coupled to a player. Whatever time the
// user brings under the centre line is sought in the player; scrubbing plays
// short snippets on two further players; the view can play, loop inside the
// trim range and stop. Everything runs on the main thread.
#pragma once

#include <memory>
#include <optional>

#include "platform/dispatch/timer.h"
#include "platform/media/player.h"
#include "platform/ui/view.h"
#include "video/timeline_play_status_receiver.h"

namespace quorin {

class TimelineView;

class VideoTimelineView : public ui::View {
public:
    explicit VideoTimelineView(const ui::Rect& frame);
    ~VideoTimelineView() override;

    media::AssetRef asset;
    // Every seek moves it; an embedder may put its own player here.
    media::PlayerRef player;
    ui::Weak<TimelinePlayStatusReceiver> playStatusReceiver;
    bool repeatOn = false;
    // The trim range is in force: knobs usable, playback ends at the trim end.
    bool trimEnabled = false;
    double currentTime = 0;  // under the centre line, seconds
    double duration = 0;     // of `asset`, seconds; 0 for an unreadable one
    media::PlayerRef audioPlayer;
    media::PlayerRef audioPlayer2;
    const std::shared_ptr<TimelineView> timelineView;
    // Time of the last seek: the next seek's tolerance is the distance from it.
    double previousSeektime = 0;
    double scrubed1 = 0;  // clock time of the last start of each scrub player
    double scrubed2 = 0;
    bool canScrub1 = true;
    bool canScrub2 = true;
    std::shared_ptr<dispatch::Timer> playerTimer;
    bool playing = false;
    // A loop restart happened: requirement 2 goes out on the next tick.
    bool reachFlg = false;

    // Replaces the three players and lays the timeline out for the asset;
    // none changes nothing.
    void loadAsset(media::AssetRef newAsset);
    // Moves the knobs; with a seek time also seeks exactly there and scrolls
    // there (forced). Animated: the trim bar animates knobs and timeline.
    void setTrimRange(double start, double end, std::optional<double> seekTime, bool animated);
    void seekToTime(double time, bool playScrub);
    void playScrubSounds();
    void play();
    void stop();
    // One tick of the 0.01 s playback timer.
    void playerTimerBody();

    struct EndState {
        bool reachedEnd = false;
        bool atTrimEnd = false;
        bool atAssetEnd = false;
        friend bool operator==(const EndState&, const EndState&) = default;
    };
    EndState endState(double time) const;

private:
    void startScrubSound(int which);
    void endScrubSound(int which);
    std::weak_ptr<VideoTimelineView> weakSelf();
};

}  // namespace quorin

// Players and player items: playback of an asset driven by the program's
// clock. The player keeps the item's time running at its rate; seeking lands
// on a key frame inside the given tolerances when there is one; reaching the
// end posts the item's end notification on the main queue and pauses.
// Periodic observers are called on their queue at each multiple of their
// interval while playing, and whenever time jumps or playback starts or stops.
//
// Left out: sound output (there is no loudspeaker here: volume and mute are
// kept but nothing is heard), buffering of remote media, queue players.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/dispatch/notification_center.h"
#include "platform/dispatch/queue.h"
#include "platform/media/asset.h"
#include "platform/media/video_composition.h"
#include "platform/pix/pixel_buffer.h"

namespace media {

namespace player_notification {
// Posted on the main queue with the item as sender.
inline constexpr const char* itemDidPlayToEndTime = "PlayerItemDidPlayToEndTimeNotification";
}  // namespace player_notification

enum class PlayerItemStatus { unknown, readyToPlay, failed };

class PlayerItem {
public:
    static std::shared_ptr<PlayerItem> make(AssetRef asset);
    virtual ~PlayerItem() = default;

    const AssetRef& asset() const { return asset_; }
    // Ready once the asset has loaded with at least one track; failed with the
    // asset's error otherwise.
    PlayerItemStatus status() const;
    std::optional<Error> error() const;
    // Indefinite unless ready.
    MediaTime duration() const;

    // Whether rates between 0 and 1 play as they are (else at normal speed).
    virtual bool canPlaySlowForward() const;
    virtual bool canPlayFastForward() const;
    virtual bool canPlayReverse() const;

    void setVideoComposition(VideoCompositionRef composition) { composition_ = std::move(composition); }
    const VideoCompositionRef& videoComposition() const { return composition_; }

    // The picture shown at `time`, upright, as BGRA; none without pictures.
    pix::PixelBufferRef copyPicture(const MediaTime& time) const;

protected:
    explicit PlayerItem(AssetRef asset) : asset_(std::move(asset)) {}

private:
    AssetRef asset_;
    VideoCompositionRef composition_;
};

using PlayerItemRef = std::shared_ptr<PlayerItem>;

enum class TimeControlStatus { paused, waitingToPlayAtSpecifiedRate, playing };
enum class ActionAtItemEnd { advance, pause, none };

class Player : public std::enable_shared_from_this<Player> {
public:
    static std::shared_ptr<Player> make(PlayerItemRef item = nullptr);
    ~Player();
    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;

    PlayerItemRef currentItem() const;
    // The new item starts paused at its beginning.
    void replaceCurrentItem(PlayerItemRef item);

    void play() { setRate(1.0f); }
    void pause() { setRate(0.0f); }
    float rate() const;
    void setRate(float rate);
    TimeControlStatus timeControlStatus() const;
    MediaTime currentTime() const;

    // Lands on the key frame nearest to `time` (any distance).
    void seek(const MediaTime& time, std::function<void(bool finished)> completion = {});
    // Lands on the key frame nearest to `time` inside the tolerances, else on `time` itself.
    void seek(const MediaTime& time, const MediaTime& toleranceBefore, const MediaTime& toleranceAfter,
              std::function<void(bool finished)> completion = {});

    ActionAtItemEnd actionAtItemEnd() const;
    void setActionAtItemEnd(ActionAtItemEnd action);
    float volume() const;
    void setVolume(float volume);
    bool isMuted() const;
    void setMuted(bool muted);

    // The observer stays while its token lives.
    [[nodiscard]] dispatch::ObserverToken addPeriodicTimeObserver(const MediaTime& interval, dispatch::Queue& queue,
                                                                  std::function<void(const MediaTime&)> block);

    struct State;

private:
    Player();
    std::shared_ptr<State> state_;
};

using PlayerRef = std::shared_ptr<Player>;

}  // namespace media

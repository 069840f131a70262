/*
 * Keeps playback time as an anchor: a media time paired with the clock reading at which it held.
 * The current time is worked out on demand from the clock time elapsed since then and the
 * effective rate. A new item, a new rate or a seek sets the anchor, raises a generation number and
 * plans the end and the observers' calls afresh; a planned callback carries the generation it was
 * made for and does nothing once that has moved on. State's helpers expect the mutex to be held,
 * while reachedEnd and the planned callbacks take it themselves.
 */
#include "platform/media/player.h"

#include <algorithm>
#include <cmath>

#include "platform/dispatch/clock.h"
#include "platform/media/image_generator.h"

namespace media {

// ---- item ----

std::shared_ptr<PlayerItem> PlayerItem::make(AssetRef asset) {
    if (!asset) return nullptr;
    return std::shared_ptr<PlayerItem>(new PlayerItem(std::move(asset)));
}

// Worked out from the asset's contents on each call and not stored, so an asset that loads later
// turns the item ready without any notice to it.
PlayerItemStatus PlayerItem::status() const {
    auto c = asset_->contents();
    if (c->error || c->tracks.empty()) return PlayerItemStatus::failed;
    return PlayerItemStatus::readyToPlay;
}

// Checks the same two conditions as status(), so a failed item has an error to show even when
// loading reported none.
std::optional<Error> PlayerItem::error() const {
    auto c = asset_->contents();
    if (c->error) return c->error;
    if (c->tracks.empty()) return makeError(ErrorCode::noSuchTrack, "Nothing to play: the asset has no tracks");
    return std::nullopt;
}

MediaTime PlayerItem::duration() const {
    return status() == PlayerItemStatus::readyToPlay ? asset_->duration() : MediaTime::indefinite();
}

bool PlayerItem::canPlaySlowForward() const { return status() == PlayerItemStatus::readyToPlay; }
bool PlayerItem::canPlayFastForward() const { return status() == PlayerItemStatus::readyToPlay; }
bool PlayerItem::canPlayReverse() const { return status() == PlayerItemStatus::readyToPlay; }

// Zero tolerance on both sides asks for the picture at `time` itself and not a nearby key frame. A
// failure comes back as null and its error is dropped.
pix::PixelBufferRef PlayerItem::copyPicture(const MediaTime& time) const {
    auto generator = AssetImageGenerator::make(asset_);
    generator->appliesPreferredTrackTransform = true;
    generator->requestedTimeToleranceBefore = generator->requestedTimeToleranceAfter = MediaTime::zero();
    auto image = generator->copyImage(time);
    return image ? *image : nullptr;
}

// ---- player ----

namespace {
// The queue is held weakly, so an observer does not keep it alive. An interval of 0 gets no
// periodic calls, only those for jumps, starts and stops.
struct Observer {
    std::uint64_t id;
    double interval;
    std::weak_ptr<dispatch::QueueCore> queue;
    std::function<void(const MediaTime&)> block;
};
}  // namespace

// Held by shared pointer so that planned callbacks can keep a weak one and notice that the player
// is gone. The mutex guards all the fields below.
struct Player::State : std::enable_shared_from_this<State> {
    mutable std::mutex mutex;
    PlayerItemRef item;
    float rate = 0;       // as asked
    // Stays 0 while there is no ready item, even when `rate` is not; timeControlStatus reports
    // that difference as waiting.
    float effective = 0;  // as time moves
    MediaTime anchor = MediaTime::zero();
    double anchorClock = 0;
    ActionAtItemEnd action = ActionAtItemEnd::pause;
    float volume = 1;
    bool muted = false;
    std::uint64_t generation = 0;  // changes with every change of timing
    // Number of the latest accepted seek; a completion compares its own number with it to learn
    // whether a later seek took over.
    std::uint64_t seeks = 0;
    std::vector<Observer> observers;
    std::uint64_t nextObserver = 1;

    bool ready() const { return item && item->status() == PlayerItemStatus::readyToPlay; }

    // With the anchor at 10 s and an effective rate of 2, a call 3 s later gives 16 s. The result
    // is held between zero and the duration, so a late end callback never lets the time run past
    // the item.
    MediaTime time() const {
        if (!item) return MediaTime::zero();
        if (effective == 0 || !ready()) return anchor;
        double elapsed = (dispatch::now() - anchorClock) * effective;
        MediaTime t = anchor + MediaTime::makeWithSeconds(elapsed, 1000000000);
        MediaTime end = item->duration();
        if (t > end) return end;
        if (t < MediaTime::zero()) return MediaTime::zero();
        return t;
    }

    // Has to run before `effective` changes, because time() applies the present rate to the whole
    // span since the anchor. After 4 s at rate 1, switching to 2 without it would jump from 4 s to
    // 8 s.
    void reanchor() {
        anchor = time();
        anchorClock = dispatch::now();
    }

    // Turns the asked rate into one the item can play: 0.5 becomes 1 without slow forward, 3
    // becomes 1 without fast forward, and a negative rate becomes 0 without reverse. Rates from 1
    // to 2 pass unchecked.
    float movingRate(float asked) const {
        if (!ready() || asked == 0) return 0;
        if (asked > 0 && asked < 1 && !item->canPlaySlowForward()) return 1;
        if (asked > 2 && !item->canPlayFastForward()) return 1;
        if (asked < 0 && !item->canPlayReverse()) return 0;
        return asked;
    }

    // Tells every observer the time now (a jump, a start or a stop).
    void tellObservers() {
        MediaTime t = time();
        for (const auto& o : observers) dispatch::post(o.queue, [block = o.block, t] { block(t); });
    }

    // Plans the end of the item and the observers' next calls for the timing now.
    void reschedule() {
        // Raised even when nothing new gets planned, since that is what cancels the earlier plans
        // on a pause.
        ++generation;
        if (effective == 0 || !ready()) return;
        std::weak_ptr<State> weak = shared_from_this();
        std::uint64_t planned = generation;
        // At 4 s of a 10 s item, rate 2 reaches the end in 3 s and rate -2 reaches the start in 2
        // s.
        double t = time().seconds(), end = item->duration().seconds();
        double toEnd = effective > 0 ? (end - t) / effective : t / -effective;
        dispatch::Queue::main().asyncAfter(std::max(0.0, toEnd), [weak, planned] {
            if (auto self = weak.lock()) self->reachedEnd(planned);
        });
        for (const auto& o : observers) scheduleObserver(o.id, planned);
    }

    // Plans a single call; the callback plans the one after it, so one chain runs per observer and
    // generation.
    void scheduleObserver(std::uint64_t id, std::uint64_t planned) {
        auto it = std::find_if(observers.begin(), observers.end(), [&](const Observer& o) { return o.id == id; });
        if (it == observers.end() || it->interval <= 0) return;
        double t = time().seconds(), i = it->interval;
        // The next multiple strictly beyond the time now, in the direction of play: with an
        // interval of 0.5 at 1.2 s that is 1.5 forward and 1.0 in reverse. The small term keeps a
        // time a rounding error short of 1.5 from choosing 1.5 again.
        double target = effective > 0 ? (std::floor(t / i + 1e-9) + 1) * i : (std::ceil(t / i - 1e-9) - 1) * i;
        if (target < 0 || target > item->duration().seconds()) return;  // the end tells them
        double delay = (target - t) / effective;
        std::weak_ptr<State> weak = shared_from_this();
        dispatch::clock().schedule(dispatch::now() + std::max(0.0, delay), it->queue, [weak, id, planned] {
            auto self = weak.lock();
            if (!self) return;
            std::function<void(const MediaTime&)> block;
            MediaTime now;
            {
                std::lock_guard lock(self->mutex);
                if (self->generation != planned) return;
                auto found = std::find_if(self->observers.begin(), self->observers.end(),
                                          [&](const Observer& o) { return o.id == id; });
                if (found == self->observers.end()) return;
                block = found->block;
                now = self->time();
                // Planned from the time now and not from the missed target, so a late callback
                // skips multiples instead of catching up in a burst.
                self->scheduleObserver(id, planned);
            }
            // Called with the mutex released, because a block that asks the player for its time
            // would otherwise lock the same mutex twice.
            block(now);
        });
    }

    void reachedEnd(std::uint64_t planned) {
        PlayerItemRef ended;
        {
            std::lock_guard lock(mutex);
            if (generation != planned) return;
            bool forward = effective > 0;
            // Set to the exact end or start, since the callback may run a little early or late.
            anchor = forward ? item->duration() : MediaTime::zero();
            anchorClock = dispatch::now();
            // With `none` a forward end keeps the rate and time() holds the time at the duration;
            // reaching the start in reverse stops in any case.
            if (action != ActionAtItemEnd::none || !forward) rate = effective = 0;
            ++generation;
            tellObservers();
            if (forward) ended = item;
        }
        // Sent after unlocking so that handlers can use the player. `ended` keeps the item alive
        // while its raw pointer serves as sender.
        if (ended)
            dispatch::NotificationCenter::defaultCenter().post(player_notification::itemDidPlayToEndTime, ended.get());
    }
};

Player::Player() : state_(std::make_shared<State>()) {}

std::shared_ptr<Player> Player::make(PlayerItemRef item) {
    auto player = std::shared_ptr<Player>(new Player());
    if (item) player->replaceCurrentItem(std::move(item));
    return player;
}

// A callback may hold the state for a moment longer than the player lives; the new generation and
// the empty list make it stop there.
Player::~Player() {
    std::lock_guard lock(state_->mutex);
    ++state_->generation;
    state_->observers.clear();
}

PlayerItemRef Player::currentItem() const {
    std::lock_guard lock(state_->mutex);
    return state_->item;
}

// The asked rate carries over: with a rate of 1.5 set, a ready new item moves at once from zero.
void Player::replaceCurrentItem(PlayerItemRef item) {
    std::lock_guard lock(state_->mutex);
    State& s = *state_;
    s.item = std::move(item);
    s.anchor = MediaTime::zero();
    s.anchorClock = dispatch::now();
    s.effective = s.movingRate(s.rate);
    s.reschedule();
    s.tellObservers();
}

float Player::rate() const {
    std::lock_guard lock(state_->mutex);
    return state_->rate;
}

// A rate that is not finite is ignored. Repeating the same rate tells no observer but works out
// the effective rate again, which sets an item moving that has become ready since.
void Player::setRate(float rate) {
    std::lock_guard lock(state_->mutex);
    State& s = *state_;
    if (!std::isfinite(rate)) return;
    bool changed = rate != s.rate;
    s.reanchor();
    s.rate = rate;
    s.effective = s.movingRate(rate);
    s.reschedule();
    if (changed) s.tellObservers();
}

TimeControlStatus Player::timeControlStatus() const {
    std::lock_guard lock(state_->mutex);
    if (state_->rate == 0) return TimeControlStatus::paused;
    return state_->effective != 0 ? TimeControlStatus::playing : TimeControlStatus::waitingToPlayAtSpecifiedRate;
}

MediaTime Player::currentTime() const {
    std::lock_guard lock(state_->mutex);
    return state_->time();
}

void Player::seek(const MediaTime& time, std::function<void(bool)> completion) {
    seek(time, MediaTime::positiveInfinity(), MediaTime::positiveInfinity(), std::move(completion));
}

// The rate is left alone, so playback goes on from the landing point. The completion runs later on
// the main queue, with false if the item is not ready, the time is not numeric, a newer seek came
// first or the player is gone.
void Player::seek(const MediaTime& time, const MediaTime& before, const MediaTime& after,
                  std::function<void(bool)> completion) {
    std::uint64_t seek;
    {
        std::lock_guard lock(state_->mutex);
        State& s = *state_;
        if (!s.ready() || !time.isNumeric()) {
            if (completion) dispatch::Queue::main().async([completion] { completion(false); });
            return;
        }
        MediaTime end = s.item->duration();
        MediaTime t = std::clamp(time, MediaTime::zero(), end);
        // The nearest key frame inside the window, else the time itself.
        MediaTime landing = t;
        if (auto track = s.item->asset()->firstTrack(MediaType::video); track && !track->syncSampleTimes.empty()) {
            const auto& keys = track->syncSampleTimes;
            // Needs the key frames in ascending order; then only the two neighbours of `t` can be
            // nearest. With keys at 2 and 4, a seek to 3.2 lands on 4, or on 2 if `after` is 0.5
            // and `before` allows 1.2. A tie goes to the earlier key.
            auto upper = std::upper_bound(keys.begin(), keys.end(), t);
            std::optional<MediaTime> best;
            auto consider = [&](const MediaTime& k) {
                bool inside =
                    k <= t ? (!before.isNumeric() || t - k <= before) : (!after.isNumeric() || k - t <= after);
                if (inside && (!best || std::fabs((k - t).seconds()) < std::fabs((*best - t).seconds()))) best = k;
            };
            if (upper != keys.begin()) consider(*std::prev(upper));
            if (upper != keys.end()) consider(*upper);
            if (best) landing = *best;
        }
        s.anchor = landing;
        s.anchorClock = dispatch::now();
        s.reschedule();
        s.tellObservers();
        seek = ++s.seeks;
    }
    if (completion) {
        std::weak_ptr<State> weak = state_;
        dispatch::Queue::main().async([weak, seek, completion] {
            auto self = weak.lock();
            bool latest = self && [&] {
                std::lock_guard lock(self->mutex);
                return self->seeks == seek;
            }();
            completion(latest);
        });
    }
}

ActionAtItemEnd Player::actionAtItemEnd() const {
    std::lock_guard lock(state_->mutex);
    return state_->action;
}

void Player::setActionAtItemEnd(ActionAtItemEnd action) {
    std::lock_guard lock(state_->mutex);
    state_->action = action;
}

float Player::volume() const {
    std::lock_guard lock(state_->mutex);
    return state_->volume;
}

void Player::setVolume(float volume) {
    std::lock_guard lock(state_->mutex);
    state_->volume = std::clamp(volume, 0.0f, 1.0f);
}

bool Player::isMuted() const {
    std::lock_guard lock(state_->mutex);
    return state_->muted;
}

void Player::setMuted(bool muted) {
    std::lock_guard lock(state_->mutex);
    state_->muted = muted;
}

dispatch::ObserverToken Player::addPeriodicTimeObserver(const MediaTime& interval, dispatch::Queue& queue,
                                                        std::function<void(const MediaTime&)> block) {
    std::uint64_t id;
    {
        std::lock_guard lock(state_->mutex);
        id = state_->nextObserver++;
        double seconds = interval.isNumeric() ? interval.seconds() : 0;
        state_->observers.push_back(Observer{id, seconds, queue.core(), std::move(block)});
        // Uses the present generation without raising it, so the other observers' plans stay
        // valid.
        if (state_->effective != 0 && state_->ready()) state_->scheduleObserver(id, state_->generation);
    }
    std::weak_ptr<State> weak = state_;
    // Removing the observer is enough: a call already planned no longer finds its id and ends
    // there.
    return dispatch::ObserverToken([weak, id] {
        if (auto self = weak.lock()) {
            std::lock_guard lock(self->mutex);
            std::erase_if(self->observers, [&](const Observer& o) { return o.id == id; });
        }
    });
}

}  // namespace media

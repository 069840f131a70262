/*
 * Decodes a whole sound into memory when the player is made, then plays it as arithmetic on the
 * dispatch clock: an anchor position plus the clock time since the anchor gives the current
 * position. Playing, pausing, seeking and changing the loop count move that anchor, and all of
 * these but pausing plan the end callback again through scheduleEnd. The state sits behind a
 * shared pointer so that an end block waiting on the main queue can hold it weakly and do nothing
 * once it is gone.
 */
#include "platform/media/audio_player.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include "platform/dispatch/clock.h"
#include "platform/dispatch/queue.h"
#include "platform/media/asset.h"
#include "platform/media/track_source.h"

namespace media {

struct AudioPlayer::State {
    std::filesystem::path url;
    AudioPlayerDelegate* delegate = nullptr;
    AudioPlayer* owner = nullptr;
    mutable std::mutex mutex;
    std::vector<float> samples;  // interleaved
    int rate = 44100;
    int channels = 1;
    std::int64_t frames = 0;
    bool playing = false;
    double anchorPosition = 0;  // seconds into the sound, loops unrolled
    double anchorClock = 0;
    int loops = 0;
    float volume = 1;
    MeterReadings meters{1};
    std::uint64_t generation = 0;

    double duration() const { return double(frames) / rate; }
    // Seconds played since the start of the first loop, at most the end of the last.
    double unrolled() const {
        // The clock counts only while playing, so a paused player stays at its anchor.
        double p = anchorPosition + (playing ? dispatch::now() - anchorClock : 0);
        // A 2 s sound with loops at 2 stops at 6 s; a negative loop count has no end, so nothing
        // is capped.
        if (loops >= 0) p = std::min(p, duration() * (loops + 1));
        return p;
    }
    double position() const {
        double d = duration();
        if (d <= 0) return 0;
        double p = unrolled();
        // Folds the unrolled time into one pass: for that 2 s sound, 5 s gives 1 s. The end itself
        // is left unfolded, since 6 s would fold to 0; the min below then reports 2 s.
        if (loops != 0 && p < d * (loops < 0 ? INFINITY : loops + 1)) p = std::fmod(p, d);
        return std::min(p, d);
    }

    // Call with the mutex held, after the anchor and loop count are up to date, as the delay is
    // worked out from them.
    void scheduleEnd(const std::shared_ptr<State>& self) {
        // Raised before the early return, so that an end planned earlier is dropped even when no
        // new one follows.
        ++generation;
        if (!playing || loops < 0) return;
        double remaining = duration() * (loops + 1) - unrolled();
        std::weak_ptr<State> weak = self;
        std::uint64_t planned = generation;
        // With a 2 s sound, loops at 1 and 0.5 s played, the block runs 3.5 s from now.
        dispatch::Queue::main().asyncAfter(std::max(0.0, remaining), [weak, planned] {
            auto s = weak.lock();
            if (!s) return;
            AudioPlayerDelegate* delegate;
            AudioPlayer* player;
            {
                std::lock_guard lock(s->mutex);
                // A pause, seek, loop change or destruction since the planning has raised the
                // number, and this end no longer holds.
                if (s->generation != planned) return;
                s->playing = false;
                s->anchorPosition = 0;  // a finished player starts again from the beginning
                delegate = s->delegate;
                player = s->owner;
            }
            // Called with the mutex released: it is not recursive, and the delegate may well call
            // play() or another locking method.
            if (delegate && player) delegate->audioPlayerDidFinishPlaying(*player, true);
        });
    }
};

AudioPlayer::AudioPlayer(std::shared_ptr<State> state) : state_(std::move(state)) { state_->owner = this; }

AudioPlayer::~AudioPlayer() {
    std::lock_guard lock(state_->mutex);
    // A block that has already locked its weak pointer then sees a newer number and leaves the
    // delegate alone.
    ++state_->generation;
    state_->owner = nullptr;
}

foundation::Expected<std::unique_ptr<AudioPlayer>, Error> AudioPlayer::make(const std::filesystem::path& url) {
    auto asset = Asset::make(url);
    if (auto e = asset->error()) return foundation::unexpected(*e);
    auto track = asset->firstTrack(MediaType::audio);
    if (!track)
        return foundation::unexpected(makeError(ErrorCode::noSuchTrack, "The file has no sound: " + url.string()));
    auto state = std::make_shared<State>();
    state->url = url;
    // The fallback also keeps the rate above zero for the division in duration().
    state->rate = track->sampleRate > 0 ? static_cast<int>(track->sampleRate) : 44100;
    state->channels = std::clamp(track->channelCount, 1, 8);
    AudioTrackSource source(track, track->timeRange, state->rate, state->channels);
    while (auto chunk = source.next())
        state->samples.insert(state->samples.end(), chunk->samples.begin(), chunk->samples.end());
    // The loop stops when no chunk comes, so the error has to be looked at before the samples are
    // taken as the full sound.
    if (source.error()) return foundation::unexpected(*source.error());
    // Samples are interleaved: 88200 floats in stereo are 44100 frames.
    state->frames = static_cast<std::int64_t>(state->samples.size()) / state->channels;
    state->meters.set(std::vector<ChannelPower>(static_cast<std::size_t>(state->channels)));
    return std::unique_ptr<AudioPlayer>(new AudioPlayer(std::move(state)));
}

const std::filesystem::path& AudioPlayer::url() const { return state_->url; }
void AudioPlayer::setDelegate(AudioPlayerDelegate* delegate) { state_->delegate = delegate; }
double AudioPlayer::duration() const { return state_->duration(); }
double AudioPlayer::sampleRate() const { return state_->rate; }
int AudioPlayer::numberOfChannels() const { return state_->channels; }
// Decoding is already done by make, so all that is left to tell is whether there is sound.
bool AudioPlayer::prepareToPlay() { return state_->frames > 0; }

bool AudioPlayer::play() {
    std::lock_guard lock(state_->mutex);
    State& s = *state_;
    if (s.frames == 0) return false;
    // Moving anchorClock here without anchorPosition would throw away the time played so far.
    if (s.playing) return true;
    s.playing = true;
    s.anchorClock = dispatch::now();
    s.scheduleEnd(state_);
    return true;
}

void AudioPlayer::pause() {
    std::lock_guard lock(state_->mutex);
    State& s = *state_;
    // Must come before playing is cleared, or the time since the last anchor would be lost.
    s.anchorPosition = s.unrolled();
    s.playing = false;
    ++s.generation;
}

void AudioPlayer::stop() { pause(); }

bool AudioPlayer::isPlaying() const {
    std::lock_guard lock(state_->mutex);
    return state_->playing;
}

double AudioPlayer::currentTime() const {
    std::lock_guard lock(state_->mutex);
    return state_->position();
}

void AudioPlayer::setCurrentTime(double seconds) {
    std::lock_guard lock(state_->mutex);
    State& s = *state_;
    // Seeking lands in the first pass, so the full number of extra loops lies ahead again.
    s.anchorPosition = std::clamp(seconds, 0.0, s.duration());
    s.anchorClock = dispatch::now();
    s.scheduleEnd(state_);
}

int AudioPlayer::numberOfLoops() const {
    std::lock_guard lock(state_->mutex);
    return state_->loops;
}

void AudioPlayer::setNumberOfLoops(int loops) {
    std::lock_guard lock(state_->mutex);
    // The position is fixed under the old loop count first, because unrolled() caps it by that
    // count.
    state_->anchorPosition = state_->unrolled();
    state_->anchorClock = dispatch::now();
    state_->loops = loops;
    state_->scheduleEnd(state_);
}

float AudioPlayer::volume() const {
    std::lock_guard lock(state_->mutex);
    return state_->volume;
}

void AudioPlayer::setVolume(float volume) {
    std::lock_guard lock(state_->mutex);
    state_->volume = std::clamp(volume, 0.0f, 1.0f);
}

bool AudioPlayer::isMeteringEnabled() const { return state_->meters.enabled(); }
void AudioPlayer::setMeteringEnabled(bool enabled) { state_->meters.setEnabled(enabled); }

void AudioPlayer::updateMeters() {
    std::lock_guard lock(state_->mutex);
    State& s = *state_;
    if (!s.meters.enabled()) return;
    if (!s.playing) return s.meters.clear();
    // The 0.1 s of sound before the playing position, scaled by the volume.
    auto end = std::clamp<std::int64_t>(std::llround(s.position() * s.rate), 0, s.frames);
    // At 44100 Hz and 1 s this measures frames 39690 to 44100; within the first 0.1 s of the sound
    // the window is shorter.
    auto begin = std::max<std::int64_t>(0, end - s.rate / 10);
    std::vector<float> window(s.samples.begin() + begin * s.channels, s.samples.begin() + end * s.channels);
    for (float& v : window) v *= s.volume;
    s.meters.set(measurePower(window.data(), static_cast<int>(end - begin), s.channels));
}

float AudioPlayer::averagePower(int channel) const { return state_->meters.average(channel); }
float AudioPlayer::peakPower(int channel) const { return state_->meters.peak(channel); }

}  // namespace media

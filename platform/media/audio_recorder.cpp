/*
 * Records by working out from the dispatch clock how many microphone frames are due and passing
 * them to a writer engine in order. State::pump does that work, and the timer, the time and meter
 * queries, pause, stop and the destructor all call it to catch up. The engine exists from
 * prepareToRecord until the recording is stopped, deleted or dropped with the recorder, so a pause
 * followed by record() goes on in the same file. One mutex guards the engine and the counters, and
 * pump expects its caller to hold it.
 */
#include "platform/media/audio_recorder.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <mutex>

#include "platform/dispatch/clock.h"
#include "platform/dispatch/queue.h"
#include "platform/dispatch/timer.h"
#include "platform/media/file_type.h"
#include "platform/media/microphone.h"
#include "platform/media/writer_engine.h"

namespace media {

// Shared so that the timer and a queued stop can hold it weakly; weak_from_this needs it to be
// made by make_shared, as make does.
struct AudioRecorder::State : std::enable_shared_from_this<State> {
    AudioRecorder* owner = nullptr;
    std::filesystem::path url;
    AudioSettings settings;
    FileType container = FileType::m4a;
    std::vector<MetadataItem> metadata;
    AudioRecorderDelegate* delegate = nullptr;
    mutable std::mutex mutex;
    std::unique_ptr<WriterEngine> engine;
    std::optional<Error> error;
    bool recording = false;
    double anchorClock = 0;        // clock time the current stretch started
    std::int64_t anchorFrame = 0;  // microphone frame at that time
    // Starts again at each record() that begins a stretch, while recorded runs on across pauses.
    // The microphone position therefore skips the pause, and the file's timeline has no gap.
    std::int64_t pulledInStretch = 0;
    std::int64_t recorded = 0;  // frames in the file
    std::deque<float> recent;   // the latest samples, for the meters
    MeterReadings meters{1};
    std::shared_ptr<dispatch::Timer> timer;

    int rate() const { return static_cast<int>(std::lround(settings.sampleRate)); }

    // Takes in what the microphone heard up to now.
    void pump() {
        // Paused, failed and stopped recorders take in nothing, so callers that end a recording
        // must pump before clearing the flag.
        if (!recording || !engine) return;
        // Counted from the start of the stretch rather than from the last call, so rounding does
        // not add up over many calls.
        std::int64_t due = std::llround((dispatch::now() - anchorClock) * rate());
        while (pulledInStretch < due) {
            // Half a second at 44100 Hz is 22050 frames: five blocks of 4096 and one of 1570.
            int n = static_cast<int>(std::min<std::int64_t>(4096, due - pulledInStretch));
            auto samples =
                SimulatedMicrophone::shared().render(anchorFrame + pulledInStretch, n, rate(), settings.channels);
            if (!engine->appendSound(0, samples.data(), n, rate(), settings.channels,
                                     pix::MediaTime::make(recorded, rate()))) {
                // Falls back to a general error, since stop() judges success by whether an error
                // is set.
                error = engine->error() ? engine->error() : makeError(ErrorCode::writeFailed, "Recording failed");
                // Keeps later pumps away from the engine, which stays in place for the queued stop
                // to finish.
                recording = false;
                if (timer) timer->invalidate();
                // The recording ends here rather than at a stop that may
                // be minutes away: a stop on the main queue, outside the lock
                // held now, completes the file with what its fragments hold
                // (nothing when the user's stop came first).
                dispatch::Queue::main().async([weak = weak_from_this()] {
                    if (auto self = weak.lock(); self && self->owner) self->owner->stop();
                });
                return;
            }
            pulledInStretch += n;
            recorded += n;
            recent.insert(recent.end(), samples.begin(), samples.end());
            // Counted in floats, not frames: 44100 Hz stereo keeps 4410 * 2 = 8820.
            std::size_t window = static_cast<std::size_t>(rate() / 10) * settings.channels;  // 0.1 s
            while (recent.size() > window) recent.pop_front();
        }
    }
};

foundation::Expected<std::unique_ptr<AudioRecorder>, Error> AudioRecorder::make(const std::filesystem::path& url,
                                                                                const AudioSettings& settings) {
    auto type = fileTypeForPath(url);
    if (!type)
        return foundation::unexpected(
            makeError(ErrorCode::unsupportedFileType, "Sound files end in .m4a, .mp4, .mov or .wav: " + url.string()));
    if (settings.sampleRate < 8000 || settings.sampleRate > 192000 || settings.channels < 1 || settings.channels > 2)
        return foundation::unexpected(
            makeError(ErrorCode::invalidSettings, "Recordings need 8 to 192 kHz and one or two channels"));
    FileType container = *type;
    // A PCM recording named .m4a or .mp4 is written as a QuickTime movie under the name it was
    // given; the url does not change.
    if (settings.format == AudioFormat::linearPCM && !canCarry(container, AudioFormat::linearPCM))
        container = FileType::quickTimeMovie;
    // What remains unfit here is a compressed format with a .wav name, which has no other
    // container to fall back on.
    if (!canCarry(container, settings.format))
        return foundation::unexpected(makeError(ErrorCode::unsupportedCodec, "AAC cannot be stored in a WAVE file"));
    auto state = std::make_shared<State>();
    state->url = url;
    state->settings = settings;
    state->container = container;
    state->meters.set(std::vector<ChannelPower>(static_cast<std::size_t>(settings.channels)));
    std::unique_ptr<AudioRecorder> recorder(new AudioRecorder(state));
    // The state needs the recorder's address for the queued stop, and that is known only once the
    // recorder exists.
    state->owner = recorder.get();
    return recorder;
}

AudioRecorder::~AudioRecorder() {
    // Released at the end of this body, before the member that owns the mutex is destroyed.
    std::lock_guard lock(state_->mutex);
    if (state_->timer) state_->timer->invalidate();
    if (state_->engine) {  // never stopped: complete the file all the same
        // Takes in the sound since the last pump before the file is closed. The delegate is not
        // told on this path.
        state_->pump();
        state_->engine->finish();
        state_->engine.reset();
    }
}

const std::filesystem::path& AudioRecorder::url() const { return state_->url; }
const AudioSettings& AudioRecorder::settings() const { return state_->settings; }
void AudioRecorder::setDelegate(AudioRecorderDelegate* delegate) { state_->delegate = delegate; }

void AudioRecorder::setMetadata(std::vector<MetadataItem> items) {
    std::lock_guard lock(state_->mutex);
    state_->metadata = std::move(items);
}

bool AudioRecorder::prepareToRecord() {
    std::lock_guard lock(state_->mutex);
    State& s = *state_;
    // Already prepared, perhaps paused: the file in progress must not be removed below.
    if (s.engine) return true;
    std::error_code ec;
    // A missing file is no error here; a failure to remove one is left for the engine's creation
    // to meet.
    std::filesystem::remove(s.url, ec);
    WriterOptions options;
    options.metadata = s.metadata;
    // In fragments (but for WAVE), so that a recording the storage cuts
    // short keeps what was written up to its last whole fragment.
    options.fragmentInterval = 1.0;
    auto engine = WriterEngine::create(s.url, s.container, std::move(options));
    if (!engine) {
        s.error = engine.error();
        return false;
    }
    (*engine)->addAudio(s.settings);
    // The settings are checked before the engine is kept, so a refused one leaves the recorder
    // unprepared and able to try again.
    if (auto e = (*engine)->check()) {
        (*engine)->abandon();
        s.error = e;
        return false;
    }
    s.engine = std::move(*engine);
    s.recorded = 0;
    // An error from an earlier recording would otherwise make the next stop() report failure.
    s.error.reset();
    return true;
}

bool AudioRecorder::record() {
    // Called before locking, as it takes the same non-recursive mutex itself.
    if (!prepareToRecord()) return false;
    std::lock_guard lock(state_->mutex);
    State& s = *state_;
    // Setting the anchors again would skip the sound heard since the last pump.
    if (s.recording) return true;
    s.recording = true;
    s.anchorClock = dispatch::now();
    // Microphone frames are numbered by clock time: starting at 10 s with 48000 Hz gives frame
    // 480000.
    s.anchorFrame = std::llround(s.anchorClock * s.rate());
    s.pulledInStretch = 0;
    std::weak_ptr<State> weak = state_;
    // The weak pointer lets the recorder go while a timer is still scheduled; the timer then ends
    // itself.
    s.timer = dispatch::Timer::scheduled(0.5, true, [weak](dispatch::Timer& timer) {
        auto self = weak.lock();
        if (!self) return timer.invalidate();
        std::lock_guard lock(self->mutex);
        self->pump();
    });
    return true;
}

void AudioRecorder::pause() {
    std::lock_guard lock(state_->mutex);
    // First, while the flag is still set, so that sound up to this moment is kept. The engine
    // stays open for a later record().
    state_->pump();
    state_->recording = false;
    if (state_->timer) state_->timer->invalidate();
}

void AudioRecorder::stop() {
    bool success;
    AudioRecorderDelegate* delegate;
    {
        std::lock_guard lock(state_->mutex);
        State& s = *state_;
        // Makes a second stop harmless: the one queued after a write error does nothing, and tells
        // nobody, when the user's came first.
        if (!s.engine) return;
        // Comes before finish(), since the engine is dropped right after it; a write error met
        // here still counts against success.
        s.pump();
        s.recording = false;
        if (s.timer) s.timer->invalidate();
        // The write error that ended a recording stays the one reported.
        if (auto e = s.engine->finish(); e && !s.error) s.error = e;
        s.engine.reset();
        s.recorded = 0;
        s.recent.clear();
        success = !s.error;
        delegate = s.delegate;
    }
    // Outside the lock, so the delegate can call the recorder, for instance to read error() or
    // record again.
    if (delegate) delegate->audioRecorderDidFinishRecording(*this, success);
}

bool AudioRecorder::isRecording() const {
    std::lock_guard lock(state_->mutex);
    return state_->recording;
}

double AudioRecorder::currentTime() const {
    std::lock_guard lock(state_->mutex);
    // Catches up first, so the time is exact to the call and not to the last half-second tick.
    // While paused it stands still.
    state_->pump();
    return state_->engine ? double(state_->recorded) / state_->rate() : 0.0;
}

bool AudioRecorder::deleteRecording() {
    {
        std::lock_guard lock(state_->mutex);
        if (state_->timer) state_->timer->invalidate();
        if (state_->engine) {
            state_->recording = false;
            // Drops the recording instead of finishing it: pending sound is not taken in and the
            // delegate is not called.
            state_->engine->abandon();
            state_->engine.reset();
        }
    }
    std::error_code ec;
    return std::filesystem::remove(state_->url, ec);
}

std::optional<Error> AudioRecorder::error() const {
    std::lock_guard lock(state_->mutex);
    return state_->error;
}

bool AudioRecorder::isMeteringEnabled() const { return state_->meters.enabled(); }
void AudioRecorder::setMeteringEnabled(bool enabled) { state_->meters.setEnabled(enabled); }

void AudioRecorder::updateMeters() {
    std::lock_guard lock(state_->mutex);
    State& s = *state_;
    if (!s.meters.enabled()) return;
    s.pump();
    // The deque is not contiguous in memory, and measurePower takes a plain pointer.
    std::vector<float> window(s.recent.begin(), s.recent.end());
    int frames = static_cast<int>(window.size()) / s.settings.channels;
    // Tested after pump(), which ends the recording when a write fails.
    if (!s.recording) return s.meters.clear();
    s.meters.set(measurePower(window.data(), frames, s.settings.channels));
}

float AudioRecorder::averagePower(int channel) const { return state_->meters.average(channel); }
float AudioRecorder::peakPower(int channel) const { return state_->meters.peak(channel); }

}  // namespace media

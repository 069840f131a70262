/*
 * Models a device's audio session as one process-wide object: category, input ports with their
 * data sources and polar patterns, output volume and record permission. Changes that real hardware
 * could turn down first ask refused(), which looks the operation up in a set that callers fill to
 * simulate failures, and return before anything is altered. One mutex guards the state; volume
 * observers and permission answers are called with it released, so they can use the session.
 * Getters return copies, so a port obtained earlier does not follow later changes.
 */
#include "platform/media/audio_session.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "platform/dispatch/queue.h"

namespace media {

// The pointer goes into this port's own list, so it is good only while the port lives and the list
// is unchanged. Null for an unknown id.
const AudioDataSource* AudioPort::dataSource(int id) const {
    for (const auto& d : dataSources)
        if (d.dataSourceID == id) return &d;
    return nullptr;
}

const AudioDataSource* AudioPort::selectedDataSource() const {
    // Null both when nothing is selected and when the selected id is not in the list.
    return selectedDataSourceID ? dataSource(*selectedDataSourceID) : nullptr;
}

AudioSession& AudioSession::shared() {
    // Never deleted, so observer tokens that outlive everything else can still reach it.
    static AudioSession* session = new AudioSession();  // lives for the process, like the device's
    return *session;
}

AudioSession::AudioSession() { inputs_ = defaultInputs(); }

// One microphone with three data sources. The bottom one, selected at first, does not offer
// stereo; the front and back ones do.
std::vector<AudioPort> AudioSession::defaultInputs() {
    using P = PolarPattern;
    AudioPort mic;
    mic.portType = audio_port::builtInMicrophone;
    mic.portName = "Built-In Microphone";
    mic.uid = "Built-In Microphone";
    mic.dataSources = {
        {1,
         audio_orientation::bottom,
         audio_orientation::bottom,
         {P::omnidirectional, P::cardioid},
         P::omnidirectional,
         {}},
        {2,
         audio_orientation::front,
         audio_orientation::front,
         {P::omnidirectional, P::cardioid, P::subcardioid, P::stereo},
         P::cardioid,
         {}},
        {3,
         audio_orientation::back,
         audio_orientation::back,
         {P::omnidirectional, P::cardioid, P::subcardioid, P::stereo},
         P::cardioid,
         {}},
    };
    mic.selectedDataSourceID = 1;
    return {mic};
}

// Reads the set without locking, so the caller must hold the mutex.
std::optional<Error> AudioSession::refused(AudioSessionOperation op) const {
    if (!failing_.count(op)) return std::nullopt;
    return makeError(ErrorCode::hardwareUnavailable, "The audio hardware refused the change");
}

// Call with the mutex held. The pointer goes into inputs_ and must not be kept past the lock,
// since setInputs and reset replace the list.
AudioPort* AudioSession::port(const std::string& uid) {
    for (auto& p : inputs_)
        if (p.uid == uid) return &p;
    return nullptr;
}

std::optional<Error> AudioSession::setCategory(AudioCategory category, AudioMode mode, unsigned options) {
    std::lock_guard lock(mutex_);
    // Checked before the first assignment, so category, mode and options change together or not at
    // all.
    if (auto e = refused(AudioSessionOperation::setCategory)) return e;
    category_ = category;
    mode_ = mode;
    options_ = options;
    return std::nullopt;
}

AudioCategory AudioSession::category() const {
    std::lock_guard lock(mutex_);
    return category_;
}

AudioMode AudioSession::mode() const {
    std::lock_guard lock(mutex_);
    return mode_;
}

unsigned AudioSession::categoryOptions() const {
    std::lock_guard lock(mutex_);
    return options_;
}

std::optional<Error> AudioSession::setActive(bool active) {
    std::lock_guard lock(mutex_);
    if (auto e = refused(AudioSessionOperation::setActive)) return e;
    active_ = active;
    return std::nullopt;
}

bool AudioSession::isActive() const {
    std::lock_guard lock(mutex_);
    return active_;
}

std::vector<AudioPort> AudioSession::availableInputs() const {
    std::lock_guard lock(mutex_);
    return inputs_;
}

std::optional<AudioPort> AudioSession::preferredInput() const {
    std::lock_guard lock(mutex_);
    if (!preferredInput_) return std::nullopt;
    // Just the uid is stored and the port is looked up on each call, so the copy shows its present
    // data source and pattern.
    for (const auto& p : inputs_)
        if (p.uid == *preferredInput_) return p;
    return std::nullopt;
}

std::optional<Error> AudioSession::setPreferredInput(const std::string& portUID) {
    std::lock_guard lock(mutex_);
    if (auto e = refused(AudioSessionOperation::setPreferredInput)) return e;
    // An unknown uid leaves the earlier preference in place.
    if (!port(portUID)) return makeError(ErrorCode::invalidArgument, "No such audio input: " + portUID);
    preferredInput_ = portUID;
    return std::nullopt;
}

std::optional<Error> AudioSession::setPreferredDataSource(const std::string& portUID, int dataSourceID) {
    std::lock_guard lock(mutex_);
    if (auto e = refused(AudioSessionOperation::setPreferredDataSource)) return e;
    AudioPort* p = port(portUID);
    // The port is tested first, as the lookup goes through it.
    if (!p || !p->dataSource(dataSourceID)) return makeError(ErrorCode::invalidArgument, "No such data source");
    p->preferredDataSourceID = dataSourceID;
    // Preferred and selected are set together: a choice that is accepted takes effect at once.
    p->selectedDataSourceID = dataSourceID;
    return std::nullopt;
}

// Sets the pattern of one data source without selecting that source. Stereo input from the default
// microphone thus takes two calls: data source 2 or 3 through setPreferredDataSource, and the
// stereo pattern here.
std::optional<Error> AudioSession::setPreferredPolarPattern(const std::string& portUID, int dataSourceID,
                                                            PolarPattern pattern) {
    std::lock_guard lock(mutex_);
    if (auto e = refused(AudioSessionOperation::setPreferredPolarPattern)) return e;
    AudioPort* p = port(portUID);
    if (!p) return makeError(ErrorCode::invalidArgument, "No such audio input: " + portUID);
    for (auto& d : p->dataSources) {
        if (d.dataSourceID != dataSourceID) continue;
        // Stereo on the default data source 1 is turned away here, and its earlier pattern stays.
        if (std::find(d.supportedPolarPatterns.begin(), d.supportedPolarPatterns.end(), pattern) ==
            d.supportedPolarPatterns.end())
            return makeError(ErrorCode::invalidArgument, "The data source does not offer that polar pattern");
        d.preferredPolarPattern = pattern;
        d.selectedPolarPattern = pattern;
        return std::nullopt;
    }
    return makeError(ErrorCode::invalidArgument, "No such data source");
}

std::optional<Error> AudioSession::setPreferredInputOrientation(StereoOrientation orientation) {
    std::lock_guard lock(mutex_);
    if (auto e = refused(AudioSessionOperation::setPreferredInputOrientation)) return e;
    orientation_ = orientation;
    return std::nullopt;
}

StereoOrientation AudioSession::inputOrientation() const {
    std::lock_guard lock(mutex_);
    return orientation_;
}

std::optional<AudioPort> AudioSession::currentInput() const {
    std::lock_guard lock(mutex_);
    // Unlike preferredInput(), which gives nothing without a preference, this falls back to the
    // first port in the list.
    if (preferredInput_)
        for (const auto& p : inputs_)
            if (p.uid == *preferredInput_) return p;
    if (inputs_.empty()) return std::nullopt;
    return inputs_.front();
}

int AudioSession::inputChannelCount() const {
    // currentInput() locks for itself, so the mutex must not be held here. The data source pointer
    // below goes into this local copy.
    auto input = currentInput();
    if (!input) return 0;
    const AudioDataSource* d = input->selectedDataSource();
    // A port without a selected data source counts as mono; 0 is kept for having no input at all.
    return d && d->selectedPolarPattern == PolarPattern::stereo ? 2 : 1;
}

float AudioSession::outputVolume() const {
    std::lock_guard lock(mutex_);
    return volume_;
}

dispatch::ObserverToken AudioSession::observeOutputVolume(std::function<void(float)> block) {
    std::uint64_t id;
    {
        std::lock_guard lock(mutex_);
        // Ids count upwards and are not handed out again, not even after reset(), so an old token
        // cannot remove a newer observer.
        id = nextObserver_++;
        volumeObservers_.push_back({id, std::move(block)});
    }
    // The block finds its entry by id, as positions in the list shift when other observers leave.
    return dispatch::ObserverToken([this, id] {
        std::lock_guard lock(mutex_);
        std::erase_if(volumeObservers_, [&](const VolumeObserver& o) { return o.id == id; });
    });
}

void AudioSession::pressVolumeButton(bool up) {
    float step = 1.0f / 16;
    // Snaps to sixteenths: 0.5 goes up to 0.5625, and 0.47 also goes up to 0.5625, since 8.52
    // sixteenths round to 9. Going past either end is left to the clamp in setOutputVolume.
    setOutputVolume(std::round((outputVolume() + (up ? step : -step)) * 16) / 16);
}

void AudioSession::setOutputVolume(float volume) {
    std::vector<std::function<void(float)>> tell;
    float now;
    {
        std::lock_guard lock(mutex_);
        now = std::clamp(volume, 0.0f, 1.0f);
        // Compared after clamping, so pressing up at full volume tells nobody.
        if (now == volume_) return;
        volume_ = now;
        // The blocks are copied under the lock and called after it, so one may add or remove
        // observers or set the volume. An observer removed in between can still get this one call.
        for (const auto& o : volumeObservers_) tell.push_back(o.block);
    }
    for (const auto& block : tell) block(now);
}

RecordPermission AudioSession::recordPermission() const {
    std::lock_guard lock(mutex_);
    return permission_;
}

void AudioSession::requestRecordPermission(std::function<void(bool)> answer) {
    bool granted;
    {
        std::lock_guard lock(mutex_);
        // The first request settles the answer, and later ones repeat it until
        // resetRecordPermission() or reset(). An empty callback settles it too.
        if (permission_ == RecordPermission::undetermined)
            permission_ = permissionAnswer_ ? RecordPermission::granted : RecordPermission::denied;
        granted = permission_ == RecordPermission::granted;
    }
    // Goes through the main queue even when the answer is already known, so the callback does not
    // run inside this call.
    if (answer) dispatch::Queue::main().async([answer, granted] { answer(granted); });
}

void AudioSession::setRecordPermissionAnswer(bool granted) {
    std::lock_guard lock(mutex_);
    // Matters to the next request made while the permission is undetermined; one already settled
    // keeps its value.
    permissionAnswer_ = granted;
}

void AudioSession::resetRecordPermission() {
    std::lock_guard lock(mutex_);
    permission_ = RecordPermission::undetermined;
}

void AudioSession::setInputs(std::vector<AudioPort> ports) {
    std::lock_guard lock(mutex_);
    inputs_ = std::move(ports);
    // The old uid may not be among the new ports, so the choice is forgotten and currentInput()
    // goes to the first of them.
    preferredInput_.reset();
}

void AudioSession::setFailingOperations(std::set<AudioSessionOperation> operations) {
    std::lock_guard lock(mutex_);
    // Replaces the whole set; an empty one lets every operation through again.
    failing_ = std::move(operations);
}

void AudioSession::reset() {
    std::lock_guard lock(mutex_);
    category_ = AudioCategory::soloAmbient;
    mode_ = AudioMode::standard;
    options_ = 0;
    active_ = false;
    inputs_ = defaultInputs();
    preferredInput_.reset();
    orientation_ = StereoOrientation::none;
    // Set directly rather than through setOutputVolume, which would lock again. Volume observers
    // stay registered and are not told of this change.
    volume_ = 0.5f;
    permission_ = RecordPermission::undetermined;
    permissionAnswer_ = true;
    failing_.clear();
}

}  // namespace media

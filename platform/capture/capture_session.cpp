/*
 * Runs a capture session: it joins device inputs to outputs and preview layers through
 * connections, then makes frames and hands them on. The state lives in a shared Core, so queued
 * callbacks can hold it weakly and notice when it is gone. Starting claims the devices and
 * schedules ticks on the frame queue; a tick builds one FrameContext, passes it to the outputs,
 * flushes their synchronizers, feeds the layers and moves the timeline on. Locks are taken in the
 * order deliveryMutex, tickMutex, mutex, and helpers ending in Locked expect mutex to be held
 * already.
 */
#include "platform/capture/capture_session.h"

#include <algorithm>
#include <map>
#include <set>
#include <typeinfo>

#include "platform/capture/data_output_synchronizer.h"
#include "platform/capture/device_discovery.h"
#include "platform/capture/preview_layer.h"
#include "platform/dispatch/clock.h"

namespace capture {

namespace {

// The format a preset picks on a device: its size, 8-bit video range, and a
// range that reaches 30 frames per second where there is one.
DeviceFormatRef formatForPreset(const CaptureDevice& device, SessionPreset preset) {
    Dimensions wanted;
    if (preset == SessionPreset::photo) {
        wanted = {4032, 3024};
    } else if (!presetDimensions(preset, wanted)) {
        return nullptr;
    }
    DeviceFormatRef fallback;
    for (const auto& f : device.formats()) {
        if (f->dimensions != wanted) continue;
        // The first format of the right size is kept in case none also has the wanted pixel format
        // and 30 frames per second. Null therefore means that no format has that size, or that the
        // preset has no size at all.
        if (!fallback) fallback = f;
        bool thirty = std::any_of(f->videoSupportedFrameRateRanges.begin(), f->videoSupportedFrameRateRanges.end(),
                                  [](const FrameRateRange& r) { return r.contains(30); });
        // Photo is the exception to video range: it looks for the full-range format.
        auto subtype = preset == SessionPreset::photo ? pix::PixelFormat::yuv420Full : pix::PixelFormat::yuv420Video;
        if (f->mediaSubType == subtype && thirty) return f;
    }
    return fallback;
}

bool isVideoDevice(const CaptureDevice& d) { return !d.hasMediaType(MediaType::audio); }

}  // namespace

// Shared state behind a Session. Timer and observer callbacks keep weak references to it, so a
// pending frame neither prolongs its life nor touches it after destruction.
struct Session::Core : std::enable_shared_from_this<Session::Core> {
    Session* owner = nullptr;
    bool multiCam = false;

    // Guards the configuration below: preset, inputs, outputs, connections, layers, hooks and
    // observers. It is not recursive, so code holding it must not call a method that takes it,
    // such as frameDuration() or notifyRunning().
    mutable std::mutex mutex;
    SessionPreset preset = SessionPreset::high;
    int configurationDepth = 0;
    std::vector<DeviceInputRef> inputs;
    std::vector<OutputRef> outputs;
    std::vector<ConnectionRef> connections;
    // Raw pointers: a layer has to be detached before it is destroyed.
    std::vector<PreviewLayer*> layers;
    std::function<bool(const DeviceInput&)> refuseInput;
    std::function<bool(const Output&)> refuseOutput;
    std::function<bool(const Connection&)> refuseConnection;
    std::map<int, std::function<void(bool)>> runningObservers;
    int nextObserver = 0;
    std::vector<dispatch::ObserverToken> pressureTokens;

    std::atomic<bool> running{false};
    std::atomic<bool> interrupted{false};
    std::atomic<InterruptionReason> interruptionReason{InterruptionReason::videoDeviceInUseByAnotherClient};
    // Names the current chain of scheduled frames. Raising it makes callbacks that are already
    // queued give up when they fire.
    std::atomic<int> generation{0};
    std::atomic<Session::FrameDelivery> delivery{Session::FrameDelivery::automatic};
    std::atomic<LateFramePolicy> lateFrames{LateFramePolicy::dropWhenBusy};
    std::shared_ptr<const FrameReplay> replay;  // under tickMutex

    // One frame at a time; stopping waits for a frame in progress (but not
    // for a pipelined frame's wait on the takers of the one before).
    std::mutex deliveryMutex;
    std::mutex tickMutex;
    pix::MediaTime nextTime;
    bool timeStarted = false;
    pix::MediaTime lastTime = pix::MediaTime::zero();
    std::uint64_t frameNumber = 0;
    // Due times of automatic frames: base + index x step, counted from the
    // last change of frame duration so they do not drift.
    double dueBase = 0, dueStep = 1.0 / 30, nextDue = 0;
    std::int64_t dueIndex = 0;

    // The first frame falls due one step after the start, hence index 1. Reading the frame
    // duration takes mutex, so the caller must not hold it.
    void startDue() {
        dueBase = dispatch::now();
        dueStep = frameDuration().seconds();
        dueIndex = 1;
        nextDue = dueBase + dueStep;
    }

    void advanceDue() {
        double step = frameDuration().seconds();
        // A new duration counts from the frame last due. With a due time of 100.2 s and the step
        // going from 0.1 to 0.05, the base becomes 100.2, the index 1 and the next due time
        // 100.25.
        if (step != dueStep) {
            dueBase = nextDue;
            dueStep = step;
            dueIndex = 0;
        }
        ++dueIndex;
        nextDue = dueBase + double(dueIndex) * dueStep;
        // Late frames are skipped rather than made in a burst.
        double now = dispatch::now();
        // Being less than a step late is tolerated and caught up. With a step of 0.1 and a next
        // due time of 100.2, a clock at 100.25 changes nothing, while one at 100.5 restarts the
        // count and gives 100.6.
        if (nextDue < now - dueStep) {
            dueBase = now;
            dueIndex = 1;
            nextDue = now + dueStep;
        }
    }

    dispatch::Queue frameQueue{"capture frame queue"};

    bool hasInputLocked(const DeviceInput* input) const {
        return std::any_of(inputs.begin(), inputs.end(), [&](const DeviceInputRef& i) { return i.get() == input; });
    }
    bool hasOutputLocked(const Output* output) const {
        return std::any_of(outputs.begin(), outputs.end(), [&](const OutputRef& o) { return o.get() == output; });
    }

    void addConnectionLocked(const ConnectionRef& c) {
        connections.push_back(c);
        // The connection reads the running state through this pointer into Core, so it must be
        // cleared before Core goes; dropConnectionLocked() and the Session destructor do that.
        c->setSessionRunningFlag(&running);
        if (c->output()) c->output()->addConnection(c);
    }

    // Undoes addConnectionLocked() and also unhooks a preview layer. Callers loop over a copy of
    // `connections`, because the erase shifts the elements and `c` must not refer to one of them.
    void dropConnectionLocked(const ConnectionRef& c) {
        c->setSessionRunningFlag(nullptr);
        if (c->output()) c->output()->removeConnection(c.get());
        if (c->videoPreviewLayer()) c->videoPreviewLayer()->setConnection(nullptr);
        connections.erase(std::remove(connections.begin(), connections.end(), c), connections.end());
    }

    // Each output takes one connection per media type it accepts, from the
    // first input port of that type; each preview layer the first camera.
    void connectImplicitlyLocked() {
        for (const auto& output : outputs) {
            for (MediaType type : {MediaType::video, MediaType::audio, MediaType::depthData}) {
                // Skipping outputs that already have a connection of the type makes it fine to run
                // this again after each added input, output or layer: only the gaps are filled.
                if (!output->acceptsMediaType(type) || output->connection(type)) continue;
                for (const auto& input : inputs) {
                    auto ports = input->ports(type);
                    if (ports.empty()) continue;
                    auto c = std::make_shared<Connection>(std::vector<InputPortRef>{ports.front()}, output.get());
                    c->setVideoOrientation(output->defaultVideoOrientation());
                    addConnectionLocked(c);
                    // One input is enough; with several of the same type, the one added first
                    // wins.
                    break;
                }
            }
        }
        for (PreviewLayer* layer : layers) {
            if (layer->connection()) continue;
            for (const auto& input : inputs) {
                auto ports = input->ports(MediaType::video);
                if (ports.empty()) continue;
                auto c = std::make_shared<Connection>(ports.front(), layer);
                addConnectionLocked(c);
                layer->setConnection(c);
                break;
            }
        }
    }

    void applyPresetLocked(const DeviceInput& input) {
        // With inputPriority the device keeps the format it was given, and microphones have no
        // preset format.
        if (preset == SessionPreset::inputPriority || !isVideoDevice(*input.device())) return;
        // If the device has no format of the preset's size, its active format stays as it is.
        if (auto f = formatForPreset(*input.device(), preset)) input.device()->setActiveFormatForSession(f);
    }

    void notifyRunning(bool value) {
        std::vector<std::function<void(bool)>> observers;
        {
            std::lock_guard lock(mutex);
            // The callbacks are copied so that they run without mutex held; an observer may then
            // register another one or drop its token, both of which take the lock.
            for (auto& [id, fn] : runningObservers) observers.push_back(fn);
        }
        for (auto& fn : observers) fn(value);
    }

    // One tick serves all cameras, so the slowest sets the pace: with one at 1/60 s and one at
    // 1/30 s the result is 1/30 s. Disabled connections and microphones do not count, and without
    // a camera the default is 1/30 s.
    pix::MediaTime frameDuration() {
        pix::MediaTime longest = pix::MediaTime::invalid();
        std::set<const CaptureDevice*> seen;
        std::lock_guard lock(mutex);
        for (const auto& c : connections) {
            auto device = c->sourceDevice();
            // The insert into `seen` comes last, so a disabled connection does not hide an enabled
            // one to the same device.
            if (!device || !c->isEnabled() || !isVideoDevice(*device) || !seen.insert(device.get()).second) continue;
            pix::MediaTime d = device->activeVideoMinFrameDuration();
            // An exposure longer than a frame holds the next frame back.
            pix::MediaTime exposure = device->exposureDuration();
            // A camera set to 1/30 s but exposing for 1/10 s counts as 1/10 s.
            if (exposure.isNumeric() && exposure > d) d = exposure;
            if (!longest.isNumeric() || d > longest) longest = d;
        }
        return longest.isNumeric() ? longest : pix::MediaTime::make(1, 30);
    }

    using Queues = std::vector<std::weak_ptr<dispatch::QueueCore>>;

    static void waitIdle(const Queues& queues) {
        for (const auto& q : queues) {
            // The main queue is left out: a caller on the main thread would be waiting for itself.
            if (!dispatch::isMainCore(q)) dispatch::waitIdle(q);
        }
    }

    // Makes one frame; false when the session is not making frames. With
    // `previous` (the queues still taking the frame before), the frame is
    // rendered first and handed over once they are done; the queues taking
    // this frame are left in `previous` for the next one to wait on.
    bool tick(bool waitForDelegates, Queues* previous = nullptr) {
        Queues queues;
        {
            // Held for the whole hand-over, including the stretch where tickMutex is let go, so
            // two callers cannot interleave their frames.
            std::lock_guard serial(deliveryMutex);
            std::unique_lock tickLock(tickMutex);
            // Checked under tickMutex: stopRunning() clears the flag and then takes the same
            // mutex, so after that no tick can get past this line.
            if (!running || interrupted) return false;
            std::vector<OutputRef> outs;
            std::vector<PreviewLayer*> previewLayers;
            {
                std::lock_guard lock(mutex);
                // Lists are copied so that mutex is free during delivery, when outputs and
                // frameDuration() need to take locks of their own.
                outs = outputs;
                previewLayers = layers;
            }
            pix::MediaTime duration = frameDuration();
            // Only the first frame reads the clock. Later times are the sum of frame durations, so
            // a tick that runs late leaves no gap in the timestamps.
            if (!timeStarted) {
                nextTime = pix::MediaTime::makeWithSeconds(dispatch::now(), 1000000000);
                timeStarted = true;
            }
            FrameContext context({nextTime, duration, frameNumber}, replay);
            if (previous && !previous->empty()) {
                // The context is the one used for delivery below, so pictures rendered here are
                // found in its cache instead of being made again.
                for (const auto& o : outs) o->prepareFrame(context);
                // Stopping need not wait for the takers of the frame before.
                tickLock.unlock();
                waitIdle(*previous);
                previous->clear();
                tickLock.lock();
                // The session may have been stopped or interrupted while tickMutex was free. The
                // prepared frame is then dropped, and neither the time nor the frame number moves.
                if (!running || interrupted) return false;
            }
            // A set, because several outputs can share one synchronizer, which must be flushed
            // once and only after all of them have delivered.
            std::set<DataOutputSynchronizer*> synchronizers;
            for (const auto& o : outs) {
                o->deliverFrame(context);
                for (auto& q : o->deliveryQueues()) queues.push_back(q);
                if (auto* s = o->synchronizer()) synchronizers.insert(s);
            }
            for (auto* s : synchronizers) {
                s->flush();
                // The synchronizer's own queue is waited on too, since it delivers separately from
                // the outputs.
                queues.push_back(s->deliveryQueue());
            }
            for (auto* layer : previewLayers) layer->deliverFrame(context);
            lastTime = nextTime;
            // The step is converted to nanoseconds to match the first timestamp: a duration of
            // 1/25 s adds 40000000.
            nextTime = nextTime + duration.convertScale(1000000000);
            ++frameNumber;
        }
        // Waiting happens outside the block above, after both locks are released, so delegates
        // still at work can call session methods that take tickMutex.
        if (!waitForDelegates) return true;
        if (previous) {
            *previous = std::move(queues);
        } else {
            waitIdle(queues);
        }
        return true;
    }

    // Queues a single frame, and the callback queues the next after its own tick, so there is one
    // pending frame per generation. An overdue time gives a delay of zero. Switching to another
    // delivery mode ends the chain at the first check.
    void schedule(int gen) {
        if (delivery != Session::FrameDelivery::automatic) return;
        double delay = std::max(0.0, nextDue - dispatch::now());
        frameQueue.asyncAfter(delay, [weak = weak_from_this(), gen] {
            auto core = weak.lock();
            if (!core || core->generation != gen || !core->running) return;
            // The result is ignored on purpose: an interrupted session makes no frame, but the
            // chain goes on and frames resume once the interruption ends.
            core->tick(core->lateFrames == LateFramePolicy::waitWhenBusy);
            core->advanceDue();
            core->schedule(gen);
        });
    }

    void post(const char* name, dispatch::UserInfo info = {}) {
        dispatch::NotificationCenter::defaultCenter().post(name, owner, std::move(info));
    }

    void interrupt(InterruptionReason reason) {
        // The reason is stored before the flag, so a thread that sees the session interrupted also
        // finds the matching reason.
        interruptionReason = reason;
        interrupted = true;
        post(kSessionWasInterruptedNotification, {{kSessionInterruptionReasonKey, reason}});
    }

    void endInterruption() {
        // The exchange lets just one caller post the notification, and none if there was no
        // interruption.
        if (!interrupted.exchange(false)) return;
        post(kSessionInterruptionEndedNotification);
    }

    void watchPressureLocked(const CaptureDeviceRef& device) {
        pressureTokens.push_back(device->observeSystemPressureState([weak = weak_from_this()](SystemPressureState state) {
            auto core = weak.lock();
            if (!core) return;
            if (state.level == SystemPressureLevel::shutdown) {
                // An interruption already in force keeps its own reason and is not announced a
                // second time.
                if (!core->interrupted) core->interrupt(InterruptionReason::videoDeviceNotAvailableDueToSystemPressure);
            } else if (core->interrupted &&
                       core->interruptionReason == InterruptionReason::videoDeviceNotAvailableDueToSystemPressure) {
                // Falling pressure ends only an interruption that pressure caused; one with
                // another reason stays.
                core->endInterruption();
            }
        }));
    }
};

namespace {

// What sessions made from now on refuse (tests whose session is made out of reach).
struct Refusals {
    std::mutex mutex;
    std::function<bool(const DeviceInput&)> input;
    std::function<bool(const Output&)> output;
    std::function<bool(const Connection&)> connection;
};

Refusals& newSessionRefusals() {
    static Refusals refusals;
    return refusals;
}

std::atomic<LateFramePolicy> newSessionLateFrames{LateFramePolicy::dropWhenBusy};

}  // namespace

Session::Session() : core_(std::make_shared<Core>()) {
    core_->owner = this;
    // The default policy is copied here as well; changing it later affects only sessions created
    // afterwards.
    core_->lateFrames = newSessionLateFrames.load();
    auto& refusals = newSessionRefusals();
    std::lock_guard lock(refusals.mutex);
    core_->refuseInput = refusals.input;
    core_->refuseOutput = refusals.output;
    core_->refuseConnection = refusals.connection;
}

void Session::setRefusalsForNewSessionsForTesting(std::function<bool(const DeviceInput&)> input,
                                                  std::function<bool(const Output&)> output,
                                                  std::function<bool(const Connection&)> connection) {
    auto& refusals = newSessionRefusals();
    std::lock_guard lock(refusals.mutex);
    refusals.input = std::move(input);
    refusals.output = std::move(output);
    refusals.connection = std::move(connection);
}

Session::~Session() {
    // Stopping comes first because it takes mutex itself, lets a running frame finish and still
    // needs the outputs attached to tell them.
    stopRunning();
    std::lock_guard lock(core_->mutex);
    for (const auto& c : core_->connections) {
        // Connections, outputs and layers can outlive the session, so their pointers back into it
        // are cleared one by one.
        c->setSessionRunningFlag(nullptr);
        if (c->output()) c->output()->removeConnection(c.get());
        if (c->videoPreviewLayer()) c->videoPreviewLayer()->setConnection(nullptr);
    }
    for (const auto& o : core_->outputs) o->attach(nullptr);
    for (auto* layer : core_->layers) {
        std::lock_guard l(layer->mutex_);
        layer->session_ = nullptr;
    }
    core_->pressureTokens.clear();
}

// --- Preset -----------------------------------------------------------------------

bool Session::canSetSessionPreset(SessionPreset preset) const {
    // A multi-camera session accepts no other preset, so each camera keeps its own format.
    if (isMultiCam()) return preset == SessionPreset::inputPriority;
    // These two are accepted without looking at the formats: inputPriority applies none, and photo
    // leaves a camera alone if it has no match.
    if (preset == SessionPreset::inputPriority || preset == SessionPreset::photo) return true;
    std::lock_guard lock(core_->mutex);
    for (const auto& input : core_->inputs) {
        if (isVideoDevice(*input->device()) && !formatForPreset(*input->device(), preset)) return false;
    }
    return true;
}

SessionPreset Session::sessionPreset() const {
    std::lock_guard lock(core_->mutex);
    return core_->preset;
}

bool Session::setSessionPreset(SessionPreset preset) {
    // The check takes mutex itself and so has to run before the lock below.
    if (!canSetSessionPreset(preset)) return false;
    std::lock_guard lock(core_->mutex);
    core_->preset = preset;
    for (const auto& input : core_->inputs) core_->applyPresetLocked(*input);
    return true;
}

// --- Configuration ------------------------------------------------------------------

void Session::beginConfiguration() {
    std::lock_guard lock(core_->mutex);
    ++core_->configurationDepth;
}

void Session::commitConfiguration() {
    std::lock_guard lock(core_->mutex);
    // Calls nest: after two begins and one commit the depth is 1 and the session still counts as
    // configuring. A commit without a begin is ignored.
    if (core_->configurationDepth > 0) --core_->configurationDepth;
}

bool Session::isConfiguring() const {
    std::lock_guard lock(core_->mutex);
    return core_->configurationDepth > 0;
}

bool Session::canAddInput(const DeviceInputRef& input) const {
    if (!input) return false;
    std::lock_guard lock(core_->mutex);
    if (core_->hasInputLocked(input.get())) return false;
    // The refusal hook runs with mutex held, so it must not call session methods that take it.
    if (core_->refuseInput && core_->refuseInput(*input)) return false;
    // Devices are claimed in the name of the Core, not the Session, so that is the pointer to
    // compare.
    const void* owner = input->device()->owningSession();
    if (owner && owner != core_.get()) return false;  // streaming into another session
    bool audio = input->device()->hasMediaType(MediaType::audio);
    for (const auto& other : core_->inputs) {
        // Compares devices rather than inputs: a second DeviceInput wrapping the same device is
        // refused too.
        if (other->device() == input->device()) return false;
        // A single-camera session takes one microphone and one other device: with a camera
        // present, a second camera is refused but a microphone still fits.
        if (!isMultiCam() && other->device()->hasMediaType(MediaType::audio) == audio) return false;
    }
    return true;
}

bool Session::addInput(const DeviceInputRef& input) {
    // Multi-camera sessions are turned away because this method connects implicitly; they use
    // addInputWithNoConnections() and addConnection().
    if (isMultiCam() || !canAddInput(input)) return false;
    std::lock_guard lock(core_->mutex);
    if (isVideoDevice(*input->device()) && core_->preset != SessionPreset::photo &&
        core_->preset != SessionPreset::inputPriority && !formatForPreset(*input->device(), core_->preset)) {
        core_->preset = SessionPreset::high;  // the new camera cannot do the preset
    }
    core_->inputs.push_back(input);
    // The preset has to be settled before this line, which picks the camera's format from it.
    core_->applyPresetLocked(*input);
    if (isVideoDevice(*input->device())) core_->watchPressureLocked(input->device());
    // While the session runs, startRunning() will not come round to claim this device, so it is
    // claimed here.
    if (core_->running) input->device()->claim(core_.get());
    core_->connectImplicitlyLocked();
    return true;
}

// Leaves the device's active format alone and makes no connections; the caller sets up both.
bool Session::addInputWithNoConnections(const DeviceInputRef& input) {
    if (!canAddInput(input)) return false;
    std::lock_guard lock(core_->mutex);
    core_->inputs.push_back(input);
    if (isVideoDevice(*input->device())) core_->watchPressureLocked(input->device());
    if (core_->running) input->device()->claim(core_.get());
    return true;
}

void Session::removeInput(const DeviceInputRef& input) {
    if (!input) return;
    // A frame in progress reads the input through its connections' ports:
    // it finishes before they go, and the next one finds them gone.
    std::lock_guard frame(core_->tickMutex);
    std::lock_guard lock(core_->mutex);
    if (!core_->hasInputLocked(input.get())) return;
    auto connections = core_->connections;
    for (const auto& c : connections) {
        // One port from this input is enough to drop a connection, even if its other ports belong
        // to inputs that stay.
        bool fromInput = std::any_of(c->inputPorts().begin(), c->inputPorts().end(),
                                     [&](const InputPortRef& p) { return p->input == input.get(); });
        if (fromInput) core_->dropConnectionLocked(c);
    }
    core_->inputs.erase(std::remove(core_->inputs.begin(), core_->inputs.end(), input), core_->inputs.end());
    input->device()->release(core_.get());
}

std::vector<DeviceInputRef> Session::inputs() const {
    std::lock_guard lock(core_->mutex);
    return core_->inputs;
}

bool Session::canAddOutput(const OutputRef& output) const {
    if (!output) return false;
    // An output belongs to one session at a time and must be removed from the old one first.
    if (output->session() && output->session() != this) return false;
    std::lock_guard lock(core_->mutex);
    if (core_->hasOutputLocked(output.get())) return false;
    if (core_->refuseOutput && core_->refuseOutput(*output)) return false;
    if (!isMultiCam()) {
        // One photo, movie-file and depth output per session.
        for (const auto& other : core_->outputs) {
            // Compares exact dynamic types, so two different kinds of output that are both unique
            // can sit side by side.
            if (typeid(*other) == typeid(*output) && output->uniquePerSession()) return false;
        }
    }
    // An output that takes depth but no video is refused as soon as one camera present cannot make
    // depth. With no camera yet it is accepted.
    if (output->acceptsMediaType(MediaType::depthData) && !output->acceptsMediaType(MediaType::video)) {
        for (const auto& input : core_->inputs) {
            if (isVideoDevice(*input->device()) && !input->device()->hasMediaType(MediaType::depthData)) return false;
        }
    }
    return true;
}

bool Session::addOutput(const OutputRef& output) {
    if (isMultiCam() || !canAddOutput(output)) return false;
    std::lock_guard lock(core_->mutex);
    core_->outputs.push_back(output);
    // The output learns its session before it gets connections or hears that the session has
    // started.
    output->attach(this);
    core_->connectImplicitlyLocked();
    // An output that joins a running session missed the call in startRunning(), so it is told
    // here.
    if (core_->running) output->sessionStarted();
    return true;
}

bool Session::addOutputWithNoConnections(const OutputRef& output) {
    if (!canAddOutput(output)) return false;
    std::lock_guard lock(core_->mutex);
    core_->outputs.push_back(output);
    output->attach(this);
    if (core_->running) output->sessionStarted();
    return true;
}

void Session::removeOutput(const OutputRef& output) {
    if (!output) return;
    std::lock_guard lock(core_->mutex);
    if (!core_->hasOutputLocked(output.get())) return;
    auto connections = core_->connections;
    for (const auto& c : connections) {
        // Connections go first, while the output is still attached and can take them off its own
        // list.
        if (c->output() == output.get()) core_->dropConnectionLocked(c);
    }
    core_->outputs.erase(std::remove(core_->outputs.begin(), core_->outputs.end(), output), core_->outputs.end());
    output->attach(nullptr);
    if (core_->running) output->sessionStopped();
}

std::vector<OutputRef> Session::outputs() const {
    std::lock_guard lock(core_->mutex);
    return core_->outputs;
}

bool Session::canAddConnection(const ConnectionRef& connection) const {
    if (!connection || connection->inputPorts().empty()) return false;
    std::lock_guard lock(core_->mutex);
    if (core_->refuseConnection && core_->refuseConnection(*connection)) return false;
    if (std::find(core_->connections.begin(), core_->connections.end(), connection) != core_->connections.end()) {
        return false;
    }
    for (const auto& port : connection->inputPorts()) {
        // Each port must come from an input already in this session, so inputs are added before
        // their connections.
        if (!port->input || !core_->hasInputLocked(port->input)) return false;
    }
    if (auto* output = connection->output()) {
        if (!core_->hasOutputLocked(output) || !output->acceptsMediaType(connection->mediaType())) return false;
        // The target must be free: an output holds one connection per media type and a layer holds
        // one in total.
        if (output->connection(connection->mediaType())) return false;
    } else if (auto* layer = connection->videoPreviewLayer()) {
        if (std::find(core_->layers.begin(), core_->layers.end(), layer) == core_->layers.end()) return false;
        if (layer->connection()) return false;
    } else {
        return false;
    }
    return true;
}

bool Session::addConnection(const ConnectionRef& connection) {
    if (!canAddConnection(connection)) return false;
    std::lock_guard lock(core_->mutex);
    // This overwrites any orientation set earlier, so callers choose their own after adding the
    // connection.
    if (auto* output = connection->output()) connection->setVideoOrientation(output->defaultVideoOrientation());
    core_->addConnectionLocked(connection);
    if (auto* layer = connection->videoPreviewLayer()) layer->setConnection(connection);
    return true;
}

void Session::removeConnection(const ConnectionRef& connection) {
    std::lock_guard lock(core_->mutex);
    if (std::find(core_->connections.begin(), core_->connections.end(), connection) == core_->connections.end()) return;
    core_->dropConnectionLocked(connection);
}

std::vector<ConnectionRef> Session::connections() const {
    std::lock_guard lock(core_->mutex);
    return core_->connections;
}

// --- Preview layers ---------------------------------------------------------------

void Session::attachPreviewLayer(PreviewLayer* layer, bool connect) {
    std::lock_guard lock(core_->mutex);
    // Attaching the same layer twice lists it once, so it does not get a frame twice in one tick.
    if (std::find(core_->layers.begin(), core_->layers.end(), layer) == core_->layers.end()) {
        core_->layers.push_back(layer);
    }
    // Fills gaps for the whole session, not just this layer: an unconnected output may also be
    // given a connection here.
    if (connect) core_->connectImplicitlyLocked();
}

void Session::detachPreviewLayer(PreviewLayer* layer) {
    std::lock_guard lock(core_->mutex);
    auto connections = core_->connections;
    for (const auto& c : connections) {
        if (c->videoPreviewLayer() == layer) core_->dropConnectionLocked(c);
    }
    core_->layers.erase(std::remove(core_->layers.begin(), core_->layers.end(), layer), core_->layers.end());
}

// Returns the active format's landscape size, or an empty size without a device or format;
// orientedDimensions() applies the turn.
Dimensions Session::videoDimensions(const Connection& connection, bool previewSized) const {
    auto device = connection.sourceDevice();
    if (!device) return {};
    auto format = device->activeFormat();
    if (!format) return {};
    Dimensions d = format->dimensions;
    if (previewSized) {
        // Fits the picture into 1920x1080 without enlarging it: 4032x3024 gives a scale of about
        // 0.357 and 1440x1080, while 1280x720 keeps its size. Clearing the lowest bit makes both
        // sides even.
        double scale = std::min({1.0, 1920.0 / d.width, 1080.0 / d.height});
        d = {static_cast<std::int32_t>(d.width * scale + 0.5) & ~1, static_cast<std::int32_t>(d.height * scale + 0.5) & ~1};
    }
    return d;
}

// --- Running ------------------------------------------------------------------------

void Session::startRunning() {
    std::vector<OutputRef> outs;
    bool inUse = false;
    {
        std::lock_guard lock(core_->mutex);
        if (core_->running) return;
        for (const auto& input : core_->inputs) {
            // A device held by another session does not stop the start: the session counts as
            // running but is interrupted below, so it makes no frames.
            if (!input->device()->claim(core_.get())) inUse = true;
        }
        outs = core_->outputs;
        core_->running = true;
        ++core_->generation;
    }
    // Outside the block above, because it reads the frame duration, which takes mutex.
    core_->startDue();
    for (const auto& o : outs) o->sessionStarted();
    core_->post(kSessionDidStartRunningNotification);
    core_->notifyRunning(true);
    if (inUse) core_->interrupt(InterruptionReason::videoDeviceInUseByAnotherClient);
    // Comes last, so automatic frames begin only after outputs have heard of the start and any
    // interruption is in place.
    core_->schedule(core_->generation);
}

void Session::stopRunning() {
    // The exchange makes repeated or simultaneous stops harmless: one caller does the work and the
    // others return.
    if (!core_->running.exchange(false)) return;
    // Retires callbacks already queued, which could otherwise carry on beside the new chain after
    // a quick restart.
    ++core_->generation;
    { std::lock_guard wait(core_->tickMutex); }  // a frame in progress finishes first
    std::vector<OutputRef> outs;
    {
        std::lock_guard lock(core_->mutex);
        for (const auto& input : core_->inputs) input->device()->release(core_.get());
        outs = core_->outputs;
    }
    // The interruption is cleared without an ended notification; the stop notification below is
    // the one observers get.
    core_->interrupted = false;
    for (const auto& o : outs) o->sessionStopped();
    core_->post(kSessionDidStopRunningNotification);
    core_->notifyRunning(false);
}

// Stays true during an interruption, so callers who want to know whether frames are coming must
// also ask isInterrupted().
bool Session::isRunning() const { return core_->running; }

bool Session::isInterrupted() const { return core_->interrupted; }

dispatch::ObserverToken Session::observeRunning(std::function<void(bool)> observer) {
    std::lock_guard lock(core_->mutex);
    int id = core_->nextObserver++;
    core_->runningObservers[id] = std::move(observer);
    // The token holds Core weakly, so it can be dropped after the session is gone. Ids count
    // upwards and are not reused, so a token removes just its own observer.
    return dispatch::ObserverToken([weak = std::weak_ptr<Core>(core_), id] {
        if (auto core = weak.lock()) {
            std::lock_guard l(core->mutex);
            core->runningObservers.erase(id);
        }
    });
}

void Session::setFrameDelivery(FrameDelivery delivery) {
    core_->delivery = delivery;
    if (delivery == FrameDelivery::automatic && core_->running) {
        core_->startDue();
        // The raised generation ends the old chain before the new one starts; without it,
        // switching to automatic twice would leave two chains making frames.
        core_->schedule(++core_->generation);
    } else {
        ++core_->generation;
    }
}

// Makes up to `count` frames and returns how many were made, which is fewer if the session stops
// or is interrupted on the way. Without waiting, the frames are handed over one after another.
int Session::deliverFrames(int count, bool waitForDelegates) {
    int made = 0;
    if (!waitForDelegates) {
        while (made < count && core_->tick(false)) ++made;
        return made;
    }
    // Pipelined: each frame renders while the takers still work on the one
    // before; the last is waited for before returning.
    Core::Queues taking;
    while (made < count && core_->tick(true, &taking)) ++made;
    // With a count of 3, the second and third ticks waited for the frame before them; this waits
    // for the third.
    Core::waitIdle(taking);
    return made;
}

void Session::setLateFramePolicy(LateFramePolicy policy) { core_->lateFrames = policy; }

void Session::setFrameReplay(std::shared_ptr<const FrameReplay> replay) {
    // tick() reads the replay under tickMutex, so the change falls between two frames. Frame
    // numbers carry on, so a new replay is first asked for the current number, not for zero.
    std::lock_guard lock(core_->tickMutex);
    core_->replay = std::move(replay);
}

LateFramePolicy Session::lateFramePolicy() const { return core_->lateFrames; }

void Session::setDefaultLateFramePolicy(LateFramePolicy policy) { newSessionLateFrames = policy; }

LateFramePolicy Session::defaultLateFramePolicy() { return newSessionLateFrames; }

// Time of the last delivered frame, or zero before the first. It waits for a frame in progress, so
// it must not be called from within an output's deliverFrame().
pix::MediaTime Session::currentTime() const {
    std::lock_guard lock(core_->tickMutex);
    return core_->lastTime;
}

std::uint64_t Session::framesDelivered() const {
    std::lock_guard lock(core_->tickMutex);
    return core_->frameNumber;
}

void Session::simulateRuntimeError(CaptureError error) {
    // Posted ahead of the stop, so the error is announced before the session's stop notification.
    core_->post(kSessionRuntimeErrorNotification, {{kSessionErrorKey, error}});
    stopRunning();  // a session that fails stops
}

void Session::simulateInterruption(InterruptionReason reason) {
    // Ignored when stopped, since the flag would otherwise still be set at the next start and hold
    // its frames back.
    if (!core_->running) return;
    core_->interrupt(reason);
}

void Session::simulateInterruptionEnded() { core_->endInterruption(); }

// Affects later checks only; inputs already added stay. An empty function lifts the refusal.
void Session::setInputRefusalForTesting(std::function<bool(const DeviceInput&)> refuse) {
    std::lock_guard lock(core_->mutex);
    core_->refuseInput = std::move(refuse);
}

void Session::setOutputRefusalForTesting(std::function<bool(const Output&)> refuse) {
    std::lock_guard lock(core_->mutex);
    core_->refuseOutput = std::move(refuse);
}

void Session::setConnectionRefusalForTesting(std::function<bool(const Connection&)> refuse) {
    std::lock_guard lock(core_->mutex);
    core_->refuseConnection = std::move(refuse);
}

// --- Multi-camera ----------------------------------------------------------------------

bool MultiCamSession::isMultiCamSupported() { return foundation::deviceProfile().supportsMultiCam; }

// Moves the session off the default preset to the only one that canSetSessionPreset() allows for
// it.
MultiCamSession::MultiCamSession() { setSessionPreset(SessionPreset::inputPriority); }

}  // namespace capture

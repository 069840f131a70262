/*
 * Models a capture device whose automatic modes respond to a scene. Settings live in State behind
 * mutex_. Each setter that returns an error refuses its change unless lockForConfiguration is in
 * force, and stores nothing on refusal. Getters for exposure, lens position and gains return held
 * values in the fixed modes and evaluate the scene anew in the continuous ones. Many methods build
 * on getters that take mutex_ themselves, so those values are gathered before the method's own
 * lock. Completions run later on a shared queue.
 */
#include "platform/capture/capture_device.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "platform/capture/device_discovery.h"
#include "platform/capture/white_balance.h"
#include "platform/foundation/device_profile.h"
#include "platform/dispatch/clock.h"
#include "platform/dispatch/queue.h"

namespace capture {

namespace {

// The luminance the meter aims for without bias; each EV of bias doubles or halves it.
constexpr double kMeterTarget = 0.18;
constexpr double kLongestAutoDuration = 1.0 / 30;  // auto exposure raises the ISO past this
// This longer ceiling comes into play only once the ISO has reached the format's maximum.
constexpr double kLongestAutoDurationLowLight = 0.25;

// Completions of device changes run here, off the caller's thread.
dispatch::Queue& deviceQueue() {
    // Allocated once and not destroyed, so a completion still waiting at program exit does not
    // meet a dead queue.
    static auto* queue = new dispatch::Queue("capture device queue");
    return *queue;
}

pix::MediaTime seconds(double s) { return pix::MediaTime::makeWithSeconds(s, 1000000000); }

CaptureError notLocked() {
    return {CaptureErrorCode::notLockedForConfiguration, "The device must be locked for configuration"};
}

CaptureError outOfRange(const std::string& what) { return {CaptureErrorCode::outOfRange, what + " is out of range"}; }

CaptureError unsupported(const std::string& what) { return {CaptureErrorCode::unsupported, what + " is not supported"}; }

// Frame duration of a format at 30 frames per second where it can, else at its first range's top rate.
pix::MediaTime defaultFrameDuration(const DeviceFormat& format) {
    // Every range is tried for 30 before the fallback, so a later range that holds it wins over
    // the first range's top rate. A format without ranges also gets 1/30.
    for (const auto& r : format.videoSupportedFrameRateRanges) {
        if (r.contains(30)) return pix::MediaTime::make(1, 30);
    }
    if (format.videoSupportedFrameRateRanges.empty()) return pix::MediaTime::make(1, 30);
    return format.videoSupportedFrameRateRanges.front().minFrameDuration();
}

bool durationAllowed(const DeviceFormat& format, pix::MediaTime duration) {
    // Durations are compared as rates. The small slack absorbs rounding: 0.033333333 s is a rate
    // of 30.0000003 and still passes a top rate of 30.
    double rate = 1.0 / duration.seconds();
    for (const auto& r : format.videoSupportedFrameRateRanges) {
        if (rate >= r.minFrameRate - 1e-6 && rate <= r.maxFrameRate + 1e-6) return true;
    }
    return false;
}

// No thermal state leads to the shutdown level, so that one is reached only through
// setSystemPressureStateForTesting.
SystemPressureLevel pressureForThermal(foundation::ThermalState thermal) {
    switch (thermal) {
    case foundation::ThermalState::nominal: return SystemPressureLevel::nominal;
    case foundation::ThermalState::fair: return SystemPressureLevel::fair;
    case foundation::ThermalState::serious: return SystemPressureLevel::serious;
    case foundation::ThermalState::critical: return SystemPressureLevel::critical;
    }
    return SystemPressureLevel::nominal;
}

// The system-pressure observers of one device.
struct PressureObservers {
    // Separate from the device's mutex_, because a token may need it after the device is gone.
    std::mutex mutex;
    std::map<int, std::function<void(SystemPressureState)>> entries;
    // Ids only grow and are not handed out again, so an old token cannot remove a later observer.
    int next = 0;
};

}  // namespace

// The device's mutex_ guards these fields; the observer list has its own mutex for its contents.
// The held values are what the fixed modes report, and the continuous modes compute theirs
// instead.
struct CaptureDevice::State {
    // A depth and not a flag: after two locks, changes stay allowed until the second unlock.
    int lockDepth = 0;
    LockCounters counters;
    // Above zero, that many further locks fail; below zero, every lock fails until this is set
    // again.
    int failingLocks = 0;
    CaptureError lockError;

    std::size_t activeFormat = 0;
    pix::MediaTime minFrameDuration, maxFrameDuration;
    // Empty when the active format offers no depth data.
    std::optional<DepthDataFormat> depthFormat;

    ExposureMode exposureMode = ExposureMode::continuousAutoExposure;
    Point exposurePoint{0.5, 0.5};
    pix::MediaTime heldDuration = pix::MediaTime::make(1, 60);
    float heldISO = 100;
    float bias = 0;

    FocusMode focusMode = FocusMode::continuousAutoFocus;
    Point focusPoint{0.5, 0.5};
    float heldLensPosition = 1;

    WhiteBalanceMode whiteBalanceMode = WhiteBalanceMode::continuousAutoWhiteBalance;
    WhiteBalanceGains heldGains;

    TorchMode torchMode = TorchMode::off;
    float torchLevel = 1;

    double zoom = 1;
    bool ramping = false;
    // A ramp is a formula over time, not a running task: currentZoom works out the factor from
    // these values whenever it is asked for.
    double rampFrom = 1, rampTarget = 1, rampRate = 0, rampStart = 0;

    bool monitoring = false;
    SystemPressureState pressure;
    // Shared with the observers' tokens, which may outlive the device (a
    // test's resetDevices, a session torn down late): a token removes its
    // entry only while the list still exists.
    std::shared_ptr<PressureObservers> pressureObservers = std::make_shared<PressureObservers>();

    // Used purely as an identity: it is compared and never dereferenced here.
    const void* session = nullptr;
};

CaptureDevice::CaptureDevice(DeviceDescription description)
    : description_(std::move(description)), state_(std::make_unique<State>()) {
    if (!description_.formats.empty()) {
        // An index past the end selects the last format: 9 in a list of four becomes 3.
        state_->activeFormat = std::min(description_.activeFormatIndex, description_.formats.size() - 1);
        const auto& f = *description_.formats[state_->activeFormat];
        // Equal minimum and maximum durations mean a fixed frame rate until a client sets them
        // apart.
        state_->minFrameDuration = state_->maxFrameDuration = defaultFrameDuration(f);
        if (!f.supportedDepthDataFormats.empty()) state_->depthFormat = f.supportedDepthDataFormats.front();
    }
    state_->pressure.level = pressureForThermal(foundation::deviceProfile().thermalState);
}

CaptureDevice::~CaptureDevice() = default;

bool CaptureDevice::hasMediaType(MediaType type) const {
    if (description_.deviceType == DeviceType::builtInMicrophone) return type == MediaType::audio;
    if (type == MediaType::video) return true;
    if (type == MediaType::depthData) {
        // One format with depth is enough, even when it is not the active one.
        return std::any_of(description_.formats.begin(), description_.formats.end(),
                           [](const auto& f) { return !f->supportedDepthDataFormats.empty(); });
    }
    return false;
}

std::vector<std::shared_ptr<CaptureDevice>> CaptureDevice::constituentDevices() const {
    std::vector<std::shared_ptr<CaptureDevice>> out;
    for (const auto& id : description_.constituentIDs) {
        // An id that finds no device is left out, so the result can be shorter than the list of
        // ids.
        if (auto d = deviceWithUniqueID(id)) out.push_back(d);
    }
    return out;
}

bool CaptureDevice::isConnected() const { return true; }

std::string CaptureDevice::text() const {
    return "<CaptureDevice " + description_.localizedName + " (" + name(description_.deviceType) + ", " +
           name(description_.position) + ")>";
}

// --- Configuration lock -----------------------------------------------------

std::optional<CaptureError> CaptureDevice::lockForConfiguration() {
    std::lock_guard lock(mutex_);
    if (state_->failingLocks != 0) {
        // Only a positive count runs down, so a negative one keeps failing. A failed lock returns
        // before lockDepth grows and therefore needs no unlock.
        if (state_->failingLocks > 0) --state_->failingLocks;
        ++state_->counters.failures;
        return state_->lockError;
    }
    ++state_->lockDepth;
    ++state_->counters.locks;
    return std::nullopt;
}

void CaptureDevice::unlockForConfiguration() {
    std::lock_guard lock(mutex_);
    // A surplus unlock is counted but does not push the depth below zero, where it would swallow
    // the next lock.
    if (state_->lockDepth == 0) {
        ++state_->counters.unbalancedUnlocks;
        return;
    }
    --state_->lockDepth;
    ++state_->counters.unlocks;
}

bool CaptureDevice::isLockedForConfiguration() const {
    std::lock_guard lock(mutex_);
    return state_->lockDepth > 0;
}

CaptureDevice::LockCounters CaptureDevice::lockCounters() const {
    std::lock_guard lock(mutex_);
    return state_->counters;
}

void CaptureDevice::failLocksForTesting(int count, CaptureError error) {
    std::lock_guard lock(mutex_);
    state_->failingLocks = count;
    state_->lockError = std::move(error);
}

void CaptureDevice::resetLockCountersForTesting() {
    std::lock_guard lock(mutex_);
    // lockDepth is left alone: a lock held across the reset is still in force and still needs its
    // unlock.
    state_->counters = {};
    state_->failingLocks = 0;
}

// The caller must already hold mutex_, since the depth is read and the refusal counted without
// taking it. Each setter calls this under the same lock as its change, so the configuration lock
// cannot be lost between the test and the write.
bool CaptureDevice::changeAllowed() const {
    if (state_->lockDepth > 0) return true;
    ++state_->counters.changesRefused;
    return false;
}

// --- Formats ------------------------------------------------------------------

DeviceFormatRef CaptureDevice::activeFormat() const {
    std::lock_guard lock(mutex_);
    if (description_.formats.empty()) return nullptr;
    return description_.formats[state_->activeFormat];
}

std::optional<CaptureError> CaptureDevice::setActiveFormat(const DeviceFormatRef& format) {
    std::lock_guard lock(mutex_);
    if (!changeAllowed()) return notLocked();
    // The match is by reference, so the caller has to pass an entry from this device's own list;
    // another object with the same properties is refused.
    auto it = std::find(description_.formats.begin(), description_.formats.end(), format);
    if (it == description_.formats.end()) return unsupported("A format of another device");
    state_->activeFormat = static_cast<std::size_t>(it - description_.formats.begin());
    // Durations, depth format and zoom limit belong to the old format, so they are renewed
    // together. A zoom of 10 becomes 5 if the new format stops at 5, and a lower zoom is kept.
    state_->minFrameDuration = state_->maxFrameDuration = defaultFrameDuration(*format);
    state_->depthFormat.reset();
    if (!format->supportedDepthDataFormats.empty()) state_->depthFormat = format->supportedDepthDataFormats.front();
    state_->zoom = std::min(state_->zoom, format->videoMaxZoomFactor);
    return std::nullopt;
}

// The session's way in: it needs no configuration lock, and a format the device does not have is
// ignored without an error.
void CaptureDevice::setActiveFormatForSession(const DeviceFormatRef& format) {
    std::lock_guard lock(mutex_);
    auto it = std::find(description_.formats.begin(), description_.formats.end(), format);
    if (it == description_.formats.end()) return;
    std::size_t index = static_cast<std::size_t>(it - description_.formats.begin());
    // Choosing the format already active must not reach the resets below, or frame durations set
    // by the client would be lost. setActiveFormat does reset them in that case.
    if (index == state_->activeFormat) return;
    state_->activeFormat = index;
    state_->minFrameDuration = state_->maxFrameDuration = defaultFrameDuration(*format);
    state_->depthFormat.reset();
    if (!format->supportedDepthDataFormats.empty()) state_->depthFormat = format->supportedDepthDataFormats.front();
    state_->zoom = std::min(state_->zoom, format->videoMaxZoomFactor);
}

pix::MediaTime CaptureDevice::activeVideoMinFrameDuration() const {
    std::lock_guard lock(mutex_);
    return state_->minFrameDuration;
}

pix::MediaTime CaptureDevice::activeVideoMaxFrameDuration() const {
    std::lock_guard lock(mutex_);
    return state_->maxFrameDuration;
}

std::optional<CaptureError> CaptureDevice::setActiveVideoMinFrameDuration(pix::MediaTime duration) {
    std::lock_guard lock(mutex_);
    if (!changeAllowed()) return notLocked();
    const auto& format = *description_.formats[state_->activeFormat];
    // A duration that is not a number is the way to ask for the format's default again.
    if (!duration.isNumeric()) {
        state_->minFrameDuration = defaultFrameDuration(format);
        return std::nullopt;
    }
    if (!durationAllowed(format, duration)) return outOfRange("The frame duration");
    state_->minFrameDuration = duration;
    // Raising the minimum past the maximum drags the maximum along: with both at 1/30, a new
    // minimum of 1/15 makes both 1/15.
    if (state_->maxFrameDuration < duration) state_->maxFrameDuration = duration;
    return std::nullopt;
}

std::optional<CaptureError> CaptureDevice::setActiveVideoMaxFrameDuration(pix::MediaTime duration) {
    std::lock_guard lock(mutex_);
    if (!changeAllowed()) return notLocked();
    const auto& format = *description_.formats[state_->activeFormat];
    if (!duration.isNumeric()) {
        state_->maxFrameDuration = defaultFrameDuration(format);
        return std::nullopt;
    }
    if (!durationAllowed(format, duration)) return outOfRange("The frame duration");
    state_->maxFrameDuration = duration;
    // The mirror of the minimum's rule: with both at 1/30, a new maximum of 1/60 pulls the minimum
    // down to 1/60.
    if (duration < state_->minFrameDuration) state_->minFrameDuration = duration;
    return std::nullopt;
}

std::optional<DepthDataFormat> CaptureDevice::activeDepthDataFormat() const {
    std::lock_guard lock(mutex_);
    return state_->depthFormat;
}

std::optional<CaptureError> CaptureDevice::setActiveDepthDataFormat(const DepthDataFormat& format) {
    std::lock_guard lock(mutex_);
    if (!changeAllowed()) return notLocked();
    const auto& list = description_.formats[state_->activeFormat]->supportedDepthDataFormats;
    for (const auto& f : list) {
        // Type and dimensions decide the match, and the list's own entry is stored rather than the
        // caller's.
        if (f.type == format.type && f.dimensions == format.dimensions) {
            state_->depthFormat = f;
            return std::nullopt;
        }
    }
    return unsupported("The depth data format");
}

// --- Automatic modes -------------------------------------------------------------

namespace {

struct Exposure {
    pix::MediaTime duration;
    float iso;
    double offset;  // EV above the meter's target
};

// `frameLimit`: the longest frame the device may take (its active maximum
// frame duration); in normal light the meter raises the ISO rather than
// expose past it, so a high frame rate keeps its frames.
Exposure autoExposure(const DeviceFormat& format, double luminance, float bias, double frameLimit) {
    // A bias of +1 raises the target from 0.18 to 0.36, and -1 lowers it to 0.09.
    double target = kMeterTarget * std::pow(2.0, bias);
    double wanted = luminance > 0 ? 2 * target / luminance : 1e9;  // iso x seconds
    double minT = format.minExposureDuration.seconds(), maxT = format.maxExposureDuration.seconds();
    // The shortest of the three limits wins, but never below the format's own minimum. At 60
    // frames per second the frame limit of 1/60 beats 1/30.
    double longest = std::max(minT, std::min({kLongestAutoDuration, maxT, frameLimit}));
    // The lowest ISO comes first and time does the work. With a wanted product of 2 and a minimum
    // ISO of 50 this gives 0.04 s; past a limit of 1/30 the time is cut to that and the ISO rises
    // to 60.
    double t = wanted / format.minISO, iso = format.minISO;
    // Too bright even for the shortest time: the ISO is already at its lowest, so the excess shows
    // up as a positive offset.
    if (t < minT) {
        t = minT;
    } else if (t > longest) {
        t = longest;
        iso = wanted / t;
        // With the ISO used up, time may grow again, now past the frame limit. A wanted 200 would
        // need ISO 6000 at 1/30 s; with a maximum of 2000 the time becomes 0.1 s, if the format
        // allows it.
        if (iso > format.maxISO) {
            iso = format.maxISO;
            t = std::min(wanted / iso, std::min(kLongestAutoDurationLowLight, maxT));
        }
    }
    // Near zero when the wanted product was reached. If 1000 is wanted and only ISO 2000 for 0.25
    // s is possible, the product is 500 and the offset -1 EV.
    double offset = std::log2(iso * t / wanted);
    return {seconds(t), float(iso), offset};
}

}  // namespace

// Counts the switch-over factors the zoom has reached. With factors 2 and 6, a zoom of 1.9 gives
// lens 0, exactly 2 gives lens 1 and 7 gives lens 2. The index is capped at the last lens, and the
// lens list must not be empty.
Lens CaptureDevice::currentLens() const {
    const double zoom = videoZoomFactor();
    const auto& lenses = description_.lenses;
    std::size_t i = 0;
    while (i < description_.switchOverZoomFactors.size() && zoom >= description_.switchOverZoomFactors[i]) ++i;
    return lenses[std::min(i, lenses.size() - 1)];
}

namespace {
// The rate is in doublings per second. From 1 to 8 at rate 1, the factor is 4 after two seconds
// and 8 from the third on. A ramp downwards divides instead, and the clamp returns the target
// itself, which lets callers test for arrival with plain equality.
double currentZoom(bool ramping, double from, double target, double rate, double start, double zoom) {
    if (!ramping) return zoom;
    double elapsed = std::max(0.0, dispatch::now() - start);
    double factor = std::pow(2.0, rate * elapsed);
    return target >= from ? std::min(target, from * factor) : std::max(target, from / factor);
}
}  // namespace

// Takes mutex_ itself, so the methods here call it before they lock.
double CaptureDevice::videoZoomFactor() const {
    std::lock_guard lock(mutex_);
    return currentZoom(state_->ramping, state_->rampFrom, state_->rampTarget, state_->rampRate, state_->rampStart,
                       state_->zoom);
}

CameraView CaptureDevice::frameView(double time, std::uint64_t frameNumber) const {
    CameraView view;
    double zoom = videoZoomFactor();
    {
        std::lock_guard lock(mutex_);
        // Settle a finished ramp.
        if (state_->ramping && zoom == state_->rampTarget) state_->ramping = false;
        // The zoom reached is written back because currentZoom returns the stored value once
        // ramping is off. Without this the picture would jump back to the factor at which the ramp
        // began.
        if (state_->ramping || zoom != state_->zoom) state_->zoom = zoom;
        std::size_t i = 0;
        while (i < description_.switchOverZoomFactors.size() && zoom >= description_.switchOverZoomFactors[i]) ++i;
        i = std::min(i, description_.lenses.size() - 1);
        view.lens = description_.lenses[i];
        // The lens gets only its own share of the zoom: with factors 2 and 6, a total of 3 is lens
        // 1 at 1.5.
        view.zoom = i == 0 ? zoom : zoom / description_.switchOverZoomFactors[i - 1];
    }
    view.time = time;
    view.frameNumber = frameNumber;
    view.held = scene::heldOrientation();
    view.heading = scene::heading();
    view.mirrored = false;
    // The getters from here on lock for themselves, which is why the block above has ended. Each
    // reads the state separately, so a change made in between can show in some of the values only.
    view.exposureDuration = exposureDuration().seconds();
    view.iso = iso();
    view.gains = deviceWhiteBalanceGains();
    view.lensPosition = lensPosition();
    view.torchLevel = isTorchActive() ? torchLevel() : 0;
    return view;
}

namespace {
// The view an automatic mode meters through: the device's lens and zoom, the
// torch as it is, at scene time 0 (the set barely moves).
CameraView meteringView(double zoom, const std::vector<Lens>& lenses, const std::vector<double>& switchOver,
                        float torch) {
    CameraView view;
    // The lens is chosen by the same rule as in frameView; the two have to change together, or the
    // meter would look through another lens than the frames.
    std::size_t i = 0;
    while (i < switchOver.size() && zoom >= switchOver[i]) ++i;
    i = std::min(i, lenses.size() - 1);
    view.lens = lenses[i];
    view.zoom = i == 0 ? zoom : zoom / switchOver[i - 1];
    view.held = scene::heldOrientation();  // the sensor sees the world as the phone is held
    view.heading = scene::heading();
    view.torchLevel = torch;
    return view;
}
}  // namespace

// --- Exposure ----------------------------------------------------------------------

bool CaptureDevice::isExposureModeSupported(ExposureMode mode) const {
    if (description_.formats.empty()) return false;
    if (mode == ExposureMode::custom) return description_.supportsCustomExposure;
    return true;
}

ExposureMode CaptureDevice::exposureMode() const {
    std::lock_guard lock(mutex_);
    return state_->exposureMode;
}

std::optional<CaptureError> CaptureDevice::setExposureMode(ExposureMode mode) {
    if (!isExposureModeSupported(mode)) return unsupported("The exposure mode");
    // Freeze what the automatic mode shows now when leaving it (or when a
    // one-shot exposure is asked for).
    auto duration = exposureDuration();
    float currentISO = iso();
    std::lock_guard lock(mutex_);
    if (!changeAllowed()) return notLocked();
    // The values were read before the mode changes, because exposureDuration and iso return the
    // held ones as soon as the mode is no longer continuous. A return to continuous stores
    // nothing, as it does not read them.
    if (mode == ExposureMode::locked || mode == ExposureMode::custom || mode == ExposureMode::autoExpose) {
        state_->heldDuration = duration;
        state_->heldISO = currentISO;
    }
    state_->exposureMode = mode;
    return std::nullopt;
}

bool CaptureDevice::isExposurePointOfInterestSupported() const { return !description_.formats.empty(); }

Point CaptureDevice::exposurePointOfInterest() const {
    std::lock_guard lock(mutex_);
    return state_->exposurePoint;
}

std::optional<CaptureError> CaptureDevice::setExposurePointOfInterest(Point point) {
    if (!isExposurePointOfInterestSupported()) return unsupported("The exposure point of interest");
    std::lock_guard lock(mutex_);
    if (!changeAllowed()) return notLocked();
    // A point outside the picture is moved to its edge rather than refused: (1.2, -0.1) becomes
    // (1, 0).
    state_->exposurePoint = {std::clamp(point.x, 0.0, 1.0), std::clamp(point.y, 0.0, 1.0)};
    return std::nullopt;
}

namespace {
Exposure meterExposure(const DeviceFormat& format, const std::vector<Lens>& lenses,
                         const std::vector<double>& switchOver, double zoom, Point point, float bias, float torch,
                         pix::MediaTime frameLimit) {
    CameraView view = meteringView(zoom, lenses, switchOver, torch);
    double luminance = meterLuminance(view, format.dimensions, point, 0.5);
    // Without a usable frame limit the usual 1/30 s ceiling stands in for it.
    return autoExposure(format, luminance, bias, frameLimit.isNumeric() ? frameLimit.seconds() : kLongestAutoDuration);
}
}  // namespace

pix::MediaTime CaptureDevice::exposureDuration() const {
    double zoom = videoZoomFactor();
    // The torch lights the scene the meter sees, so its current level is part of the result.
    float torch = isTorchActive() ? torchLevel() : 0;
    std::lock_guard lock(mutex_);
    if (description_.formats.empty()) return pix::MediaTime::invalid();
    // Continuous is the one mode that meters here; the one-shot mode returns what setExposureMode
    // froze.
    if (state_->exposureMode != ExposureMode::continuousAutoExposure) return state_->heldDuration;
    return meterExposure(*description_.formats[state_->activeFormat], description_.lenses,
                           description_.switchOverZoomFactors, zoom, state_->exposurePoint, state_->bias, torch,
                           state_->maxFrameDuration)
        .duration;
}

float CaptureDevice::iso() const {
    double zoom = videoZoomFactor();
    float torch = isTorchActive() ? torchLevel() : 0;
    std::lock_guard lock(mutex_);
    if (description_.formats.empty()) return 0;
    if (state_->exposureMode != ExposureMode::continuousAutoExposure) return state_->heldISO;
    return meterExposure(*description_.formats[state_->activeFormat], description_.lenses,
                           description_.switchOverZoomFactors, zoom, state_->exposurePoint, state_->bias, torch,
                           state_->maxFrameDuration)
        .iso;
}

float CaptureDevice::exposureTargetOffset() const {
    double zoom = videoZoomFactor();
    float torch = isTorchActive() ? torchLevel() : 0;
    std::lock_guard lock(mutex_);
    if (description_.formats.empty()) return 0;
    const auto& format = *description_.formats[state_->activeFormat];
    Exposure metered = meterExposure(format, description_.lenses, description_.switchOverZoomFactors, zoom,
                                       state_->exposurePoint, state_->bias, torch, state_->maxFrameDuration);
    if (state_->exposureMode == ExposureMode::continuousAutoExposure) return float(metered.offset);
    // Undoes the offset to get back the product the meter wanted, since the offset is the log of
    // actual over wanted.
    double wanted = metered.iso * metered.duration.seconds() / std::pow(2.0, metered.offset);
    // The held exposure is measured against that. ISO 200 for 1/50 s is 4; where 2 is wanted, the
    // offset is +1 EV.
    return float(std::log2(state_->heldISO * state_->heldDuration.seconds() / wanted));
}

// Meters whatever mode is in force, with the caller's bias in place of the stored one, and changes
// nothing. Duration and ISO come from a single run and so belong together, which two calls to
// exposureDuration and iso do not ensure.
std::pair<pix::MediaTime, float> CaptureDevice::meteredExposure(float bias) const {
    double zoom = videoZoomFactor();
    float torch = isTorchActive() ? torchLevel() : 0;
    std::lock_guard lock(mutex_);
    if (description_.formats.empty()) return {pix::MediaTime::invalid(), 0};
    Exposure e = meterExposure(*description_.formats[state_->activeFormat], description_.lenses,
                                 description_.switchOverZoomFactors, zoom, state_->exposurePoint, bias, torch,
                                 state_->maxFrameDuration);
    return {e.duration, e.iso};
}

std::optional<CaptureError> CaptureDevice::setExposureModeCustom(std::optional<pix::MediaTime> duration,
                                                                 std::optional<float> isoValue, SyncCompletion completion) {
    if (!isExposureModeSupported(ExposureMode::custom)) return unsupported("Custom exposure");
    // These fill in for an argument left out, so setting the ISO alone keeps the duration now in
    // use.
    auto currentDuration = exposureDuration();
    float currentISO = iso();
    pix::MediaTime syncTime;
    {
        std::lock_guard lock(mutex_);
        if (!changeAllowed()) return notLocked();
        const auto& format = *description_.formats[state_->activeFormat];
        pix::MediaTime d = duration.value_or(currentDuration);
        float i = isoValue.value_or(currentISO);
        if (!d.isNumeric() || d < format.minExposureDuration || d > format.maxExposureDuration) {
            return outOfRange("The exposure duration");
        }
        // Written as a negated range so that a NaN, which fails every comparison, is refused as
        // well. Both checks precede the first write, so a bad ISO leaves the duration untouched
        // too.
        if (!(i >= format.minISO && i <= format.maxISO)) return outOfRange("The ISO");
        state_->exposureMode = ExposureMode::custom;
        state_->heldDuration = d;
        state_->heldISO = i;
        // One minimum frame duration from now: about 33 ms later at 1/30 s.
        syncTime = seconds(dispatch::now()) + state_->minFrameDuration;
    }
    // Posted after the lock is released, so the completion does not run under mutex_ and can call
    // the device. It is not called when the change is refused.
    if (completion) deviceQueue().asyncAfter(0, [completion, syncTime] { completion(syncTime); });
    return std::nullopt;
}

float CaptureDevice::exposureTargetBias() const {
    std::lock_guard lock(mutex_);
    return state_->bias;
}

std::optional<CaptureError> CaptureDevice::setExposureTargetBias(float bias, SyncCompletion completion) {
    pix::MediaTime syncTime;
    {
        std::lock_guard lock(mutex_);
        if (!changeAllowed()) return notLocked();
        // Unlike a point of interest, a bias beyond the limits is refused and not clamped.
        if (!(bias >= minExposureTargetBias() && bias <= maxExposureTargetBias())) return outOfRange("The exposure bias");
        // Only continuous exposure follows the new bias, at its next metering. In the other modes
        // the held exposure stays, while exposureTargetOffset is measured from the shifted target.
        state_->bias = bias;
        syncTime = seconds(dispatch::now()) + state_->minFrameDuration;
    }
    if (completion) deviceQueue().asyncAfter(0, [completion, syncTime] { completion(syncTime); });
    return std::nullopt;
}

// --- Focus -----------------------------------------------------------------------------

bool CaptureDevice::isFocusModeSupported(FocusMode mode) const {
    if (description_.formats.empty()) return false;
    // Locking is possible without focus support too, since it merely keeps the lens where it is.
    return mode == FocusMode::locked || description_.supportsFocus;
}

FocusMode CaptureDevice::focusMode() const {
    std::lock_guard lock(mutex_);
    return state_->focusMode;
}

bool CaptureDevice::isFocusPointOfInterestSupported() const { return description_.supportsFocus && !description_.formats.empty(); }

Point CaptureDevice::focusPointOfInterest() const {
    std::lock_guard lock(mutex_);
    return state_->focusPoint;
}

std::optional<CaptureError> CaptureDevice::setFocusPointOfInterest(Point point) {
    if (!isFocusPointOfInterestSupported()) return unsupported("The focus point of interest");
    std::lock_guard lock(mutex_);
    if (!changeAllowed()) return notLocked();
    state_->focusPoint = {std::clamp(point.x, 0.0, 1.0), std::clamp(point.y, 0.0, 1.0)};
    return std::nullopt;
}

namespace {
float focusedLensPosition(const DeviceFormat& format, const std::vector<Lens>& lenses,
                          const std::vector<double>& switchOver, double zoom, Point point) {
    // The torch is passed as 0 because only the depth at the point is used, not the light.
    CameraView view = meteringView(zoom, lenses, switchOver, 0);
    return scene::lensPositionForDepth(depthAt(view, format.dimensions, point));
}
}  // namespace

float CaptureDevice::lensPosition() const {
    double zoom = videoZoomFactor();
    std::lock_guard lock(mutex_);
    if (description_.formats.empty()) return 0;
    // Without focus support the held position is the answer even in the continuous mode the device
    // starts in.
    if (state_->focusMode != FocusMode::continuousAutoFocus || !description_.supportsFocus) return state_->heldLensPosition;
    return focusedLensPosition(*description_.formats[state_->activeFormat], description_.lenses,
                               description_.switchOverZoomFactors, zoom, state_->focusPoint);
}

std::optional<CaptureError> CaptureDevice::setFocusMode(FocusMode mode) {
    if (!isFocusModeSupported(mode)) return unsupported("The focus mode");
    double zoom = videoZoomFactor();
    // Read while the old mode is still in force, so locking can keep the position that mode had
    // reached.
    float current = lensPosition();
    std::lock_guard lock(mutex_);
    if (!changeAllowed()) return notLocked();
    if (mode == FocusMode::autoFocus) {
        // One focusing run at the point of interest; the lens then stays.
        state_->heldLensPosition = focusedLensPosition(*description_.formats[state_->activeFormat],
                                                       description_.lenses, description_.switchOverZoomFactors, zoom,
                                                       state_->focusPoint);
    } else if (mode == FocusMode::locked) {
        state_->heldLensPosition = current;
    }
    state_->focusMode = mode;
    return std::nullopt;
}

bool CaptureDevice::isLockingFocusWithCustomLensPositionSupported() const {
    return description_.supportsCustomLensPosition && description_.supportsFocus && !description_.formats.empty();
}

std::optional<CaptureError> CaptureDevice::setFocusModeLocked(std::optional<float> position, SyncCompletion completion) {
    // Only a position of the caller's own needs this support; locking at the current one does not.
    if (position && !isLockingFocusWithCustomLensPositionSupported()) return unsupported("A custom lens position");
    float current = lensPosition();
    pix::MediaTime syncTime;
    {
        std::lock_guard lock(mutex_);
        if (!changeAllowed()) return notLocked();
        // The negated form refuses NaN as well as positions outside 0 to 1.
        if (position && !(*position >= 0 && *position <= 1)) return outOfRange("The lens position");
        state_->heldLensPosition = position.value_or(current);
        state_->focusMode = FocusMode::locked;
        syncTime = seconds(dispatch::now()) + state_->minFrameDuration;
    }
    if (completion) deviceQueue().asyncAfter(0, [completion, syncTime] { completion(syncTime); });
    return std::nullopt;
}

// --- White balance ---------------------------------------------------------------------

bool CaptureDevice::isWhiteBalanceModeSupported(WhiteBalanceMode) const { return !description_.formats.empty(); }

WhiteBalanceMode CaptureDevice::whiteBalanceMode() const {
    std::lock_guard lock(mutex_);
    return state_->whiteBalanceMode;
}

// The gains come from the scene's light alone, whatever mode is set. Each is brought into the
// device's range, so a computed 0.8 becomes 1. It reads only description_ and needs no lock.
WhiteBalanceGains CaptureDevice::grayWorldDeviceWhiteBalanceGains() const {
    auto g = gainsForTemperatureAndTint(scene::illuminant());
    float top = description_.maxWhiteBalanceGain;
    return {std::clamp(g.red, 1.0f, top), std::clamp(g.green, 1.0f, top), std::clamp(g.blue, 1.0f, top)};
}

WhiteBalanceGains CaptureDevice::deviceWhiteBalanceGains() const {
    {
        std::lock_guard lock(mutex_);
        if (state_->whiteBalanceMode != WhiteBalanceMode::continuousAutoWhiteBalance) return state_->heldGains;
    }
    return grayWorldDeviceWhiteBalanceGains();
}

std::optional<CaptureError> CaptureDevice::setWhiteBalanceMode(WhiteBalanceMode mode) {
    if (!isWhiteBalanceModeSupported(mode)) return unsupported("The white balance mode");
    WhiteBalanceGains current = deviceWhiteBalanceGains();
    WhiteBalanceGains automatic = grayWorldDeviceWhiteBalanceGains();
    std::lock_guard lock(mutex_);
    if (!changeAllowed()) return notLocked();
    // Locking keeps the gains now in use, while the one-shot mode takes the scene's own once and
    // holds them. Continuous stores nothing, because its gains are worked out on request.
    if (mode == WhiteBalanceMode::locked) state_->heldGains = current;
    if (mode == WhiteBalanceMode::autoWhiteBalance) state_->heldGains = automatic;
    state_->whiteBalanceMode = mode;
    return std::nullopt;
}

bool CaptureDevice::isLockingWhiteBalanceWithCustomDeviceGainsSupported() const { return !description_.formats.empty(); }

std::optional<CaptureError> CaptureDevice::setWhiteBalanceModeLocked(std::optional<WhiteBalanceGains> gains,
                                                                     SyncCompletion completion) {
    WhiteBalanceGains current = deviceWhiteBalanceGains();
    pix::MediaTime syncTime;
    {
        std::lock_guard lock(mutex_);
        if (!changeAllowed()) return notLocked();
        WhiteBalanceGains g = gains.value_or(current);
        float top = description_.maxWhiteBalanceGain;
        for (float v : {g.red, g.green, g.blue}) {
            // One gain out of range, or a NaN, refuses the whole set; nothing is clamped as it is
            // in grayWorldDeviceWhiteBalanceGains.
            if (!(v >= 1.0f && v <= top)) return outOfRange("A white balance gain");
        }
        state_->heldGains = g;
        state_->whiteBalanceMode = WhiteBalanceMode::locked;
        syncTime = seconds(dispatch::now()) + state_->minFrameDuration;
    }
    if (completion) deviceQueue().asyncAfter(0, [completion, syncTime] { completion(syncTime); });
    return std::nullopt;
}

TemperatureAndTint CaptureDevice::temperatureAndTintValues(WhiteBalanceGains gains) const {
    return temperatureAndTintForGains(gains);
}

WhiteBalanceGains CaptureDevice::deviceWhiteBalanceGains(TemperatureAndTint values) const {
    // The result is not limited to the device's range here, so a caller must do that before
    // passing it to setWhiteBalanceModeLocked, which refuses gains outside it.
    return gainsForTemperatureAndTint(values);
}

// --- Torch -----------------------------------------------------------------------------

float CaptureDevice::maxAvailableTorchLevel() const {
    std::lock_guard lock(mutex_);
    if (!description_.hasTorch) return 0;
    // The ceiling is worked out from the pressure at each call, so it drops and recovers without a
    // setter being called.
    switch (state_->pressure.level) {
    case SystemPressureLevel::nominal:
    case SystemPressureLevel::fair: return 1.0f;
    case SystemPressureLevel::serious: return 0.5f;
    case SystemPressureLevel::critical:
    case SystemPressureLevel::shutdown: return 0;
    }
    return 1.0f;
}

bool CaptureDevice::isTorchAvailable() const { return maxAvailableTorchLevel() > 0; }

bool CaptureDevice::isTorchModeSupported(TorchMode) const { return description_.hasTorch; }

TorchMode CaptureDevice::torchMode() const {
    std::lock_guard lock(mutex_);
    return state_->torchMode;
}

bool CaptureDevice::isTorchActive() const {
    TorchMode mode;
    {
        // The lock ends with this block, because isTorchAvailable takes it again.
        std::lock_guard lock(mutex_);
        mode = state_->torchMode;
    }
    // The mode alone does not light the torch. On a device under critical pressure the mode stays
    // on while the torch is inactive, and it lights again once the pressure falls.
    if (mode == TorchMode::on) return isTorchAvailable();
    // Automatic: the torch lights a dim set.
    if (mode == TorchMode::automatic) return isTorchAvailable() && scene::lightLevel() < 0.25;
    return false;
}

float CaptureDevice::torchLevel() const {
    if (!isTorchActive()) return 0;
    std::lock_guard lock(mutex_);
    return state_->torchLevel;
}

std::optional<CaptureError> CaptureDevice::setTorchMode(TorchMode mode) {
    if (!isTorchModeSupported(mode)) return unsupported("The torch mode");
    float top = maxAvailableTorchLevel();
    std::lock_guard lock(mutex_);
    if (!changeAllowed()) return notLocked();
    // Off is accepted at any pressure, so a hot device can still be told to stop.
    if (mode != TorchMode::off && top <= 0) return unsupported("The torch while the device is hot");
    state_->torchMode = mode;
    // Automatic keeps the level set earlier, which is 1 on a new device.
    if (mode == TorchMode::on) state_->torchLevel = top;
    return std::nullopt;
}

std::optional<CaptureError> CaptureDevice::setTorchModeOn(float level) {
    if (!description_.hasTorch) return unsupported("The torch");
    float top = maxAvailableTorchLevel();
    std::lock_guard lock(mutex_);
    if (!changeAllowed()) return notLocked();
    // Level 0 is refused, as turning off is the job of setTorchMode. Under serious pressure the
    // ceiling is 0.5, so 0.6 is refused although it lies within 0 to 1.
    if (!(level > 0 && level <= 1) || level > top) return outOfRange("The torch level");
    state_->torchMode = TorchMode::on;
    state_->torchLevel = level;
    return std::nullopt;
}

// --- Zoom ------------------------------------------------------------------------------

double CaptureDevice::maxAvailableVideoZoomFactor() const {
    std::lock_guard lock(mutex_);
    if (description_.formats.empty()) return 1;
    return description_.formats[state_->activeFormat]->videoMaxZoomFactor;
}

std::optional<CaptureError> CaptureDevice::setVideoZoomFactor(double factor) {
    double top = maxAvailableVideoZoomFactor();
    std::lock_guard lock(mutex_);
    if (!changeAllowed()) return notLocked();
    if (!(factor >= 1 && factor <= top)) return outOfRange("The zoom factor");
    // A ramp left running would go on deciding the result of videoZoomFactor and hide the new
    // factor.
    state_->ramping = false;
    state_->zoom = factor;
    return std::nullopt;
}

std::optional<CaptureError> CaptureDevice::rampToVideoZoomFactor(double factor, float rate) {
    double top = maxAvailableVideoZoomFactor();
    // Taken from a ramp that may still be running, so a new ramp carries on from the factor now
    // shown instead of jumping.
    double current = videoZoomFactor();
    std::lock_guard lock(mutex_);
    if (!changeAllowed()) return notLocked();
    if (!(factor >= 1 && factor <= top)) return outOfRange("The zoom factor");
    // A rate of 0 would never arrive, and a negative one would move away from the target.
    if (!(rate > 0)) return outOfRange("The zoom rate");
    state_->zoom = current;
    state_->ramping = true;
    state_->rampFrom = current;
    state_->rampTarget = factor;
    state_->rampRate = rate;
    state_->rampStart = dispatch::now();
    return std::nullopt;
}

std::optional<CaptureError> CaptureDevice::cancelVideoZoomRamp() {
    double current = videoZoomFactor();
    std::lock_guard lock(mutex_);
    if (!changeAllowed()) return notLocked();
    // Keeps the factor reached so far; clearing the flag alone would bring back the one stored
    // when the ramp began.
    state_->zoom = current;
    state_->ramping = false;
    return std::nullopt;
}

bool CaptureDevice::isRampingVideoZoom() const {
    double current = videoZoomFactor();
    std::lock_guard lock(mutex_);
    // The flag can outlast the ramp, since frameView is what clears it on arrival. Comparing with
    // the target gives the right answer even if no frame has been asked for.
    return state_->ramping && current != state_->rampTarget;
}

// --- Subject area and system pressure --------------------------------------------------

bool CaptureDevice::isSubjectAreaChangeMonitoringEnabled() const {
    std::lock_guard lock(mutex_);
    return state_->monitoring;
}

std::optional<CaptureError> CaptureDevice::setSubjectAreaChangeMonitoringEnabled(bool enabled) {
    std::lock_guard lock(mutex_);
    if (!changeAllowed()) return notLocked();
    state_->monitoring = enabled;
    return std::nullopt;
}

void CaptureDevice::simulateSubjectAreaChange() {
    if (!isSubjectAreaChangeMonitoringEnabled()) return;
    // No lock is held at this point, so an observer can call back into the device.
    dispatch::NotificationCenter::defaultCenter().post(kSubjectAreaDidChangeNotification, this);
}

SystemPressureState CaptureDevice::systemPressureState() const {
    std::lock_guard lock(mutex_);
    return state_->pressure;
}

dispatch::ObserverToken CaptureDevice::observeSystemPressureState(std::function<void(SystemPressureState)> observer) {
    std::shared_ptr<PressureObservers> list;
    {
        std::lock_guard lock(mutex_);
        list = state_->pressureObservers;
    }
    // The device's mutex_ has been released by now. The two mutexes are not held together in this
    // code, so they cannot block each other. The new observer is not told the present state, only
    // later changes.
    std::lock_guard lock(list->mutex);
    int id = list->next++;
    list->entries[id] = std::move(observer);
    return dispatch::ObserverToken([weak = std::weak_ptr<PressureObservers>(list), id] {
        auto alive = weak.lock();
        if (!alive) return;
        std::lock_guard l(alive->mutex);
        alive->entries.erase(id);
    });
}

void CaptureDevice::setSystemPressureStateForTesting(SystemPressureState pressure) {
    std::shared_ptr<PressureObservers> list;
    {
        std::lock_guard lock(mutex_);
        state_->pressure = pressure;
        list = state_->pressureObservers;
    }
    std::vector<std::function<void(SystemPressureState)>> observers;
    {
        std::lock_guard lock(list->mutex);
        // Copies are called after the unlock, so an observer can add or remove observers itself.
        // One removed after this copy may still get this call.
        for (auto& [id, fn] : list->entries) observers.push_back(fn);
    }
    for (auto& fn : observers) fn(pressure);
}

const void* CaptureDevice::owningSession() const {
    std::lock_guard lock(mutex_);
    return state_->session;
}

bool CaptureDevice::claim(const void* session) {
    std::lock_guard lock(mutex_);
    // The session that holds the device may claim it again. Claims are not counted, so a single
    // release frees it.
    if (state_->session && state_->session != session) return false;
    state_->session = session;
    return true;
}

void CaptureDevice::release(const void* session) {
    std::lock_guard lock(mutex_);
    // A release by a session that is not the owner does nothing, so it cannot take the device from
    // another one.
    if (state_->session == session) state_->session = nullptr;
}

}  // namespace capture

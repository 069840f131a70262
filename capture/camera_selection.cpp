// Switching cameras, photo dimensions, the video preset, Live Photo mode and
// quality prioritisation on a running session.
#include "app/core/default_settings.h"
#include "app/core/main_settings.h"
#include "capture/quorin_camera_feed_manager.h"
#include "platform/capture/device_discovery.h"

namespace quorin {

namespace {

// Compares the stored name with capture::name of each enum value from 0 through inputPriority and
// returns the first match. A name that matches none of them falls back to photo. The loop relies
// on inputPriority having the highest value: a preset numbered after it would not be found here.
capture::SessionPreset selectedSessionPreset() {
    const auto wanted = MainSettings::runTimeValues.sessionPreset.get();
    for (int i = 0; i <= static_cast<int>(capture::SessionPreset::inputPriority); ++i) {
        auto preset = static_cast<capture::SessionPreset>(i);
        if (capture::name(preset) == wanted) return preset;
    }
    return capture::SessionPreset::photo;
}

// Posts the answer to the main queue, so code on the session queue does not run the caller's block
// itself. An empty completion is dropped.
void onMain(std::function<void(bool)> completion, bool value) {
    if (completion) dispatch::Queue::main().async([completion = std::move(completion), value] { completion(value); });
}

}  // namespace

// Callers run this before they queue the reconfiguration, so the getters below return null while
// it is pending, not a format of the camera or preset being left.
void QuorinCameraFeedManager::clearVideoFormats() {
    std::lock_guard lock(mutex_);
    tenBitFormat_ = nullptr;
    proResFormat_ = nullptr;
}

// Null after clearVideoFormats, and stays so until refreshVideoFormatSupport has found a variant
// of the active format.
capture::DeviceFormatRef QuorinCameraFeedManager::selectedMovieMode10BitDeviceFormat() const {
    std::lock_guard lock(mutex_);
    return tenBitFormat_;
}

capture::DeviceFormatRef QuorinCameraFeedManager::selectedMovieMode10BitDeviceFormatProRes() const {
    std::lock_guard lock(mutex_);
    return proResFormat_;
}

// Depends on the device's active format, so it has to run after the input or the preset has
// changed. The lookups are done before the lock is taken; mutex_ covers just the two assignments.
void QuorinCameraFeedManager::refreshVideoFormatSupport(const capture::CaptureDevice& device) {
    auto active = device.activeFormat();
    auto tenBit = tenBitVariantOfFormat(active);
    auto proRes = proResVariantOfFormat(active);
    {
        std::lock_guard lock(mutex_);
        tenBitFormat_ = tenBit;
        proResFormat_ = proRes;
    }
    if (tenBit) MainSettings::runTimeValues.isHDRSupported = true;
    if (proRes) MainSettings::runTimeValues.isProResSupported = true;
    // The toggles exist in video mode only; ProRes only while it is chosen.
    // The toggle's setting follows what was found before the screen shows or
    // hides it. The reports hold the delegate, not the manager, which may be
    // gone by the time they run.
    auto report = [target = delegate()](bool found, bool proResToggle) {
        dispatch::Queue::main().async([target, found, proResToggle] {
            auto& settings = MainSettings::defaultSettings;
            // Read when the block runs, not when it was posted, so a mode change made in between
            // drops the report.
            if (!target || settings.quorinModeTag.get() != 5) return;
            if (!proResToggle) {
                settings.isHDRVideoEnable = found;
                target->didFindHDRVideoFormat(found);
            } else if (settings.isProResSelected) {
                settings.isProResVideoEnable = found;
                target->didFindProResFormat(found);
            }
        });
    };
    // Sent with false as well, so that a camera without the variant switches the setting off and
    // tells the delegate.
    report(tenBit != nullptr, false);
    report(proRes != nullptr, true);
}

// Clears the old variants on the calling thread and leaves the session work to the session queue.
// The completion arrives on the main queue.
void QuorinCameraFeedManager::selectCamera(capture::DeviceType type, capture::DevicePosition position,
                                           std::function<void(bool)> completion) {
    clearVideoFormats();
    sessionQueue_.async([this, type, position, completion = std::move(completion)] {
        replaceVideoInput(type, position, completion);
    });
}

// Makes the device and its input before it touches the session, so a failure in either leaves the
// running camera as it was. From then on the session is rebuilt around the new input, or around
// the previous one if the new one is refused.
void QuorinCameraFeedManager::replaceVideoInput(capture::DeviceType type, capture::DevicePosition position,
                                                const std::function<void(bool)>& completion) {
    auto previous = videoDeviceInput();
    if (!previous) {
        report(QuorinErrorType::defaultVideoDeviceisUnavailable);
        return;
    }
    auto device = capture::defaultDevice(type, capture::MediaType::video, position);
    if (!device) {
        report(QuorinErrorType::couldntCreateVideoDeviceInput);
        return onMain(completion, false);
    }
    auto input = capture::DeviceInput::create(device);
    if (!input) {
        report(QuorinErrorType::couldntCreateVideoDeviceInput, input.error());
        return onMain(completion, false);
    }
    // The camera changes: the frames of the next one (or of the previous one
    // come back) answer no filtered still asked for of this one.
    endFilteredDepthStill();
    auto& session = *session_;
    // Each path after this has to reach commitConfiguration, the failing one for the video data
    // output included.
    session.beginConfiguration();
    // Both outputs come off with the old camera. The video output is added again below, the depth
    // output just for the modes that use it.
    session.removeOutput(videoDataOutput_);
    session.removeOutput(depthDataOutput_);
    depthVisualizationEnabled_ = false;
    {
        std::lock_guard lock(mutex_);
        // The delegate is cleared before the reference is dropped, so a synchronizer that
        // something else still holds no longer has this manager to call.
        if (_outputSynchronizer) _outputSynchronizer->setDelegate(nullptr, nullptr);
        _outputSynchronizer = nullptr;
    }
    // The old camera leaves and the preset is set before canAddInput is asked, so the answer is
    // for the session as the new camera would find it.
    session.removeInput(previous);
    session.setSessionPreset(selectedSessionPreset());
    bool switched = false;
    if (session.canAddInput(*input)) {
        session.addInput(*input);
        // The lock covers the new value of videoDeviceInput_, which other queues may be reading.
        std::lock_guard lock(mutex_);
        videoDeviceInput_ = *input;
        switched = true;
    } else {
        // A camera the session refuses is a failed switch: the previous one comes back.
        session.addInput(previous);
        report(QuorinErrorType::couldntaddvideodeviceinputtothesession);
    }
    // Read again on purpose: this is the new camera after a switch and the previous one after a
    // refusal. The steps below are needed for both, since the outputs were taken off either way.
    auto& camera = *videoDeviceInput()->device();
    auto& photo = *photoOutput_;
    // What the photo output supports depends on the camera in the session, so Live Photo and depth
    // delivery are decided again after the input is in place.
    photo.setLivePhotoCaptureEnabled(photo.isLivePhotoCaptureSupported());
    if (photo.isDepthDataDeliverySupported()) photo.setDepthDataDeliveryEnabled(true);
    if (!session.canAddOutput(videoDataOutput_)) {
        report(QuorinErrorType::couldnotaddvideodataoutputtothesession);
        setupResult_ = SessionSetupResult::configurationFailed;
        session.commitConfiguration();
        return;
    }
    session.addOutput(videoDataOutput_);
    videoDataOutput_->setPixelFormat(pix::PixelFormat::bgra32);
    videoDataOutput_->setSampleBufferDelegate(this, &dataOutputQueue_);
    // Removing the output dropped its connections, so the orientation has to be set again on the
    // new one, once the output is back in the session.
    if (auto connections = videoDataOutput_->connections(); !connections.empty())
        connections.front()->setVideoOrientation(capture::VideoOrientation::portrait);
    const auto tag = MainSettings::defaultSettings.quorinModeTag.get();
    // In modes with another tag the depth output removed above stays out.
    if (tag == 3 || tag == 10) addDepthOutput();
    refreshVideoFormatSupport(camera);
    applyProRAW(camera, false);
    applyDepthOptions();
    session.commitConfiguration();
    // After a refused switch the camera is the same as before, so there is nothing new to observe.
    if (switched) observeCamera(videoDeviceInput()->device());
    onMain(completion, switched);
}

// Session and camera are checked on the calling thread, and the block keeps the input seen there.
// The larger dimensions are applied just when ProRAW is enabled on the output and the 48 MP
// setting is on.
void QuorinCameraFeedManager::updateMaxPhotoDimensions() {
    auto input = videoDeviceInput();
    if (!session_->isRunning() || !input) return;
    sessionQueue_.async([this, input] {
        session_->beginConfiguration();
        if (photoOutput_->isAppleProRAWEnabled() && MainSettings::defaultSettings.isApplePRoRawSupport48mpEnabled)
            applyMaxPhotoDimensions(*input->device());
        // Stored whether or not the dimensions were applied.
        MainSettings::defaultSettings.isApplePRoRawSupported = photoOutput_->isAppleProRAWSupported();
        saveSettings();
        session_->commitConfiguration();
    });
}

// The completion is not posted to the main queue: it runs on the calling thread when the session
// is stopped or has no camera, and on the session queue otherwise. A caller that updates the
// screen has to switch queues itself.
void QuorinCameraFeedManager::applyVideoPreset(capture::SessionPreset preset, std::function<void(bool)> completion) {
    if (!session_->isRunning() || !videoDeviceInput()) {
        if (completion) completion(false);
        return;
    }
    clearVideoFormats();
    sessionQueue_.async([this, preset, completion = std::move(completion)] {
        // The session is configured for another mode: a filtered still asked
        // for in the one before is not coming.
        endFilteredDepthStill();
        if (!session_->canSetSessionPreset(preset)) {
            // False therefore does not mean an unchanged session: it now runs at the high preset.
            session_->setSessionPreset(capture::SessionPreset::high);
            report(QuorinErrorType::selectedpresetnotsupportedswitchingtoHighpreset);
            if (completion) completion(false);
            return;
        }
        session_->beginConfiguration();
        session_->setSessionPreset(preset);
        session_->commitConfiguration();
        if (videoDeviceInput() && completion) completion(true);
    });
}

void QuorinCameraFeedManager::setLivePhotoMode(LivePhotoMode mode) {
    // Written on the session queue, in order with the other session work queued there.
    sessionQueue_.async([this, mode] { livePhotoMode_ = mode; });
}

void QuorinCameraFeedManager::setPhotoQualityPrioritization(int index) {
    sessionQueue_.async([this, index] {
        session_->beginConfiguration();
        // The enum values start one higher than the index: index 0 gives value 1, index 2 gives
        // value 3. An index outside 0 to 2 keeps the current mode, which is then applied again.
        if (index >= 0 && index <= 2) qualityMode_ = static_cast<capture::QualityPrioritization>(index + 1);
        photoOutput_->setMaxPhotoQualityPrioritization(qualityMode_);
        session_->commitConfiguration();
    });
}

}  // namespace quorin

/*
 * Builds and controls the capture session behind the camera screen: it picks a camera, adds the
 * input and outputs inside one configuration block, and later starts, stops and rewires the
 * session. Set-up records a failure in setupResult_, which start and stop read before they act.
 * Start, stop, microphone and stabilisation changes follow one another on the session queue in the
 * order asked. Fields under mutex_ are copied out, and the lock is let go before the session or
 * the delegate is called. The settings' mode tag decides the preset, the depth options and whether
 * sound is synchronised with depth.
 */
#include "capture/quorin_camera_feed_manager.h"

#include "app/core/default_settings.h"
#include "app/core/main_settings.h"
#include "capture/saliency_analysis.h"
#include "capture/photo_capture_request.h"
#include "capture/system_version.h"
#include "platform/capture/device_discovery.h"
#include "platform/foundation/console.h"

namespace quorin {

namespace {

using capture::DevicePosition;
using capture::DeviceType;
using capture::MediaType;
using capture::SessionPreset;

template <class List, class Text>
std::string listText(const List& items, Text text) {
    std::string out = "[";
    for (std::size_t i = 0; i < items.size(); ++i) out += (i ? ", " : "") + text(items[i]);
    return out + "]";
}

std::string inputsText(const capture::Session& session) {
    return listText(session.inputs(), [](const auto& input) { return input->text(); });
}

std::string outputsText(const capture::Session& session) {
    return listText(session.outputs(), [](const auto& output) { return output->text(); });
}

// With isCameraManual set, the answer is the back wide-angle camera or null, with no fallback.
// Otherwise the first back camera found in the order triple, dual, dual wide, wide is taken, and
// the front wide-angle camera only when none of those exists. Callers must expect null.
capture::CaptureDeviceRef chooseVideoDevice() {
    if (MainSettings::defaultSettings.isCameraManual)
        return capture::defaultDevice(DeviceType::builtInWideAngleCamera, MediaType::video, DevicePosition::back);
    for (auto type : {DeviceType::builtInTripleCamera, DeviceType::builtInDualCamera,
                      DeviceType::builtInDualWideCamera, DeviceType::builtInWideAngleCamera})
        if (auto device = capture::defaultDevice(type, MediaType::video, DevicePosition::back)) return device;
    return capture::defaultDevice(DeviceType::builtInWideAngleCamera, MediaType::video, DevicePosition::front);
}

// Ids outside 0 to 5 give none, which makes set-up leave the session's preset as it is.
std::optional<SessionPreset> videoPreset(std::int64_t id) {
    switch (id) {
        case 0: return SessionPreset::hd3840x2160;
        case 1: return SessionPreset::hd1920x1080;
        case 2: return SessionPreset::high;
        case 3: return SessionPreset::hd1280x720;
        case 4: return SessionPreset::iFrame1280x720;
        case 5: return SessionPreset::iFrame960x540;
        default: return std::nullopt;
    }
}

}  // namespace

QuorinCameraFeedManager::QuorinCameraFeedManager(std::shared_ptr<PreviewMetalView> previewMetalView,
                                                 int windowOrientation)
    : blendFilter(std::make_shared<StackImage>()),
      session_(std::make_unique<capture::Session>()),
      videoDataOutput_(std::make_shared<capture::VideoDataOutput>()),
      audioOutput_(std::make_shared<capture::AudioDataOutput>()),
      audioDevice(capture::defaultDevice(DeviceType::builtInMicrophone, MediaType::audio,
                                          DevicePosition::unspecified)),
      depthDataOutput_(std::make_shared<capture::DepthDataOutput>()),
      photoOutput_(std::make_shared<capture::PhotoOutput>()),
      previewMetalView_(std::move(previewMetalView)),
      windowOrientation_(windowOrientation) {
    saliencyAnalyzer_ = analyzeSaliency;
}

QuorinCameraFeedManager::~QuorinCameraFeedManager() {
    // Photos in flight are kept: they end while the manager and its
    // session are whole.
    finishPhotoCaptures();
    // No delivery may reach a half-destroyed manager.
    videoDataOutput_->setSampleBufferDelegate(nullptr, nullptr);
    audioOutput_->setSampleBufferDelegate(nullptr, nullptr);
    depthDataOutput_->setDelegate(nullptr, nullptr);
    if (auto sync = outputSynchronizer()) sync->setDelegate(nullptr, nullptr);
    // Each empty sync returns once the blocks queued before it have run. Those blocks use a plain
    // this, so they must end before the members go; with the delegates already detached, no new
    // delivery takes their place. Only then is it settled whether a queued start has left the
    // session running.
    sessionQueue_.sync([] {});
    dataOutputQueue_.sync([] {});
    audioDataOutputQueue_.sync([] {});
    if (session_->isRunning()) session_->stopRunning();
    // No frame of this manager's comes to answer a filtered still.
    endFilteredDepthStill();
}

void QuorinCameraFeedManager::setDelegate(ui::Weak<QuorinCameraDelegate> delegate) {
    std::lock_guard lock(mutex_);
    delegate_ = std::move(delegate);
}

// Returns a copy, so callers talk to the delegate without holding mutex_; the delegate may then
// call back into getters that take the same non-recursive lock.
ui::Weak<QuorinCameraDelegate> QuorinCameraFeedManager::delegate() const {
    std::lock_guard lock(mutex_);
    return delegate_;
}

capture::DeviceInputRef QuorinCameraFeedManager::videoDeviceInput() const {
    std::lock_guard lock(mutex_);
    return videoDeviceInput_;
}

std::shared_ptr<capture::DataOutputSynchronizer> QuorinCameraFeedManager::outputSynchronizer() const {
    std::lock_guard lock(mutex_);
    return _outputSynchronizer;
}

std::vector<capture::SemanticSegmentationMatteType> QuorinCameraFeedManager::selectedSemanticSegmentationMatteTypes()
    const {
    std::lock_guard lock(mutex_);
    return matteTypes_;
}

// Runs on the caller's thread and drops the report when the delegate has gone. Of an underlying
// error only the message is passed on. Two types, the fallback to the high preset and a missing
// format for a frame rate, are shown as warnings, the rest as errors.
void QuorinCameraFeedManager::report(QuorinErrorType type,
                                     const std::optional<capture::CaptureError>& underlying) const {
    auto target = delegate();
    if (!target) return;
    std::optional<UnderlyingError> detail;
    if (underlying) detail = UnderlyingError{underlying->message, std::nullopt};
    auto error = makeError(type, detail);
    if (type == QuorinErrorType::selectedpresetnotsupportedswitchingtoHighpreset ||
        type == QuorinErrorType::cannotfindvalidformatforcameraframerate)
        target->showCaptureWarning(error);
    else
        target->showCaptureError(error);
}

// Checks come before any change: without a camera, after an earlier failure, or while the session
// runs, the session is left untouched. A failure sets setupResult_ to configurationFailed, so a
// later call that finds a camera ends at the second check.
void QuorinCameraFeedManager::setUpCaptureSession() {
    auto& settings = MainSettings::defaultSettings;
    auto device = chooseVideoDevice();
    if (!device) {
        report(QuorinErrorType::defaultVideoDeviceisUnavailable);
        setupResult_ = SessionSetupResult::configurationFailed;
        return;
    }
    if (setupResult_ != SessionSetupResult::success) {
        report(QuorinErrorType::setupResultFailed);
        return;
    }
    if (session_->isRunning()) return;
    foundation::debug("videoDevice.constituentDevices " +
                      listText(device->constituentDevices(), [](const auto& d) { return d->text(); }));

    auto input = capture::DeviceInput::create(device);
    if (!input) {
        report(QuorinErrorType::couldntCreateVideoDeviceInput, input.error());
        setupResult_ = SessionSetupResult::configurationFailed;
        return;
    }
    auto& session = *session_;
    session.beginConfiguration();
    // Every exit after beginConfiguration has to commit, or the block would stay open; the failure
    // paths below all leave through here.
    auto fail = [&](QuorinErrorType type) {
        report(type);
        setupResult_ = SessionSetupResult::configurationFailed;
        session.commitConfiguration();
    };
    if (!session.canAddInput(*input)) return fail(QuorinErrorType::couldntaddvideodeviceinputtothesession);
    session.addInput(*input);
    {
        std::lock_guard lock(mutex_);
        videoDeviceInput_ = *input;
    }

    // The preset is chosen after the camera input is in, since canSetSessionPreset answers for the
    // session as it stands. With tag 5 and preset id 1, the session gets 1920x1080 if it accepts
    // it and high otherwise; tags outside 0 to 12 and unknown ids change nothing.
    const auto tag = settings.quorinModeTag.get();
    if ((tag >= 0 && tag <= 4) || tag == 11 || tag == 12) {
        session.setSessionPreset(SessionPreset::photo);
    } else if (tag >= 5 && tag <= 10) {
        const auto id = settings.selectedVideoPresetId.get();
        if (id == 2) {
            session.setSessionPreset(SessionPreset::high);
        } else if (auto preset = videoPreset(id)) {
            session.setSessionPreset(session.canSetSessionPreset(*preset) ? *preset : SessionPreset::high);
        }
    }

    if (!session.canAddOutput(videoDataOutput_)) return fail(QuorinErrorType::couldnotaddvideodataoutputtothesession);
    session.addOutput(videoDataOutput_);
    videoDataOutput_->setPixelFormat(pix::PixelFormat::bgra32);
    // The connection can exist only once both the input and this output are in the session, hence
    // the order; with none there is no orientation to set.
    if (auto connections = videoDataOutput_->connections(); !connections.empty())
        connections.front()->setVideoOrientation(capture::VideoOrientation::portrait);
    videoDataOutput_->setSampleBufferDelegate(this, &dataOutputQueue_);

    if (!session.canAddOutput(photoOutput_)) return fail(QuorinErrorType::couldnotaddphotooutputtothesession);
    session.addOutput(photoOutput_);
    auto& photo = *photoOutput_;
    applyProRAW(*device, true);
    photo.setLivePhotoCaptureEnabled(photo.isLivePhotoCaptureSupported());
    applyDepthOptions();
    photo.setMaxPhotoQualityPrioritization(qualityMode_);

    // Sound is optional: if the output is refused, set-up goes on and commits without it and
    // without a report.
    if (session.canAddOutput(audioOutput_)) {
        session.addOutput(audioOutput_);
        audioOutput_->setSampleBufferDelegate(this, &audioDataOutputQueue_);
    }
    session.commitConfiguration();
}

void QuorinCameraFeedManager::applyProRAW(const capture::CaptureDevice& device, bool withDimensions) {
    auto& photo = *photoOutput_;
    auto& settings = MainSettings::defaultSettings;
    // Comes first because applyMaxPhotoDimensions reads isAppleProRAWEnabled to choose between the
    // two photo widths; on a camera without ProRAW this also turns it off.
    photo.setAppleProRAWEnabled(photo.isAppleProRAWSupported());
    settings.isApplePRoRawSupport48mp = offersProRAW48mp(photo, device);
    if (withDimensions) applyMaxPhotoDimensions(device);
    settings.isApplePRoRawSupported = photo.isAppleProRAWSupported();
    saveSettings();
}

void QuorinCameraFeedManager::applyDepthOptions() {
    auto& photo = *photoOutput_;
    const auto tag = MainSettings::defaultSettings.quorinModeTag.get();
    // Tags 3 and 10 turn on whatever depth and matte delivery the camera supports. The two mode
    // fields follow that support, so tag 3 on a camera without depth delivery records depth as
    // off, just as the other tags do.
    if (tag == 3 || tag == 10) {
        photo.setDepthDataDeliveryEnabled(photo.isDepthDataDeliverySupported());
        photo.setPortraitEffectsMatteDeliveryEnabled(photo.isPortraitEffectsMatteDeliverySupported());
        auto types = photo.availableSemanticSegmentationMatteTypes();
        photo.setEnabledSemanticSegmentationMatteTypes(types);
        {
            std::lock_guard lock(mutex_);
            matteTypes_ = types;
        }
        depthDataDeliveryMode_ =
            photo.isDepthDataDeliverySupported() ? DepthDataDeliveryMode::on : DepthDataDeliveryMode::off;
        portraitMatteMode_ = photo.isPortraitEffectsMatteDeliverySupported() ? PortraitEffectsMatteDeliveryMode::on
                                                                             : PortraitEffectsMatteDeliveryMode::off;
    } else {
        photo.setDepthDataDeliveryEnabled(false);
        photo.setPortraitEffectsMatteDeliveryEnabled(false);
        depthDataDeliveryMode_ = DepthDataDeliveryMode::off;
        portraitMatteMode_ = PortraitEffectsMatteDeliveryMode::off;
    }
}

// Sets the photo size that has the chosen width and writes it to resolutionText. Below system
// version 16, with no active format, or with no entry of that width in it, both keep their former
// values.
void QuorinCameraFeedManager::applyMaxPhotoDimensions(const capture::CaptureDevice& device) {
    if (!systemAtLeast16()) return;
    auto& photo = *photoOutput_;
    // The larger width needs both ProRAW enabled on the output and the 48 megapixel setting. With
    // the setting off and an active format listing 4032x3024 and 8064x6048, wide is 4032, the
    // first entry matches and the text becomes 4032x3024.
    const int wide =
        photo.isAppleProRAWEnabled() && MainSettings::defaultSettings.isApplePRoRawSupport48mpEnabled ? 8064 : 4032;
    auto active = device.activeFormat();
    if (!active) return;
    // The photos are W wide: the active format's W-wide size is taken, not
    // whichever size its list happens to end with (a 48-megapixel entry
    // after the 12-megapixel one would name a size no photo has).
    bool offered = false;
    for (const auto& format : device.formats())
        for (const auto& size : format->supportedMaxPhotoDimensions) offered |= size.width == wide;
    if (!offered) return;
    for (const auto& entry : active->supportedMaxPhotoDimensions) {
        if (entry.width != wide) continue;
        photo.setMaxPhotoDimensions(entry);
        MainSettings::runTimeValues.resolutionText = std::to_string(entry.width) + "x" + std::to_string(entry.height);
        return;
    }
}

void QuorinCameraFeedManager::startSession() {
    sessionQueue_.async([this] {
        if (setupResult_ != SessionSetupResult::success && session_->isRunning()) {
            report(QuorinErrorType::setupResultFailed);
            return;
        }
        session_->startRunning();
        // Read back from the session instead of assumed, so a start that did not take is recorded
        // as not running.
        isSessionRunning_ = session_->isRunning();
        addObservers();
    });
}

// The completion is optional and runs on the session queue: false after a failed set-up, when the
// session is not stopped and the observers stay, true once the session was told to stop.
void QuorinCameraFeedManager::stopSession(std::function<void(bool)> completion) {
    sessionQueue_.async([this, completion = std::move(completion)] {
        // Whichever way this ends, no frame of this session comes to answer
        // a filtered still asked for before it.
        endFilteredDepthStill();
        if (setupResult_ != SessionSetupResult::success) {
            report(QuorinErrorType::setupResultFailed);
            if (completion) completion(false);
            return;
        }
        session_->stopRunning();
        isSessionRunning_ = session_->isRunning();
        removeObservers();
        if (completion) completion(true);
    });
}

void QuorinCameraFeedManager::removeMicrophoneInput() {
    sessionQueue_.async([this] {
        auto& session = *session_;
        foundation::debug("self.session.outputs 1: " + outputsText(session));
        foundation::debug("self.session.inputs 1: " + inputsText(session));
        capture::DeviceInputRef microphone;
        {
            std::lock_guard lock(mutex_);
            microphone = audioDeviceInput;
        }
        // audioDeviceInput keeps its value after the removal, so addMicrophoneInput can put the
        // same input back without opening the microphone again.
        if (!microphone) return;
        for (const auto& input : session.inputs()) {
            if (input != microphone) continue;
            if (session.isRunning()) session.stopRunning();
            session.beginConfiguration();
            foundation::debug("device to remove: " + input->text());
            session.removeInput(input);
            session.commitConfiguration();
            session.startRunning();
        }
    });
}

void QuorinCameraFeedManager::addMicrophoneInput() {
    sessionQueue_.async([this] {
        auto& session = *session_;
        // A microphone already in the session ends the call before the session is stopped, so a
        // repeated call does not interrupt the frames. The test relies on the input's text
        // containing the word Microphone.
        for (const auto& input : session.inputs())
            if (input->text().find("Microphone") != std::string::npos) return;
        if (session.isRunning()) session.stopRunning();
        session.beginConfiguration();
        capture::DeviceInputRef microphone;
        {
            std::lock_guard lock(mutex_);
            microphone = audioDeviceInput;
        }
        auto add = [&] {
            if (session.canAddInput(microphone))
                session.addInput(microphone);
            else
                report(QuorinErrorType::couldnotaddaudiodeviceinputtothesession);
        };
        if (microphone) {
            add();
        } else if (!audioDevice) {
            // A device without a built-in microphone records no sound.
            report(QuorinErrorType::couldnotcreateaudiodeviceinput);
        } else if (auto created = capture::DeviceInput::create(audioDevice); !created) {
            report(QuorinErrorType::couldnotcreateaudiodeviceinput, created.error());
        } else {
            microphone = *created;
            {
                std::lock_guard lock(mutex_);
                audioDeviceInput = microphone;
            }
            add();
        }
        foundation::debug("self.session.outputs 2: " + outputsText(session));
        foundation::debug("self.session.inputs 2: " + inputsText(session));
        // Reached after an error too, so the camera runs on without sound instead of staying
        // stopped.
        session.commitConfiguration();
        session.startRunning();
    });
}

// Off works with any preset, but on changes nothing when the preset id is 0, the 3840x2160 one.
// Stabilisation id 3 also means off, and ids outside 0 to 4 keep the mode the connection has.
void QuorinCameraFeedManager::setVideoStabilization(bool on) {
    sessionQueue_.async([this, on] {
        auto connections = videoDataOutput_->connections();
        session_->beginConfiguration();
        if (!connections.empty()) {
            auto& connection = *connections.front();
            if (!on) {
                connection.setPreferredVideoStabilizationMode(capture::VideoStabilizationMode::off);
            } else if (MainSettings::defaultSettings.selectedVideoPresetId.get() != 0) {
                using Mode = capture::VideoStabilizationMode;
                switch (MainSettings::defaultSettings.selectedVideoStabilizationId.get()) {
                    case 0: connection.setPreferredVideoStabilizationMode(Mode::automatic); break;
                    case 1: connection.setPreferredVideoStabilizationMode(Mode::cinematic); break;
                    case 2: connection.setPreferredVideoStabilizationMode(Mode::cinematicExtended); break;
                    case 3: connection.setPreferredVideoStabilizationMode(Mode::off); break;
                    case 4: connection.setPreferredVideoStabilizationMode(Mode::standard); break;
                    default: break;
                }
            }
        }
        session_->commitConfiguration();
    });
}

void QuorinCameraFeedManager::addDepthOutput() {
    auto& session = *session_;
    if (session.canAddOutput(depthDataOutput_)) {
        session.addOutput(depthDataOutput_);
        depthDataOutput_->setDelegate(this, &dataOutputQueue_);
        depthDataOutput_->setFilteringEnabled(true);
        if (auto connection = depthDataOutput_->connection(MediaType::depthData))
            connection->setEnabled(true);
        else
            report(QuorinErrorType::couldnotaddvideodataoutputtothesession);
    }
    // The exchange lets only the first call build the synchronizer; later calls find the flag up
    // and keep the one in place.
    if (depthVisualizationEnabled_.exchange(true)) return;
    std::vector<capture::OutputRef> outputs{videoDataOutput_, depthDataOutput_};
    if (MainSettings::defaultSettings.quorinModeTag.get() == 10) outputs.push_back(audioOutput_);
    auto synchronizer = capture::DataOutputSynchronizer::make(std::move(outputs));
    // Deliveries go to the same serial queue as the video and depth delegates, so they never
    // overlap with those. The delegate is set before the synchronizer is published under the lock,
    // so outputSynchronizer does not hand out a half-prepared one.
    synchronizer->setDelegate(this, &dataOutputQueue_);
    std::lock_guard lock(mutex_);
    _outputSynchronizer = std::move(synchronizer);
}

}  // namespace quorin

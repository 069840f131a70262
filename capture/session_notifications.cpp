// What the manager watches while its session runs: the camera's subject
// area and system pressure, the session's run-time errors and
// interruptions, and the application going to and coming back from the
// background.

#include <any>
#include <cstdint>
#include <utility>

#include "app/core/main_settings.h"
#include "capture/quorin_camera_feed_manager.h"
#include "platform/foundation/console.h"
#include "platform/ui/application.h"

namespace quorin {

namespace {

// The reason an interruption carries, whichever integer type it came as.
std::optional<std::int64_t> interruptionReason(const dispatch::UserInfo& info) {
    auto found = info.find(capture::kSessionInterruptionReasonKey);
    if (found == info.end()) return std::nullopt;
    const std::any& value = found->second;
    if (const auto* reason = std::any_cast<capture::InterruptionReason>(&value)) return static_cast<std::int64_t>(*reason);
    if (const auto* number = std::any_cast<int>(&value)) return *number;
    if (const auto* number = std::any_cast<std::int64_t>(&value)) return *number;
    return std::nullopt;
}

std::string reasonText(std::int64_t reason) {
    if (reason >= 1 && reason <= 5) return capture::name(static_cast<capture::InterruptionReason>(reason));
    return std::to_string(reason);
}

}  // namespace

void QuorinCameraFeedManager::addObservers() {
    foundation::debug("addObservers");
    auto input = videoDeviceInput();
    // Without a camera there is no pressure to follow and nothing to observe.
    if (!input) return;
    std::lock_guard lock(observersMutex_);
    cameraObservations_ = cameraObservationsOf(input->device());

    auto& center = dispatch::NotificationCenter::defaultCenter();
    using Handler = void (QuorinCameraFeedManager::*)(const dispatch::Notification&);
    auto observe = [&](const char* name, const void* object, Handler handler) {
        notificationObservers_.push_back(center.addObserver(
            name, object, nullptr, [this, handler](const dispatch::Notification& n) { (this->*handler)(n); }));
    };
    const void* session = session_.get();
    observe(capture::kSessionRuntimeErrorNotification, session, &QuorinCameraFeedManager::sessionRuntimeError);
    observe(ui::ApplicationNotification::didEnterBackground, nullptr, &QuorinCameraFeedManager::didEnterBackground);
    observe(ui::ApplicationNotification::willEnterForeground, nullptr,
            &QuorinCameraFeedManager::willEnterForground);
    observe(ui::ApplicationNotification::didBecomeActive, nullptr, &QuorinCameraFeedManager::didBecomeActive);
    observe(capture::kSessionWasInterruptedNotification, session, &QuorinCameraFeedManager::sessionWasInterrupted);
    observe(capture::kSessionInterruptionEndedNotification, session,
            &QuorinCameraFeedManager::sessionInterruptionEnded);
}

std::vector<dispatch::ObserverToken> QuorinCameraFeedManager::cameraObservationsOf(
    const capture::CaptureDeviceRef& device) {
    std::vector<dispatch::ObserverToken> tokens;
    // The pressure observation keeps its camera alive until it is removed.
    auto pressure = std::make_shared<dispatch::ObserverToken>(device->observeSystemPressureState(
        [this](capture::SystemPressureState state) { setRecommendedFrameRateRangeForPressureState(state); }));
    tokens.emplace_back([device, pressure] { pressure->remove(); });
    tokens.push_back(dispatch::NotificationCenter::defaultCenter().addObserver(
        capture::kSubjectAreaDidChangeNotification, device.get(), nullptr,
        [this](const dispatch::Notification& n) { subjectAreaDidChange(n); }));
    return tokens;
}

void QuorinCameraFeedManager::observeCamera(const capture::CaptureDeviceRef& device) {
    std::vector<dispatch::ObserverToken> previous;
    {
        std::lock_guard lock(observersMutex_);
        // Not observed (session stopped): the next start observes the current camera.
        if (notificationObservers_.empty()) return;
        previous = std::exchange(cameraObservations_, cameraObservationsOf(device));
    }
    // The old camera's tokens go outside the lock, releasing that camera.
}

void QuorinCameraFeedManager::removeObservers() {
    foundation::debug("removeObservers");
    std::vector<dispatch::ObserverToken> notifications, observations;
    {
        std::lock_guard lock(observersMutex_);
        notifications.swap(notificationObservers_);
        observations.swap(cameraObservations_);
    }
    // The tokens remove their observers as they go, outside the lock: a
    // handler running meanwhile may be waiting to read the manager's state.
}

void QuorinCameraFeedManager::setRecommendedFrameRateRangeForPressureState(const capture::SystemPressureState&) {
    foundation::debug("setRecommendedFrameRateRangeForPressureState");
}

void QuorinCameraFeedManager::subjectAreaDidChange(const dispatch::Notification&) {
    foundation::debug("subjectAreaDidChange");
    focusAndExpose(capture::FocusMode::continuousAutoFocus, capture::ExposureMode::continuousAutoExposure, {0.5, 0.5},
                   false);
}

void QuorinCameraFeedManager::sessionRuntimeError(const dispatch::Notification& notification) {
    foundation::debug("sessionRuntimeError");
    // The session that fails stops: no frame comes to answer a filtered still.
    endFilteredDepthStill();
    auto found = notification.userInfo.find(capture::kSessionErrorKey);
    if (found == notification.userInfo.end()) return;
    const auto* error = std::any_cast<capture::CaptureError>(&found->second);
    if (!error) return;
    foundation::error("Capture session runtime error: " + error->text());
    // A reset of the media services is no different: the camera screen
    // decides what to show, and nothing is restarted here.
    // The screen is taken now: the manager may be gone by the time the
    // main queue runs.
    dispatch::Queue::main().async([target = delegate()] {
        if (target) target->sessionWasInterrupted();
    });
}

void QuorinCameraFeedManager::sessionWasInterrupted(const dispatch::Notification& notification) {
    foundation::debug("sessionWasInterrupted");
    auto reason = interruptionReason(notification.userInfo);
    if (!reason) return;
    foundation::debug("Capture session was interrupted with reason " + reasonText(*reason));
    if (auto target = delegate()) target->sessionWasInterrupted();
    if (*reason == static_cast<std::int64_t>(capture::InterruptionReason::videoDeviceNotAvailableDueToSystemPressure))
        foundation::debug("Session stopped running due to shutdown system pressure level.");
}

void QuorinCameraFeedManager::sessionInterruptionEnded(const dispatch::Notification&) {
    foundation::debug("Capture session interruption ended");
    if (auto target = delegate()) target->sessionInterruptionEnded();
}

void QuorinCameraFeedManager::didEnterBackground(const dispatch::Notification&) {
    dataOutputQueue_.async([this] { stopRenderingInBackground(); });
}

void QuorinCameraFeedManager::stopRenderingInBackground() {
    std::lock_guard frameLock(frameMutex_);
    renderingEnabled = false;
    if (videoFilter_) videoFilter_->resetFilter();
    if (previewMetalView_) previewMetalView_->clear();
}

void QuorinCameraFeedManager::willEnterForground(const dispatch::Notification&) {
    dataOutputQueue_.async([this] { renderingEnabled = true; });
    auto target = delegate();
    if (!target) return;
    target->updateGalleryThumbnail();
    MainSettings::runTimeValues.torchState = 0;
    target->setTorchMode(capture::TorchMode::off);
    target->setTorchButtonImage("torchOff");
}

void QuorinCameraFeedManager::didBecomeActive(const dispatch::Notification&) {
    if (auto target = delegate()) target->scheduleResumeButtonRefresh();
}

void QuorinCameraFeedManager::focusAndExpose(capture::FocusMode focusMode, capture::ExposureMode exposureMode,
                                             capture::Point devicePoint, bool monitorSubjectAreaChange) {
    foundation::debug("focus camera");
    sessionQueue_.async([this, focusMode, exposureMode, devicePoint, monitorSubjectAreaChange] {
        auto input = videoDeviceInput();
        if (!input) return;
        auto& device = *input->device();
        if (auto error = device.lockForConfiguration()) {
            foundation::error("Could not lock device for configuration: " + error->text());
            return;
        }
        if (!MainSettings::defaultSettings.isFocusLocked && device.isFocusPointOfInterestSupported() &&
            device.isFocusModeSupported(focusMode)) {
            (void)device.setFocusPointOfInterest(devicePoint);
            (void)device.setFocusMode(focusMode);
        }
        if (device.isExposurePointOfInterestSupported() && device.isExposureModeSupported(exposureMode)) {
            (void)device.setExposurePointOfInterest(devicePoint);
            (void)device.setExposureMode(exposureMode);
        }
        (void)device.setSubjectAreaChangeMonitoringEnabled(monitorSubjectAreaChange);
        device.unlockForConfiguration();
    });
}

}  // namespace quorin

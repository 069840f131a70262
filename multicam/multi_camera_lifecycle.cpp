// Starting and stopping the session, and what the manager does when the
// application leaves or comes back and when the session reports an
// interruption or a run-time error. Handlers only queue work: the mix's
// state on the data output queue, the camera screen's on the main queue,
// restarts on the session queue.
#include <any>

#include "app/core/camera_codes.h"
#include "app/core/main_settings.h"
#include "multicam/quorin_multi_camera_feed_manager.h"
#include "platform/capture/capture_error.h"
#include "platform/foundation/console.h"
#include "platform/ui/application.h"

namespace quorin {

// Notes how many stops there have been before queueing the start, so that startSessionIfConfigured
// can tell whether a stop came in between. If stops_ is 2 here and a stop makes it 3 before the
// queue gets to the block, the start is dropped.
void QuorinMultiCameraFeedManager::startMultiCamSession() {
    if (MainSettings::defaultSettings.quorinModeTag.get() != dualVideoMode) {
        foundation::debug("startMultiCamSession: the dual-video mode was left");
        return;
    }
    backCameraVideoPreviewView_->setHidden(false);
    frontCameraVideoPreviewView_->setHidden(false);
    int stopsBefore = 0;
    {
        std::lock_guard lock(startStopMutex_);
        stopsBefore = stops_;
    }
    sessionQueue_.async([this, stopsBefore] { startSessionIfConfigured(stopsBefore); });
}

// Holds startStopMutex_ through the whole start, so a stop on another thread either comes first
// and is seen in the count, or waits and then stops the session just started.
void QuorinMultiCameraFeedManager::startSessionIfConfigured(int stopsBefore) {
    std::lock_guard lock(startStopMutex_);
    // Stopped since it was asked for: the screen has left the mode.
    if (stops_ != stopsBefore) return;
    switch (setupResult_.load()) {
    case SessionSetupResult::success:
        // Registered before startRunning, so that an error or interruption posted during the start
        // already finds its handler.
        addObservers();
        if (session_.isRunning()) {
            foundation::debug("self.session.isRunning true");
            return;
        }
        foundation::debug("self.session.isRunning false");
        session_.startRunning();
        // Read back from the session instead of assumed, as a start may not succeed;
        // restartSessionIfRunning relies on this flag.
        isSessionRunning_ = session_.isRunning();
        return;
    case SessionSetupResult::notAuthorized: foundation::debug("notAuthorized"); return;
    case SessionSetupResult::configurationFailed: foundation::error("configurationFailed"); return;
    case SessionSetupResult::multiCamNotSupported: foundation::debug("multiCamNotSupported"); return;
    }
}

void QuorinMultiCameraFeedManager::stopMultiCamSession() {
    // The back preview stands for both here: without it there is nothing to stop or hide.
    if (!backCameraVideoPreviewView_) return;
    {
        std::lock_guard lock(startStopMutex_);
        // Raised under the same lock as the stop itself, which cancels starts still waiting on the
        // session queue.
        ++stops_;
        session_.stopRunning();
        isSessionRunning_ = session_.isRunning();
    }
    backCameraVideoPreviewView_->setHidden(true);
    frontCameraVideoPreviewView_->setHidden(true);
    // The set-up's result stays: a session that failed to configure is not
    // started half-configured by the next start.
}

// startSessionIfConfigured calls this at each successful set-up check, also when the session
// already runs, with startStopMutex_ held, so two starts cannot both find the list empty.
void QuorinMultiCameraFeedManager::addObservers() {
    // Once per manager; the tokens withdraw the registrations when it goes.
    if (!observers_.empty()) return;
    auto& center = dispatch::NotificationCenter::defaultCenter();
    // The filter is an untyped pointer, so the cast settles which address is used: that of the
    // Session part of session_.
    const void* session = static_cast<const capture::Session*>(&session_);
    // The two application notifications are taken from any sender, the session ones only from this
    // manager's session.
    observers_.push_back(center.addObserver(ui::ApplicationNotification::didEnterBackground, nullptr, nullptr,
                                            [this](const dispatch::Notification&) { didEnterBackground(); }));
    observers_.push_back(center.addObserver(ui::ApplicationNotification::willEnterForeground, nullptr, nullptr,
                                            [this](const dispatch::Notification&) { willEnterForground(); }));
    observers_.push_back(center.addObserver(capture::kSessionRuntimeErrorNotification, session, nullptr,
                                            [this](const dispatch::Notification& n) { sessionRuntimeError(n); }));
    observers_.push_back(center.addObserver(capture::kSessionWasInterruptedNotification, session, nullptr,
                                            [this](const dispatch::Notification& n) { sessionWasInterrupted(n); }));
    // The end of an interruption is observed but changes nothing here.
    observers_.push_back(center.addObserver(capture::kSessionInterruptionEndedNotification, session, nullptr,
                                            [](const dispatch::Notification&) {}));
}

// Rendering goes off and the mixer and the kept window frame are dropped in one block on the data
// queue, so no other block there sees only half of it.
void QuorinMultiCameraFeedManager::didEnterBackground() {
    dataOutputQueue_.async([this] {
        renderingEnabled_ = false;
        videoMixer_.reset();
        currentPiPSampleBuffer = nullptr;
    });
}

// Rendering comes back on the data queue and the screen is refreshed on the main queue; neither
// waits for the other. The torch's stored state, its mode and its button image are set to off
// together so that they agree.
void QuorinMultiCameraFeedManager::willEnterForground() {
    dataOutputQueue_.async([this] { renderingEnabled_ = true; });
    dispatch::Queue::main().async([target = delegate()] {
        if (!target) return;
        target->updateGalleryThumbnail();
        MainSettings::runTimeValues.torchState = 0;
        target->setTorchMode(capture::TorchMode::off);
        target->setTorchButtonImage("torchOff");
    });
}

void QuorinMultiCameraFeedManager::sessionRuntimeError(const dispatch::Notification& notification) {
    auto entry = notification.userInfo.find(capture::kSessionErrorKey);
    if (entry == notification.userInfo.end()) return;
    // The pointer form of any_cast gives null for another type instead of throwing, so an
    // unexpected payload is ignored.
    const auto* error = std::any_cast<capture::CaptureError>(&entry->second);
    if (!error) return;
    foundation::error("Capture session runtime error multi: " + error->text());
    // The camera mode is reapplied for each reported error, whereas the restart below is only for
    // a media services reset.
    if (auto target = delegate()) target->reapplyCameraMode();
    if (error->code == capture::CaptureErrorCode::mediaServicesWereReset)
        sessionQueue_.async([this] { restartSessionIfRunning(); });
}

void QuorinMultiCameraFeedManager::restartSessionIfRunning() {
    // The flag holds what the last start or stop read back, so a session that was stopped on
    // purpose is not revived by a reset.
    if (!isSessionRunning_) return;
    session_.startRunning();
    isSessionRunning_ = session_.isRunning();
}

// Only logs the reason as its number; a notification without a reason, or with one of another
// type, passes silently.
void QuorinMultiCameraFeedManager::sessionWasInterrupted(const dispatch::Notification& notification) {
    auto entry = notification.userInfo.find(capture::kSessionInterruptionReasonKey);
    if (entry == notification.userInfo.end()) return;
    const auto* reason = std::any_cast<capture::InterruptionReason>(&entry->second);
    if (!reason) return;
    foundation::debug("multi Capture session was interrupted (" + std::to_string(static_cast<int>(*reason)) + ")");
}

// Waits for the data output queue to reach the read, so blocks queued earlier have taken effect.
// It must not be called from that queue, where it would wait for itself.
bool QuorinMultiCameraFeedManager::isUltraCameraStoped() {
    bool stopped = false;
    dataOutputQueue_.sync([&] { stopped = isUltraCameraStoped_; });
    return stopped;
}

// Read the same way, with the same ban on calling it from the data output queue. The answer is a
// snapshot: a background notification may change the flag right after.
bool QuorinMultiCameraFeedManager::renderingEnabled() {
    bool enabled = false;
    dataOutputQueue_.sync([&] { enabled = renderingEnabled_; });
    return enabled;
}

}  // namespace quorin

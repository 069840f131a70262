// Adding and removing the session's movie-file output.
#include "app/core/main_settings.h"
#include "capture/quorin_camera_feed_manager.h"
#include "platform/foundation/console.h"

namespace quorin {

// Returns a copy of the pointer made under the lock, so the caller keeps the output alive even if
// setMovieOutput clears the member right afterwards. Null means no output is attached.
std::shared_ptr<capture::MovieFileOutput> QuorinCameraFeedManager::movieFileOutput() const {
    std::lock_guard lock(recordingMutex_);
    return movieFileOutput_;
}

// Setup is checked on the calling thread, but the change itself runs later on sessionQueue_, so
// the output may not be attached or gone when this returns.
void QuorinCameraFeedManager::setMovieOutput(bool remove) {
    if (setupResult_ != SessionSetupResult::success) {
        report(QuorinErrorType::setupResultFailed);
        return;
    }
    sessionQueue_.async([this, remove] {
        auto& session = *session_;
        session.beginConfiguration();
        if (remove) {
            std::shared_ptr<capture::MovieFileOutput> output;
            {
                // Moving the pointer out leaves the member null, so readers stop seeing the output
                // before the session drops it. A repeated removal finds null and commits an
                // unchanged configuration.
                std::lock_guard lock(recordingMutex_);
                output = std::move(movieFileOutput_);
            }
            if (output) session.removeOutput(output);
            session.commitConfiguration();
            return;
        }
        if (!movieFileOutput()) {
            // An output the session refuses is dropped; the next add tries again.
            auto output = std::make_shared<capture::MovieFileOutput>();
            if (session.canAddOutput(output) && session.addOutput(output)) {
                // The member is set after the session has accepted the output, so
                // movieFileOutput() doesn't hand out a refused one.
                std::lock_guard lock(recordingMutex_);
                movieFileOutput_ = std::move(output);
            }
        }
        if (auto input = videoDeviceInput()) refreshVideoFormatSupport(*input->device());
        session.commitConfiguration();
        auto text = [](bool value) { return std::string(value ? "true" : "false"); };
        foundation::debug("MainSettings.defaultSettings.isProResSupported: " + text(MainSettings::runTimeValues.isProResSupported));
        foundation::debug("MainSettings.defaultSettings.isHDRSupported " + text(MainSettings::runTimeValues.isHDRSupported));
    });
}

}  // namespace quorin

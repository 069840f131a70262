// The mixed picture-in-picture movie: started and stopped on the data output
// queue between samples, recorded by a MultiMovieRecorder with camera 1's
// video settings and the microphone settings both capsules share, saved into
// the photo library. A background task runs from the start to every end of
// the mix.
#include "app/core/main_settings.h"
#include "app/core/view_helpers.h"
#include "capture/recording_library.h"
#include "multicam/multi_movie_recorder.h"
#include "multicam/quorin_multi_camera_feed_manager.h"
#include "platform/foundation/console.h"
#include "platform/ui/application.h"
#include "platform/ui/device.h"

namespace quorin {

namespace {

constexpr auto kMovieType = media::FileType::quickTimeMovie;

// Back's settings when both capsules or cameras have them; `equal` tells
// whether the two agree.
template <class Settings>
std::optional<Settings> sharedSettings(const std::optional<Settings>& back, const std::optional<Settings>& front,
                                       const char* noBack, const char* noFront, bool* equal) {
    if (!back) {
        foundation::debug(noBack);
        return std::nullopt;
    }
    if (!front) {
        foundation::debug(noFront);
        return std::nullopt;
    }
    *equal = *back == *front;
    return back;
}

// Ends the mixed recording's background task, when one runs.
void endBackgroundTask(const std::shared_ptr<int>& task) {
    dispatch::Queue::main().async([task] {
        if (*task == ui::Application::invalidBackgroundTask) return;
        ui::Application::shared().endBackgroundTask(std::exchange(*task, ui::Application::invalidBackgroundTask));
    });
}

// Moves the finished mix into the library; a movie the library does not
// take is kept and reported like the cameras' own. `hold` counts it as
// unfinished until the library answers.
void saveMixedMovie(const ui::Weak<QuorinCameraDelegate>& target, std::shared_ptr<photos::PhotoLibrary> library,
                    std::optional<photos::Location> location, const std::shared_ptr<int>& task,
                    const media::AssetWriter& writer, std::shared_ptr<void> hold) {
    const auto url = writer.outputURL();
    auto done = [task, url, hold](bool saved) {
        if (saved) foundation::debug("saved file at url: " + url.string());
        endBackgroundTask(task);
    };
    // A mix whose writer failed (the storage filled) is kept for Recovery
    // with what it holds, and reported, rather than offered to the library.
    if (writer.status() != media::WriterStatus::completed)
        return saveFinishedRecording(target, writer, std::move(library), url, location, done);
    const auto prefix = appDisplayName() + " couldn't save the movie to your photo library: ";
    saveRecordingToLibrary(target, std::move(library), url, location, done, prefix);
}

}  // namespace

std::optional<media::AudioSettings> QuorinMultiCameraFeedManager::createAudioSettings() {
    bool equal = false;
    auto settings = sharedSettings(backMicrophoneAudioDataOutput_->recommendedAudioSettingsForAssetWriter(kMovieType),
                                   frontMicrophoneAudioDataOutput_->recommendedAudioSettingsForAssetWriter(kMovieType),
                                   "Could not get back microphone audio settings",
                                   "Could not get front microphone audio settings", &equal);
    if (settings && !equal) {
        foundation::debug(
            "Front and back microphone audio settings are not equal. Check your AVCaptureAudioDataOutput configuration.");
        return std::nullopt;
    }
    return settings;
}

std::optional<media::VideoSettings> QuorinMultiCameraFeedManager::createVideoSettings() {
    bool equal = false;
    auto settings = sharedSettings(backCameraVideoDataOutput_->recommendedVideoSettingsForAssetWriter(kMovieType),
                                   frontCameraVideoDataOutput_->recommendedVideoSettingsForAssetWriter(kMovieType),
                                   "Could not get back camera video settings",
                                   "Could not get front camera video settings", &equal);
    // The mix is camera 1's size whatever the other camera delivers.
    if (settings && !equal)
        foundation::debug(
            "Front and back camera video settings are not equal. Check your AVCaptureVideoDataOutput configuration.");
    return settings;
}

void QuorinMultiCameraFeedManager::toggleMixedRecording(bool start) {
    // A stop counts from the press, before the data queue gets to it.
    auto hold = start ? nullptr : unfinishedRecordings_.hold();
    dataOutputQueue_.async([this, start, hold] { startOrStopMixedRecording(start, hold); });
}

void QuorinMultiCameraFeedManager::startOrStopMixedRecording(bool start, std::shared_ptr<void> hold) {
    const bool recording = movieRecorder && movieRecorder->isRecording();
    if (!start) {
        // A stop never starts anything, whatever state the mix is in.
        if (recording) stopMixedRecorder(std::move(hold));
        return;
    }
    if (recording) return;
    recordingStarted_ = true;
    showRecordingStarted();
    if (ui::Device::current().isMultitaskingSupported()) {
        dispatch::Queue::main().async([task = backgroundRecordingID_] {
            if (*task == ui::Application::invalidBackgroundTask)
                *task = ui::Application::shared().beginBackgroundTask();
        });
    }
    auto audioSettings = createAudioSettings();
    if (!audioSettings) {
        foundation::error("Could not create audio settings");
        return abandonMixedStart();
    }
    auto videoSettings = createVideoSettings();
    if (!videoSettings) {
        foundation::error("Could not create video settings");
        return abandonMixedStart();
    }
    auto transform = createVideoTransform();
    if (!transform) {
        foundation::error("Could not create video transform");
        return abandonMixedStart();
    }
    chooseMixedFrameTurns();
    // A window frame kept from before the cameras swapped places is the
    // full-screen camera's: the mix does not open with it in the window.
    const capture::Output* window = pipDevicePosition_.load() == capture::DevicePosition::back
                                        ? static_cast<capture::Output*>(backCameraVideoDataOutput_.get())
                                        : static_cast<capture::Output*>(frontCameraVideoDataOutput_.get());
    if (currentPiPOutput_ != window) currentPiPSampleBuffer = nullptr;
    movieRecorder = std::make_unique<MultiMovieRecorder>(std::move(*audioSettings), std::move(*videoSettings),
                                                          *transform, session_.lateFramePolicy());
    movieRecorder->startRecording();
    if (!movieRecorder->isRecording()) abandonMixedStart();
}

void QuorinMultiCameraFeedManager::abandonMixedStart() {
    recordingStarted_ = false;
    movieRecorder.reset();
    endBackgroundTask();
    reportRecordingError(delegate(), QuorinErrorType::videowriterisinvalidornil);
}

void QuorinMultiCameraFeedManager::stopMixedRecorder(std::shared_ptr<void> hold) {
    recordingStarted_ = false;
    auto save = [target = delegate(), library = photoLibrary(), location = geotagLocation(locationManager_),
                 task = backgroundRecordingID_, hold](const media::AssetWriter& writer) {
        saveMixedMovie(target, library, location, task, writer, hold);
    };
    const bool finishing = movieRecorder && movieRecorder->stopRecording(std::move(save));
    // A mix that never got a frame has nothing to save: it ends here, and
    // the user is told (the report's reset ends the busy look).
    if (!finishing) {
        endBackgroundTask();
        if (movieRecorder) reportNothingRecorded(delegate());
    }
}

void QuorinMultiCameraFeedManager::endBackgroundTask() { quorin::endBackgroundTask(backgroundRecordingID_); }

void QuorinMultiCameraFeedManager::showRecordingStarted() {
    dispatch::Queue::main().async([target = delegate()] {
        if (target) target->showRecordingIndicator();
    });
}

bool QuorinMultiCameraFeedManager::recordingStarted() {
    bool started = false;
    dataOutputQueue_.sync([&] { started = recordingStarted_; });
    return started;
}

}  // namespace quorin

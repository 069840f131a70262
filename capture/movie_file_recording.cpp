// Movie-file recording (the camera's own pictures, recorded by the session's
// movie-file output) and the 10-bit HDR and ProRes video formats.
#include <algorithm>
#include <deque>

#include "app/core/main_settings.h"
#include "capture/held_orientation.h"
#include "capture/movie_file_codec.h"
#include "capture/quorin_camera_feed_manager.h"
#include "capture/recording_library.h"
#include "platform/foundation/console.h"
#include "platform/foundation/data_folder.h"
#include "platform/foundation/uuid.h"
#include "platform/ui/application.h"
#include "platform/ui/device.h"

namespace quorin {

namespace fs = std::filesystem;

namespace {

// The input's camera locked for configuration; none (with the reason
// printed) when the lock is refused.
capture::CaptureDevice* lockedCamera(const capture::DeviceInput& input) {
    auto& device = *input.device();
    if (auto error = device.lockForConfiguration()) {
        foundation::error("Could not lock device for configuration: " + error->text());
        return nullptr;
    }
    return &device;
}

}  // namespace

std::optional<media::VideoCodec> movieFileCodec(const MovieCodecChoice& choice,
                                                const std::vector<media::VideoCodec>& available) {
    using media::VideoCodec;
    if (choice.proRes) {
        switch (choice.proResCodecId) {
            case 1: return VideoCodec::proRes422HQ;
            case 2: return VideoCodec::proRes422LT;
            case 3: return VideoCodec::proRes422Proxy;
            default: return VideoCodec::proRes422;
        }
    }
    auto offers = [&](VideoCodec codec) { return std::find(available.begin(), available.end(), codec) != available.end(); };
    if (!offers(VideoCodec::hevc)) return std::nullopt;
    if (choice.frameRate > 120.0 || choice.modeTag == 8) return VideoCodec::hevc;
    switch (choice.codecId) {
        case 0: return VideoCodec::h264;
        case 1: return VideoCodec::hevc;
        case 2: return offers(VideoCodec::hevcWithAlpha) ? VideoCodec::hevcWithAlpha : VideoCodec::hevc;
        default: return VideoCodec::jpeg;
    }
}

// The output's recording delegate. It holds what a finishing recording
// needs (the camera screen, the background task), so a recording that ends
// after the manager has gone still reaches the library; it keeps itself alive
// while the output may still call it.
struct QuorinCameraFeedManager::MovieFileDelegate : capture::FileOutputRecordingDelegate,
                                                   std::enable_shared_from_this<MovieFileDelegate> {
    // Main thread only.
    std::optional<int> backgroundRecordingID;

    void willStart(ui::Weak<QuorinCameraDelegate> screen, std::shared_ptr<photos::PhotoLibrary> toLibrary,
                   std::optional<photos::Location> where, std::shared_ptr<void> hold) {
        std::lock_guard lock(mutex);
        holds.push_back(std::move(hold));
        target = std::move(screen);
        library = std::move(toLibrary);
        location = std::move(where);
        ++unfinished;
        keepAlive = shared_from_this();
    }

    void beginBackgroundTask() {
        dispatch::Queue::main().async([self = shared_from_this()] {
            self->backgroundRecordingID = ui::Application::shared().beginBackgroundTask();
        });
    }

    // Main thread.
    void endBackgroundTask() {
        if (!backgroundRecordingID) return;
        const int task = *backgroundRecordingID;
        backgroundRecordingID = ui::Application::invalidBackgroundTask;
        if (task != ui::Application::invalidBackgroundTask) ui::Application::shared().endBackgroundTask(task);
    }

    void didStartRecording(capture::MovieFileOutput&, const fs::path&, const std::vector<capture::ConnectionRef>&) override {
        foundation::debug("fileOutput 1");
    }

    void didFinishRecording(capture::MovieFileOutput&, const fs::path& url, const std::vector<capture::ConnectionRef>&,
                            std::optional<capture::CaptureError> error) override {
        foundation::debug("fileOutput");
        ui::Weak<QuorinCameraDelegate> screen;
        std::shared_ptr<photos::PhotoLibrary> toLibrary;
        std::optional<photos::Location> where;
        std::shared_ptr<void> hold;  // the recording counts as unfinished until the library answers
        {
            std::lock_guard lock(mutex);
            if (!holds.empty()) {
                hold = std::move(holds.front());
                holds.pop_front();
            }
            screen = target;
            toLibrary = library;
            where = location;
        }
        auto self = shared_from_this();
        auto cleanUp = [self, url, hold](bool saved) { self->cleanUpMovieFile(url, saved); };
        std::error_code ec;
        const bool leftAFile = fs::exists(url, ec);
        if (leftAFile && error && error->code == capture::CaptureErrorCode::fileWriteFailed &&
            keepRecordingCutShort(screen, url, error->text())) {
            // What a write error left stays where Recovery lists it.
            cleanUp(false);
        } else {
            finishTake(url, error, leftAFile, screen, toLibrary, where, cleanUp);
        }
        std::shared_ptr<MovieFileDelegate> release;
        {
            std::lock_guard lock(mutex);
            if (--unfinished == 0) release = std::move(keepAlive);
        }
    }

    void finishTake(const fs::path& url, const std::optional<capture::CaptureError>& error, bool leftAFile,
                    const ui::Weak<QuorinCameraDelegate>& screen, const std::shared_ptr<photos::PhotoLibrary>& toLibrary,
                    const std::optional<photos::Location>& where, const std::function<void(bool)>& cleanUp) {
        if (!leftAFile && error && error->code == capture::CaptureErrorCode::noDataCaptured) {
            // A take stopped before its first frame: nothing to save. The
            // user is told nothing was recorded (the telling frees the
            // screen waiting for its end), as in every video mode.
            foundation::info("Dropped an empty recording: " + error->message);
            reportNothingRecorded(screen);
        } else if (error) {
            foundation::error("Movie file finishing error: " + error->text());
            reportRecordingError(screen, QuorinErrorType::couldntsavethemovietoyourphotolibrary, error->message);
        }
        // A recording that ended badly is still offered when it left a file.
        if (leftAFile) {
            saveRecordingToLibrary(screen, toLibrary, url, where, cleanUp, "DORaz couldn't save the movie to your photo library: ");
        } else {
            // No movie at all: the screen hears of it and is free again.
            if (!error) reportRecordingError(screen, QuorinErrorType::couldntsavethemovietoyourphotolibrary);
            cleanUp(false);
        }
    }

    void cleanUpMovieFile(const fs::path& url, bool saved) {
        // The library moved a saved movie away; one it did not take is among the kept captures.
        std::error_code ec;
        if (saved && fs::exists(url, ec)) {
            fs::remove(url, ec);
            if (ec) foundation::warning("Could not remove file at url: " + url.string());
        }
        dispatch::Queue::main().async([self = shared_from_this()] { self->endBackgroundTask(); });
    }

    std::mutex mutex;
    ui::Weak<QuorinCameraDelegate> target;  // the camera screen of the latest recording
    std::shared_ptr<photos::PhotoLibrary> library;  // where it is saved, with the location it began at
    std::optional<photos::Location> location;
    std::shared_ptr<MovieFileDelegate> keepAlive;
    int unfinished = 0;
    std::deque<std::shared_ptr<void>> holds;  // one per recording started and not finished, oldest first
};

std::shared_ptr<QuorinCameraFeedManager::MovieFileDelegate> QuorinCameraFeedManager::movieFileDelegate() const {
    std::lock_guard lock(recordingMutex_);
    if (!movieFileDelegate_) movieFileDelegate_ = std::make_shared<MovieFileDelegate>();
    return movieFileDelegate_;
}

std::optional<int> QuorinCameraFeedManager::backgroundRecordingID() const {
    return movieFileDelegate()->backgroundRecordingID;
}

void QuorinCameraFeedManager::startOrStopMovieFile() {
    auto output = movieFileOutput();
    if (!output) return;
    auto recorder = movieFileDelegate();
    recorder->endBackgroundTask();
    sessionQueue_.async([this, output, recorder] {
        if (output->isRecording()) {
            output->stopRecording();
            return;
        }
        startMovieFileRecording(output, recorder);
    });
}

void QuorinCameraFeedManager::stopMovieFile() {
    auto output = movieFileOutput();
    if (!output) return;
    movieFileDelegate()->endBackgroundTask();
    sessionQueue_.async([this, output] {
        if (output->isRecording()) {
            output->stopRecording();
        } else if (auto target = delegate()) {
            // Nothing to stop: the screen waiting for the end is free at once.
            target->scheduleCaptureUIReset();
        }
    });
}

// On the session queue.
void QuorinCameraFeedManager::startMovieFileRecording(const std::shared_ptr<capture::MovieFileOutput>& output,
                                                      const std::shared_ptr<MovieFileDelegate>& recorder) {
    namespace S = MainSettings;
    if (ui::Device::current().isMultitaskingSupported()) recorder->beginBackgroundTask();
    if (auto connection = output->connection(capture::MediaType::video)) {
        connection->setVideoOrientation(heldVideoOrientation(S::runTimeValues.deviceOrientationMode.get()));
        const auto& settings = S::defaultSettings;
        MovieCodecChoice choice;
        choice.frameRate = S::runTimeValues.selectedFrameRate.get();
        choice.modeTag = settings.quorinModeTag.get();
        choice.codecId = settings.selectedVideoCodecId.get();
        choice.proRes = proResVideoMode_ == ProResVideoMode::on;
        choice.proResCodecId = settings.selectedVideoCodecIdProRes.get();
        if (auto codec = movieFileCodec(choice, output->availableVideoCodecTypes()))
            output->setOutputSettings(media::VideoSettings::make(*codec, 0, 0), *connection);
    }
    auto url = foundation::temporaryFolder() / (foundation::makeUUIDString() + ".mov");
    const auto where = geotagLocation();
    output->setMetadata(recordingMetadata(where));
    recorder->willStart(delegate(), photoLibrary(), where, holdUnfinishedRecording());
    output->startRecording(url, recorder.get());
    dispatch::Queue::main().async([target = delegate()] {
        if (target) target->showRecordingIndicator();
    });
}

// The toggles run after whatever the session queue holds, on the main queue.
// The manager may be gone by then (its destructor waits for the session
// queue, not for the main queue): the main-queue step checks it is still there.

void QuorinCameraFeedManager::onMainAfterSessionQueue(std::function<void()> work) {
    sessionQueue_.async([alive = std::weak_ptr<int>(lifetime_), work = std::move(work)]() mutable {
        dispatch::Queue::main().async([alive, work = std::move(work)] {
            if (alive.lock()) work();
        });
    });
}

void QuorinCameraFeedManager::setHDRVideo(bool on) {
    onMainAfterSessionQueue([this, on] { applyHDRVideoFormat(on); });
}

void QuorinCameraFeedManager::setProResVideo(bool on) {
    onMainAfterSessionQueue([this, on] { applyProResVideoFormat(on); });
}

void QuorinCameraFeedManager::applyHDRVideoFormat(bool on) {
    if (!on) {
        // The camera keeps its format; the next format change leaves 10-bit.
        hdrVideoMode_ = HDRVideoMode::off;
        return;
    }
    auto input = videoDeviceInput();
    auto format = selectedMovieMode10BitDeviceFormat();
    if (!input || !format) {
        foundation::debug("No 10-bit format for HDR video");
        return;
    }
    hdrVideoMode_ = HDRVideoMode::on;
    auto* device = lockedCamera(*input);
    if (!device) return;
    device->setActiveFormat(format);
    device->unlockForConfiguration();
}

void QuorinCameraFeedManager::applyProResVideoFormat(bool on) {
    auto input = videoDeviceInput();
    if (!on) {
        proResVideoMode_ = ProResVideoMode::off;
        // Choosing the camera again brings back its input and the video data output.
        if (input) selectCamera(input->device()->deviceType(), input->device()->position(), [](bool) {});
        return;
    }
    auto format = selectedMovieMode10BitDeviceFormatProRes();
    if (!input || !format) {
        foundation::debug("No ProRes format for ProRes video");
        return;
    }
    proResVideoMode_ = ProResVideoMode::on;
    auto* device = lockedCamera(*input);
    if (!device) return;
    // ProRes frames are too large for the frame path: only the movie-file output sees them.
    session_->beginConfiguration();
    session_->removeOutput(videoDataOutput_);
    session_->commitConfiguration();
    device->setActiveFormat(format);
    device->unlockForConfiguration();
}

}  // namespace quorin

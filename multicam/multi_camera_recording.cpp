// The per-camera movies: one QuickTime file per camera in the Documents
// folder, named by the millisecond it started, saved into the photo library
// when it is finished.
//
// Start and stop are called on the main queue; the stream itself is handed
// to, and taken from, the data output queue, so no sample ever meets a
// writer that is being replaced or finished, and a stop finishes exactly the
// recording it stopped.
#include <future>

#include "app/core/main_settings.h"
#include "capture/held_orientation.h"
#include "capture/recording_library.h"
#include "multicam/multi_camera_stream.h"
#include "multicam/timestamped_file.h"
#include "multicam/quorin_multi_camera_feed_manager.h"
#include "platform/foundation/console.h"
#include "platform/foundation/data_folder.h"

namespace quorin {

namespace fs = std::filesystem;

namespace {

constexpr auto kMovieType = media::FileType::quickTimeMovie;

std::string settingsText(const std::optional<media::VideoSettings>& settings) {
    if (!settings) return "nil";
    return media::codecName(settings->codec) + " " + std::to_string(settings->width) + "x" +
           std::to_string(settings->height);
}

}  // namespace

fs::path QuorinMultiCameraFeedManager::makeRecordingFileURL() {
    const auto folder = foundation::documentsFolder();
    std::error_code ec;
    fs::create_directories(folder, ec);
    return nextFreeTimestampedFile(folder, ".mov");
}

std::shared_ptr<QuorinMultiCameraFeedManager::CameraStream> QuorinMultiCameraFeedManager::setUpWriter(int camera) {
    auto stream = std::make_shared<CameraStream>();
    stream->url = makeRecordingFileURL();
    auto made = media::AssetWriter::make(stream->url, kMovieType);
    if (!made) {
        reportRecordingError(delegate(), QuorinErrorType::couldntsavethemovietoyourphotolibrary,
                             made.error().description());
        return nullptr;
    }
    stream->writer = *made;
    auto& writer = *stream->writer;

    auto videoSettings = videoOutputOf(camera).recommendedVideoSettingsForAssetWriter(kMovieType);
    if (camera == 3)
        foundation::debug("videoSettings3 : " + settingsText(videoSettings));
    stream->video = media::AssetWriterInput::video(videoSettings);
    stream->video->setExpectsMediaDataInRealTime(true);
    // Frames come upright for portrait; a movie held another way turns on
    // playback, each camera's by its own frames (the front camera's are
    // mirrored, so they turn the other way).
    const double turn = portraitFrameTurn(MainSettings::runTimeValues.deviceOrientationMode.get(),
                                          mirrorsVideo(videoOutputOf(camera)));
    if (turn != 0)
        stream->video->setTransform(graphics::AffineTransform::rotation(turn));
    if (!writer.canAdd(*stream->video) || !writer.add(stream->video)) stream->video = nullptr;
    stream->audio =
        media::AssetWriterInput::audio(audioOutputOf(camera).recommendedAudioSettingsForAssetWriter(kMovieType));
    stream->audio->setExpectsMediaDataInRealTime(true);
    if (!writer.canAdd(*stream->audio) || !writer.add(stream->audio)) stream->audio = nullptr;
    writer.setMovieFragmentInterval(pix::MediaTime::make(1, 1));

    if (!writer.startWriting()) {
        auto error = writer.error();
        reportRecordingError(delegate(), QuorinErrorType::couldntsavethemovietoyourphotolibrary,
                             error ? error->description() : "The movie could not be started");
        return nullptr;
    }
    return stream;
}

bool QuorinMultiCameraFeedManager::startRecording(int camera) {
    if (camera < 1 || camera > 3) return false;
    const auto& input = deviceInputOf(camera);
    if (!input) return false;
    // The set-up left the camera locked for this moment; a later start has no lock to give back.
    if (holdsSetUpLock_[static_cast<std::size_t>(camera - 1)].exchange(false)) input->device()->unlockForConfiguration();
    auto stream = setUpWriter(camera);
    if (!stream) return false;
    dataOutputQueue_.async([this, camera, stream] {
        auto& slot = streams_[static_cast<std::size_t>(camera - 1)];
        if (slot) finishWriter(std::move(slot));
        slot = stream;
    });
    showRecordingStarted();
    return true;
}

void QuorinMultiCameraFeedManager::stopRecording(int camera) {
    if (camera < 1 || camera > 3) return;
    // Counted from the press, before the data queue gets to the stop.
    dataOutputQueue_.async([this, camera, hold = unfinishedRecordings_.hold()] {
        if (auto stream = std::move(streams_[static_cast<std::size_t>(camera - 1)]))
            finishWriter(std::move(stream), hold);
    });
}

void QuorinMultiCameraFeedManager::finishWriter(std::shared_ptr<CameraStream> stream, std::shared_ptr<void> hold) {
    auto target = delegate();
    if (!stream->sessionAtSourceTime || !stream->video) {
        // Nothing reached the movie: there is no file worth keeping. Its
        // name is free again only once it is gone, so the stop waits for that.
        std::promise<void> removed;
        stream->writer->cancelWriting([&removed] { removed.set_value(); });
        removed.get_future().wait();
        // The user is told rather than left waiting for a movie; the
        // report's reset ends the busy look too.
        if (!stream->video) reportRecordingError(target, QuorinErrorType::videowriterisinvalidornil);
        else reportNothingRecorded(target);
        return;
    }
    stream->video->markAsFinished();
    if (stream->audio) stream->audio->markAsFinished();
    auto writer = stream->writer;
    writer->finishWriting([stream, target, library = photoLibrary(), location = geotagLocation(locationManager_), hold] {
        saveFinishedRecording(target, *stream->writer, library, stream->url, location, [hold](bool) {});
    });
}

void QuorinMultiCameraFeedManager::endFailedCameraStream(int camera) {
    // The camera's take ends here rather than at the stop, and the screen's
    // flag follows; the finish keeps what its fragments hold and tells the user.
    auto& values = MainSettings::runTimeValues;
    (camera == 1 ? values.isMultiCam1Recording : camera == 2 ? values.isMultiCam2Recording : values.isMultiCam3Recording) =
        false;
    if (auto stream = std::move(streams_[static_cast<std::size_t>(camera - 1)]))
        finishWriter(std::move(stream), unfinishedRecordings_.hold());
}

bool QuorinMultiCameraFeedManager::isRecording(int camera) {
    if (camera < 1 || camera > 3) return false;
    bool recording = false;
    dataOutputQueue_.sync([&] { recording = streams_[static_cast<std::size_t>(camera - 1)] != nullptr; });
    return recording;
}

}  // namespace quorin

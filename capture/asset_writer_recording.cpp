// Asset-writer recording: the movies the frame path writes itself (live
// looks, ND video, time-lapse, depth effects), from the writer's creation to
// the photo-library save.
//
// Each recording owns its writer, inputs and file. A stop takes the
// recording out of the manager under the lock the appends hold, so no late
// sample reaches a finishing writer and a new recording started at once
// never meets the old one's finish.
#include <cmath>

#include "app/core/camera_codes.h"
#include "app/core/run_time_values.h"
#include "capture/held_orientation.h"
#include "capture/quorin_camera_feed_manager.h"
#include "capture/recording_library.h"
#include "platform/capture/writer_append.h"
#include "platform/dispatch/clock.h"
#include "platform/foundation/console.h"
#include "platform/foundation/data_folder.h"

namespace quorin {

namespace fs = std::filesystem;

struct QuorinCameraFeedManager::WriterRecording {
    fs::path url;
    media::AssetWriterRef writer;
    media::AssetWriterInputRef videoWriterInput;
    media::AssetWriterInputRef audioWriterInput;
    // The source time the writer session started at; none until the first sample.
    std::optional<pix::MediaTime> sessionAtSourceTime;
    capture::FrameTally frames;
};

namespace {

constexpr auto kMovieType = media::FileType::quickTimeMovie;
// A crash keeps the movie up to the last fragment written.
const auto kFragmentInterval = pix::MediaTime::make(1, 1);

}  // namespace

fs::path QuorinCameraFeedManager::videoUrl() const {
    std::lock_guard lock(recordingMutex_);
    return writerRecording_ ? writerRecording_->url : fs::path{};
}

std::optional<fs::path> QuorinCameraFeedManager::makeMovieOutputURL() {
    const auto milliseconds = static_cast<std::int64_t>(dispatch::date() * 1000.0);
    auto url = foundation::documentsFolder() / (std::to_string(milliseconds) + ".mov");
    std::error_code ec;
    if (fs::exists(url, ec)) {
        if (!fs::remove(url, ec) || ec) {
            reportRecordingError(delegate(), QuorinErrorType::filelocationerror,
                                 ec ? ec.message() : "The file could not be removed");
            return std::nullopt;
        }
        foundation::debug("file removed");
    }
    return url;
}

void QuorinCameraFeedManager::startWriterRecording() {
    auto& values = MainSettings::runTimeValues;
    if (!videoDeviceInput()) return;

    auto failed = [this](const std::string& reason) {
        reportRecordingError(delegate(), QuorinErrorType::couldntsavethemovietoyourphotolibrary, reason);
        // Nothing is recording: the camera screen's flag follows.
        values.isWriterRecording = false;
    };
    auto url = makeMovieOutputURL();
    if (!url) {
        values.isWriterRecording = false;
        return;
    }
    auto made = media::AssetWriter::make(*url, kMovieType);
    if (!made) return failed(made.error().description());
    auto recording = std::make_shared<WriterRecording>();
    recording->url = *url;
    recording->writer = *made;
    auto& writer = *recording->writer;
    writer.setMetadata(recordingMetadata(geotagLocation()));
    writer.setMovieFragmentInterval(kFragmentInterval);

    recording->videoWriterInput =
        media::AssetWriterInput::video(videoDataOutput_->recommendedVideoSettingsForAssetWriter(kMovieType));
    recording->videoWriterInput->setExpectsMediaDataInRealTime(true);
    // The frames come in portrait: the movie turns them for the hold on playback.
    const bool front = isCameraCode(values.currentCameraCode.get(), CameraCode::front);
    if (const double turn = portraitFrameTurn(values.deviceOrientationMode.get(), front); turn != 0)
        recording->videoWriterInput->setTransform(media::AffineTransform::rotation(turn));
    // An input the writer refuses is dropped: nothing would ever take its samples.
    if (!writer.canAdd(*recording->videoWriterInput) || !writer.add(recording->videoWriterInput))
        recording->videoWriterInput = nullptr;

    recording->audioWriterInput =
        media::AssetWriterInput::audio(audioOutput_->recommendedAudioSettingsForAssetWriter(kMovieType));
    recording->audioWriterInput->setExpectsMediaDataInRealTime(true);
    if (!writer.canAdd(*recording->audioWriterInput) || !writer.add(recording->audioWriterInput))
        recording->audioWriterInput = nullptr;

    if (!writer.startWriting()) {
        auto error = writer.error();
        return failed(error ? error->description() : "The movie could not be started");
    }
    {
        std::lock_guard lock(recordingMutex_);
        writerRecording_ = std::move(recording);
        isRecording_ = true;
    }
    dispatch::Queue::main().async([target = delegate()] {
        if (target) target->showRecordingIndicator();
    });
}

void QuorinCameraFeedManager::appendSampleToWriter(const pix::SampleBufferRef& sample, capture::Output* deliveredBy,
                                                   capture::Output& treatedAs, const pix::PixelBufferRef& pixelBuffer) {
    if (!sample || !isRecording_) return;
    std::unique_lock lock(recordingMutex_);
    auto* recording = writerRecording_.get();
    if (!isRecording_ || !recording) return;
    auto& writer = *recording->writer;
    if (writer.status() == media::WriterStatus::failed) {
        // The writer failed (the storage filled): the recording ends now,
        // rather than taking samples into nothing until the user stops it,
        // and the camera screen's flag follows. Its finish keeps what the
        // movie's fragments hold and tells the user.
        isRecording_ = false;
        auto failed = std::move(writerRecording_);
        lock.unlock();
        MainSettings::runTimeValues.isWriterRecording = false;
        finishWriterRecording(std::move(failed));
        return;
    }
    if (writer.status() != media::WriterStatus::writing) return;

    // Whatever the first sample is, the movie's time starts with it.
    if (!recording->sessionAtSourceTime) {
        recording->sessionAtSourceTime = sample->presentationTimeStamp();
        writer.startSession(*recording->sessionAtSourceTime);
    }

    auto* video = videoDataOutput_.get();
    auto* audio = audioOutput_.get();
    if (deliveredBy == video || &treatedAs == video) {
        if (!recording->videoWriterInput || !pixelBuffer) return;
        // Picture times are kept to 1/600 s, the movie's own timescale.
        const auto time = pix::MediaTime::makeWithSeconds(sample->presentationTimeStamp().seconds(), 600);
        auto picture = pix::SampleBuffer::video(pixelBuffer, {sample->duration(), time, pix::MediaTime::invalid()});
        recording->frames.offered(time, sample->duration(),
                                  capture::appendLiveSample(writer, *recording->videoWriterInput, picture,
                                                            session_->lateFramePolicy()));
    } else if (deliveredBy == audio || &treatedAs == audio) {
        foundation::debug(deliveredBy == audio ? "captureOutput audioOutput 1" : "captureOutput audioOutput 2");
        if (recording->audioWriterInput)
            capture::appendLiveSample(writer, *recording->audioWriterInput, sample, session_->lateFramePolicy());
    }
}

void QuorinCameraFeedManager::stopWriterRecording() {
    std::shared_ptr<WriterRecording> recording;
    {
        std::lock_guard lock(recordingMutex_);
        isRecording_ = false;
        recording = std::move(writerRecording_);
    }
    if (!recording) {
        // Nothing to finish: the screen waiting for the end is free at once.
        if (auto target = delegate()) target->scheduleCaptureUIReset();
        return;
    }
    finishWriterRecording(std::move(recording));
}

void QuorinCameraFeedManager::finishWriterRecording(std::shared_ptr<WriterRecording> recording) {
    auto target = delegate();
    if (!recording->videoWriterInput) {
        recording->writer->cancelWriting();
        reportRecordingError(target, QuorinErrorType::videowriterisinvalidornil);
        return;
    }
    foundation::info(recording->frames.report(recording->url.filename().string()));
    // A writer that failed is finished all the same: its finish removes
    // what holds nothing and keeps what its fragments hold.
    if (recording->frames.written() == 0 && recording->writer->status() != media::WriterStatus::failed) {
        // No picture arrived (at most some sound): there is no movie, only a
        // file to drop, and the user is told rather than left waiting for one.
        recording->writer->cancelWriting();
        reportNothingRecorded(target);
        return;
    }
    recording->videoWriterInput->markAsFinished();
    if (recording->audioWriterInput) recording->audioWriterInput->markAsFinished();
    auto writer = recording->writer;
    writer->finishWriting([recording, target, library = photoLibrary(), location = geotagLocation(),
                           hold = holdUnfinishedRecording()] {
        saveFinishedRecording(target, *recording->writer, library, recording->url, location, [hold](bool) {});
    });
}

}  // namespace quorin

/*
 * Writes one movie with a video and an audio track from samples handed over live. Starting only
 * prepares the writer and its inputs; the first video frame starts the writing and sets the
 * movie's time zero, and sound is taken from then on. Stopping gives the writer away to its own
 * finish, whose completion may come later, so the recorder no longer holds it by then.
 */
#include "multicam/multi_movie_recorder.h"

#include <cstdio>

#include "platform/capture/writer_append.h"
#include "platform/foundation/console.h"
#include "platform/foundation/data_folder.h"
#include "platform/foundation/uuid.h"

namespace quorin {

namespace {

// The buffer suffices: the fixed text takes 49 characters and six %g numbers at most 13 each, 127
// together.
std::string transformText(const graphics::AffineTransform& t) {
    char text[160];
    std::snprintf(text, sizeof text, "CGAffineTransform(a: %g, b: %g, c: %g, d: %g, tx: %g, ty: %g)", t.a, t.b, t.c,
                  t.d, t.tx, t.ty);
    return text;
}

}  // namespace

MultiMovieRecorder::MultiMovieRecorder(media::AudioSettings audioSettings, media::VideoSettings videoSettings,
                                       graphics::AffineTransform videoTransform, capture::LateFramePolicy policy)
    : videoTransform_(videoTransform), videoSettings_(std::move(videoSettings)),
      audioSettings_(std::move(audioSettings)), policy_(policy) {
    foundation::debug("videoTransform : " + transformText(videoTransform_));
}

void MultiMovieRecorder::startRecording() {
    // Lower-case extension: a mix the library does not take is among the
    // leftover movies the library lists.
    url_ = foundation::temporaryFolder() / (foundation::makeUUIDString() + ".mov");
    auto made = media::AssetWriter::make(url_, media::FileType::quickTimeMovie);
    // On failure the recorder stays as it was, not recording, and the caller learns of it from
    // that state.
    if (!made) return;
    auto writer = *made;
    auto audio = media::AssetWriterInput::audio(audioSettings_);
    audio->setExpectsMediaDataInRealTime(true);
    if (writer->canAdd(*audio)) writer->add(audio);
    auto video = media::AssetWriterInput::video(videoSettings_);
    video->setExpectsMediaDataInRealTime(true);
    // Stored with the track for players to apply; the pictures themselves are not turned.
    video->setTransform(videoTransform_);
    if (writer->canAdd(*video)) writer->add(video);
    // One second. Fragments written along the way keep a movie that ends badly readable up to the
    // last of them.
    writer->setMovieFragmentInterval(pix::MediaTime::make(1, 1));
    assetWriter = std::move(writer);
    assetWriterAudioInput = std::move(audio);
    assetWriterVideoInput = std::move(video);
    frames_ = {};
    isRecording_ = true;
}

void MultiMovieRecorder::recordVideo(const pix::SampleBufferRef& sample) {
    if (!isRecording_ || !assetWriter || !sample) return;
    if (assetWriter->status() == media::WriterStatus::unknown) {
        // The first frame opens the movie at its time and is its first picture.
        if (!assetWriter->startWriting()) return;
        assetWriter->startSession(sample->presentationTimeStamp());
    }
    if (assetWriter->status() != media::WriterStatus::writing) return;
    frames_.offered(sample->presentationTimeStamp(), sample->duration(),
                    capture::appendLiveSample(*assetWriter, *assetWriterVideoInput, sample, policy_));
}

void MultiMovieRecorder::recordAudio(const pix::SampleBufferRef& sample) {
    // Sound before the first frame is dropped, as the writer is not writing yet: with a first
    // frame at 5.00 s, a sample of 4.98 s is left out.
    if (!isRecording_ || !assetWriter || !sample || assetWriter->status() != media::WriterStatus::writing) return;
    capture::appendLiveSample(*assetWriter, *assetWriterAudioInput, sample, policy_);
}

// True means the completion will be called when the finish ends; false means there was nothing to
// finish and it is not called.
bool MultiMovieRecorder::stopRecording(std::function<void(const media::AssetWriter& writer)> completion) {
    if (!assetWriter) return false;
    isRecording_ = false;
    // Moving the writer out makes a second stop return false.
    auto writer = std::move(assetWriter);
    const auto status = writer->status();
    // No frame came: no file was made. A failed writer is finished all the
    // same: its finish keeps what its fragments hold.
    if (status != media::WriterStatus::writing && status != media::WriterStatus::failed) return false;
    foundation::info(frames_.report(url_.filename().string()));
    // Inputs may be marked as finished only while the writer is writing, so a failed one skips
    // this.
    if (status == media::WriterStatus::writing) {
        assetWriterVideoInput->markAsFinished();
        assetWriterAudioInput->markAsFinished();
    }
    // The block holds the writer, keeping it alive until the finish is done.
    writer->finishWriting([writer, completion = std::move(completion)] {
        if (completion) completion(*writer);
    });
    return true;
}

}  // namespace quorin

/*
 * Turns the frames a session delivers into a movie file, one recording at a time. startRecording()
 * only stores a Recording; the first deliverFrame() after it makes the writer and its tracks, and
 * later ones append to them. Whatever ends a recording (a stop, a failure, the duration limit, the
 * session stopping) moves it out of recording_ under mutex_, so just one caller gets to end it,
 * and hands it to finish() with the mutex released. finish() closes or cancels the file and tells
 * the delegate on queue_.
 */
#include "platform/capture/movie_file_output.h"

#include <algorithm>
#include <cmath>

#include "platform/capture/audio_data_output.h"
#include "platform/capture/buffer_orientation.h"
#include "platform/capture/capture_session.h"
#include "platform/capture/writer_append.h"
#include "platform/dispatch/clock.h"
#include "platform/foundation/device_profile.h"
#include "platform/foundation/console.h"
#include "platform/media/asset_writer.h"
#include "platform/media/live_encoding.h"
#include "platform/media/audio_session.h"

namespace capture {

namespace {

// The general text stands in when the writer carries no error of its own.
CaptureError writerError(const media::AssetWriter& writer) {
    auto e = writer.error();
    return {CaptureErrorCode::fileWriteFailed, e ? e->description() : "The movie file could not be written"};
}

}  // namespace

// State of one recording. The writer is null until the first frame, and start stays invalid until
// the writer's session has begun; finish() reads these two to decide whether there is a file to
// complete.
struct MovieFileOutput::Recording {
    std::filesystem::path url;
    FileOutputRecordingDelegate* delegate = nullptr;
    media::AssetWriterRef writer;
    media::AssetWriterInputRef video, audio;
    pix::MediaTime start = pix::MediaTime::invalid();
    pix::MediaTime end = pix::MediaTime::invalid();
    std::vector<ConnectionRef> connections;
    FrameTally frames;
};

MovieFileOutput::MovieFileOutput() = default;

MovieFileOutput::~MovieFileOutput() {
    std::unique_ptr<Recording> recording;
    {
        std::lock_guard lock(mutex_);
        recording = std::move(recording_);
    }
    if (!recording) return;
    // Only a recording its session never ran for gets here (a session that
    // stops finishes its recordings, and one that runs holds its outputs):
    // it got no frame. Its delegate still hears of the end, now, since no
    // later work can reach this output.
    if (recording->writer) recording->writer->cancelWriting();
    if (auto* delegate = recording->delegate) {
        const CaptureError error{CaptureErrorCode::sessionNotRunning, "The session did not run"};
        // Waits for the delegate instead of queuing the call: a block run later would use this
        // output after its destruction. finish() cannot serve here, since it needs
        // shared_from_this(), which no longer works in a destructor.
        queue_.sync([&] { delegate->didFinishRecording(*this, recording->url, recording->connections, error); });
    }
}

std::vector<media::VideoCodec> MovieFileOutput::availableVideoCodecTypes() const {
    auto codecs = media::availableVideoCodecs(media::FileType::quickTimeMovie);
    // Read from the present profile at each call, so setOutputSettings() accepts or refuses ProRes
    // by the phone simulated at that moment.
    if (!foundation::deviceProfile().supportsProRes) {
        codecs.erase(std::remove_if(codecs.begin(), codecs.end(), [](media::VideoCodec c) { return media::isProRes(c); }),
                     codecs.end());
    }
    return codecs;
}

media::VideoSettings MovieFileOutput::outputSettings(const Connection& connection) const {
    media::VideoCodec codec;
    {
        // The lock covers only the read of codec_. deliverFrame() already holds this non-recursive
        // mutex when it needs settings, so it calls settingsFor() directly; calling
        // outputSettings() from there would lock twice.
        std::lock_guard lock(mutex_);
        codec = codec_.value_or(media::VideoCodec::h264);
    }
    return settingsFor(connection, codec);
}

media::VideoSettings MovieFileOutput::settingsFor(const Connection& connection, media::VideoCodec codec) const {
    Dimensions size;
    // Without a session the size stays at its default.
    if (Session* s = session()) size = s->videoDimensions(connection, false);
    auto settings = media::recommendedVideoSettings(codec, size.width, size.height, media::FileType::quickTimeMovie);
    return settings ? *settings : media::VideoSettings::make(codec, size.width, size.height);
}

bool MovieFileOutput::setOutputSettings(const media::VideoSettings& settings, const Connection& connection) {
    if (connection.output() != this || connection.mediaType() != MediaType::video) return false;
    auto codecs = availableVideoCodecTypes();
    if (std::find(codecs.begin(), codecs.end(), settings.codec) == codecs.end()) return false;
    std::lock_guard lock(mutex_);
    // Only the codec is kept; size and other values in the settings passed in are ignored. It is
    // read when a recording's first frame makes the file, so a change after that waits for the
    // next recording.
    codec_ = settings.codec;
    return true;
}

void MovieFileOutput::startRecording(const std::filesystem::path& url, FileOutputRecordingDelegate* delegate) {
    std::lock_guard lock(mutex_);
    if (recording_) return;  // one recording at a time
    // Nothing touches the storage yet, so a URL that cannot be written is reported through
    // didFinishRecording at the first frame, not here.
    recording_ = std::make_unique<Recording>();
    recording_->url = url;
    recording_->delegate = delegate;
}

void MovieFileOutput::stopRecording() {
    std::unique_ptr<Recording> recording;
    {
        std::lock_guard lock(mutex_);
        recording = std::move(recording_);
    }
    // A stop before any frame arrived reaches finish() without a writer and is reported as
    // noDataCaptured.
    if (recording) finish(std::move(recording), std::nullopt);
}

void MovieFileOutput::setMetadata(std::vector<media::MetadataItem> items) {
    std::lock_guard lock(mutex_);
    // Copied to the writer at a recording's first frame; items set later go into the next file.
    // The fragment interval works the same way.
    metadata_ = std::move(items);
}

std::vector<media::MetadataItem> MovieFileOutput::metadata() const {
    std::lock_guard lock(mutex_);
    return metadata_;
}

pix::MediaTime MovieFileOutput::movieFragmentInterval() const {
    std::lock_guard lock(mutex_);
    return fragmentInterval_;
}

void MovieFileOutput::setMovieFragmentInterval(pix::MediaTime interval) {
    std::lock_guard lock(mutex_);
    fragmentInterval_ = interval;
}

bool MovieFileOutput::isRecording() const {
    std::lock_guard lock(mutex_);
    // Turns false as soon as a recording is taken out to be finished, which can be before the file
    // is complete and the delegate has heard.
    return recording_ != nullptr;
}

std::filesystem::path MovieFileOutput::outputFileURL() const {
    std::lock_guard lock(mutex_);
    return recording_ ? recording_->url : std::filesystem::path{};
}

pix::MediaTime MovieFileOutput::recordedDuration() const {
    std::lock_guard lock(mutex_);
    // Zero while waiting for the first frame. start and end are both set within one locked
    // deliverFrame(), so a numeric start means end can be used as well.
    if (!recording_ || !recording_->start.isNumeric()) return pix::MediaTime::zero();
    return recording_->end - recording_->start;
}

pix::MediaTime MovieFileOutput::maxRecordedDuration() const {
    std::lock_guard lock(mutex_);
    return maxDuration_;
}

void MovieFileOutput::setMaxRecordedDuration(pix::MediaTime duration) {
    std::lock_guard lock(mutex_);
    // Checked at each frame, so unlike the codec or metadata a new limit also applies to a
    // recording under way.
    maxDuration_ = duration;
}

void MovieFileOutput::deliverFrame(FrameContext& context) {
    // A unique_lock, because the paths that end the recording must release it before finish().
    // They first move recording_ into a local; r refers to that same object and must not be used
    // once finish() has taken it.
    std::unique_lock lock(mutex_);
    if (!recording_) return;
    Recording& r = *recording_;
    auto video = activeConnection(MediaType::video);
    auto audio = activeConnection(MediaType::audio);
    Session* s = session();
    // Video drives the recording: without an active video connection the frame is skipped, audio
    // included, and the recording goes on waiting.
    if (!video || !s) return;
    const FrameTick& tick = context.tick();
    if (!r.writer) {
        // The first frame of the recording: make the file and its tracks.
        auto settings = settingsFor(*video, codec_.value_or(media::VideoCodec::h264));
        auto format = video->sourceDevice() ? video->sourceDevice()->activeFormat() : nullptr;
        // Ten-bit pictures are tagged as BT.2020 with the HLG transfer function; other formats
        // keep the colours settingsFor() gave.
        if (format && format->mediaSubType == pix::PixelFormat::yuv420TenBit) {
            settings.colorPrimaries = pix::attachment::primariesITU2020;
            settings.transferFunction = pix::attachment::transferHLG;
            settings.yCbCrMatrix = pix::attachment::matrixITU2020;
        }
        // The codec stays the one chosen; what it keeps up with is said, not
        // left to be found in the frames it drops.
        if (tick.duration.isNumeric() && tick.duration > pix::MediaTime::zero())
            foundation::debug(media::liveCodecReport(settings.codec, settings.width, settings.height,
                                                     1 / tick.duration.seconds()));
        auto made = media::AssetWriter::make(r.url, media::FileType::quickTimeMovie);
        if (!made) {
            auto failed = std::move(recording_);
            lock.unlock();
            finish(std::move(failed), CaptureError{CaptureErrorCode::fileWriteFailed, made.error().description()});
            return;
        }
        r.writer = *made;
        r.writer->setMetadata(metadata_);
        r.writer->setMovieFragmentInterval(fragmentInterval_);
        r.video = media::AssetWriterInput::video(settings);
        r.video->setExpectsMediaDataInRealTime(true);
        r.video->setTransform(media::AffineTransform::rotation(displayRotation(video->videoOrientation())));
        r.writer->add(r.video);
        r.connections = {video};
        if (audio) {
            // An audio port with no position records as many channels as the audio session has,
            // and at least one: a count of 0 gives 1, a count of 2 gives 2. A port facing front or
            // back records mono.
            int channels = audio->inputPorts().front()->sourceDevicePosition == DevicePosition::unspecified
                               ? std::max(1, media::AudioSession::shared().inputChannelCount())
                               : 1;
            r.audio = media::AssetWriterInput::audio(
                media::recommendedAudioSettings(media::FileType::quickTimeMovie, AudioDataOutput::kSampleRate, channels));
            r.audio->setExpectsMediaDataInRealTime(true);
            r.writer->add(r.audio);
            r.connections.push_back(audio);
        }
        // start is still invalid here, so finish() cancels the writer and passes this error on.
        if (!r.writer->startWriting()) {
            CaptureError error = writerError(*r.writer);
            auto failed = std::move(recording_);
            lock.unlock();
            finish(std::move(failed), error);
            return;
        }
        // The writer's session begins at this frame's time, which places the frame at the
        // beginning of the movie. Setting start makes finish() complete the file from now on
        // instead of cancelling it.
        r.writer->startSession(tick.time);
        r.start = tick.time;
        if (auto* delegate = r.delegate) {
            // Queued while mutex_ is held, so ahead of any finish notice, which needs the
            // recording taken out first. The weak reference keeps a waiting notice from prolonging
            // the output's life, and the URL and connections are copied because the Recording may
            // be gone when it runs.
            queue_.async([weak = weak_from_this(), delegate, url = r.url, connections = r.connections] {
                if (auto self = std::static_pointer_cast<MovieFileOutput>(weak.lock())) {
                    delegate->didStartRecording(*self, url, connections);
                }
            });
        }
    }
    // A writer that failed (the storage filled) ends the recording at the
    // next frame rather than taking frames into nothing until the stop: the
    // delegate hears of it at once, and the writer's finish keeps what the
    // movie's fragments hold.
    if (r.writer->status() == media::WriterStatus::failed) {
        CaptureError error = writerError(*r.writer);
        auto failed = std::move(recording_);
        lock.unlock();
        finish(std::move(failed), error);
        return;
    }
    auto append = [&](media::AssetWriterInput& input, const pix::SampleBufferRef& sample) {
        return appendLiveSample(*r.writer, input, sample, s->lateFramePolicy());
    };
    Dimensions size = s->videoDimensions(*video, false);
    // When no picture comes back, no video sample is written, yet end still moves on by the tick.
    if (auto frame = context.sensorFrame(*video, size)) {
        r.frames.offered(tick.time, tick.duration,
                         append(*r.video, pix::SampleBuffer::video(frame, {tick.duration, tick.time, pix::MediaTime::invalid()})));
    }
    // The audio track is made only at the first frame, so a connection that becomes active later
    // has no track to write to and its samples are left out.
    if (audio && r.audio) {
        if (auto samples = AudioDataOutput::samplesFor(*audio, tick)) append(*r.audio, samples);
    }
    // end is where the frame stops, not where it starts. With a limit of 1 s and 30 fps from 10 s,
    // the 30th frame ends at 11 s, so it is written and then closes the recording. An invalid
    // limit skips the check.
    r.end = tick.time + tick.duration;
    if (maxDuration_.isNumeric() && r.end - r.start >= maxDuration_) {
        auto done = std::move(recording_);
        lock.unlock();
        finish(std::move(done), CaptureError{CaptureErrorCode::maximumDurationReached, "The maximum duration was reached"});
    }
}

void MovieFileOutput::sessionStopped() {
    std::unique_ptr<Recording> recording;
    {
        std::lock_guard lock(mutex_);
        recording = std::move(recording_);
    }
    if (recording) {
        // finish() fills in noDataCaptured only when it gets no error, so a recording without
        // frames is reported as sessionNotRunning here.
        finish(std::move(recording), CaptureError{CaptureErrorCode::sessionNotRunning, "The session stopped"});
    }
}

void MovieFileOutput::finish(std::unique_ptr<Recording> recording, std::optional<CaptureError> error) {
    // Told on the output's queue. The output stays until its delegate has
    // heard: a recording cut off by the session's teardown finishes after
    // its owner let the output go, and its delegate may keep itself alive
    // until it hears of the end.
    auto tell = [self = std::static_pointer_cast<MovieFileOutput>(shared_from_this())](Recording& r,
                                                                                       std::optional<CaptureError> e) {
        if (!r.delegate) return;
        // Holds the output strongly, unlike the start notice, and copies what the delegate is
        // given, so the block does not depend on the Recording.
        self->queue_.async([self, delegate = r.delegate, url = r.url, connections = r.connections, e] {
            delegate->didFinishRecording(*self, url, connections, e);
        });
    };
    if (!recording->writer || !recording->start.isNumeric()) {
        // Nothing reached the file (or it could not be made).
        if (!error) error = CaptureError{CaptureErrorCode::noDataCaptured, "No frames were recorded"};
        if (recording->writer) recording->writer->cancelWriting();
        tell(*recording, error);
        return;
    }
    foundation::info(recording->frames.report(recording->url.filename().string()));
    // The inputs are closed and the session ended at the last frame's end before the writer is
    // asked to finish.
    recording->video->markAsFinished();
    if (recording->audio) recording->audio->markAsFinished();
    recording->writer->endSession(recording->end);
    // Shared so that the completion can hold it: the writer and its inputs must last until the
    // file is done, after this function has returned.
    std::shared_ptr<Recording> shared(std::move(recording));
    auto writer = shared->writer;
    writer->finishWriting([shared, error, tell]() mutable {
        std::optional<CaptureError> e = error;
        // A writer that did not complete outranks the reason the recording ended. Otherwise that
        // reason stands: reaching the maximum duration is reported as an error although the file
        // is complete, and a plain stop reports none.
        if (shared->writer->status() != media::WriterStatus::completed) e = writerError(*shared->writer);
        tell(*shared, e);
    });
}

}  // namespace capture

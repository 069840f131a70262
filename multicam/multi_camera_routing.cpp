// Where each sample goes, on the data output queue: the per-camera writers,
// then the picture-in-picture mix. Also the ultra-wide camera's switch and
// the display transforms of the recorded movies.
#include <numbers>

#include "app/core/device_hold.h"
#include "app/core/main_settings.h"
#include "capture/held_orientation.h"
#include "capture/recording_library.h"
#include "multicam/half_turned_frame.h"
#include "multicam/multi_camera_stream.h"
#include "multicam/multi_movie_recorder.h"
#include "multicam/quorin_multi_camera_feed_manager.h"
#include "platform/capture/writer_append.h"
#include "platform/foundation/console.h"
#include "platform/ui/device.h"

namespace quorin {

using capture::DevicePosition;

// Camera numbers are 1 for back and 2 for ultra-wide; any other number falls through to the front
// slot, so a wrong number is not noticed here. The result is a reference to the member itself, and
// assigning through it replaces the camera's input.
capture::DeviceInputRef& QuorinMultiCameraFeedManager::deviceInputOf(int camera) {
    return camera == 1 ? backCameraDeviceInput_ : camera == 2 ? backUltraCameraDeviceInput_ : frontCameraDeviceInput_;
}

capture::VideoDataOutput& QuorinMultiCameraFeedManager::videoOutputOf(int camera) {
    return camera == 1   ? *backCameraVideoDataOutput_
           : camera == 2 ? *backUltraCameraVideoDataOutput_
                         : *frontCameraVideoDataOutput_;
}

// Cameras 1 and 2 share one output, so while both record, a single back microphone sample is
// appended to two movies.
capture::AudioDataOutput& QuorinMultiCameraFeedManager::audioOutputOf(int camera) {
    // The back cameras record the back capsule, the front slot the front one.
    return camera == 3 ? *frontMicrophoneAudioDataOutput_ : *backMicrophoneAudioDataOutput_;
}

void QuorinMultiCameraFeedManager::didOutputSampleBuffer(capture::Output& output, const pix::SampleBufferRef& sample,
                                                         capture::Connection&) {
    routeSampleBuffer(output, sample);
}

// Runs for each sample of the video and audio outputs. The cameras' own movies are served before
// the mix, and one sample can go to several of them as well as to the mix, so nothing here may
// treat a sample as used up after its first taker.
void QuorinMultiCameraFeedManager::routeSampleBuffer(capture::Output& output, const pix::SampleBufferRef& sample) {
    if (!sample) return;
    const auto& values = MainSettings::runTimeValues;
    if (values.isMultiCam1Recording) appendCameraSample(1, sample, output);
    // A stopped ultra-wide camera gets no samples even while its recording flag is set, which also
    // keeps back microphone sound out of its movie.
    if (!isUltraCameraStoped_ && values.isMultiCam2Recording) appendCameraSample(2, sample, output);
    if (values.isMultiCam3Recording) appendCameraSample(3, sample, output);
    const bool video = output.acceptsMediaType(capture::MediaType::video);
    if (!recordingStarted_ || !MainSettings::defaultSettings.isMultiMixedCanWrite) {
        // The windows' newest frames are kept while no mix records too: a
        // mix's first full-screen frame may come before its windows' frames
        // of that moment, and is mixed with these rather than left out.
        if (video) keepWindowSample(sample, output);
        return;
    }
    if (video) processVideoSampleBuffer(sample, output);
    else if (output.acceptsMediaType(capture::MediaType::audio)) processAudioSampleBuffer(sample, output);
}

// Offered samples from any output, this takes the camera's own picture and sound and ignores the
// rest, apart from letting them open the movie's time. The camera number must be 1 to 3, as it
// indexes the streams less one.
void QuorinMultiCameraFeedManager::appendCameraSample(int camera, const pix::SampleBufferRef& sample,
                                                      capture::Output& output) {
    auto* stream = streams_[static_cast<std::size_t>(camera - 1)].get();
    // Must come before the test for a writing status: that test would drop the sample of a failed
    // writer too, and the broken stream would never be ended from here.
    if (stream && stream->writer->status() == media::WriterStatus::failed) return endFailedCameraStream(camera);
    if (!stream || stream->writer->status() != media::WriterStatus::writing) return;
    // Whatever reaches the stream first (a microphone sample, another
    // camera's frame) opens the movie's time.
    if (!stream->sessionAtSourceTime) {
        // Times in the movie count from this sample. If a microphone sample of 10.00 s comes first
        // and the camera's first frame is of 10.04 s, the picture begins 0.04 s into the movie.
        // The session has to be open before anything is appended.
        stream->sessionAtSourceTime = sample->presentationTimeStamp();
        stream->writer->startSession(*stream->sessionAtSourceTime);
    }
    const auto policy = session_.lateFramePolicy();
    // Outputs are told apart by address, so the sample must arrive with the very output object the
    // manager owns.
    if (&output == &videoOutputOf(camera)) {
        if (camera == 3 && sample->formatDescription())
            foundation::debug("pixelBuffer : " + sample->formatDescription()->text());
        // Counts a picture only when the writer took it; a frame turned down on the way does not
        // raise the number.
        if (stream->video && capture::appendLiveSample(*stream->writer, *stream->video, sample, policy))
            ++stream->picturesAppended;
    } else if (&output == &audioOutputOf(camera)) {
        if (stream->audio) capture::appendLiveSample(*stream->writer, *stream->audio, sample, policy);
    }
}

// Sorts a video frame by the window position and stores it if it belongs to a window. True means
// the frame is dealt with; false means it is the full-screen camera's and is left to the caller.
// With the window at the back, a back frame is stored and gives true, while a front frame gives
// false.
bool QuorinMultiCameraFeedManager::keepWindowSample(const pix::SampleBufferRef& sample, capture::Output& output) {
    const auto position = pipDevicePosition_.load();
    const bool back = &output == backCameraVideoDataOutput_.get();
    const bool front = &output == frontCameraVideoDataOutput_.get();
    if ((position == DevicePosition::back && back) || (position == DevicePosition::front && front)) {
        // Still true with rendering off: false would send a window's frame on as a full-screen
        // one.
        if (!renderingEnabled_) return true;
        currentPiPSampleBuffer = sample;
        currentPiPMirrored_ = mirrorsVideo(output);
        currentPiPOutput_ = &output;
        return true;
    }
    if ((position == DevicePosition::back && front) || (position == DevicePosition::front && back)) return false;
    if (&output == backUltraCameraVideoDataOutput_.get() && renderingEnabled_) {
        currentPiP2SampleBuffer = sample;
        currentPiP2Mirrored_ = mirrorsVideo(output);
    }
    // Ultra-wide frames end here, stored or not, since that camera never fills the screen. So does
    // any frame while the window position is neither back nor front, and then nothing is mixed.
    return true;
}

void QuorinMultiCameraFeedManager::processVideoSampleBuffer(const pix::SampleBufferRef& sample,
                                                            capture::Output& output) {
    if (keepWindowSample(sample, output)) return;
    processFullScreenSampleBuffer(sample, mirrorsVideo(output));
}

// The full-screen camera sets the pace of the mix: each of its frames is combined with the newest
// stored window frames and lends the result its time. Window frames that come faster replace one
// another unseen, and slower ones are shown again.
void QuorinMultiCameraFeedManager::processFullScreenSampleBuffer(const pix::SampleBufferRef& sample, bool mirrored) {
    // The first full-screen frame's description is kept for createVideoSampleBuffer. It is taken
    // before the rendering test, so it is known even if rendering is off at that moment.
    if (!videoTrackSourceFormatDescription_ && sample->formatDescription()) {
        videoTrackSourceFormatDescription_ = sample->formatDescription();
        foundation::debug("videoTrackSourceFormatDescription processFullScreenSampleBuffer : " +
                          videoTrackSourceFormatDescription_->text());
    }
    if (!renderingEnabled_) return;
    const auto& format = sample->formatDescription();
    // Until the window camera has delivered its first picture there is nothing to mix, and the
    // full-screen frame is dropped.
    if (!sample->imageBuffer() || !format || !currentPiPSampleBuffer || !currentPiPSampleBuffer->imageBuffer()) return;
    // Read once, so that the two or three frames of one mix are either all passed through
    // mixedFrame or all left as they came.
    const bool recording = movieRecorder && movieRecorder->isRecording();
    auto frame = [this, recording](const pix::SampleBufferRef& from, bool fromMirrored) {
        return recording ? mixedFrame(from, fromMirrored) : from->imageBuffer();
    };
    const auto fullScreen = frame(sample, mirrored);
    const auto pip = frame(currentPiPSampleBuffer, currentPiPMirrored_);

    pix::PixelBufferRef mixed;
    // There is one mixer for a single window and another for two. Each is prepared from the first
    // full-screen format it meets and keeps that until setUltraWideCameraEnabled resets it.
    if (isUltraCameraStoped_) {
        if (!videoMixer2_.isPrepared()) videoMixer2_.prepare(format, 3);
        // Fetched anew for each mix, so a window moved during a recording moves in the movie from
        // the next frame on.
        videoMixer2_.pipFrame = normalizedPipFrame();
        mixed = videoMixer2_.mix(fullScreen, pip);
    } else {
        // With the ultra-wide camera on, no mix is made before its first frame. Switching the
        // camera clears the stored frame, so the mix also pauses after a switch until a new one
        // arrives.
        if (!currentPiP2SampleBuffer || !currentPiP2SampleBuffer->imageBuffer()) return;
        if (!videoMixer_.isPrepared()) videoMixer_.prepare(format, 3);
        videoMixer_.pipFrame = normalizedPipFrame();
        videoMixer_.pip2Frame = normalizedPip2Frame();
        mixed = videoMixer_.mix(fullScreen, pip, frame(currentPiP2SampleBuffer, currentPiP2Mirrored_));
    }
    if (!mixed) {
        foundation::error("Unable to combine video");
        return;
    }
    if (!recording) return;
    // The mixed picture takes the full-screen frame's time. The window frames may be older, and
    // using their times could repeat one or step backwards.
    auto wrapped = createVideoSampleBuffer(mixed, sample->presentationTimeStamp());
    if (!wrapped) {
        foundation::error("Error: Unable to create sample buffer from pixelbuffer");
        return;
    }
    movieRecorder->recordVideo(wrapped);
    // A failed writer (the storage filled) ends the mix now rather than at
    // the stop; its finish keeps what it holds and tells the user.
    if (movieRecorder->hasFailed()) stopMixedRecorder(unfinishedRecordings_.hold());
}

void QuorinMultiCameraFeedManager::processAudioSampleBuffer(const pix::SampleBufferRef& sample,
                                                            capture::Output& output) {
    // The sound follows the window's position, not the full-screen camera: with the window at the
    // back, the back microphone is recorded. Taking one of the two outputs keeps the same moment
    // from being written twice.
    const auto position = pipDevicePosition_.load();
    const bool heard = (position == DevicePosition::back && &output == backMicrophoneAudioDataOutput_.get()) ||
                       (position == DevicePosition::front && &output == frontMicrophoneAudioDataOutput_.get());
    if (heard && movieRecorder && movieRecorder->isRecording()) movieRecorder->recordAudio(sample);
}

// Wraps a mixed picture with the description of the first full-screen frame. Null means there is
// no sample to record; if the creation itself failed, the mix has by then been stopped and the
// delegate told, so the caller has nothing to end.
pix::SampleBufferRef QuorinMultiCameraFeedManager::createVideoSampleBuffer(const pix::PixelBufferRef& buffer,
                                                                           pix::MediaTime presentationTime) {
    if (!videoTrackSourceFormatDescription_) return nullptr;
    foundation::debug("videoTrackSourceFormatDescription : " + videoTrackSourceFormatDescription_->text());
    // Only the presentation time is given; duration and decode time are marked invalid, meaning
    // unknown.
    auto made = pix::SampleBuffer::forImageBuffer(
        buffer, videoTrackSourceFormatDescription_,
        {pix::MediaTime::invalid(), presentationTime, pix::MediaTime::invalid()});
    if (made.sample) return made.sample;
    foundation::error("Error: Sample buffer creation failed (error code: " + std::to_string(made.status) + ")");
    // The mix cannot go on: it ends and is saved with what it holds.
    recordingStarted_ = false;
    if (movieRecorder) stopMixedRecorder(unfinishedRecordings_.hold());
    reportRecordingError(delegate(), QuorinErrorType::errorSamplebuffercreationfailed);
    return nullptr;
}

// Finds the ultra-wide camera through the device type of the connections' input ports. Set-up
// gives that camera two connections, one to its data output and one to its preview layer, and both
// are switched.
void QuorinMultiCameraFeedManager::setUltraWideCameraEnabled(bool enabled, bool stopped, bool hidden) {
    bool found = false;
    for (const auto& connection : session_.connections()) {
        for (const auto& port : connection->inputPorts()) {
            if (port->sourceDeviceType != capture::DeviceType::builtInUltraWideCamera) continue;
            session_.beginConfiguration();
            connection->setEnabled(enabled);
            session_.commitConfiguration();
            found = true;
        }
    }
    // Without an ultra-wide connection nothing changes: the window keeps its visibility and the
    // samples' side its state.
    if (!found) return;
    backUltraCameraVideoPreviewView_->setHidden(hidden);
    // The samples' side changes between two samples.
    dataOutputQueue_.async([this, stopped] {
        // The flag, the stored frame and the mixers change together on the queue that mixes. A
        // frame left from before the switch would otherwise show up in the first mix after the
        // camera returns.
        isUltraCameraStoped_ = stopped;
        currentPiP2SampleBuffer = nullptr;
        videoMixer2_.reset();
        videoMixer_.reset();
    });
}

// The full-screen camera is the one opposite the window. Any position other than back gives the
// back camera.
capture::VideoDataOutput& QuorinMultiCameraFeedManager::fullScreenVideoOutput() {
    return pipDevicePosition_.load() == DevicePosition::back ? *frontCameraVideoDataOutput_
                                                             : *backCameraVideoDataOutput_;
}

void QuorinMultiCameraFeedManager::chooseMixedFrameTurns() {
    // Upright or upside down, mirrored and unmirrored frames turn alike.
    const bool sideways = device_hold::isLandscape(MainSettings::runTimeValues.deviceOrientationMode.get());
    // Holds the mirroring of the frames that need no turn; none means no frame is turned. Held
    // sideways with the unmirrored back camera on full screen it is false, so mirrored front
    // frames get a half turn, and still do if the cameras swap places during the recording.
    mixTurnMirrored_ = sideways ? std::optional(mirrorsVideo(fullScreenVideoOutput())) : std::nullopt;
}

pix::PixelBufferRef QuorinMultiCameraFeedManager::mixedFrame(const pix::SampleBufferRef& sample, bool mirrored) const {
    // Whichever camera fills the screen or a window now: the movie keeps the
    // turn it started with.
    if (mixTurnMirrored_ && *mixTurnMirrored_ != mirrored) return halfTurner_.turned(sample->imageBuffer());
    return sample->imageBuffer();
}

// None means the full-screen output has no video connection, and no transform can be given.
std::optional<graphics::AffineTransform> QuorinMultiCameraFeedManager::createVideoTransform() {
    // The mix is the full-screen camera's frame with windows over it: it
    // turns as that camera's frames do.
    auto connection = fullScreenVideoOutput().connection(capture::MediaType::video);
    if (!connection) {
        foundation::error("Could not find the back and front camera video connections");
        return std::nullopt;
    }
    const auto state = MainSettings::runTimeValues.deviceOrientationMode.get();
    // The stored orientation mode decides the transform; the device's own current orientation is
    // only printed.
    const auto wanted = heldVideoOrientation(state);
    foundation::debug("deviceOrientation : " + std::to_string(state));
    foundation::debug(std::string("UIDevice.current.orientation : ") +
                      (ui::Device::isLandscape(ui::Device::current().orientation()) ? "true" : "false"));
    foundation::debug("videoOrientation : " + std::to_string(static_cast<int>(wanted)));
    return orientationTransform(wanted, *connection);
}

// Returns the turn that brings frames from the connection's orientation to the wanted one, as the
// difference of two angles. For a back camera delivering portrait (0) and a wanted landscapeRight
// (-π/2) the turn is -π/2. For a front camera portrait is π, so the same wish gives -3π/2, which
// is a quarter turn the other way.
graphics::AffineTransform QuorinMultiCameraFeedManager::orientationTransform(capture::VideoOrientation wanted,
                                                                             const capture::Connection& connection) {
    const auto& ports = connection.inputPorts();
    // The first port leads to the device. A missing port, input or device gives the identity, so
    // the movie is stored unturned.
    auto device = ports.empty() || !ports.front()->input ? nullptr : ports.front()->input->device();
    if (!device || !device->hasMediaType(capture::MediaType::video)) {
        foundation::error("Video data output's video connection does not have a video device");
        return graphics::AffineTransform::identity();
    }
    // Goes by the device and not by the slot: a telephoto camera in the front slot counts as a
    // back camera.
    const bool front = device->position() == DevicePosition::front;
    auto angle = [front](capture::VideoOrientation orientation) {
        switch (orientation) {
        case capture::VideoOrientation::portrait: return front ? std::numbers::pi : 0.0;
        case capture::VideoOrientation::portraitUpsideDown: return front ? 0.0 : std::numbers::pi;
        case capture::VideoOrientation::landscapeRight: return -std::numbers::pi / 2;
        case capture::VideoOrientation::landscapeLeft: return std::numbers::pi / 2;
        }
        return 0.0;
    };
    return graphics::AffineTransform::rotation(angle(wanted) - angle(connection.videoOrientation()));
}

}  // namespace quorin

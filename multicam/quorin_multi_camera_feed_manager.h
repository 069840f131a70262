// The capture manager of the dual-video mode: one multi-camera session with
// three cameras and one microphone, each camera wired by explicit
// connections to its own data output and preview window.
//
//   camera 1: the back wide-angle camera;
//   camera 2: the back ultra-wide camera;
//   camera 3: the front wide-angle camera (isMultiIsFront), else the back
//             telephoto camera.
//
// The microphone's back and front capsules feed an audio output each. Every
// sample of the five outputs is routed on the "data output queue": to the
// per-camera movie writers, and into the picture-in-picture mix (the
// full-screen camera with the others in windows), which is recorded with one
// capsule's sound by a MultiMovieRecorder.
//
// Threads: configuration and starting run on the "session queue". Whatever a
// sample touches (the writers and their inputs and start times, the mixed
// recorder, the pending window samples, the mixers, isUltraCameraStoped)
// changes only on the data output queue: the main-queue operations that
// start, stop or switch something send that part there. The window
// rectangles and pipDevicePosition are written on the main thread and read
// there under a lock or atomically.
//
// Files by concern: multi_camera_setup.cpp (creation, set-up, windows),
// multi_camera_routing.cpp (samples, mixing, ultra-wide switch, transforms),
// multi_camera_recording.cpp (per-camera movies), multi_camera_mixed.cpp
// (the mixed movie), multi_camera_lifecycle.cpp (start, stop, notifications).
#pragma once

#include <array>
#include <atomic>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "capture/preview_view.h"
#include "capture/quorin_camera_delegate.h"
#include "capture/unfinished_recordings.h"
#include "multicam/half_turned_frame.h"
#include "multicam/pip_video_mixer.h"
#include "platform/capture/audio_data_output.h"
#include "platform/capture/capture_input.h"
#include "platform/capture/capture_session.h"
#include "platform/capture/sample_buffer_delegate.h"
#include "platform/capture/video_data_output.h"
#include "platform/dispatch/notification_center.h"
#include "platform/dispatch/queue.h"
#include "platform/graphics/geometry.h"
#include "platform/location/location_manager.h"
#include "platform/media/output_settings.h"

namespace photos {
class PhotoLibrary;
}

namespace quorin {

class MultiMovieRecorder;

// The window layouts of the dual-video mode (0 to 9); layouts 5 to 9 hide
// the ultra-wide window and stop its stream.
enum class MultiCamSelectionType { layout0, layout1, layout2, layout3, layout4, layout5, layout6, layout7, layout8, layout9 };
// None for a raw value outside 0 ... 9.
std::optional<MultiCamSelectionType> multiCamSelectionType(std::int64_t rawValue);
bool showsUltraWideWindow(MultiCamSelectionType layout);

class QuorinMultiCameraFeedManager : public capture::SampleBufferDelegate {
public:
    enum class SessionSetupResult { success = 0, notAuthorized = 1, configurationFailed = 2, multiCamNotSupported = 3 };

    // The three windows are required. Queues the set-up on the session queue.
    QuorinMultiCameraFeedManager(std::shared_ptr<PreviewView> backCameraVideoPreviewView,
                                 std::shared_ptr<PreviewView> frontCameraVideoPreviewView,
                                 std::shared_ptr<PreviewView> backUltraCameraVideoPreviewView);
    ~QuorinMultiCameraFeedManager() override;
    QuorinMultiCameraFeedManager(const QuorinMultiCameraFeedManager&) = delete;
    QuorinMultiCameraFeedManager& operator=(const QuorinMultiCameraFeedManager&) = delete;

    // Set on the main thread right after creation.
    void setDelegate(ui::Weak<QuorinCameraDelegate> delegate);
    ui::Weak<QuorinCameraDelegate> delegate() const;
    // The library the movies are saved into (the shared one unless set).
    void setPhotoLibrary(std::shared_ptr<photos::PhotoLibrary> library);
    std::shared_ptr<photos::PhotoLibrary> photoLibrary() const;
    location::LocationManager& locationManager() { return locationManager_; }

    // ---- session and set-up (multi_camera_setup.cpp)
    capture::MultiCamSession& session() { return session_; }
    dispatch::Queue& sessionQueue() { return sessionQueue_; }
    dispatch::Queue& dataOutputQueue() { return dataOutputQueue_; }
    SessionSetupResult setupResult() const { return setupResult_; }
    bool isSessionRunning() const { return isSessionRunning_; }
    const capture::DeviceInputRef& backCameraDeviceInput() const { return backCameraDeviceInput_; }
    const capture::DeviceInputRef& backUltraCameraDeviceInput() const { return backUltraCameraDeviceInput_; }
    const capture::DeviceInputRef& frontCameraDeviceInput() const { return frontCameraDeviceInput_; }
    const capture::DeviceInputRef& microphoneDeviceInput() const { return microphoneDeviceInput_; }
    capture::VideoDataOutput& backCameraVideoDataOutput() { return *backCameraVideoDataOutput_; }
    capture::VideoDataOutput& backUltraCameraVideoDataOutput() { return *backUltraCameraVideoDataOutput_; }
    capture::VideoDataOutput& frontCameraVideoDataOutput() { return *frontCameraVideoDataOutput_; }
    capture::AudioDataOutput& backMicrophoneAudioDataOutput() { return *backMicrophoneAudioDataOutput_; }
    capture::AudioDataOutput& frontMicrophoneAudioDataOutput() { return *frontMicrophoneAudioDataOutput_; }

    // Which camera is the small window: front = camera 3 small over camera 1;
    // back = camera 1 small over camera 3. Any other position mixes nothing.
    capture::DevicePosition pipDevicePosition() const { return pipDevicePosition_; }
    void setPipDevicePosition(capture::DevicePosition position) { pipDevicePosition_ = position; }
    graphics::Rect normalizedPipFrame() const;
    graphics::Rect normalizedPip2Frame() const;
    // Main thread: both windows again from the views and pipDevicePosition.
    void updateNormalizedPipFrames();

    // ---- routing (multi_camera_routing.cpp)
    void didOutputSampleBuffer(capture::Output& output, const pix::SampleBufferRef& sample,
                               capture::Connection& connection) override;
    // Main queue: the layouts that show the ultra-wide window start its
    // stream, the others stop it.
    void startUltraWideCamera() { setUltraWideCameraEnabled(true, false, false); }
    void stopUltraWideCamera() { setUltraWideCameraEnabled(false, true, true); }
    void setUltraWideCameraEnabled(bool enabled, bool stopped, bool hidden);
    // Display transform of the mixed movie; none without camera 1's connection.
    std::optional<graphics::AffineTransform> createVideoTransform();
    static graphics::AffineTransform orientationTransform(capture::VideoOrientation wanted,
                                                         const capture::Connection& connection);

    // ---- per-camera recording (multi_camera_recording.cpp); main queue
    // `camera` 1, 2 or 3. Whether the camera records: false when its
    // writer could not be made (the error is told).
    bool startRecording(int camera);
    void stopRecording(int camera);
    void startRecording1() { startRecording(1); }
    void startRecording2() { startRecording(2); }
    void startRecording3() { startRecording(3); }
    void stopRecording1() { stopRecording(1); }
    void stopRecording2() { stopRecording(2); }
    void stopRecording3() { stopRecording(3); }

    // ---- mixed recording (multi_camera_mixed.cpp)
    // Main queue: starts the mixed recording when `start` (the record
    // button's new state), stops it otherwise; the work runs on the data
    // output queue.
    void toggleMixedRecording(bool start);
    std::optional<media::AudioSettings> createAudioSettings();
    std::optional<media::VideoSettings> createVideoSettings();

    // ---- life cycle (multi_camera_lifecycle.cpp); main thread
    // Does nothing once the dual-video mode is left: the set-up's own start
    // may come after the screen has moved on. A start still queued when a
    // stop comes does nothing either.
    void startMultiCamSession();
    void stopMultiCamSession();

    // ---- state read on the data output queue (waits for it)
    bool recordingStarted();
    bool isRecording(int camera);
    bool isUltraCameraStoped();
    bool renderingEnabled();
    // The mixers, for inspection on the data output queue.
    PiPVideoMixer& videoMixer() { return videoMixer_; }
    PiPVideoMixer2& videoMixer2() { return videoMixer2_; }

private:
    struct CameraStream;

    // Set-up.
    void preparePreviews();
    void setUpMultiCamSession();
    bool configureBackCamera();
    bool configureBackUltraWideCamera();
    // Camera 1 or camera 2: the same steps, with camera 2's few texts of its own.
    bool configureBackSideCamera(bool ultraWide);
    bool configureFrontCamera();
    bool configureMicrophone();
    // One camera's input, outputs and connections; `messages` are its texts.
    struct CameraTexts;
    bool configureCamera(const capture::CaptureDeviceRef& device, const CameraTexts& texts, capture::DeviceInputRef& input,
                         capture::VideoDataOutput& output, capture::PreviewLayer* layer, bool mirror);

    // Routing, all on the data output queue.
    void routeSampleBuffer(capture::Output& output, const pix::SampleBufferRef& sample);
    void appendCameraSample(int camera, const pix::SampleBufferRef& sample, capture::Output& output);
    void processVideoSampleBuffer(const pix::SampleBufferRef& sample, capture::Output& output);
    // Keeps a window camera's frame as the newest of its window; false only
    // for the full-screen camera's, which is the mix's to draw.
    bool keepWindowSample(const pix::SampleBufferRef& sample, capture::Output& output);
    // `mirrored`: whether the full-screen camera's frames are mirrored.
    void processFullScreenSampleBuffer(const pix::SampleBufferRef& sample, bool mirrored);
    // The output of the camera that fills the mix (the one not in the
    // picture-in-picture window).
    capture::VideoDataOutput& fullScreenVideoOutput();
    // Which frames the mix turns half round, chosen with its transform.
    void chooseMixedFrameTurns();
    // A frame of the recorded mix from a camera that mirrors as `mirrored`
    // says, turned half round where the mix's turn was chosen for the other
    // mirroring.
    pix::PixelBufferRef mixedFrame(const pix::SampleBufferRef& sample, bool mirrored) const;
    void processAudioSampleBuffer(const pix::SampleBufferRef& sample, capture::Output& output);
    pix::SampleBufferRef createVideoSampleBuffer(const pix::PixelBufferRef& buffer, pix::MediaTime presentationTime);
    capture::DeviceInputRef& deviceInputOf(int camera);
    capture::VideoDataOutput& videoOutputOf(int camera);
    capture::AudioDataOutput& audioOutputOf(int camera);

    // Per-camera recording.
    std::filesystem::path makeRecordingFileURL();
    std::shared_ptr<CameraStream> setUpWriter(int camera);
    // `hold` counts the recording as unfinished until the library answers.
    void finishWriter(std::shared_ptr<CameraStream> stream, std::shared_ptr<void> hold = {});
    // A camera's stream whose writer failed (the storage filled), ended and
    // finished at once (data output queue).
    void endFailedCameraStream(int camera);

    // Mixed recording, on the data output queue.
    void startOrStopMixedRecording(bool start, std::shared_ptr<void> hold);
    // Stops the recorder and saves what it holds (`hold` kept until the
    // library answers); the mix is over.
    void stopMixedRecorder(std::shared_ptr<void> hold);
    // A start that could not make its recorder: the mix is over, case 35.
    void abandonMixedStart();
    void endBackgroundTask();
    void showRecordingStarted();

    // Life cycle. `stopsBefore`: the stops made when the start was asked.
    void startSessionIfConfigured(int stopsBefore);
    void addObservers();
    void didEnterBackground();
    void willEnterForground();
    void sessionRuntimeError(const dispatch::Notification& notification);
    void sessionWasInterrupted(const dispatch::Notification& notification);
    void restartSessionIfRunning();

    // Session and devices. The queues are declared last, so they go first,
    // after the destructor has stopped everything that feeds them.
    capture::MultiCamSession session_;
    capture::DeviceInputRef backCameraDeviceInput_;
    std::shared_ptr<capture::VideoDataOutput> backCameraVideoDataOutput_ = std::make_shared<capture::VideoDataOutput>();
    capture::DeviceInputRef backUltraCameraDeviceInput_;
    std::shared_ptr<capture::VideoDataOutput> backUltraCameraVideoDataOutput_ =
        std::make_shared<capture::VideoDataOutput>();
    capture::DeviceInputRef frontCameraDeviceInput_;
    std::shared_ptr<capture::VideoDataOutput> frontCameraVideoDataOutput_ = std::make_shared<capture::VideoDataOutput>();
    capture::DeviceInputRef microphoneDeviceInput_;
    std::shared_ptr<capture::AudioDataOutput> backMicrophoneAudioDataOutput_ = std::make_shared<capture::AudioDataOutput>();
    std::shared_ptr<capture::AudioDataOutput> frontMicrophoneAudioDataOutput_ =
        std::make_shared<capture::AudioDataOutput>();
    location::LocationManager locationManager_;
    std::atomic<bool> isSessionRunning_{false};
    // A start's check and the session's start against a stop: the stops
    // made so far, counted under the lock the stop holds while it stops.
    std::mutex startStopMutex_;
    int stops_ = 0;
    std::atomic<SessionSetupResult> setupResult_{SessionSetupResult::success};

    std::shared_ptr<PreviewView> backCameraVideoPreviewView_;
    std::shared_ptr<PreviewView> backUltraCameraVideoPreviewView_;
    std::shared_ptr<PreviewView> frontCameraVideoPreviewView_;
    capture::PreviewLayer* backCameraVideoPreviewLayer = nullptr;
    capture::PreviewLayer* backUltraCameraVideoPreviewLayer = nullptr;
    capture::PreviewLayer* frontCameraVideoPreviewLayer = nullptr;

    std::atomic<capture::DevicePosition> pipDevicePosition_{capture::DevicePosition::front};
    mutable std::mutex framesMutex_;
    graphics::Rect normalizedPipFrame_;
    graphics::Rect normalizedPip2Frame_;

    // The configuration lock each camera's set-up left held, released by the
    // camera's first recording start and never twice.
    std::array<std::atomic<bool>, 3> holdsSetUpLock_{};

    // ---- owned by the data output queue
    std::array<std::shared_ptr<CameraStream>, 3> streams_;
    std::unique_ptr<MultiMovieRecorder> movieRecorder;
    pix::SampleBufferRef currentPiPSampleBuffer;
    pix::SampleBufferRef currentPiP2SampleBuffer;
    bool renderingEnabled_ = true;
    bool recordingStarted_ = false;
    bool isUltraCameraStoped_ = false;
    // Whether the windows' newest frames are mirrored.
    bool currentPiPMirrored_ = false;
    // The camera output currentPiPSampleBuffer came from.
    const capture::Output* currentPiPOutput_ = nullptr;
    bool currentPiP2Mirrored_ = false;
    // Held sideways, the mirroring the recorded mix's turn was chosen for at
    // its start (the full-screen camera's then): a mirrored camera's
    // portrait frames show the scene turned the opposite way to an
    // unmirrored one's, so any frame that mirrors otherwise (a window's, or
    // the full-screen one's once the cameras swap) is turned half round.
    // None when no frame turns.
    std::optional<bool> mixTurnMirrored_;
    // Turns the mix's frames on the data queue, reusing its buffers.
    mutable HalfTurner halfTurner_;
    PiPVideoMixer videoMixer_;
    PiPVideoMixer2 videoMixer2_;
    pix::FormatDescriptionRef videoTrackSourceFormatDescription_;
    // The mixed recording's background task; used on the main queue only.
    std::shared_ptr<int> backgroundRecordingID_ = std::make_shared<int>(0);
    UnfinishedRecordings unfinishedRecordings_;
    // Main-queue work that reaches back into the manager checks it is still there.
    std::shared_ptr<int> lifetime_ = std::make_shared<int>(0);

    mutable std::mutex delegateMutex_;
    ui::Weak<QuorinCameraDelegate> delegate_;
    std::shared_ptr<photos::PhotoLibrary> photoLibrary_;
    std::vector<dispatch::ObserverToken> observers_;  // registered once, withdrawn with the manager

    dispatch::Queue sessionQueue_{"session queue"};
    dispatch::Queue dataOutputQueue_{"data output queue"};
};

}  // namespace quorin

// The single-camera capture engine behind the camera screen: one capture
// session with its camera, microphone, video, audio, photo and depth outputs,
// three serial queues, the per-frame path (watch frame, histogram, time-lapse
// thinning, live look, ND stacking, preview, recording, frame tick,
// saliency), the live-look renderers, the device-format work, photo
// requests, movie recording and the session's events.
//
// Everything it reports goes to its delegate, the camera screen. Its code is
// spread over one file per concern (frame_path, device_formats,
// camera_selection, photo_capture_request, asset_writer_recording,
// movie_file_recording, session_notifications, session_saves).
//
// Threads: reconfiguration runs on the "session queue"; video frames, depth
// data, synchronised deliveries and renderer replacement on "VideoDataQueue";
// sound on "AudioDataQueue". The renderers and the frame-path state belong to
// "VideoDataQueue": every change from elsewhere is sent there.
#pragma once

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "app/core/error_catalogue.h"
#include "app/core/work_ledger.h"
#include "capture/depth_mix_filter.h"
#include "capture/preview_metal_view.h"
#include "capture/quorin_camera_delegate.h"
#include "capture/unfinished_recordings.h"
#include "filters/core/filter_renderer.h"
#include "filters/core/stack_image.h"
#include "platform/capture/audio_data_output.h"
#include "platform/capture/capture_input.h"
#include "platform/capture/capture_session.h"
#include "platform/capture/depth_data_output.h"
#include "platform/capture/movie_file_output.h"
#include "platform/capture/photo_output.h"
#include "platform/capture/video_data_output.h"
#include "platform/dispatch/notification_center.h"
#include "platform/dispatch/queue.h"
#include "platform/imageio/jpeg_stream_encoder.h"
#include "platform/location/location_manager.h"
#include "platform/photos/photo_library.h"
#include "platform/photos/photos_types.h"

namespace quorin {

class PhotoCaptureProcessor;

// The exposure duration for a slider value v in 0 ... 1: min + (max - min)·v⁵,
// with both bounds at least 1/12000 s. Seconds.
double exposureDurationForSliderValue(double value, double minSeconds, double maxSeconds);
// The slider value that gives `seconds` on the same curve.
double sliderValueForExposureDuration(double seconds, double minSeconds, double maxSeconds);
// One frame at `framesPerSecond` as an exact duration: 29.97 is 1001/30000 s,
// 30 is 1/30 s.
pix::MediaTime frameDurationForRate(double framesPerSecond);

// The watch's preview of the frames: each frame, scaled down to fit the
// watch's preview, as a JPEG at quality 0.1 (none when it cannot be drawn
// or encoded), coded in one pass with
// tables fitted to an earlier frame, fitted again every 30 frames and for a
// frame whose JPEG would otherwise pass kWatchFrameRefitBytes: near the
// watch link's payload limit, where the frame's own tables (its smallest
// file) are worth their second pass.
imageio::JPEGStreamEncoder makeWatchFrameEncoder();
extern const std::size_t kWatchFrameRefitBytes;
// The first format of `target` subtype from `active` on, within the run of
// formats of active's size and maximum frame rate that starts at it: null
// when that run has none, none when `active` is not in the list.
std::optional<capture::DeviceFormatRef> formatVariant(const std::vector<capture::DeviceFormatRef>& formats,
                                                     const capture::DeviceFormatRef& active, pix::PixelFormat target);

class QuorinCameraFeedManager : public capture::SampleBufferDelegate,
                                public capture::DepthDataOutputDelegate,
                                public capture::DataOutputSynchronizerDelegate {
public:
    enum class LivePhotoMode { on, off };
    enum class DepthDataDeliveryMode { on, off };
    enum class PortraitEffectsMatteDeliveryMode { on, off };
    enum class HDRVideoMode { on, off };
    enum class ProResVideoMode { on, off };
    enum class SessionSetupResult { success, notAuthorized, configurationFailed };

    static constexpr float kExposureDurationPower = 5.0f;
    static constexpr float kExposureMinimumDuration = 1.0f / 12000.0f;
    static constexpr int kRetainedBufferHint = 3;

    // Configures nothing on the session.
    QuorinCameraFeedManager(std::shared_ptr<PreviewMetalView> previewMetalView, int windowOrientation);
    ~QuorinCameraFeedManager() override;
    QuorinCameraFeedManager(const QuorinCameraFeedManager&) = delete;
    QuorinCameraFeedManager& operator=(const QuorinCameraFeedManager&) = delete;

    // Not owning: the camera screen owns the manager and is its delegate.
    void setDelegate(ui::Weak<QuorinCameraDelegate> delegate);
    ui::Weak<QuorinCameraDelegate> delegate() const;

    // Life cycle. Set-up runs on the caller's thread; the rest is queued on
    // the session queue.
    virtual void setUpCaptureSession();
    virtual void startSession();
    virtual void stopSession(std::function<void(bool stopped)> completion = {});
    virtual void addMicrophoneInput();
    virtual void removeMicrophoneInput();
    virtual void setVideoStabilization(bool on);
    // On the caller's queue (the camera switch on the session queue).
    virtual void addDepthOutput();

    // Formats and frame rates.
    virtual void setFrameRate(double framesPerSecond);
    virtual void setVideoBufferSize(bool fullSize);
    // Photo configuration.
    // The completion gets the active format's size and the highest frame
    // rate any format of that size reaches (none when none lists a rate).
    using PhotoConfigurationCompletion = std::function<void(capture::Dimensions, std::optional<double> maxFrameRate)>;
    // Switches the session to `preset` (or, when it refuses it, to the high
    // preset with a warning) and re-applies the photo output's capabilities,
    // then searches the 10-bit variants again and completes on the session
    // queue. Without a camera: a warning, and no completion.
    virtual void applyPhotoConfiguration(capture::SessionPreset preset, PhotoConfigurationCompletion completion = {});
    // The exposure duration for a slider value under the camera's active
    // format; none without a camera.
    std::optional<pix::MediaTime> exposureDurationForSliderValue(double sliderValue) const;
    // The 10-bit ('x420') and ProRes-capable ('x422') variant of the active
    // format: the format itself, or one of the same size and rate right after it.
    capture::DeviceFormatRef tenBitVariantOfFormat(const capture::DeviceFormatRef& active) const;
    capture::DeviceFormatRef proResVariantOfFormat(const capture::DeviceFormatRef& active) const;

    // Camera selection. The completion runs on the main queue: false when
    // the camera could not be found, opened or added (the previous camera
    // stays).
    virtual void selectCamera(capture::DeviceType type, capture::DevicePosition position,
                              std::function<void(bool)> completion = {});
    virtual void updateMaxPhotoDimensions();
    // The completion runs on the session queue (at once with false when the
    // session is not running with a camera).
    virtual void applyVideoPreset(capture::SessionPreset preset, std::function<void(bool)> completion = {});
    virtual void setLivePhotoMode(LivePhotoMode mode);
    LivePhotoMode livePhotoMode() const { return livePhotoMode_; }
    // Index 0, 1 or 2: speed, balanced, quality; others re-apply the stored one.
    virtual void setPhotoQualityPrioritization(int index);
    capture::DeviceFormatRef selectedMovieMode10BitDeviceFormat() const;
    capture::DeviceFormatRef selectedMovieMode10BitDeviceFormatProRes() const;

    // Photo capture.
    // The shutter: builds the photo settings for the camera mode and its file
    // format, makes the request's PhotoCaptureProcessor and starts the
    // capture. Returns at once; the work runs on the session queue and every
    // outcome comes back through the delegate.
    virtual void startPhotoCapture();
    // Requests whose processor has not finished yet.
    int photoCapturesInProgress() const;
    // Blocks until no photo request is left (never from the session queue or
    // a processor's queue).
    void waitForPhotoCaptures() const;
    // Lets the photo captures in flight end, so their photos are kept: on the
    // main thread (whose queue and clock they need) by running the main
    // queue and the clock for them; a capture still unfinished after a long
    // grace is given up, and the log says so. The application's quit and the
    // manager's destructor call it.
    void finishPhotoCaptures();
    int inProgressLivePhotoCapturesCount() const { return photoRequests_->livePhotoCaptures; }
    // Where geotagged photos, recordings and frame saves get their location from.
    location::LocationManager& locationManager() { return *locationManager_; }
    // Where the phone is, for what is stored now: none unless geotagging is
    // on and a location is known.
    std::optional<photos::Location> geotagLocation() const;
    // The library captures are written to (the shared one unless set).
    void setPhotoLibrary(std::shared_ptr<photos::PhotoLibrary> library);
    std::shared_ptr<photos::PhotoLibrary> photoLibrary() const;

    // Live looks.
    void installFilters(std::shared_ptr<FilterRenderer> video, std::shared_ptr<FilterRenderer> photo);
    void clearFilters();
    void setVideoFilter(std::shared_ptr<FilterRenderer> renderer);
    void setPhotoFilter(std::shared_ptr<FilterRenderer> renderer);
    void resetDepthMixFilter();
    // The renderers as the video data queue holds them now.
    std::shared_ptr<FilterRenderer> videoFilter() const;
    std::shared_ptr<FilterRenderer> photoFilter() const;

    // ND stacking: the running result, cleared by the camera screen when a
    // run ends.
    pix::PixelBufferRef currentPixelBuffer() const;
    foundation::PlistDict currentBufferMetaData() const;
    void clearStackedFrame();

    // Recording.
    // Asset-writer recording of processed pictures (live looks, ND video,
    // time-lapse, depth effects); start and stop on the main thread. A start
    // that cannot make its writer reports and leaves the recording state; a
    // stop finishes that one recording and saves it into the photo library,
    // keeping the file and reporting when it cannot.
    void startWriterRecording();
    void stopWriterRecording();
    bool isRecording() const { return isRecording_; }
    // The movie file of the running recording; empty when none.
    std::filesystem::path videoUrl() const;
    // The next movie in Documents, named by epoch milliseconds with ".mov";
    // a file already there is removed first (none when it cannot be).
    std::optional<std::filesystem::path> makeMovieOutputURL();
    // The frame path's append: the sample, the output that delivered it (none
    // for synchronised deliveries), the output it counts as, and the picture
    // to write (none for sound).
    void appendSampleToWriter(const pix::SampleBufferRef& sample, capture::Output* deliveredBy,
                              capture::Output& treatedAs, const pix::PixelBufferRef& pixelBuffer);
    // The session's movie-file output: added (with a search for the 10-bit
    // and ProRes variants of the camera's format) or removed on the session
    // queue; reports case 0 after a failed set-up.
    void setMovieOutput(bool remove);
    std::shared_ptr<capture::MovieFileOutput> movieFileOutput() const;
    // Stops the running movie-file recording or starts a new one (main
    // thread); the finished movie goes into the photo library.
    void startOrStopMovieFile();
    // Stops the running movie-file recording, and never starts one (main
    // thread): when none runs (it ended by itself, its writer failing) the
    // screen waiting for its end is free again at once.
    void stopMovieFile();
    // 10-bit HDR and ProRes video: the camera's active format follows, on the
    // main queue after the work already on the session queue.
    void setHDRVideo(bool on);
    void setProResVideo(bool on);
    HDRVideoMode hdrVideoMode() const { return hdrVideoMode_; }
    ProResVideoMode proResVideoMode() const { return proResVideoMode_; }
    // The background task that keeps a movie-file recording alive; none
    // while no recording holds one (main thread).
    std::optional<int> backgroundRecordingID() const;

    // Stand-ins a test or a benchmark may install in place of the writer's
    // append (appendSampleToWriter) and of the saliency analysis.
    // WriterAppend takes the sample, the output that delivered it (none
    // for synchronised deliveries), the output it counts as, and the pixel
    // buffer to write (none for sound).
    using WriterAppend = std::function<void(const pix::SampleBufferRef& sample, capture::Output* deliveredBy,
                                            capture::Output& treatedAs, const pix::PixelBufferRef& pixelBuffer)>;
    void setWriterAppend(WriterAppend append);
    using SaliencyAnalyzer = std::function<std::optional<SaliencyObservation>(const pix::PixelBufferRef& frame)>;
    void setSaliencyAnalyzer(SaliencyAnalyzer analyzer);

    // Session events. The handlers run on the posting thread; the delegate
    // moves its interface work to the main queue itself.
    void subjectAreaDidChange(const dispatch::Notification& notification);
    void sessionRuntimeError(const dispatch::Notification& notification);
    void didEnterBackground(const dispatch::Notification& notification);
    void willEnterForground(const dispatch::Notification& notification);
    void didBecomeActive(const dispatch::Notification& notification);
    void sessionWasInterrupted(const dispatch::Notification& notification);
    void sessionInterruptionEnded(const dispatch::Notification& notification);
    void setRecommendedFrameRateRangeForPressureState(const capture::SystemPressureState& state);
    // Points of interest for the focus (unless focus is locked in the
    // settings) and the exposure, then subject-area monitoring; on the
    // session queue. `devicePoint` is in 0 ... 1 on both axes.
    void focusAndExpose(capture::FocusMode focusMode, capture::ExposureMode exposureMode, capture::Point devicePoint,
                        bool monitorSubjectAreaChange);
    // One-shot saves of a single frame into the photo library: the stacked
    // ND frame (turned upright, with the last photo's metadata) and the
    // filtered depth preview frame. `done` runs once the save has ended,
    // whichever way; a frame the library does not take is kept among the
    // kept captures and reported to the delegate.
    using FrameSaveCompletion = std::function<void()>;
    void saveCurrentFrame(FrameSaveCompletion done = {});
    // The same save of a stacked frame held since (the stack as an ND
    // exposure was stopped, while its photo was still in the camera).
    void saveStackedFrame(const pix::PixelBufferRef& frame, FrameSaveCompletion done = {});
    void saveCurrentDepthFrame(FrameSaveCompletion done = {});
    // The stacked ND frame so far written among the kept captures, where the
    // next launch joins it into the library (a quit that could not wait for
    // its save); with the last photo's metadata, else the frame's own. The
    // file; none when there is no frame or it cannot be written.
    std::optional<std::filesystem::path> keepCurrentFrame();

    // Capture-side delegates.
    void didOutputSampleBuffer(capture::Output& output, const pix::SampleBufferRef& sample,
                               capture::Connection& connection) override;
    void didOutputDepthData(capture::DepthDataOutput&, const capture::DepthData&, pix::MediaTime,
                            capture::Connection&) override {}
    void didOutputSynchronizedDataCollection(capture::DataOutputSynchronizer& synchronizer,
                                             const capture::SynchronizedDataCollection& collection) override;

    // State (read by the camera screen and the tests).
    capture::Session& session() { return *session_; }
    dispatch::Queue& sessionQueue() { return sessionQueue_; }
    dispatch::Queue& dataOutputQueue() { return dataOutputQueue_; }
    dispatch::Queue& audioDataOutputQueue() { return audioDataOutputQueue_; }
    SessionSetupResult setupResult() const { return setupResult_; }
    bool isSessionRunning() const { return isSessionRunning_; }
    capture::DeviceInputRef videoDeviceInput() const;
    const std::shared_ptr<capture::VideoDataOutput>& videoDataOutput() const { return videoDataOutput_; }
    const std::shared_ptr<capture::AudioDataOutput>& audioOutput() const { return audioOutput_; }
    const std::shared_ptr<capture::PhotoOutput>& photoOutput() const { return photoOutput_; }
    const std::shared_ptr<capture::DepthDataOutput>& depthDataOutput() const { return depthDataOutput_; }
    std::shared_ptr<capture::DataOutputSynchronizer> outputSynchronizer() const;
    bool depthVisualizationEnabled() const { return depthVisualizationEnabled_; }
    DepthDataDeliveryMode depthDataDeliveryMode() const { return depthDataDeliveryMode_; }
    PortraitEffectsMatteDeliveryMode portraitEffectsMatteDeliveryMode() const { return portraitMatteMode_; }
    std::vector<capture::SemanticSegmentationMatteType> selectedSemanticSegmentationMatteTypes() const;
    capture::QualityPrioritization photoQualityPrioritizationMode() const { return qualityMode_; }
    DepthMixFilter& depthMixFilter() { return depthMixFilter_; }
    const std::shared_ptr<PreviewMetalView>& previewMetalView() const { return previewMetalView_; }
    std::atomic<bool> renderingEnabled{true};
    // A depth photo's filtered still: the next depth frame the preview shows
    // after the photo, saved into the library as a photo of its own. Up from
    // the request until the request ends, whichever way: the still saved (or
    // its save failed), or the still not coming (the next delivered frame
    // could not be mixed, a frame came without the depth effect, the effect
    // was turned off, the camera or the mode changed, the session stopped or
    // failed). Lowered only with the still's entry (below).
    std::atomic<bool> saveCurrentFilteredDepth{false};
    // The filtered depth still a photo asks for is work of its own until it
    // is saved: its entry opens with the request (a quit waits for it, even
    // after the photo's own entry closed) and closes as the request ends, the
    // flag going down with it. Any thread. A still already asked for answers
    // a second request too: one entry stands for both.
    void askForFilteredDepthStill();
    // The still asked for is not coming: the flag goes down and its entry
    // closes (nothing when none is asked for). Any thread; the camera screen
    // calls it as the depth effect is turned off or the mode changes, the
    // manager as the session stops or fails and as the camera or the mode's
    // configuration changes, the frame path for a frame that cannot answer it.
    void endFilteredDepthStill();

protected:
    // Session observers: registered when the session starts, removed when it stops.
    virtual void addObservers();
    virtual void removeObservers();
    // Moves the camera's observations to `device` while the session is observed.
    void observeCamera(const capture::CaptureDeviceRef& device);
    // Reports through the delegate (warnings for cases 19 and 20).
    void report(QuorinErrorType type, const std::optional<capture::CaptureError>& underlying = std::nullopt) const;
    // Sets the photo output's maximum dimensions from the device's formats.
    void applyMaxPhotoDimensions(const capture::CaptureDevice& device);
    // Finds both 10-bit variants of the camera's active format and tells
    // the camera screen which exist.
    void refreshVideoFormatSupport(const capture::CaptureDevice& device);
    void applyDepthOptions();
    // ProRAW on when supported, the 48 MP flag, optionally the photo
    // dimensions; saves the settings.
    void applyProRAW(const capture::CaptureDevice& device, bool withDimensions);
    void clearVideoFormats();
    void replaceVideoInput(capture::DeviceType type, capture::DevicePosition position,
                           const std::function<void(bool)>& completion);
    capture::DeviceFormatRef variantOfFormat(const capture::DeviceFormatRef& active, pix::PixelFormat target) const;

private:
    void processVideoFrame(const pix::SampleBufferRef& sample, capture::Output& output);
    void filterVideoFrame(const pix::SampleBufferRef& sample, capture::Output& output);
    void stackNDFrame(const pix::SampleBufferRef& sample, capture::Output& output);
    // The effect mixed in by depth, shown and recorded; the mix, none when
    // the frame could not be mixed.
    pix::PixelBufferRef processDepthFrame(const pix::SampleBufferRef& sample, const capture::DepthData& depth);
    void appendToWriter(const pix::SampleBufferRef& sample, capture::Output* deliveredBy, capture::Output& treatedAs,
                        const pix::PixelBufferRef& pixelBuffer);
    void showInPreview(const pix::PixelBufferRef& buffer);
    void replaceFilter(std::shared_ptr<FilterRenderer>& slot, std::shared_ptr<FilterRenderer> renderer);
    // Installs `renderer` in `slot` unless the slot was cleared or set since
    // `generation` was read (a queued install never undoes a later clear).
    void installQueued(std::shared_ptr<FilterRenderer>& slot, const std::atomic<std::uint64_t>& current,
                       std::uint64_t generation, std::shared_ptr<FilterRenderer> renderer);
    // Runs `work` on the video data queue and waits (inline when already there).
    void onVideoQueue(const std::function<void()>& work) const;
    bool isVideoOutput(const capture::Output& output) const { return &output == videoDataOutput_.get(); }

    // Made in this order by the initialiser.
    std::shared_ptr<StackImage> blendFilter;
    DepthMixFilter depthMixFilter_;
    std::unique_ptr<capture::Session> session_;
    dispatch::Queue sessionQueue_{"session queue"};
    mutable dispatch::Queue dataOutputQueue_{"VideoDataQueue"};
    dispatch::Queue audioDataOutputQueue_{"AudioDataQueue"};
    std::shared_ptr<capture::VideoDataOutput> videoDataOutput_;
    std::shared_ptr<capture::AudioDataOutput> audioOutput_;
    capture::CaptureDeviceRef audioDevice;
    std::shared_ptr<capture::DepthDataOutput> depthDataOutput_;
    std::shared_ptr<capture::PhotoOutput> photoOutput_;
    // Photo requests: the processors by their settings' unique id (let go
    // on the session queue), the Live Photo movies under way, the location
    // source and the library the captures go to. The requests' own handlers
    // hold the state weakly, so a request that outlives the manager reaches
    // nothing of it.
    struct PhotoRequests {
        std::map<std::int64_t, std::shared_ptr<PhotoCaptureProcessor>> inProgressPhotoCaptureDelegates;
        std::mutex mutex;  // inProgressPhotoCaptureDelegates and photoLibrary_
        std::condition_variable idle;
        std::atomic<int> livePhotoCaptures{0};
    };
    std::shared_ptr<PhotoRequests> photoRequests_ = std::make_shared<PhotoRequests>();
    // The filtered depth still's entry, changed together with the flag under
    // the lock, so that exactly one of the frame that answers the request,
    // its save and the steps that end it takes the entry. Nothing but the
    // save's completion (which holds the ticket itself, not the manager)
    // carries it past the manager.
    std::mutex filteredDepthMutex_;
    WorkTicketRef filteredDepthHold_;
    // Takes the request for the one frame or save that answers it: none when
    // none was asked for (the flag was down); else the entry's hold.
    std::optional<WorkTicketRef> claimFilteredDepthStill();
    // The frame path's answer to a request, after each delivered depth frame:
    // the still saved from `mixed`, or, with no mix, the request ended.
    void answerFilteredDepthStill(const pix::PixelBufferRef& mixed);
    // Saves `frame` as the filtered depth still; the entry `hold` (if any)
    // closes as the save ends, whichever way, before `done` runs.
    void saveDepthFrame(const pix::PixelBufferRef& frame, WorkTicketRef hold, FrameSaveCompletion done);
    std::unique_ptr<location::LocationManager> locationManager_ = std::make_unique<location::LocationManager>();
    std::shared_ptr<photos::PhotoLibrary> photoLibrary_;
    std::shared_ptr<PreviewMetalView> previewMetalView_;
    int windowOrientation_;

    mutable std::mutex mutex_;  // the delegate, the inputs, the stand-ins
    ui::Weak<QuorinCameraDelegate> delegate_;
    capture::DeviceInputRef videoDeviceInput_;
    capture::DeviceInputRef audioDeviceInput;
    std::shared_ptr<capture::DataOutputSynchronizer> _outputSynchronizer;
    WriterAppend writerAppend_;
    SaliencyAnalyzer saliencyAnalyzer_;
    std::vector<capture::SemanticSegmentationMatteType> matteTypes_;
    capture::DeviceFormatRef tenBitFormat_;
    capture::DeviceFormatRef proResFormat_;
    std::atomic<LivePhotoMode> livePhotoMode_{LivePhotoMode::off};
    // Recording: the asset-writer recording under way (its writer, inputs,
    // file and session start) and the movie-file output with its delegate.
    struct WriterRecording;
    struct MovieFileDelegate;
    // Starts a movie-file recording into a new temporary movie (session queue).
    void startMovieFileRecording(const std::shared_ptr<capture::MovieFileOutput>& output,
                                 const std::shared_ptr<MovieFileDelegate>& recorder);
    // Ends a writer recording taken out of the manager (stopped, or its
    // writer failed): the writer finished and the movie saved, or kept and
    // reported.
    void finishWriterRecording(std::shared_ptr<WriterRecording> recording);
    void applyHDRVideoFormat(bool on);
    void applyProResVideoFormat(bool on);
    // Runs `work` on the main queue once the session queue has reached it,
    // unless the manager has gone in the meantime.
    void onMainAfterSessionQueue(std::function<void()> work);
    // Main-queue work that reaches back into the manager checks it is still there.
    std::shared_ptr<int> lifetime_ = std::make_shared<int>(0);
    std::shared_ptr<MovieFileDelegate> movieFileDelegate() const;
    // Counts one recording as unfinished for as long as the returned hold
    // (or a copy) lives; the finishing steps carry it to the library's answer.
    std::shared_ptr<void> holdUnfinishedRecording() { return unfinishedRecordings_.hold(); }
    UnfinishedRecordings unfinishedRecordings_;
    mutable std::mutex recordingMutex_;  // the writer recording, the movie-file output and its delegate
    std::shared_ptr<WriterRecording> writerRecording_;
    std::atomic<bool> isRecording_{false};
    std::shared_ptr<capture::MovieFileOutput> movieFileOutput_;
    mutable std::shared_ptr<MovieFileDelegate> movieFileDelegate_;
    std::atomic<HDRVideoMode> hdrVideoMode_{HDRVideoMode::off};
    std::atomic<ProResVideoMode> proResVideoMode_{ProResVideoMode::off};

    std::atomic<SessionSetupResult> setupResult_{SessionSetupResult::success};
    std::atomic<bool> isSessionRunning_{false};
    // Session events.
    void stopRenderingInBackground();
    // Asks for library access, then adds the JPEG as a new photo.
    void savePhotoData(foundation::Data jpeg, FrameSaveCompletion done);
    // The stacked frame turned upright as a JPEG carrying `metadata`.
    std::optional<foundation::Data> frameJPEG(const pix::PixelBufferRef& frame, const foundation::PlistDict& metadata) const;
    // A frame the library does not take is kept and reported to `target`.
    static void addPhotoDataAsset(const std::shared_ptr<photos::PhotoLibrary>& library,
                                  photos::AuthorizationStatus status, foundation::Data jpeg,
                                  const std::optional<photos::Location>& where,
                                  const ui::Weak<QuorinCameraDelegate>& target, FrameSaveCompletion done);
    std::vector<dispatch::ObserverToken> cameraObservationsOf(const capture::CaptureDeviceRef& device);
    std::mutex observersMutex_;
    std::vector<dispatch::ObserverToken> notificationObservers_;
    // The current camera's subject-area and system-pressure observations;
    // they follow the camera when it is switched.
    std::vector<dispatch::ObserverToken> cameraObservations_;
    std::atomic<bool> depthVisualizationEnabled_{false};
    std::atomic<DepthDataDeliveryMode> depthDataDeliveryMode_{DepthDataDeliveryMode::on};
    std::atomic<PortraitEffectsMatteDeliveryMode> portraitMatteMode_{PortraitEffectsMatteDeliveryMode::off};
    std::atomic<capture::QualityPrioritization> qualityMode_{capture::QualityPrioritization::quality};

    // Frame-path state of "VideoDataQueue" (the counters also run for sound
    // samples on "AudioDataQueue", hence the lock around the per-sample steps).
    mutable std::recursive_mutex frameMutex_;
    imageio::JPEGStreamEncoder watchFrameEncoder_ = makeWatchFrameEncoder();
    int skipFrameForHistogram = 20;
    int skipFrameForThirdEye = 20;
    std::int64_t fastMuliplierSkip = 0;
    pix::MediaTime lasttimeStamp = pix::MediaTime::make(0, 0);
    pix::PixelBufferRef currentPixelBuffer_;
    pix::FormatDescriptionRef currentFormatDescription;
    foundation::PlistDict currentBufferMetaData_;
    pix::PixelBufferRef depthDataMap_;
    std::shared_ptr<FilterRenderer> videoFilter_;
    std::shared_ptr<FilterRenderer> photoFilter_;
    // Counts the synchronous changes of each slot (clear, set): an install
    // queued before one of them is dropped when its turn comes.
    std::atomic<std::uint64_t> videoFilterGeneration_{0};
    std::atomic<std::uint64_t> photoFilterGeneration_{0};
};

}  // namespace quorin

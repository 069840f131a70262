// Creation and session set-up: the three cameras and the microphone wired by
// explicit connections, the 30 frames-per-second format of the back
// cameras, and the windows' rectangles.
#include <atomic>

#include "app/core/error_catalogue.h"
#include "app/core/main_settings.h"
#include "capture/recording_library.h"
#include "multicam/frame_rate_format.h"
#include "multicam/multi_movie_recorder.h"
#include "multicam/quorin_multi_camera_feed_manager.h"
#include "platform/capture/capture_connection.h"
#include "platform/capture/device_discovery.h"
#include "platform/dispatch/queue.h"
#include "platform/foundation/console.h"
#include "platform/photos/photo_library.h"
#include "platform/ui/application.h"

namespace quorin {

using capture::DevicePosition;
using capture::DeviceType;
using capture::MediaType;

namespace {

// Asked of the two back cameras; the front slot keeps the format its device comes with.
constexpr int kFrameRate = 30;

// Each step's own configuration bracket, committed on every way out.
class ConfigurationScope {
public:
    // A step's bracket lies inside the one setUpMultiCamSession holds open around the whole
    // set-up.
    explicit ConfigurationScope(capture::Session& session) : session_(session) { session_.beginConfiguration(); }
    ~ConfigurationScope() { session_.commitConfiguration(); }
    // A copy would commit a second time for a single begin.
    ConfigurationScope(const ConfigurationScope&) = delete;
    ConfigurationScope& operator=(const ConfigurationScope&) = delete;

private:
    capture::Session& session_;
};

}  // namespace

// Accepts 0 to 9 and gives none for anything else, such as -1 or 10. The range is tested before
// the cast because a cast does not check that the layout exists.
std::optional<MultiCamSelectionType> multiCamSelectionType(std::int64_t rawValue) {
    if (rawValue < 0 || rawValue > 9) return std::nullopt;
    return static_cast<MultiCamSelectionType>(rawValue);
}

// Depends on the order of the layouts: 0 to 4 show the ultra-wide window, 5 to 9 do not. A layout
// added or moved in the enumeration has to respect that border.
bool showsUltraWideWindow(MultiCamSelectionType layout) { return static_cast<int>(layout) <= 4; }

// What a camera's set-up prints when a step fails.
struct QuorinMultiCameraFeedManager::CameraTexts {
    const char* createInput;  // followed by the error
    const char* addInput;
    const char* videoPort;
    const char* addOutput;
    const char* addConnection;
    const char* addPreviewConnection;
};

// The views come in the order back, front, ultra-wide, and all three must be present, as
// preparePreviews uses them at once. The session is set up later on the session queue, so a
// finished constructor does not mean a configured session.
QuorinMultiCameraFeedManager::QuorinMultiCameraFeedManager(std::shared_ptr<PreviewView> back,
                                                           std::shared_ptr<PreviewView> front,
                                                           std::shared_ptr<PreviewView> backUltra)
    : backCameraVideoPreviewView_(std::move(back)), backUltraCameraVideoPreviewView_(std::move(backUltra)),
      frontCameraVideoPreviewView_(std::move(front)) {
    preparePreviews();
}

// Takes things apart in the order that keeps callbacks from reaching a half-destroyed manager:
// set-up finishes, observers go, the outputs lose their delegate, the session stops, and the data
// output queue runs dry.
QuorinMultiCameraFeedManager::~QuorinMultiCameraFeedManager() {
    // The session queue registers the observers: let it finish first.
    sessionQueue_.sync([] {});
    observers_.clear();
    // Done before the data output queue is drained below, so that no new samples line up behind
    // the last wait.
    for (auto* output : {backCameraVideoDataOutput_.get(), backUltraCameraVideoDataOutput_.get(),
                         frontCameraVideoDataOutput_.get()})
        output->setSampleBufferDelegate(nullptr, nullptr);
    backMicrophoneAudioDataOutput_->setSampleBufferDelegate(nullptr, nullptr);
    frontMicrophoneAudioDataOutput_->setSampleBufferDelegate(nullptr, nullptr);
    session_.stopRunning();
    // Waits for a sample still being routed and for blocks queued earlier, such as the one from
    // setUltraWideCameraEnabled, which hold a bare pointer to the manager.
    dataOutputQueue_.sync([] {});
    for (auto* view : {backCameraVideoPreviewView_.get(), backUltraCameraVideoPreviewView_.get(),
                       frontCameraVideoPreviewView_.get()})
    {
        // The views are shared and can outlive the manager, while their layers were given the
        // address of its session. Both links are cut before that session is destroyed.
        view->previewLayer().setFrameHandler(nullptr);
        view->previewLayer().setSessionWithNoConnection(nullptr);
    }
}

namespace {

// Each new frame of a window's connection is drawn on the main queue; frames
// that come while a redraw waits are shown by it.
void showFramesAsTheyCome(const std::shared_ptr<PreviewView>& view) {
    // The handler is stored in the view's own layer; a strong pointer in it would keep the view
    // alive for good.
    std::weak_ptr<PreviewView> weak = view;
    auto pending = std::make_shared<std::atomic<bool>>(false);
    view->previewLayer().setFrameHandler([weak, pending] {
        // The flag is shared by the handler and the queued block. If three frames come before the
        // main queue gets to run, the first queues a redraw and the other two return here.
        if (pending->exchange(true)) return;
        dispatch::Queue::main().async([weak, pending] {
            // Cleared before drawing, so a frame that arrives during the redraw queues another
            // one. Cleared afterwards, that frame could be missed until the next.
            pending->store(false);
            if (auto window = weak.lock()) window->refreshContents();
        });
    });
}

}  // namespace

void QuorinMultiCameraFeedManager::setDelegate(ui::Weak<QuorinCameraDelegate> delegate) {
    std::lock_guard lock(delegateMutex_);
    delegate_ = std::move(delegate);
}

// Hands out a copy taken under the lock, so callers talk to the delegate without holding the
// mutex.
ui::Weak<QuorinCameraDelegate> QuorinMultiCameraFeedManager::delegate() const {
    std::lock_guard lock(delegateMutex_);
    return delegate_;
}

void QuorinMultiCameraFeedManager::setPhotoLibrary(std::shared_ptr<photos::PhotoLibrary> library) {
    std::lock_guard lock(delegateMutex_);
    photoLibrary_ = std::move(library);
}

// Falls back to the shared library when none was set. The caller gets its own shared pointer,
// which stays valid if the library is replaced meanwhile.
std::shared_ptr<photos::PhotoLibrary> QuorinMultiCameraFeedManager::photoLibrary() const {
    std::lock_guard lock(delegateMutex_);
    return photoLibrary_ ? photoLibrary_ : photos::PhotoLibrary::shared();
}

// Read on the data output queue for each mix while updateNormalizedPipFrames may be writing; the
// lock prevents a half-written rectangle.
graphics::Rect QuorinMultiCameraFeedManager::normalizedPipFrame() const {
    std::lock_guard lock(framesMutex_);
    return normalizedPipFrame_;
}

graphics::Rect QuorinMultiCameraFeedManager::normalizedPip2Frame() const {
    std::lock_guard lock(framesMutex_);
    return normalizedPip2Frame_;
}

// The layers are attached and their pointers stored before set-up is queued, because
// configureCamera connects to those pointers and fails on a null one.
void QuorinMultiCameraFeedManager::preparePreviews() {
    for (const auto& view : {backCameraVideoPreviewView_, backUltraCameraVideoPreviewView_, frontCameraVideoPreviewView_}) {
        view->previewLayer().setSessionWithNoConnection(&session_);
        showFramesAsTheyCome(view);
    }
    backCameraVideoPreviewLayer = &backCameraVideoPreviewView_->previewLayer();
    backUltraCameraVideoPreviewLayer = &backUltraCameraVideoPreviewView_->previewLayer();
    frontCameraVideoPreviewLayer = &frontCameraVideoPreviewView_->previewLayer();
    // Gives the mixers a first set of rectangles. If the views have no size yet this changes
    // nothing, and it has to be called again once they do.
    updateNormalizedPipFrames();
    // The bare pointer is good for the length of the set-up because the destructor waits for the
    // session queue.
    sessionQueue_.async([this] { setUpMultiCamSession(); });
    // The screen stays on while the cameras run.
    ui::Application::shared().setIdleTimerDisabled(true);
}

// Expresses both windows as fractions of the full-screen view, which lets the mixers place them in
// a frame of any size. It has to run again whenever the windows move or the cameras swap.
void QuorinMultiCameraFeedManager::updateNormalizedPipFrames() {
    PreviewView* full = nullptr;
    PreviewView* small = nullptr;
    switch (pipDevicePosition_.load()) {
    case DevicePosition::front:
        full = backCameraVideoPreviewView_.get();
        small = frontCameraVideoPreviewView_.get();
        break;
    case DevicePosition::back:
        full = frontCameraVideoPreviewView_.get();
        small = backCameraVideoPreviewView_.get();
        break;
    default:
        // Neither camera can be told to be the full-screen one, so the delegate gets an error and
        // the old rectangles stay.
        if (auto target = delegate())
            target->showCaptureError(makeError(QuorinErrorType::unexpectedpipdeviceposition, std::nullopt));
        return;
    }
    // Each window's bounds are first converted to the full-screen view's coordinates, so the views
    // need not share a parent.
    const auto pip = small->convertRect(small->bounds(), full);
    const auto pip2 = backUltraCameraVideoPreviewView_->convertRect(backUltraCameraVideoPreviewView_->bounds(), full);
    const auto size = full->frame().size;
    // A window without area has no unit square: the rectangles stay.
    if (!(size.width > 0) || !(size.height > 0)) return;
    auto normalize = [&](const graphics::Rect& r) {
        // In a full-screen view of 400 by 800, a window at (300, 40) sized 80 by 160 becomes
        // (0.75, 0.05, 0.2, 0.2).
        return graphics::Rect(r.x() / size.width, r.y() / size.height, r.width() / size.width,
                              r.height() / size.height);
    };
    std::lock_guard lock(framesMutex_);
    normalizedPipFrame_ = normalize(pip);
    normalizedPip2Frame_ = normalize(pip2);
}

// Runs on the session queue and leaves its outcome in setupResult_. The steps are chained so that
// the first failure skips the rest, and the session is started only after all four succeeded.
void QuorinMultiCameraFeedManager::setUpMultiCamSession() {
    // Any earlier result other than success stops the set-up, so a failed one is not tried again
    // unless the result is put back.
    if (setupResult_ != SessionSetupResult::success) return;
    if (!capture::MultiCamSession::isMultiCamSupported()) {
        foundation::warning("MultiCam not supported on this device");
        setupResult_ = SessionSetupResult::multiCamNotSupported;
        return;
    }
    session_.beginConfiguration();
    session_.setSessionPreset(capture::SessionPreset::inputPriority);
    // The front slot is set up only when the ultra-wide camera was.
    const bool configured = configureBackCamera() && configureBackUltraWideCamera() && configureFrontCamera() &&
                            configureMicrophone();
    // Committed after a failure too, or the session would stay in the middle of a configuration.
    session_.commitConfiguration();
    if (!configured) {
        setupResult_ = SessionSetupResult::configurationFailed;
        return;
    }
    // The start moves to the main queue, where it may run after the manager is gone. The weak
    // lifetime token tells, and the manager is touched only if it is still there.
    dispatch::Queue::main().async([this, alive = std::weak_ptr<int>(lifetime_)] {
        if (alive.lock()) startMultiCamSession();
    });
}

// Wires one camera: input, video port, data output, the connection between them, then a second
// connection from the same port to the preview layer. On failure it returns false at once and
// leaves in the session what was already added; the caller then gives up the whole set-up.
bool QuorinMultiCameraFeedManager::configureCamera(const capture::CaptureDeviceRef& device, const CameraTexts& texts,
                                                   capture::DeviceInputRef& input, capture::VideoDataOutput& output,
                                                   capture::PreviewLayer* layer, bool mirror) {
    auto made = capture::DeviceInput::create(device);
    if (!made) {
        foundation::error(std::string(texts.createInput) + made.error().text());
        return false;
    }
    // Stored before the session has accepted it, so a filled input member alone does not prove
    // that the camera is in use.
    input = *made;
    if (!session_.canAddInput(input)) {
        foundation::debug(texts.addInput);
        return false;
    }
    // Inputs and outputs are added without automatic connections. With several cameras and outputs
    // in one session, the links made by hand below are what ties an output to its own camera.
    session_.addInputWithNoConnections(input);
    auto ports = input->ports(MediaType::video, device->deviceType(), device->position());
    if (ports.empty()) {
        foundation::debug(texts.videoPort);
        return false;
    }
    const auto port = ports.front();
    // Needs the output to be owned by a shared pointer, as the manager's outputs are.
    auto outputRef = output.shared_from_this();
    if (!session_.canAddOutput(outputRef)) {
        foundation::debug(texts.addOutput);
        return false;
    }
    session_.addOutputWithNoConnections(outputRef);
    (void)output.setPixelFormat(pix::PixelFormat::bgra32);
    // The video and microphone outputs all deliver on this one queue. The routing code relies on
    // it: the streams, the stored window frames and the mixers are used there without a lock.
    output.setSampleBufferDelegate(this, &dataOutputQueue_);

    auto connection = std::make_shared<capture::Connection>(std::vector<capture::InputPortRef>{port}, &output);
    if (!session_.canAddConnection(connection)) {
        foundation::debug(texts.addConnection);
        return false;
    }
    session_.addConnection(connection);
    // Frames arrive as portrait, and turning the movie is left to its transform.
    // orientationTransform reads this value back from the connection, so a change here changes its
    // result.
    connection->setVideoOrientation(capture::VideoOrientation::portrait);
    // Set before the session starts, so the first frames are already upright.
    if (mirror) {
        // Automatic adjusting goes off first, since a connection does not take a mirror setting by
        // hand while it is on.
        connection->setAutomaticallyAdjustsVideoMirroring(false);
        connection->setVideoMirrored(true);
    }

    // A null layer fails the camera even though its data connection is already in place.
    if (!layer) return false;
    auto preview = std::make_shared<capture::Connection>(port, layer);
    if (!session_.canAddConnection(preview)) {
        foundation::debug(texts.addPreviewConnection);
        return false;
    }
    session_.addConnection(preview);
    // The preview has a connection of its own, so mirroring the data connection does not reach it
    // and has to be repeated.
    if (mirror) {
        preview->setAutomaticallyAdjustsVideoMirroring(false);
        preview->setVideoMirrored(true);
    }
    preview->setVideoOrientation(capture::VideoOrientation::portrait);
    // The layer belongs to a window the manager holds: it is there while the manager is.
    dispatch::Queue::main().async([layer, alive = std::weak_ptr<int>(lifetime_)] {
        if (alive.lock()) layer->setVideoGravity(capture::VideoGravity::resizeAspectFill);
    });

    // Held until the camera's first recording start.
    if (auto error = device->lockForConfiguration()) {
        foundation::error("Could not lock device for configuration (my code): " + error->text());
    }
    return true;
}

bool QuorinMultiCameraFeedManager::configureBackCamera() { return configureBackSideCamera(false); }

bool QuorinMultiCameraFeedManager::configureBackUltraWideCamera() { return configureBackSideCamera(true); }

// One body for both back cameras; the flag picks the device type, the messages, the input, output
// and layer, and the lock's slot. Neither camera is mirrored.
bool QuorinMultiCameraFeedManager::configureBackSideCamera(bool ultraWide) {
    const ConfigurationScope scope(session_);
    auto device = capture::defaultDevice(ultraWide ? DeviceType::builtInUltraWideCamera : DeviceType::builtInWideAngleCamera,
                                         MediaType::video, DevicePosition::back);
    if (!device) {
        foundation::error("Could not find the back camera");
        return false;
    }
    // Camera 1 tells what it chose; the ultra-wide camera chooses quietly.
    (void)selectFrameRateFormat(*device, kFrameRate, !ultraWide);
    const CameraTexts texts{"Could not create back camera device input: ",
                            ultraWide ? "Could not add Ultra back camera device input" : "Could not add back camera device input",
                            "Could not find the back camera device input's video port",
                            "Could not add the back camera video data output",
                            "Could not add a connection to the back camera video data output",
                            "Could not add a connection to the back camera video preview layer"};
    const bool ok = ultraWide ? configureCamera(device, texts, backUltraCameraDeviceInput_, *backUltraCameraVideoDataOutput_,
                                                backUltraCameraVideoPreviewLayer, false)
                              : configureCamera(device, texts, backCameraDeviceInput_, *backCameraVideoDataOutput_,
                                                backCameraVideoPreviewLayer, false);
    // Slots follow the camera number less one: 0 back, 1 ultra-wide, 2 front. Both conditions are
    // needed, because a camera can be set up well without its lock having been obtained.
    holdsSetUpLock_[ultraWide ? 1 : 0] = ok && device->isLockedForConfiguration();
    return ok;
}

bool QuorinMultiCameraFeedManager::configureFrontCamera() {
    const ConfigurationScope scope(session_);
    // The front slot holds either the front wide-angle camera or the back telephoto camera. Code
    // that works with camera 3 must therefore not take it to face the user.
    const bool front = MainSettings::defaultSettings.isMultiIsFront;
    auto device = front ? capture::defaultDevice(DeviceType::builtInWideAngleCamera, MediaType::video, DevicePosition::front)
                        : capture::defaultDevice(DeviceType::builtInTelephotoCamera, MediaType::video, DevicePosition::back);
    if (!device) {
        foundation::error("Could not find the front camera");
        return false;
    }
    static constexpr CameraTexts texts{"Could not create front camera device input: ",
                                       "Could not add front camera device input",
                                       "Could not find the front camera device input's video port",
                                       "Could not add the front camera video data output",
                                       "Could not add a connection to the front camera video data output",
                                       "Could not add a connection to the front camera video preview layer"};
    // The setting also decides the mirroring: the real front camera is mirrored in movie and
    // preview, the telephoto camera in neither.
    const bool ok = configureCamera(device, texts, frontCameraDeviceInput_, *frontCameraVideoDataOutput_,
                                    frontCameraVideoPreviewLayer, front);
    holdsSetUpLock_[2] = ok && device->isLockedForConfiguration();
    return ok;
}

// One microphone input serves two outputs, each joined to the port of one side. Both ports must
// exist; a microphone that offers only one of them fails the set-up.
bool QuorinMultiCameraFeedManager::configureMicrophone() {
    const ConfigurationScope scope(session_);
    auto device = capture::defaultDevice(MediaType::audio);
    if (!device) {
        foundation::error("Could not find the microphone");
        return false;
    }
    auto made = capture::DeviceInput::create(device);
    if (!made) {
        foundation::error("Could not create microphone input: " + made.error().text());
        return false;
    }
    microphoneDeviceInput_ = *made;
    if (!session_.canAddInput(microphoneDeviceInput_)) {
        foundation::error("Could not add microphone device input");
        return false;
    }
    session_.addInputWithNoConnections(microphoneDeviceInput_);
    // The position picks the side of the same device: asking once for back and once for front
    // gives the two separate sound sources that the cameras' movies and the mix choose from.
    auto backPorts = microphoneDeviceInput_->ports(MediaType::audio, device->deviceType(), DevicePosition::back);
    if (backPorts.empty()) {
        foundation::error("Could not find the back camera device input's audio port");
        return false;
    }
    auto frontPorts = microphoneDeviceInput_->ports(MediaType::audio, device->deviceType(), DevicePosition::front);
    if (frontPorts.empty()) {
        foundation::error("Could not find the front camera device input's audio port");
        return false;
    }
    struct Side {
        std::shared_ptr<capture::AudioDataOutput> output;
        capture::InputPortRef port;
        const char* addOutput;
        const char* addConnection;
    };
    const Side sides[] = {
        {backMicrophoneAudioDataOutput_, backPorts.front(), "Could not add the back microphone audio data output",
         "Could not add a connection to the back microphone audio data output"},
        {frontMicrophoneAudioDataOutput_, frontPorts.front(), "Could not add the front microphone audio data output",
         "Could not add a connection to the front microphone audio data output"},
    };
    // Both outputs join the session before the next loop connects them, as a connection needs its
    // output to be there already. Their samples go to the same queue as the video frames.
    for (const auto& side : sides) {
        if (!session_.canAddOutput(side.output)) {
            foundation::debug(side.addOutput);
            return false;
        }
        session_.addOutputWithNoConnections(side.output);
        side.output->setSampleBufferDelegate(this, &dataOutputQueue_);
    }
    for (const auto& side : sides) {
        auto connection =
            std::make_shared<capture::Connection>(std::vector<capture::InputPortRef>{side.port}, side.output.get());
        // A refusal for either side fails the microphone step and, being the last step, the whole
        // set-up.
        if (!session_.canAddConnection(connection)) {
            foundation::debug(side.addConnection);
            return false;
        }
        session_.addConnection(connection);
    }
    return true;
}

}  // namespace quorin

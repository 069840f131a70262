// The capture manager's answer to the shutter: the photo settings for the
// camera mode and file format, the request's processor and its hand-offs to
// the camera screen, and the map of requests in progress.
#include "capture/photo_capture_request.h"

#include <algorithm>
#include <charconv>
#include <utility>

#include "app/core/default_settings.h"
#include "app/core/device_hold.h"
#include "app/core/main_settings.h"
#include "app/core/work_ledger.h"
#include "capture/held_orientation.h"
#include "capture/photo_capture_delegate.h"
#include "capture/quorin_camera_feed_manager.h"
#include "capture/recording_library.h"
#include "capture/system_version.h"
#include "platform/dispatch/clock.h"
#include "platform/dispatch/queue.h"
#include "platform/foundation/console.h"
#include "platform/foundation/data_folder.h"
#include "platform/foundation/device_profile.h"
#include "platform/foundation/uuid.h"
#include "platform/imageio/image_source.h"
#include "platform/imageio/metadata.h"
#include "platform/imageio/image_transforms.h"

namespace quorin {

namespace {

namespace S = MainSettings;
using capture::PhotoCodec;
using capture::PhotoSettings;
using capture::ProcessedFormat;

template <class T>
bool contains(const std::vector<T>& list, const T& value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

// Settings with `codec` when the output offers it, else the plain ones.
PhotoSettings withCodec(const capture::PhotoOutput& output, PhotoCodec codec) {
    if (contains(output.availablePhotoCodecTypes(), codec)) return PhotoSettings::withFormat(ProcessedFormat::withCodec(codec));
    return PhotoSettings::make();
}

PhotoSettings uncompressed() { return PhotoSettings::withFormat(ProcessedFormat::withPixelFormat(pix::PixelFormat::bgra32)); }

// JPEG in place of a RAW choice the camera cannot meet. The choice stored
// is reset by the caller on the main queue, where the user changes it.
PhotoSettings rawFallback(const capture::PhotoOutput& output, PhotoRequest& request) {
    request.rawFormatMissing = true;
    request.shot.fileFormat = 0;
    return withCodec(output, PhotoCodec::jpeg);
}

void logMemory() {
    foundation::debug("ProcessInfo.processInfo.physicalMemory : " +
                      std::to_string(foundation::deviceProfile().physicalMemory));
}

foundation::Expected<PhotoSettings, PhotoRequestFailure> proRAWSettings(const PhotoRequestContext& c,
                                                                         PhotoRequest& request) {
    const auto& output = c.output;
    if (!output.isAppleProRAWEnabled()) return rawFallback(output, request);
    const auto formats = output.availableRawPhotoPixelFormatTypes();
    auto proRAW = std::find_if(formats.begin(), formats.end(), capture::PhotoOutput::isAppleProRAWPixelFormat);
    if (proRAW == formats.end()) {
        auto bayer = std::find_if(formats.begin(), formats.end(), capture::PhotoOutput::isBayerRAWPixelFormat);
        if (bayer == formats.end()) return rawFallback(output, request);
        return PhotoSettings::withRawPixelFormat(*bayer, ProcessedFormat::withCodec(PhotoCodec::hevc));
    }
    logMemory();
    auto settings = PhotoSettings::withRawPixelFormat(*proRAW);
    const auto tag = c.shot.modeTag;
    if (tag == 0 || tag == 2 || tag == 4) {
        const bool fullSize = c.shot.proRaw48mpWanted && c.shot.fileFormat == 5 && c.device &&
                              offersProRAW48mp(output, *c.device) &&
                              c.device->deviceType() == capture::DeviceType::builtInWideAngleCamera &&
                              c.device->position() == capture::DevicePosition::back;
        if (fullSize) {
            if (systemAtLeast16()) {
                settings.maxPhotoDimensions = {8064, 6048};
                S::runTimeValues.resolutionText = std::string("8064x6048");
            }
        } else {
            if (systemAtLeast16()) settings.maxPhotoDimensions = {4032, 3024};
            S::runTimeValues.resolutionText = std::string("4032x3024");
        }
    }
    const auto codecs = settings.availableRawEmbeddedThumbnailPhotoCodecTypes();
    if (codecs.empty()) return foundation::unexpected(PhotoRequestFailure::noRawThumbnailCodec);
    if (systemAtLeast16()) {
        const auto size = output.maxPhotoDimensions();
        foundation::debug("dimensions : " + std::to_string(size.width) + "x" + std::to_string(size.height));
        settings.rawEmbeddedThumbnailPhotoFormat = capture::ThumbnailFormat{codecs.front(), size.width, size.height};
    }
    return settings;
}

foundation::Expected<PhotoSettings, PhotoRequestFailure> fileFormatSettings(const PhotoRequestContext& c,
                                                                             PhotoRequest& request) {
    const auto& output = c.output;
    switch (c.shot.fileFormat) {
        case 0: return withCodec(output, PhotoCodec::jpeg);
        case 1: return withCodec(output, PhotoCodec::hevc);
        case 2: return uncompressed();
        case 3:
        case 4: {
            const auto formats = output.availableRawPhotoPixelFormatTypes();
            auto bayer = std::find_if(formats.begin(), formats.end(), capture::PhotoOutput::isBayerRAWPixelFormat);
            if (bayer == formats.end()) return rawFallback(output, request);
            return PhotoSettings::withRawPixelFormat(*bayer, ProcessedFormat::withCodec(PhotoCodec::jpeg));
        }
        case 5: return proRAWSettings(c, request);
        default: return PhotoSettings::make();
    }
}

PhotoSettings bracketOf(const capture::PhotoOutput& output, std::vector<capture::BracketedStillImageSettings> frames) {
    auto bracket = PhotoSettings::bracket(std::nullopt, ProcessedFormat::withCodec(PhotoCodec::hevc), std::move(frames));
    bracket.lensStabilizationEnabled = output.isLensStabilizationDuringBracketedCaptureSupported();
    // The output refuses a request above its maximum quality, and the
    // exposure panel's manual rulers lower that maximum to speed: the
    // bracket asks for the maximum, as every other request does.
    bracket.photoQualityPrioritization = output.maxPhotoQualityPrioritization();
    return bracket;
}

foundation::Expected<PhotoSettings, PhotoRequestFailure> manualBracket(const PhotoRequestContext& c) {
    const float shutters[] = {S::runTimeValues.hdrShutter1, S::runTimeValues.hdrShutter2, S::runTimeValues.hdrShutter3};
    const float isos[] = {S::runTimeValues.hdrISO1, S::runTimeValues.hdrISO2, S::runTimeValues.hdrISO3};
    foundation::debug(photoLogNumber(shutters[0]) + " " + photoLogNumber(shutters[1]) + " " + photoLogNumber(shutters[2]) + " " +
                      photoLogNumber(isos[0]) + " " + photoLogNumber(isos[1]) + " " + photoLogNumber(isos[2]));
    std::vector<capture::BracketedStillImageSettings> frames;
    for (int i = 0; i < 3; ++i) {
        auto duration = c.exposureDuration ? c.exposureDuration(shutters[i]) : std::nullopt;
        if (!duration) return foundation::unexpected(PhotoRequestFailure::noExposureDuration);
        frames.push_back(capture::BracketedStillImageSettings::manualExposure(*duration, isos[i]));
    }
    for (int i = 0; i < 3; ++i)
        foundation::debug("shutterTime" + std::to_string(i + 1) + " : " + photoLogNumber(frames[i].exposureDuration.seconds()));
    for (int i = 0; i < 3; ++i)
        foundation::debug("makeManualExposureSettings" + std::to_string(i + 1) + " : " +
                          photoLogNumber(frames[i].exposureDuration.seconds()) + " s, ISO " + photoLogNumber(frames[i].iso));
    return bracketOf(c.output, std::move(frames));
}

PhotoSettings makeAutoExposureBracket(const capture::PhotoOutput& output) {
    const float biases[] = {S::runTimeValues.hdrExposure3, S::runTimeValues.hdrExposure1, S::runTimeValues.hdrExposure2};
    foundation::debug("exposureValues : [" + photoLogNumber(biases[0]) + ", " + photoLogNumber(biases[1]) + ", " +
                      photoLogNumber(biases[2]) + "]");
    std::vector<capture::BracketedStillImageSettings> frames;
    for (float bias : biases) frames.push_back(capture::BracketedStillImageSettings::autoExposure(bias));
    return bracketOf(output, std::move(frames));
}

// Photos of the video, sound-photo and Live Photo modes: 0 JPEG, 1 HEVC,
// anything else uncompressed.
PhotoSettings companionPhotoSettings(const capture::PhotoOutput& output, std::int64_t id) {
    if (id == 0) return withCodec(output, PhotoCodec::jpeg);
    if (id == 1) return withCodec(output, PhotoCodec::hevc);
    return uncompressed();
}

void completeSettings(const PhotoRequestContext& c, PhotoSettings& settings) {
    const auto& output = c.output;
    settings.photoQualityPrioritization = output.maxPhotoQualityPrioritization();
    const auto flash = c.shot.flashModeId;
    if (c.device && c.device->hasFlash() && flash >= 0 && flash <= 2) settings.flashMode = static_cast<capture::FlashMode>(flash);
    if (auto previews = settings.availablePreviewPhotoPixelFormatTypes(); !previews.empty())
        settings.previewPhotoFormat = previews.front();
    if (c.livePhoto && output.isLivePhotoCaptureSupported())
        settings.livePhotoMovieFileURL = foundation::temporaryFolder() / (foundation::makeUUIDString() + ".mov");
    settings.depthDataDeliveryEnabled = c.depthDelivery && output.isDepthDataDeliveryEnabled();
    settings.portraitEffectsMatteDeliveryEnabled =
        c.portraitEffectsMatteDelivery && output.isPortraitEffectsMatteDeliveryEnabled();
    foundation::debug(std::string("photoSettings.isDepthDataDeliveryEnabled : ") +
                      (settings.depthDataDeliveryEnabled ? "true" : "false"));
    if (settings.depthDataDeliveryEnabled && !output.availableSemanticSegmentationMatteTypes().empty())
        settings.enabledSemanticSegmentationMatteTypes = c.selectedMatteTypes;
}

}  // namespace

std::string photoLogNumber(double value) {
    char buffer[64];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    if (ec != std::errc()) return "nan";
    std::string text(buffer, end);
    if (text.find_first_of(".en") == std::string::npos) text += ".0";
    return text;
}

capture::VideoOrientation photoCaptureOrientation(std::int64_t deviceOrientationMode, bool dofOn) {
    using O = capture::VideoOrientation;
    const O held = heldVideoOrientation(deviceOrientationMode);
    if (!dofOn) return held;
    // The lens adapter turns the picture upside down.
    switch (held) {
        case O::portrait: return O::portraitUpsideDown;
        case O::portraitUpsideDown: return O::portrait;
        case O::landscapeRight: return O::landscapeLeft;
        case O::landscapeLeft: return O::landscapeRight;
    }
    return held;
}

PhotoFormatSource photoFormatSource(std::int64_t modeTag, std::int64_t hdrManual) {
    switch (modeTag) {
        case 4: return hdrManual == 1 ? PhotoFormatSource::fileFormat : PhotoFormatSource::hdrBracket;
        case 3:
        case 10: return PhotoFormatSource::depth;
        case 5:
        case 12: return PhotoFormatSource::videoPhoto;
        case 11: return PhotoFormatSource::livePhoto;
        default: return PhotoFormatSource::fileFormat;
    }
}

bool offersProRAW48mp(const capture::PhotoOutput& output, const capture::CaptureDevice& device) {
    // The last photo size listed decides; before version 16 the sizes are not asked.
    bool is48 = false;
    if (output.isAppleProRAWEnabled() && systemAtLeast16())
        for (const auto& format : device.formats())
            for (const auto& size : format->supportedMaxPhotoDimensions) is48 = size.width == 8064;
    return is48;
}

bool photoWouldBeBayerRaw(const capture::PhotoOutput* output) {
    const auto& settings = S::defaultSettings;
    const auto format = settings.selectedFileFormatId.get();
    if ((format != 3 && format != 4) ||
        photoFormatSource(settings.quorinModeTag.get(), settings.isHDRManual.get()) != PhotoFormatSource::fileFormat)
        return false;
    if (!output) return false;
    const auto formats = output->availableRawPhotoPixelFormatTypes();
    return std::any_of(formats.begin(), formats.end(), capture::PhotoOutput::isBayerRAWPixelFormat);
}

foundation::Expected<PhotoRequest, PhotoRequestFailure> makePhotoRequest(const PhotoRequestContext& c) {
    const ShotSettings& shot = c.shot;
    PhotoRequest request{PhotoSettings::make(), std::nullopt, false, false, shot};
    foundation::Expected<PhotoSettings, PhotoRequestFailure> chosen = PhotoSettings::make();
    switch (photoFormatSource(shot.modeTag, shot.hdrManual)) {
        case PhotoFormatSource::hdrBracket: {
            auto bracket = shot.hdrManual == 2 ? manualBracket(c) : makeAutoExposureBracket(c.output);
            if (!bracket) return foundation::unexpected(bracket.error());
            request.bracket = std::move(*bracket);
            break;
        }
        case PhotoFormatSource::depth:
            chosen = withCodec(c.output, shot.depthFileFormat != 0 ? PhotoCodec::hevc : PhotoCodec::jpeg);
            request.saveFilteredDepth = shot.depthEffectActive && shot.saveDepthFiltered;
            break;
        case PhotoFormatSource::videoPhoto:
            chosen = companionPhotoSettings(c.output, shot.videoPhotoFileFormat);
            break;
        case PhotoFormatSource::livePhoto:
            chosen = companionPhotoSettings(c.output, shot.liveFileFormat);
            break;
        case PhotoFormatSource::fileFormat: chosen = fileFormatSettings(c, request); break;
    }
    if (!chosen) return foundation::unexpected(chosen.error());
    request.settings = std::move(*chosen);
    completeSettings(c, request.settings);
    return request;
}

// ---- the manager's side -----------------------------------------------------------------

namespace {

foundation::PlistDict gpsMetadata(const photos::Location& l) {
    return imageio::makeGPSDictionary(l.latitude, l.longitude, l.altitude, l.timestamp);
}

// The panorama frame as the camera screen takes it: as the file shows it in
// landscape; held upright or upside down, its pixels turned by the file's own
// orientation, so the frame stands upright in either hold.
std::optional<imageio::Image> panoramaImage(const foundation::Data& data, std::int64_t deviceOrientationMode) {
    if (device_hold::isLandscape(deviceOrientationMode)) return imageio::decodeImage(data);
    auto source = imageio::ImageSource::create(data);
    if (!source) return std::nullopt;
    auto stored = source->createImage();
    if (!stored) return std::nullopt;
    return imageio::drawnUpright(stored->withOrientation(source->orientation()));
}

}  // namespace

std::optional<photos::Location> QuorinCameraFeedManager::geotagLocation() const {
    return quorin::geotagLocation(*locationManager_);
}

int QuorinCameraFeedManager::photoCapturesInProgress() const {
    std::lock_guard lock(photoRequests_->mutex);
    return static_cast<int>(photoRequests_->inProgressPhotoCaptureDelegates.size());
}

void QuorinCameraFeedManager::waitForPhotoCaptures() const {
    std::unique_lock lock(photoRequests_->mutex);
    photoRequests_->idle.wait(lock, [this] { return photoRequests_->inProgressPhotoCaptureDelegates.empty(); });
}

void QuorinCameraFeedManager::finishPhotoCaptures() {
    if (!dispatch::isMainThread()) {
        waitForPhotoCaptures();
        return;
    }
    // Requests still on their way to the session queue count too. With none
    // in flight the main queue is left alone: its work is not the manager's.
    sessionQueue_.sync([] {});
    if (photoCapturesInProgress() == 0) return;
    // A capture's steps run on the clock's schedule and its end goes through
    // the session queue; waiting on the main thread alone would stop the
    // very clock that ends it.
    constexpr double grace = 120;  // seconds; the longest exposures and brackets end well within it
    const bool ended = dispatch::runMainUntil(
        [this] {
            sessionQueue_.sync([] {});
            return photoCapturesInProgress() == 0;
        },
        grace);
    if (!ended)
        foundation::print("The camera closed with " + std::to_string(photoCapturesInProgress()) +
                          " photo capture(s) unfinished; they were not saved");
}

void QuorinCameraFeedManager::setPhotoLibrary(std::shared_ptr<photos::PhotoLibrary> library) {
    std::lock_guard lock(photoRequests_->mutex);
    photoLibrary_ = std::move(library);
}

std::shared_ptr<photos::PhotoLibrary> QuorinCameraFeedManager::photoLibrary() const {
    std::lock_guard lock(photoRequests_->mutex);
    return photoLibrary_ ? photoLibrary_ : photos::PhotoLibrary::shared();
}

void QuorinCameraFeedManager::startPhotoCapture() {
    // The photo is made, handed on and saved as the press asked, whatever is
    // chosen while it is on its way.
    ShotSettings shot = ShotSettings::current();
    // A panorama shot the camera cannot take still answers the screen that
    // awaits its frame: none is coming.
    auto noPanoramaFrame = [screen = delegate(), panorama = shot.modeTag == 2] {
        if (!panorama) return;
        dispatch::Queue::main().async([screen] {
            if (auto* target = screen.get()) target->didCapturePanoramaPhoto(std::nullopt);
        });
    };
    if (setupResult_ != SessionSetupResult::success) {
        report(QuorinErrorType::setupResultFailed);
        noPanoramaFrame();
        return;
    }
    logMemory();
    foundation::debug("maxBracketedCapturePhotoCount : " + std::to_string(photoOutput_->maxBracketedCapturePhotoCount()));
    const auto orientation = photoCaptureOrientation(MainSettings::runTimeValues.deviceOrientationMode, MainSettings::runTimeValues.isDepthOfFieldOn);
    // The look of the press, with the numbers it has now.
    auto look = photoFilter();
    if (look) shot.lookValues = look->values();
    // One piece of work from the press until the photo is saved and every
    // hand-off to the screen has run: each step holds the ticket. A quit
    // waits for it; a photo still in the camera at the bound cannot be kept.
    auto ticket = WorkLedger::shared().open(WorkEntry{WorkKind::photo, {}, "a photo", {}, [] { return false; }});

    sessionQueue_.async([this, orientation, shot, ticket, look, noPanoramaFrame] {
        if (auto connection = photoOutput_->connection(capture::MediaType::video))
            connection->setVideoOrientation(orientation);
        auto input = videoDeviceInput();
        PhotoRequestContext context{*photoOutput_,
                                    input ? input->device() : nullptr,
                                    livePhotoMode_ == LivePhotoMode::on,
                                    depthDataDeliveryMode_ == DepthDataDeliveryMode::on,
                                    portraitMatteMode_ == PortraitEffectsMatteDeliveryMode::on,
                                    selectedSemanticSegmentationMatteTypes(),
                                    [this](double value) { return exposureDurationForSliderValue(value); },
                                    shot};
        auto made = makePhotoRequest(context);
        if (!made) {
            // A request the camera cannot carry out is reported, never dropped silently.
            report(made.error() == PhotoRequestFailure::noExposureDuration
                       ? QuorinErrorType::defaultVideoDeviceisUnavailable
                       : QuorinErrorType::photocouldnotbecaptured);
            noPanoramaFrame();
            return;
        }
        PhotoRequest& request = *made;
        if (request.rawFormatMissing) {
            // The choice goes back to JPEG only while it still holds the
            // press's RAW choice: one made since (HEIF) stays.
            dispatch::Queue::main().async([pressed = shot.fileFormat] {
                auto& format = MainSettings::defaultSettings.selectedFileFormatId;
                if (format.get() != pressed) return;
                format = 0;
                saveSettings();
            });
            if (auto target = delegate()) target->showCaptureWarning(makeError(QuorinErrorType::noRAWFormatFound));
        }
        const std::int64_t id = request.settings.uniqueID();
        // Main-queue work may run after the manager has gone: it holds the
        // delegate weakly rather than the manager.
        ui::Weak<QuorinCameraDelegate> screen = delegate();
        auto onMain = [screen, ticket](std::function<void(QuorinCameraDelegate&)> call) {
            dispatch::Queue::main().async([screen, call = std::move(call), ticket] {
                if (auto target = screen.get()) call(*target);
            });
        };
        PhotoCaptureProcessor::Handlers handlers;
        handlers.willCapturePhotoAnimation = [] {};
        // The request's own steps reach the manager's state weakly and its
        // queue by a handle: they may come after the manager has gone.
        std::weak_ptr<PhotoRequests> requests = photoRequests_;
        auto queue = sessionQueue_.core();
        handlers.livePhotoCaptureHandler = [requests, queue, onMain](bool capturing) {
            dispatch::post(queue, [requests, onMain, capturing] {
                auto state = requests.lock();
                if (!state) return;
                const int count = state->livePhotoCaptures += capturing ? 1 : -1;
                if (count >= 0) return;
                onMain([](QuorinCameraDelegate& d) {
                    d.showCaptureError(makeError(QuorinErrorType::errorInprogressLivePhotocapturecountislessthan0));
                });
                dispatch::Queue::main().async(
                    [] { foundation::error("Error: In progress Live Photo capture count is less than 0."); });
            });
        };
        handlers.completionHandler = [requests, queue, id](PhotoCaptureProcessor&) {
            dispatch::post(queue, [requests, id] {
                auto state = requests.lock();
                if (!state) return;
                std::shared_ptr<PhotoCaptureProcessor> released;  // let go outside the lock
                {
                    std::lock_guard lock(state->mutex);
                    auto found = state->inProgressPhotoCaptureDelegates.find(id);
                    if (found == state->inProgressPhotoCaptureDelegates.end()) return;
                    released = std::move(found->second);
                    state->inProgressPhotoCaptureDelegates.erase(found);
                }
                state->idle.notify_all();
            });
        };
        handlers.photoProcessingHandler = [onMain](bool processing) {
            onMain([processing](QuorinCameraDelegate& d) {
                if (processing)
                    d.didStartTakingPhoto();
                else
                    d.didFinishTakingPhoto();
            });
        };
        handlers.photoDataForPanaroma = [onMain, hold = shot.deviceOrientationMode](const std::optional<foundation::Data>& data) {
            auto image = data ? panoramaImage(*data, hold) : std::nullopt;
            onMain([image](QuorinCameraDelegate& d) { d.didCapturePanoramaPhoto(image); });
        };
        handlers.photoDataForHDRManual = [onMain](const std::optional<imageio::Image>& image, double time, bool saved) {
            onMain([image, time, saved](QuorinCameraDelegate& d) { d.didCaptureManualHDRFrame(image, time, saved); });
        };
        handlers.photoListForHDRToneEditor = [onMain](const std::vector<imageio::Image>& images,
                                                      const std::vector<float>& times, const foundation::PlistDict& meta,
                                                      bool saved) {
            onMain([images, times, meta, saved](QuorinCameraDelegate& d) { d.presentHDREditor(images, times, meta, saved); });
        };
        handlers.photoDataForDoubleStitch = [](const foundation::Data&) {};
        handlers.photoDataForAudioRecording = [onMain](const foundation::Data& data) {
            onMain([data](QuorinCameraDelegate& d) { d.presentPhotoAudioRecorder(data); });
        };

        // A geotagged photo carries its place in its own file, not only in the library.
        const auto where = geotagLocation();
        if (where) {
            for (auto* settings : {&request.settings, request.bracket ? &*request.bracket : nullptr})
                if (settings) settings->metadata[imageio::property::gps] = gpsMetadata(*where);
        }
        auto library = photoLibrary();
        handlers.photoNotSaved = [screen, library](QuorinErrorType type, const std::string& reason,
                                                   const std::vector<std::filesystem::path>& kept) {
            std::string keptAt;
            for (const auto& file : kept) keptAt += (keptAt.empty() ? "" : ", ") + file.string();
            reportUnsavedCapture(screen, *library, type, reason, keptAt);
        };
        auto processor =
            std::make_shared<PhotoCaptureProcessor>(request.settings, request.shot, look, std::move(handlers), library);
        if (where) processor->setLocation(*where);
        {
            std::lock_guard lock(photoRequests_->mutex);
            photoRequests_->inProgressPhotoCaptureDelegates[id] = processor;
        }
        const PhotoSettings& captured = request.bracket ? *request.bracket : request.settings;
        if (auto error = photoOutput_->capturePhoto(captured, processor)) {
            {
                std::lock_guard lock(photoRequests_->mutex);
                photoRequests_->inProgressPhotoCaptureDelegates.erase(id);
            }
            photoRequests_->idle.notify_all();
            report(QuorinErrorType::photocouldnotbecaptured, error);
            noPanoramaFrame();
            return;
        }
        // The filtered still is asked for once the photo is on its way, and
        // only of a running session: a session stopped before the request
        // reached this queue has no frame to answer it (its stop, on this
        // queue too, ended every still asked for before it).
        if (request.saveFilteredDepth && session_->isRunning()) askForFilteredDepthStill();
        if (request.bracket) foundation::debug("photoBracketSettings");
    });
}

}  // namespace quorin

/*
 * Turns one photo request into a timed series of delegate callbacks with rendered stills and, if
 * asked for, a short movie. The capability queries recompute their answers from the current video
 * connection's camera and the session, and validate holds a request against those same answers.
 * Once accepted, capturePhoto freezes the settings, camera view and resolved sizes in a shared
 * Job, marks the identifier as used and hands the Job to run. From there the work happens in
 * blocks on queue_, which read the Job and keep it alive. The mutex guards the used identifiers,
 * and a shared atomic counter tracks unfinished requests.
 */
#include "platform/capture/photo_output.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <future>

#include "platform/capture/audio_data_output.h"
#include "platform/capture/buffer_orientation.h"
#include "platform/capture/capture_session.h"
#include "platform/capture/video_data_output.h"
#include "platform/capture/writer_append.h"
#include "platform/dispatch/clock.h"
#include "platform/foundation/device_profile.h"
#include "platform/imageio/metadata.h"
#include "platform/media/asset_writer.h"

namespace capture {

namespace {

constexpr double kLivePhotoSpan = 1.5;  // seconds of movie around the still
// With the span above this makes 1.5 * 30 = 45 movie frames. The movie block in run also fixes a
// frame duration of 20/600 s, so the two must change together.
constexpr double kLivePhotoFrameRate = 30;
constexpr double kFlashLevel = 1.0;

CaptureError invalid(const std::string& what) { return {CaptureErrorCode::invalidSettings, what}; }

template <class T>
bool contains(const std::vector<T>& list, const T& value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

// A size scaled to fit within `box` (long and short sides), aspect kept.
Dimensions fit(Dimensions size, int longSide, int shortSide) {
    // An empty size has no aspect ratio; returning here also avoids dividing by zero below.
    if (size.isZero()) return {};
    bool landscape = size.width >= size.height;
    // The 1.0 in the minimum keeps a small size from being enlarged. The box turns with the photo,
    // its long side being held against the photo's longer side. For 4032x3024 in a 1440x1080 box
    // both ratios are about 0.357, giving 1440x1080.
    double scale = std::min({1.0, double(longSide) / (landscape ? size.width : size.height),
                             double(shortSide) / (landscape ? size.height : size.width)});
    // Clearing the lowest bit makes both sides even, at the cost of up to one pixel. For example,
    // 4000x3000 in a 333x333 box scales to 333x250 and is returned as 332x250.
    return {static_cast<std::int32_t>(std::lround(size.width * scale)) & ~1,
            static_cast<std::int32_t>(std::lround(size.height * scale)) & ~1};
}

double processingSeconds(QualityPrioritization quality) {
    switch (quality) {
    case QualityPrioritization::speed: return 0.05;
    case QualityPrioritization::balanced: return 0.15;
    case QualityPrioritization::quality: return 0.35;
    }
    return 0.15;
}

// Compression quality for requests that name a codec but no quality of their own. A higher
// prioritization gives both a longer delay and a higher quality.
double jpegQuality(QualityPrioritization quality) {
    switch (quality) {
    case QualityPrioritization::speed: return 0.8;
    case QualityPrioritization::balanced: return 0.85;
    case QualityPrioritization::quality: return 0.93;
    }
    return 0.85;
}

// Formats whole seconds in UTC, not local time; the fraction is dropped by the cast. Zero gives
// "1970:01:01 00:00:00", which is 19 characters and fits the buffer with its terminator.
std::string exifDate(double secondsSince1970) {
    std::time_t t = static_cast<std::time_t>(secondsSince1970);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y:%m:%d %H:%M:%S", &tm);
    return buf;
}

}  // namespace

// Everything one request needs after capturePhoto returns. It is filled completely before run
// queues any block, and the blocks then only read it, so later changes to the connection or the
// output's switches do not alter a photo under way.
struct PhotoOutput::Job {
    explicit Job(PhotoSettings s) : settings(std::move(s)) {}
    PhotoSettings settings;
    std::shared_ptr<PhotoCaptureDelegate> delegate;
    ResolvedPhotoSettings resolved;
    CaptureDeviceRef device;
    CameraView view;  // the camera at the request, in the sensor's orientation
    VideoOrientation orientation = VideoOrientation::portrait;
    // Empty when the camera had no active depth format at the request; the photo then comes
    // without depth data.
    std::optional<DepthDataFormat> depthFormat;
    // Wall-clock seconds since 1970, used for the metadata dates. The callbacks are timed
    // separately, by delays on the queue.
    double date = 0;
    bool flash = false;
    ProcessedFormat processed;  // what processed photos are
    // False just for a request that asks for RAW and names no processed format.
    bool wantsProcessed = true;
    // One entry per exposure. An ordinary photo has a single empty entry, so the same loops serve
    // it and a bracket.
    std::vector<std::optional<BracketedStillImageSettings>> frames;
};

PhotoOutput::PhotoOutput() = default;
PhotoOutput::~PhotoOutput() = default;

// Looked up anew on each call, so the capability queries follow a change of camera. Null without a
// video connection, which they answer with an empty list, false, a zero size or flash off.
CaptureDeviceRef PhotoOutput::device() const {
    auto c = connection(MediaType::video);
    return c ? c->sourceDevice() : nullptr;
}

std::vector<PhotoCodec> PhotoOutput::availablePhotoCodecTypes() const {
    if (!device()) return {};
    return {PhotoCodec::hevc, PhotoCodec::jpeg};
}

std::vector<pix::PixelFormat> PhotoOutput::availablePhotoPixelFormatTypes() const {
    if (!device()) return {};
    return {pix::PixelFormat::bgra32, pix::PixelFormat::yuv420Full, pix::PixelFormat::yuv420Video};
}

// The list depends on the output's switches as well as on the camera. A virtual device with ProRAW
// enabled offers just linearRGBA16, while a single-lens camera with depth and ProRAW off offers
// just the Bayer format.
std::vector<pix::PixelFormat> PhotoOutput::availableRawPhotoPixelFormatTypes() const {
    auto d = device();
    if (!d) return {};
    std::vector<pix::PixelFormat> formats;
    // A Bayer mosaic comes from one lens; depth needs two and rules it out.
    if (!d->isVirtualDevice() && !isDepthDataDeliveryEnabled()) formats.push_back(pix::PixelFormat::bayerRGGB14);
    if (isAppleProRAWEnabled()) formats.push_back(pix::PixelFormat::linearRGBA16);
    return formats;
}

// Off is in the list even without a camera or a flash, so a request that leaves the flash off
// passes validate on any camera.
std::vector<FlashMode> PhotoOutput::supportedFlashModes() const {
    auto d = device();
    if (d && d->hasFlash()) return {FlashMode::off, FlashMode::on, FlashMode::automatic};
    return {FlashMode::off};
}

bool PhotoOutput::isAppleProRAWSupported() const {
    auto d = device();
    Session* s = session();
    return d && s && foundation::deviceProfile().supportsProRAW && d->position() == DevicePosition::back &&
           s->sessionPreset() == SessionPreset::photo;
}

// The stored wish is combined with current support at each read. Changing to an unsupported camera
// or preset therefore switches this off without clearing the flag, and changing back restores it.
// The Live Photo, depth and portrait matte switches work the same way.
bool PhotoOutput::isAppleProRAWEnabled() const { return proRAW_ && isAppleProRAWSupported(); }

// Enabling while unsupported stores false, so the wish is not remembered: a caller has to set the
// camera and preset first and then enable.
void PhotoOutput::setAppleProRAWEnabled(bool enabled) { proRAW_ = enabled && isAppleProRAWSupported(); }

Dimensions PhotoOutput::maxPhotoDimensions() const {
    auto d = device();
    auto format = d ? d->activeFormat() : nullptr;
    if (!format || format->supportedMaxPhotoDimensions.empty()) return {};
    // Read once, so that the size checked against the list is the size returned.
    const Dimensions chosen = maxDimensions_;
    if (contains(format->supportedMaxPhotoDimensions, chosen)) return chosen;
    // The stored choice may belong to an earlier format or may never have been made. The first
    // size the format lists then stands in for it, and the stored value is left as it is.
    return format->supportedMaxPhotoDimensions.front();
}

// Accepts exact members of the active format's list. A refused size leaves the earlier choice in
// place.
bool PhotoOutput::setMaxPhotoDimensions(Dimensions dimensions) {
    auto d = device();
    auto format = d ? d->activeFormat() : nullptr;
    if (!format || !contains(format->supportedMaxPhotoDimensions, dimensions)) return false;
    maxDimensions_ = dimensions;
    return true;
}

bool PhotoOutput::isLivePhotoCaptureSupported() const {
    Session* s = session();
    return device() && s && s->sessionPreset() == SessionPreset::photo;
}

bool PhotoOutput::isLivePhotoCaptureEnabled() const { return livePhoto_ && isLivePhotoCaptureSupported(); }

void PhotoOutput::setLivePhotoCaptureEnabled(bool enabled) { livePhoto_ = enabled && isLivePhotoCaptureSupported(); }

bool PhotoOutput::isDepthDataDeliverySupported() const {
    auto d = device();
    Session* s = session();
    return d && s && d->hasMediaType(MediaType::depthData) && s->sessionPreset() == SessionPreset::photo;
}

bool PhotoOutput::isDepthDataDeliveryEnabled() const { return depth_ && isDepthDataDeliverySupported(); }

// Depth is the base of the matte features: with it off, portrait mattes count as unsupported and
// no segmentation matte type is available. It has to be enabled before the portrait matte switch,
// which would otherwise store false.
void PhotoOutput::setDepthDataDeliveryEnabled(bool enabled) { depth_ = enabled && isDepthDataDeliverySupported(); }

bool PhotoOutput::isPortraitEffectsMatteDeliverySupported() const { return isDepthDataDeliveryEnabled(); }

bool PhotoOutput::isPortraitEffectsMatteDeliveryEnabled() const {
    return portraitMatte_ && isPortraitEffectsMatteDeliverySupported();
}

void PhotoOutput::setPortraitEffectsMatteDeliveryEnabled(bool enabled) {
    portraitMatte_ = enabled && isPortraitEffectsMatteDeliverySupported();
}

std::vector<SemanticSegmentationMatteType> PhotoOutput::availableSemanticSegmentationMatteTypes() const {
    if (!isDepthDataDeliveryEnabled()) return {};
    return {SemanticSegmentationMatteType::hair, SemanticSegmentationMatteType::skin, SemanticSegmentationMatteType::teeth,
            SemanticSegmentationMatteType::glasses};
}

// The setter stores its list unchecked and the filtering happens here. Unlike the on/off switches,
// matte types set before depth is enabled take effect once it is. The caller's order and any
// repeats are kept.
std::vector<SemanticSegmentationMatteType> PhotoOutput::enabledSemanticSegmentationMatteTypes() const {
    auto available = availableSemanticSegmentationMatteTypes();
    std::vector<SemanticSegmentationMatteType> out;
    for (auto t : mattes_.get()) {
        if (contains(available, t)) out.push_back(t);
    }
    return out;
}

bool PhotoOutput::isLensStabilizationDuringBracketedCaptureSupported() const {
    auto d = device();
    return d && !d->isVirtualDevice() && d->position() == DevicePosition::back;
}

// A request is counted from capturePhoto until its didFinishCapture callback has returned, so a
// delegate asking from inside that callback still sees its own request.
int PhotoOutput::capturesInProgress() const { return inProgress_->load(); }

// Returns the first problem found, or nothing if the request can run. It changes no state, so
// refused settings keep their identifier unused and can be submitted again once the cause is gone.
std::optional<CaptureError> PhotoOutput::validate(const PhotoSettings& s, const CaptureDevice& device) const {
    {
        // The lock covers the lookup alone and is released before the camera and output are
        // queried.
        std::lock_guard lock(mutex_);
        if (usedIDs_.count(s.uniqueID())) return CaptureError{CaptureErrorCode::settingsReused, "Photo settings are used once"};
    }
    auto format = device.activeFormat();
    if (!format) return invalid("The camera has no format");
    if (const auto& p = s.processedFormat()) {
        if (p->codec && !contains(availablePhotoCodecTypes(), *p->codec)) return invalid("The codec is not offered");
        if (p->pixelFormat && !contains(availablePhotoPixelFormatTypes(), *p->pixelFormat)) {
            return invalid("The pixel format is not offered");
        }
        // Written as a negated range test so that NaN, for which both comparisons are false, is
        // refused too. The bounds 0 and 1 are allowed.
        if (p->quality && !(*p->quality >= 0 && *p->quality <= 1)) return invalid("The quality is out of range");
    }
    if (auto raw = s.rawPhotoPixelFormat()) {
        if (!contains(availableRawPhotoPixelFormatTypes(), *raw)) return invalid("The RAW format is not offered");
    }
    if (s.isBracket()) {
        if (static_cast<int>(s.bracketedSettings().size()) > maxBracketedCapturePhotoCount()) {
            return invalid("The bracket has too many frames");
        }
        for (const auto& f : s.bracketedSettings()) {
            // Automatic frames carry a bias rather than an exposure; run has the camera meter
            // them, so there is no duration or ISO to check here.
            if (f.kind != BracketedStillImageSettings::Kind::manualExposure) continue;
            // The numeric test comes first, so an invalid or indefinite time is refused before it
            // is compared. Values equal to the camera's limits are accepted.
            if (!f.exposureDuration.isNumeric() || f.exposureDuration < format->minExposureDuration ||
                f.exposureDuration > format->maxExposureDuration || f.iso < format->minISO || f.iso > format->maxISO) {
                return invalid("A bracket frame's exposure is outside the camera's range");
            }
        }
        if (s.livePhotoMovieFileURL) return invalid("A bracket cannot be a Live Photo");
    }
    Dimensions top = maxPhotoDimensions();
    // A zero size means the request leaves the choice open. Otherwise each side is compared on its
    // own: under a 4032x3024 maximum, 1000x3000 passes and 3024x4032 fails on its height. The size
    // need not be one the format lists.
    if (!s.maxPhotoDimensions.isZero() &&
        (s.maxPhotoDimensions.width > top.width || s.maxPhotoDimensions.height > top.height)) {
        return invalid("The photo dimensions exceed the output's maximum");
    }
    // A feature has to be enabled on the output before a request may use it. The reverse is fine:
    // a request can leave out what the output has enabled.
    if (s.livePhotoMovieFileURL && !isLivePhotoCaptureEnabled()) return invalid("Live Photo capture is not enabled");
    if (s.depthDataDeliveryEnabled && !isDepthDataDeliveryEnabled()) return invalid("Depth delivery is not enabled");
    if (s.portraitEffectsMatteDeliveryEnabled && !isPortraitEffectsMatteDeliveryEnabled()) {
        return invalid("Portrait matte delivery is not enabled");
    }
    auto mattes = enabledSemanticSegmentationMatteTypes();
    for (auto t : s.enabledSemanticSegmentationMatteTypes) {
        if (!contains(mattes, t)) return invalid("A matte type is not enabled on the output");
    }
    if (!contains(supportedFlashModes(), s.flashMode)) return invalid("The camera has no flash");
    // Compares the enumerators' numeric values, so their declaration order has to run from lowest
    // to highest quality. The output starts at balanced, so a request for more is refused until
    // the maximum is raised.
    if (static_cast<int>(s.photoQualityPrioritization) > static_cast<int>(maxPhotoQualityPrioritization())) {
        return invalid("The quality asked for is above the output's maximum");
    }
    if (s.previewPhotoFormat && !contains(s.availablePreviewPhotoPixelFormatTypes(), *s.previewPhotoFormat)) {
        return invalid("The preview format is not offered");
    }
    if (s.embeddedThumbnailPhotoFormat &&
        !contains(s.availableEmbeddedThumbnailPhotoCodecTypes(), s.embeddedThumbnailPhotoFormat->codec)) {
        return invalid("The thumbnail codec is not offered");
    }
    if (s.rawEmbeddedThumbnailPhotoFormat &&
        !contains(s.availableRawEmbeddedThumbnailPhotoCodecTypes(), s.rawEmbeddedThumbnailPhotoFormat->codec)) {
        return invalid("The RAW thumbnail codec is not offered");
    }
    return std::nullopt;
}

std::optional<CaptureError> PhotoOutput::capturePhoto(const PhotoSettings& settings,
                                                      std::shared_ptr<PhotoCaptureDelegate> delegate) {
    auto c = activeConnection(MediaType::video);
    Session* s = session();
    if (!c || !s || !c->sourceDevice()) {
        return CaptureError{CaptureErrorCode::noActiveConnection, "No active and enabled video connection"};
    }
    auto device = c->sourceDevice();
    // Must precede all the bookkeeping below: a refused request leaves no used identifier, no
    // count and no queued callback.
    if (auto error = validate(settings, *device)) return error;

    auto job = std::make_shared<Job>(settings);
    job->delegate = std::move(delegate);
    job->device = device;
    job->orientation = c->videoOrientation();
    job->depthFormat = device->activeDepthDataFormat();
    job->date = dispatch::date();
    // The shift gives each identifier a block of 256 frame numbers. Identifier 3 starts at 768:
    // bracket frames add 0 to 4, movie frames add 16 to 60, and identifier 4 starts at 1024, so
    // requests do not share numbers.
    job->view = device->frameView(s->currentTime().seconds(), static_cast<std::uint64_t>(settings.uniqueID()) << 8);
    // Stills are drawn unrotated, unmirrored and unstabilized whatever the connection says. Its
    // orientation travels separately in the job and ends up as a metadata tag and as the movie's
    // transform.
    job->view.orientation = VideoOrientation::landscapeRight;
    job->view.mirrored = false;
    job->view.stabilization = VideoStabilizationMode::off;
    job->flash = settings.flashMode == FlashMode::on ||
                 (settings.flashMode == FlashMode::automatic && scene::lightLevel() < 0.25);

    // What processed photos are: as asked, else HEVC.
    job->wantsProcessed = settings.processedFormat().has_value() || !settings.rawPhotoPixelFormat();
    job->processed = settings.processedFormat().value_or(ProcessedFormat::withCodec(PhotoCodec::hevc));
    // An explicit quality is kept, even 0, because the test is whether one is present. Requests
    // for an uncompressed pixel format have no codec and are left alone.
    if (job->processed.codec && !job->processed.quality) job->processed.quality = jpegQuality(settings.photoQualityPrioritization);
    if (settings.isBracket()) {
        for (const auto& f : settings.bracketedSettings()) job->frames.emplace_back(f);
    } else {
        job->frames.emplace_back(std::nullopt);
    }

    // The same resolved settings go to every callback of the request, so they have to be complete
    // before run is called. Sizes for parts not asked for stay unset, and run tests the preview
    // and thumbnail sizes for zero to decide whether to draw them.
    ResolvedPhotoSettings& r = job->resolved;
    r.uniqueID = settings.uniqueID();
    auto format = device->activeFormat();
    r.photoDimensions = settings.maxPhotoDimensions.isZero() ? format->supportedMaxPhotoDimensions.front()
                                                             : settings.maxPhotoDimensions;
    if (settings.rawPhotoPixelFormat()) r.rawPhotoDimensions = r.photoDimensions;
    if (settings.previewPhotoFormat) r.previewDimensions = fit(r.photoDimensions, 1440, 1080);
    if (const auto& t = settings.embeddedThumbnailPhotoFormat) r.embeddedThumbnailDimensions = fit(r.photoDimensions, t->width, t->height);
    if (const auto& t = settings.rawEmbeddedThumbnailPhotoFormat) {
        r.rawEmbeddedThumbnailDimensions = fit(r.photoDimensions, t->width, t->height);
    }
    if (settings.portraitEffectsMatteDeliveryEnabled) {
        // Has to agree with the half size at which run creates the matte buffers.
        r.portraitEffectsMatteDimensions = {r.photoDimensions.width / 2, r.photoDimensions.height / 2};
    }
    if (settings.livePhotoMovieFileURL) r.livePhotoMovieDimensions = s->videoDimensions(*c, true);
    r.isFlashEnabled = job->flash;
    // A three-frame bracket asking for both RAW and processed photos has 2 per frame and so
    // expects 6 didFinishProcessingPhoto calls.
    int perFrame = (settings.rawPhotoPixelFormat() ? 1 : 0) + (job->wantsProcessed ? 1 : 0);
    r.expectedPhotoCount = static_cast<int>(job->frames.size()) * perFrame;
    // For example, quality prioritization with RAW takes 0.35 + 0.1 = 0.45 s.
    double processing = processingSeconds(settings.photoQualityPrioritization) + (settings.rawPhotoPixelFormat() ? 0.1 : 0);
    r.photoProcessingTimeRange = {pix::MediaTime::makeWithSeconds(dispatch::now(), 1000000000),
                                  pix::MediaTime::makeWithSeconds(processing, 1000000000)};
    {
        std::lock_guard lock(mutex_);
        usedIDs_.insert(settings.uniqueID());
    }
    // Counted before anything is queued, so the matching decrement cannot come first.
    inProgress_->fetch_add(1);
    run(job);
    return std::nullopt;
}

namespace {

// A still's metadata: its exposure and lens, the date, the flash, the
// orientation of the connection it was taken through, the phone.
foundation::PlistDict photoMetadata(const CaptureDevice& device, VideoOrientation connection, double date, bool flash,
                                    const CameraView& view, Dimensions size) {
    namespace p = imageio::property;
    const auto profile = foundation::deviceProfile();
    const int orientation = exifOrientation(connection);
    // The exposure and lens entries come from the shared helper; the assignments after it add to
    // them or replace entries of the same name.
    foundation::PlistDict exif = exifAttachment(device, view, size);
    exif[p::exif_key::dateTimeOriginal] = exifDate(date);
    exif["Flash"] = std::int64_t(flash ? 9 : 16);  // fired / off, compulsory mode
    exif["SensingMethod"] = std::int64_t(2);
    // A centred area a quarter of the photo's width and height: for 4032x3024 it is 2016, 1512,
    // 1008, 756.
    exif["SubjectArea"] = foundation::PlistArray{std::int64_t(size.width / 2), std::int64_t(size.height / 2),
                                                 std::int64_t(size.width / 4), std::int64_t(size.height / 4)};
    foundation::PlistDict tiff;
    tiff["Make"] = std::string("Quorin");
    tiff["Model"] = profile.machineIdentifier;
    tiff["Software"] = profile.systemName + " " + profile.systemVersion;
    tiff["DateTime"] = exifDate(date);
    tiff[p::orientation] = std::int64_t(orientation);
    foundation::PlistDict meta;
    meta[p::exif] = exif;
    meta[p::tiff] = tiff;
    // The orientation is written here and in the TIFF dictionary from one value, so the two cannot
    // disagree. The pixel sizes below are those of the unrotated image.
    meta[p::orientation] = std::int64_t(orientation);
    meta[p::pixelWidth] = std::int64_t(size.width);
    meta[p::pixelHeight] = std::int64_t(size.height);
    return meta;
}

}  // namespace

// Works out all the camera views right away on the caller's thread, then queues blocks at
// increasing delays. Nothing here waits for the photo, and the blocks capture the job rather than
// the output itself.
void PhotoOutput::run(std::shared_ptr<Job> job) {
    const ResolvedPhotoSettings& r = job->resolved;
    // The camera's view of each frame: the bracket's exposures, the flash.
    std::vector<CameraView> views;
    // Total exposure time of all frames. Bracket frames of 0.01, 0.02 and 0.04 s put
    // didCapturePhoto at 0.07 s and, at balanced quality without RAW, the photos at 0.22 s.
    double shutter = 0;
    for (std::size_t i = 0; i < job->frames.size(); ++i) {
        CameraView v = job->view;
        v.frameNumber += i;
        if (const auto& f = job->frames[i]) {
            if (f->kind == BracketedStillImageSettings::Kind::autoExposure) {
                // Metered now, when the request is made, rather than when the frame is rendered.
                auto [duration, iso] = job->device->meteredExposure(f->exposureTargetBias);
                v.exposureDuration = duration.seconds();
                v.iso = iso;
            } else {
                v.exposureDuration = f->exposureDuration.seconds();
                v.iso = f->iso;
            }
        }
        // Raises the light to flash strength but never lowers a torch that is already brighter.
        if (job->flash) v.torchLevel = std::max<float>(v.torchLevel, kFlashLevel);
        // Added after the bracket's override, so the frame's own duration is the one counted.
        shutter += v.exposureDuration;
        views.push_back(v);
    }
    const double processing = r.photoProcessingTimeRange.duration.seconds();
    // Ends the request, and has to run exactly once: from the photo block, or from the movie block
    // for a Live Photo. It holds its own reference to the counter, so it does not depend on the
    // output still existing.
    auto finished = [inProgress = inProgress_, job] {
        job->delegate->didFinishCapture(job->resolved, std::nullopt);
        inProgress->fetch_sub(1);
    };

    queue_.asyncAfter(0, [job] {
        job->delegate->willBeginCapture(job->resolved);
        job->delegate->willCapturePhoto(job->resolved);
    });
    queue_.asyncAfter(shutter, [job] { job->delegate->didCapturePhoto(job->resolved); });
    queue_.asyncAfter(shutter + processing, [job, views, finished, live = job->settings.livePhotoMovieFileURL.has_value()] {
        const auto& s = job->settings;
        const Dimensions size = job->resolved.photoDimensions;
        for (std::size_t i = 0; i < views.size(); ++i) {
            const CameraView& v = views[i];
            // The parts common to a frame's RAW and processed photos. Each photo starts from a
            // copy, so what is set for one does not leak into the other.
            CapturePhoto::Parts base;
            base.timestamp = pix::MediaTime::makeWithSeconds(v.time, 1000000000);
            base.metadata = photoMetadata(*job->device, job->orientation, job->date, job->flash, v, size);
            // The caller's entries go in last and win. The replacement is per top-level key: a
            // supplied EXIF dictionary replaces the generated one whole and is not merged with it.
            for (const auto& [key, value] : s.metadata) base.metadata[key] = value;
            base.resolvedSettings = job->resolved;
            // Counts frames from 1, not delivered photos: a RAW photo and its processed companion
            // carry the same number.
            base.photoCount = static_cast<int>(i) + 1;
            base.bracketSettings = job->frames[i];
            base.sequenceCount = static_cast<std::int64_t>(i) + 1;
            base.gains = v.gains;
            base.embedsDepthData = s.embedsDepthDataInPhoto;
            if (s.depthDataDeliveryEnabled && job->depthFormat) {
                // The map is 768 wide with the depth format's aspect. Multiplying before dividing
                // keeps the integer arithmetic from losing the ratio: 640x480 gives 768 * 480 /
                // 640 = 576 rows.
                Dimensions d{768, 768 * job->depthFormat->dimensions.height / job->depthFormat->dimensions.width};
                if (auto map = pix::PixelBuffer::create(d.width, d.height, job->depthFormat->type)) {
                    renderDepth(v, *map, true);
                    bool lidar = job->device->deviceType() == DeviceType::builtInLiDARDepthCamera;
                    base.depthData = DepthData(map, true, lidar ? DepthDataAccuracy::absolute : DepthDataAccuracy::relative);
                }
            }
            Dimensions half{size.width / 2, size.height / 2};
            auto renderMatteBuffer = [&](MatteKind which) {
                auto buffer = pix::PixelBuffer::create(half.width, half.height, pix::PixelFormat::oneComponent8);
                if (buffer) renderMatte(v, which, *buffer);
                return Matte{buffer};
            };
            if (s.portraitEffectsMatteDeliveryEnabled) base.portraitEffectsMatte = renderMatteBuffer(MatteKind::portrait);
            for (auto t : s.enabledSemanticSegmentationMatteTypes) {
                // Built once and shared by later calls. The lookup below uses at, which throws for
                // a missing key, so a newly offered matte type needs an entry here as well.
                static const std::map<SemanticSegmentationMatteType, MatteKind> kinds = {
                    {SemanticSegmentationMatteType::hair, MatteKind::hair},
                    {SemanticSegmentationMatteType::skin, MatteKind::skin},
                    {SemanticSegmentationMatteType::teeth, MatteKind::teeth},
                    {SemanticSegmentationMatteType::glasses, MatteKind::glasses}};
                base.semanticMattes[t] = renderMatteBuffer(kinds.at(t));
            }
            if (!job->resolved.previewDimensions.isZero()) {
                auto preview = pix::PixelBuffer::create(job->resolved.previewDimensions.width,
                                                        job->resolved.previewDimensions.height, pix::PixelFormat::bgra32);
                if (preview) renderFrame(v, *preview);
                base.previewPixelBuffer = preview;
            }
            if (auto raw = s.rawPhotoPixelFormat()) {
                CapturePhoto::Parts p = base;
                p.isRawPhoto = true;
                p.pixelBuffer = pix::PixelBuffer::create(size.width, size.height, *raw);
                if (p.pixelBuffer) renderRaw(v, *p.pixelBuffer);
                Dimensions t = job->resolved.rawEmbeddedThumbnailDimensions;
                // The assignment inside the condition is intended: the buffer is created only when
                // a thumbnail was asked for, and drawn only if creation succeeded.
                if (!t.isZero() && (p.embeddedThumbnail = pix::PixelBuffer::create(t.width, t.height, pix::PixelFormat::bgra32))) {
                    renderFrame(v, *p.embeddedThumbnail);
                }
                job->delegate->didFinishProcessingPhoto(CapturePhoto(std::move(p)), std::nullopt);
            }
            if (job->wantsProcessed) {
                CapturePhoto::Parts p = base;
                p.format = job->processed;
                // Rendering is done in BGRA whatever the request. For a codec the BGRA image is
                // passed on along with the format chosen in the job.
                auto bgra = pix::PixelBuffer::create(size.width, size.height, pix::PixelFormat::bgra32);
                if (bgra) renderFrame(v, *bgra);
                p.pixelBuffer = bgra;
                // The other formats on offer are both 4:2:0 YUV, which is why one conversion
                // covers them. Offering a further pixel format would need its own conversion here.
                if (bgra && job->processed.pixelFormat && *job->processed.pixelFormat != pix::PixelFormat::bgra32) {
                    p.pixelBuffer = pix::PixelBuffer::create(size.width, size.height, *job->processed.pixelFormat);
                    if (p.pixelBuffer) convertToYUV420(*bgra, *p.pixelBuffer);
                }
                Dimensions t = job->resolved.embeddedThumbnailDimensions;
                if (!t.isZero() && (p.embeddedThumbnail = pix::PixelBuffer::create(t.width, t.height, pix::PixelFormat::bgra32))) {
                    renderFrame(v, *p.embeddedThumbnail);
                }
                job->delegate->didFinishProcessingPhoto(CapturePhoto(std::move(p)), std::nullopt);
            }
        }
        // A Live Photo still has its movie to deliver, so the movie block makes the last callback
        // instead.
        if (!live) finished();
    });
    // validate refuses a bracket with a movie, so views has a single entry below and its front is
    // the still. With 0.02 s exposure and 0.15 s processing the movie waits until 0.75 s; a 1 s
    // exposure moves it to 1.15 s.
    if (!job->settings.livePhotoMovieFileURL) return;

    // The Live Photo movie: the half second and more before the still was
    // there already; the rest is recorded once that much time has passed.
    queue_.asyncAfter(std::max(kLivePhotoSpan / 2, shutter + processing), [job, finished, still = views.front()] {
        const auto& url = *job->settings.livePhotoMovieFileURL;
        const Dimensions size = job->resolved.livePhotoMovieDimensions;
        const int frames = static_cast<int>(kLivePhotoSpan * kLivePhotoFrameRate);
        // The movie starts 0.75 s before the still: a still at 10 s gives 9.25 s, or 5550/600.
        // Near the clock's beginning the start is held at zero, which puts the still earlier in
        // the movie.
        const pix::MediaTime start = pix::MediaTime::makeWithSeconds(std::max(0.0, still.time - kLivePhotoSpan / 2), 600);
        const pix::MediaTime frameDuration = pix::MediaTime::make(20, 600);
        std::optional<CaptureError> error;
        auto made = media::AssetWriter::make(url, media::FileType::quickTimeMovie);
        if (!made) {
            error = CaptureError{CaptureErrorCode::fileWriteFailed, made.error().description()};
        } else {
            auto writer = *made;
            auto video = media::AssetWriterInput::video(
                media::recommendedVideoSettings(media::VideoCodec::h264, size.width, size.height, media::FileType::quickTimeMovie));
            // Frames are drawn in the sensor's orientation; the rotation is stored with the track
            // for playback instead of being applied to the pixels.
            video->setTransform(media::AffineTransform::rotation(displayRotation(job->orientation)));
            auto audio = media::AssetWriterInput::audio(
                media::recommendedAudioSettings(media::FileType::quickTimeMovie, AudioDataOutput::kSampleRate, 1));
            writer->add(video);
            writer->add(audio);
            if (!writer->startWriting()) {
                error = CaptureError{CaptureErrorCode::fileWriteFailed, "The Live Photo movie could not be started"};
            } else {
                // The session begins at the first frame's timestamp. Frames and sound keep their
                // times on the camera's clock and need no shifting to zero.
                writer->startSession(start);
                for (int k = 0; k < frames; ++k) {
                    // The scene advances with the time set below, while exposure, ISO and light
                    // level stay those of the still.
                    CameraView v = still;
                    pix::MediaTime t = start + pix::multiply(frameDuration, k);
                    v.time = t.seconds();
                    // The offset of 16 keeps movie frames clear of the still's number; the last
                    // one, at 16 + 44 = 60, remains inside the request's block of 256.
                    v.frameNumber = still.frameNumber + 16 + static_cast<std::uint64_t>(k);
                    auto buffer = pix::PixelBuffer::create(size.width, size.height, pix::PixelFormat::bgra32);
                    if (!buffer) break;
                    renderFrame(v, *buffer);
                    appendWhenReady(*writer, *video, pix::SampleBuffer::video(buffer, {frameDuration, t, pix::MediaTime::invalid()}));
                }
                // The sound is appended as one buffer over the same span as the pictures: 45 *
                // 20/600 = 1.5 s from the same start.
                appendWhenReady(*writer, *audio,
                                AudioDataOutput::samplesFor(DevicePosition::unspecified, start, pix::multiply(frameDuration, frames)));
                video->markAsFinished();
                audio->markAsFinished();
                // The handler refers to this local, so the wait has to stay in the same scope.
                // Waiting also means that the status read below is the final one and that the
                // delegate hears of the movie after writing has ended.
                std::promise<void> done;
                writer->finishWriting([&done] { done.set_value(); });
                done.get_future().wait();
                if (writer->status() != media::WriterStatus::completed) {
                    auto e = writer->error();
                    error = CaptureError{CaptureErrorCode::fileWriteFailed, e ? e->description() : "The Live Photo movie failed"};
                }
            }
        }
        // Both movie callbacks are made after a failure too. The error goes with the second one,
        // while didFinishCapture still reports none.
        job->delegate->didFinishRecordingLivePhotoMovie(url, job->resolved);
        job->delegate->didFinishProcessingLivePhotoToMovieFile(
            url, pix::multiply(frameDuration, frames), pix::MediaTime::makeWithSeconds(still.time, 600) - start,
            job->resolved, error);
        finished();
    });
}

}  // namespace capture

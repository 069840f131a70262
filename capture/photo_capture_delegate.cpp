// The photo processor: the per-photo paths, the crop, the filtered still,
// the HDR frames, the mattes and the end of a request.
#include "capture/photo_capture_delegate.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <system_error>
#include <utility>

#include "app/core/image_helpers.h"
#include "app/core/jpeg_encoding_helpers.h"
#include "app/core/main_settings.h"
#include "capture/photo_capture_request.h"
#include "platform/foundation/console.h"
#include "platform/foundation/data_folder.h"
#include "platform/foundation/uuid.h"
#include "platform/imageio/auxiliary_image.h"
#include "platform/imageio/image_encoding.h"
#include "platform/imageio/image_source.h"
#include "platform/imageio/image_transforms.h"
#include "platform/imageio/metadata.h"
#include "platform/imageio/pixel_conversion.h"

namespace quorin {

namespace {

namespace S = MainSettings;
namespace fs = std::filesystem;

// The crop of each aspect-ratio id, as the crop view describes it: the
// image fitted into the image view and zoomed by `scale`, the crop box
// centred on the view and moved by the translation (points).
struct CropGeometry {
    // Translation and sizes are in points of the crop view; cropToAspectRatio turns them into
    // pixels with one common factor.
    double tx, ty, scale;
    double cropWidth, cropHeight, viewWidth, viewHeight;
};

// An id without a row gives nullopt, which cropToAspectRatio reads as "no crop". The answer to
// whether an id has a row doesn't depend on `portrait`; that flag just picks which side is the
// long one.
std::optional<CropGeometry> cropGeometry(std::int64_t id, bool portrait) {
    // These are single-precision values widened to double, so they differ slightly from 4/3 and
    // 1600/3. The rounding to whole pixels in cropToAspectRatio absorbs the difference.
    const double square = static_cast<double>(1.3333334f);
    const double wide = static_cast<double>(533.3333f);
    struct Row {
        double tx, ty, scale, cropShort, cropLong, viewShort, viewLong;
    };
    // Portrait sizes are short x long; landscape swaps them.
    Row row{};
    switch (id) {
        case 0: row = {0, 0, square, 300, 300, 225, 300}; break;
        case 1: row = {0, -0.166666666666629, 1.0, 200, 300, 225, 300}; break;
        case 2: row = {0, -0.166666666666629, 1.0, 180, 300, 225, 300}; break;
        case 4: row = {0, 0, 1.0666666666666667, 240, 300, 225, 300}; break;
        case 5: row = {0, 0.0238095238095184, 1.0, 214.2857142857143, 300, 225, 300}; break;
        case 6: row = {0, 0, square, 300, wide, 300, 400}; break;
        default: return std::nullopt;
    }
    if (portrait) return CropGeometry{row.tx, row.ty, row.scale, row.cropShort, row.cropLong, row.viewShort, row.viewLong};
    return CropGeometry{row.tx, row.ty, row.scale, row.cropLong, row.cropShort, row.viewLong, row.viewShort};
}

// With no default case, a compiler can warn when an enumerator is added. Until it is mapped here
// it falls through to nullopt, and encodeSemanticSegmentationMatte logs it and skips the matte.
std::optional<imageio::AuxiliaryType> auxiliaryTypeFor(capture::SemanticSegmentationMatteType type) {
    switch (type) {
        case capture::SemanticSegmentationMatteType::hair: return imageio::AuxiliaryType::hairMatte;
        case capture::SemanticSegmentationMatteType::skin: return imageio::AuxiliaryType::skinMatte;
        case capture::SemanticSegmentationMatteType::teeth: return imageio::AuxiliaryType::teethMatte;
        case capture::SemanticSegmentationMatteType::glasses: return imageio::AuxiliaryType::glassesMatte;
    }
    return std::nullopt;
}

// A matte as a HEIF whose picture is the matte and which carries it as its
// auxiliary image of `type`, with the metadata of its photo (date taken,
// camera, exposure); the matte stands upright.
std::optional<foundation::Data> heifOfMatte(const capture::Matte& matte, imageio::AuxiliaryType type,
                                            const foundation::PlistDict& photoMetadata) {
    if (!matte.mattingImage) return std::nullopt;
    auto image = imageio::imageFromPixelBuffer(*matte.mattingImage);
    if (!image) return std::nullopt;
    // The callers have already turned the matte by the photo's orientation. The copied metadata
    // therefore has to say "up", or a viewer would turn the picture a second time.
    return imageio::encodeImage(*image, imageio::ImageFormat::heif,
                                imageio::withOrientation(photoMetadata, imageio::Orientation::up),
                                {{type, matte.mattingImage}});
}

// The picture re-encoded as JPEG at `quality` and decoded again: what the
// HDR merge receives. None when a step fails.
std::optional<imageio::Image> recompressed(const imageio::Image& image, double quality) {
    // Callers take the bitmap and its size from the result and put back the orientation of their
    // first decode, so the orientation need not survive this round trip.
    auto jpeg = imageio::jpegData(image, quality);
    if (!jpeg) return std::nullopt;
    auto again = imageio::decodeImage(*jpeg);
    if (!again) return std::nullopt;
    return again;
}

}  // namespace

PhotoCaptureProcessor::PhotoCaptureProcessor(capture::PhotoSettings requestedPhotoSettings, ShotSettings shot,
                                             std::shared_ptr<FilterRenderer> photoFilter, Handlers handlers,
                                             std::shared_ptr<photos::PhotoLibrary> library)
    : requestedPhotoSettings_(std::move(requestedPhotoSettings)),
      shot_(shot),
      photoFilter_(std::move(photoFilter)),
      handlers_(std::move(handlers)),
      library_(std::move(library)) {
    // Read from the member because the parameter has been moved from. Noting the path now lets
    // didFinish delete the movie even if the movie callback doesn't come.
    livePhotoMovieFile_ = requestedPhotoSettings_.livePhotoMovieFileURL;
}

PhotoCaptureProcessor::~PhotoCaptureProcessor() = default;

// Makes a name and no file. The UUID keeps apart the two DNGs one request can write, and those of
// requests running together.
fs::path PhotoCaptureProcessor::makeTemporaryDNGURL() {
    return foundation::temporaryFolder() / (foundation::makeUUIDString() + ".dng");
}

// ---- callbacks of the photo output's queue -----------------------------------------

void PhotoCaptureProcessor::willBeginCapture(const capture::ResolvedPhotoSettings& resolved) {
    // A request without a Live Photo movie has no positive movie dimensions, so the handler isn't
    // told that a recording has begun.
    if (resolved.livePhotoMovieDimensions.width > 0 && resolved.livePhotoMovieDimensions.height > 0 &&
        handlers_.livePhotoCaptureHandler)
        handlers_.livePhotoCaptureHandler(true);
    const auto& range = resolved.photoProcessingTimeRange;
    std::lock_guard lock(mutex_);
    // The end of the range is the longest expected processing time: a start of 0.5 s and a
    // duration of 1 s store 1.5.
    maxPhotoProcessingTime_ = (range.start + range.duration).seconds();
}

void PhotoCaptureProcessor::willCapturePhoto(const capture::ResolvedPhotoSettings&) {
    if (handlers_.willCapturePhotoAnimation) handlers_.willCapturePhotoAnimation();
    std::optional<double> time;
    {
        // The value is copied and the lock released before setProcessing, which takes mutex_
        // itself.
        std::lock_guard lock(mutex_);
        time = maxPhotoProcessingTime_;
    }
    // Without a time from willBeginCapture the processing state stays as it is. With one,
    // processing turns on whatever its length; the 1.0 appears in the log alone.
    if (!time) return;
    foundation::debug("maxPhotoProcessingTime : " + photoLogNumber(*time) + " - " + photoLogNumber(1.0));
    setProcessing(true);
}

void PhotoCaptureProcessor::didFinishProcessingPhoto(const capture::CapturePhoto& photo,
                                                     std::optional<capture::CaptureError> error) {
    // The closure holds the processor through shared_from_this, so the object must be owned by a
    // shared_ptr. The queued methods use photoData_ and metaData_ without mutex_ and so depend on
    // running one at a time, in the order queued.
    processingQueue.async([self = shared_from_this(), photo, error] { self->processCapturedPhoto(photo, error); });
}

void PhotoCaptureProcessor::didFinishRecordingLivePhotoMovie(const fs::path&, const capture::ResolvedPhotoSettings&) {
    if (handlers_.livePhotoCaptureHandler) handlers_.livePhotoCaptureHandler(false);
}

void PhotoCaptureProcessor::didFinishProcessingLivePhotoToMovieFile(const fs::path& url, pix::MediaTime, pix::MediaTime,
                                                                   const capture::ResolvedPhotoSettings&,
                                                                   std::optional<capture::CaptureError> error) {
    std::lock_guard lock(mutex_);
    livePhotoMovieFile_ = url;  // removed at the end whatever happened to it
    if (error) {
        foundation::error("Error processing Live Photo companion movie: " + error->message);
        return;
    }
    // Reached when the movie succeeded. After a failure this stays unset while livePhotoMovieFile_
    // still names the file for deletion.
    livePhotoCompanionMovieURL = url;
}

void PhotoCaptureProcessor::didFinishCapture(const capture::ResolvedPhotoSettings& resolved,
                                             std::optional<capture::CaptureError> error) {
    foundation::debug("didFinishCaptureFor : " + std::to_string(resolved.uniqueID));
    // Queued behind the photos already handed to processingQueue, so that finishCapture finds
    // their results in the members.
    processingQueue.async([self = shared_from_this(), error] { self->finishCapture(error); });
}

// ---- the processing queue -------------------------------------------------------------

std::optional<double> PhotoCaptureProcessor::exifExposureTime() const {
    auto exif = metaData_.find(imageio::property::exif);
    if (exif == metaData_.end()) return std::nullopt;
    const auto* dict = exif->second.get<foundation::PlistDict>();
    if (!dict) return std::nullopt;
    auto time = dict->find(imageio::property::exif_key::exposureTime);
    if (time == dict->end()) return std::nullopt;
    if (const auto* d = time->second.get<double>()) return *d;
    return std::nullopt;
}

void PhotoCaptureProcessor::processCapturedPhoto(const capture::CapturePhoto& photo,
                                                 const std::optional<capture::CaptureError>& error) {
    // Replaced with each photo, before the error check. The stills, crops and mattes made below
    // read it as the metadata of the current photo; finishCapture sees that of the last one.
    metaData_ = photo.metadata();
    S::runTimeValues.lastCaptureMetadata = metaData_;

    if (shot_.isManualHDRFrame()) {
        auto time = exifExposureTime();
        // Leaving here means photoData_ isn't set by this frame, so finishCapture has nothing from
        // it to deliver.
        if (!time) return;
        shutterSpeed_ = *time;
    } else if (shot_.isBracket()) {
        // Bracket frames gather in images_ and imageTimes_ and bypass photoData_, the crop and the
        // look.
        processBracketFrame(photo);
        return;
    }

    if (error) {
        // The request ends in finishCapture, once the output is done with it.
        foundation::error("Error capturing photo 1: " + error->text());
        setProcessing(false);
        return;
    }

    std::optional<foundation::Data> data = photo.fileDataRepresentation();
    if (photo.isRawPhoto()) {
        foundation::debug("isRawPhoto triggered");
        // A RAW photo without data leaves photoData_ as it was, so an earlier photo of the same
        // request survives. A processed photo without data clears it below.
        if (!data) {
            foundation::debug("No photo data resource");
            return;
        }
        photoData_ = std::move(data);
        processRawPhoto(photo);
    } else {
        photoData_ = std::move(data);
        photoWasCropped_ = false;
        if (shot_.modeTag == 0) {
            // No crop for the id, or a step that failed, gives nullopt, and the whole picture is
            // kept.
            if (auto cropped = cropToAspectRatio(photoData_)) {
                photoData_ = std::move(cropped);
                photoWasCropped_ = true;
            }
        }
        // Taken after the crop and before the look. processProcessedPhoto may replace photoData_
        // with the filtered still, and this copy is then what it saves as the original.
        compressedData = photoData_;
        processProcessedPhoto();
    }

    if (photo.portraitEffectsMatte()) {
        encodePortraitEffectsMatte(photo);
    } else {
        // Clears the matte of an earlier photo in the request, which would otherwise stay beside
        // this one's data.
        portraitEffectsMatteData.reset();
    }
    for (auto type : requestedPhotoSettings_.enabledSemanticSegmentationMatteTypes)
        encodeSemanticSegmentationMatte(photo, type);
}

void PhotoCaptureProcessor::processBracketFrame(const capture::CapturePhoto& photo) {
    auto time = exifExposureTime();
    if (!time) return;
    shutterSpeed_ = *time;
    const int count = photo.photoCount();
    foundation::debug("photo.photoCount : " + std::to_string(count));
    // photoCount serves as a one-based frame number below: 1, 2 and 3 pick hdrPhotoData1,
    // hdrPhotoData2 and hdrPhotoData3. Other values have no slot.
    if (count < 1 || count > 3) return;

    auto data = photo.fileDataRepresentation();
    if (!data) return;
    auto frame = imageio::decodeImage(*data);
    if (!frame) return;
    auto merged = recompressed(*frame, shot_.hdrImageCompression);
    if (!merged) return;
    // Both lists grow together, after the last step that can drop the frame, so imageTimes_[i]
    // belongs to images_[i]. hdrImageQuality goes in as the image's scale; the JPEG quality is
    // hdrImageCompression.
    images_.push_back(imageio::Image(merged->sharedBitmap(), shot_.hdrImageQuality, frame->orientation()));
    imageTimes_.push_back(static_cast<float>(shutterSpeed_));

    if (!shot_.saveHDRUnprocessed) return;
    // Built from the camera's own data, not from the recompressed picture meant for the merge.
    auto jpeg = jpegDataWithMetadata(*data, metaData_);
    auto& slot = count == 1 ? hdrPhotoData1 : count == 2 ? hdrPhotoData2 : hdrPhotoData3;
    slot = jpeg;
    if (!jpeg) {
        foundation::debug("No photo data resource");
        bracketFramesSaved_ = false;
        return;
    }
    // One frame that fails to save clears the flag for the whole bracket, and finishCapture passes
    // that on to the tone editor.
    if (!saveSinglePhotoAsset(*jpeg)) bracketFramesSaved_ = false;
}

// The DNG is always kept as it came from the camera: a crop or a look makes
// a separate picture that the library shows in its place.
void PhotoCaptureProcessor::processRawPhoto(const capture::CapturePhoto&) {
    // This refers into photoData_, so photoData_ must not be reassigned while the method runs.
    // Derived pictures go to processedFromRawData_ instead.
    const foundation::Data& dng = *photoData_;
    auto url = makeTemporaryDNGURL();
    if (foundation::writeFileAtomically(url, dng)) {
        rawFileURL_ = url;
    } else {
        // Held until the end of the request: kept and reported there.
        foundation::error("Couldn't write DNG file to the URL.");
        rawFileURL_.reset();
        unwrittenRaw_ = dng;
    }
    // Drops the picture derived from an earlier RAW photo, so a failed look or crop below leaves
    // none rather than a stale one.
    processedFromRawData_.reset();

    if (shot_.liveLook) {
        if (!photoFilter_) return;
        auto filtered = filteredStill(dng);
        if (!filtered) return;
        // The look is applied to the whole picture and the crop comes after; if the crop gives
        // nothing, the uncropped filtered still is used.
        if (shot_.modeTag == 0) {
            if (auto cropped = cropToAspectRatio(filtered)) filtered = std::move(cropped);
        }
        processedFromRawData_ = std::move(filtered);
        setProcessing(false);
        if (!shot_.saveLookOriginal) return;
        // The original gets a second file with the same bytes, so it and rawFileURL_ have separate
        // paths. didFinish removes both.
        auto original = makeTemporaryDNGURL();
        if (!foundation::writeFileAtomically(original, dng)) {
            foundation::error("Couldn't write DNG file to the URL.");
            return;
        }
        rawFileURLFilterOriginal = original;
        saveSinglePhotoFileAsset(original);
        return;
    }
    // Alone, the RAW photo stands for the cropped picture too.
    if (shot_.modeTag == 0 && !requestedPhotoSettings_.processedFormat())
        processedFromRawData_ = cropToAspectRatio(dng);
}

void PhotoCaptureProcessor::processProcessedPhoto() {
    if (!shot_.liveLook) return;
    if (requestedPhotoSettings_.rawPhotoPixelFormat()) {
        // The RAW photo of the pair carries the look.
        foundation::debug("filtered raw+jpeg");
        return;
    }
    // Without a filter or data, photoData_ stays the plain picture, and so it does when the filter
    // fails below. No separate original is saved in these cases.
    if (!photoFilter_ || !photoData_) return;
    auto filtered = filteredStill(*photoData_);
    if (!filtered) return;
    setProcessing(false);
    photoData_ = std::move(filtered);
    if (shot_.modeTag == 0) {
        // processCapturedPhoto has already cropped this picture, and cropping it again takes the
        // same box. A 3000 x 3000 still under id 0 has 10 pixels per point, and 300 points give
        // 3000 pixels again.
        if (auto cropped = cropToAspectRatio(photoData_)) photoData_ = std::move(cropped);
    }
    if (shot_.saveLookOriginal && compressedData) saveSinglePhotoAsset(*compressedData);
}

// Decodes the data, uploads it as a texture, renders the look and encodes the result as JPEG with
// metaData_. A failure at any step gives nullopt, which callers take as "keep what you have".
std::optional<foundation::Data> PhotoCaptureProcessor::filteredStill(const foundation::Data& data) {
    auto image = imageio::decodeImage(data);
    if (!image) return std::nullopt;
    foundation::debug("makeTextureFromImageData 1");
    foundation::debug("makeTextureFromImageData 2");
    foundation::debug("makeTextureFromImageData 3");
    auto texture = makeTexture(*image, gpu::PixelFormat::rgba32);
    if (!texture) {
        foundation::debug("makeTextureFromImageData 7");
        return std::nullopt;
    }
    foundation::debug("makeTextureFromImageData 4");
    foundation::debug("makeTextureFromImageData 5");
    // The renderer's command buffer has completed when renderTexture returns,
    // so its result can be read back at once. Requests in flight together
    // share the photo renderer: one still at a time prepares, renders and
    // resets it. The still takes the numbers of its press, given to this
    // render alone: the ruler sets the renderer's own as the finger moves.
    gpu::TextureRef filtered;
    {
        // A function-local static is one mutex for the whole process, so it covers stills from
        // different processors as well.
        static std::mutex stillRendering;
        std::lock_guard lock(stillRendering);
        auto& renderer = *photoFilter_;
        if (!renderer.isPrepared()) renderer.prepareTextures();
        // The fallback argument is evaluated even when lookValues is set, so the renderer's values
        // are read each time, under the lock.
        filtered = renderer.renderTextureWith(texture, shot_.lookValues.value_or(renderer.values()));
        renderer.resetFilter();
    }
    if (!filtered) {
        foundation::error("Unable to filter photo buffer");
        return std::nullopt;
    }
    auto result = makeUIImage(*filtered);
    if (!result) return std::nullopt;
    // PNG is lossless, so the JPEG made from it is the one lossy encoding after the render.
    auto png = imageio::pngData(*result);
    if (!png) return std::nullopt;
    return jpegDataKeepingImageOrientation(*png, metaData_);
}

std::optional<foundation::Data> PhotoCaptureProcessor::cropToAspectRatio(const std::optional<foundation::Data>& data) const {
    if (!data) return std::nullopt;
    const auto id = shot_.aspectRatioId;
    // `true` is just a probe here: it rules out ids without a row before the costly decode, and
    // lets the second lookup be dereferenced unchecked.
    if (!cropGeometry(id, true)) return std::nullopt;  // 4:3 keeps the whole picture
    auto decoded = imageio::decodeImage(*data);
    if (!decoded) return std::nullopt;
    // The crop is cut from the picture as it shows, upright, whichever way
    // the phone was held and whichever camera took it.
    auto upright = imageio::drawnUpright(*decoded);
    if (!upright) return std::nullopt;
    const double width = upright->pixelWidth(), height = upright->pixelHeight();
    // The shape is judged on the upright pixels, not on the stored ones. A square picture counts
    // as landscape.
    const auto geometry = cropGeometry(id, height > width);
    const auto& g = *geometry;
    // Worked for id 0 on 3000 x 4000: fit is min(225/3000, 300/4000) = 0.075, zoomed by 4/3 to
    // 0.1, so a point is 10 pixels. The box of 300 x 300 points becomes 3000 x 3000 pixels, at x 0
    // and y 500.
    const double fit = std::min(g.viewWidth / width, g.viewHeight / height);
    const double pixelsPerPoint = 1.0 / (fit * g.scale);
    // Rounding could push a box that fills the picture one pixel past its edge. The limit also
    // keeps width - w and height - h from going below zero, which std::clamp needs for its upper
    // bound.
    const double w = std::min(width, std::round(g.cropWidth * pixelsPerPoint));
    const double h = std::min(height, std::round(g.cropHeight * pixelsPerPoint));
    const double x = std::round((width - w) / 2 + g.tx * pixelsPerPoint);
    const double y = std::round((height - h) / 2 + g.ty * pixelsPerPoint);
    // The translation can move a full-length box outside the picture. Under id 1 on 3000 x 4000, h
    // is 4000 and y comes to -2, which is brought back to 0.
    auto cropped = imageio::cropped(*upright, {std::clamp(x, 0.0, width - w), std::clamp(y, 0.0, height - h), w, h});
    if (!cropped) return std::nullopt;
    auto png = imageio::pngData(*cropped);
    if (!png) return std::nullopt;
    return jpegDataForCrop(*png, metaData_);
}

void PhotoCaptureProcessor::encodePortraitEffectsMatte(const capture::CapturePhoto& photo) {
    // The caller has checked that the photo has this matte, so it is dereferenced below without
    // another test.
    std::optional<capture::Matte> matte = photo.portraitEffectsMatte();
    auto orientation = metaData_.find(imageio::property::orientation);
    if (orientation != metaData_.end()) {
        if (const auto* value = orientation->second.get<std::int64_t>()) {
            // If the turn fails, the matte is kept as it came.
            if (auto turned = matte->byApplyingExifOrientation(static_cast<int>(*value))) matte = std::move(turned);
        }
    }
    portraitEffectsMatteData = heifOfMatte(*matte, imageio::AuxiliaryType::portraitEffectsMatte, metaData_);
}

void PhotoCaptureProcessor::encodeSemanticSegmentationMatte(const capture::CapturePhoto& photo,
                                                            capture::SemanticSegmentationMatteType type) {
    auto matte = photo.semanticSegmentationMatte(type);
    // Types without a matte are skipped and leave no gap, so a position in
    // semanticSegmentationMatteDataArray doesn't tell the type.
    if (!matte) return;
    auto orientation = metaData_.find(imageio::property::orientation);
    if (orientation != metaData_.end()) {
        if (const auto* value = orientation->second.get<std::int64_t>()) {
            if (auto turned = matte->byApplyingExifOrientation(static_cast<int>(*value))) matte = std::move(turned);
        }
    }
    auto auxiliary = auxiliaryTypeFor(type);
    if (!auxiliary) {
        foundation::warning("This semantic segmentation type is not supported!");
        return;
    }
    if (auto heif = heifOfMatte(*matte, *auxiliary, metaData_))
        semanticSegmentationMatteDataArray.push_back(std::move(*heif));
}

// Decides by mode what becomes of the request. The order matters: bracket and ND exits come before
// the error and data checks, the hand-over to handlers after them, and the library save is last.
void PhotoCaptureProcessor::finishCapture(const std::optional<capture::CaptureError>& error) {
    const auto tag = shot_.modeTag;
    if (shot_.isBracket()) {
        std::string times;
        for (float t : imageTimes_) times += (times.empty() ? "" : ", ") + photoLogNumber(t);
        foundation::debug("imageTimes : [" + times + "]");
        // Whatever frames were collected go to the tone editor even if the capture reported an
        // error. Its last argument is true when saving was asked for and no frame failed. Without
        // tone mapping the bracket goes on to the checks below.
        if (shot_.advancedToneMapping) {
            if (handlers_.photoListForHDRToneEditor)
                handlers_.photoListForHDRToneEditor(images_, imageTimes_, metaData_,
                                                    shot_.saveHDRUnprocessed && bracketFramesSaved_);
            didFinish();
            return;
        }
    } else if (tag == 1 && !shot_.saveNDOriginal) {
        didFinish();
        return;
    }
    if (error) {
        foundation::error("Error capturing photo 2: " + error->text());
        didFinish();
        return;
    }
    if (!photoData_) {
        foundation::debug("No photo data resource");
        didFinish();
        return;
    }
    if (tag == 12) {
        if (handlers_.photoDataForAudioRecording) handlers_.photoDataForAudioRecording(*photoData_);
        if (!shot_.saveSoundPhotoOriginal) {
            didFinish();
            return;
        }
    } else if (shot_.isManualHDRFrame()) {
        deliverManualHDRFrame();
        didFinish();
        return;
    } else if (tag == 2) {
        // Answered before the save, so the panorama gets its frame without waiting for the
        // library. didFinish's later empty answer is then ignored.
        answerPanoramaFrame(photoData_);
        if (!shot_.savePanoramaOriginal) {
            didFinish();
            return;
        }
    }
    // The one way out that doesn't call didFinish here. didFinish deletes the DNG files, so it
    // must not run until the save is done with them.
    saveCaptureToLibrary(*photoData_);
}

// Needs photoData_, which finishCapture has checked. A frame that can't be decoded or recompressed
// reaches neither the library nor the handler, and finishCapture still ends the request.
void PhotoCaptureProcessor::deliverManualHDRFrame() {
    auto frame = imageio::decodeImage(*photoData_);
    if (!frame) return;
    auto merged = recompressed(*frame, shot_.hdrImageCompression);
    if (!merged) return;
    double scale = shot_.hdrImageQuality;
    // Under format 5 these two widths replace the configured scale with 1.8; a width of 4032, for
    // example, keeps hdrImageQuality.
    if (shot_.fileFormat == 5) {
        const int width = merged->pixelWidth();
        if (width == 8064 || width == 6048) scale = 1.8;
    }
    // Saved first, so that the frame handed on knows whether it is in the
    // library (or kept) whatever the switch says later. A frame neither took
    // stays unsaved: the bracket keeps it with the frames it holds.
    bool saved = false;
    if (shot_.saveHDRUnprocessed) {
        hdrPhotoData1 = jpegDataWithMetadata(*photoData_, metaData_);
        // The save is attempted when the JPEG was made, so `saved` stays false if either step
        // fails.
        saved = hdrPhotoData1 && saveSinglePhotoAsset(*hdrPhotoData1);
    }
    // The frame keeps the photo's own orientation in every hold and format:
    // it shows upright however the phone was held.
    if (handlers_.photoDataForHDRManual)
        handlers_.photoDataForHDRManual(imageio::Image(merged->sharedBitmap(), scale, frame->orientation()),
                                        shutterSpeed_, saved);
}

void PhotoCaptureProcessor::answerPanoramaFrame(const std::optional<foundation::Data>& still) {
    // The first answer wins. didFinish can therefore send an empty one without undoing a still
    // already delivered.
    if (std::exchange(panoramaFrameAnswered_, true)) return;
    if (handlers_.photoDataForPanaroma) handlers_.photoDataForPanaroma(still);
}

void PhotoCaptureProcessor::setProcessing(bool processing) {
    {
        std::lock_guard lock(mutex_);
        // Repeated calls with the same value don't reach the handler, and nothing does once the
        // request has finished.
        if (processing_ == processing || finished_) return;
        processing_ = processing;
    }
    // Called with the lock released, so a handler that calls back into the processor doesn't block
    // on mutex_.
    if (handlers_.photoProcessingHandler) handlers_.photoProcessingHandler(processing);
}

void PhotoCaptureProcessor::didFinish() {
    std::optional<fs::path> movie;
    {
        std::lock_guard lock(mutex_);
        // A second call ends here, so completionHandler isn't run again after the request has
        // finished.
        if (finished_) return;
        movie = livePhotoMovieFile_;
    }
    // A panorama shot without a still answers too: its frame is not coming.
    if (shot_.modeTag == 2) answerPanoramaFrame(std::nullopt);
    // Must come before finished_ is set: afterwards setProcessing returns early, and a caller told
    // that processing had begun wouldn't hear that it ended.
    setProcessing(false);
    {
        std::lock_guard lock(mutex_);
        finished_ = true;
    }
    // Files the library did not take over: the Live Photo movie and the DNGs.
    std::error_code error;
    // The error_code overloads report failures without throwing, so a file that can't be removed
    // doesn't keep the completion handler from running.
    if (movie && fs::exists(*movie, error)) {
        if (!fs::remove(*movie, error)) foundation::warning("Could not remove file at url: " + movie->string());
    }
    for (const auto& file : {rawFileURL_, rawFileURLFilterOriginal}) {
        if (file) fs::remove(*file, error);
    }
    // Runs last, outside the lock. By now the temporary files have been dealt with, so the handler
    // must not count on their paths.
    if (handlers_.completionHandler) handlers_.completionHandler(*this);
}

}  // namespace quorin

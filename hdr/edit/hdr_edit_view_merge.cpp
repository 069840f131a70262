// HDREditView: merging on "hdrprocess", showing a result (the JPEG round
// trip to an upright texture, then the colour step), the edit-mode load of
// a library photo, the preview's zoom, the merge method and reset.
#include <algorithm>
#include <cmath>

#include "app/core/asset_metadata.h"
#include "app/core/default_settings.h"
#include "app/core/image_helpers.h"
#include "app/core/main_settings.h"
#include "hdr/edit/hdr_edit_view.h"
#include "platform/foundation/console.h"
#include "platform/imageio/jpeg_round_trip.h"
#include "platform/imageio/image_source.h"
#include "platform/photos/image_manager.h"
#include "platform/ui/animation.h"

namespace quorin {

namespace {

namespace S = MainSettings;

// Photos this wide or wider are worked on at scale 1.8.
constexpr double largePhotoWidth = 6048;
constexpr double largePhotoScale = 1.8;

}  // namespace

// Returns null after logging if a step fails, so callers test the result before replacing their
// textures. Both routes encode and decode at quality 1.0; they differ in whether the pixels must
// be turned upright.
gpu::TextureRef HDREditView::textureFromJPEG(const imageio::Image& image) {
    // The JPEG itself is never kept: only the pixels it decodes to. An
    // upright picture (every merge and tone-map result) is decoded straight
    // into the texture's rows: redrawing it upright would copy it unchanged.
    if (image && image.orientation() == imageio::Orientation::up) {
        auto texture = gpu::Texture::make(
            gpu::TextureDescriptor::texture2D(gpu::PixelFormat::rgba32, image.pixelWidth(), image.pixelHeight()));
        // The null test comes first, so the texture's memory is not asked for when it could not be
        // made. The texture's own row stride is passed along with its memory, because the decoder
        // writes straight into those rows.
        if (texture && imageio::jpegRoundTripInto(image, 1.0, gpu::PixelFormat::rgba32, texture->contents(),
                                                  texture->bytesPerRow()))
            return texture;
        foundation::error("image cannot be loaded");
        return nullptr;
    }
    auto decoded = imageio::jpegRoundTrip(image, 1.0);
    // A failed decode gives an empty value here, so one check below covers both a failed decode
    // and a failed redraw.
    auto upright = decoded ? redrawnUpright(*decoded, imageio::exifValue(decoded->orientation())) : std::nullopt;
    if (!upright) {
        foundation::error("image cannot be loaded");
        return nullptr;
    }
    return makeTexture(*upright, gpu::PixelFormat::rgba32);
}

HDREditView::ColourStep HDREditView::colourStepNow() const {
    // Copies the switch and the manual values together. startMerge takes this copy before
    // queueing, so the merge job does not read adjustmentModel while a slider is writing it.
    return {S::defaultSettings.isApplyAutoColorCorrection.get(), adjustmentModel.value_or(freshAdjustmentModel())};
}

void HDREditView::startMerge() {
    showLoader();
    // The job is put together before anything is queued, so a refused combination of frames, times
    // and settings is reported without a merge having run.
    auto job = makeHdrMergeJob(images, imageTimes, S::runTimeValues.hdrExposure1.get());
    if (!job) {
        presentRefusal(job.error());
        return;
    }
    enqueue([job = std::move(*job), colour = colourStepNow()](HDREditView& self) {
        std::optional<imageio::Image> result =
            job.fusion ? self.imghdr.hdrFusion(job.frames, job.exposureTimes, job.parameters)
                       : self.imghdr.hdrTraditional(job.frames, job.exposureTimes, job.parameters);
        // Set after a merge that gave an image, so a failed or stopped one leaves the flag
        // describing the last merge that succeeded.
        if (result) self.lastMergeWasFusion = job.fusion;
        self.showResult(result, colour);
    });
}

void HDREditView::showResult(const std::optional<imageio::Image>& image, const ColourStep& colour) {
    // This runs inside the queued job, and the screen may have closed while the merge was running;
    // the result is then dropped.
    if (closed_) return;
    // A merge stopped by the quit has nothing to show and is no failure; the
    // saves queued behind it would write the result it was to replace.
    if (!image && imghdr.isStopped()) {
        resultStopped_ = true;
        return;
    }
    if (!image) {
        onMain([](HDREditView& self) { self.presentFailure("the merge or tone map gave no image"); });
        return;
    }
    // unEditedHdrImage is what removeColorCorrection returns to, so it is stored before any
    // correction is applied.
    unEditedHdrImage = image;
    finalImage = image;
    auto texture = textureFromJPEG(*image);
    if (!texture) {
        // The previous preview stays.
        onMain([](HDREditView& self) { self.hideLoader(); });
        return;
    }
    // Both must be set before the colour step: applyAdjustments reads editMetalTexture and gives
    // up when there is none.
    editMetalTexture = texture;
    editedMetalTexture = texture;
    if (colour.automatic) {
        applyAutoColorCorrection();
    } else {
        applyAdjustments(colour.manual);
    }
    // Posted after the colour step, so Save becomes available once the edited texture is in place
    // rather than while it is still being computed.
    onMain([](HDREditView& self) {
        self.hideLoader();
        self.hasResult_ = true;
        if (self.saveButton) self.saveButton->setEnabled(true);
    });
}

// ---- edit mode

void HDREditView::loadLibraryPhoto() {
    showLoader();
    // First link of a chain: metadata, then image data, then decoding in a queued job, then
    // startMerge back on the main thread. The callback holds the screen alive while it waits and
    // hands that reference on to the main thread.
    loadContentEditingInput(assetObject, [self = shared_from_this()](std::optional<foundation::PlistDict> properties) mutable {
        postToMain(std::move(self), [properties = std::move(properties)](HDREditView& screen) {
            screen.receiveLibraryMetadata(properties);
        });
    });
}

void HDREditView::receiveLibraryMetadata(std::optional<foundation::PlistDict> properties) {
    // The merge waits for this: Save embeds the asset's own metadata, never
    // the previous capture's.
    S::runTimeValues.lastCaptureMetadata = properties;
    // assetObject is tested before the next condition reads its mediaType.
    if (closed_ || !assetObject) return;
    if (!properties || assetObject->mediaType != photos::MediaType::image) {
        presentFailure("the library item has no readable photo");
        return;
    }
    photos::ImageRequestOptions options;
    options.deliveryMode = photos::ImageRequestOptions::DeliveryMode::highQualityFormat;
    // Lets a photo whose original is kept in the cloud be downloaded instead of failing.
    options.networkAccessAllowed = true;
    photos::ImageManager::defaultManager().requestImageDataAndOrientation(
        assetObject, options,
        [self = shared_from_this(), properties](std::optional<foundation::Data> data, const std::string&,
                                                imageio::Orientation orientation, const photos::RequestInfo&) mutable {
            // The reference is moved out of the callback, so the callback can serve one call. The
            // empty post at the end carries the reference to the main thread, so that if it is the
            // last one, the screen and its views are destroyed there.
            auto screen = std::move(self);
            screen->enqueue([data = std::move(data), orientation, properties](HDREditView& s) {
                s.receiveLibraryData(data, orientation, *properties);
            });
            postToMain(std::move(screen), {});
        });
}

void HDREditView::receiveLibraryData(const std::optional<foundation::Data>& data, imageio::Orientation orientation,
                                     const foundation::PlistDict& properties) {
    // Lets each failed step below report and leave in one statement. The message is shown through
    // onMain because this method runs in a queued job.
    const auto refuse = [this](std::string why) {
        onMain([why = std::move(why)](HDREditView& self) { self.presentFailure(why); });
    };
    if (!data) return refuse("no image data");
    foundation::debug("PHImageRequestOptions Data : " + std::to_string(data->size()));
    auto image = imageio::decodeImage(*data);
    if (!image) return refuse("the image data does not decode");
    const double compression = S::defaultSettings.hdrImageCompression.get();
    // The finite test comes before the clamp because clamp would pass NaN through. A stored 1.7
    // becomes 1.0, -0.2 becomes 0.0, and NaN or infinity becomes 1.0.
    auto reencoded =
        imageio::jpegRoundTrip(*image, std::clamp(std::isfinite(compression) ? compression : 1.0, 0.0, 1.0));
    if (!reencoded) return refuse("the photo cannot be re-encoded");
    std::optional<double> time;
    double scale = S::defaultSettings.hdrImageQuality.get();
    // The width is that of the decoded photo before re-encoding. A width of 6048 takes scale 1.8
    // and looks for the exposure time; 6047 takes hdrImageQuality and keeps the current
    // shutterSpeed.
    if (image->size().width >= largePhotoWidth) {
        scale = largePhotoScale;
        const foundation::PlistValue* exif = nullptr;
        if (auto it = properties.find("{Exif}"); it != properties.end()) exif = &it->second;
        foundation::debug("hdr1 metaData : " + std::string(exif ? "{Exif}" : "none"));
        // Each lookup yields null when the level before it is missing, and a value that is not a
        // double ends as null too, so one test of seconds is enough.
        const foundation::PlistValue* exposure = exif ? exif->find("ExposureTime") : nullptr;
        const double* seconds = exposure ? exposure->get<double>() : nullptr;
        // Without a time the frame keeps shutterSpeed: the fusion uses none,
        // and the merge itself refuses a traditional one it cannot do.
        if (seconds && std::isfinite(*seconds)) time = *seconds;
    }
    // Tested after the branch, so a bad setting does not refuse a wide photo, whose scale is the
    // fixed 1.8.
    if (!std::isfinite(scale) || scale <= 0) return refuse("hdrImageQuality is not a positive number");
    auto frame = reencoded->withScale(scale).withOrientation(orientation);
    // The frame and its time are added together on the main thread, which keeps images and
    // imageTimes matched by index. shutterSpeed must be updated before it is pushed, and both
    // lists must be filled before startMerge reads them.
    onMain([frame, time](HDREditView& self) {
        if (time) self.shutterSpeed = *time;
        self.images.push_back(frame);
        self.imageTimes.push_back(static_cast<float>(self.shutterSpeed));
        self.startMerge();
    });
}

// ---- zoom, method and reset

ui::View* HDREditView::viewForZooming(ui::ScrollView&) { return renderView.get(); }

void HDREditView::scrollViewDidZoom(ui::ScrollView&) {
    const ui::Rect bounds = view().bounds(), frame = view().frame();
    const double vertical = std::max(0.0, (bounds.height() - frame.height()) / 2);
    const double horizontal = std::max(0.0, (bounds.width() - frame.width()) / 2);
    for (auto* c : {imageViewTopConstraint.get(), imageViewBottomConstraint.get()})
        if (c) c->setConstant(vertical);
    for (auto* c : {imageViewLeadingConstraint.get(), imageViewTrailingConstraint.get()})
        if (c) c->setConstant(horizontal);
    view().layoutIfNeeded();
}

void HDREditView::doubleTapped() {
    // A weak handle, so the animation block does nothing if the screen has gone by the time it
    // runs.
    ui::Weak<HDREditView> weak(this);
    ui::animate(0.55, 0, ui::AnimationOptions::none, [weak] {
        auto* self = weak.get();
        auto* scroll = self ? self->scrollView.get() : nullptr;
        if (!scroll) return;
        const double zoom = scroll->zoomScale();
        // With a maximum of 4, a double tap at zoom 1 goes to 3 and the next one returns to 1;
        // from 2 it goes to 4.
        scroll->setZoomScale(zoom >= 3 ? 1 : std::min(zoom + 2, scroll->maximumZoomScale()));
        self->view().layoutIfNeeded();
    });
}

void HDREditView::selectHdriMethodValue() {
    // The choice is stored before resetHdri, because that call already starts the next merge.
    S::defaultSettings.selectedHDRMethod = selectHdriMethod->selectedSegmentIndex();
    saveSettings();
    resetHdri();
}

void HDREditView::switchToFusion() {
    S::defaultSettings.selectedHDRMethod = 0;
    saveSettings();
    // The segment is moved to match the stored method. The merge is started by the explicit call
    // below and does not depend on the control sending an event.
    if (selectHdriMethod) selectHdriMethod->setSelectedSegmentIndex(0);
    resetHdri();
}

void HDREditView::resetHdri() {
    hideToneGroups();
    // The segment and selectedToneId are set to 0 together so that they agree. The new merge
    // starts from the original frames in images, so a tone map applied earlier is not carried
    // over. The nib's controls must exist by now, since the segment is used without a null test.
    toneSelectionSegment->setSelectedSegmentIndex(0);
    selectedToneId = 0;
    startMerge();
}

}  // namespace quorin

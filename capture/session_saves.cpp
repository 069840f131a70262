// The two one-shot frame saves into the photo library: the stacked ND frame
// once an ND photo has finished, and the filtered depth preview frame after
// a depth-effect photo, with the request for that still and its entry in the
// work ledger. A frame the library does not take is kept among the kept
// captures and reported, as any other capture.

#include <cstdio>
#include <optional>
#include <utility>

#include "app/core/jpeg_encoding_helpers.h"
#include "app/core/kept_captures.h"
#include "app/core/run_time_values.h"
#include "app/core/work_ledger.h"
#include "capture/library_failure_text.h"
#include "capture/quorin_camera_feed_manager.h"
#include "capture/recording_library.h"
#include "platform/capture/buffer_orientation.h"
#include "platform/capture/video_data_output.h"
#include "platform/foundation/console.h"
#include "platform/imageio/pixel_conversion.h"
#include "platform/photos/photo_library.h"

namespace quorin {

namespace {

// Runs the save's completion once, however the save ends.
struct SaveEnd {
    QuorinCameraFeedManager::FrameSaveCompletion done;
    void operator()() {
        if (auto run = std::exchange(done, nullptr)) run();
    }
};

std::string valueText(const foundation::PlistValue& value);

std::string dictText(const foundation::PlistDict& dict) {
    std::string out = "{";
    for (const auto& [key, value] : dict) out += (out.size() > 1 ? ", " : "") + key + " = " + valueText(value);
    return out + "}";
}

std::string valueText(const foundation::PlistValue& value) {
    if (const auto* b = value.get<bool>()) return *b ? "1" : "0";
    if (const auto* i = value.get<std::int64_t>()) return std::to_string(*i);
    if (const auto* d = value.get<double>()) {
        char text[32];
        std::snprintf(text, sizeof text, "%.10g", *d);
        return text;
    }
    if (const auto* s = value.get<std::string>()) return *s;
    if (const auto* data = value.get<foundation::Data>()) return "<" + std::to_string(data->size()) + " bytes>";
    if (const auto* array = value.get<foundation::PlistArray>()) {
        std::string out = "(";
        for (std::size_t i = 0; i < array->size(); ++i) out += (i ? ", " : "") + valueText((*array)[i]);
        return out + ")";
    }
    if (const auto* dict = value.get<foundation::PlistDict>()) return dictText(*dict);
    return "";
}

// Keeps the frame for the library and tells the screen why it is not in it.
void keepUnsavedFrame(const ui::Weak<QuorinCameraDelegate>& target, photos::PhotoLibrary& library,
                      const foundation::Data& jpeg, const std::string& reason) {
    KeptCapture kept;
    std::string keptAt;
    if (auto file = kept.keep(jpeg)) keptAt = file->string();
    reportUnsavedCapture(target, library, QuorinErrorType::couldntsavethephototoyourphotolibrary, reason, keptAt);
}

// The frame as one BGRA plane, converting two-plane frames first.
pix::PixelBufferRef singlePlane(const pix::PixelBufferRef& frame) {
    if (frame->planeCount() == 1) return frame;
    auto image = imageio::imageFromPixelBuffer(*frame);
    return image ? imageio::makePixelBuffer(*image) : nullptr;
}

// The frame turned a quarter anticlockwise (EXIF orientation 8, "left"),
// as full-range bi-planar 4:2:0: its width is the source's height.
pix::PixelBufferRef uprightFrameCopy(const pix::PixelBufferRef& frame) {
    if (!frame) return nullptr;
    auto flat = singlePlane(frame);
    if (!flat) return nullptr;
    auto turned = capture::orientedCopy(*flat, 8);
    if (!turned || turned->format() != pix::PixelFormat::bgra32) return nullptr;
    auto copy = pix::PixelBuffer::create(turned->width(), turned->height(), pix::PixelFormat::yuv420Full);
    if (!copy) return nullptr;
    capture::convertToYUV420(*turned, *copy);
    return copy;
}

}  // namespace

void QuorinCameraFeedManager::saveCurrentFrame(FrameSaveCompletion done) {
    saveStackedFrame(currentPixelBuffer(), std::move(done));
}

void QuorinCameraFeedManager::saveStackedFrame(const pix::PixelBufferRef& frame, FrameSaveCompletion done) {
    SaveEnd end{std::move(done)};
    auto metadata = MainSettings::runTimeValues.lastCaptureMetadata.get();
    if (!metadata) return end();
    auto jpeg = frameJPEG(frame, *metadata);
    if (!jpeg) return end();
    savePhotoData(std::move(*jpeg), std::move(end.done));
}

std::optional<std::filesystem::path> QuorinCameraFeedManager::keepCurrentFrame() {
    auto metadata = MainSettings::runTimeValues.lastCaptureMetadata.get();
    auto jpeg = frameJPEG(currentPixelBuffer(), metadata ? *metadata : currentBufferMetaData());
    return jpeg ? KeptCapture().keep(*jpeg) : std::nullopt;
}

std::optional<foundation::Data> QuorinCameraFeedManager::frameJPEG(const pix::PixelBufferRef& frame,
                                                                   const foundation::PlistDict& metadata) const {
    auto copy = uprightFrameCopy(frame);
    if (!copy) return std::nullopt;
    foundation::debug("currentBufferMetaData : " + dictText(metadata));
    auto jpeg = jpegDataFromPixelBuffer(*copy, metadata);
    if (!jpeg) foundation::error("Unable to create JPEG photo");
    return jpeg;
}

void QuorinCameraFeedManager::askForFilteredDepthStill() {
    auto hold = WorkLedger::shared().open(
        WorkEntry{WorkKind::photo, {}, "the filtered depth still", {}, [] { return false; }});
    WorkTicketRef spare;  // let go outside the lock
    std::lock_guard lock(filteredDepthMutex_);
    if (filteredDepthHold_)
        spare = std::move(hold);
    else
        filteredDepthHold_ = std::move(hold);
    saveCurrentFilteredDepth = true;
}

void QuorinCameraFeedManager::endFilteredDepthStill() {
    WorkTicketRef hold;  // closes the entry outside the lock
    std::lock_guard lock(filteredDepthMutex_);
    saveCurrentFilteredDepth = false;
    hold = std::exchange(filteredDepthHold_, nullptr);
}

std::optional<WorkTicketRef> QuorinCameraFeedManager::claimFilteredDepthStill() {
    WorkTicketRef hold;
    bool asked = false;
    {
        std::lock_guard lock(filteredDepthMutex_);
        asked = saveCurrentFilteredDepth.exchange(false);
        // An entry left without its flag (the flag lowered by hand) answers
        // nothing: it goes too.
        hold = std::exchange(filteredDepthHold_, nullptr);
    }
    if (!asked) return std::nullopt;
    return hold;
}

void QuorinCameraFeedManager::answerFilteredDepthStill(const pix::PixelBufferRef& mixed) {
    if (!saveCurrentFilteredDepth) return;
    auto still = claimFilteredDepthStill();
    if (!still) return;  // ended meanwhile
    if (!mixed) {
        // The frame that answers could not be mixed: the still is not coming.
        foundation::error("Unable to render the filtered depth still");
        return;
    }
    saveDepthFrame(mixed, std::move(*still), {});
}

void QuorinCameraFeedManager::saveCurrentDepthFrame(FrameSaveCompletion done) {
    // This save answers the still asked for, if any.
    auto still = claimFilteredDepthStill();
    saveDepthFrame(previewMetalView_ ? previewMetalView_->pixelBuffer() : nullptr, still.value_or(nullptr),
                   std::move(done));
}

void QuorinCameraFeedManager::saveDepthFrame(const pix::PixelBufferRef& frame, WorkTicketRef hold,
                                             FrameSaveCompletion done) {
    // The entry closes however the save ends, before the caller hears of it;
    // were the save's steps dropped unrun, the hold going with them closes it.
    SaveEnd end{[hold = std::move(hold), done = std::move(done)] {
        if (hold) hold->close();
        if (done) done();
    }};
    if (!frame) return end();
    // Upright when the phone is held upright; else turned for the camera in use.
    auto jpeg = orientedJPEGDataFromPixelBuffer(*frame, {});
    if (!jpeg) {
        foundation::error("Unable to create JPEG photo");
        return end();
    }
    savePhotoData(std::move(*jpeg), std::move(end.done));
}

void QuorinCameraFeedManager::savePhotoData(foundation::Data jpeg, FrameSaveCompletion done) {
    // The position and the library are taken now, so the library's answer
    // needs nothing of a manager that may be gone by then.
    auto library = photoLibrary();
    library->requestAuthorization([library, jpeg = std::move(jpeg), where = geotagLocation(), target = delegate(),
                                   done = std::move(done)](photos::AuthorizationStatus status) mutable {
        addPhotoDataAsset(library, status, std::move(jpeg), where, target, std::move(done));
    });
}

void QuorinCameraFeedManager::addPhotoDataAsset(const std::shared_ptr<photos::PhotoLibrary>& library,
                                                photos::AuthorizationStatus status, foundation::Data jpeg,
                                                const std::optional<photos::Location>& where,
                                                const ui::Weak<QuorinCameraDelegate>& target, FrameSaveCompletion done) {
    SaveEnd end{std::move(done)};
    if (status != photos::AuthorizationStatus::authorized) {
        keepUnsavedFrame(target, *library, jpeg, libraryFailureText(photos::ErrorCode::accessDenied));
        return end();
    }
    auto frame = std::make_shared<const foundation::Data>(std::move(jpeg));
    library->performChanges(
        [frame, where](photos::ChangeTransaction& transaction) {
            auto& request = transaction.creationRequestForAsset();
            request.location = where;
            request.addResource(photos::ResourceType::photo, *frame);
        },
        [library, frame, target, end = std::move(end)](bool, const std::optional<photos::PhotosError>& error) mutable {
            if (error) {
                foundation::error("Error occurred while saving photo to photo library: 1 " + photos::describe(*error));
                keepUnsavedFrame(target, *library, *frame, libraryFailureText(error->code));
            }
            end();
        });
}

}  // namespace quorin

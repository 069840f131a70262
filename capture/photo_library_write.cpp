// The photo-library writes of a photo request: the main write with one
// creation request per capture (and the mattes as assets of their own), and
// the single-photo saves of unprocessed HDR frames and unfiltered originals.
//
// They run on the processor's queue and wait for the library, so that the
// request ends only after its files have been taken over; temporary files
// are added with shouldMoveFile and leave the temporary folder with the save.
#include <future>

#include "app/core/main_settings.h"
#include "capture/photo_capture_delegate.h"
#include "platform/foundation/console.h"
#include "platform/photos/photo_library.h"

namespace quorin {

namespace {

namespace S = MainSettings;

// Asks for access and waits for the answer (given on the library's own queue).
bool isAuthorized(photos::PhotoLibrary& library) {
    std::promise<photos::AuthorizationStatus> answer;
    library.requestAuthorization([&answer](photos::AuthorizationStatus status) { answer.set_value(status); });
    return answer.get_future().get() == photos::AuthorizationStatus::authorized;
}

photos::ResourceCreationOptions movedFile() {
    photos::ResourceCreationOptions options;
    options.shouldMoveFile = true;
    return options;
}

}  // namespace

void PhotoCaptureProcessor::saveCaptureToLibrary(const foundation::Data& data) {
    if (!library_ || !isAuthorized(*library_)) {
        didFinish();
        return;
    }
    auto error = library_->performChangesAndWait(
        [&](photos::ChangeTransaction& transaction) { addPhotoResources(transaction, data); });
    if (error) foundation::print("Error occurred while saving photo to photo library 2: " + photos::describe(*error));
    didFinish();
}

void PhotoCaptureProcessor::addPhotoResources(photos::ChangeTransaction& transaction, const foundation::Data& data) {
    const auto tag = S::defaultSettings.quorinModeTag.get();
    foundation::print("MainSettings.defaultSettings.quorinModeTag 1: " + std::to_string(tag));
    using photos::ResourceType;

    // A creation request without resources would be refused, and with it the
    // whole change: nothing is created.
    auto missing = [] { foundation::print("The expected photo data isn't available."); };
    // The RAW file with what stands for it: a picture made from it shown in
    // its place, else the DNG itself.
    auto addRaw = [&](photos::AssetCreationRequest& request, const std::optional<foundation::Data>& shown) {
        if (shown) {
            request.addResource(ResourceType::photo, *shown);
            request.addResource(ResourceType::alternatePhoto, *rawFileURL_, movedFile());
        } else {
            request.addResource(ResourceType::photo, *rawFileURL_, movedFile());
        }
    };

    std::optional<std::reference_wrapper<photos::AssetCreationRequest>> made;
    auto request = [&]() -> photos::AssetCreationRequest& {
        if (!made) made = transaction.creationRequestForAsset();
        return made->get();
    };
    if (tag == 3 || tag == 10 || tag == 5 || tag == 12 || tag == 11) {
        if (tag == 3 || tag == 10) foundation::print("MainSettings.defaultSettings.quorinModeTag 2: " + std::to_string(tag));
        request().addResource(ResourceType::photo, data);
    } else {
        switch (S::defaultSettings.selectedFileFormatId.get()) {
            case 0:
            case 1:
            case 2:
                request().addResource(ResourceType::photo, data);
                break;
            case 3:
            case 5:
                if (!rawFileURL_) return missing();
                // A crop shows the cropped companion (or the RAW's own crop).
                addRaw(request(), processedFromRawData_  ? processedFromRawData_
                                  : photoWasCropped_     ? compressedData_
                                                         : std::nullopt);
                break;
            case 4:
                if (!rawFileURL_ || !compressedData_) return missing();
                addRaw(request(), S::runTimeValues.isLiveFilterSelected && processedFromRawData_ ? processedFromRawData_ : compressedData_);
                break;
            default:
                break;
        }
    }
    if (!made) return;

    auto& main = request();
    main.location = location_;
    {
        std::lock_guard lock(mutex_);
        if (livePhotoCompanionMovieURL_) main.addResource(ResourceType::pairedVideo, *livePhotoCompanionMovieURL_, movedFile());
    }
    if (S::defaultSettings.isSaveDepthMatteOn && portraitEffectsMatteData_)
        transaction.creationRequestForAsset().addResource(ResourceType::photo, *portraitEffectsMatteData_);
    if (S::defaultSettings.isSaveDepthSemanticOn) {
        for (const auto& matte : semanticSegmentationMatteDataArray_)
            transaction.creationRequestForAsset().addResource(ResourceType::photo, matte);
    }
}

void PhotoCaptureProcessor::saveSinglePhotoAsset(const foundation::Data& data) {
    if (!library_ || !isAuthorized(*library_)) return;
    auto error = library_->performChangesAndWait([&](photos::ChangeTransaction& transaction) {
        auto& request = transaction.creationRequestForAsset();
        if (S::defaultSettings.isGeoTaggingOn) request.location = location_;
        request.addResource(photos::ResourceType::photo, data);
    });
    if (error) foundation::print("Error occurred while saving photo to photo library: 1 " + photos::describe(*error));
}

void PhotoCaptureProcessor::saveSinglePhotoFileAsset(const std::filesystem::path& file) {
    if (!library_ || !isAuthorized(*library_)) return;
    auto error = library_->performChangesAndWait([&](photos::ChangeTransaction& transaction) {
        auto& request = transaction.creationRequestForAsset();
        if (S::defaultSettings.isGeoTaggingOn) request.location = location_;
        request.addResource(photos::ResourceType::photo, file, movedFile());
    });
    if (error) foundation::print("Error occurred while saving photo to photo library: 1 " + photos::describe(*error));
}

}  // namespace quorin

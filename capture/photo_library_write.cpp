// The photo-library writes of a photo request: the main write with one
// creation request per capture (and the mattes as assets of their own), and
// the single-photo saves of unprocessed HDR frames and unfiltered originals.
//
// They run on the processor's queue and wait for the library, so that the
// request ends only after its files have been taken over; temporary files
// are added with shouldMoveFile and leave the temporary folder with the save.
// What the library does not take is kept among the kept captures and reported.
#include <future>

#include "app/core/kept_captures.h"
#include "app/core/localization_tool.h"
#include "app/core/refused_result_keeper.h"
#include "capture/library_failure_text.h"
#include "capture/photo_capture_delegate.h"
#include "platform/foundation/console.h"
#include "platform/photos/photo_library.h"

namespace quorin {

namespace {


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

// Saves one change after asking for access; none when it was saved, else why not.
std::optional<std::string> saveToLibrary(photos::PhotoLibrary* library,
                                         const photos::PhotoLibrary::ChangeBlock& changes,
                                         const std::string& failurePrefix) {
    if (!library) return std::string("No photo library");
    if (!isAuthorized(*library)) return libraryFailureText(photos::ErrorCode::accessDenied);
    auto error = library->performChangesAndWait(changes);
    if (!error) return std::nullopt;
    // The log keeps the detail; the user hears what kind of failure it was.
    foundation::error(failurePrefix + photos::describe(*error));
    return libraryFailureText(error->code);
}

// The modes whose photo is stored as data whatever the file format.
bool storesPhotoAsData(std::int64_t tag) { return tag == 3 || tag == 10 || tag == 5 || tag == 12 || tag == 11; }

}  // namespace

void PhotoCaptureProcessor::reportNotSaved(QuorinErrorType type, const std::string& reason,
                                           const std::vector<std::filesystem::path>& kept) {
    if (handlers_.photoNotSaved) handlers_.photoNotSaved(type, reason, kept);
}

void PhotoCaptureProcessor::saveCaptureToLibrary(const foundation::Data& data) {
    bool added = false;
    auto failure = saveToLibrary(
        library_.get(),
        [&](photos::ChangeTransaction& transaction) { added = addPhotoResources(transaction, data); },
        "Error occurred while saving photo to photo library 2: ");
    if (failure)
        keepUnsavedCapture(data, *failure);
    else if (unwrittenRaw_)
        keepUnwrittenRaw(added);
    else if (!added)
        // The files the format asks for did not all come: what did come is
        // kept rather than lost.
        keepUnsavedCapture(data, LocalizationTool::shared().lookupLocalizedString("photoFilesIncomplete"));
    didFinish();
}

// With its JPEG saved, only the RAW file failed, and the report says so.
void PhotoCaptureProcessor::keepUnwrittenRaw(bool restSaved) {
    KeptCapture kept;
    kept.keep(*unwrittenRaw_);
    auto& text = LocalizationTool::shared();
    if (restSaved)
        reportNotSaved(QuorinErrorType::rawfilecouldnotbewritten, text.lookupLocalizedString("rawFileNotWrittenRestSaved"),
                       kept.files());
    else
        reportNotSaved(QuorinErrorType::couldntsavethephototoyourphotolibrary,
                       text.lookupLocalizedString("rawFileNotWritten"), kept.files());
}

void PhotoCaptureProcessor::keepUnsavedCapture(const foundation::Data& data, const std::string& reason) {
    // One name for the capture's files, so that they join the library as one item.
    KeptCapture kept;
    const auto format = shot_.fileFormat;
    const bool hasRaw = rawFileURL_ || unwrittenRaw_;
    if (storesPhotoAsData(shot_.modeTag) || (format >= 0 && format <= 2) || !hasRaw) {
        kept.keep(data);
    } else {
        if (rawFileURL_) kept.keep(*rawFileURL_);
        else kept.keep(*unwrittenRaw_);
        if (format == 4 && compressedData) kept.keep(*compressedData);
    }
    std::optional<std::filesystem::path> movie;
    {
        std::lock_guard lock(mutex_);
        movie = livePhotoCompanionMovieURL;
    }
    if (movie) kept.keep(*movie);
    reportNotSaved(QuorinErrorType::couldntsavethephototoyourphotolibrary, reason, kept.files());
}

bool PhotoCaptureProcessor::addPhotoResources(photos::ChangeTransaction& transaction, const foundation::Data& data) {
    const auto tag = shot_.modeTag;
    foundation::debug("MainSettings.defaultSettings.quorinModeTag 1: " + std::to_string(tag));
    using photos::ResourceType;

    // A creation request without resources would be refused, and with it the
    // whole change: nothing is created.
    auto missing = [] {
        foundation::error("The expected photo data isn't available.");
        return false;
    };
    // The RAW file with what stands for it: a picture made from it shown in
    // its place, else the DNG itself. A DNG that could not be written leaves
    // the picture alone.
    auto addRaw = [&](photos::AssetCreationRequest& request, const std::optional<foundation::Data>& shown) {
        if (shown) request.addResource(ResourceType::photo, *shown);
        if (rawFileURL_)
            request.addResource(shown ? ResourceType::alternatePhoto : ResourceType::photo, *rawFileURL_, movedFile());
    };

    std::optional<std::reference_wrapper<photos::AssetCreationRequest>> made;
    auto request = [&]() -> photos::AssetCreationRequest& {
        if (!made) made = transaction.creationRequestForAsset();
        return made->get();
    };
    if (storesPhotoAsData(tag)) {
        if (tag == 3 || tag == 10) foundation::debug("MainSettings.defaultSettings.quorinModeTag 2: " + std::to_string(tag));
        request().addResource(ResourceType::photo, data);
    } else {
        switch (shot_.fileFormat) {
            case 0:
            case 1:
            case 2:
                request().addResource(ResourceType::photo, data);
                break;
            case 3:
            case 5: {
                // A crop shows the cropped companion (or the RAW's own crop).
                const auto& shown = processedFromRawData_ ? processedFromRawData_
                                    : photoWasCropped_    ? compressedData
                                                          : std::nullopt;
                if (!rawFileURL_ && !shown) return missing();
                addRaw(request(), shown);
                break;
            }
            case 4:
                if ((!rawFileURL_ && !unwrittenRaw_) || !compressedData) return missing();
                addRaw(request(), shot_.liveLook && processedFromRawData_ ? processedFromRawData_ : compressedData);
                break;
            default:
                break;
        }
    }
    if (!made) return false;

    auto& main = request();
    main.location = location_;
    {
        std::lock_guard lock(mutex_);
        if (livePhotoCompanionMovieURL)
            main.addResource(ResourceType::pairedVideo, *livePhotoCompanionMovieURL, movedFile());
    }
    if (shot_.saveDepthMatte && portraitEffectsMatteData)
        transaction.creationRequestForAsset().addResource(ResourceType::photo, *portraitEffectsMatteData);
    if (shot_.saveDepthSemantic) {
        for (const auto& matte : semanticSegmentationMatteDataArray)
            transaction.creationRequestForAsset().addResource(ResourceType::photo, matte);
    }
    return true;
}

bool PhotoCaptureProcessor::saveSinglePhotoAsset(const foundation::Data& data) {
    auto failure = saveToLibrary(
        library_.get(),
        [&](photos::ChangeTransaction& transaction) {
            auto& request = transaction.creationRequestForAsset();
            if (shot_.geoTagging) request.location = location_;
            request.addResource(photos::ResourceType::photo, data);
        },
        "Error occurred while saving photo to photo library: 1 ");
    if (!failure) return true;
    const auto kept = keepRefusedResult(data);
    reportNotSaved(QuorinErrorType::couldntsavethephototoyourphotolibrary, *failure, kept);
    return !kept.empty();
}

void PhotoCaptureProcessor::saveSinglePhotoFileAsset(const std::filesystem::path& file) {
    auto failure = saveToLibrary(
        library_.get(),
        [&](photos::ChangeTransaction& transaction) {
            auto& request = transaction.creationRequestForAsset();
            if (shot_.geoTagging) request.location = location_;
            request.addResource(photos::ResourceType::photo, file, movedFile());
        },
        "Error occurred while saving photo to photo library: 1 ");
    if (!failure) return;
    reportNotSaved(QuorinErrorType::couldntsavethephototoyourphotolibrary, *failure, keepRefusedResult({file}));
}

}  // namespace quorin

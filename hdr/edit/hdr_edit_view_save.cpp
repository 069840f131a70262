// HDREditView: Save. Optionally the uncorrected result first, then the
// result as shown, each redrawn to its fixed size and turned, written as a
// JPEG with the metadata of the capture (or of the library photo), tagged so
// that it shows upright as on the screen, into a new asset. The RAW file
// formats go through a temporary ".jpg" file, which is removed when the
// change completes. A result the library refuses (access denied, a change
// that fails, a temporary file that cannot be written) goes to the keeper,
// and the final save tells the user what happened and whether it is kept.
#include <cmath>
#include <numbers>
#include <system_error>

#include "app/core/image_helpers.h"
#include "app/core/jpeg_encoding_helpers.h"
#include "app/core/localization_tool.h"
#include "app/core/main_settings.h"
#include "app/core/refused_result_keeper.h"
#include "capture/library_failure_text.h"
#include "hdr/edit/hdr_edit_view.h"
#include "hdr/edit/hdr_save_sizes.h"
#include "platform/foundation/console.h"
#include "platform/foundation/data_folder.h"
#include "platform/foundation/uuid.h"
#include "platform/imageio/image_encoding.h"
#include "platform/imageio/metadata.h"
#include "platform/photos/photo_library.h"

namespace quorin {

namespace {

namespace S = MainSettings;

std::optional<imageio::Image> redrawnAndTurned(const imageio::Image& image, const HdrSaveGeometry& geometry) {
    auto redrawn = geometry.size.width > 4032 || geometry.size.height > 4032 ? redrawnTo48MP(image)
                                                                            : redrawnTo12MP(image);
    if (!redrawn || geometry.angle == 0) return redrawn;
    return rotatedImage(*redrawn, geometry.angle);
}

bool isRawFormat(std::int64_t format) { return format >= 3 && format <= 5; }

}  // namespace

void HDREditView::saveButtonAction() {
    if (!hasResult_) return;
    showLoader();
    // Queued behind a merge or tone map still running, the save writes what
    // that work ends with, the picture the screen then shows.
    // The overlay leaves the top bar free: × waits until the save has ended,
    // so a save asked for always ends in its alert.
    ++savesRunning_;
    if (cancelButton) cancelButton->setEnabled(false);
    SaveRequest request;
    request.format = S::defaultSettings.selectedFileFormatId.get();
    request.manual = S::defaultSettings.isHDRManual.get();
    request.editMode = isEditMode;
    request.metadata = S::runTimeValues.lastCaptureMetadata.get();
    if (S::defaultSettings.isSaveHDRUnprocessed.get())
        enqueue([request](HDREditView& self) { self.uncorrectedSave(request); });
    enqueue([request](HDREditView& self) { self.finalSave(request); });
}

void HDREditView::endSave() {
    if (savesRunning_ > 0) --savesRunning_;
    if (savesRunning_ == 0 && cancelButton) cancelButton->setEnabled(true);
    settleForQuit();
}

void HDREditView::saveRefused(const std::string& reason, bool kept) {
    resultKept_ = resultKept_ || kept;
    endSave();
    hideLoader();
    presentAlert(keptResultMessage(reason, kept), false);
}

void HDREditView::saveFailed(const std::string& reason) {
    endSave();
    presentFailure(reason);
}

void HDREditView::saveLeftUndone() {
    foundation::print("HDR save not made: the quit stopped the result it waited for");
    saveLeftUndone_ = true;
    endSave();
    hideLoader();
}

void HDREditView::finalSave(const SaveRequest& request) {
    if (resultStopped_) {
        onMain([](HDREditView& self) { self.saveLeftUndone(); });
        return;
    }
    auto shown = editedMetalTexture ? makeUIImage(*editedMetalTexture) : std::nullopt;
    if (!shown || !finalImage) {
        onMain([](HDREditView& self) { self.saveFailed("no result to save"); });
        return;
    }
    const bool large = request.manual == 1 && request.format == 5 && finalImage->size().width > 3024;
    const auto geometry = finalSaveGeometry(shown->size(), large, request.editMode);
    auto image = redrawnAndTurned(*shown, geometry);
    if (!image) {
        onMain([](HDREditView& self) { self.saveFailed("the result cannot be redrawn"); });
        return;
    }
    writeToLibrary(*image, geometry.shownAs, true, request);
}

void HDREditView::uncorrectedSave(const SaveRequest& request) {
    if (resultStopped_ || !unEditedHdrImage) return;
    const auto geometry = uncorrectedSaveGeometry(unEditedHdrImage->size());
    if (geometry.angle == std::numbers::pi_v<float>) foundation::debug("landscape");
    else if (geometry.angle != 0 && geometry.size.width > 4032) foundation::debug("portrait");
    auto image = redrawnAndTurned(*unEditedHdrImage, geometry);
    if (image) writeToLibrary(*image, geometry.shownAs, false, request);
}

void HDREditView::writeToLibrary(const imageio::Image& image, imageio::Orientation shownAs, bool notify,
                                 const SaveRequest& request) {
    const auto fail = [this, notify](std::string why) {
        foundation::error("HDR save failed: " + why);
        if (notify) onMain([why](HDREditView& self) { self.saveFailed(why); });
    };
    // Refused: the picture (or its temporary file) moves to the keeper.
    const auto refuse = [notify](std::shared_ptr<HDREditView> self, const foundation::Data& data,
                                 const std::optional<std::filesystem::path>& file, photos::ErrorCode code) {
        auto kept = file ? keepRefusedResult(std::vector{*file}) : std::vector<std::filesystem::path>{};
        if (kept.empty()) kept = keepRefusedResult(data);
        std::error_code ignored;
        if (file) std::filesystem::remove(*file, ignored);
        postToMain(std::move(self), [notify, reason = photoRefusalText(code), kept = !kept.empty()](HDREditView& screen) {
            if (notify) screen.saveRefused(reason, kept);
        });
    };
    auto jpeg = imageio::jpegData(image, 1.0);
    // The capture's orientation describes the camera's frames, not the
    // upright result: the file is tagged with the one that undoes the turn.
    // Without metadata the JPEG carries that orientation alone.
    const auto properties = imageio::withOrientation(request.metadata.value_or(foundation::PlistDict{}), shownAs);
    std::optional<foundation::Data> data = jpeg ? makeOrientedJPEGData(*jpeg, properties) : std::nullopt;
    if (!data) return fail("no JPEG data");

    std::optional<std::filesystem::path> file;
    if (isRawFormat(request.format)) {
        file = foundation::temporaryFolder() / (foundation::makeUUIDString() + ".jpg");
        if (!foundation::writeFileAtomically(*file, *data)) {
            foundation::error("Couldn't write DNG file to the URL.");
            return refuse(shared_from_this(), *data, std::nullopt, photos::ErrorCode::fileError);
        }
        rawFileURL = file;
    }
    auto library = photos::PhotoLibrary::shared();
    library->requestAuthorization([self = shared_from_this(), library, data = std::move(*data), file, notify,
                                   refuse](photos::AuthorizationStatus status) mutable {
        if (status != photos::AuthorizationStatus::authorized) {
            foundation::error("HDR save refused: photo library access was not granted");
            return refuse(std::move(self), data, file, photos::ErrorCode::accessDenied);
        }
        library->performChanges(
            [data, file](photos::ChangeTransaction& t) {
                auto& creation = t.creationRequestForAsset();
                if (file) creation.addResource(photos::ResourceType::photo, *file);
                else creation.addResource(photos::ResourceType::photo, data);
            },
            [self = std::move(self), data, file, notify, refuse](bool, const std::optional<photos::PhotosError>& error) mutable {
                if (error) {
                    foundation::error("Error occurred while saving photo to photo library: 1 " + photos::describe(*error));
                    return refuse(std::move(self), data, file, error->code);
                }
                std::error_code ignored;
                if (file) std::filesystem::remove(*file, ignored);
                postToMain(std::move(self), [notify](HDREditView& screen) {
                    if (!notify) return;
                    // Safe before the end is told: a quit waiting on it keeps nothing.
                    screen.resultSaved_ = true;
                    screen.endSave();
                    screen.hideLoader();
                    screen.presentAlert("HDRi file successfully saved.", false);
                });
            });
    });
}

}  // namespace quorin

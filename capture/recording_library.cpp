/*
 * Carries a movie from the end of its writing to the photo library, and tells the camera screen
 * when that fails. A finished writer is checked first: a completed movie goes on to the library,
 * while a broken one is either left on disk, if it holds samples, or deleted. The library step
 * runs through callbacks, from authorization to the change request to a shared finishing step that
 * calls the recording's own clean-up before the screen. The screen is held weakly, so it may be
 * gone by the time a callback reports to it.
 */
#include "capture/recording_library.h"

#include "app/core/kept_captures.h"
#include "app/core/localization_tool.h"
#include "app/core/main_settings.h"
#include "app/core/refused_result_keeper.h"
#include "capture/library_failure_text.h"
#include "platform/foundation/console.h"
#include "platform/location/location_manager.h"
#include "platform/media/asset_writer.h"
#include "platform/media/movie_fragments.h"
#include "platform/photos/photo_library.h"

namespace quorin {

// Without a reason the error carries no underlying error at all, which differs from passing an
// empty string. When the target is gone nothing is shown or logged.
void reportRecordingError(const ui::Weak<QuorinCameraDelegate>& target, QuorinErrorType type,
                          const std::optional<std::string>& reason) {
    if (!target) return;
    std::optional<UnderlyingError> underlying;
    if (reason) underlying = UnderlyingError{*reason, std::nullopt};
    target->showCaptureError(makeError(type, underlying));
}

// An error from opening the library outranks the caller's type and reason, since it explains why
// the save failed. An empty keptAt means that nothing could be kept.
void reportUnsavedCapture(const ui::Weak<QuorinCameraDelegate>& target, photos::PhotoLibrary& library,
                          QuorinErrorType usual, const std::string& reason, const std::string& keptAt) {
    if (!target) return;
    QuorinErrorType type = usual;
    std::string why = reason;
    if (auto openError = library.openErrorToReport()) {
        type = QuorinErrorType::photolibrarycouldnotbeopened;
        foundation::error("Photo library unavailable: " + photos::describe(*openError));
        why = libraryFailureText(openError->code);
    }
    // The user is told where to find the capture (or its RAW file, when
    // only that failed), not the path of its file, or that nothing of it
    // could be kept.
    std::string where = keptResultMessage({}, !keptAt.empty());
    if (!keptAt.empty()) {
        foundation::warning("Kept the capture the library did not take: " + keptAt);
        // This tests the final type, not the usual one. If a RAW failure coincides with a library
        // that could not be opened, type has already been replaced and the general text from above
        // stays.
        if (type == QuorinErrorType::rawfilecouldnotbewritten)
            where = LocalizationTool::shared().lookupLocalizedString("rawFileKeptInRecovery");
    }
    target->showCaptureError(makeError(type, UnderlyingError{why, where}));
}

// Uses the error_code form of remove, so a failure reaches the screen instead of throwing. A file
// that is already absent sets no error and counts as deleted.
void deleteRecordingFile(const ui::Weak<QuorinCameraDelegate>& target, const std::filesystem::path& url) {
    const auto name = url.filename().string();
    foundation::debug("about to delete " + name);
    std::error_code ec;
    std::filesystem::remove(url, ec);
    if (ec) {
        reportRecordingError(target, QuorinErrorType::couldnotremovefile, ec.message());
        return;
    }
    foundation::debug("deleted " + name);
}

// Empty when geotagging is off or the manager has no location, so callers need no check of the
// setting themselves.
std::optional<photos::Location> geotagLocation(const location::LocationManager& manager) {
    if (!MainSettings::defaultSettings.isGeoTaggingOn) return std::nullopt;
    auto where = manager.location();
    if (!where) return std::nullopt;
    const auto& l = *where;
    return photos::Location{l.coordinate.latitude, l.coordinate.longitude, l.altitude, l.horizontalAccuracy,
                            l.timestamp};
}

std::vector<media::MetadataItem> recordingMetadata(const std::optional<photos::Location>& where) {
    if (!where) return {};
    // Only the coordinate and altitude go into the movie; the accuracy and timestamp in the
    // location are not passed on.
    return {media::locationItem(where->latitude, where->longitude, where->altitude)};
}

std::vector<media::MetadataItem> soundRecordingMetadata() {
    // Built on the first call and kept for the rest of the run, so later calls ask the same
    // manager.
    static const location::LocationManager places;
    return recordingMetadata(geotagLocation(places));
}

// Returns true when the file stays at url and the user has been told. On false nothing was
// reported or removed, and both are left to the caller. The technical reason goes only to the log.
bool keepRecordingCutShort(const ui::Weak<QuorinCameraDelegate>& target, const std::filesystem::path& url,
                           const std::string& why) {
    if (!media::movieHoldsSamples(url)) return false;
    foundation::warning("Kept the recording a write error cut short (" + why + "): " + url.string());
    reportRecordingError(target, QuorinErrorType::couldntsavethemovietoyourphotolibrary,
                         LocalizationTool::shared().lookupLocalizedString("recordingCutShortKept"));
    return true;
}

// Call this once the writer has reached its final status, because any status but completed is
// treated as a failure. On that path done(false) runs after the error is reported, and the library
// is never asked.
void saveFinishedRecording(const ui::Weak<QuorinCameraDelegate>& target, const media::AssetWriter& writer,
                           std::shared_ptr<photos::PhotoLibrary> library, const std::filesystem::path& url,
                           std::optional<photos::Location> location, std::function<void(bool saved)> done) {
    if (writer.status() != media::WriterStatus::completed) {
        auto error = writer.error();
        const std::string why = error ? error->description() : "The movie could not be finished";
        if (!keepRecordingCutShort(target, url, why)) {
            // If the removal fails too, the screen gets two errors: first the one about the file,
            // then the one about the movie.
            deleteRecordingFile(target, url);
            reportRecordingError(target, QuorinErrorType::couldntsavethemovietoyourphotolibrary, why);
        }
        if (done) done(false);
        return;
    }
    saveRecordingToLibrary(target, std::move(library), url, location, std::move(done));
}

// Returns before the outcome is known if the library answers later; done, when set, receives the
// result. savedAs gets the new asset's identifier on success only, and before done runs.
void saveRecordingToLibrary(const ui::Weak<QuorinCameraDelegate>& target,
                            std::shared_ptr<photos::PhotoLibrary> library, const std::filesystem::path& url,
                            std::optional<photos::Location> location, std::function<void(bool saved)> done,
                            const std::string& failurePrefix, UnsavedMovie unsaved,
                            std::function<void(const std::string& identifier)> savedAs) {
    // The recording's own clean-up comes before the camera screen hears.
    auto finish = [target, done, library, url, unsaved](bool saved, const std::optional<std::string>& reason) {
        // A movie the library did not take joins it among the kept captures when it opens again.
        std::filesystem::path keptAt = url;
        // Must run before done, whose clean-up could otherwise act on the file first. If keeping
        // fails, keptAt remains the original url.
        if (!saved && unsaved == UnsavedMovie::keep) {
            KeptCapture kept;
            if (auto file = kept.keep(url)) keptAt = *file;
        }
        if (done) done(saved);
        if (saved) {
            if (target) target->scheduleCaptureUIReset();
        } else {
            reportUnsavedCapture(target, *library, QuorinErrorType::couldntsavethemovietoyourphotolibrary,
                                 reason.value_or(""), keptAt.string());
        }
    };
    library->requestAuthorization([library, url, location, finish, failurePrefix,
                                   savedAs](photos::AuthorizationStatus status) {
        // Only full access takes a new movie; the file waits for a later try.
        if (status != photos::AuthorizationStatus::authorized)
            return finish(false, libraryFailureText(photos::ErrorCode::accessDenied));
        // The change block writes the identifier and the completion block reads it, so both share
        // one string that outlives this callback.
        auto created = std::make_shared<std::string>();
        library->performChanges(
            [url, location, created](photos::ChangeTransaction& changes) {
                auto& request = changes.creationRequestForAsset();
                *created = request.placeholderForCreatedAsset().localIdentifier;
                photos::ResourceCreationOptions options;
                // Asks the library to take over the file rather than copy it, so url should not be
                // relied on after a successful save.
                options.shouldMoveFile = true;
                request.addResource(photos::ResourceType::video, url, options);
                request.location = location;
            },
            [finish, failurePrefix, savedAs, created](bool success, const std::optional<photos::PhotosError>& error) {
                // Stays empty when the library fails without giving an error; finish then reports
                // an empty reason. Such a failure is logged only if failurePrefix is set, with
                // "nil" in place of the error.
                std::optional<std::string> reason;
                if (error) reason = libraryFailureText(error->code);
                if (!success && !failurePrefix.empty())
                    foundation::error(failurePrefix + (error ? photos::describe(*error) : std::string("nil")));
                else if (error)
                    foundation::warning("Photo library: the movie was not saved: " + photos::describe(*error));
                // The identifier was assigned while the change was still pending, so it is handed
                // out only once the change has succeeded.
                if (success && savedAs) savedAs(*created);
                finish(success, success ? std::nullopt : reason);
            });
    });
}

}  // namespace quorin

/*
 * Puts an exported video into the photo library and settles the save's delegate, ticket, files and
 * progress record. saveExportedVideo checks the export and the authorization,
 * addVideoToPhotoLibrary asks for the change, and finishSaving or fail closes the save; the
 * library's callbacks hop to the main queue before they touch the state. recordSave and
 * noteProgress maintain the record of an unfinished save, and keepForQuit ends the work early and
 * keeps what it can.
 */
#include "library/asset_stream_manager.h"

#include "app/core/refused_result_keeper.h"
#include "app/core/unfinished_work.h"
#include "library/temporary_files.h"
#include "library/unfinished_slow_motion.h"
#include "platform/dispatch/queue.h"
#include "platform/foundation/console.h"

namespace quorin {

namespace {
constexpr const char* saveFailedKey = "couldntsavethemovietoyourphotolibrary";
}

void AssetStreamManager::saveExportedVideo(const media::ExportSessionRef& session) {
    // The callbacks hold this reference, so the object lives until the last one has run; it must
    // already be owned by a shared_ptr.
    auto self = shared_from_this();
    dispatch::Queue::main().async([self, session] {
        if (self->cutShort_) return;  // kept by the quit
        if (!session || session->status() != media::ExportStatus::completed || session->outputURL().empty()) {
            if (session && session->error()) foundation::error("export failed : " + session->error()->description());
            self->fail(saveFailedKey);
            return;
        }
        // From here on the export is complete, and keepSlowedMovie may keep the movie if a later
        // step fails.
        self->exported_ = true;
        auto url = session->outputURL();
        auto library = photos::PhotoLibrary::shared();
        if (library->authorizationStatus() == photos::AuthorizationStatus::authorized) {
            self->addVideoToPhotoLibrary(url);
            return;
        }
        library->requestAuthorization([self, url](photos::AuthorizationStatus status) {
            dispatch::Queue::main().async([self, url, status] {
                if (status == photos::AuthorizationStatus::authorized)
                    self->addVideoToPhotoLibrary(url);
                else
                    self->fail(saveFailedKey);
            });
        });
    });
}

void AssetStreamManager::addVideoToPhotoLibrary(const std::filesystem::path& file) {
    auto self = shared_from_this();
    photos::PhotoLibrary::shared()->performChanges(
        [file](photos::ChangeTransaction& t) { t.creationRequestForAssetFromVideo(file); },
        [self](bool success, const std::optional<photos::PhotosError>& error) {
            std::optional<std::string> text;
            if (error) text = photos::describe(*error);
            dispatch::Queue::main().async([self, success, text] { self->finishSaving(success, text); });
        });
}

void AssetStreamManager::finishSaving(bool success, const std::optional<std::string>& error) {
    foundation::debug("start 8");
    // A reported error outweighs the success flag: both must be right for the save to count.
    const bool saved = success && !error;
    foundation::debug(std::string("message : ") + (saved ? "Video saved" : "Failed to save video"));
    if (!saved) {
        if (error) foundation::error("save error : " + *error);
        fail(saveFailedKey);
        return;
    }
    // In the library: nothing is left to do again, whatever the quit kept.
    dropRecord();
    removeSaveFiles();
    // The delegate is told last, after its pointer is cleared and the ticket closed, so it finds
    // the save already over.
    auto* d = delegate.get();
    delegate = nullptr;
    endTicket();
    if (d) d->didFinishSavingVideo();
}

void AssetStreamManager::fail(const std::string& messageKey) {
    if (cutShort_) return;  // the quit kept what there was
    // Must come before removeSaveFiles: keeping the movie clears videoUrl, so the removal passes
    // over it.
    const auto kept = keepSlowedMovie();
    // The record goes when the movie was kept or the save was new. A resumed save whose movie was
    // not kept leaves its record in place.
    if (kept.value_or(false) || !resumed_) dropRecord();
    removeSaveFiles();
    auto* d = delegate.get();
    delegate = nullptr;
    endTicket();
    if (d) d->didFailSavingVideo(messageKey, kept);
}

// No value means there was no exported movie to keep, false that keeping it failed, true that it
// was kept.
std::optional<bool> AssetStreamManager::keepSlowedMovie() {
    std::error_code ignored;
    if (!exported_ || !videoUrl || !std::filesystem::exists(*videoUrl, ignored)) return std::nullopt;
    // Kept under a name of its own; the old path is no longer the save's to remove.
    const bool kept = !keepRefusedResult({*videoUrl}).empty();
    if (kept) videoUrl.reset();
    return kept;
}

bool AssetStreamManager::keepForQuit() {
    // Set first, so that a queued export check and fail return at once and leave alone what is
    // kept below. The method returns true when the movie was kept or the record file still exists.
    cutShort_ = true;
    const auto kept = keepSlowedMovie();
    removeSaveFiles();
    delegate = nullptr;
    if (kept.value_or(false)) {
        dropRecord();
        return true;
    }
    std::error_code error;
    return record_ && std::filesystem::exists(*record_, error);
}

void AssetStreamManager::recordSave(const std::string& assetIdentifier, std::optional<std::filesystem::path> resumed) {
    assetIdentifier_ = assetIdentifier;
    resumed_ = resumed.has_value();
    record_ = resumed ? std::move(resumed) : recordSlowMotionSave(assetIdentifier);
}

void AssetStreamManager::noteProgress(std::optional<double> rate) {
    if (!record_) return;
    // A call without a rate keeps the one noted before: after 0.5, a call with none writes 0.5
    // again.
    if (rate) rate_ = rate;
    std::vector<std::filesystem::path> outputs;
    for (const auto* file : {&assetURL, &videoUrl})
        if (*file) outputs.push_back(**file);
    updateSlowMotionRecord(*record_, assetIdentifier_, rate_, outputs);
}

void AssetStreamManager::dropRecord() {
    // The member is emptied as the path is taken out, so a second call does nothing.
    if (auto record = std::exchange(record_, std::nullopt)) dropUnfinishedWork(*record);
}

void AssetStreamManager::endTicket() {
    if (ticket) ticket->close();
    ticket = nullptr;
}

void AssetStreamManager::removeSaveFiles() {
    // Each path is forgotten after its removal, so a repeated call removes nothing.
    for (auto* file : {&assetURL, &videoUrl}) {
        if (*file) removeFile(**file);
        file->reset();
    }
}

}  // namespace quorin

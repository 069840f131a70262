// AssetStreamManager: the last stage of a slow-motion save. It takes the
// finished export of the slowed movie, makes sure the photo library may be
// written, adds the movie as a new video (the library copies the file) and
// tells its delegate how it went. Any end but a completed addition is a
// failure: the delegate closes the saving alert and tells the user; a slowed
// movie the library did not take is kept for it (app/core/refused_result_keeper.h).
#pragma once

#include <atomic>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "app/core/work_ledger.h"
#include "platform/media/export_session.h"
#include "platform/photos/photo_library.h"
#include "platform/ui/object.h"

namespace quorin {

class AssetStreamManagerDelegate {
public:
    virtual ~AssetStreamManagerDelegate() = default;
    virtual void didFinishSavingVideo() = 0;
    // The save ended early; `messageKey` names the text to show. `kept`:
    // whether the slowed movie, made but not taken by the library, is kept
    // for it (none when no slowed movie was made).
    virtual void didFailSavingVideo(const std::string& messageKey, std::optional<bool> kept) = 0;
};

class AssetStreamManager : public std::enable_shared_from_this<AssetStreamManager> {
public:
    // Not owned; told once, when the save ends. A delegate gone by then hears nothing.
    ui::Weak<AssetStreamManagerDelegate> delegate;
    // The save's two temporary files (the clip copy, the slowed movie): removed
    // when the save ends, whatever the end; nothing else of the folder is touched.
    std::optional<std::filesystem::path> assetURL;
    std::optional<std::filesystem::path> videoUrl;

    // Main queue. A session that did not complete ends the save as failed.
    void saveExportedVideo(const media::ExportSessionRef& session);
    void addVideoToPhotoLibrary(const std::filesystem::path& file);
    void finishSaving(bool success, const std::optional<std::string>& error);
    // Ends the save as failed with that message (early ends of the stages
    // before). A slowed movie already made is kept for the library.
    void fail(const std::string& messageKey);

    // The save's entry in the work ledger, closed when the save ends.
    WorkTicketRef ticket;
    // The save of `assetIdentifier` is written down as it starts (or goes
    // on under `resumed`, the record of a save the last run left
    // unfinished); the record goes once the slowed copy is in the library or
    // kept. A failure told now drops it too, but for a resumed save.
    void recordSave(const std::string& assetIdentifier, std::optional<std::filesystem::path> resumed);
    // Its record rewritten with the temporary files chosen so far and the
    // rate, once known; called as a file is chosen, before the export that
    // makes it starts (the next launch then removes it, written in part).
    // Main queue.
    void noteProgress(std::optional<double> rate = std::nullopt);
    // The quit came before the save ended: the slowed movie, when it is
    // made, is kept for the library, else the record stands for the save;
    // its files go. True when kept.
    bool keepForQuit();
    // After the quit's keep: the stages still running stop.
    bool isCutShort() const { return cutShort_; }

private:
    void removeSaveFiles();
    // The slowed movie moved among the kept captures; none when there is none.
    std::optional<bool> keepSlowedMovie();
    void endTicket();
    void dropRecord();
    // The slowed movie's export completed.
    bool exported_ = false;
    std::atomic<bool> cutShort_{false};
    std::optional<std::filesystem::path> record_;
    std::string assetIdentifier_;
    std::optional<double> rate_;
    bool resumed_ = false;
};

}  // namespace quorin

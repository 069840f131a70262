#include "library/file_recovery.h"

#include <algorithm>
#include <any>
#include <cctype>
#include <cstdlib>
#include <iterator>
#include <mutex>
#include <set>

#include "app/core/kept_captures.h"
#include "app/core/localization_tool.h"
#include "app/core/unfinished_work.h"
#include "app/core/work_ledger.h"
#include "library/leftover_files.h"
#include "library/library_nib_parts.h"
#include "library/recovered_movie_save.h"
#include "library/swipe_selecting_collection_view.h"
#include "library/temporary_files.h"
#include "library/velmora_albums.h"
#include "platform/dispatch/queue.h"
#include "platform/foundation/console.h"
#include "platform/foundation/data_folder.h"
#include "platform/photos/photo_library.h"
#include "platform/ui/alert_controller.h"
#include "platform/ui/animation.h"
#include "platform/ui/application.h"
#include "platform/ui/controller_registry.h"
#include "platform/ui/device.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/short_lived_presentations.h"
#include "platform/ui/nib.h"
#include "platform/ui/window.h"

namespace quorin {

namespace {

std::string text(std::string_view key) { return LocalizationTool::shared().lookupLocalizedString(key); }

// "FileRecovery": a top bar with back, the title and delete-all; the tiles
// under it, and over them the note an empty list shows. The screen has no
// selection mode, so it offers no selection button.
ui::NibContents buildFileRecovery(ui::Object& ownerObject) {
    auto* owner = dynamic_cast<FileRecovery*>(&ownerObject);
    if (!owner) return {};
    using namespace librarynib;
    auto frame = screenFrame(owner, "backButtonAction:");
    const double w = frame.root->bounds().width();
    auto title = label({60, 56, w - 120, 28}, 20, ui::Color::white(), ui::TextAlignment::center, true);
    title->setText(text("fileRecoveryTitle"));
    frame.topBar->addSubview(title);
    auto deleteAll = iconButton({w - 54, 50, 44, 44}, "trashIcon", owner, "deleteAll:");
    frame.topBar->addSubview(deleteAll);
    owner->deleteAllButton = deleteAll.get();
    auto list = tileList(frame.root->bounds());
    fillBelowTopBar(frame, *list);
    frame.root->addSubview(list);
    owner->audioList = list.get();
    auto empty = label({32, topBarHeight + 48, w - 64, 96}, 17, ui::Color::lightGray());
    empty->setAdjustsFontSizeToFitWidth(false);
    empty->setNumberOfLines(0);
    empty->setText(text("recoveryNothingToRecoverLabel"));
    empty->setAutoresizingMask(ui::Autoresizing::flexibleWidth);
    empty->setHidden(true);
    frame.root->addSubview(empty);
    owner->emptyListLabel = empty.get();
    return {{frame.root}};
}

// "%d" or "%@" in a text replaced by `value`.
std::string filledIn(std::string text, const char* placeholder, const std::string& value) {
    if (auto at = text.find(placeholder); at != std::string::npos) text.replace(at, 2, value);
    return text;
}

// Posted on the main queue when a save ends; user info "file" (the path)
// and "saved" (whether the library holds the movie now).
constexpr const char* saveEndedNotification = "FileRecoverySaveEnded";

// The files whose save runs, whichever Recovery screen started it.
std::set<std::filesystem::path>& savesUnderWay() {
    static std::set<std::filesystem::path> files;
    return files;
}

// What the user looks at now; none without a window.
ui::ViewController* topScreen() {
    auto* window = ui::Application::shared().keyWindow();
    return window ? window->topViewController() : nullptr;
}

// Whether `top` is a Recovery screen or shows over one (its preview, an alert).
bool showsRecovery(ui::ViewController* top) {
    for (auto* screen = top; screen; screen = screen->presentingViewController()) {
        if (dynamic_cast<FileRecovery*>(screen)) return true;
        if (auto* navigation = dynamic_cast<ui::NavigationController*>(screen);
            navigation && dynamic_cast<FileRecovery*>(navigation->topViewController()))
            return true;
    }
    return false;
}

// Over what the user looks at, to be read: a progress alert that closes by
// itself would take it along, so it waits under one until it has gone.
void presentOnTop(const std::shared_ptr<ui::ViewController>& alert) {
    if (auto* top = topScreen()) ui::presentToBeRead(*top, alert, true);
}

bool isMovieName(const std::filesystem::path& file) {
    auto extension = file.extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(), [](unsigned char c) { return std::tolower(c); });
    return extension == ".mov" || extension == ".mp4" || extension == ".m4v";
}

// Tells why `file` was not saved, over whatever shows now; away from
// Recovery the alert says the file stays there.
void tellSaveFailure(RecoveredSaveFailure failure, const std::filesystem::path& file) {
    const char* key = "recoverySaveRefused";
    switch (failure) {
        case RecoveredSaveFailure::notAMovie: key = "recoverySaveNotAMovie"; break;
        case RecoveredSaveFailure::notCopied: key = "recoverySaveNotCopied"; break;
        case RecoveredSaveFailure::noAccess: key = "recoverySaveNoAccess"; break;
        case RecoveredSaveFailure::refused: break;
    }
    const std::string stays = text(showsRecovery(topScreen()) ? "recoverySaveStays" : "recoverySaveStaysInRecovery");
    const std::string reason = filledIn(text(key), "%@", file.filename().string()) + " " + stays;
    auto alert = ui::AlertController::make(text(isMovieName(file) ? "couldntsavethemovietoyourphotolibrary"
                                                                   : "couldntsavethephototoyourphotolibrary"),
                                           reason, ui::AlertStyle::alert);
    alert->addAction(ui::AlertAction::make(text("alertOKButton"), ui::AlertActionStyle::defaultStyle));
    presentOnTop(alert);
}

}  // namespace

std::vector<std::filesystem::path> leftoverMovies(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> movies;
    std::error_code error;
    std::filesystem::directory_iterator listing(folder, error);
    if (error) {
        foundation::error("some error happened");
        return movies;
    }
    for (const auto& entry : listing) {
        std::error_code ignored;
        // symlink_status: a link is listed as what it is, never followed.
        if (entry.symlink_status(ignored).type() == std::filesystem::file_type::regular && isMovieName(entry.path()))
            movies.push_back(entry.path());
    }
    return movies;
}

FileRecovery::FileRecovery() : ui::ViewController("FileRecovery") {
    static std::once_flag once;
    std::call_once(once, [] { ui::NibRegistry::shared().registerNib("FileRecovery", buildFileRecovery); });
    registerAlbumNibs();
    defineAction("backButtonAction:", [this](ui::Object*) { backButtonAction(); });
    defineAction("deleteAll:", [this](ui::Object*) { deleteAll(); });
    defineAction("deleteTapped:", [this](ui::Object*) { deleteTapped(); });
    defineAction("saveTapped:", [this](ui::Object*) { saveTapped(); });
}

void FileRecovery::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    // Registered before the first scan reloads the tiles.
    if (auto* list = audioList.get()) prepareTileGrid(*list, *this, *this, collectionViewFlowLayout);
    scan();
    ui::Weak<FileRecovery> self(this);
    quickLookPreviewController = makeTrashPreview(*this, *this, "saveTapped:", [self](int index) {
        auto* screen = self.get();
        return screen && screen->offersSave(index);
    });
    // Saves started on an earlier visit still run.
    for (const auto& file : savesUnderWay()) quickLookPreviewController->showWork(file, text("recoverySavingLabel"));
    saveEndObserver_ = dispatch::NotificationCenter::defaultCenter().addObserver(
        saveEndedNotification, nullptr, nullptr, [self](const dispatch::Notification& note) {
            auto* screen = self.get();
            const auto file = note.userInfo.find("file"), saved = note.userInfo.find("saved");
            if (!screen || file == note.userInfo.end() || saved == note.userInfo.end()) return;
            screen->saveEnded(std::any_cast<std::filesystem::path>(file->second), std::any_cast<bool>(saved->second));
        });
    reloadPreview();
    if (auto* list = audioList.get()) list->reloadData();
}

void FileRecovery::scan() {
    audioFiles.clear();
    audioFileNames.clear();
    const auto recorded = unfinishedWorkOutputs();
    for (const auto& folder : {foundation::documentsFolder(), foundation::temporaryFolder()})
        for (auto& movie : leftoverMovies(folder)) {
            if (isRecoveredMovieCopy(movie)) continue;  // a save's own copy, not left over
            // Written by work whose record does it again: not left over either.
            if (std::find(recorded.begin(), recorded.end(), movie) != recorded.end()) continue;
            audioFileNames.push_back(movie.filename().string());
            audioFiles.push_back(std::move(movie));
        }
    // Then the captures the library did not take, pictures too.
    for (auto& capture : keptCaptures()) {
        audioFileNames.push_back(capture.filename().string());
        audioFiles.push_back(std::move(capture));
    }
    if (auto* list = audioList.get()) list->reloadData();
    if (auto* note = emptyListLabel.get()) note->setHidden(!audioFiles.empty());
    updateDeleteAllButton();
}

void FileRecovery::updateDeleteAllButton() {
    auto* button = deleteAllButton.get();
    if (!button) return;
    // An empty list, or one of kept captures and files under save only,
    // would ask to delete nothing.
    const bool offered = !sweptFiles().empty();
    button->setEnabled(offered);
    button->setAlpha(offered ? 1 : 0.4);
}

void FileRecovery::reloadPreview() {
    if (quickLookPreviewController) quickLookPreviewController->reloadData();
}

int FileRecovery::currentPreviewItemIndex() const {
    return quickLookPreviewController ? quickLookPreviewController->currentPreviewItemIndex() : -1;
}

std::optional<std::filesystem::path> FileRecovery::previewItemAtIndex(int index) const {
    if (index < 0 || std::size_t(index) >= audioFiles.size()) return std::nullopt;
    return audioFiles[std::size_t(index)];
}

void FileRecovery::backButtonAction() {
    if (auto* nav = navigationController()) nav->popViewController(true);
}

void FileRecovery::confirmDeletion(ui::ViewController& host, const std::string& message, std::function<void()> confirmed) {
    auto alert = ui::AlertController::make(text("attentionTitle"), message, ui::AlertStyle::alert);
    alert->addAction(ui::AlertAction::make(text("cancelButton"), ui::AlertActionStyle::defaultStyle));
    alert->addAction(ui::AlertAction::make(text("deleteButton"), ui::AlertActionStyle::defaultStyle,
                                           [confirmed = std::move(confirmed)](ui::AlertAction&) {
                                               dispatch::Queue::main().async(confirmed);
                                           }));
    host.present(alert, true);
}

std::vector<std::filesystem::path> FileRecovery::sweptFiles() const {
    std::vector<std::filesystem::path> swept;
    std::copy_if(audioFiles.begin(), audioFiles.end(), std::back_inserter(swept),
                 [](const std::filesystem::path& file) {
                     // A file under save goes to the library, and its leftover with it.
                     return leftoverKind(file) != LeftoverKind::keptCapture && !isSaving(file);
                 });
    return swept;
}

std::string FileRecovery::deleteAllMessage(const std::vector<std::filesystem::path>& swept) const {
    auto counted = [](const char* key, std::size_t count) { return filledIn(text(key), "%d", std::to_string(count)); };
    const auto recordings = std::size_t(std::count_if(swept.begin(), swept.end(), [](const std::filesystem::path& file) {
        return leftoverKind(file) == LeftoverKind::recording;
    }));
    std::string message = counted("recoveryDeleteAllMessage", swept.size());
    // Recordings that never reached the library go with the rest: their only copy.
    if (recordings > 0) message += " " + counted("recoveryDeleteAllRecordingsMessage", recordings);
    const auto kept = std::size_t(std::count_if(audioFiles.begin(), audioFiles.end(), [](const std::filesystem::path& file) {
        return leftoverKind(file) == LeftoverKind::keptCapture;
    }));
    if (kept > 0)
        message += " " + counted("recoveryDeleteAllKeepsMessage", kept);
    return message;
}

void FileRecovery::deleteAll() {
    ui::Weak<FileRecovery> self(this);
    // The leftover movies listed now go, the kept captures stay; the warning
    // says how many of those going are recordings the library does not hold.
    auto swept = sweptFiles();
    confirmDeletion(*this, deleteAllMessage(swept), [self, swept] {
        auto* screen = self.get();
        if (!screen) return;
        for (const auto& file : swept) removeFile(file);
        screen->scan();
        screen->reloadPreview();
    });
}

void FileRecovery::deleteTapped() {
    auto* preview = quickLookPreviewController.get();
    if (!preview) return;
    ui::Weak<FileRecovery> self(this);
    const int shown = currentPreviewItemIndex();
    if (shown < 0 || std::size_t(shown) >= audioFiles.size() || isSaving(audioFiles[std::size_t(shown)])) return;
    confirmDeletion(*preview, deleteOneMessage(audioFiles[std::size_t(shown)]), [self] {
        auto* screen = self.get();
        if (!screen || !screen->quickLookPreviewController) return;
        // Closed from under it, so that the alert over it goes too.
        screen->closePreview();
        // The file shown when the user confirmed, not the one tapped first.
        const int index = screen->currentPreviewItemIndex();
        if (index >= 0 && std::size_t(index) < screen->audioFiles.size()) removeFile(screen->audioFiles[std::size_t(index)]);
        if (auto* list = screen->audioList.get()) list->reloadData();
        screen->reloadPreview();
        ui::animate(0.75, [self] {
            if (auto* s = self.get()) s->view().layoutIfNeeded();
        });
        foundation::debug("delete index : " + std::to_string(index));
        screen->scan();
        screen->reloadPreview();
    });
}

std::string FileRecovery::deleteOneMessage(const std::filesystem::path& file) {
    const auto kind = leftoverKind(file);
    const char* key = isOnlyCopy(kind)                       ? "recoveryDeleteOneMessage"
                      : kind == LeftoverKind::libraryCopy ? "recoveryDeleteCopyMessage"
                                                          : "recoveryDeleteLeftoverMessage";
    return filledIn(text(key), "%@", file.filename().string());
}

bool FileRecovery::offersSave(int index) const {
    if (index < 0 || std::size_t(index) >= audioFiles.size()) return false;
    const auto& file = audioFiles[std::size_t(index)];
    if (leftoverKind(file) != LeftoverKind::keptCapture) return true;
    // The movie of a kept Live Photo joins with its still, and a RAW with
    // its processed photo, never alone.
    return !isPartOfAnotherKeptItem(file);
}

bool FileRecovery::isSaving(const std::filesystem::path& file) { return savesUnderWay().count(file) > 0; }

void FileRecovery::saveTapped() {
    const int index = currentPreviewItemIndex();
    if (!offersSave(index)) return;
    const auto file = audioFiles[std::size_t(index)];
    // One save a file, whichever started it: a second would add the movie
    // twice, or find it gone. A kept capture the grid is joining to the
    // library leaves the list once it has joined.
    if (savesUnderWay().count(file)) return;
    // The save is one entry of the work ledger: a quit waits for it, and
    // one that cannot wait leaves the file where it is, with no copy of it.
    auto ticket = WorkLedger::shared().open(WorkEntry{WorkKind::recoverySave, "recoverySave:" + file.string(),
                                                      "the Recovery save of " + file.filename().string(), {}, [file] {
                                                          removeRecoveredMovieCopy(file);
                                                          return true;
                                                      }});
    if (!ticket) return;
    if (!claimFileForSave(file)) return;
    // Gone since the list was made (a kept capture the grid has joined to
    // the library meanwhile): nothing to save, and the list is made again.
    std::error_code unreadable;
    if (!std::filesystem::exists(file, unreadable)) {
        releaseFileFromSave(file);
        closePreview();
        scan();
        reloadPreview();
        return;
    }
    savesUnderWay().insert(file);
    updateDeleteAllButton();  // the file under save is not delete-all's
    if (auto* preview = quickLookPreviewController.get()) preview->showWork(file, text("recoverySavingLabel"));
    auto ended = [file, ticket](std::optional<RecoveredSaveFailure> failure) {
        // In the library now, so the leftover goes, wherever the user is
        // (a kept photo the library moved in has gone already).
        std::error_code ignored;
        if (!failure && std::filesystem::exists(file, ignored)) removeFile(file);
        savesUnderWay().erase(file);
        releaseFileFromSave(file);
        ticket->close();
        dispatch::NotificationCenter::defaultCenter().post(saveEndedNotification, nullptr,
                                                           {{"file", file}, {"saved", !failure.has_value()}});
        if (failure) tellSaveFailure(*failure, file);
    };
    // A kept picture goes in as the photo it is, with its RAW and its live
    // movie; a movie is copied whole first (a recording may be cut short).
    if (leftoverKind(file) == LeftoverKind::keptCapture && !isMovieName(file)) {
        saveKeptCapture(photos::PhotoLibrary::shared(), file, [ended](KeptCaptureSave outcome) {
            switch (outcome) {
                case KeptCaptureSave::saved: return ended(std::nullopt);
                case KeptCaptureSave::noAccess: return ended(RecoveredSaveFailure::noAccess);
                case KeptCaptureSave::refused: return ended(RecoveredSaveFailure::refused);
            }
        });
        return;
    }
    saveRecoveredMovie(photos::PhotoLibrary::shared(), file, ended);
}

void FileRecovery::saveEnded(const std::filesystem::path& file, bool saved) {
    auto* preview = quickLookPreviewController.get();
    if (preview) preview->showWork(file, std::nullopt);
    updateDeleteAllButton();
    if (!saved) return;
    const auto shown = preview ? preview->currentPreviewItem().previewItemURL() : std::nullopt;
    if (shown == file) closePreview();
    scan();
    // Another file's preview stays on that file, wherever the scan put it.
    if (preview && shown && *shown != file) {
        const auto at = std::find(audioFiles.begin(), audioFiles.end(), *shown);
        if (at != audioFiles.end()) preview->setCurrentPreviewItemIndex(int(at - audioFiles.begin()));
    }
    reloadPreview();
}

void FileRecovery::closePreview() {
    auto* preview = quickLookPreviewController.get();
    auto* presenter = preview ? preview->presentingViewController() : nullptr;
    // A failure told over the preview is a message to be read: it shows
    // again over what lies under the preview.
    if (presenter) presenter->dismiss(true);
}

int FileRecovery::numberOfItemsIn(ui::CollectionView&, int) { return int(audioFiles.size()); }

std::shared_ptr<ui::CollectionViewCell> FileRecovery::cellForItemAt(ui::CollectionView& view, ui::IndexPath indexPath) {
    auto cell = view.dequeueReusableCell<AlbumsCell>(AlbumsCell::nibName, indexPath);
    if (!cell) {
        foundation::debug("Unexpected cell in collection view");
        std::abort();
    }
    if (auto* picture = cell->albumThumbImage.get()) picture->setImage(ui::Image::named("albumsIconLarge"));
    const bool listed = indexPath.item >= 0 && std::size_t(indexPath.item) < audioFiles.size();
    if (auto* name = cell->albumNameLabel.get()) name->setText(listed ? audioFileNames[std::size_t(indexPath.item)] : "");
    // A kept capture or a recording says it is not in the library yet: apart
    // from the leftovers whose original it holds.
    if (auto* note = cell->albumItemCountLabel.get())
        note->setText(listed && isOnlyCopy(leftoverKind(audioFiles[std::size_t(indexPath.item)])) ? text("keptCaptureLabel")
                                                                                                 : "");
    return cell;
}

std::optional<ui::Size> FileRecovery::sizeForItemAt(ui::CollectionView&, ui::CollectionViewLayout&, ui::IndexPath) {
    double side = albumTileSide(audioList ? audioList->frame().width() : 0);
    return ui::Size{side, side};
}

void FileRecovery::didSelectItemAt(ui::CollectionView& list, ui::IndexPath indexPath) {
    // A tile only opens its preview: left selected, the next tap on it would
    // deselect it and open nothing.
    list.deselectItem(indexPath, false);
    auto* preview = quickLookPreviewController.get();
    if (!preview) return;
    preview->setCurrentPreviewItemIndex(indexPath.item);
    preview->reloadData();
    const int index = currentPreviewItemIndex();
    foundation::debug("quickLookPreviewController!.currentPreviewItem?.previewItemURL :" +
                      (index >= 0 && std::size_t(index) < audioFiles.size() ? audioFiles[std::size_t(index)].string() : ""));
    present(quickLookPreviewController, true);
}

}  // namespace quorin

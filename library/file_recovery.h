// FileRecovery: the movie files the application left in its own folders
// (recordings never moved into the library, temporary movies), as tiles two
// to a row: Documents first, then the temporary folder, shallow, regular
// files ending ".mov", ".mp4" or ".m4v" in any case; then the captures the
// library did not take (app/core/kept_captures.h), pictures and movies.
// Those and the recordings are marked as not in the library yet. A tap
// previews the file; the preview's trash button deletes the file shown,
// after a warning that says whether it is the only copy; the delete-all
// button deletes the leftover movies, recordings among them, and keeps the
// kept captures (they join the library once it opens), after a confirmation
// that says how many go, how many of those are recordings not in the
// library, and how many kept captures stay. Every deletion scans again. The
// preview of a movie also has a save button (not for the movie of a kept
// Live Photo, which joins with its still), which adds the movie to the
// photo library, dated when it was recorded (made whole first when a crash
// cut it short), and then deletes the file and scans again; a movie the
// library did not take stays, and an alert says why. A save belongs to its
// file: its preview shows that it works while the preview shows that file,
// one save runs per file, and it goes on when the user leaves Recovery. Its
// end closes the preview only when that shows the saved file; a failure is
// told over whatever shows then (the preview, a confirmation over it, the
// library or the camera). An empty list says that there is nothing to
// recover. The grid's recovery button pushes it.
//
// The file preview is the library's QLSPreviewController, fed by this
// screen as its data source; its trash button sends "deleteTapped:" here,
// its save button "saveTapped:".
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "library/file_preview_controller.h"
#include "library/recovered_movie_save.h"
#include "platform/dispatch/notification_center.h"
#include "platform/ui/button.h"
#include "platform/ui/collection_view.h"
#include "platform/ui/flow_layout.h"
#include "platform/ui/label.h"
#include "platform/ui/view_controller.h"

namespace quorin {

class SwipeSelectingCollectionView;

// The movie files directly in `folder`, in listing order; links, folders
// and other files are left out. A folder that cannot be listed prints
// "some error happened" and gives none.
std::vector<std::filesystem::path> leftoverMovies(const std::filesystem::path& folder);

class FileRecovery : public ui::ViewController,
                     public ui::CollectionViewDataSource,
                     public ui::CollectionViewDelegateFlowLayout,
                     public PreviewItemDataSource {
public:
    // Its view comes from the nib "FileRecovery".
    FileRecovery();

    std::shared_ptr<QLSPreviewController> quickLookPreviewController;
    ui::Weak<SwipeSelectingCollectionView> audioList;
    ui::Weak<ui::FlowLayout> collectionViewFlowLayout;
    // Says that there is nothing to recover; shown while the list is empty.
    ui::Weak<ui::Label> emptyListLabel;
    // Delete-all; it takes taps (and shows undimmed) only while delete-all
    // has a file to remove.
    ui::Weak<ui::Button> deleteAllButton;
    std::vector<std::filesystem::path> audioFiles;
    std::vector<std::string> audioFileNames;

    void viewDidLoad() override;
    void backButtonAction();
    // Deletes the listed files but the kept captures, after saying what goes.
    void deleteAll();
    void deleteTapped();
    // Saves the movie the preview shows to the photo library.
    void saveTapped();
    // Whether a save of `file` runs (from any Recovery screen).
    static bool isSaving(const std::filesystem::path& file);
    // Lists both folders again and reloads the tiles.
    void scan();

    // The file the preview shows now (the tapped one unless it paged).
    int currentPreviewItemIndex() const;

    int numberOfItemsIn(ui::CollectionView&, int section) override;
    std::shared_ptr<ui::CollectionViewCell> cellForItemAt(ui::CollectionView&, ui::IndexPath indexPath) override;
    std::optional<ui::Size> sizeForItemAt(ui::CollectionView&, ui::CollectionViewLayout&, ui::IndexPath) override;
    std::optional<double> minimumInteritemSpacingForSectionAt(ui::CollectionView&, ui::CollectionViewLayout&, int) override {
        return 2;
    }
    std::optional<double> minimumLineSpacingForSectionAt(ui::CollectionView&, ui::CollectionViewLayout&, int) override {
        return 2;
    }
    std::optional<ui::Size> referenceSizeForHeaderInSection(ui::CollectionView&, ui::CollectionViewLayout&, int) override {
        return ui::Size{0, 0};
    }
    void didSelectItemAt(ui::CollectionView&, ui::IndexPath indexPath) override;

    int numberOfPreviewItems() const override { return int(audioFiles.size()); }
    std::optional<std::filesystem::path> previewItemAtIndex(int index) const override;

private:
    // The confirmation alert saying `message`; "deleteButton" runs `confirmed` on the main queue.
    void confirmDeletion(ui::ViewController& host, const std::string& message, std::function<void()> confirmed);
    // What "delete all" removes: the listed files less the kept captures.
    std::vector<std::filesystem::path> sweptFiles() const;
    // Delete-all offered while it has something to remove.
    void updateDeleteAllButton();
    // The confirmation of deleting `swept`: how many go, how many of them
    // are recordings the library does not hold, how many kept captures stay.
    std::string deleteAllMessage(const std::vector<std::filesystem::path>& swept) const;
    void reloadPreview();
    // The warning before deleting `file`: that it is the only copy, a copy
    // of a library item, or a leftover going for good.
    static std::string deleteOneMessage(const std::filesystem::path& file);
    // Whether the preview offers to save the file at `index`: not the movie
    // of a kept Live Photo, which joins the library with its still.
    bool offersSave(int index) const;
    // A save ended (`saved`: the movie is in the library): the preview's
    // strip for that file goes; a saved file's preview closes, another's
    // stays on its file while the tiles are scanned again.
    void saveEnded(const std::filesystem::path& file, bool saved);
    // Closes the preview and what shows over it; a save's failure told
    // there shows again once it has closed, so that none goes untold.
    void closePreview();
    dispatch::ObserverToken saveEndObserver_;
};

}  // namespace quorin

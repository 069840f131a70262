// FileRecovery: the movie files the application left in its own folders
// (recordings never moved into the library, temporary movies), as tiles two
// to a row: Documents first, then the temporary folder, shallow, regular
// files ending ".mov", ".mp4" or ".m4v" in any case; then the captures the
// library did not take (app/core/kept_captures.h), pictures and movies,
// each marked as not in the library yet. A tap previews the file; the
// preview's trash button deletes the file shown, and the delete-all button
// the leftover movies only (kept captures are their only copy and would
// join the library once it opens), each after a confirmation that says what
// goes; every deletion scans again. The preview of a movie also has a save
// button, which adds the movie to the photo library (made whole first when
// a crash cut it short) and then deletes the file and scans again; a movie
// the library did not take stays, and an alert says why. The grid's
// recovery button pushes it.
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
#include "platform/ui/collection_view.h"
#include "platform/ui/flow_layout.h"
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
    std::vector<std::filesystem::path> audioFiles;
    std::vector<std::string> audioFileNames;

    void viewDidLoad() override;
    void backButtonAction();
    // Deletes the listed files but the kept captures.
    void deleteAll();
    void deleteTapped();
    // Saves the movie the preview shows to the photo library.
    void saveTapped();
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
    void reloadPreview();
    // The alert saying why the movie was not saved, over what shows.
    void presentSaveFailure(const std::string& reason);
    bool saving_ = false;
};

}  // namespace quorin

// AudioFiles: the gallery of the sound recordings in Documents, pushed from
// the grid's sound-files button. Recordings are named by their creation
// time in milliseconds since 1970 (".m4a"; ".hdr" files are listed the same
// way); each tile shows "audioThumbnail", the name and the recording time.
// A tap previews the recording full screen (QLSPreviewController), whose
// trash button deletes the previewed file after a confirmation.
//
// Only the folder's own entries and those of its direct subfolders are
// listed; a name that is not a usable time is skipped, links are not
// followed.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "library/file_preview_controller.h"
#include "platform/ui/collection_view.h"
#include "platform/ui/flow_layout.h"
#include "platform/ui/label.h"
#include "platform/ui/view_controller.h"

namespace quorin {

// The recording time read from a recording's file name ("1700000000000.m4a"),
// in seconds since 1970; none for a name under four characters, not a
// number, or outside the years 1970 to 9999.
std::optional<double> recordingTimeFromName(const std::string& fileName);
// "dd MMM yy, hh:mm a" in the device's time zone ("14 Nov 23, 10:13 PM").
std::string recordingDateText(double secondsSince1970);

class AudioFiles : public ui::ViewController,
                   public ui::CollectionViewDataSource,
                   public ui::CollectionViewDelegateFlowLayout,
                   public PreviewItemDataSource {
public:
    // Its view comes from the nib "AudioFiles".
    AudioFiles();

    std::shared_ptr<QLSPreviewController> quickLookPreviewController;
    ui::Weak<ui::CollectionView> audioList;
    ui::Weak<ui::FlowLayout> collectionViewFlowLayout;
    ui::Weak<ui::Label> titleLabel;
    std::vector<std::filesystem::path> audioFiles;
    std::vector<std::string> audioFileNames;
    std::vector<std::string> audioFileDate;

    void viewDidLoad() override;
    // Lists the recordings again and reloads the grid.
    void scan();
    void backButtonAction();
    // The preview's trash button: confirm, then delete the previewed file.
    void deleteTapped();
    // Removes the previewed recording (after the confirmation).
    void deletePreviewedFile();

    int numberOfSectionsIn(ui::CollectionView&) override { return 1; }
    int numberOfItemsIn(ui::CollectionView&, int) override { return static_cast<int>(audioFiles.size()); }
    std::shared_ptr<ui::CollectionViewCell> cellForItemAt(ui::CollectionView&, ui::IndexPath indexPath) override;
    void didSelectItemAt(ui::CollectionView&, ui::IndexPath indexPath) override;
    std::optional<ui::Size> sizeForItemAt(ui::CollectionView&, ui::CollectionViewLayout&, ui::IndexPath) override;
    std::optional<double> minimumInteritemSpacingForSectionAt(ui::CollectionView&, ui::CollectionViewLayout&, int) override {
        return 2;
    }
    std::optional<double> minimumLineSpacingForSectionAt(ui::CollectionView&, ui::CollectionViewLayout&, int) override {
        return 2;
    }
    std::optional<ui::EdgeInsets> insetForSectionAt(ui::CollectionView&, ui::CollectionViewLayout&, int) override {
        return ui::EdgeInsets{2, 2, 2, 2};
    }

    int numberOfPreviewItems() const override { return static_cast<int>(audioFiles.size()); }
    std::optional<std::filesystem::path> previewItemAtIndex(int index) const override;

private:
    void addRecording(const std::filesystem::path& entry);
};

void registerAudioFiles();

}  // namespace quorin

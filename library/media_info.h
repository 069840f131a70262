// MediaInfo: what a media file says about itself. Row 0 shows the file (a
// photo's picture; a movie shows none), every later row one metadata line:
// a photo's properties walked two levels deep ("-- {Exif} --" headers, then
// "key : value"), a movie's "Title : [...]" per metadata format. The item
// pager's info button opens it for the centred item's original file.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/foundation/plist.h"
#include "platform/ui/collection_view.h"
#include "platform/ui/collection_view_cell.h"
#include "platform/ui/flow_layout.h"
#include "platform/media/asset.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/view_controller.h"

namespace quorin {

class MediaInfoCell : public ui::CollectionViewCell {
public:
    static constexpr const char* nibName = "MediaInfoCell";
    using ui::CollectionViewCell::CollectionViewCell;

    ui::Weak<ui::ImageView> thumbImage;
    ui::Weak<ui::Label> infoLabel;
};

// Row 0 holds the file, the others a line.
using MediaInfoRow = std::variant<std::string, std::filesystem::path>;

// The lines of a photo's properties: two levels opened, a third described
// whole; every value on one line.
std::vector<std::string> propertyLines(const foundation::PlistDict& properties);
// A value as one line: its description less line feeds, tabs and returns.
std::string oneLineText(const foundation::PlistValue& value);

class MediaInfo : public ui::ViewController,
                  public ui::CollectionViewDataSource,
                  public ui::CollectionViewDelegateFlowLayout {
public:
    // Its view comes from the nib "MediaInfo".
    MediaInfo();

    std::optional<std::filesystem::path> mediaFile;
    std::vector<MediaInfoRow> mediaInfoList{std::string()};
    bool isNewInfo = false;
    bool isVideo = false;
    ui::Weak<ui::CollectionView> mediaInfoCollection;

    void viewDidLoad() override;
    void backAction();

    int numberOfItemsIn(ui::CollectionView&, int section) override;
    std::shared_ptr<ui::CollectionViewCell> cellForItemAt(ui::CollectionView&, ui::IndexPath indexPath) override;
    std::optional<ui::Size> sizeForItemAt(ui::CollectionView&, ui::CollectionViewLayout&, ui::IndexPath) override;
    std::optional<double> minimumInteritemSpacingForSectionAt(ui::CollectionView&, ui::CollectionViewLayout&, int) override {
        return 5;
    }
    std::optional<double> minimumLineSpacingForSectionAt(ui::CollectionView&, ui::CollectionViewLayout&, int) override {
        return 5;
    }
    std::optional<ui::Size> referenceSizeForHeaderInSection(ui::CollectionView&, ui::CollectionViewLayout&, int) override {
        return ui::Size{0, 0};
    }

private:
    void buildPhotoList();
    void buildMovieList();
    // A movie's first frame, once its values have loaded.
    std::optional<ui::Image> moviePicture_;
};

// The lines describing a movie file: "Duration : 1.00 s", a header per
// track with its codec and size or sound, a header per metadata format
// with its items as "key : value".
std::vector<std::string> movieLines(const media::Asset& asset);

}  // namespace quorin

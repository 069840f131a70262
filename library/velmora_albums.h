// VelmoraAlbums: the album list between the camera screen and the grid. Tile
// 0 is every item of the library (newest first), then one tile per smart
// album (empty ones too), then one per top-level user collection; a tap
// pushes a new grid on that album's items, newest first. Tiles two to a row.
// A folder among the user collections shows 0 and opens an empty grid.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/imageio/geometry.h"
#include "platform/photos/image_manager.h"
#include "platform/photos/photo_library.h"
#include "platform/ui/collection_view.h"
#include "platform/ui/collection_view_cell.h"
#include "platform/ui/flow_layout.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/view_controller.h"

namespace quorin {

// The tile of the album list and of the two file galleries ("AlbumsCell"):
// the picture filling the tile, the name and the count under it.
class AlbumsCell : public ui::CollectionViewCell {
public:
    static constexpr const char* nibName = "AlbumsCell";
    using ui::CollectionViewCell::CollectionViewCell;

    ui::Weak<ui::Label> albumItemCountLabel;
    ui::Weak<ui::Label> albumNameLabel;
    ui::Weak<ui::ImageView> albumThumbImage;
    std::optional<std::string> representedAssetIdentifier;
    // The asset whose picture the tile shows, once it came.
    std::optional<std::string> shownAssetIdentifier;

    // A tile handed out again starts blank: no picture, waiting for none,
    // so an empty album never shows (or later receives) another's picture.
    void prepareForReuse() override;
};

// The side of a two-to-a-row tile on a list `width` points wide.
double albumTileSide(double width);
// A grid of "AlbumsCell" tiles fed by a screen: no layout spacing of its
// own (the screen's 2 points apply), insets of 2, vertical; its layout kept
// in `flowLayout`.
void prepareTileGrid(ui::CollectionView& grid, ui::CollectionViewDataSource& source,
                     ui::CollectionViewDelegateFlowLayout& delegate, ui::Weak<ui::FlowLayout>& flowLayout);

class VelmoraAlbums : public ui::ViewController,
                      public ui::CollectionViewDataSource,
                      public ui::CollectionViewDelegateFlowLayout {
public:
    // Its view comes from the nib "VelmoraAlbums"; over the shared library.
    VelmoraAlbums();
    ~VelmoraAlbums() override;

    ui::Weak<ui::Label> albumsTitleLabel;
    ui::Weak<ui::Label> titleLabel;
    ui::Weak<ui::CollectionView> albumsList;
    ui::Weak<ui::FlowLayout> collectionViewFlowLayout;
    std::optional<imageio::Size> thumbnailSize;
    std::optional<photos::AssetFetchResult> allPhotos;
    std::optional<photos::CollectionFetchResult> smartAlbums;
    std::optional<photos::CollectionFetchResult> userCollections;
    std::shared_ptr<photos::CachingImageManager> imageManager;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void backButtonAction();

    // The items a tile opens (newest first) and the unsorted fetch it shows
    // its count and picture from; none for a row that is not there.
    std::optional<photos::AssetFetchResult> tileAssets(ui::IndexPath indexPath, bool sorted) const;

    // Fetches the three results again after a library change (main queue).
    void reloadAfterChange();

    int numberOfSectionsIn(ui::CollectionView&) override { return 2; }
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

private:
    class Observer;
    photos::CollectionRef collectionAt(ui::IndexPath indexPath) const;
    std::shared_ptr<photos::PhotoLibrary> library_;
    std::shared_ptr<Observer> observer_;
};

// The nibs "VelmoraAlbums" and "AlbumsCell" (once).
void registerAlbumNibs();

}  // namespace quorin

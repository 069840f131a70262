// VelmoraLite: the media library's grid. The photo library's assets newest
// first (or an album's, handed in by the album list), each cell a thumbnail
// with a type badge; a column button (3, 2, 5, 4 columns), a selection
// mode whose ticked items are deleted together, and the ways on: the item
// pager for a tapped item, the album list, leftover-movie recovery and the
// sound files. Thumbnails come from a caching image manager that prepares
// a window of half a screen above and below what is visible.
//
// Ticks follow this grid's own list of assets (by identifier), so they
// stay with their items through inserts and deletes and never show in a
// grid opened from an album; the shared `librarySelection` is still
// written with the ticked rows for the other screens that read it.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/imageio/geometry.h"
#include "platform/photos/image_manager.h"
#include "platform/ui/button.h"
#include "platform/ui/collection_view_cell.h"
#include "platform/ui/flow_layout.h"
#include "platform/ui/gesture_recognizer.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/view_controller.h"

namespace quorin {

class LibraryWatch;
class SwipeSelectingCollectionView;

// A grid cell: thumbnail, badge and tick box ("AssetCell").
class AssetCell : public ui::CollectionViewCell {
public:
    static constexpr const char* nibName = "AssetCell";
    using ui::CollectionViewCell::CollectionViewCell;

    ui::Weak<ui::Label> mediaTypeLabel;
    ui::Weak<ui::ImageView> selectionImage;
    ui::Weak<ui::ImageView> assetImage;
    std::optional<std::string> representedAssetIdentifier;
    // The picture request made for that asset: cancelled when the cell
    // is reused for another one, so a fling decodes only what it shows.
    std::optional<photos::RequestID> imageRequest;
};

class VelmoraLite : public ui::ViewController,
                    public ui::CollectionViewDataSource,
                    public ui::CollectionViewDelegateFlowLayout {
public:
    // Its view comes from the nib "VelmoraLite"; over the shared library.
    VelmoraLite();
    ~VelmoraLite() override;

    ui::Weak<ui::Label> albumsLabel;
    ui::Weak<ui::Label> fileRecoveryLabel;
    ui::Weak<ui::Label> audioFilesLabel;
    ui::Weak<ui::Label> deleteLabel;
    ui::Weak<ui::Label> cancelLabel;
    ui::Weak<ui::Label> mediaLibraryTtitle;
    ui::Weak<ui::Label> infoLabel;
    ui::Weak<ui::Button> panoramaButton;
    ui::Weak<ui::Label> topAlbumLabel;
    ui::Weak<ui::View> bottomMenu;
    ui::Weak<ui::View> deleteView;
    // The strip's delete control and its icon: active only with a tick.
    ui::Weak<ui::Button> deleteButton;
    ui::Weak<ui::ImageView> deleteIcon;
    ui::Weak<SwipeSelectingCollectionView> galleryList;

    bool isSelectionActive = false;
    // The ticked assets in ticking order: exactly what a delete removes.
    std::vector<photos::AssetRef> selectedDeleteMediaNew;
    // What the grid shows; the album list sets it before the view loads.
    std::optional<photos::AssetFetchResult> fetchResult;
    double availableWidth = 0;
    ui::Weak<ui::FlowLayout> collectionViewFlowLayout;
    std::optional<imageio::Size> thumbnailSize;
    std::shared_ptr<photos::CachingImageManager> imageManager;
    ui::Rect previousPreheatRect;

    void viewDidLoad() override;
    void viewWillLayoutSubviews() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;

    // ---- actions
    void backButtonAction();
    void albumsButtonAction();
    void fileRecoveryAction();
    void audioFilesGalleryButtonAction();
    void activateSelectionButtonAction();
    void changeGridButtonAction();
    void cancelButtonAction();
    void deleteButtonAction();

    bool isTicked(const photos::Asset& asset) const;
    // The caching window's rect for the grid's current offset.
    void updateCachedAssets();
    void resetCachedAssets();

    // ---- collection view
    int numberOfItemsIn(ui::CollectionView&, int section) override;
    std::shared_ptr<ui::CollectionViewCell> cellForItemAt(ui::CollectionView&, ui::IndexPath indexPath) override;
    std::optional<ui::Size> sizeForItemAt(ui::CollectionView&, ui::CollectionViewLayout&, ui::IndexPath) override;
    std::optional<double> minimumInteritemSpacingForSectionAt(ui::CollectionView&, ui::CollectionViewLayout&, int) override;
    std::optional<double> minimumLineSpacingForSectionAt(ui::CollectionView&, ui::CollectionViewLayout&, int) override;
    std::optional<ui::Size> referenceSizeForHeaderInSection(ui::CollectionView&, ui::CollectionViewLayout&, int) override;
    void didSelectItemAt(ui::CollectionView&, ui::IndexPath indexPath) override;
    // In selection mode a deselection report (a second tap, a deselecting
    // swipe) toggles the tick too; outside it, nothing.
    void didDeselectItemAt(ui::CollectionView&, ui::IndexPath indexPath) override;
    void scrollViewDidScroll(ui::ScrollView&) override;
    // The drag-to-select handler, an action of the grid's swipe: in
    // selection mode a moving selecting swipe ticks the item under the
    // finger (never unticks), also one the grid's own selection skips; its
    // end, or any drag outside selection mode, lets the grid scroll again.
    void didPanToSelectCells(ui::GestureRecognizer& recognizer);

private:
    void toggleTick(ui::IndexPath indexPath);
    // After the ticks changed: the shared rows and the grid view's selection follow.
    void ticksChanged();
    // Delete is red and answers taps only while something is ticked.
    void updateDeleteControl();
    void publishSelection();
    // The grid view's own selection, which its swipe takes its mode from,
    // shows exactly the ticks in selection mode and nothing outside it: a
    // cell left selected by a tap that opened the pager, or by ticks that
    // Cancel or a delete cleared, never turns a swipe into a deselecting one.
    void syncGridSelection();
    void updateCountsLine();
    void reloadAfterTicks();
    void fadeDeleteControls(double alpha, double duration);
    void applyLibraryChange(const photos::FetchResultChangeDetails<photos::Asset>& details, bool stale);
    void deleteTickedAssets();
    std::vector<photos::AssetRef> assetsIn(const std::vector<ui::Rect>& rects);

    std::shared_ptr<photos::PhotoLibrary> library_;
    std::shared_ptr<LibraryWatch> watch_;
};

// The nibs "VelmoraLite" and "AssetCell" (once).
void registerVelmoraLiteNibs();

}  // namespace quorin

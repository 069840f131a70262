/*
 * Lists the photo library as a two-section grid of album tiles and opens the tapped one as a grid
 * of its assets. viewDidLoad runs three fetches, registers an observer and wires the list; after
 * that, collectionAt and tileAssets turn an index path into a collection and its assets, for
 * drawing and for taps alike. Pictures need thumbnailSize, which viewWillAppear sets, so tiles
 * made earlier carry texts only and are reloaded. A library change hops to the main queue, where
 * the fetches are repeated and the list reloaded.
 */
#include "library/velmora_albums.h"

#include <cstdlib>

#include "app/core/localization_tool.h"
#include "library/velmora_lite.h"
#include "platform/dispatch/queue.h"
#include "platform/foundation/console.h"
#include "platform/ui/controller_registry.h"
#include "platform/ui/device.h"
#include "platform/ui/navigation_controller.h"

namespace quorin {

namespace {

std::string text(std::string_view key) { return LocalizationTool::shared().lookupLocalizedString(key); }

photos::FetchOptions newestFirst() {
    photos::FetchOptions options;
    options.sort = photos::FetchOptions::Sort::creationDateDescending;
    return options;
}

}  // namespace

// Leaves room for the 2-point gap and both 2-point insets: at width 375 a tile is 182.5, and two
// of them take 365 + 2 + 4 = 371.
double albumTileSide(double width) { return width * 0.5 - 5; }

// Both identifiers are cleared together. While both are empty they compare equal, so a late answer
// for the earlier asset changes nothing in cellForItemAt's handler, not even to the placeholder.
void AlbumsCell::prepareForReuse() {
    ui::CollectionViewCell::prepareForReuse();
    representedAssetIdentifier.reset();
    shownAssetIdentifier.reset();
    if (auto* picture = albumThumbImage.get()) picture->setImage(std::nullopt);
}

void prepareTileGrid(ui::CollectionView& grid, ui::CollectionViewDataSource& source,
                     ui::CollectionViewDelegateFlowLayout& delegate, ui::Weak<ui::FlowLayout>& flowLayout) {
    // With any other kind of layout flowLayout stays as it was; if it is empty, viewWillAppear
    // returns early and no tile asks for a picture.
    if (auto* flow = dynamic_cast<ui::FlowLayout*>(&grid.collectionViewLayout())) {
        flowLayout = flow;
        // No spacing of its own: the delegate's 2 points apply.
        flow->setMinimumInteritemSpacing(0);
        flow->setMinimumLineSpacing(0);
        flow->setSectionInset({2, 2, 2, 2});
        flow->setScrollDirection(ui::ScrollDirection::vertical);
    }
    grid.setDataSource(&source);
    grid.setDelegate(&delegate);
    grid.registerNib(AlbumsCell::nibName, AlbumsCell::nibName);
}

// Hears library changes on the library's queue and has the screen fetch
// again on the main queue; gone with the screen, which unregisters it.
class VelmoraAlbums::Observer : public photos::ChangeObserver {
public:
    explicit Observer(VelmoraAlbums* screen) : screen_(screen) {}
    void photoLibraryDidChange(const photos::Change&) override {
        // The weak reference is copied so that the block holds no pointer to this observer, which
        // may be gone by the time the main queue runs it.
        auto screen = screen_;
        dispatch::Queue::main().async([screen] {
            if (auto* s = screen.get()) s->reloadAfterChange();
        });
    }

private:
    ui::Weak<VelmoraAlbums> screen_;
};

VelmoraAlbums::VelmoraAlbums()
    : ui::ViewController("VelmoraAlbums"),
      imageManager(std::make_shared<photos::CachingImageManager>()),
      library_(photos::PhotoLibrary::shared()) {
    registerAlbumNibs();
    defineAction("backButtonAction:", [this](ui::Object*) { backButtonAction(); });
}

VelmoraAlbums::~VelmoraAlbums() {
    // There is no observer to take back if viewDidLoad never ran.
    if (observer_ && library_) library_->unregisterChangeObserver(observer_.get());
}

void VelmoraAlbums::viewDidLoad() {
    // The results are in place before the list gets its data source, so the first counts and tiles
    // are read from real fetches.
    allPhotos = library_->fetchAssets(newestFirst());
    smartAlbums = library_->fetchAssetCollections(photos::CollectionKind::smartAlbum, photos::CollectionSubtype::albumRegular);
    userCollections = library_->fetchTopLevelUserCollections();
    observer_ = std::make_shared<Observer>(this);
    library_->registerChangeObserver(observer_);
    if (auto* list = albumsList.get()) {
        prepareTileGrid(*list, *this, *this, collectionViewFlowLayout);
        list->reloadData();
    }
    if (auto* label = albumsTitleLabel.get()) label->setText(text("albumsTitle"));
    if (auto* label = titleLabel.get()) label->setText(text("mediaLibraryTtitle"));
}

void VelmoraAlbums::viewWillAppear(bool) {
    auto* flow = collectionViewFlowLayout.get();
    if (!flow) return;
    const double scale = ui::Screen::main().scale();
    // The layout's item size is in points and requests are made in pixels: 182.5 points at scale 2
    // ask for 365. An unchanged size returns below, so coming back to the screen does not reload
    // it.
    auto size = imageio::Size{flow->itemSize().width * scale, flow->itemSize().height * scale};
    if (thumbnailSize == size) return;
    thumbnailSize = size;
    // Tiles made before the size was known ask for their pictures again.
    if (auto* list = albumsList.get()) list->reloadData();
}

void VelmoraAlbums::backButtonAction() {
    if (auto* nav = navigationController()) nav->popViewController(true);
}

void VelmoraAlbums::reloadAfterChange() {
    // The three results are replaced before the reload, so counts and index paths are read from
    // the same new fetches.
    allPhotos = library_->fetchAssets(newestFirst());
    smartAlbums = library_->fetchAssetCollections(photos::CollectionKind::smartAlbum, photos::CollectionSubtype::albumRegular);
    userCollections = library_->fetchTopLevelUserCollections();
    if (auto* list = albumsList.get()) list->reloadData();
}

photos::CollectionRef VelmoraAlbums::collectionAt(ui::IndexPath indexPath) const {
    // Item 0 is the tile of every item and has no collection, so item 1 maps to smart album 0.
    // Negative items are refused before the cast to an unsigned index, where -1 would become a
    // huge one.
    if (indexPath.section == 0 && indexPath.item >= 1 && smartAlbums)
        return smartAlbums->object(std::size_t(indexPath.item - 1));
    if (indexPath.section == 1 && indexPath.item >= 0 && userCollections)
        return userCollections->object(std::size_t(indexPath.item));
    return nullptr;
}

std::optional<photos::AssetFetchResult> VelmoraAlbums::tileAssets(ui::IndexPath indexPath, bool sorted) const {
    // Tested first because collectionAt gives null for this tile too. The result is newest first
    // whatever `sorted` says, which is why its picture comes from firstObject.
    if (indexPath.section == 0 && indexPath.item == 0) return allPhotos;
    auto collection = collectionAt(indexPath);
    if (!collection) return std::nullopt;
    // A folder holds albums, not items: it opens an empty grid.
    if (collection->isFolder()) return library_->fetchAssets(std::vector<std::string>{});
    return library_->fetchAssets(collection, sorted ? newestFirst() : photos::FetchOptions{});
}

int VelmoraAlbums::numberOfItemsIn(ui::CollectionView&, int section) {
    // The extra one is the tile of every item: 5 smart albums make 6 tiles, and without a fetch
    // there is still 1.
    if (section == 0) return int(smartAlbums ? smartAlbums->count() : 0) + 1;
    return int(userCollections ? userCollections->count() : 0);
}

std::shared_ptr<ui::CollectionViewCell> VelmoraAlbums::cellForItemAt(ui::CollectionView& view, ui::IndexPath indexPath) {
    auto cell = view.dequeueReusableCell<AlbumsCell>(AlbumsCell::nibName, indexPath);
    if (!cell) {
        foundation::debug("Unexpected cell in collection view");
        std::abort();
    }
    const bool everything = indexPath.section == 0 && indexPath.item == 0;
    auto collection = collectionAt(indexPath);
    auto assets = tileAssets(indexPath, false);
    if (auto* name = cell->albumNameLabel.get()) name->setText(everything ? text("velmoraTitle") : collection ? collection->localizedTitle : "");
    if (auto* count = cell->albumItemCountLabel.get()) count->setText(std::to_string(assets ? assets->count() : 0));
    // Every item's tile shows the newest; an album's the last of its unsorted fetch.
    auto asset = !assets ? nullptr : everything ? assets->firstObject() : assets->lastObject();
    // An empty album stays blank here. A missing size is made up for by the reload in
    // viewWillAppear.
    if (!asset || !thumbnailSize) return cell;
    // Set before the request, because the handler compares it with its own identifier and would
    // take an answer as late if it were still unset.
    cell->representedAssetIdentifier = asset->localIdentifier;
    ui::Weak<AlbumsCell> weakCell(cell.get());
    std::string identifier = asset->localIdentifier;
    imageManager->requestImage(asset, *thumbnailSize, photos::ContentMode::aspectFill, {},
                               [weakCell, identifier](std::optional<imageio::Image> image, const photos::RequestInfo&) {
                                   auto* c = weakCell.get();
                                   auto* view = c ? c->albumThumbImage.get() : nullptr;
                                   if (!view) return;
                                   // A tile reused for another album shows the placeholder for a late
                                   // picture, unless its own came first (the decodes run side by side).
                                   if (c->representedAssetIdentifier != identifier) {
                                       // Say a tile goes from A to B. If A's picture comes first,
                                       // nothing is shown for B yet and the placeholder goes in;
                                       // if B's came first, shown equals represented and A's is
                                       // dropped.
                                       if (c->shownAssetIdentifier != c->representedAssetIdentifier)
                                           view->setImage(ui::Image::named("albumsIconLarge"));
                                   } else {
                                       view->setImage(image ? std::optional(ui::Image(std::move(*image))) : std::nullopt);
                                       // An answer without a picture counts as shown as well, so a
                                       // later stray one does not bring the placeholder.
                                       c->shownAssetIdentifier = identifier;
                                   }
                               });
    return cell;
}

std::optional<ui::Size> VelmoraAlbums::sizeForItemAt(ui::CollectionView&, ui::CollectionViewLayout&, ui::IndexPath) {
    double side = albumTileSide(albumsList ? albumsList->frame().width() : 0);
    return ui::Size{side, side};
}

void VelmoraAlbums::didSelectItemAt(ui::CollectionView&, ui::IndexPath indexPath) {
    auto assets = tileAssets(indexPath, true);
    if (!assets) return;
    auto screen = ui::ViewControllerRegistry::shared().make("VelmoraLite");
    // Must be set before the grid loads its view, since VelmoraLite fetches the whole library when
    // it has no result. A folder's empty result still counts as one, so its grid stays empty.
    if (auto* grid = dynamic_cast<VelmoraLite*>(screen.get())) grid->fetchResult = std::move(assets);
    if (auto* nav = navigationController()) nav->pushViewController(screen, true);
}

}  // namespace quorin

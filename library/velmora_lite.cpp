/*
 * Shows a fetch result as a grid of thumbnails, opens a full-screen pager on a tap, and in
 * selection mode collects ticks for deletion. fetchResult maps rows to assets, and
 * applyLibraryChange replaces it when the library changes. selectedDeleteMediaNew holds the ticks;
 * the check boxes, the grid's own selection, the delete button and the published rows are all
 * derived from it, so each change to it is followed by ticksChanged. Pictures wait for
 * thumbnailSize, set in viewWillAppear, and scrolling moves a window of thumbnails cached ahead of
 * need.
 */
#include "library/velmora_lite.h"

#include <algorithm>
#include <cmath>

#include "app/core/default_settings.h"
#include "app/core/localization_tool.h"
#include "app/core/main_settings.h"
#include "app/core/program_services.h"
#include "library/asset_texts.h"
#include "library/library_notices.h"
#include "library/library_watch.h"
#include "library/swipe_selecting_collection_view.h"
#include "library/velmora_lite_detail.h"
#include "platform/dispatch/queue.h"
#include "platform/foundation/console.h"
#include "platform/ui/alert_controller.h"
#include "platform/ui/animation.h"
#include "platform/ui/application.h"
#include "platform/ui/controller_registry.h"
#include "platform/ui/device.h"
#include "platform/ui/gesture_recognizer.h"
#include "platform/ui/navigation_controller.h"

namespace quorin {

namespace {

std::string text(std::string_view key) { return LocalizationTool::shared().lookupLocalizedString(key); }

void setOrientationLock(unsigned mask) {
    if (auto* services = ProgramServices::current()) services->setOrientationLock(mask);
}

}  // namespace

VelmoraLite::VelmoraLite()
    : ui::ViewController("VelmoraLite"),
      imageManager(std::make_shared<photos::CachingImageManager>()),
      library_(photos::PhotoLibrary::shared()) {
    registerVelmoraLiteNibs();
    defineAction("backButtonAction:", [this](ui::Object*) { backButtonAction(); });
    defineAction("albumsButtonAction:", [this](ui::Object*) { albumsButtonAction(); });
    defineAction("fileRecoveryAction:", [this](ui::Object*) { fileRecoveryAction(); });
    defineAction("audioFilesGalleryButtonAction:", [this](ui::Object*) { audioFilesGalleryButtonAction(); });
    defineAction("activateSelectionButtonAction:", [this](ui::Object*) { activateSelectionButtonAction(); });
    defineAction("changeGridButtonAction:", [this](ui::Object*) { changeGridButtonAction(); });
    defineAction("cancelButtonAction:", [this](ui::Object*) { cancelButtonAction(); });
    defineAction("deleteButtonAction:", [this](ui::Object*) { deleteButtonAction(); });
    defineAction("panoramaButtonAction:", [](ui::Object*) {});
}

VelmoraLite::~VelmoraLite() = default;

void VelmoraLite::viewDidLoad() {
    // The strip starts invisible; activateSelectionButtonAction fades it in with the selection
    // mode.
    if (auto* v = deleteView.get()) v->setAlpha(0);
    if (auto* b = panoramaButton.get()) b->setAlpha(0);
    updateDeleteControl();
    if (auto* grid = galleryList.get()) {
        if (auto* flow = dynamic_cast<ui::FlowLayout*>(&grid->collectionViewLayout())) {
            collectionViewFlowLayout = flow;
            flow->sectionHeadersPinToVisibleBounds = true;
            // Zero here because the delegate methods below give 2 points for both spacings.
            flow->setMinimumInteritemSpacing(0);
            flow->setMinimumLineSpacing(0);
            flow->setSectionInset({2, 2, 2, 2});
            flow->setScrollDirection(ui::ScrollDirection::vertical);
        }
        grid->setDataSource(this);
        grid->setDelegate(this);
        grid->registerNib(AssetCell::nibName, AssetCell::nibName);
        // The drag-to-select handler follows the grid's own swipe, after the
        // grid has applied it.
        ui::Weak<VelmoraLite> self(this);
        // The handler holds the screen weakly, so the recognizer does not keep it alive.
        grid->panSelectingGestureRecognizer().addAction([self](ui::GestureRecognizer& recognizer) {
            if (auto* screen = self.get()) screen->didPanToSelectCells(recognizer);
        });
    }
    resetCachedAssets();
    watch_ = LibraryWatch::start(library_, *this, [this](const auto& details, bool stale) { applyLibraryChange(details, stale); });
    // Only a screen opened without a result shows the whole library. One handed in by the album
    // list is kept, even when it is empty.
    if (!fetchResult) {
        photos::FetchOptions options;
        options.sort = photos::FetchOptions::Sort::creationDateDescending;
        fetchResult = library_->fetchAssets(options);
    }
    // The watch is told of the shown result here and again in applyLibraryChange; the two have to
    // hold the same one, or the next change would be worked out against other rows.
    watch_->setFetchResult(fetchResult);
    if (auto* grid = galleryList.get()) grid->reloadData();

    updateCountsLine();
    const std::pair<ui::Weak<ui::Label>*, const char*> titles[] = {
        {&albumsLabel, "albumsTitle"},          {&fileRecoveryLabel, "fileRecoveryLabel"},
        {&audioFilesLabel, "audioFilesLabel"},  {&deleteLabel, "deleteButton"},
        {&cancelLabel, "cancelButton"},         {&mediaLibraryTtitle, "mediaLibraryTtitle"},
    };
    // The table holds the addresses of the outlets, so each label is looked up here, and one that
    // is not connected is skipped.
    for (const auto& [label, key] : titles)
        if (auto* l = label->get()) l->setText(text(key));
}

// The counts follow the fetch result: set at load and after every library
// change, so a delete or a new copy shows at once.
void VelmoraLite::updateCountsLine() {
    auto* label = infoLabel.get();
    if (!label || !fetchResult) return;
    // A library that cannot open says so in place of counts of nothing.
    if (auto notice = libraryUnavailableText(*library_)) {
        label->setText(*notice);
        return;
    }
    // Built from separate counts of videos and images, so an asset of any other type appears in
    // neither and the two may add up to less than the number of tiles.
    label->setText(std::to_string(photos::countOfAssets(*fetchResult, photos::MediaType::video)) + " " +
                   text("videosLabel") + ", " +
                   std::to_string(photos::countOfAssets(*fetchResult, photos::MediaType::image)) + " " +
                   text("photosLabel") + ", " + text("diskSpace") + " " + MainSettings::runTimeValues.diskSpaceText.get());
}

void VelmoraLite::viewWillLayoutSubviews() {
    ui::View& root = view();
    ui::EdgeInsets safe = root.safeAreaInsets();
    double width = root.bounds().width() - safe.left - safe.right;
    // Layout passes come often. The new width is stored before the item size is set, so a further
    // pass at the same width ends here.
    if (width == availableWidth) return;
    availableWidth = width;
    // One column for every full 80 points, and at least one, so the division below has no zero.
    // 375 points give 4 columns; with 4 + 1 points kept for gaps, the side is 370 / 4 = 92.5. The
    // thumbnail size is taken from this side, while sizeForItemAt answers for the tiles from the
    // chosen column count.
    int columns = std::max(1, int(width / 80));
    double side = (width - columns - 1) / columns;
    if (auto* flow = collectionViewFlowLayout.get()) flow->setItemSize({side, side});
}

void VelmoraLite::viewWillAppear(bool) {
    // Every orientation is allowed from here on; backButtonAction sets the lock back to portrait.
    setOrientationLock(ui::InterfaceOrientationMask::all);
    auto* flow = collectionViewFlowLayout.get();
    if (!flow) return;
    double scale = ui::Screen::main().scale();
    ui::Size item = flow->itemSize();
    // In pixels: a side of 92.5 points at scale 2 asks for 185. The same size as before means the
    // cells already asked for the right pictures, so there is no reload.
    imageio::Size size{item.width * scale, item.height * scale};
    if (thumbnailSize == size) return;
    thumbnailSize = size;
    // The grid made its first cells when the view loaded, before any size
    // was known: they ask again.
    if (auto* grid = galleryList.get()) grid->reloadData();
}

void VelmoraLite::viewDidAppear(bool) {
    // The first caching window is set here because updateCachedAssets does nothing until the view
    // is in a window and the thumbnail size is known.
    updateCachedAssets();
    presentLibraryNotices(*this, library_);
}

// ---- actions

void VelmoraLite::backButtonAction() {
    // Done only on the way to the root; albumsButtonAction goes back one screen and leaves the
    // lock as it is.
    setOrientationLock(ui::InterfaceOrientationMask::portrait);
    if (auto* nav = navigationController()) nav->popToRootViewController(true);
}

void VelmoraLite::albumsButtonAction() {
    if (auto* nav = navigationController()) nav->popViewController(true);
}

void VelmoraLite::fileRecoveryAction() {
    if (auto* nav = navigationController()) nav->pushViewController(ui::ViewControllerRegistry::shared().make("FileRecovery"), true);
}

void VelmoraLite::audioFilesGalleryButtonAction() {
    if (auto* nav = navigationController()) nav->pushViewController(ui::ViewControllerRegistry::shared().make("AudioFiles"), true);
}

// The block holds weak references to the two controls and not the screen, so it may run after the
// screen has gone. The panorama button is only faded out: showing the strip leaves its alpha
// alone.
void VelmoraLite::fadeDeleteControls(double alpha, double duration) {
    ui::Weak<ui::View> controls = deleteView;
    ui::Weak<ui::Button> panorama = panoramaButton;
    ui::animate(duration, 0, ui::AnimationOptions::none, [controls, panorama, alpha] {
        if (auto* v = controls.get()) v->setAlpha(alpha);
        if (alpha == 0)
            if (auto* b = panorama.get()) b->setAlpha(0);
    });
}

void VelmoraLite::activateSelectionButtonAction() {
    // Leaving the mode this way keeps the ticks: the grid's selection is cleared, but the list
    // stays and is selected again when the mode returns. cancelButtonAction is the one that drops
    // them. The reload is needed because cellForItemAt decides whether the tick boxes are hidden.
    isSelectionActive = !isSelectionActive;
    syncGridSelection();
    fadeDeleteControls(isSelectionActive ? 1 : 0, 0.4);
    if (auto* grid = galleryList.get()) grid->reloadData();
}

void VelmoraLite::changeGridButtonAction() {
    // A reference, so the assignment below changes the setting itself, which sizeForItemAt reads
    // on the reload.
    auto& divider = MainSettings::defaultSettings.thumbDivider;
    // The clamp makes the narrowing to int lossless: a stored 5000000000 goes in as 1000, and
    // anything below -1 as -1.
    divider = nextThumbDivider(int(std::clamp<std::int64_t>(divider, -1, 1000)));
    if (auto* grid = galleryList.get()) grid->reloadData();
    saveSettings();
}

void VelmoraLite::cancelButtonAction() {
    isSelectionActive = false;
    fadeDeleteControls(0, 0.4);
    // Emptied before ticksChanged, which then publishes no rows and disables the delete button.
    selectedDeleteMediaNew.clear();
    ticksChanged();
    if (auto* grid = galleryList.get()) grid->reloadData();
}

void VelmoraLite::deleteButtonAction() {
    auto alert = ui::AlertController::make(text("attentionTitle"), text("permenentDeleteWarning"), ui::AlertStyle::alert);
    alert->addAction(ui::AlertAction::make(text("cancelButton"), ui::AlertActionStyle::defaultStyle));
    // Nothing is deleted unless the second action is chosen, and then only if the screen still
    // exists when the main queue gets to it.
    ui::Weak<VelmoraLite> self(this);
    alert->addAction(ui::AlertAction::make(text("deleteButton"), ui::AlertActionStyle::defaultStyle, [self](ui::AlertAction&) {
        dispatch::Queue::main().async([self] {
            if (auto* grid = self.get()) grid->deleteTickedAssets();
        });
    }));
    present(alert, true);
}

void VelmoraLite::deleteTickedAssets() {
    // The change block gets its own copy of the list, so ticks altered while the change is pending
    // do not alter what is deleted.
    auto assets = selectedDeleteMediaNew;
    ui::Weak<VelmoraLite> self(this);
    // The completion handler only tidies up the selection. The deleted rows leave the grid through
    // applyLibraryChange, which may come before or after it; clearing an already shortened list
    // does no harm.
    library_->performChanges([assets](photos::ChangeTransaction& t) { t.deleteAssets(assets); },
                             [self](bool, const std::optional<photos::PhotosError>&) {
                                 // Success or refusal alike: the ticks and the mode are cleared.
                                 dispatch::Queue::main().async([self] {
                                     // Looked up again on the main queue, since the screen may
                                     // have closed while the library was working.
                                     auto* grid = self.get();
                                     if (!grid) return;
                                     // The ticks and the mode are reset before ticksChanged and
                                     // the reload, as both read them.
                                     grid->selectedDeleteMediaNew.clear();
                                     grid->isSelectionActive = false;
                                     grid->ticksChanged();
                                     if (auto* list = grid->galleryList.get()) list->reloadData();
                                     // The strip goes with the mode, as the tick boxes do: not
                                     // fading out over a screen that has already left it.
                                     grid->fadeDeleteControls(0, 0);
                                     ui::animate(0.75, 0, ui::AnimationOptions::none, [self] {
                                         if (auto* g = self.get()) g->view().layoutIfNeeded();
                                     }, [](bool) {});
                                 });
                             });
}

// ---- selection

bool VelmoraLite::isTicked(const photos::Asset& asset) const {
    // Compares identifiers and not pointers, so a tick is still found when a later fetch result
    // holds another object for the same asset.
    return std::any_of(selectedDeleteMediaNew.begin(), selectedDeleteMediaNew.end(),
                       [&](const photos::AssetRef& a) { return a && a->localIdentifier == asset.localIdentifier; });
}

void VelmoraLite::toggleTick(ui::IndexPath indexPath) {
    if (!fetchResult) return;
    // A negative item is raised to 0 so that the cast cannot wrap to a huge index; a row without
    // an asset is left alone below.
    auto asset = fetchResult->object(std::size_t(std::max(0, indexPath.item)));
    if (!asset) return;
    auto found = std::find_if(selectedDeleteMediaNew.begin(), selectedDeleteMediaNew.end(),
                              [&](const photos::AssetRef& a) { return photos::sameAsset(a, asset); });
    // The list keeps the order of ticking: with A and B ticked, a tap on A leaves B, and another
    // tap gives B, A.
    if (found != selectedDeleteMediaNew.end()) selectedDeleteMediaNew.erase(found);
    else selectedDeleteMediaNew.push_back(asset);
    ticksChanged();
    reloadAfterTicks();
}

// Call this after any change to the ticks, and after fetchResult has been replaced, because rows
// are looked up in it. It does not redraw the cells; the callers reload them.
void VelmoraLite::ticksChanged() {
    publishSelection();
    syncGridSelection();
    updateDeleteControl();
}

void VelmoraLite::updateDeleteControl() {
    // With nothing ticked the button is disabled, so an empty deletion cannot be started from it.
    const bool active = !selectedDeleteMediaNew.empty();
    if (auto* button = deleteButton.get()) button->setEnabled(active);
    if (auto* label = deleteLabel.get()) label->setTextColor(active ? ui::Color::systemRed() : ui::Color::systemGray());
    if (auto* icon = deleteIcon.get()) icon->setAlpha(active ? 1 : 0.4);
}

void VelmoraLite::syncGridSelection() {
    auto* grid = galleryList.get();
    if (!grid) return;
    // Everything is deselected first, as rows may have shifted since the last call, and then the
    // ticked assets are selected at their present rows. These calls must not come back as
    // didSelectItemAt or didDeselectItemAt, which would toggle a tick and end up here again.
    for (const auto& path : grid->indexPathsForSelectedItems()) grid->deselectItem(path, false);
    if (!isSelectionActive || !fetchResult) return;
    for (const auto& asset : selectedDeleteMediaNew)
        if (auto index = fetchResult->indexOf(asset->localIdentifier))
            grid->selectItem(ui::IndexPath{0, int(*index)}, false, ui::ScrollPosition::none);
}

void VelmoraLite::publishSelection() {
    // Rows follow the order of ticking and are not sorted: ticking row 7 and then row 2 publishes
    // 7, 2. Ticks that are not in the result are left out, and without a result the published list
    // is empty.
    std::vector<std::int64_t> rows;
    if (fetchResult) {
        for (const auto& asset : selectedDeleteMediaNew)
            if (auto index = fetchResult->indexOf(asset->localIdentifier)) rows.push_back(std::int64_t(*index));
    }
    MainSettings::runTimeValues.librarySelection = rows;
}

void VelmoraLite::reloadAfterTicks() {
    // Only the grid is captured, and weakly, so a reload that comes late finds nothing to do once
    // the grid has gone.
    ui::Weak<SwipeSelectingCollectionView> grid = galleryList;
    ui::animate(0.75, 0, ui::AnimationOptions::none, [grid] {
        if (auto* g = grid.get()) {
            g->reloadData();
            g->collectionViewLayout().invalidateLayout();
        }
    }, [](bool) {});
}

// ---- collection view

int VelmoraLite::numberOfItemsIn(ui::CollectionView&, int) { return fetchResult ? int(fetchResult->count()) : 0; }

std::shared_ptr<ui::CollectionViewCell> VelmoraLite::cellForItemAt(ui::CollectionView& view, ui::IndexPath indexPath) {
    auto cell = view.dequeueReusableCell<AssetCell>(AssetCell::nibName, indexPath);
    if (!cell) {
        foundation::debug("Unexpected cell in collection view");
        std::abort();
    }
    auto asset = fetchResult ? fetchResult->object(std::size_t(indexPath.item)) : nullptr;
    if (!asset) return cell;
    if (auto* badge = cell->mediaTypeLabel.get()) {
        // A reused cell often had the same badge: set again, it would be measured and drawn again.
        std::string text = assetGridBadge(*asset);
        if (badge->text() != text) badge->setText(std::move(text));
    }
    // Only a cell moving to another asset cancels its request. On a reload of the same asset the
    // earlier request may still finish, and its picture passes the identifier check in the
    // handler.
    if (cell->imageRequest && cell->representedAssetIdentifier != asset->localIdentifier)
        imageManager->cancelImageRequest(*cell->imageRequest);
    cell->imageRequest.reset();
    cell->representedAssetIdentifier = asset->localIdentifier;
    // Cleared at once so that the cell does not show its earlier asset while the new picture is on
    // its way.
    if (auto* image = cell->assetImage.get()) image->setImage(std::nullopt);
    // Before viewWillAppear has set a size the cell stays without a picture; the reload made there
    // asks for it.
    if (thumbnailSize) {
        ui::Weak<AssetCell> weakCell(cell.get());
        std::string identifier = asset->localIdentifier;
        cell->imageRequest = imageManager->requestImage(
            asset, *thumbnailSize, photos::ContentMode::aspectFill, {},
            [weakCell, identifier](std::optional<imageio::Image> image, const photos::RequestInfo& info) {
                auto* c = weakCell.get();
                // A reused cell drops the late picture of its earlier asset.
                if (!c || c->representedAssetIdentifier != identifier) return;
                // Answered for good: nothing left to cancel when the cell is reused.
                if (!info.degraded && c->imageRequest == info.requestID) c->imageRequest.reset();
                // An answer without a picture leaves the cell as it is, so an earlier, coarser
                // picture stays.
                if (!image) return;
                if (auto* view = c->assetImage.get()) view->setImage(ui::Image(std::move(*image)));
            });
    }
    if (auto* tick = cell->selectionImage.get()) {
        tick->setHidden(!isSelectionActive);
        // Read from the tick list and not from the cell's selected state, so the boxes are right
        // after any reload.
        tick->setImage(isTicked(*asset) ? ui::Image::named("checkBoxIcon") : std::nullopt);
    }
    return cell;
}

std::optional<ui::Size> VelmoraLite::sizeForItemAt(ui::CollectionView&, ui::CollectionViewLayout&, ui::IndexPath) {
    std::int64_t divider = MainSettings::defaultSettings.thumbDivider;
    // The setting is divided by below, so zero or less is replaced for this call only.
    if (divider <= 0) {
        // Never a divisor: three columns, the stored value kept.
        foundation::warning("thumbDivider " + std::to_string(divider) + " is not a column count; showing 3");
        divider = 3;
    }
    double width = galleryList ? galleryList->frame().width() : view().bounds().width();
    // At width 375 and 3 columns the side is 125 - 5 = 120, and the row takes 360 + 4 for two gaps
    // + 4 for the insets = 368. The lower limit matters with many columns: 100 of them would give
    // 3.75 - 5 = -1.25, which becomes 1.
    double side = std::max(1.0, width / double(divider) - 5);
    return ui::Size{side, side};
}

std::optional<double> VelmoraLite::minimumInteritemSpacingForSectionAt(ui::CollectionView&, ui::CollectionViewLayout&, int) {
    return 2;
}

std::optional<double> VelmoraLite::minimumLineSpacingForSectionAt(ui::CollectionView&, ui::CollectionViewLayout&, int) {
    return 2;
}

std::optional<ui::Size> VelmoraLite::referenceSizeForHeaderInSection(ui::CollectionView&, ui::CollectionViewLayout&, int) {
    return ui::Size{0, 0};
}

void VelmoraLite::didSelectItemAt(ui::CollectionView&, ui::IndexPath indexPath) {
    if (isSelectionActive) {
        toggleTick(indexPath);
        return;
    }
    auto pager = std::make_shared<VelmoraLiteDetail>();
    // The pager gets the row together with the result it belongs to; a row on its own would mean
    // another asset in another fetch.
    pager->indexp = indexPath;
    pager->fetchResult = fetchResult;
    pager->modalPresentationStyle = ui::ModalPresentationStyle::fullScreen;
    present(pager, true);
}

void VelmoraLite::didDeselectItemAt(ui::CollectionView&, ui::IndexPath indexPath) {
    // syncGridSelection keeps ticked cells selected, so a second tap on one arrives here and not
    // in didSelectItemAt. Both lead to the same toggle, which goes by the tick list.
    if (isSelectionActive) toggleTick(indexPath);
}

void VelmoraLite::scrollViewDidScroll(ui::ScrollView&) { updateCachedAssets(); }

void VelmoraLite::didPanToSelectCells(ui::GestureRecognizer& recognizer) {
    auto* grid = galleryList.get();
    if (!grid) return;
    const auto state = recognizer.state();
    // Scrolling is switched on again when the drag ends, and also whenever the mode is off, so the
    // grid cannot stay locked after selection is over.
    if (!isSelectionActive || state == ui::GestureState::ended) {
        grid->setScrollEnabled(true);
        return;
    }
    if (state != ui::GestureState::changed || !fetchResult) return;
    // A swipe that clears items must not tick the one under the finger again.
    if (grid->selectingMode == SwipeSelectingCollectionView::SelectingMode::deselecting) return;
    auto indexPath = grid->indexPathForItemAt(recognizer.location(grid));
    if (!indexPath) return;
    auto asset = fetchResult->object(std::size_t(std::max(0, indexPath->item)));
    // A finger resting on one cell sends many changes; the check keeps its asset from being added
    // twice. A drag only adds ticks here and removes none.
    if (asset && !isTicked(*asset)) {
        selectedDeleteMediaNew.push_back(asset);
        ticksChanged();
    }
    reloadAfterTicks();
}

// ---- caching window

void VelmoraLite::resetCachedAssets() {
    imageManager->stopCachingImagesForAllAssets();
    // The remembered window is emptied along with the cache, so the next updateCachedAssets
    // compares with nothing and asks for its whole window again.
    previousPreheatRect = ui::Rect{};
}

std::vector<photos::AssetRef> VelmoraLite::assetsIn(const std::vector<ui::Rect>& rects) {
    std::vector<photos::AssetRef> assets;
    auto* grid = galleryList.get();
    if (!grid || !fetchResult) return assets;
    // The rectangles are in content coordinates. The layout reports what lies in each, and headers
    // are passed over because only cells stand for assets.
    for (const auto& rect : rects) {
        auto attributes = grid->collectionViewLayout().layoutAttributesForElements(rect);
        if (!attributes) continue;
        for (const auto& a : *attributes) {
            if (a.category != ui::ElementCategory::cell) continue;
            if (auto asset = fetchResult->object(std::size_t(std::max(0, a.indexPath.item)))) assets.push_back(asset);
        }
    }
    return assets;
}

void VelmoraLite::updateCachedAssets() {
    auto* grid = galleryList.get();
    if (!isViewLoaded() || !view().window() || !grid || !thumbnailSize) return;
    ui::Rect visible{grid->contentOffset(), grid->bounds().size};
    // Half a screen is added above and below: with 600 points visible from 1000 to 1600, the
    // window runs from 700 to 1900.
    ui::Rect preheat = visible.insetBy(0, -0.5 * visible.height());
    // Scrolling calls this at every step, so moves of up to a third of the view's height are
    // ignored, 200 points at a height of 600. The old window is kept on such a return, so small
    // moves add up until they pass the limit.
    if (std::abs(preheat.midY() - previousPreheatRect.midY()) <= view().bounds().height() / 3) return;

    const ui::Rect& old = previousPreheatRect;
    std::vector<ui::Rect> added, removed;
    // Overlapping windows differ only in strips at the top and bottom. Going from 700..1900 to
    // 950..2150 adds 1900..2150 and removes 700..950; scrolling back gives the reverse.
    if (old.intersects(preheat)) {
        if (preheat.maxY() > old.maxY())
            added.push_back({preheat.minX(), old.maxY(), preheat.width(), preheat.maxY() - old.maxY()});
        if (old.minY() > preheat.minY())
            added.push_back({preheat.minX(), preheat.minY(), preheat.width(), old.minY() - preheat.minY()});
        if (preheat.maxY() < old.maxY())
            removed.push_back({preheat.minX(), preheat.maxY(), preheat.width(), old.maxY() - preheat.maxY()});
        if (old.minY() < preheat.minY())
            removed.push_back({preheat.minX(), old.minY(), preheat.width(), preheat.minY() - old.minY()});
    } else {
        // After a long jump or a reset nothing is shared, so the whole window is exchanged.
        added = {preheat};
        removed = {old};
    }
    // Size and content mode are the same as in cellForItemAt's request; cached pictures for
    // another size or mode would not serve it.
    imageManager->startCachingImages(assetsIn(added), *thumbnailSize, photos::ContentMode::aspectFill);
    imageManager->stopCachingImages(assetsIn(removed), *thumbnailSize, photos::ContentMode::aspectFill);
    previousPreheatRect = preheat;
}

// ---- library changes

void VelmoraLite::applyLibraryChange(const photos::FetchResultChangeDetails<photos::Asset>& details, bool stale) {
    // The new result goes in first because every step below reads it: the pruning of ticks, the
    // row count the grid asks for while it applies the changes, the counts line and the published
    // rows.
    fetchResult = details.fetchResultAfterChanges;
    watch_->setFetchResult(fetchResult);
    // Ticked items that left the library leave the delete list too.
    std::erase_if(selectedDeleteMediaNew, [&](const photos::AssetRef& a) { return !fetchResult->contains(a->localIdentifier); });
    if (auto* grid = galleryList.get()) applyChangeDetails(*grid, details, stale);
    updateCountsLine();
    // Needed even when no tick was dropped, since rows may have moved: an asset inserted at the
    // top turns a ticked row 4 into row 5.
    ticksChanged();
    // The cached window was worked out for the old rows, so it is dropped and built afresh by the
    // next updateCachedAssets.
    resetCachedAssets();
}

}  // namespace quorin

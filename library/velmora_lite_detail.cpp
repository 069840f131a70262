// The item pager's set-up, its pages and what it shows for the centred item.
#include "library/velmora_lite_detail.h"

#include "platform/ui/accessibility.h"

#include "library/download_progress_alert.h"
#include "library/library_watch.h"
#include "library/photos_cell.h"
#include "platform/dispatch/queue.h"
#include "platform/foundation/console.h"
#include "platform/ui/accessibility.h"
#include "platform/ui/animation.h"
#include "platform/ui/device.h"
#include "platform/ui/gesture_recognizer.h"

namespace quorin {

VelmoraLiteDetail::VelmoraLiteDetail()
    : ui::ViewController("VelmoraLiteDetail"),
      imageManager(std::make_shared<photos::CachingImageManager>()),
      library_(photos::PhotoLibrary::shared()) {
    registerVelmoraLiteDetailNibs();
    defineAction("backButtonAction:", [this](ui::Object*) { backButtonAction(); });
    defineAction("favButtonAction:", [this](ui::Object*) { favButtonAction(); });
    defineAction("deleButtonAction:", [this](ui::Object*) { deleButtonAction(); });
    defineAction("playButtonTapped", [this](ui::Object*) { playButtonTapped(); });
    defineAction("playNormalVideoButtonAction:", [this](ui::Object*) { playNormalVideoButtonAction(); });
    defineAction("playSlowMotionButtonAction:", [this](ui::Object*) { playSlowMotionButtonAction(); });
    defineAction("saveSlowMotionButtonAction:", [this](ui::Object*) { saveSlowMotionButtonAction(); });
    defineAction("editButtonAction:", [this](ui::Object*) { editButtonAction(); });
    defineAction("hdrEditButtonAction:", [this](ui::Object*) { hdrEditButtonAction(); });
    defineAction("cropPanaromaButtonAction:", [this](ui::Object*) { cropPanaromaButtonAction(); });
    defineAction("recordAudioButtonAction:", [this](ui::Object*) { recordAudioButtonAction(); });
    defineAction("infoButtonAction:", [this](ui::Object*) { infoButtonAction(); });
    defineAction("shareButtonAction:", [this](ui::Object* sender) { shareButtonAction(dynamic_cast<ui::View*>(sender)); });
}

VelmoraLiteDetail::~VelmoraLiteDetail() { stopCountdown(); }

void VelmoraLiteDetail::viewDidLoad() {
    auto* list = detailList.get();
    if (!list) return;
    list->setHidden(true);
    if (auto* flow = dynamic_cast<ui::FlowLayout*>(&list->collectionViewLayout())) {
        layout = flow;
        flow->sectionHeadersPinToVisibleBounds = true;
        flow->setMinimumInteritemSpacing(0);
        flow->setMinimumLineSpacing(0);
        flow->setSectionInset({2, 2, 2, 2});
        flow->setScrollDirection(ui::ScrollDirection::horizontal);
    }
    list->isPagingEnabled = true;
    list->setDataSource(this);
    list->setDelegate(this);
    list->registerNib(PhotosCell::nibName, PhotosCell::nibName);
    list->reloadData();

    auto swipe = std::make_shared<ui::SwipeGestureRecognizer>();
    swipe->direction = ui::SwipeDirection::down;
    swipe->addAction([this](ui::GestureRecognizer& r) { handleSwipes(r); });
    view().addGestureRecognizer(swipe);
    auto tap = std::make_shared<ui::TapGestureRecognizer>();
    tap->cancelsTouchesInView = false;
    tap->addAction([this](ui::GestureRecognizer&) { hidePlayer(); });
    list->addGestureRecognizer(tap);

    watch_ = LibraryWatch::start(library_, *this, [this](const auto& details, bool stale) { applyLibraryChange(details, stale); });
    watch_->setFetchResult(fetchResult);
}

void VelmoraLiteDetail::viewDidAppear(bool) {
    auto* list = detailList.get();
    if (!list) return;
    if (indexp) {
        if (auto attributes = list->layoutAttributesForItemAt(*indexp)) list->scrollRectToVisible(attributes->frame, false);
    }
    list->setHidden(false);
    updateForCentredItem();
    if (std::exchange(savesSlowMotionWhenShown_, false)) saveSlowMotionButtonAction();
}

std::optional<ui::IndexPath> VelmoraLiteDetail::centredIndexPath() {
    auto* list = detailList.get();
    if (!list) return std::nullopt;
    ui::Rect visible{list->contentOffset(), list->bounds().size};
    return list->indexPathForItemAt(visible.center());
}

photos::AssetRef VelmoraLiteDetail::centredItem() {
    auto path = centredIndexPath();
    if (!path || !fetchResult || path->item < 0) return nullptr;
    return fetchResult->object(std::size_t(path->item));
}

PagerButtons VelmoraLiteDetail::shownButtons() const {
    auto shown = [](const ui::Weak<ui::Button>& b) { return b.get() && !b->isHidden(); };
    PagerButtons b;
    b.cropPanorama = shown(cropPanaromaButton);
    b.recordAudio = shown(recordAudioButton);
    b.hdrEdit = shown(hdrEditButton);
    b.playNormalVideo = shown(playNormalVideoButton);
    b.playSlowMotion = shown(playSlowMotionButton);
    b.saveSlowMotion = shown(saveSlowMotionButton);
    return b;
}

void VelmoraLiteDetail::showButtons(const PagerButtons& b) {
    auto show = [](const ui::Weak<ui::Button>& button, bool visible) {
        if (auto* v = button.get()) v->setHidden(!visible);
    };
    show(cropPanaromaButton, b.cropPanorama);
    show(recordAudioButton, b.recordAudio);
    show(hdrEditButton, b.hdrEdit);
    show(playNormalVideoButton, b.playNormalVideo);
    show(playSlowMotionButton, b.playSlowMotion);
    show(saveSlowMotionButton, b.saveSlowMotion);
}

void VelmoraLiteDetail::showFavourite(bool favourite) {
    if (auto* b = favButton.get())
        b->setBackgroundImage(ui::Image::named(favourite ? "favFilledIcon" : "favEmptyIcon"), ui::ControlStates::normal);
}

void VelmoraLiteDetail::updateForCentredItem() {
    indexp = centredIndexPath();
    if (!indexp || !fetchResult) return;
    auto item = fetchResult->object(std::size_t(std::max(0, indexp->item)));
    if (!item) return;
    centredIdentifier_ = item->localIdentifier;
    // An item outside every row keeps the label's text.
    PagerChrome chrome = pagerChromeAtRest(*item);
    showButtons(chrome.buttons);
    // The heart is the centred item's: a neighbour's page laid out after
    // the list came to rest must not leave its flag on it.
    showFavourite(item->isFavorite);
    if (auto* label = typeLabel.get(); label && chrome.typeText) label->setText(*chrome.typeText);
    if (auto* title = titleLabel.get()) title->setText(pagerTitle(std::size_t(indexp->item), fetchResult->count()));
}

// ---- list

int VelmoraLiteDetail::numberOfItemsIn(ui::CollectionView&, int) { return fetchResult ? int(fetchResult->count()) : 0; }

std::shared_ptr<ui::CollectionViewCell> VelmoraLiteDetail::cellForItemAt(ui::CollectionView& view, ui::IndexPath indexPath) {
    auto cell = view.dequeueReusableCell<PhotosCell>(PhotosCell::nibName, indexPath);
    if (!cell) return std::make_shared<ui::CollectionViewCell>();
    auto item = fetchResult ? fetchResult->object(std::size_t(std::max(0, indexPath.item))) : nullptr;
    if (!item) return cell;
    bool live = item->hasSubtype(photos::media_subtype::photoLive);
    // Off the phone a Live Photo page shows its still where other pages do.
    const bool phone = ui::Device::current().userInterfaceIdiom() == foundation::UserInterfaceIdiom::phone;
    const bool livePlayback = live && phone;
    // While the list moves the bars follow the page coming in, until the
    // centred item's come back when it rests. At rest they stay the
    // centred item's: a turn lays out a sliver of the neighbour's page
    // beside it, and nothing would put them back.
    const bool moving = view.isDragging() || view.isDecelerating() || view.isAnimating();
    if (moving) showButtons(pagerButtonsForPage(*item));
    if (auto* still = cell->filteredImageView.get()) still->setHidden(livePlayback);
    if (auto* preview = cell->livePreview.get()) preview->setHidden(!livePlayback);
    if (moving && !item->uniformTypeIdentifier.empty()) showFavourite(item->isFavorite);
    cell->representedAssetIdentifier = item->localIdentifier;
    if (auto* play = cell->playButton.get()) {
        // A video's page has a play button below its middle: a slow-motion
        // clip plays slowed by its frame rate, under the slow-motion icon;
        // any other video plays as recorded, under the play icon.
        const bool video = item->mediaType == photos::MediaType::video;
        play->setHidden(!video);
        play->setImage(ui::Image::named(playsSlowed(*item) ? "slowMotionModeOn" : "playIcon"), ui::ControlStates::normal);
        play->setBackgroundColor(ui::Color::gray(0, 0.45));
        play->layer().setCornerRadius(play->bounds().width() / 2);
        cell->placePlayButton();
        play->removeTarget(this);
        play->addTarget(this, "playButtonTapped", ui::ControlEvent::touchUpInside);
        ui::setAccessibilityIdentifier(*play, "playButton");
    }

    std::string identifier = item->localIdentifier;
    ui::Weak<PhotosCell> weakCell(cell.get());
    if (livePlayback) {
        // The pager's caching manager loads the Live Photo; it plays once.
        auto manager = imageManager;
        dispatch::Queue::main().async([manager, item, weakCell, identifier] {
            manager->requestLivePhoto(
                item, photos::kMaximumSize, photos::ContentMode::aspectFit, {},
                [weakCell, identifier](std::optional<photos::LivePhoto> livePhoto, const photos::RequestInfo&) {
                    auto* c = weakCell.get();
                    if (!c || !livePhoto) return;
                    auto* preview = c->livePreview.get();
                    if (!preview) return;
                    if (auto* container = c->livePreviewContainer.get()) preview->setFrame(container->frame());
                    if (c->representedAssetIdentifier != identifier) return;
                    preview->setLivePhoto(std::move(livePhoto));
                    preview->startPlayback(media::LivePhotoPlaybackStyle::full);
                    c->layoutIfNeeded();
                });
        });
        return cell;
    }
    // The picture at the largest size the library offers, from a fresh manager.
    photos::ImageRequestOptions options;
    options.networkAccessAllowed = true;
    options.progressHandler = [](double progress) {
        foundation::debug("Asset download progress is at " + std::to_string(progress));
    };
    auto handler = [weakCell, identifier](std::optional<imageio::Image> image, const photos::RequestInfo& info) {
        if (info.inCloud) foundation::debug("loading");
        auto* c = weakCell.get();
        // A late result for an item the cell no longer shows is dropped.
        if (!c || c->representedAssetIdentifier != identifier || !image) return;
        if (auto* v = c->filteredImageView.get()) v->setImage(ui::Image(std::move(*image)));
    };
    photos::ImageManager fresh(library_);
    fresh.requestImage(item, photos::kMaximumSize, photos::ContentMode::aspectFill, options, handler);
    return cell;
}

std::optional<ui::Size> VelmoraLiteDetail::sizeForItemAt(ui::CollectionView& view, ui::CollectionViewLayout&, ui::IndexPath) {
    return view.frame().size;
}

std::optional<double> VelmoraLiteDetail::minimumInteritemSpacingForSectionAt(ui::CollectionView&, ui::CollectionViewLayout&,
                                                                            int) {
    return 0;
}

std::optional<double> VelmoraLiteDetail::minimumLineSpacingForSectionAt(ui::CollectionView&, ui::CollectionViewLayout&, int) {
    return 0;
}

std::optional<ui::Size> VelmoraLiteDetail::referenceSizeForHeaderInSection(ui::CollectionView&, ui::CollectionViewLayout&,
                                                                          int) {
    return ui::Size{0, 0};
}

void VelmoraLiteDetail::scrollViewDidEndDecelerating(ui::ScrollView&) { updateForCentredItem(); }

void VelmoraLiteDetail::scrollViewDidScroll(ui::ScrollView&) {
    // The bars follow the page shown as soon as another one is in the
    // middle, not only once the list has come to rest.
    // Only the user's own paging: a library change moves the list itself.
    auto* list = detailList.get();
    if (!list || list->isHidden() || !(list->isDragging() || list->isDecelerating())) return;
    if (auto centred = centredIndexPath(); centred && centred != indexp) updateForCentredItem();
}

void VelmoraLiteDetail::applyLibraryChange(const photos::FetchResultChangeDetails<photos::Asset>& details, bool stale) {
    fetchResult = details.fetchResultAfterChanges;
    watch_->setFetchResult(fetchResult);
    if (auto* list = detailList.get()) applyChangeDetails(*list, details, stale);
    imageManager->stopCachingImagesForAllAssets();
    // Back on the item the user was on, wherever the change put it; when it
    // is gone, on the one now at its place.
    if (auto index = fetchResult->indexOf(centredIdentifier_)) indexp = ui::IndexPath{0, int(*index)};
    else if (indexp && fetchResult->count() > 0)
        indexp = ui::IndexPath{0, std::min(indexp->item, int(fetchResult->count()) - 1)};
    auto* list = detailList.get();
    // Whatever shows over the pager (an editor, Info, the share sheet, the
    // player), it stays on the item: a sheet's close brings no appearance
    // that would scroll it back.
    if (!list || !indexp || list->isHidden()) return;
    list->layoutIfNeeded();
    if (auto attributes = list->layoutAttributesForItemAt(*indexp)) list->scrollRectToVisible(attributes->frame, false);
    updateForCentredItem();
}

}  // namespace quorin

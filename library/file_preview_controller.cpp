/*
 * Shows one file of a data source at a time, full screen, and plays it in place when it is a movie
 * or a sound. A change of item, by reload, index or swipe, ends in showCurrentItem, which drops
 * the old player, works out the kind of the new file and sets up the picture, buttons and time
 * line from it. The player exists only from the first play() until the end, a stop or another
 * item. Work reported for files is kept by path, apart from the index, so it reappears whenever
 * its file is shown. Subviews exist only once the view has loaded, so earlier calls just store
 * their state.
 */
#include "library/file_preview_controller.h"

#include <algorithm>

#include "app/core/localization_tool.h"
#include "platform/dispatch/queue.h"
#include "platform/foundation/console.h"
#include "platform/foundation/duration_text.h"
#include "platform/imageio/image_source.h"
#include "platform/imageio/pixel_conversion.h"
#include "platform/media/asset.h"
#include "platform/media/image_generator.h"
#include "platform/ui/accessibility.h"
#include "platform/ui/gesture_recognizer.h"
#include "platform/ui/text.h"
#include "platform/ui/image.h"

namespace quorin {

namespace {

constexpr double playSide = 80;
constexpr double barButtonSide = 44;

// A picture first: the movie reader takes a still for a movie of one frame.
FilePreviewController::ItemKind kindOf(const std::filesystem::path& file, const media::Asset& asset) {
    if (auto source = imageio::ImageSource::createFromFile(file); source && source->pixelSize())
        return FilePreviewController::ItemKind::photo;
    // Video is asked for before audio because a movie usually has a sound track too and would
    // otherwise count as a sound.
    if (asset.firstTrack(pix::MediaType::video)) return FilePreviewController::ItemKind::movie;
    if (asset.firstTrack(pix::MediaType::audio)) return FilePreviewController::ItemKind::sound;
    return FilePreviewController::ItemKind::other;
}

// The still under a movie before it plays. Empty when the frame cannot be read or converted, which
// leaves the picture blank but the movie playable.
std::optional<ui::Image> firstFrame(const media::AssetRef& asset) {
    auto generator = media::AssetImageGenerator::make(asset);
    // Cameras often store pictures unrotated with a transform beside them; without this a portrait
    // movie's still could lie on its side.
    generator->appliesPreferredTrackTransform = true;
    auto frame = generator->copyImage(pix::MediaTime::zero());
    if (!frame || !*frame) return std::nullopt;
    auto pixels = imageio::imageFromPixelBuffer(**frame);
    if (!pixels) return std::nullopt;
    return ui::Image(std::move(*pixels));
}

}  // namespace

FilePreviewController::FilePreviewController(std::string className) : ui::ViewController(std::move(className)) {}

// Also runs when the view never loaded; stopPlaying checks the player and the layer for null.
FilePreviewController::~FilePreviewController() { stopPlaying(); }

void FilePreviewController::setPreviewDataSource(ui::Weak<PreviewItemDataSource> source) {
    dataSource = source;
    reloadData();
}

// Only the lower end is clamped, since count_ dates from the last reload and the source may have
// grown. An index past count_ shows an empty item until reloadData pulls it in, so callers reload
// after setting it, as FileRecovery does.
void FilePreviewController::setCurrentPreviewItemIndex(int index) {
    currentIndex_ = std::max(0, index);
    if (isViewLoaded()) showCurrentItem();
}

// Empty when the source is gone or the index lies past the last count. The source is asked afresh
// each time, so its list and count_ must agree: reload after every change to the list.
PreviewItem FilePreviewController::currentPreviewItem() const {
    auto* source = dataSource.get();
    if (!source || currentIndex_ >= count_) return {};
    return {source->previewItemAtIndex(currentIndex_)};
}

void FilePreviewController::reloadData() {
    auto* source = dataSource.get();
    count_ = source ? std::max(0, source->numberOfPreviewItems()) : 0;
    // Keeps a valid index when the list shrinks: with index 3 of four items and one deleted,
    // count_ is 3 and the index becomes 2. An empty list gives 0.
    currentIndex_ = count_ == 0 ? 0 : std::min(currentIndex_, count_ - 1);
    if (isViewLoaded()) showCurrentItem();
}

// The button is held weakly here; rightItems_ is what keeps it alive, and one since released is
// skipped.
void FilePreviewController::showOnlyForMoviesAndPhotos(const std::shared_ptr<ui::Button>& item,
                                                       std::function<bool(int)> offered) {
    savableItems_.push_back({item, std::move(offered)});
    showSavableItems();
}

// Uses kind_, currentIndex_ and working_ as they stand, so all three must be up to date before the
// call. An empty `offered` sets no further condition.
void FilePreviewController::showSavableItems() {
    for (auto& held : savableItems_)
        if (auto item = held.button.lock())
            item->setHidden((kind_ != ItemKind::movie && kind_ != ItemKind::photo) ||
                            (held.offered && !held.offered(currentIndex_)));
    // A file at work (a save under way) takes no other action, a delete least of all.
    for (auto& item : rightItems_) {
        item->setEnabled(!working_);
        item->setAlpha(working_ ? 0.4 : 1);  // dimmed while it takes no taps
    }
}

// Paths are compared as they are, so the call that ends the work must pass the same path as the
// one that began it. Work on a file not shown is only noted, and appears when the user pages to
// it.
void FilePreviewController::showWork(const std::filesystem::path& file, const std::optional<std::string>& what) {
    if (what) work_[file] = *what;
    else work_.erase(file);
    if (isViewLoaded()) showCurrentWork();
}

void FilePreviewController::showCurrentWork() {
    const auto url = currentPreviewItem().previewItemURL();
    // An empty item counts as no work, so an emptied list also stops the spinner and enables the
    // buttons again.
    const auto work = url ? work_.find(*url) : work_.end();
    working_ = work != work_.end();
    workLabel_->setText(working_ ? work->second : "");
    workLabel_->setHidden(!working_);
    if (working_) {
        spinner_->startAnimating();
    } else {
        spinner_->stopAnimating();
    }
    showSavableItems();
    // The spinner's place depends on the width of the text just set.
    view().setNeedsLayout();
}

// The comma loads the view before the pointer is followed, because viewDidLoad makes the subviews.
// The accessors further down do the same.
ui::Label& FilePreviewController::workLabel() { return (loadViewIfNeeded(), *workLabel_); }

// The first button stands outermost at the right. Before the view loads the buttons are only
// stored, and viewDidLoad adds them.
void FilePreviewController::setRightBarButtonItems(std::vector<std::shared_ptr<ui::Button>> items) {
    for (auto& old : rightItems_) old->removeFromSuperview();
    rightItems_ = std::move(items);
    if (!isViewLoaded()) return;
    for (auto& item : rightItems_) {
        item->setTintColor(barTint());
        topBar_->addSubview(item);
    }
    layOutBar();
}

ui::View& FilePreviewController::topBar() { return (loadViewIfNeeded(), *topBar_); }
ui::Button& FilePreviewController::doneButton() { return (loadViewIfNeeded(), *done_); }
ui::ImageView& FilePreviewController::previewImageView() { return (loadViewIfNeeded(), *picture_); }
ui::Label& FilePreviewController::titleLabel() { return (loadViewIfNeeded(), *title_); }
ui::Button& FilePreviewController::playButton() { return (loadViewIfNeeded(), *play_); }
ui::ProgressView& FilePreviewController::progressView() { return (loadViewIfNeeded(), *progress_); }
ui::Label& FilePreviewController::timeLabel() { return (loadViewIfNeeded(), *time_); }
PlayerLayer& FilePreviewController::playerLayer() { return (loadViewIfNeeded(), *playerLayer_); }

void FilePreviewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    auto& root = view();
    root.setBackgroundColor(ui::Color::black());

    picture_ = ui::make<ui::ImageView>(root.bounds());
    picture_->setContentMode(ui::ContentMode::scaleAspectFit);
    picture_->setAutoresizingMask(ui::Autoresizing::flexibleWidth | ui::Autoresizing::flexibleHeight);
    playerLayer_ = std::make_shared<PlayerLayer>();
    // A sublayer of the picture, so a movie plays over its own first frame and is laid out in the
    // picture's bounds.
    picture_->layer().addSublayer(playerLayer_);
    root.addSubview(picture_);

    topBar_ = ui::make<ui::View>(ui::Rect{});
    topBar_->setBackgroundColor(ui::Color::gray(0.12, 0.92));
    done_ = ui::make<ui::Button>(ui::Rect{}, ui::ButtonType::system);
    done_->setTitle(LocalizationTool::shared().lookupLocalizedString("closeButton"), ui::ControlStates::normal);
    // barTint is virtual, which works here because the view loads after construction; in the
    // constructor a subclass's colour would not be used yet.
    done_->setTitleColor(barTint(), ui::ControlStates::normal);
    done_->titleLabel().setFont(ui::Font::boldSystem(17));
    // Held weakly: the controller owns the button, so a strong reference in its action would keep
    // both alive for good.
    done_->addAction(ui::ControlEvent::touchUpInside, [weak = ui::Weak<FilePreviewController>(this)](ui::Control&) {
        if (auto* self = weak.get()) self->done();
    });
    title_ = ui::make<ui::Label>(ui::Rect{});
    title_->setTextColor(barTint());
    title_->setFont(ui::Font::boldSystem(17));
    title_->setTextAlignment(ui::TextAlignment::center);
    topBar_->addSubview(done_);
    topBar_->addSubview(title_);
    // Buttons handed over before the view loaded, as makeTrashPreview does.
    for (auto& item : rightItems_) {
        item->setTintColor(barTint());
        topBar_->addSubview(item);
    }
    root.addSubview(topBar_);

    play_ = ui::make<ui::Button>(ui::Rect{0, 0, playSide, playSide});
    play_->setImage(ui::Image::named("playIcon"), ui::ControlStates::normal);
    play_->setBackgroundColor(ui::Color::gray(0, 0.45));
    // Half the side as the radius turns the square into a circle.
    play_->layer().setCornerRadius(playSide / 2);
    play_->addAction(ui::ControlEvent::touchUpInside, [weak = ui::Weak<FilePreviewController>(this)](ui::Control&) {
        if (auto* self = weak.get()) self->play();
    });
    root.addSubview(play_);
    progress_ = ui::make<ui::ProgressView>(ui::Rect{});
    progress_->setTrackTintColor(ui::Color::gray(0.3));
    progress_->setProgressTintColor(barTint());
    root.addSubview(progress_);
    time_ = ui::make<ui::Label>(ui::Rect{});
    time_->setTextColor(ui::Color::gray(0.85));
    time_->setFont(ui::Font::system(13));
    time_->setTextAlignment(ui::TextAlignment::center);
    root.addSubview(time_);
    spinner_ = ui::make<ui::ActivityIndicatorView>(ui::ActivityIndicatorStyle::medium);
    spinner_->color = barTint();
    workLabel_ = ui::make<ui::Label>(ui::Rect{});
    workLabel_->setTextColor(barTint());
    workLabel_->setFont(ui::Font::system(15));
    workLabel_->setBackgroundColor(ui::Color::gray(0.12, 0.92));
    workLabel_->setTextAlignment(ui::TextAlignment::center);
    workLabel_->setHidden(true);
    root.addSubview(workLabel_);
    // Added after the strip, whose background would otherwise cover it.
    root.addSubview(spinner_);
    // Scripts and assistive tools find the two by these names.
    ui::setAccessibilityIdentifier(*done_, "doneButton");
    ui::setAccessibilityIdentifier(*play_, "playButton");

    // Paging between the items, as a finger flicks the picture aside.
    for (const auto& [direction, step] : {std::pair{ui::SwipeDirection::left, 1}, std::pair{ui::SwipeDirection::right, -1}}) {
        auto swipe = std::make_shared<ui::SwipeGestureRecognizer>();
        swipe->direction = direction;
        swipe->addAction([weak = ui::Weak<FilePreviewController>(this), step](ui::GestureRecognizer&) {
            if (auto* self = weak.get()) self->moveBy(step);
        });
        root.addGestureRecognizer(swipe);
    }
}

// Files may have come or gone while the screen was away. The reload also stops a player and puts
// the item back to its start.
void FilePreviewController::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    reloadData();
}

void FilePreviewController::viewDidLayoutSubviews() {
    ui::ViewController::viewDidLayoutSubviews();
    // Comes first, as the picture and the work strip start at the bar's lower edge.
    layOutBar();
    const ui::Rect b = view().bounds();
    const double top = topBar_->frame().maxY();
    picture_->setFrame({0, top, b.width(), b.height() - top});
    playerLayer_->setFrame(picture_->bounds());
    play_->setCenter({b.midX(), b.midY()});
    // With a height of 800 and a bottom inset of 34 this is 766: the progress bar lies at 718 and
    // the time just below it, from 726 to 746.
    const double bottom = b.height() - view().safeAreaInsets().bottom;
    progress_->setFrame({24, bottom - 48, std::max(0.0, b.width() - 48), ui::ProgressView::defaultHeight});
    time_->setFrame({24, bottom - 40, std::max(0.0, b.width() - 48), 20});
    // The work under way: a strip under the bar, its spinner before the text.
    workLabel_->setFrame({0, top, b.width(), 36});
    const double textWidth = workLabel_->intrinsicContentSize().width;
    // The spinner's centre is 18 left of the centred text: at width 390 and text width 120 the
    // text starts at 135 and the spinner sits at 117. Long text stops it at 16, so it stays on
    // screen.
    spinner_->setCenter({std::max(16.0, (b.width() - textWidth) / 2 - 18), top + 18});
}

void FilePreviewController::layOutBar() {
    if (!topBar_) return;
    const ui::Rect b = view().bounds();
    const double safeTop = view().safeAreaInsets().top;
    topBar_->setFrame({0, 0, b.width(), safeTop + barHeight});
    // As wide as its title in the user's language ("Schließen" is wider than "Close").
    const double doneWidth = std::max(64.0, done_->intrinsicContentSize().width + 8);
    done_->setFrame({8, safeTop, doneWidth, barHeight});
    // Slots are dealt from the right edge inwards: at width 390 the first button starts at 338,
    // the second at 294. A hidden button keeps its slot, so the others do not jump.
    double x = b.width() - 8;
    for (auto it = rightItems_.begin(); it != rightItems_.end(); ++it) {
        x -= barButtonSide;
        (*it)->setFrame({x, safeTop, barButtonSide, barHeight});
    }
    // The title gets what is left between the close button and the innermost slot, and zero width
    // when they meet.
    const double titleLeft = 16 + doneWidth;
    title_->setFrame({titleLeft, safeTop, std::max(0.0, x - 8 - titleLeft), barHeight});
}

// Rebuilds everything that depends on the item, starting from a blank state so nothing of the
// former one remains. A file of kind `other` is tried as a picture too; if none can be made, only
// its name shows.
void FilePreviewController::showCurrentItem() {
    // Must come before the new item is set up: play() resumes an existing player, which would
    // still hold the former file.
    stopPlaying();
    const auto url = currentPreviewItem().previewItemURL();
    title_->setText(url ? url->filename().string() : "");
    picture_->setImage(std::nullopt);
    kind_ = ItemKind::none;
    if (url) {
        auto asset = media::Asset::make(*url);
        kind_ = kindOf(*url, *asset);
        if (kind_ == ItemKind::movie) picture_->setImage(firstFrame(asset));
        if (kind_ == ItemKind::sound) picture_->setImage(ui::Image::named("audioThumbnail"));
        // A kept photo shows as itself.
        if (kind_ == ItemKind::photo || kind_ == ItemKind::other)
            if (auto source = imageio::ImageSource::createFromFile(*url))
                if (auto picture = source->createThumbnail(2048, true)) picture_->setImage(ui::Image(std::move(*picture)));
    }
    const bool playable = kind_ == ItemKind::movie || kind_ == ItemKind::sound;
    // After kind_ is settled, since this also decides which of the owner's buttons show.
    showCurrentWork();
    play_->setHidden(!playable);
    showPlayIcon(false);
    progress_->setHidden(!playable);
    progress_->setProgress(0);
    time_->setHidden(!playable);
    time_->setText("");
}

void FilePreviewController::showPlayIcon(bool playing) {
    play_->setImage(ui::Image::named(playing ? "pause.fill" : "playIcon"), ui::ControlStates::normal);
}

// Three cases: a playing item pauses, a paused one goes on with the same player, and without a
// player a new one starts at the beginning. The hidden button marks an item that cannot play.
void FilePreviewController::play() {
    const auto url = currentPreviewItem().previewItemURL();
    if (!url || play_->isHidden()) return;
    // The same button pauses what plays, and a paused item plays on.
    if (player_ && player_->rate() != 0) {
        player_->pause();
        showPlayIcon(false);
        return;
    }
    if (!player_) {
        player_ = media::Player::make(media::PlayerItem::make(media::Asset::make(*url)));
        // A sound leaves the layer empty, so its thumbnail stays visible.
        if (kind_ == ItemKind::movie) playerLayer_->setPlayer(player_);
        // Ticks ten times a second on the main queue, where the views may be changed. The token
        // must be kept, as it is what stopPlaying drops to end the ticks.
        timeObserver_ = player_->addPeriodicTimeObserver(media::MediaTime::make(1, 10), dispatch::Queue::main(),
                                                         [weak = ui::Weak<FilePreviewController>(this)](const media::MediaTime&) {
                                                             if (auto* self = weak.get()) self->showPlayback();
                                                         });
    }
    player_->play();
    showPlayIcon(true);
    // Shows the times at once instead of at the first tick.
    showPlayback();
}

void FilePreviewController::showPlayback() {
    if (!player_) return;
    auto item = player_->currentItem();
    const double length = item ? item->duration().seconds() : 0;
    // The clock can run slightly past the end: 2.03 of 2.0 seconds becomes 2.0, which then counts
    // as ended. A length of 0, not known yet perhaps, gives 0 progress and never ends.
    const double played = std::clamp(player_->currentTime().seconds(), 0.0, std::max(0.0, length));
    const bool ended = length > 0 && played >= length;
    progress_->setProgress(length > 0 ? float(played / length) : 0);
    time_->setText(foundation::positionalDurationText(played) + " / " + foundation::positionalDurationText(length));
    if (!ended) return;
    // The end: the next tap plays from the start.
    showPlayIcon(false);
    timeObserver_ = {};
    player_->pause();
    // With no player left, play() makes a new one; emptying the layer brings the first frame back.
    player_.reset();
    playerLayer_->setPlayer(nullptr);
}

// Does not wrap round: at index 2 of three items a step of 1 is ignored. A step of 0 is ignored
// too, so it does not interrupt playback.
void FilePreviewController::moveBy(int step) {
    const int index = currentIndex_ + step;
    if (index < 0 || index >= count_ || index == currentIndex_) return;
    currentIndex_ = index;
    if (isViewLoaded()) showCurrentItem();
}

// Safe to repeat and before the view loads. The observer goes first, so no tick follows for an
// item being left.
void FilePreviewController::stopPlaying() {
    timeObserver_ = {};
    if (player_) player_->pause();
    player_.reset();
    if (playerLayer_) playerLayer_->setPlayer(nullptr);
}

// Stops first, so no sound goes on during the closing animation; when not presented, that is all
// it does.
void FilePreviewController::done() {
    stopPlaying();
    if (presentingViewController()) dismiss(true);
}

// Needs a loaded view, which toggleBars ensures by asking topBar() first. The hook runs only on a
// real change, and before the bar has changed.
void FilePreviewController::setBarHidden(bool hidden) {
    if (topBar_->isHidden() == hidden) return;
    barHiddenChanged(hidden);
    topBar_->setHidden(hidden);
}

void QLSPreviewController::viewDidLoad() {
    FilePreviewController::viewDidLoad();
    // A tap on the picture hides or shows the bars.
    auto tap = std::make_shared<ui::TapGestureRecognizer>();
    tap->addAction([weak = ui::Weak<QLSPreviewController>(this)](ui::GestureRecognizer&) {
        if (auto* self = weak.get()) self->toggleBars();
    });
    // Image views in UIKit's style ignore touches unless told otherwise, and the tap would never
    // arrive.
    previewImageView().setUserInteractionEnabled(true);
    previewImageView().addGestureRecognizer(tap);
}

void QLSPreviewController::toggleBars() { setBarHidden(!topBar().isHidden()); }

void QLSPreviewController::barHiddenChanged(bool hidden) {
    foundation::debug(std::string("isToolBarHidden : ") + (hidden ? "true" : "false"));
}

// The returned preview counts the source's items at once, so the list should be filled first and
// reloaded after later changes.
std::shared_ptr<QLSPreviewController> makeTrashPreview(ui::Responder& owner, PreviewItemDataSource& source,
                                                       const char* saveAction, std::function<bool(int)> savable) {
    auto preview = std::make_shared<QLSPreviewController>();
    preview->setPreviewDataSource(&source);
    auto button = [&owner](const char* icon, const char* action) {
        auto made = ui::make<ui::Button>(ui::Rect{});
        made->setImage(ui::Image::named(icon), ui::ControlStates::normal);
        made->addTarget(&owner, action, ui::ControlEvent::touchUpInside);
        return made;
    };
    auto trash = button("trashIcon", "deleteTapped:");
    if (!saveAction) {
        preview->setRightBarButtonItems({trash});
        return preview;
    }
    auto save = button("saveIcon", saveAction);
    ui::setAccessibilityIdentifier(*save, "saveButton");
    // Trash comes first and so stays at the right edge, whether or not save is shown. This also
    // gives save the owner that the next call, holding it weakly, relies on.
    preview->setRightBarButtonItems({trash, save});
    // Hides save for now, as no item has been shown and the kind is still `none`.
    preview->showOnlyForMoviesAndPhotos(save, std::move(savable));
    return preview;
}

}  // namespace quorin

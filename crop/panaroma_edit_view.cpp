/*
 * Turns collected frames, or one ready picture, into a cropped panorama and hands the results to a
 * batch of saves. On appearing, the screen either shows its picture at once or stitches the frames
 * on a background queue and takes the result back on the main queue, where the crop frame is built
 * and the picture fitted under it. Confirming measures how the picture lies under the frame, crops
 * that band, cuts it in thirds and queues the pictures. A work entry covers the frames, then the
 * stitched panorama, until a confirm, a retake or a quit closes it. Views and the members that
 * describe the work are touched on the main queue alone.
 */
#include "crop/panaroma_edit_view.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <string>
#include <utility>

#include "app/core/error_catalogue.h"
#include "app/core/localization_tool.h"
#include "app/core/main_settings.h"
#include "app/core/refused_result_keeper.h"
#include "app/core/view_helpers.h"
#include "crop/cv_wrapper.h"
#include "crop/image_cropping.h"
#include "crop/panorama_saves.h"
#include "platform/dispatch/clock.h"
#include "platform/foundation/console.h"
#include "platform/ui/controller_registry.h"

namespace quorin {

namespace {

std::string pointText(ui::Point p) { return "(" + cropNumberText(p.x) + ", " + cropNumberText(p.y) + ")"; }

std::string rectText(const ui::Rect& r) {
    return "(" + cropNumberText(r.x()) + ", " + cropNumberText(r.y()) + ", " + cropNumberText(r.width()) + ", " +
           cropNumberText(r.height()) + ")";
}

// A NaN side fails the comparison too, so a size that passes can be divided by.
bool hasArea(ui::Size size) { return size.width > 0 && size.height > 0; }

}  // namespace

// Registering the nib here lets the screen load its layout when it is constructed directly, not
// through the controller registry. The two action names must stay the same as those the nib gives
// its buttons.
PanaromaEditView::PanaromaEditView() : ui::ViewController("PanaromaEditView", "PanaromaEditView") {
    registerPanaromaEditViewNib();
    modalPresentationStyle = ui::ModalPresentationStyle::fullScreen;
    defineAction("reTakeAction:", [this](ui::Object*) { reTakeAction(); });
    defineAction("scropAndFinish:", [this](ui::Object*) { scropAndFinish(); });
}

// The timer repeats until it is invalidated, so it is stopped here and not left to find the screen
// gone at its next tick.
PanaromaEditView::~PanaromaEditView() { stopCountdown(); }

dispatch::Queue& PanaromaEditView::panoramaQueue() {
    static dispatch::Queue queue("panorama queue");
    return queue;
}

// Passing null just forgets the scroll view. The lower zoom limit of 0 holds until showImage
// raises it to minimumZoom once there is a picture to zoom.
void PanaromaEditView::setScrollView(ui::ScrollView* scrollView) {
    scrollView_ = scrollView;
    if (!scrollView) return;
    scrollView->setDelegate(this);
    scrollView->setMinimumZoomScale(0);
    scrollView->setMaximumZoomScale(maximumZoom);
}

void PanaromaEditView::viewDidLoad() {
    if (auto* button = loaderExitAndRetakeButton.get()) button->setAlpha(0);
}

// A picture that is only to be cropped needs no countdown, loader or work entry, so that branch
// returns before any of them is set up.
void PanaromaEditView::viewDidAppear(bool animated) {
    ui::ViewController::viewDidAppear(animated);
    ui::Weak<PanaromaEditView> self(this);
    if (isJustCrop) {
        dispatch::Queue::main().async([self] {
            if (auto* screen = self.get()) screen->showImageForCropping();
        });
        return;
    }
    // A second appearance would otherwise leave the earlier timer running beside the new one, and
    // the count would drop by two each second.
    stopCountdown();
    selfTimer = dispatch::Timer::scheduled(1.0, true, [self](dispatch::Timer& timer) {
        if (auto* screen = self.get()) return screen->updateSelfTimer();
        timer.invalidate();
    });
    if (auto* loader = loaderView.get()) loader->setHidden(false);
    if (auto* button = loaderExitAndRetakeButton.get()) button->setAlpha(0);
    openWork();
    stitchCollectedFrames();
}

// Called by the presenter and again from viewDidAppear; the check on work_ makes the second call
// do nothing, so the frames are entered once. panaromaImages must be filled before the first call,
// because the entry's text takes its count from it.
void PanaromaEditView::openWork() {
    if (work_ || isJustCrop) return;
    // The entry holds the screen weakly: the screen's ticket closes it when
    // the screen goes.
    ui::Weak<PanaromaEditView> self(this);
    const auto keep = [self] {
        auto* screen = self.get();
        // A screen that is gone has no pictures left to keep, which counts as success.
        if (!screen) return true;
        const bool kept = screen->keepForQuit();
        // The entry is closed even when something could not be kept; the result still tells the
        // ledger so.
        screen->closeWork();
        return kept;
    };
    // A stitch is not worth holding the quit for: what it works on is kept at once.
    work_ = WorkLedger::shared().open(WorkEntry{
        .kind = WorkKind::panorama,
        .key = {},
        .holds = "the panorama's " + std::to_string(panaromaImages.size()) + " frames",
        .finish = [keep] { keep(); },
        .keep = keep,
    });
}

// work_ is emptied before close() runs, so a repeated or nested call finds nothing to close.
void PanaromaEditView::closeWork() {
    if (auto work = std::exchange(work_, nullptr)) work->close();
}

// Without an open entry there is nothing to keep: the pictures have gone to their saves or were
// given up by a retake. Otherwise the stitched panorama stands in for the frames as soon as there
// is one, and the frames are used while the stitch runs or after it failed.
bool PanaromaEditView::keepForQuit() {
    if (!work_) return true;
    std::vector<imageio::Image> pictures;
    if (imageToCrop) pictures.push_back(*imageToCrop);
    else pictures = panaromaImages;
    const bool all = keepPanoramaPictures(pictures);
    foundation::print(std::string("Quitting before the panorama was confirmed: ") +
                      (imageToCrop ? "the stitched panorama" : std::to_string(pictures.size()) + " frames") +
                      (all ? " kept" : " not all kept"));
    return all;
}

// The label starts at 30 and the first tick shows 29; the thirtieth brings it to 0 and stops the
// timer. Reaching 0 does nothing else: the stitch goes on and the screen stays open.
void PanaromaEditView::updateSelfTimer() {
    selfTimerTime -= 1;
    if (auto* label = countdownText.get()) label->setText(std::to_string(static_cast<int>(selfTimerTime)));
    if (selfTimerTime <= 0) stopCountdown();
}

void PanaromaEditView::stopCountdown() {
    if (selfTimer) selfTimer->invalidate();
    selfTimer.reset();
}

// The entry is closed without keeping anything, since a retake gives the frames up. A stitch
// already queued is not cancelled; its result is dropped if the screen is gone by then.
void PanaromaEditView::reTakeAction() {
    stopCountdown();
    closeWork();
    dismiss(true);
}

void PanaromaEditView::stitchCollectedFrames() {
    // The frames are copied now; the stitch itself never touches the screen.
    ui::Weak<PanaromaEditView> self(this);
    // The stitch starts a second later on the serial queue, after any stitch queued before it. Its
    // result returns through the main queue because handling it changes views, and the weak
    // reference is read only there.
    panoramaQueue().asyncAfter(1.0, [self, frames = panaromaImages] {
        auto panorama = CVWrapper::processWithArray(frames);
        dispatch::Queue::main().async([self, panorama = std::move(panorama)] {
            if (auto* screen = self.get()) screen->handleStitchResult(panorama);
        });
    });
}

// With no panorama the loader stays up with the error text and the exit button becomes visible.
// imageToCrop stays empty and the work entry stays open, so a quit from that state still keeps the
// frames.
void PanaromaEditView::handleStitchResult(const std::optional<imageio::Image>& panorama) {
    if (!panorama) {
        auto error = makeError(QuorinErrorType::panoramaonlyworksinLandscape);
        if (auto* loader = loaderView.get()) loader->setHidden(false);
        if (auto* button = loaderExitAndRetakeButton.get()) button->setAlpha(1);
        if (auto* label = loadertext.get()) label->setText(error.message().value_or("Unknown Error."));
        return;
    }
    if (auto* loader = loaderView.get()) loader->setHidden(true);
    if (auto* button = loaderExitAndRetakeButton.get()) button->setAlpha(0);
    // From here keepForQuit keeps this picture instead of the frames, so the entry's text is
    // changed along with it.
    imageToCrop = panorama;
    if (work_) work_->setHolds("the stitched panorama, not yet confirmed");
    buildCropFrame();
    ui::Weak<PanaromaEditView> self(this);
    dispatch::Queue::main().async([self] {
        if (auto* screen = self.get()) screen->showStitchedImage();
    });
}

void PanaromaEditView::showImageForCropping() {
    if (auto* loader = loaderView.get()) loader->setHidden(true);
    buildCropFrame();
    showImage();
}

// Lays a frame three times as wide as high across the container, centred vertically. In a
// container of 390 by 600, side is 130, the frame starts at y = 300 - 65 = 235, and the cells
// start at x = 0, 130 and 260. An earlier frame is removed first, so calling this again leaves a
// single frame.
void PanaromaEditView::buildCropFrame() {
    auto* container = finalEditView.get();
    if (!container) return;
    if (cropView) cropView->removeFromSuperview();
    const double W = container->frame().width(), H = container->frame().height(), side = W / 3;
    cropView = ui::make<ui::ImageView>(ui::Rect{0, H / 2 - W / 6, W, side});
    cropView->layer().setBorderWidth(1);
    cropView->layer().setBorderColor(ui::Color::white());
    cropView->setBackgroundColor(ui::Color::clear());
    cropView->setUserInteractionEnabled(false);
    std::shared_ptr<ui::View>* cells[] = {&cropViewIn1, &cropViewIn2, &cropViewIn3};
    for (int i = 0; i < 3; ++i) {
        auto cell = ui::make<ui::View>(ui::Rect{i * side, 0, side, side});
        cell->layer().setBorderWidth(1);
        cell->layer().setBorderColor(ui::Color::black());
        cell->setBackgroundColor(ui::Color::clear());
        cell->setAlpha(1);
        cropView->addSubview(cell);
        *cells[i] = std::move(cell);
    }
    container->addSubview(cropView);
}

// Each call builds a new image view and removes the old one, so no earlier zoom or position
// carries over. The view is added before the zoom is set because viewForZooming hands this same
// view to the scroll view.
void PanaromaEditView::showImage() {
    auto* scroll = scrollView();
    if (!scroll || !imageToCrop) return;
    scroll->setHidden(false);
    if (auto* container = finalEditView.get()) container->setHidden(false);
    if (filteredImageView) filteredImageView->removeFromSuperview();
    filteredImageView = ui::make<ui::ImageView>(ui::Rect{});
    filteredImageView->setImage(ui::Image(*imageToCrop));
    filteredImageView->setBackgroundColor(ui::Color::redColor());
    fitImageView(ui::ContentMode::scaleToFill);
    scroll->addSubview(filteredImageView);
    scroll->setMinimumZoomScale(minimumZoom);
    scroll->setZoomScale(1);
    scroll->setMaximumZoomScale(maximumZoom);
    // Setting the zoom lays the view out at the content's origin even when
    // the zoom does not change, and then no zoom change re-centres it.
    recentreZoomedImage();
}

// Sizes filteredImageView to its picture fitted into the scroll view's
// frame, centred where the scroll view's centre lies.
void PanaromaEditView::fitImageView(ui::ContentMode mode) {
    auto* scroll = scrollView();
    const auto& image = filteredImageView->image();
    if (!scroll || !image) return;
    const ui::Size size = image->size();
    if (!hasArea(size)) return;
    // The smaller ratio makes the whole picture fit. A 6000 by 2000 picture in a 390 by 600 scroll
    // view gives min(0.065, 0.3) = 0.065, so the view becomes 390 by 130.
    const double s = std::min(scroll->frame().width() / size.width, scroll->frame().height() / size.height);
    filteredImageView->setContentMode(mode);
    filteredImageView->setFrame({0, 0, s * size.width, s * size.height});
    filteredImageView->setCenter(scroll->center());
}

// Runs on every zoom change through scrollViewDidZoom. The scroll view's centre is a point in its
// superview; it serves as a point of the content because the nib places the scroll view at its
// superview's origin.
void PanaromaEditView::recentreZoomedImage() {
    auto* scroll = scrollView();
    if (!scroll || !filteredImageView) return;
    filteredImageView->setCenter(scroll->center());
    view().layoutIfNeeded();
}

// Everything is measured before the view is changed, and each early return leaves picture, zoom
// and work entry as they were, so the user can confirm again.
std::optional<CropInfo> PanaromaEditView::cropAndFinish() {
    auto* scroll = scrollView();
    auto* container = finalEditView.get();
    if (!scroll || !container || !filteredImageView || !cropView) return std::nullopt;
    const auto& shown = filteredImageView->image();
    const imageio::Image* pixels = shown ? shown->pixels() : nullptr;
    if (!pixels || !hasArea(pixels->size())) return std::nullopt;
    // A copy, because the view's image is replaced by the band below while the uncropped picture
    // may still have to be saved after that.
    const imageio::Image image = *pixels;
    // The conversion takes in both pan and zoom, so this is where the picture really lies in the
    // container, the same coordinates the crop frame uses.
    const ui::Rect onScreen = filteredImageView->convertRect(filteredImageView->bounds(), container);
    const ui::Point c{onScreen.midX(), onScreen.midY()};
    // A degenerate layout gives no centre to crop around.
    if (!std::isfinite(c.x) || !std::isfinite(c.y)) return std::nullopt;
    const ui::Point k = cropView->center();
    foundation::debug(rectText(cropView->frame()));
    // The translation runs from the frame's centre to the picture's: a picture centred at (215,
    // 290) under a frame centred at (195, 300) gives (20, -10). The image view's size is taken
    // from its bounds, which zooming does not change, so the zoom enters once, through scale.
    const CropInfo info{.translation = {c.x - k.x, c.y - k.y},
                        .rotation = 0,
                        .scale = scroll->zoomScale(),
                        .cropSize = cropView->frame().size,
                        .imageViewSize = filteredImageView->bounds().size};
    auto band = applyCropTransform(image, info);
    if (!band) return std::nullopt;
    foundation::debug("crop info : " + description(info));
    // The band is shown whole: back to zoom 1 before the view takes its size.
    scroll->setZoomScale(1);
    filteredImageView->setImage(ui::Image(*band));
    fitImageView(ui::ContentMode::scaleAspectFit);
    // The moment is cut to whole milliseconds so that the pictures of this confirm can be numbered
    // from it one millisecond apart.
    finishedAt = std::floor(dispatch::date() * 1000) / 1000;
    picturesSaved = 0;
    saves_ = startSaves();
    // This order also sets the dates: when each crop succeeds, part 3 gets the confirm's moment,
    // part 1 one millisecond more, part 2 two, the band three and the uncropped picture four.
    for (int part : {3, 1, 2}) saveCropThird(*band, part);
    savePhotoToLibrary(*band);
    if (MainSettings::defaultSettings.isSaveFilterUncroppedPanoramaOn) savePhotoToLibrary(image);
    // saves_ is emptied as the batch is sealed, so a picture saved later starts a batch of its own
    // and is not added to a closed one.
    std::exchange(saves_, nullptr)->seal();
    // The pictures are the saves' work now.
    closeWork();
    return info;
}

// Part 1 is the middle third, 2 the left and 3 the right. The translation moves the picture, not
// the box: with a band 3000 wide, t is 1000, and part 2 shifts the band 1000 to the right so that
// the box covers its first 1000 points. A third that cannot be cropped is skipped and takes no
// millisecond.
void PanaromaEditView::saveCropThird(const imageio::Image& band, int part) {
    const ui::Size size = band.size();
    const double t = size.width / 3;
    const ui::Point translation{part == 2 ? t : part == 3 ? -t : 0, 0};
    foundation::debug("cropWitdh : " + cropNumberText(2 * t));
    foundation::debug("imageToCrop.size.width : " + cropNumberText(size.width));
    foundation::debug("translation : " + pointText(translation));
    const CropInfo info{.translation = translation,
                        .rotation = 0,
                        .scale = 1,
                        .cropSize = {t, size.height},
                        .imageViewSize = size};
    if (auto third = applyCropTransform(band, info)) savePhotoToLibrary(*third);
}

void PanaromaEditView::savePhotoToLibrary(const imageio::Image& image) {
    // Zero means no confirm has set the moment yet, so the first picture saved sets it.
    if (finishedAt == 0) finishedAt = std::floor(dispatch::date() * 1000) / 1000;
    // Rounding, not truncating, since the product can land just under the whole millisecond it
    // stands for.
    const std::int64_t milliseconds = std::llround(finishedAt * 1000) + picturesSaved++;
    // Outside a confirm, a picture is a batch of its own.
    auto saves = saves_ ? saves_ : startSaves();
    saves->add(image, panoramaProperties(milliseconds), static_cast<double>(milliseconds) / 1000);
    // A batch made just for this picture is sealed here; the confirm's own batch stays open for
    // its next picture and is sealed by cropAndFinish.
    if (saves != saves_) saves->seal();
}

// The callback captures nothing of the screen, so it can run after the screen has gone. Without a
// reason there is nothing to tell.
std::shared_ptr<PanoramaSaves> PanaromaEditView::startSaves() {
    // Told over whatever shows when the saves end: this screen, or what the
    // user went on to once it closed.
    return PanoramaSaves::start([](std::optional<std::string> reason, bool kept) {
        if (reason) tellOverWhatShows(keptResultMessage(*reason, kept));
    });
}

void registerPanaromaEditView() {
    static std::once_flag once;
    std::call_once(once, [] {
        registerPanaromaEditViewNib();
        ui::ViewControllerRegistry::shared().registerClass("PanaromaEditView",
                                                           [] { return std::make_shared<PanaromaEditView>(); });
    });
}

}  // namespace quorin

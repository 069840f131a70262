#include "crop/panaroma_edit_view.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <string>

#include "app/core/error_catalogue.h"
#include "app/core/main_settings.h"
#include "crop/cv_wrapper.h"
#include "crop/image_cropping.h"
#include "platform/dispatch/clock.h"
#include "platform/foundation/console.h"
#include "platform/foundation/device_profile.h"
#include "platform/imageio/image_encoding.h"
#include "platform/imageio/metadata.h"
#include "platform/photos/photo_library.h"
#include "platform/ui/controller_registry.h"

namespace quorin {

namespace {

std::string pointText(ui::Point p) { return "(" + cropNumberText(p.x) + ", " + cropNumberText(p.y) + ")"; }

std::string rectText(const ui::Rect& r) {
    return "(" + cropNumberText(r.x()) + ", " + cropNumberText(r.y()) + ", " + cropNumberText(r.width()) + ", " +
           cropNumberText(r.height()) + ")";
}

bool hasArea(ui::Size size) { return size.width > 0 && size.height > 0; }

// The tags the camera gives its own photos, for a picture made here at
// `milliseconds` since 1970: the date to the millisecond (so that a library
// rebuilt from its files dates and orders it as it was) and the phone; the
// encoder adds the size.
foundation::PlistDict panoramaProperties(std::int64_t milliseconds) {
    namespace p = imageio::property;
    const auto profile = foundation::deviceProfile();
    const std::string taken = imageio::exifDateText(static_cast<double>(milliseconds / 1000));
    std::string fraction = std::to_string(milliseconds % 1000);
    fraction.insert(0, 3 - fraction.size(), '0');
    foundation::PlistDict exif{{p::exif_key::dateTimeOriginal, taken},
                               {"DateTimeDigitized", taken},
                               {p::exif_key::subsecTimeOriginal, fraction}};
    foundation::PlistDict tiff{{"Make", std::string("Quorin")},
                               {"Model", profile.machineIdentifier},
                               {"Software", profile.systemName + " " + profile.systemVersion},
                               {"DateTime", taken}};
    return {{p::exif, exif}, {p::tiff, tiff}, {p::lossyCompressionQuality, 1.0}};
}

}  // namespace

PanaromaEditView::PanaromaEditView() : ui::ViewController("PanaromaEditView", "PanaromaEditView") {
    registerPanaromaEditViewNib();
    modalPresentationStyle = ui::ModalPresentationStyle::fullScreen;
    defineAction("reTakeAction:", [this](ui::Object*) { reTakeAction(); });
    defineAction("scropAndFinish:", [this](ui::Object*) { scropAndFinish(); });
}

PanaromaEditView::~PanaromaEditView() { stopCountdown(); }

dispatch::Queue& PanaromaEditView::panoramaQueue() {
    static dispatch::Queue queue("panorama queue");
    return queue;
}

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

void PanaromaEditView::viewDidAppear(bool animated) {
    ui::ViewController::viewDidAppear(animated);
    ui::Weak<PanaromaEditView> self(this);
    if (isJustCrop) {
        dispatch::Queue::main().async([self] {
            if (auto* screen = self.get()) screen->showImageForCropping();
        });
        return;
    }
    stopCountdown();
    selfTimer = dispatch::Timer::scheduled(1.0, true, [self](dispatch::Timer& timer) {
        if (auto* screen = self.get()) return screen->updateSelfTimer();
        timer.invalidate();
    });
    if (auto* loader = loaderView.get()) loader->setHidden(false);
    if (auto* button = loaderExitAndRetakeButton.get()) button->setAlpha(0);
    stitchCollectedFrames();
}

void PanaromaEditView::updateSelfTimer() {
    selfTimerTime -= 1;
    if (auto* label = countdownText.get()) label->setText(std::to_string(static_cast<int>(selfTimerTime)));
    if (selfTimerTime <= 0) stopCountdown();
}

void PanaromaEditView::stopCountdown() {
    if (selfTimer) selfTimer->invalidate();
    selfTimer.reset();
}

void PanaromaEditView::reTakeAction() {
    stopCountdown();
    dismiss(true);
}

void PanaromaEditView::stitchCollectedFrames() {
    // The frames are copied now; the stitch itself never touches the screen.
    ui::Weak<PanaromaEditView> self(this);
    panoramaQueue().asyncAfter(1.0, [self, frames = panaromaImages] {
        auto panorama = CVWrapper::processWithArray(frames);
        dispatch::Queue::main().async([self, panorama = std::move(panorama)] {
            if (auto* screen = self.get()) screen->handleStitchResult(panorama);
        });
    });
}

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
    imageToCrop = panorama;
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
    const double s = std::min(scroll->frame().width() / size.width, scroll->frame().height() / size.height);
    filteredImageView->setContentMode(mode);
    filteredImageView->setFrame({0, 0, s * size.width, s * size.height});
    filteredImageView->setCenter(scroll->center());
}

void PanaromaEditView::recentreZoomedImage() {
    auto* scroll = scrollView();
    if (!scroll || !filteredImageView) return;
    filteredImageView->setCenter(scroll->center());
    view().layoutIfNeeded();
}

std::optional<CropInfo> PanaromaEditView::cropAndFinish() {
    auto* scroll = scrollView();
    auto* container = finalEditView.get();
    if (!scroll || !container || !filteredImageView || !cropView) return std::nullopt;
    const auto& shown = filteredImageView->image();
    const imageio::Image* pixels = shown ? shown->pixels() : nullptr;
    if (!pixels || !hasArea(pixels->size())) return std::nullopt;
    const imageio::Image image = *pixels;
    const ui::Rect onScreen = filteredImageView->convertRect(filteredImageView->bounds(), container);
    const ui::Point c{onScreen.midX(), onScreen.midY()};
    // A degenerate layout gives no centre to crop around.
    if (!std::isfinite(c.x) || !std::isfinite(c.y)) return std::nullopt;
    const ui::Point k = cropView->center();
    foundation::debug(rectText(cropView->frame()));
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
    finishedAt = std::floor(dispatch::date() * 1000) / 1000;
    picturesSaved = 0;
    for (int part : {3, 1, 2}) saveCropThird(*band, part);
    savePhotoToLibrary(*band);
    if (MainSettings::defaultSettings.isSaveFilterUncroppedPanoramaOn) savePhotoToLibrary(image);
    return info;
}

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
    auto library = photos::PhotoLibrary::shared();
    if (finishedAt == 0) finishedAt = std::floor(dispatch::date() * 1000) / 1000;
    const std::int64_t milliseconds = std::llround(finishedAt * 1000) + picturesSaved++;
    library->requestAuthorization([library, image, milliseconds](photos::AuthorizationStatus status) {
        if (status != photos::AuthorizationStatus::authorized) return;
        // Encoded here, off the main thread: full-size pictures take a while.
        auto jpeg = imageio::encodeImage(image, imageio::ImageFormat::jpeg, panoramaProperties(milliseconds));
        if (!jpeg) return;
        library->performChanges(
            [jpeg = std::move(*jpeg), milliseconds](photos::ChangeTransaction& transaction) {
                auto& request = transaction.creationRequestForAsset();
                request.addResource(photos::ResourceType::photo, jpeg);
                request.creationDate = static_cast<double>(milliseconds) / 1000;
            },
            [](bool, const std::optional<photos::PhotosError>& error) {
                if (error)
                    foundation::error("Error occurred while saving photo to photo library 2: " + photos::describe(*error));
            });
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

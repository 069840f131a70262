// The live look panel's answers: a look picked in the panel hands its video
// and photo renderers to the capture manager, the Metal preview shows the
// filtered frames and the film slot the look's roll; dropping it undoes all
// of that. The panel's two rulers set the chosen renderers' numbers, its
// tabs show their names, and the film button slides the panel open.
#include <string>

#include "app/core/camera_codes.h"
#include "app/core/audio_haptic.h"
#include "app/core/localization_tool.h"
#include "app/core/main_settings.h"
#include "camera_screen/button_images.h"
#include "camera_screen/main_view.h"
#include "filters/film_effects/platform_blur_filters.h"
#include "platform/foundation/console.h"
#include "platform/ui/animation.h"
#include "platform/ui/image.h"

namespace quorin {

namespace {

namespace S = MainSettings;

// The renderer index of the Gaussian blur look (filter code 106): each value
// brings two fresh blurs rather than changing the shared ones.
constexpr int kGaussianBlurIndex = 104;
constexpr double kPanelAnimation = 0.5;

void playHaptic(MainView& screen, std::unique_ptr<haptics::PatternPlayer> AudioHaptic::*pattern) {
    if (auto& haptic = screen.audioHaptic) haptic->playPattern(((*haptic).*pattern).get());
}

std::int64_t cameraMode() { return S::defaultSettings.quorinModeTag.get(); }

void setTouchable(ui::View* view, double alpha, bool touchable) {
    if (!view) return;
    view->setAlpha(alpha);
    view->setUserInteractionEnabled(touchable);
}

}  // namespace

void MainView::setUpFilterPanel() {
    if (filmList) filmList->delegate = static_cast<FilterListMainDelegate*>(this);
    defineAction("filmOpenButtonAction:", [this](ui::Object* sender) { filmOpenButtonAction(sender); });
}

void MainView::didSelectFilm(const FilterEntry& entry) {
    auto& manager = cameraFeedManager();
    manager.setVideoStabilization(false);
    playHaptic(*this, &AudioHaptic::filmRoll1);
    if (auto name = entry.text("name")) {
        foundation::debug("didselectItem name: " + *name);
        showInfoMessage(*name + " " + LocalizationTool::shared().lookupLocalizedString("filterSelected"));
    }
    // After the info line, whose unlock would take the touches back: video
    // mode's HDR switch stays dimmed and off while a look is on.
    if (cameraMode() == videoMode) setTouchable(nsRulerButton1.get(), 0.3, false);
    // A code without a renderer keeps the previous index and installs nothing.
    bool installable = true;
    if (auto code = entry.integer("FilterCode")) {
        foundation::debug("didselectItem code : " + std::to_string(*code));
        const std::int64_t index = *code - firstFilterCode;
        if (index >= 0 && index < static_cast<std::int64_t>(filterRenderersVideo.size()) &&
            index < static_cast<std::int64_t>(filterRenderersPhoto.size())) {
            selectedFilterCode = static_cast<int>(index);
        } else {
            installable = false;
            foundation::debug("ignored filter code " + std::to_string(*code) + ": no renderer");
        }
    }
    if (auto image = entry.text("imageName"); image && filmRollImage)
        filmRollImage->setImage(ui::Image::named(image->empty() ? "filmsAndFxReadyIcon" : *image));
    manager.setMovieOutput(true);
    S::runTimeValues.isLiveFilterSelected = true;
    foundation::debug("selectedFilterCode : " + std::to_string(selectedFilterCode));
    const auto index = static_cast<std::size_t>(selectedFilterCode);
    if (installable && index < filterRenderersVideo.size() && index < filterRenderersPhoto.size())
        manager.installFilters(filterRenderersVideo[index], filterRenderersPhoto[index]);
    setCapturePreviewVisible(false);
}

void MainView::didFiltersReset() {
    const auto mode = cameraMode();
    if (mode != dualVideoMode) cameraFeedManager().setVideoStabilization(true);
    dropLiveLook();
    if (mode == photoMode || mode == ndPhotoMode || mode == panoramaMode || mode == videoMode ||
        mode == ndVideoMode) {
        if (filmSlotView) filmSlotView->setAlpha(1);
        if (filmOpenButton) filmOpenButton->setUserInteractionEnabled(true);
    }
    if (mode == videoMode) {
        cameraFeedManager().setMovieOutput(false);
        if (S::defaultSettings.isHDRVideoEnable.get()) setTouchable(nsRulerButton1.get(), 1, true);
    }
}

void MainView::dropLiveLook() {
    playHaptic(*this, &AudioHaptic::filmRoll2);
    foundation::debug("didFiltersReset");
    cameraFeedManager().clearFilters();
    setCapturePreviewVisible(true);
    S::runTimeValues.isLiveFilterSelected = false;
    if (filmRollImage) filmRollImage->setImage(ui::Image::named("emptyRoll"));
    bwMode = false;
    setBackgroundNamed(nsRulerButton2.get(), "selectionButtonBlack");
}

void MainView::didSelectFilterValue1(float value) {
    startContinuousHaptic();
    selectedFilterValue1 = value;
    applyFilterValues();
}

void MainView::didSelectFilterValue2(float value) {
    startContinuousHaptic();
    selectedFilterValue2 = value;
    applyFilterValues();
}

void MainView::applyFilterValues() {
    installWithValues(filterRenderersVideo, filterRenderersPhoto, selectedFilterCode, kGaussianBlurIndex);
}

void MainView::installWithValues(const std::vector<std::shared_ptr<FilterRenderer>>& video,
                                 const std::vector<std::shared_ptr<FilterRenderer>>& photo, int index, int blurIndex) {
    auto& manager = cameraFeedManager();
    if (index == blurIndex) {
        // The blur's sigma is its intensity; each value brings new blurs.
        auto videoBlur = std::make_shared<GaussianBlurFilter>();
        auto photoBlur = std::make_shared<GaussianBlurFilter>();
        for (const auto& blur : {videoBlur, photoBlur}) {
            blur->intensity = selectedFilterValue1;
            blur->threshold = selectedFilterValue2;
        }
        manager.installFilters(videoBlur, photoBlur);
        return;
    }
    if (index < 0 || index >= static_cast<int>(video.size()) || index >= static_cast<int>(photo.size())) {
        foundation::debug("ignored filter values for renderer " + std::to_string(index));
        return;
    }
    const auto& videoRenderer = video[static_cast<std::size_t>(index)];
    const auto& photoRenderer = photo[static_cast<std::size_t>(index)];
    // Atomic fields: the data queue reads whole numbers between frames.
    for (const auto& renderer : {videoRenderer, photoRenderer}) {
        if (!renderer) continue;
        renderer->intensity = selectedFilterValue1;
        renderer->threshold = selectedFilterValue2;
    }
    manager.installFilters(videoRenderer, photoRenderer);
}

void MainView::didSelectFilterTab(int tab) {
    playHaptic(*this, &AudioHaptic::mec1);
    static constexpr const char* keys[] = {"filmButton", "filterButton", "dovizazaButton"};
    if (tab < 0 || tab > 2) return;
    showInfoMessage(LocalizationTool::shared().lookupLocalizedString(keys[tab]));
}

void MainView::filmOpenButtonAction(ui::Object*) {
    playHaptic(*this, &AudioHaptic::mec1);
    if (filmListHeight && filmListHeight->constant() != 0) {
        ui::animate(kPanelAnimation, [this] {
            filmListHeight->setConstant(0);
            if (exposurePanelBottom) exposurePanelBottom->setConstant(0);
            view().layoutIfNeeded();
        });
    } else {
        helpText(QuorinHelp::filtersFilms);
        showInfoMessage(LocalizationTool::shared().lookupLocalizedString("filmPanelOn"));
        ui::animate(kPanelAnimation, [this] {
            if (filmListHeight) filmListHeight->setConstant(filmListOpenHeight);
            if (exposurePanelBottom) exposurePanelBottom->setConstant(2);
            view().layoutIfNeeded();
        });
    }
    ui::animate(kPanelAnimation, [this] { hideNDSelectionMenu(); });
}

}  // namespace quorin

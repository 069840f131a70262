/*
 * Carries out what the film panel and the HDR and depth controls report, by changing the camera
 * feed manager, the screen's views and the shared run-time values. Choosing a look turns its
 * filter code into an index into two renderer lists, one for video and one for photos, and
 * installs that pair. Later filter values go to the same index and the pair is installed again, so
 * the index is what ties the value rulers to the last selection. A reset clears the filters, shows
 * the capture preview again and then restores what the current mode needs.
 */
#include "camera_screen/tool_panel_controller.h"

#include <string>

#include "app/core/audio_haptic.h"
#include "app/core/camera_codes.h"
#include "app/core/localization_tool.h"
#include "app/core/main_settings.h"
#include "camera_screen/button_images.h"
#include "camera_screen/exposure_panel_controller.h"
#include "camera_screen/hdr_bracket_controller.h"
#include "camera_screen/main_view.h"
#include "camera_screen/nd_exposure_controller.h"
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

// The pattern is named by a pointer to member, so it can be passed before it is known whether the
// screen has an AudioHaptic; without one nothing plays.
void playHaptic(MainView& screen, std::unique_ptr<haptics::PatternPlayer> AudioHaptic::*pattern) {
    if (auto& haptic = screen.audioHaptic) haptic->playPattern(((*haptic).*pattern).get());
}

std::int64_t cameraMode() { return S::defaultSettings.quorinModeTag.get(); }

void setTouchable(ui::View* view, double alpha, bool touchable) {
    if (!view) return;
    view->setAlpha(alpha);
    view->setUserInteractionEnabled(touchable);
}

// Null when there is no input or it has no device. The pointer carries no ownership, so callers
// use it at once and do not keep it.
capture::CaptureDevice* videoDevice(QuorinCameraFeedManager& manager) {
    auto input = manager.videoDeviceInput();
    return input ? input->device().get() : nullptr;
}

}  // namespace

ToolPanelController::ToolPanelController(MainView& screen) : screen_(screen) {}

// ---- the look panel

void ToolPanelController::didSelectFilm(const FilterEntry& entry) {
    auto& manager = screen_.cameraFeedManager();
    // Stabilisation stays off while a look is on; didFiltersReset turns it back on, except in dual
    // video mode.
    manager.setVideoStabilization(false);
    playHaptic(screen_, &AudioHaptic::filmRoll1);
    if (auto name = entry.text("name")) {
        foundation::debug("didselectItem name: " + *name);
        screen_.showInfoMessage(*name + " " + LocalizationTool::shared().lookupLocalizedString("filterSelected"));
    }
    // After the info line, whose unlock would take the touches back: video
    // mode's HDR switch stays dimmed and off while a look is on.
    if (cameraMode() == videoMode) setTouchable(screen_.nsRulerButton1.get(), 0.3, false);
    // A code without a renderer keeps the previous index and installs nothing.
    bool installable = true;
    const auto& video = screen_.filterRenderersVideo;
    const auto& photo = screen_.filterRenderersPhoto;
    if (auto code = entry.integer("FilterCode")) {
        foundation::debug("didselectItem code : " + std::to_string(*code));
        const std::int64_t index = *code - firstFilterCode;
        // The one index is used in both lists, so it must fit the shorter of them. A code below
        // firstFilterCode gives a negative index and is refused as well.
        if (index >= 0 && index < static_cast<std::int64_t>(video.size()) &&
            index < static_cast<std::int64_t>(photo.size())) {
            selectedFilterCode_ = static_cast<int>(index);
        } else {
            installable = false;
            foundation::debug("ignored filter code " + std::to_string(*code) + ": no renderer");
        }
    }
    // An entry with an empty image name gets the general ready icon, while one without the field
    // leaves the roll's picture as it is.
    if (auto image = entry.text("imageName"); image && screen_.filmRollImage)
        screen_.filmRollImage->setImage(ui::Image::named(image->empty() ? "filmsAndFxReadyIcon" : *image));
    manager.setMovieOutput(true);
    S::runTimeValues.isLiveFilterSelected = true;
    foundation::debug("selectedFilterCode : " + std::to_string(selectedFilterCode_));
    const auto index = static_cast<std::size_t>(selectedFilterCode_);
    // An entry that carries no filter code still gets here as installable and installs the pair at
    // the previous index. A negative index turns into a huge size_t in the cast and fails the size
    // tests.
    if (installable && index < video.size() && index < photo.size()) manager.installFilters(video[index], photo[index]);
    screen_.setCapturePreviewVisible(false);
}

// The steps that depend on the mode surround dropLiveLook, which does the part common to all
// modes.
void ToolPanelController::didFiltersReset() {
    const auto mode = cameraMode();
    if (mode != dualVideoMode) screen_.cameraFeedManager().setVideoStabilization(true);
    dropLiveLook();
    if (mode == photoMode || mode == ndPhotoMode || mode == panoramaMode || mode == videoMode ||
        mode == ndVideoMode) {
        if (screen_.filmSlotView) screen_.filmSlotView->setAlpha(1);
        if (screen_.filmOpenButton) screen_.filmOpenButton->setUserInteractionEnabled(true);
    }
    if (mode == videoMode) {
        screen_.cameraFeedManager().setMovieOutput(false);
        // The HDR switch that didSelectFilm dimmed comes back only if HDR video is enabled in the
        // settings; otherwise it stays dimmed and untouchable.
        if (S::defaultSettings.isHDRVideoEnable.get()) setTouchable(screen_.nsRulerButton1.get(), 1, true);
    }
}

// Undoes the selection's visible effects: filters out, capture preview back, flag down, empty roll
// shown. selectedFilterCode_ is left as it was.
void ToolPanelController::dropLiveLook() {
    playHaptic(screen_, &AudioHaptic::filmRoll2);
    foundation::debug("didFiltersReset");
    screen_.cameraFeedManager().clearFilters();
    screen_.setCapturePreviewVisible(true);
    S::runTimeValues.isLiveFilterSelected = false;
    if (screen_.filmRollImage) screen_.filmRollImage->setImage(ui::Image::named("emptyRoll"));
    screen_.bwMode = false;
    // In dual video the second ruler button is the picture-in-picture
    // layout button, whose image shows the layout, and in HDR the bracket's
    // button, whose image shows the capture mode: neither is a look's.
    if (const auto mode = cameraMode(); mode != dualVideoMode && mode != hdrMode)
        setBackgroundNamed(screen_.nsRulerButton2.get(), "selectionButtonBlack");
}

void ToolPanelController::didSelectFilterValue1(float value) {
    if (screen_.audioHaptic) screen_.audioHaptic->startContinuousPlayer();
    // Both values are kept on the screen because each install sends the two together: moving one
    // ruler must repeat the other's last value.
    screen_.selectedFilterValue1 = value;
    applyFilterValues();
}

void ToolPanelController::didSelectFilterValue2(float value) {
    if (screen_.audioHaptic) screen_.audioHaptic->startContinuousPlayer();
    screen_.selectedFilterValue2 = value;
    applyFilterValues();
}

void ToolPanelController::applyFilterValues() {
    installWithValues(screen_.filterRenderersVideo, screen_.filterRenderersPhoto, selectedFilterCode_,
                      kGaussianBlurIndex);
}

void ToolPanelController::installWithValues(const std::vector<std::shared_ptr<FilterRenderer>>& video,
                                            const std::vector<std::shared_ptr<FilterRenderer>>& photo, int index,
                                            int blurIndex) {
    auto& manager = screen_.cameraFeedManager();
    const float value1 = screen_.selectedFilterValue1, value2 = screen_.selectedFilterValue2;
    // Tested before the range check, so the blur gets its values even if the lists hold nothing at
    // this index.
    if (index == blurIndex) {
        // The blur's sigma is its intensity; each value brings new blurs.
        auto videoBlur = std::make_shared<GaussianBlurFilter>();
        auto photoBlur = std::make_shared<GaussianBlurFilter>();
        // Both values are set before the install, so the new blurs never run with their default
        // ones.
        for (const auto& blur : {videoBlur, photoBlur}) {
            blur->intensity = value1;
            blur->threshold = value2;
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
        // A slot in either list may be null; the other renderer still gets its values.
        if (!renderer) continue;
        // These are the screen's own renderer objects, the same ones didSelectFilm installs, so
        // the values stay with them after this call.
        renderer->intensity = value1;
        renderer->threshold = value2;
    }
    manager.installFilters(videoRenderer, photoRenderer);
}

void ToolPanelController::didSelectFilterTab(int tab) {
    playHaptic(screen_, &AudioHaptic::mec1);
    // The order must match the tab numbers: tab 0 looks up "filmButton", tab 2 "dovizazaButton".
    // Any other tab has had its haptic by the time it is turned away.
    static constexpr const char* keys[] = {"filmButton", "filterButton", "dovizazaButton"};
    if (tab < 0 || tab > 2) return;
    screen_.showInfoMessage(LocalizationTool::shared().lookupLocalizedString(keys[tab]));
}

void ToolPanelController::toggleFilmPanel() {
    playHaptic(screen_, &AudioHaptic::mec1);
    auto& screen = screen_;
    // The height constraint is the only record of whether the panel is open: any constant other
    // than 0 means open, so no separate flag has to be kept in step.
    if (screen.filmListHeight && screen.filmListHeight->constant() != 0) {
        ui::animate(kPanelAnimation, [&screen] {
            screen.filmListHeight->setConstant(0);
            if (screen.exposurePanelBottom) screen.exposurePanelBottom->setConstant(0);
            // Laying out inside the block makes the new constants part of the animation instead of
            // a jump at the next layout pass.
            screen.view().layoutIfNeeded();
        });
    } else {
        screen.helpText(QuorinHelp::filtersFilms);
        screen.showInfoMessage(LocalizationTool::shared().lookupLocalizedString("filmPanelOn"));
        ui::animate(kPanelAnimation, [&screen] {
            if (screen.filmListHeight) screen.filmListHeight->setConstant(filmListOpenHeight);
            if (screen.exposurePanelBottom) screen.exposurePanelBottom->setConstant(2);
            screen.view().layoutIfNeeded();
        });
    }
    // Runs for opening and closing alike, so the ND menu is never left standing beside a panel
    // that has just changed.
    ui::animate(kPanelAnimation, [&screen] { screen.ndExposure().hideNDSelectionMenu(); });
}

// ---- the tool panel

void ToolPanelController::didSelectHdrISO(float iso) {
    auto* device = videoDevice(screen_.cameraFeedManager());
    // The ISO is set together with an exposure duration, so the current one is read back and
    // passed along to keep the shutter as it is. Without a device 0 is passed.
    double duration = device ? device->exposureDuration().seconds() : 0;
    foundation::debug("exposureDuration : " + std::to_string(duration));
    screen_.setISO(duration, iso);
    screen_.currentIso = iso;
}

void ToolPanelController::didSelectHdrShutterSpeed(float value) {
    if (!videoDevice(screen_.cameraFeedManager())) return;
    auto& values = MainSettings::runTimeValues;
    foundation::debug("hdr times: " + std::to_string(values.hdrShutter1.get()) + " " +
                      std::to_string(values.hdrShutter2.get()) + " " + std::to_string(values.hdrShutter3.get()));
    if (values.hdrBracketFrameIndex.get() == 2) highHDRShutter_ = value;
    foundation::debug("times 1: " + std::to_string(hdrShutterRulerMaximum));
    foundation::debug("value 1: " + std::to_string(value));
    // The accepted range leaves out 0 and includes the maximum. A refused value reaches neither
    // the device nor currentShutter.
    if (value <= 0 || value > hdrShutterRulerMaximum) {
        foundation::debug("found unsupported shutter value");
        return;
    }
    screen_.exposurePanelController().setShutterSpeed(value);
    screen_.currentShutter = value;
}

void ToolPanelController::hdrReset() { screen_.hdrBracket().resetHDRBracket(); }
void ToolPanelController::hdrFinish() { screen_.hdrBracket().finishHDRBracket(); }

void ToolPanelController::flipDepthEffect() {
    auto& flipValue = screen_.cameraFeedManager().depthMixFilter().flipValue;
    // Switches between 0 and 1; any value other than 0 goes back to 0.
    flipValue = flipValue.get() == 0.0f ? 1.0f : 0.0f;
    if (auto* strength = screen_.modeTools->depthRulerList.get()) strength->setRange(0, 2, 0.1f, 0.1f);
}

}  // namespace quorin

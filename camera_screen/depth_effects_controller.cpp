/*
 * Turns choices on the depth pickers into filters on the camera feed, and keeps the screen's label
 * and images in step. Choosing an effect takes a renderer from the video list and one from the
 * photo list by the same code, installs both, then sets the parameter rulers, whose reports return
 * here and install the effect again with their numbers. The strength ruler takes a shorter path
 * and changes only the mix filter's intensity. The pickers report here only after connectPickers
 * has run. Clearing removes the filters and brings the capture preview back.
 */
#include "camera_screen/depth_effects_controller.h"

#include <string>

#include "app/core/audio_haptic.h"
#include "app/core/camera_codes.h"
#include "app/core/main_settings.h"
#include "camera_panels/mode_tools.h"
#include "camera_screen/exposure_panel_controller.h"
#include "camera_screen/main_view.h"
#include "camera_screen/nd_exposure_controller.h"
#include "filters/factory/filter_factory.h"
#include "pickers/depth_effect_table.h"
#include "pickers/ruler_values.h"
#include "platform/foundation/console.h"
#include "platform/ui/animation.h"
#include "platform/ui/image.h"

namespace quorin {

namespace {

namespace S = MainSettings;

// The effect code that installWithValues is told to treat apart, since the blur takes new numbers
// as new renderers.
constexpr int kBlurCode = 0;
constexpr double kPanelAnimation = 0.5;

// Takes a pointer to member so that the player is looked up only once the haptic object is known
// to exist; if either is missing, nothing plays.
void playHaptic(const std::shared_ptr<AudioHaptic>& haptic, std::unique_ptr<haptics::PatternPlayer> AudioHaptic::*player) {
    if (haptic && (haptic.get()->*player)) haptic->playPattern((haptic.get()->*player).get());
}

}  // namespace

DepthEffectsController::DepthEffectsController(MainView& screen)
    : screen_(screen),
      filterRenderersDepthVideo_(makeDepthEffectRenderers(depthVideoEffectCount)),
      filterRenderersDepthPhoto_(makeDepthEffectRenderers(depthPhotoEffectCount)) {}

void DepthEffectsController::connectPickers(ModeTools& tools) {
    // Each cast names which of this object's four delegate interfaces the picker reports to; a
    // picker that was not built is passed over.
    if (tools.depthFilterTypeList) tools.depthFilterTypeList->selectDelegate = static_cast<DepthFilterListDelegate*>(this);
    if (tools.depthRulerList) tools.depthRulerList->selectDelegate = static_cast<DepthRulerListDelegate*>(this);
    if (tools.depthFilterList1) tools.depthFilterList1->selectDelegate = static_cast<DepthFilterList1Delegate*>(this);
    if (tools.depthFilterList2) tools.depthFilterList2->selectDelegate = static_cast<DepthFilterList2Delegate*>(this);
}

void DepthEffectsController::didSelectDepthFilter(DepthFilterSelectorType type) {
    const DepthEffectRulers& effect = depthEffectRulers(type);
    // The strip offers only cases with a code both renderer lists hold.
    const int code = effect.code.value_or(-1);
    // A missing code became -1 and fails here too. The return comes before any state changes, so a
    // refused choice leaves the current effect and its label as they were.
    if (effect.label.empty() || code < 0 || code >= static_cast<int>(filterRenderersDepthVideo_.size()) ||
        code >= static_cast<int>(filterRenderersDepthPhoto_.size())) {
        foundation::debug("ignored depth effect " + std::string(rawValue(type)) + ": no camera renderer");
        return;
    }
    MainView& screen = screen_;
    playHaptic(screen.audioHaptic, &AudioHaptic::filmRoll1);
    S::runTimeValues.isDepthEffectActive = true;
    if (screen.selectedDepthImage) screen.selectedDepthImage->setImage(ui::Image::named("depthCellIconSelected"));
    ModeTools& tools = *screen.modeTools;
    tools.depthRulerList->setRange(0, 2, 0.1f, 0.1f);
    if (screen.selectedDepthLabel) screen.selectedDepthLabel->setText(std::string(effect.label));
    // Has to be stored before the rulers are applied at the end: their immediate reports reach
    // applyValues, which installs whatever code is held here.
    selectedCode_ = code;
    screen.setCapturePreviewVisible(false);
    screen.cameraFeedManager().installFilters(filterRenderersDepthVideo_[static_cast<std::size_t>(code)],
                                              filterRenderersDepthPhoto_[static_cast<std::size_t>(code)]);
    if (screen.previewMetalView)
        screen.previewMetalView->setMirroring(isCameraCode(S::runTimeValues.currentCameraCode.get(), CameraCode::front));
    // Last: the rulers report their starts at once, and each report
    // installs the effect again with its numbers (the blur as new ones).
    applyDepthEffectRulers(tools.depthParameterRow(), effect);
}

void DepthEffectsController::didClearDepthFilter() {
    MainView& screen = screen_;
    if (screen.selectedDepthImage) screen.selectedDepthImage->setImage(ui::Image::named("depthCellIcon"));
    if (screen.selectedDepthLabel) screen.selectedDepthLabel->setText("Empty");
    playHaptic(screen.audioHaptic, &AudioHaptic::filmRoll2);
    S::runTimeValues.isDepthEffectActive = false;
    // A filtered still asked for is not coming: its entry closes now, not at
    // the next frame (none may come).
    screen.cameraFeedManager().endFilteredDepthStill();
    screen.cameraFeedManager().clearFilters();
    screen.setCapturePreviewVisible(true);
    if (screen.filmRollImage) screen.filmRollImage->setImage(ui::Image::named("emptyRoll"));
}

// The intensity is set on the mix filter in place, so moving this ruler installs no renderer,
// unlike the two parameter rulers.
void DepthEffectsController::didSelectDepthRulerValue(float value) {
    screen_.startContinuousHaptic();
    screen_.cameraFeedManager().depthMixFilter().intensity = value;
    foundation::debug("didGetRulerValue : " + shortestText(value));
}

// The effect's two numbers are the screen's filter values, which the
// renderers read when installed.
void DepthEffectsController::didSelectDepthFilterList1Value(float value) {
    screen_.startContinuousHaptic();
    // Stored before applyValues, because the installation picks the number up from the screen.
    screen_.selectedFilterValue1 = value;
    applyValues();
}

void DepthEffectsController::didSelectDepthFilterList2Value(float value) {
    screen_.startContinuousHaptic();
    screen_.selectedFilterValue2 = value;
    applyValues();
}

void DepthEffectsController::applyValues() {
    screen_.installWithValues(filterRenderersDepthVideo_, filterRenderersDepthPhoto_, selectedCode_, kBlurCode);
}

void DepthEffectsController::toggleToolPanel() {
    MainView& screen = screen_;
    playHaptic(screen.audioHaptic, &AudioHaptic::mec1);
    screen.modeTools->showToolPanel(2);
    // The height constraint doubles as the open state, read before the animation changes it. From
    // 0 the panel goes to depthToolsHeight with the exposure panel's bottom at 2; the next press
    // finds it non-zero and returns both to 0.
    const bool open = screen.modeToolsHeight->constant() != 0;
    if (!open) screen.exposurePanelController().showMessage("depthTypeAndAdjustActive");
    ui::animate(kPanelAnimation, [&screen, open] {
        screen.modeToolsHeight->setConstant(open ? 0 : ModeTools::depthToolsHeight);
        screen.exposurePanelBottom->setConstant(open ? 0 : 2);
        // Laying out inside the block makes the new constants animate instead of jumping at the
        // next layout pass.
        screen.view().layoutIfNeeded();
    });
    ui::animate(kPanelAnimation, [&screen] { screen.ndExposure().hideNDSelectionMenu(); });
}

void DepthEffectsController::setDepthFilmViewVisible(bool visible) {
    MainView& screen = screen_;
    // Only the alpha changes, so the view keeps its place in the layout while hidden.
    ui::animate(kPanelAnimation, [&screen, visible] { screen.depthFilmView->setAlpha(visible ? 1 : 0); });
}

}  // namespace quorin

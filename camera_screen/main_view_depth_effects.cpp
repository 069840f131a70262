// The camera's depth effects: in the depth modes the tool panel's effect
// strip picks the effect whose renderers the capture manager mixes in by
// the depth map, its two rulers set the effect's numbers and the strength
// ruler the mix. The depth button opens and closes that panel.
#include <string>

#include "app/core/camera_codes.h"
#include "app/core/audio_haptic.h"
#include "app/core/main_settings.h"
#include "camera_screen/main_view.h"
#include "pickers/depth_effect_table.h"
#include "pickers/ruler_values.h"
#include "platform/foundation/console.h"
#include "platform/ui/animation.h"
#include "platform/ui/image.h"

namespace quorin {

namespace S = MainSettings;

namespace {

constexpr int kBlurCode = 0;

void playHaptic(const std::shared_ptr<AudioHaptic>& haptic, std::unique_ptr<haptics::PatternPlayer> AudioHaptic::*player) {
    if (haptic && (haptic.get()->*player)) haptic->playPattern((haptic.get()->*player).get());
}

}  // namespace

void MainView::setUpDepthEffects() {
    if (auto* tools = modeTools.get()) {
        if (tools->depthFilterTypeList) tools->depthFilterTypeList->selectDelegate = static_cast<DepthFilterListDelegate*>(this);
        if (tools->depthRulerList) tools->depthRulerList->selectDelegate = static_cast<DepthRulerListDelegate*>(this);
        if (tools->depthFilterList1) tools->depthFilterList1->selectDelegate = static_cast<DepthFilterList1Delegate*>(this);
        if (tools->depthFilterList2) tools->depthFilterList2->selectDelegate = static_cast<DepthFilterList2Delegate*>(this);
    }
    defineAction("openDepthRulerButtonAction:", [this](ui::Object* sender) { openDepthRulerButtonAction(sender); });
    if (auto* button = openDepthRulerButton.get())
        button->addTarget(this, "openDepthRulerButtonAction:", ui::ControlEvent::touchUpInside);
}

void MainView::didSelectDepthFilter(DepthFilterSelectorType type) {
    const DepthEffectRulers& effect = depthEffectRulers(type);
    // The strip offers only cases with a code both renderer lists hold.
    const int code = effect.code.value_or(-1);
    if (effect.label.empty() || code < 0 || code >= static_cast<int>(filterRenderersDepthVideo.size()) ||
        code >= static_cast<int>(filterRenderersDepthPhoto.size())) {
        foundation::debug("ignored depth effect " + std::string(rawValue(type)) + ": no camera renderer");
        return;
    }
    playHaptic(audioHaptic, &AudioHaptic::filmRoll1);
    S::runTimeValues.isDepthEffectActive = true;
    if (selectedDepthImage) selectedDepthImage->setImage(ui::Image::named("depthCellIconSelected"));
    ModeTools& tools = *modeTools;
    tools.depthRulerList->setRange(0, 2, 0.1f, 0.1f);
    if (selectedDepthLabel) selectedDepthLabel->setText(std::string(effect.label));
    selectedDepthFilterCode = code;
    setCapturePreviewVisible(false);
    cameraFeedManager().installFilters(filterRenderersDepthVideo[static_cast<std::size_t>(code)],
                                       filterRenderersDepthPhoto[static_cast<std::size_t>(code)]);
    if (previewMetalView)
        previewMetalView->setMirroring(isCameraCode(S::runTimeValues.currentCameraCode.get(), CameraCode::front));
    // Last: the rulers report their starts at once, and each report
    // installs the effect again with its numbers (the blur as new ones).
    applyDepthEffectRulers(tools.depthParameterRow(), effect);
}

void MainView::didClearDepthFilter() {
    if (selectedDepthImage) selectedDepthImage->setImage(ui::Image::named("depthCellIcon"));
    if (selectedDepthLabel) selectedDepthLabel->setText("Empty");
    playHaptic(audioHaptic, &AudioHaptic::filmRoll2);
    S::runTimeValues.isDepthEffectActive = false;
    cameraFeedManager().clearFilters();
    setCapturePreviewVisible(true);
    if (filmRollImage) filmRollImage->setImage(ui::Image::named("emptyRoll"));
}

void MainView::didSelectDepthRulerValue(float value) {
    startContinuousHaptic();
    cameraFeedManager().depthMixFilter().intensity = value;
    foundation::debug("didGetRulerValue : " + shortestText(value));
}

void MainView::didSelectDepthFilterList1Value(float value) {
    startContinuousHaptic();
    selectedFilterValue1 = value;
    applyDepthEffectValues();
}

void MainView::didSelectDepthFilterList2Value(float value) {
    startContinuousHaptic();
    selectedFilterValue2 = value;
    applyDepthEffectValues();
}

void MainView::applyDepthEffectValues() {
    installWithValues(filterRenderersDepthVideo, filterRenderersDepthPhoto, selectedDepthFilterCode, kBlurCode);
}

void MainView::openDepthRulerButtonAction(ui::Object*) {
    playHaptic(audioHaptic, &AudioHaptic::mec1);
    modeTools->showToolPanel(2);
    const bool open = modeToolsHeight->constant() != 0;
    if (!open) showExposurePanelMessage("depthTypeAndAdjustActive");
    ui::animate(0.5, [this, open] {
        modeToolsHeight->setConstant(open ? 0 : ModeTools::depthToolsHeight);
        exposurePanelBottom->setConstant(open ? 0 : 2);
        view().layoutIfNeeded();
    });
    ui::animate(0.5, [this] { hideNDSelectionMenu(); });
}

void MainView::setDepthFilmViewVisible(bool visible) {
    ui::animate(0.5, [this, visible] { depthFilmView->setAlpha(visible ? 1 : 0); });
}

}  // namespace quorin

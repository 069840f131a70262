// The zoom presets and the camera-dependent look of the panel's button row.
// The presets keep no record of their own: their background images are the
// only state, and each configuration run recomputes the look.
#include <cmath>
#include <string>

#include "app/core/camera_codes.h"
#include "app/core/device_info.h"
#include "app/core/main_settings.h"
#include "camera_panels/exposure_panel.h"
#include "pickers/zoom_focus_rulers.h"
#include "platform/foundation/console.h"
#include "platform/ui/image.h"

namespace quorin {

namespace {

namespace S = MainSettings;

bool inDepthMode() { return isDepthMode(S::defaultSettings.quorinModeTag.get()); }

// Accepts a missing outlet, so the callers can run on a panel whose buttons are not all connected.
void setBackground(ui::Button* button, const char* name) {
    if (button) button->setBackgroundImage(ui::Image::named(name), ui::ControlStates::normal);
}

void showIf(ui::View* view, bool shown) {
    if (view) view->setHidden(!shown);
}

}  // namespace

// The model name is tested before the screen, so a matching model gets "5x" even on a tall one.
// The search is for a part of the name, so "15 Pro Max" matches too. No result means that the
// title should stay as it is.
std::optional<std::string> thirdPresetTitle(bool tallScreen, const std::string& modelName) {
    if (modelName.find("15 Pro") != std::string::npos) return "5x";
    if (tallScreen) return "3x";
    return std::nullopt;
}

void ExposurePanel::applyThirdPresetTitle() {
    const std::string& model = deviceModelName();
    foundation::debug("triple found iPhone modelName : " + model);
    auto title = thirdPresetTitle(S::runTimeValues.isLargeScreenLayout.get(), model);
    // Without a new title the button keeps the "2x" it was given in the nib.
    if (title && Button25) Button25->setTitle(*title, ui::ControlStates::normal);
}

void ExposurePanel::selectZoomPreset(int index) {
    // Indexes outside 0 to 2 are dropped here, before the owner could see them.
    if (index < 0 || index > 2) return;
    // The mark waits for the owner: a lens switch that fails, or a depth
    // camera the system does not offer, leaves the camera in use marked.
    if (auto* owner = delegate.get()) return owner->didSelectZoomPreset(index);
    // Reached only without an owner, since the branch above returns.
    markZoomPreset(index);
}

void ExposurePanel::markZoomPreset(int index) {
    switch (index) {
        case 0: selectUltraWideZoomPreset(); break;
        case 1: selectWideZoomPreset(); break;
        case 2: selectTeleZoomPreset(); break;
        default: break;
    }
}

// Sets all three backgrounds at every call, so the earlier mark is cleared without having to know
// which one it was.
void ExposurePanel::markPresets(const char* first, const char* middle, const char* third) {
    setBackground(button05.get(), first);
    setBackground(button1.get(), middle);
    setBackground(Button25.get(), third);
}

void ExposurePanel::selectUltraWideZoomPreset() {
    markPresets("selectionButtonSelected", "selectionButton", "selectionButton");
    // Has to follow markPresets, which gives this button the ordinary background. In the depth
    // modes the first preset stands for the lidar camera and shows its icon instead.
    if (inDepthMode()) setBackground(button05.get(), "LidarIconOn");
}

void ExposurePanel::selectWideZoomPreset() {
    markPresets("selectionButton", "selectionButtonSelected", "selectionButton");
    if (!inDepthMode() || !button05) return;
    setBackground(button05.get(), "lidarIcon");
    // The title is drawn over the background, so it is emptied to leave the icon clear.
    button05->setTitle("", ui::ControlStates::normal);
}

void ExposurePanel::selectTeleZoomPreset() {
    markPresets("selectionButton", "selectionButton", "selectionButtonSelected");
    if (!inDepthMode() || !button05) return;
    setBackground(button05.get(), "lidarIcon");
    button05->setTitle("", ui::ControlStates::normal);
}

// Rounds to two decimals first, so 1.2345 is shown and stored as 1.23. The stored factor is
// updated even if there is no ruler.
void ExposurePanel::showZoomOnRuler(float factor) {
    const float shown = std::round(factor * 100) / 100;
    if (auto* ruler = ManualZoomList.get()) {
        // The flag is up only during the call. It makes didSelectZoomValue return at once if the
        // ruler reports the value while being moved.
        showingZoom_ = true;
        ruler->selectDirectly(shown, true);
        showingZoom_ = false;
    }
    currentZoomFactor = shown;
}

void ExposurePanel::showZoom(float factor) {
    showZoomOnRuler(factor);
    // The manual camera's presets choose lenses, not zooms.
    if (S::defaultSettings.isCameraManual.get()) return;
    // The limits belong to the upper preset: 1.9 marks the first, 2 the second and 5 the third.
    markZoomPreset(factor < 2 ? 0 : factor < 5 ? 1 : 2);
}

void ExposurePanel::resetZoomPresetToWide() { markPresets("selectionButton", "selectionButtonSelected", "selectionButton"); }

// The parts build on each other: the camera decides which presets exist, the manual or automatic
// look sets widths, alphas and priorities, and the depth modes then override some of both. Moving
// the depth part up would let the others undo it.
void ExposurePanel::configureZoomPresets() {
    const auto& settings = S::defaultSettings;
    auto setConstant = [](ui::LayoutConstraint* c, double value) {
        if (c) c->setConstant(value);
    };
    auto setPriority = [](ui::LayoutConstraint* c, float priority) {
        if (c) c->setPriority(priority);
    };
    auto setAlpha = [](ui::View* view, double alpha) {
        if (view) view->setAlpha(alpha);
    };

    // 1. The camera in use.
    if (isCameraCode(S::runTimeValues.currentCameraCode.get(), CameraCode::front)) {
        // The casts give the list a single element type, which the loop needs because the outlets
        // are of different classes.
        for (ui::View* preset : {static_cast<ui::View*>(button1.get()), static_cast<ui::View*>(button05.get()),
                                 static_cast<ui::View*>(Button25.get())})
            showIf(preset, false);
        setConstant(zoomPresetWidth.get(), 0);
    } else {
        // Brings back all controls at full alpha. The next part must come later, as it fades some
        // of them out again for the automatic look.
        for (auto* button : {programButton.get(), focusLockButton.get(), zoomButton.get(), mfButton.get(), wbButton.get(),
                             isoButton.get(), shutterButton.get()}) {
            if (!button) continue;
            button->setUserInteractionEnabled(true);
            button->setAlpha(1);
        }
        setBackground(button05.get(), isCameraCode(S::runTimeValues.currentCameraCode.get(), CameraCode::ultraWide)
                                          ? "selectionButtonSelected"
                                          : "selectionButton");
        if (button05) button05->setTitle("0,5", ui::ControlStates::normal);
        showIf(Button25.get(), settings.builtInTelephotoCamera.get());
        showIf(button05.get(), settings.builtInUltraWideCamera.get());
        showIf(button1.get(), settings.builtInWideAngleCamera.get());
        // The first match wins, so a triple camera gives 110 even if a dual flag is set as well.
        double width = settings.builtInTripleCamera.get()                                           ? 110
                     : settings.builtInDualCamera.get() || settings.builtInDualWideCamera.get() ? 75
                                                                                                    : 0;
        setConstant(zoomPresetWidth.get(), width);
    }

    // 2. Manual or automatic look; 3.3 the depth modes always take the automatic one.
    bool depth = inDepthMode();
    // A depth mode counts as automatic here even while the manual setting is on; the setting
    // itself is not changed.
    bool manual = settings.isCameraManual.get() && !depth;
    for (auto* c : {wbButtonWidth.get(), exposureButtonWidth.get(), isoButtonWidth.get(), shutterSpeedButtonWidth.get(),
                    wbButtonCoverWidth.get()})
        setConstant(c, manual ? 35 : 0);
    // These controls fade but keep their 35 points, unlike those collapsed above. The zoom button
    // therefore has to be pinned to the row's end rather than to manual focus.
    for (ui::View* view : {static_cast<ui::View*>(mfButton.get()), manualFocusView.get(),
                           static_cast<ui::View*>(programButton.get()), static_cast<ui::View*>(focusLockButton.get())})
        setAlpha(view, manual ? 1 : 0);
    const float high = ui::LayoutPriority::defaultHigh, low = ui::LayoutPriority::defaultLow;
    // Each pair must be swapped as a whole, because equal priorities would leave the edge
    // undecided. Both values stay below required, as in the nib.
    setPriority(zoomButtonTrailingToSuperView.get(), manual ? low : high);
    setPriority(zoomButtonTrailingToMFButton.get(), manual ? high : low);
    setPriority(zoomPanelTrailingToCenterView.get(), manual ? high : low);
    setPriority(zoomPanelTrailingSafeArea.get(), manual ? low : high);
    setPriority(centerViewManualFocusTrailing.get(), manual ? high : low);
    // The three rulers share one place, so one is shown and the other two are made transparent.
    // Every run returns to the bias ruler.
    setAlpha(selectionList.get(), 1);
    setAlpha(shutterSpeedPanelList.get(), 0);
    setAlpha(isoPanelList.get(), 0);
    setAlpha(zoomButton.get(), 1);

    if (depth) {
        // Replaces the visibility chosen for the ordinary cameras: in the depth modes the three
        // buttons depend on the dual, lidar and dual-wide cameras.
        showIf(Button25.get(), settings.builtInDualCamera.get());
        showIf(button05.get(), settings.builtInLiDARDepthCamera.get());
        showIf(button1.get(), settings.builtInDualWideCamera.get());
        markPresets("lidarIcon", "selectionButtonSelected", "selectionButton");
        if (button05) button05->setTitle("", ui::ControlStates::normal);
        setAlpha(zoomButton.get(), 0);
    }

    // 4. The exposure ruler back to 0 (else the first entry above it).
    if (auto* ruler = selectionList.get()) ruler->selectDirectly(0, true);
    // The new constants and priorities take effect together in the next layout pass.
    setNeedsLayout();
}

}  // namespace quorin

// The two short-lived peaking overlays: after a manual focus or exposure
// change the focus-peak or over-exposure renderer shows on the live preview,
// and 1 s ticks take it away three seconds after the last change.
#include "app/core/camera_codes.h"
#include "app/core/main_settings.h"
#include "camera_screen/main_view.h"
#include "filters/core/chroma_key_blend_filter.h"
#include "platform/foundation/console.h"

namespace quorin {

namespace {

namespace S = MainSettings;
constexpr float kPeakSeconds = 3.0f;

// Peaking shows only over the plain photo preview.
bool peakingAllowed(bool settingOn) {
    return !S::runTimeValues.isLiveFilterSelected.get() && S::defaultSettings.quorinModeTag.get() == photoMode && settingOn;
}

}  // namespace

void MainView::setFocusPeakingActive(bool active) {
    if (!peakingAllowed(S::defaultSettings.isFocusPeakOn.get()) || !ifFocusPanelActive) return;
    S::runTimeValues.isFocusPeakingActive = active;
    showPeaking(active ? focusPeak : nullptr, focusPeakTimer, focusPeakTime, &MainView::focusPeakTick);
}

void MainView::leaveFocusPanel() {
    ifFocusPanelActive = false;
    if (focusPeakTimer) focusPeakTimer->invalidate();
    focusPeakTimer.reset();
    endFocusPeaking();
}

// The flag always drops, so the next focus change starts peaking again; the
// overlay goes only where peaking is what the preview shows (a look or
// another mode has replaced it otherwise).
void MainView::endFocusPeaking() {
    if (!S::runTimeValues.isFocusPeakingActive.get()) return;
    S::runTimeValues.isFocusPeakingActive = false;
    if (!peakingAllowed(S::defaultSettings.isFocusPeakOn.get())) return;
    cameraFeedManager().clearFilters();
    setPeakingOverlayHidden(true);
}

void MainView::showPeaking(const std::shared_ptr<FilterRenderer>& renderer, std::shared_ptr<dispatch::Timer>& timer,
                           float& secondsLeft, void (MainView::*tick)()) {
    if (!renderer) {
        cameraFeedManager().clearFilters();
        setPeakingOverlayHidden(true);
        return;
    }
    cameraFeedManager().installFilters(renderer, renderer);
    setPeakingOverlayHidden(false);
    // Every change restarts the window: one countdown at a time.
    if (timer) timer->invalidate();
    secondsLeft = kPeakSeconds;
    ui::Weak<MainView> weak(this);
    timer = dispatch::Timer::scheduled(1.0, true, [weak, tick](dispatch::Timer&) {
        if (auto* screen = weak.get()) (screen->*tick)();
    });
}

void MainView::focusPeakTick() {
    focusPeakTime -= 1;
    if (focusPeakTime != 0) return;
    if (focusPeakTimer) focusPeakTimer->invalidate();
    focusPeakTimer.reset();
    endFocusPeaking();
}

void MainView::setExposurePeakingActive(bool active) {
    if (!peakingAllowed(S::defaultSettings.isOverexposureOn.get())) {
        S::runTimeValues.isOverexposureActive = false;
        return;
    }
    S::runTimeValues.isOverexposureActive = active;
    showPeaking(active ? exposurePeak : nullptr, exposurePeakTimer, exposurePeakTime, &MainView::exposurePeakTick);
}

void MainView::applyOverexposureColor() {
    const std::int64_t colour = S::defaultSettings.overexposureColor.get();
    auto apply = [colour](const std::shared_ptr<FilterRenderer>& renderer) {
        if (auto* overlay = dynamic_cast<ChromaKeyBlendFilter*>(renderer.get())) overlay->overexposureColor = colour;
    };
    apply(exposurePeak);
    for (const auto* list : {&filterRenderersVideo, &filterRenderersPhoto})
        for (const auto& renderer : *list) apply(renderer);
}

void MainView::exposurePeakTick() {
    exposurePeakTime -= 1;
    foundation::debug("updateExposurePeakTimer");
    if (exposurePeakTime != 0) return;
    if (exposurePeakTimer) exposurePeakTimer->invalidate();
    exposurePeakTimer.reset();
    if (peakingAllowed(S::defaultSettings.isOverexposureOn.get())) {
        cameraFeedManager().clearFilters();
        setPeakingOverlayHidden(true);
    }
    S::runTimeValues.isOverexposureActive = false;
}

}  // namespace quorin

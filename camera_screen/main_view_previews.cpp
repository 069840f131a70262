// The two previews (the plain capture-layer picture and the Metal preview of
// filtered frames; one shows at a time), the full-screen preview switch, the
// video mode's format toggles, and closing the menus and tool panels.
#include <algorithm>
#include <string>

#include "app/core/camera_codes.h"
#include "app/core/main_settings.h"
#include "camera_screen/button_images.h"
#include "camera_screen/main_view.h"
#include "camera_screen/settings_menu_controller.h"
#include "platform/foundation/console.h"
#include "platform/ui/animation.h"

namespace quorin {

namespace S = MainSettings;

// Both branches drop the stacked frame and the texture cache, so neither outlives the switch.
// Drawing is stopped before the Metal view is cleared and started again after prepareDrawing.
void MainView::setCapturePreviewVisible(bool visible) {
    auto& manager = cameraFeedManager();
    if (visible) {
        previewView->setAlpha(1);
        previewMetalView->setAlpha(0);
        // A depth mode detaches the session further down; this puts it back, and leaves one
        // already attached alone.
        if (!previewView->session()) previewView->setSession(&manager.session());
        previewMetalView->setDrawing(false);
        previewMetalView->clear();
        previewMetalView->setTextureCache(nullptr);
        foundation::debug("currentPixelBuffer nil 1 hide preview");
        manager.clearStackedFrame();
        return;
    }
    previewView->setAlpha(0);
    previewMetalView->setAlpha(1);
    // The depth modes draw only through the Metal preview.
    auto tag = S::defaultSettings.quorinModeTag.get();
    if (isDepthMode(tag)) previewView->setSession(nullptr);
    manager.clearStackedFrame();
    foundation::debug("currentPixelBuffer nil 2");
    previewMetalView->setTextureCache(nullptr);
    previewMetalView->prepareDrawing();
    previewMetalView->setDrawing(true);
    previewMetalView->setTextureCache(nullptr);
}

// True here matches true in setCapturePreviewVisible: the plain picture shows. The capture session
// is not touched either way, since peaking runs over the photo preview, so hiding the overlay
// needs no reattaching.
void MainView::setPeakingOverlayHidden(bool hidden) {
    auto& manager = cameraFeedManager();
    previewView->setAlpha(hidden ? 1 : 0);
    previewMetalView->setAlpha(hidden ? 0 : 1);
    if (hidden) {
        previewMetalView->setDrawing(false);
        previewMetalView->clear();
        previewMetalView->setTextureCache(nullptr);
        foundation::debug("currentPixelBuffer nil 1 hide overlay");
        manager.clearStackedFrame();
        return;
    }
    manager.clearStackedFrame();
    previewMetalView->setTextureCache(nullptr);
    previewMetalView->prepareDrawing();
    previewMetalView->setDrawing(true);
    previewMetalView->setTextureCache(nullptr);
}

// Full screen means zero insets on the four sides. Otherwise the sides take 5, and top and bottom
// take what configureForDevice stored, 40 and 130 on a screen 812 high, so that method has to
// choose its row first.
void MainView::setPreviewFullScreen(bool full) {
    ui::animate(0.5, [this, full] {
        previewViewContainerTop->setConstant(full ? 0 : previewContainerTop);
        previewViewContainerBottom->setConstant(full ? 0 : previewContainerBottom);
        PreviewContainerTrailing->setConstant(full ? 0 : 5);
        PreviewContainerLeading->setConstant(full ? 0 : 5);
        // Laying out inside the block is what animates the new constants; left to the next layout
        // pass they would jump.
        view().layoutIfNeeded();
    });
}

// ---- HDR video and ProRes toggles of the video mode

void MainView::setProResVideoMode(bool on) {
    proResVideoMode = on;
    cameraFeedManager().setProResVideo(on);
    // No look and no frame-rate change while ProRes records.
    filmSlotView->setAlpha(on ? 0.3 : 1);
    filmOpenButton->setUserInteractionEnabled(!on);
    nsRulerButton2->setAlpha(on ? 0.3 : 1);
    nsRulerButton2->setUserInteractionEnabled(!on);
    setBackgroundNamed(nsRulerButton1.get(), on ? "proResON" : "proResOFF");
    if (!on) return;
    // With this flag down setFocusPeakingActive returns early, so a focus change no longer brings
    // up the overlay.
    ifFocusPanelActive = false;
    ui::animate(0.5, [this] { settingsMenu().closeToolPanels(); });
    exposurePanel->closeSubPanels();
}

// nsRulerButton1 is shared with setProResVideoMode, so the later call of the two decides its
// picture. nsRulerButton2 is left as it is here, unlike under ProRes.
void MainView::setHDRVideoMode(bool on) {
    hdrVideoMode = on;
    cameraFeedManager().setHDRVideo(on);
    filmSlotView->setAlpha(on ? 0.3 : 1);
    filmOpenButton->setUserInteractionEnabled(!on);
    setBackgroundNamed(nsRulerButton1.get(), on ? "selectedButton" : "selectionButtonBlack");
    if (!on) return;
    ifFocusPanelActive = false;
    ui::animate(0.5, [this] { settingsMenu().closeToolPanels(); });
    exposurePanel->closeSubPanels();
}

void MainView::setZoomPresetButtonsLocked(bool locked) {
    for (auto* button : {exposurePanel->button1.get(), exposurePanel->button05.get(), exposurePanel->Button25.get()}) {
        if (!button) continue;
        button->setUserInteractionEnabled(!locked);
        button->setAlpha(locked ? 0.3 : 1);
    }
}

// ---- menus

double MainView::parkedMenuBottom(const ui::View& menu) const {
    // The more negative value wins: with -350 stored, a menu 400 high parks at -400 and one 300
    // high at -350.
    return std::min(modeAndSettingsMenuBottom, -menu.bounds().height());
}

}  // namespace quorin

// Camera mode switching and the icons repainted from the settings record.
// The mode switch's full work (controls, session preset, panels) joins the
// first part here.
#include "app/core/main_settings.h"
#include "camera_screen/main_view.h"

namespace quorin {

void MainView::selectCameraMode(int tag) {
    // A switch is in progress: the volume buttons take no photo meanwhile.
    isVolumeShutterActive = true;
    MainSettings::defaultSettings.quorinModeTag = tag;
    setCapturePreviewVisible(true);
}

// Hooks of the panels the mode switch repaints (the settings menu's icon
// refreshers are in main_view_menu.cpp).
void MainView::setHdrRulerButtonVisible(bool) {}
void MainView::layoutSaliencyLayers() {}
void MainView::refreshSaliencyLayers() {}

}  // namespace quorin

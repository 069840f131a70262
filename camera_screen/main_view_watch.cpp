// The watch remote's entry points on the screen: each forwards to the
// controller (watch_remote_controller.cpp); the lens choices are the
// exposure panel's zoom presets.
#include "camera_screen/exposure_panel_controller.h"
#include "camera_screen/main_view.h"
#include "camera_screen/watch_remote_controller.h"

namespace quorin {

void MainView::sendFrameToWatch(const foundation::Data& jpeg) { watchRemote_->sendFrame(jpeg); }

namespace {

// As the panel's own preset buttons, under the same rule: only while the
// screen's lock leaves the preset usable, and a lens change (not a zoom)
// only while no capture holds the camera. The chosen one is marked.
void selectLensFromWatch(MainView& screen, int preset) {
    auto* panel = screen.exposurePanel.get();
    if (!panel || !panel->isUserInteractionEnabled()) return;
    ui::Button* presets[] = {panel->button05.get(), panel->button1.get(), panel->Button25.get()};
    if (auto* button = presets[preset]; button && !button->isUserInteractionEnabled()) return;
    if (!screen.exposurePanelController().letsZoomPreset(preset)) return;
    panel->selectZoomPreset(preset);
}

}  // namespace

void MainView::selectTelephotoFromWatch() { selectLensFromWatch(*this, 2); }
void MainView::selectUltraWideFromWatch() { selectLensFromWatch(*this, 0); }
void MainView::selectWideFromWatch() { selectLensFromWatch(*this, 1); }

}  // namespace quorin

// The settings menu's entry points on the screen: each forwards to the
// controller (settings_menu_controller.cpp).
#include "camera_screen/main_view.h"
#include "camera_screen/settings_menu_controller.h"

namespace quorin {

void MainView::defineMenuActions() {
    for (auto& [selector, action] : settingsMenu_->actions()) defineAction(selector, std::move(action));
}



}  // namespace quorin

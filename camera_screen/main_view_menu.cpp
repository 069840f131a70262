// The settings menu's entry points on the screen: each forwards to the
// controller (settings_menu_controller.cpp).
#include "camera_screen/main_view.h"
#include "camera_screen/settings_menu_controller.h"

namespace quorin {

void MainView::defineMenuActions() {
    for (auto& [selector, action] : settingsMenu_->actions()) defineAction(selector, std::move(action));
}

void MainView::closeMenus() { settingsMenu_->close(); }
void MainView::closeToolPanels() { settingsMenu_->closeToolPanels(); }
void MainView::closeSettingsSubmenus() { settingsMenu_->closeSubmenus(); }
void MainView::selectAspectRatio(int id) { settingsMenu_->selectAspectRatio(id); }
void MainView::showAspectRatio(std::int64_t id) { settingsMenu_->showAspectRatio(id); }

void MainView::updateGridOverlay() { settingsMenu_->updateGridOverlay(); }
void MainView::updateFileFormatIcon() { settingsMenu_->updateFileFormatIcon(); }
void MainView::updateTimerTypeIcons() { settingsMenu_->updateTimerTypeIcons(); }
void MainView::updateMicTypeButton() { settingsMenu_->updateMicTypeButton(); }
void MainView::updateHDRModeIcon() { settingsMenu_->updateHDRModeIcon(); }
void MainView::setupStereoRecorderForMicType() { settingsMenu_->setupStereoRecorderForMicType(); }

}  // namespace quorin

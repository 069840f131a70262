// The tool panel's and the live look panel's entry points on the screen:
// each forwards to the controller (tool_panel_controller.cpp).
#include "camera_screen/main_view.h"
#include "camera_screen/tool_panel_controller.h"

namespace quorin {

void MainView::setUpFilterPanel() {
    if (filmList) filmList->delegate = static_cast<FilterListMainDelegate*>(toolPanel_.get());
    defineAction("filmOpenButtonAction:", [this](ui::Object*) { toolPanel_->toggleFilmPanel(); });
}

void MainView::installWithValues(const std::vector<std::shared_ptr<FilterRenderer>>& video,
                                 const std::vector<std::shared_ptr<FilterRenderer>>& photo, int index, int blurIndex) {
    toolPanel_->installWithValues(video, photo, index, blurIndex);
}

}  // namespace quorin

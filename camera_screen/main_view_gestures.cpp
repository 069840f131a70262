// The camera screen's gestures: the menus' and indicators' pans, the
// preview's tap to focus and expose and its pinch to zoom. Hooks for the
// gesture handlers.
#include "camera_screen/main_view.h"

namespace quorin {

void MainView::defineGestureActions() {
    using Handler = void (MainView::*)(ui::GestureRecognizer&);
    static const std::pair<const char*, Handler> gestures[] = {
        {"draggedView:", &MainView::draggedView},
        {"draggedViewSettings:", &MainView::draggedViewSettings},
        {"draggedViewFocus:", &MainView::draggedViewFocus},
        {"draggedViewExposure:", &MainView::draggedViewExposure},
        {"focusAndExposeTap:", &MainView::focusAndExposeTap},
        {"pincgGesture:", &MainView::pincgGesture},
    };
    for (const auto& [selector, handler] : gestures) {
        defineAction(selector, [this, handler = handler](ui::Object* sender) {
            if (auto* recognizer = dynamic_cast<ui::GestureRecognizer*>(sender)) (this->*handler)(*recognizer);
        });
    }
}

void MainView::draggedView(ui::GestureRecognizer&) {}
void MainView::draggedViewSettings(ui::GestureRecognizer&) {}
void MainView::draggedViewFocus(ui::GestureRecognizer&) {}
void MainView::draggedViewExposure(ui::GestureRecognizer&) {}
void MainView::focusAndExposeTap(ui::GestureRecognizer&) {}
void MainView::pincgGesture(ui::GestureRecognizer&) {}

}  // namespace quorin

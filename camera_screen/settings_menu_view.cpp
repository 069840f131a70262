#include "camera_screen/settings_menu_view.h"

namespace quorin {

bool SettingsMenuView::pointInside(ui::Point point, const ui::Event* event) const {
    if (ui::View::pointInside(point, event)) return true;
    // A hidden, transparent or collapsed subview takes no point (hitTest says so).
    for (const auto& sub : subviews())
        if (sub->hitTest(convertPoint(point, sub.get()), event)) return true;
    return false;
}

}  // namespace quorin

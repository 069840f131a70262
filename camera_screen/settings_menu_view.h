// The settings menu's panel. Its submenu row and explanation card stand
// above the panel, outside its bounds, so a plain view's hit testing would
// never reach their buttons: this panel also answers for points that fall
// on one of its shown subviews beyond its edges.
#pragma once

#include "platform/ui/view.h"

namespace quorin {

class SettingsMenuView : public ui::View {
public:
    using ui::View::View;
    bool pointInside(ui::Point point, const ui::Event* event) const override;
};

}  // namespace quorin

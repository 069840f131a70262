// Accessibility identifiers: the names scripts and assistive tools find
// views by. Nib builders give the controls they make their outlet names, so
// a script can say "tap shutterButton" rather than where the button stands.
//
// The names live beside the views (a view that is destroyed loses its
// name); a view has at most one.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/geometry.h"

namespace ui {

class View;
class Window;

void setAccessibilityIdentifier(View& view, std::string name);
// Empty when the view has no name.
std::string accessibilityIdentifier(const View& view);

struct NamedView {
    View* view = nullptr;
    Point centre;  // in the window's space
};

// The views of the window's tree named `name` that a finger could reach:
// shown (neither they nor an ancestor hidden or transparent) and the
// front-most interactive view under their centre inside them. Nearest the
// top of the window first, then nearest its left.
std::vector<NamedView> reachableViewsNamed(Window& window, std::string_view name);

}  // namespace ui

// How the editor's panels load their content: the nib named after the
// panel, made with the panel as owner (binding its outlets), its first view
// filling the panel through edge constraints.
#pragma once

#include <memory>

#include "platform/ui/view.h"

namespace quorin {

// The content view; stops the program when the nib makes no view.
std::shared_ptr<ui::View> embedPanelNib(ui::View& panel, const char* nibName);

}  // namespace quorin

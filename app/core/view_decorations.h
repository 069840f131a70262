// Decorators: the decorations every view takes by name from its nib (corner
// radius, border, shadow), the shared list-cell colours, and the registration
// of the attribute keys nibs set ("CornerRadius", "borderWidth", ...).
#pragma once

#include <optional>

#include "platform/ui/color.h"
#include "platform/ui/geometry.h"
#include "platform/ui/view.h"

namespace quorin {

// The layer's corner radius; masking to the bounds exactly when above 0.
void setCornerRadius(ui::View& view, double radius);
double cornerRadius(const ui::View& view);
// The same decoration under the second name nibs use.
inline void setCornerWidth(ui::View& view, double radius) { setCornerRadius(view, radius); }

void setBorderWidth(ui::View& view, double width);
double borderWidth(const ui::View& view);
void setBorderColor(ui::View& view, std::optional<ui::Color> color);
std::optional<ui::Color> borderColor(const ui::View& view);
void setShadowRadius(ui::View& view, double radius);
double shadowRadius(const ui::View& view);
void setShadowOffset(ui::View& view, ui::Size offset);
ui::Size shadowOffset(const ui::View& view);
void setShadowColor(ui::View& view, std::optional<ui::Color> color);
std::optional<ui::Color> shadowColor(const ui::View& view);
void setShadowOpacity(ui::View& view, float opacity);
float shadowOpacity(const ui::View& view);

// List-cell backgrounds: the selected cell, and the others in two styles.
const ui::Color& cellGreenColor();
const ui::Color& cellRedColor();
const ui::Color& cellGreyColor();

// Registers the keys of the decorations, of PaddingLabel's insets and the
// "dismissKeyboard" action of every screen (once; later calls do nothing).
void registerViewHelpers();

}  // namespace quorin

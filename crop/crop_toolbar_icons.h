// The crop toolbar's three icons, drawn in code in white on transparent at
// the screen's scale: a quarter turn to the left, the ratio symbol and the
// reset arrow.
#pragma once

#include <optional>

#include "platform/imageio/image.h"
#include "platform/ui/image.h"

namespace quorin {

// The drawings as pictures at `scale` pixels per point.
std::optional<imageio::Image> drawRotateLeftIcon(double scale);
std::optional<imageio::Image> drawRatioIcon(double scale);
std::optional<imageio::Image> drawResetIcon(double scale);

// The same at the main screen's scale, for buttons.
std::optional<ui::Image> rotateLeftIcon();
std::optional<ui::Image> ratioIcon();
std::optional<ui::Image> resetIcon();

}  // namespace quorin

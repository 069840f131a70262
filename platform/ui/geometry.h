// The view tree's names for the shared geometry types (platform/graphics).
#pragma once

#include "platform/graphics/geometry.h"

namespace ui {

using graphics::AffineTransform;
using graphics::distance;
using graphics::EdgeInsets;
using graphics::Point;
using graphics::Rect;
using graphics::Size;

}  // namespace ui

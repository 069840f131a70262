// Image code's names for the shared geometry types and paths
// (platform/graphics), in pixels or points as each function says.
#pragma once

#include "platform/graphics/geometry.h"
#include "platform/graphics/path.h"

namespace imageio {

using graphics::AffineTransform;
using graphics::Path;
using graphics::Point;
using graphics::Rect;
using graphics::Size;

}  // namespace imageio

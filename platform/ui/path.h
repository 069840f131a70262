// The view tree's names for the shared path type (platform/graphics).
#pragma once

#include "platform/graphics/path.h"
#include "platform/ui/geometry.h"

namespace ui {

using graphics::FillRule;
using graphics::LineCap;
using graphics::LineJoin;
using graphics::Path;
using graphics::PathElement;

}  // namespace ui

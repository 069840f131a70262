// The view tree's name for the shared colour type (platform/graphics).
#pragma once

#include "platform/graphics/color.h"

namespace ui {

using graphics::Color;

}  // namespace ui

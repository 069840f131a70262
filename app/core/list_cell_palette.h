// The selection palette of the text-row lists: the chosen row's background,
// and the other rows' in the two list styles. Each colour is made once.
#pragma once

#include "platform/ui/color.h"

namespace quorin {

// The chosen row in every list (60, 140, 37).
const ui::Color& selectedCellColor();
// The other rows of the codec, ProRes codec, stabilisation and language lists (156, 2, 0).
const ui::Color& unselectedCellColor();
// The other rows of the slow-motion and HDR mode lists (66, 66, 66).
const ui::Color& unselectedCellGrayColor();

}  // namespace quorin

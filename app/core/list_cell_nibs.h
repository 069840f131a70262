// The nibs of the shared list cells, "PhotoQualityCell" and "DovizazaCell",
// and the parts the filter strip's picture tiles share.
#pragma once

#include <memory>

#include "platform/ui/label.h"
#include "platform/ui/view.h"

namespace quorin {

// The chosen tile's frame: a yellow rounded border, hidden until chosen.
std::shared_ptr<ui::View> makeChosenTileMarker(const ui::Rect& frame);
// A tile's caption: white, centred, shrinking to fit.
std::shared_ptr<ui::Label> makeTileCaption(const ui::Rect& frame);

// Registers both nibs (once; later calls do nothing). Lists call it before
// they register the cells for reuse.
void registerSharedListCellNibs();

}  // namespace quorin

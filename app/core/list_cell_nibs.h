// The nibs of the shared list cells, "PhotoQualityCell" and "DovizazaCell".
#pragma once

namespace quorin {

// Registers both nibs (once; later calls do nothing). Lists call it before
// they register the cells for reuse.
void registerSharedListCellNibs();

}  // namespace quorin

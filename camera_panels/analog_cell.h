// AnalogCell: a film-stock tile of the filter strip, the stock's picture
// and the marker of the chosen tile; the stock's name is never shown.
#pragma once

#include "platform/ui/collection_view_cell.h"
#include "platform/ui/image_view.h"

namespace quorin {

class AnalogCell : public ui::CollectionViewCell {
public:
    // The nib's name, also the identifier the strip registers it under.
    static constexpr const char* nibName = "AnalogCell";

    using ui::CollectionViewCell::CollectionViewCell;

    ui::Weak<ui::View> selectedView;
    ui::Weak<ui::ImageView> filterImage;
};

// Registers the nib "AnalogCell" (once).
void registerAnalogCellNib();

}  // namespace quorin

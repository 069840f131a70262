// PhotoQualityCell: the text row of the option lists (codecs, ProRes
// flavours, stabilisation and slow-motion modes, languages, HDR modes). A
// nib with two outlets and no behaviour of its own: the lists set the
// background that marks the chosen row and the row's text every time they
// hand a cell out, so nothing of a reused cell's earlier row survives.
#pragma once

#include <string>

#include "platform/ui/collection_view_cell.h"
#include "platform/ui/label.h"

namespace quorin {

class PhotoQualityCell : public ui::CollectionViewCell {
public:
    // The nib's name, also the identifier lists register and dequeue it under.
    static constexpr const char* nibName = "PhotoQualityCell";

    using ui::CollectionViewCell::CollectionViewCell;

    ui::Weak<ui::View> cellBG;
    ui::Weak<ui::Label> cellLabel;
};

// Fills the cell for `row` of a list whose chosen row is `chosenRow` (-1:
// none yet): the chosen row's colour or the list's `unselectedColor`, and
// the text, shrunk to the label's width where the list wants it.
void fillPhotoQualityCell(PhotoQualityCell& cell, int row, int chosenRow, const std::string& text,
                          const ui::Color& unselectedColor, bool shrinkToFit = false);

}  // namespace quorin

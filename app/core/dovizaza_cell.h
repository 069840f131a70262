// DovizazaCell: the picture tile of the camera's filter list while it shows
// the Dovizaza looks: the look's picture, its name and a marker on the
// chosen tile. A nib with three outlets and no behaviour of its own.
#pragma once

#include <optional>
#include <string>

#include "platform/ui/collection_view_cell.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"

namespace quorin {

class DovizazaCell : public ui::CollectionViewCell {
public:
    // The nib's name, also the identifier lists register and dequeue it under.
    static constexpr const char* nibName = "DovizazaCell";

    using ui::CollectionViewCell::CollectionViewCell;

    ui::Weak<ui::View> selectedView;
    ui::Weak<ui::ImageView> cellImage;
    ui::Weak<ui::Label> cellLabel;
};

// Fills the tile for `row` of a list whose chosen row is `chosenRow`: the
// marker only on the chosen tile; the name and the bundle picture when the
// entry has them (an absent one leaves the cell's as it is, a name that no
// picture has shows none); the name turned a quarter in a 0.5 s animation
// while the list is in landscape, and back otherwise.
void fillDovizazaCell(DovizazaCell& cell, int row, int chosenRow, const std::optional<std::string>& name,
                      const std::optional<std::string>& imageName, bool isLandscape);

}  // namespace quorin

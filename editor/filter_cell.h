// The tile of the editor's horizontal lists (films, adjustment tools, depth
// collection), built by the nib "FilterCell": a coloured plate that marks the
// choice, an icon, a value label in the icon's place and a caption. The
// lists set colours, texts, pictures and visibility.
#pragma once

#include "platform/ui/collection_view_cell.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"

namespace quorin {

class FilterCell : public ui::CollectionViewCell {
public:
    static constexpr const char* nibName = "FilterCell";
    using ui::CollectionViewCell::CollectionViewCell;

    ui::Weak<ui::View> selectedView;
    ui::Weak<ui::Label> selectedValue;
    ui::Weak<ui::ImageView> filterImage;
    ui::Weak<ui::Label> filterLabel;

    // The plate of the chosen tile: green 23/172/0; black otherwise.
    static ui::Color selectionColor() { return ui::Color::rgb255(23, 172, 0); }
    void showSelected(bool selected) {
        if (auto* plate = selectedView.get()) plate->setBackgroundColor(selected ? selectionColor() : ui::Color::black());
    }
};

// Registers "FilterCell" (once).
void registerFilterCellNib();

}  // namespace quorin

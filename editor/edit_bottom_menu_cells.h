// The cells of the edit screen's bottom menu, built by their nibs: an icon
// over a label ("EditViewBottomMenuCell"), and an empty spacer ("BlockCell").
#pragma once

#include "platform/ui/collection_view_cell.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"

namespace quorin {

class EditViewBottomMenuCell : public ui::CollectionViewCell {
public:
    static constexpr const char* nibName = "EditViewBottomMenuCell";
    using ui::CollectionViewCell::CollectionViewCell;

    ui::Weak<ui::Label> cellLabel;
    ui::Weak<ui::ImageView> cellImage;
};

class BlockCell : public ui::CollectionViewCell {
public:
    static constexpr const char* nibName = "BlockCell";
    using ui::CollectionViewCell::CollectionViewCell;
};

// Registers both nibs (once).
void registerBottomMenuCellNibs();

}  // namespace quorin

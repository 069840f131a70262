// The settings menu's row and section header, from the nibs
// "GenericSettingsCell" and "GenericSettingsHeaderCell". Neither has
// behaviour of its own: the menu fills them.
#pragma once

#include "platform/ui/button.h"
#include "platform/ui/collection_view_cell.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/layout_constraint.h"

namespace quorin {

class GenericSettingsCell : public ui::CollectionViewCell {
public:
    static constexpr const char* nibName = "GenericSettingsCell";
    using ui::CollectionViewCell::CollectionViewCell;

    ui::Weak<ui::LayoutConstraint> cellImageLeading;
    ui::Weak<ui::LayoutConstraint> cellImageWidth;
    ui::Weak<ui::LayoutConstraint> cellImageHeight;
    ui::Weak<ui::ImageView> cellImage;
    ui::Weak<ui::Label> cellLabel;
};

class GenericSettingsHeaderCell : public ui::CollectionReusableView {
public:
    static constexpr const char* nibName = "GenericSettingsHeaderCell";
    using ui::CollectionReusableView::CollectionReusableView;

    ui::Weak<ui::Label> cellLabel;
    ui::Weak<ui::Button> expandButton;
};

}  // namespace quorin

/*
 * Builds the bottom menu's two cells in code and registers a builder for each under its nib name,
 * so that the cells can be made by name.
 */
#include "editor/edit_bottom_menu_cells.h"

#include <mutex>

#include "platform/ui/nib.h"

namespace quorin {

namespace {

// A 30-point icon on a rounded plate (the plate's colour marks unsaved and
// adjusted edits), the label under it.
ui::NibContents buildMenuCell(ui::Object&) {
    auto cell = ui::make<EditViewBottomMenuCell>(ui::Rect{0, 0, 60, 55});
    // The 32-point plate is centred in the 60-point cell (14 + 32 + 14), and its two flexible
    // margins keep it centred when the width changes.
    auto icon = ui::make<ui::ImageView>(ui::Rect{14, 4, 32, 32});
    icon->setContentMode(ui::ContentMode::center);
    icon->layer().setCornerRadius(6);
    icon->setAutoresizingMask(ui::Autoresizing::flexibleLeftMargin | ui::Autoresizing::flexibleRightMargin);
    auto label = ui::make<ui::Label>(ui::Rect{1, 38, 58, 15});
    label->setAutoresizingMask(ui::Autoresizing::flexibleWidth);
    label->setFont(ui::Font::system(10, ui::FontWeight::medium));
    label->setTextColor(ui::Color::white());
    label->setTextAlignment(ui::TextAlignment::center);
    label->setAdjustsFontSizeToFitWidth(true);
    // A long caption shrinks from 10 points to no less than 6 (10 x 0.6).
    label->setMinimumScaleFactor(0.6);
    cell->contentView().addSubview(icon);
    cell->contentView().addSubview(label);
    // The cell's outlets are weak: the content view's hold on its subviews keeps the icon and
    // label alive once the builder returns.
    cell->cellImage = icon.get();
    cell->cellLabel = label.get();
    return {{cell}};
}

}  // namespace

void registerBottomMenuCellNibs() {
    static std::once_flag once;
    std::call_once(once, [] {
        auto& nibs = ui::NibRegistry::shared();
        nibs.registerNib(EditViewBottomMenuCell::nibName, buildMenuCell);
        nibs.registerNib(BlockCell::nibName,
                         [](ui::Object&) { return ui::NibContents{{ui::make<BlockCell>(ui::Rect{0, 0, 10, 55})}}; });
    });
}

}  // namespace quorin

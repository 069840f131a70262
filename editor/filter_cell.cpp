// The nib "FilterCell": a rounded plate inset in the tile, the icon (or the
// value label in its place) in the upper part, the caption under it.
#include "editor/filter_cell.h"

#include <mutex>

#include "platform/ui/accessibility.h"
#include "platform/ui/nib.h"

namespace quorin {

namespace {

// The sizes below are for a tile 75 wide; in a wider one the autoresizing masks stretch the plate
// and the labels.
ui::NibContents buildFilterCell(ui::Object&) {
    auto cell = ui::make<FilterCell>(ui::Rect{0, 0, 75, 90});
    ui::setAccessibilityIdentifier(*cell, FilterCell::nibName);
    const auto flexible = ui::Autoresizing::flexibleWidth | ui::Autoresizing::flexibleHeight;
    auto plate = ui::make<ui::View>(cell->contentView().bounds().insetBy(3, 3));
    plate->setAutoresizingMask(flexible);
    plate->setBackgroundColor(ui::Color::black());
    plate->layer().setCornerRadius(8);
    // 19.5 + 36 + 19.5 = 75, so the icon is centred, and the flexible side margins keep it centred
    // at other widths.
    auto icon = ui::make<ui::ImageView>(ui::Rect{19.5, 14, 36, 36});
    icon->setContentMode(ui::ContentMode::scaleAspectFit);
    icon->setAutoresizingMask(ui::Autoresizing::flexibleLeftMargin | ui::Autoresizing::flexibleRightMargin);
    auto value = ui::make<ui::Label>(ui::Rect{6, 14, 63, 36});
    value->setAutoresizingMask(ui::Autoresizing::flexibleWidth);
    value->setFont(ui::Font::system(15, ui::FontWeight::semibold));
    value->setTextColor(ui::Color::white());
    value->setTextAlignment(ui::TextAlignment::center);
    value->setAdjustsFontSizeToFitWidth(true);
    value->setMinimumScaleFactor(0.5);
    // The value sits where the icon does, so only one of the two may show; a new tile starts with
    // the icon.
    value->setHidden(true);
    auto caption = ui::make<ui::Label>(ui::Rect{5, 56, 65, 24});
    caption->setAutoresizingMask(ui::Autoresizing::flexibleWidth);
    caption->setFont(ui::Font::system(11, ui::FontWeight::medium));
    caption->setTextColor(ui::Color::white());
    caption->setTextAlignment(ui::TextAlignment::center);
    caption->setAdjustsFontSizeToFitWidth(true);
    caption->setMinimumScaleFactor(0.5);
    // The plate goes in first, as later subviews draw over earlier ones and it has to stay behind
    // the icon and the texts.
    for (const auto& v : std::initializer_list<std::shared_ptr<ui::View>>{plate, icon, value, caption})
        cell->contentView().addSubview(v);
    // The outlets are weak: the content view, which now holds the four parts, keeps them alive
    // once the local pointers are gone.
    cell->selectedView = plate.get();
    cell->selectedValue = value.get();
    cell->filterImage = icon.get();
    cell->filterLabel = caption.get();
    return {{cell}};
}

}  // namespace

void registerFilterCellNib() {
    static std::once_flag once;
    std::call_once(once, [] { ui::NibRegistry::shared().registerNib(FilterCell::nibName, buildFilterCell); });
}

}  // namespace quorin

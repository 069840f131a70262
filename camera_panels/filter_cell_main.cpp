/*
 * Builds the tile in code and registers that builder under the cell's nib name. The picture,
 * marker and caption go into the content view, which keeps them alive, while the cell's outlets
 * refer to them weakly.
 */
#include "camera_panels/filter_cell_main.h"

#include <mutex>

#include "app/core/list_cell_nibs.h"
#include "platform/ui/accessibility.h"
#include "platform/ui/nib.h"

namespace quorin {

namespace {

// 95 x 115: a dark plate with the picture, the name under it, a frame on
// the chosen tile.
ui::NibContents buildFilterCellMain(ui::Object&) {
    auto cell = ui::make<FilterCellMain>(ui::Rect{0, 0, 95, 115});
    ui::setAccessibilityIdentifier(*cell, FilterCellMain::nibName);
    auto image = ui::make<ui::ImageView>(ui::Rect{2, 2, 91, 88});
    image->setContentMode(ui::ContentMode::scaleAspectFit);
    image->setBackgroundColor(ui::Color::gray(0.12, 0.9));
    image->layer().setCornerRadius(6);
    image->setClipsToBounds(true);
    auto marker = makeChosenTileMarker(ui::Rect{0, 0, 95, 92});
    auto label = makeTileCaption(ui::Rect{0, 94, 95, 20});
    // The marker is added after the picture so that its frame is drawn on top of it.
    cell->contentView().addSubview(image);
    cell->contentView().addSubview(marker);
    cell->contentView().addSubview(label);
    cell->filterImage = image.get();
    cell->selectedView = marker.get();
    cell->filterLabel = label.get();
    return {{cell}};
}

}  // namespace

void registerFilterCellMainNib() {
    // Each looks list asks for this registration when it is set up; the flag makes repeats
    // harmless.
    static std::once_flag once;
    std::call_once(once, [] { ui::NibRegistry::shared().registerNib(FilterCellMain::nibName, buildFilterCellMain); });
}

}  // namespace quorin

/*
 * Builds the tile of the film-stock strip in code and registers that builder under the cell's nib
 * name, so a strip can load it by name. Registration must come before the first load.
 */
#include "camera_panels/analog_cell.h"

#include <mutex>

#include "app/core/list_cell_nibs.h"
#include "platform/ui/accessibility.h"
#include "platform/ui/nib.h"

namespace quorin {

namespace {

// 80 x 115: the picture fills the tile; the chosen one is framed.
ui::NibContents buildAnalogCell(ui::Object&) {
    auto cell = ui::make<AnalogCell>(ui::Rect{0, 0, 80, 115});
    ui::setAccessibilityIdentifier(*cell, AnalogCell::nibName);
    auto image = ui::make<ui::ImageView>(ui::Rect{0, 0, 80, 115});
    image->setContentMode(ui::ContentMode::scaleAspectFill);
    image->setClipsToBounds(true);
    image->layer().setCornerRadius(6);
    auto marker = makeChosenTileMarker(ui::Rect{0, 0, 80, 115});
    cell->contentView().addSubview(image);
    // Added after the picture, so the frame is drawn over it. The cell's two outlets are weak; the
    // view tree owns both views.
    cell->contentView().addSubview(marker);
    cell->filterImage = image.get();
    cell->selectedView = marker.get();
    return {{cell}};
}

}  // namespace

void registerAnalogCellNib() {
    static std::once_flag once;
    std::call_once(once, [] { ui::NibRegistry::shared().registerNib(AnalogCell::nibName, buildAnalogCell); });
}

}  // namespace quorin

// The two cell nibs. Each makes its cell as the only top-level view and
// connects the outlets on the cell itself.
#include "app/core/list_cell_nibs.h"

#include <mutex>

#include "app/core/dovizaza_cell.h"
#include "app/core/list_cell_palette.h"
#include "app/core/photo_quality_cell.h"
#include "platform/ui/accessibility.h"
#include "platform/ui/nib.h"

namespace quorin {

namespace {

// Lets a view grow and shrink with its parent in both directions, for cells laid out at a size
// other than the nib's.
constexpr unsigned fill = ui::Autoresizing::flexibleWidth | ui::Autoresizing::flexibleHeight;

// 150 x 50: a rounded coloured background under a centred white text.
ui::NibContents buildPhotoQualityCell(ui::Object&) {
    auto cell = ui::make<PhotoQualityCell>(ui::Rect{0, 0, 150, 50});
    auto background = ui::make<ui::View>(cell->contentView().bounds());
    background->setAutoresizingMask(fill);
    background->setBackgroundColor(unselectedCellColor());
    // The radius needs the clipping set on the next line to cut off content at the rounded
    // corners.
    background->layer().setCornerRadius(8);
    background->setClipsToBounds(true);
    auto label = ui::make<ui::Label>(cell->contentView().bounds().insetBy(6, 4));
    label->setAutoresizingMask(fill);
    label->setFont(ui::Font::system(15, ui::FontWeight::semibold));
    label->setTextColor(ui::Color::white());
    label->setTextAlignment(ui::TextAlignment::center);
    // Shrinking itself is not switched on here; fillPhotoQualityCell does that for lists that ask
    // for it.
    label->setMinimumScaleFactor(0.5);
    // The background goes in first so that the label is drawn over it.
    cell->contentView().addSubview(background);
    cell->contentView().addSubview(label);
    // The local shared pointers end with this function, so the views must already be in the
    // content view for these outlets to stay usable.
    cell->cellBG = background.get();
    cell->cellLabel = label.get();
    return {{cell}};
}

// 90 x 110: the picture on top, the name below, a frame around the picture
// on the chosen tile.
ui::NibContents buildDovizazaCell(ui::Object&) {
    auto cell = ui::make<DovizazaCell>(ui::Rect{0, 0, 90, 110});
    ui::setAccessibilityIdentifier(*cell, DovizazaCell::nibName);
    auto image = ui::make<ui::ImageView>(ui::Rect{0, 0, 90, 90});
    image->setContentMode(ui::ContentMode::scaleAspectFill);
    // Filling the square can make a picture that is not square spill over its edges, so the
    // overflow is clipped.
    image->setClipsToBounds(true);
    image->layer().setCornerRadius(6);
    // Has the same frame as the picture, and the same corner radius of 6, so the border follows
    // its edge.
    auto marker = makeChosenTileMarker(ui::Rect{0, 0, 90, 90});
    // Starts 2 below the 90 high picture and is 18 high, ending exactly at the cell's height of
    // 110.
    auto label = makeTileCaption(ui::Rect{0, 92, 90, 18});
    cell->contentView().addSubview(image);
    // Added after the picture so that the border lies on top of it.
    cell->contentView().addSubview(marker);
    cell->contentView().addSubview(label);
    cell->selectedView = marker.get();
    cell->cellImage = image.get();
    cell->cellLabel = label.get();
    return {{cell}};
}

}  // namespace

std::shared_ptr<ui::View> makeChosenTileMarker(const ui::Rect& frame) {
    auto marker = ui::make<ui::View>(frame);
    // A clear background leaves the picture beneath visible inside the border.
    marker->setBackgroundColor(ui::Color::clear());
    marker->layer().setBorderWidth(2);
    marker->layer().setBorderColor(ui::Color::systemYellow());
    marker->layer().setCornerRadius(6);
    // fillDovizazaCell shows it for the chosen row and hides it again for the others.
    marker->setHidden(true);
    return marker;
}

std::shared_ptr<ui::Label> makeTileCaption(const ui::Rect& frame) {
    auto label = ui::make<ui::Label>(frame);
    label->setFont(ui::Font::system(12, ui::FontWeight::medium));
    label->setTextColor(ui::Color::white());
    label->setTextAlignment(ui::TextAlignment::center);
    label->setAdjustsFontSizeToFitWidth(true);
    // Lets the 12 point text shrink to 7.2 points at the least.
    label->setMinimumScaleFactor(0.6);
    return label;
}

void registerSharedListCellNibs() {
    static std::once_flag once;
    // Callers on several threads may arrive together; the later ones wait until both nibs are
    // registered.
    std::call_once(once, [] {
        ui::NibRegistry::shared().registerNib(PhotoQualityCell::nibName, buildPhotoQualityCell);
        ui::NibRegistry::shared().registerNib(DovizazaCell::nibName, buildDovizazaCell);
    });
}

}  // namespace quorin

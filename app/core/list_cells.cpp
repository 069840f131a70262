/*
 * Puts a row's content into a list cell, marks the chosen row and skips outlets that are not
 * connected.
 */
#include <numbers>

#include "app/core/dovizaza_cell.h"
#include "app/core/list_cell_palette.h"
#include "app/core/photo_quality_cell.h"
#include "platform/ui/animation.h"

namespace quorin {

void fillPhotoQualityCell(PhotoQualityCell& cell, int row, int chosenRow, const std::string& text,
                          const ui::Color& unselectedColor, bool shrinkToFit) {
    if (auto* background = cell.cellBG.get())
        background->setBackgroundColor(row == chosenRow ? selectedCellColor() : unselectedColor);
    if (auto* label = cell.cellLabel.get()) {
        // Only ever switched on; passing false leaves the label's setting as it was.
        if (shrinkToFit) label->setAdjustsFontSizeToFitWidth(true);
        label->setText(text);
    }
}

void fillDovizazaCell(DovizazaCell& cell, int row, int chosenRow, const std::optional<std::string>& name,
                      const std::optional<std::string>& imageName, bool isLandscape) {
    if (auto* marker = cell.selectedView.get()) marker->setHidden(row != chosenRow);
    // Without a name the label keeps its earlier text, and the picture below behaves likewise.
    if (auto* label = cell.cellLabel.get(); label && name) label->setText(*name);
    if (auto* image = cell.cellImage.get(); image && imageName) image->setImage(ui::Image::named(*imageName));
    if (auto* label = cell.cellLabel.get()) {
        // Held weakly so the animation does not keep the label alive or touch one already gone.
        ui::Weak<ui::Label> weak(label);
        // Landscape turns the caption a quarter turn; portrait restores it.
        ui::animate(0.5, [weak, isLandscape] {
            if (auto* l = weak.get())
                l->setTransform(isLandscape ? ui::AffineTransform::rotation(std::numbers::pi / 2) : ui::AffineTransform::identity());
        });
    }
}

}  // namespace quorin

/*
 * Hands out the row background colours as references to function-local statics, each built on
 * first use and valid until the program exits.
 */
#include "app/core/list_cell_palette.h"

namespace quorin {

const ui::Color& selectedCellColor() {
    static const ui::Color color = ui::Color::rgb255(60, 140, 37);
    return color;
}

const ui::Color& unselectedCellColor() {
    static const ui::Color color = ui::Color::rgb255(156, 2, 0);
    return color;
}

const ui::Color& unselectedCellGrayColor() {
    static const ui::Color color = ui::Color::rgb255(66, 66, 66);
    return color;
}

}  // namespace quorin

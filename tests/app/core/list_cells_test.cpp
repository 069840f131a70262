/*
 * Loads the two list cells from their nibs, fills them as a list would and checks colours, texts,
 * pictures and turns. Lists reuse cells, so the fill tests send several rows through one cell,
 * where anything left over from an earlier row would show. The order of the fills therefore
 * matters, as each one starts from the state the last one left.
 */
#include <gtest/gtest.h>

#include <numbers>

#include "app/core/dovizaza_cell.h"
#include "app/core/list_cell_nibs.h"
#include "app/core/list_cell_palette.h"
#include "app/core/photo_quality_cell.h"
#include "platform/dispatch/clock.h"
#include "platform/ui/animation.h"
#include "platform/ui/nib.h"

namespace {

using quorin::DovizazaCell;
using quorin::PhotoQualityCell;

// Gives the single top-level view of a nib as the wanted cell type, or null when the nib is
// unknown, holds another number of views or its view is of another class. Callers assert the
// result before using it.
template <class Cell>
std::shared_ptr<Cell> fromNib(const char* name) {
    // Registered on each call, before the lookup by name, so that a test also works when it is run
    // alone.
    quorin::registerSharedListCellNibs();
    ui::Object owner;
    auto contents = ui::NibRegistry::shared().instantiate(name, owner);
    if (!contents || contents->topLevelViews.size() != 1) return nullptr;
    return std::dynamic_pointer_cast<Cell>(contents->topLevelViews.front());
}

TEST(ListCellPalette, HasTheThreeListColoursMadeOnce) {
    EXPECT_EQ(quorin::selectedCellColor(), ui::Color::rgb255(60, 140, 37));
    EXPECT_EQ(quorin::unselectedCellColor(), ui::Color::rgb255(156, 2, 0));
    EXPECT_EQ(quorin::unselectedCellGrayColor(), ui::Color::rgb255(66, 66, 66));
    // Compares addresses, not colours: two calls must return the same object and not an equal new
    // one.
    EXPECT_EQ(&quorin::selectedCellColor(), &quorin::selectedCellColor());
}

TEST(PhotoQualityCell, ItsNibConnectsTheBackgroundAndTheLabelInsideTheContent) {
    auto cell = fromNib<PhotoQualityCell>(PhotoQualityCell::nibName);
    ASSERT_TRUE(cell);
    ASSERT_TRUE(cell->cellBG && cell->cellLabel);
    EXPECT_TRUE(cell->cellBG->isDescendantOf(&cell->contentView()));
    EXPECT_TRUE(cell->cellLabel->isDescendantOf(&cell->contentView()));
    EXPECT_EQ(cell->bounds().size, (ui::Size{150, 50}));
    // A cell sized by its list keeps its background filling it.
    cell->setFrame({0, 0, 200, 35});
    // The new size is wider and lower than the nib's 150 x 50, so the background must follow in
    // both directions.
    EXPECT_EQ(cell->cellBG->frame(), (ui::Rect{0, 0, 200, 35}));
}

TEST(PhotoQualityCell, EachFillSetsTheRowsColourAndTextWhateverTheCellShowedBefore) {
    auto cell = fromNib<PhotoQualityCell>(PhotoQualityCell::nibName);
    ASSERT_TRUE(cell);
    const ui::Color& chosen = quorin::selectedCellColor();
    const ui::Color& red = quorin::unselectedCellColor();
    const ui::Color& grey = quorin::unselectedCellGrayColor();
    // One step of the reuse sequence: the row shown is marked when it equals the chosen row, and a
    // chosen row of -1 matches none. The unselected colour differs between lists, so it is given
    // for each fill.
    struct Fill {
        int row;
        int chosenRow;
        const char* text;
        ui::Color unselected;
        ui::Color shown;
    };
    // One cell reused for row after row, as a list scrolls.
    const std::vector<Fill> fills = {
        {0, -1, "h264", red, red},  // nothing chosen yet
        {2, 2, "hevcWithAlpha", red, chosen},
        {1, 2, "hevc", red, red},
        {3, 2, "Slow", grey, grey},
        {3, 3, "Slow", grey, chosen},
    };
    // The third fill shows row 1 right after row 2 was drawn as chosen, so it fails if the chosen
    // colour is not reset. The last two fills differ only in the chosen row, which alone must turn
    // grey into the chosen colour.
    for (const auto& f : fills) {
        quorin::fillPhotoQualityCell(*cell, f.row, f.chosenRow, f.text, f.unselected);
        EXPECT_EQ(cell->cellBG->backgroundColor(), f.shown) << f.row;
        EXPECT_EQ(cell->cellLabel->text(), std::optional<std::string>(f.text));
    }
    // The fills above left out the last argument, so shrinking the text to fit is off unless asked
    // for.
    EXPECT_FALSE(cell->cellLabel->adjustsFontSizeToFitWidth());
    quorin::fillPhotoQualityCell(*cell, 0, 0, "1.25", grey, true);
    EXPECT_TRUE(cell->cellLabel->adjustsFontSizeToFitWidth());
}

TEST(DovizazaCell, ItsNibConnectsPictureNameAndMarker) {
    auto cell = fromNib<DovizazaCell>(DovizazaCell::nibName);
    ASSERT_TRUE(cell);
    ASSERT_TRUE(cell->selectedView && cell->cellImage && cell->cellLabel);
    EXPECT_EQ(cell->bounds().size, (ui::Size{90, 110}));
    // The marker starts hidden, so a tile that has not been filled yet does not look chosen.
    EXPECT_TRUE(cell->selectedView->isHidden());
}

TEST(DovizazaCell, AFillMarksOnlyTheChosenTileAndSetsWhatTheEntryHas) {
    // Stands in for real time, so the half-second animation can be passed without waiting.
    dispatch::ManualClock clock;
    auto cell = fromNib<DovizazaCell>(DovizazaCell::nibName);
    ASSERT_TRUE(cell);
    // Tile 4 with 4 chosen, so the marker must show. The name and picture set here are what the
    // next fill is checked against.
    quorin::fillDovizazaCell(*cell, 4, 4, "Velvet", "closeIcon", false);
    EXPECT_FALSE(cell->selectedView->isHidden());
    EXPECT_EQ(cell->cellLabel->text(), std::optional<std::string>("Velvet"));
    ASSERT_TRUE(cell->cellImage->image());
    EXPECT_EQ(cell->cellImage->image()->name(), "closeIcon");

    // Reused for another tile whose entry names no picture the bundle has,
    // and has no name: the marker goes, the picture goes, the name stays.
    quorin::fillDovizazaCell(*cell, 5, 4, std::nullopt, "noSuchPicture", false);
    EXPECT_TRUE(cell->selectedView->isHidden());
    EXPECT_FALSE(cell->cellImage->image());
    EXPECT_EQ(cell->cellLabel->text(), std::optional<std::string>("Velvet"));

    // In landscape the name turns a quarter, in a half-second animation.
    ui::clearAnimationLog();
    quorin::fillDovizazaCell(*cell, 5, 4, "Velvet", std::nullopt, true);
    ASSERT_FALSE(ui::animationLog().empty());
    EXPECT_EQ(ui::animationLog().back().duration, 0.5);
    EXPECT_TRUE(ui::animationLog().back().changed(cell->cellLabel->layer(), "transform"));
    EXPECT_NEAR(cell->cellLabel->transform().rotationAngle(), std::numbers::pi / 2, 1e-12);
    // Filling the same cell for portrait must undo the turn, or a reused tile would keep its name
    // sideways.
    quorin::fillDovizazaCell(*cell, 5, 4, "Velvet", std::nullopt, false);
    EXPECT_TRUE(cell->cellLabel->transform().isIdentity());
    // One second takes the clock past the half-second animations.
    clock.advance(1);
}

}  // namespace

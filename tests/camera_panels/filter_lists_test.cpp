// The camera filter strip's list: its three lists, what a tap and a reset
// report, the tiles each kind fills, and the filter panel hosting it.
#include <gtest/gtest.h>

#include <numbers>
#include <string>
#include <vector>

#include "app/core/dovizaza_cell.h"
#include "camera_panels/analog_cell.h"
#include "camera_panels/filter_cell_main.h"
#include "camera_panels/filter_list_main.h"
#include "camera_panels/filter_lists.h"
#include "platform/ui/renderer.h"
#include "tests/platform/ui/ui_fixture.h"

namespace {

using namespace quorin;

// Exercises FilterLists alone and inside its panel by calling its data source and delegate methods
// directly, as the collection view would. A tap changes the list's chosen row and sends a select
// or reset report to its delegate; the recorder here writes each one down as text with the entry's
// code and kind. Tiles are then asked for again, to see how that row and the landscape flag show
// in them. The last test renders the window and samples pixels instead.
struct ListReports : FilterListDelegate {
    std::vector<std::string> events;
    void didSelectFilter(const FilterEntry& entry, FilterType kind) override {
        // The code is read without a check, so every entry reported through this recorder must
        // carry a FilterCode.
        events.push_back("select " + std::to_string(*entry.integer("FilterCode")) + " kind " +
                         std::to_string(static_cast<int>(kind)));
    }
    void resetFilters() override { events.push_back("reset"); }
};

class FilterStrip : public uitest::WindowTest {
protected:
    // The kind is set before reloadData, which makes the list take up that kind's rows; the layout
    // pass comes last, so the returned list is ready for taps and tiles.
    std::shared_ptr<FilterLists> make(FilterType kind) {
        auto list = ui::make<FilterLists>(PickerNibKey{}, ui::Rect{0, 0, 400, 115});
        window->addSubview(list);
        list->selectDelegate = reports;
        list->filterTypes = kind;
        list->reloadData();
        window->layoutIfNeeded();
        return list;
    }
    // The list acts as its own delegate, hence it is passed twice. No touch position is involved,
    // so a test can also send rows that do not exist.
    static void tap(FilterLists& list, int row) { list.didSelectItemAt(list, {0, row}); }
    template <class Cell>
    static std::shared_ptr<Cell> tile(FilterLists& list, int row) {
        // The result is null when the row's cell is of another class, so a caller that names the
        // wrong tile type for the list's kind gets no tile.
        return std::dynamic_pointer_cast<Cell>(list.cellForItemAt(list, {0, row}));
    }
    // The list refers to its delegate weakly, so the fixture has to own the recorder for as long
    // as a test runs.
    std::shared_ptr<ListReports> reports = std::make_shared<ListReports>();
};

TEST_F(FilterStrip, EachKindShowsItsListWithItsTileSize) {
    // The counts agree with unbroken code ranges: 55 to 112 is 58 looks, 2 to 18 is 17 film
    // stocks, 19 to 54 is 36 titles. The filters kind has no rows but still answers with a tile
    // size.
    struct Case {
        FilterType kind;
        int count;
        std::int64_t firstCode, lastCode;
        ui::Size tile;
    } cases[] = {
        {FilterType::fxfilter, 58, 55, 112, {95, 115}},
        {FilterType::analog, 17, 2, 18, {80, 115}},
        {FilterType::dovizaza, 36, 19, 54, {90, 110}},
        {FilterType::filters, 0, 0, 0, {95, 115}},
    };
    for (const auto& c : cases) {
        auto list = make(c.kind);
        const int kind = static_cast<int>(c.kind);
        ASSERT_EQ(list->numberOfItemsInSection(0), c.count) << kind;
        EXPECT_EQ(list->sizeForItemAt(*list, list->collectionViewLayout(), {0, 0}), c.tile) << kind;
        EXPECT_EQ(list->minimumLineSpacingForSectionAt(*list, list->collectionViewLayout(), 0), 5);
        EXPECT_EQ(list->minimumInteritemSpacingForSectionAt(*list, list->collectionViewLayout(), 0), 5);
        // front() and back() on an empty list would be undefined behaviour, so the kind without
        // rows stops here.
        if (c.count == 0) continue;
        EXPECT_EQ(list->shownList().front().integer("FilterCode"), c.firstCode) << kind;
        EXPECT_EQ(list->shownList().back().integer("FilterCode"), c.lastCode) << kind;
    }
    // The looks end with the chroma key.
    EXPECT_EQ(make(FilterType::fxfilter)->filterListArray.back().text("name"), "ChromaKeyBlendFilter");
}

TEST_F(FilterStrip, ATapChoosesATapOnTheChosenTileClears) {
    auto list = make(FilterType::fxfilter);
    // The looks' codes start at 55, so row 3 is reported as 58 and row 5 below as 60.
    tap(*list, 3);
    EXPECT_EQ(list->filterListSelected, 3);
    tap(*list, 5);  // another tile: only the new choice
    tap(*list, 5);  // the chosen one: a clear, not a second choice
    EXPECT_EQ(list->filterListSelected, -1);
    EXPECT_EQ(reports->events, (std::vector<std::string>{"select 58 kind 1", "select 60 kind 1", "reset"}));
    // A row the list lacks is ignored.
    tap(*list, 58);
    // Together with 58, one past the last row 57, this covers both ends of the valid range.
    tap(*list, -1);
    EXPECT_EQ(list->filterListSelected, -1);
    EXPECT_EQ(reports->events.size(), 3u);
}

TEST_F(FilterStrip, WithoutADelegateTapsStillMoveTheMarker) {
    auto list = make(FilterType::analog);
    // An empty weak reference stands for no delegate; the choice is the list's own state and has
    // to change without anyone listening.
    list->selectDelegate = ui::Weak<FilterListDelegate>();
    tap(*list, 2);
    EXPECT_EQ(list->filterListSelected, 2);
    EXPECT_FALSE(tile<AnalogCell>(*list, 2)->selectedView->isHidden());
    tap(*list, 2);
    EXPECT_EQ(list->filterListSelected, -1);
    EXPECT_TRUE(reports->events.empty());
}

TEST_F(FilterStrip, ResetReportsEveryTimeAndReturnsToTheStart) {
    auto list = make(FilterType::dovizaza);
    list->resetSelection();  // nothing chosen: still reported
    tap(*list, 20);
    list->setContentOffset({900, 0});
    // The kind changes without a reload, and the reset must still clear the row and scroll back.
    // The earlier tap on row 20 was reported as code 19 + 20 = 39.
    list->filterTypes = FilterType::fxfilter;
    list->resetSelection();
    EXPECT_EQ(list->filterListSelected, -1);
    EXPECT_EQ(list->contentOffset().x, 0);
    EXPECT_EQ(reports->events, (std::vector<std::string>{"reset", "select 39 kind 0", "reset"}));
}

TEST_F(FilterStrip, OnlyTheChosenTileIsMarkedAlsoOnAReusedCell) {
    auto list = make(FilterType::fxfilter);
    tap(*list, 1);
    // Rows 1 and 0 are asked for a second time after others, so a reused cell that kept its old
    // marker, caption or entry would be caught.
    for (int row : {0, 1, 2, 1, 0}) {
        auto cell = tile<FilterCellMain>(*list, row);
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->selectedView->isHidden(), row != 1) << row;
        EXPECT_EQ(cell->filterLabel->text(), list->filterListArray[static_cast<std::size_t>(row)].name()) << row;
        EXPECT_EQ(cell->filterData, list->filterListArray[static_cast<std::size_t>(row)]) << row;
    }
}

TEST_F(FilterStrip, FilmStockTilesShowOnlyTheirPicture) {
    auto list = make(FilterType::analog);
    auto cell = tile<AnalogCell>(*list, 0);
    ASSERT_TRUE(cell && cell->filterImage);
    EXPECT_EQ(cell->filterImage->image(), ui::Image::named("KodakPortra400"));
    // No caption anywhere in the tile: a stock's name is never shown.
    std::vector<ui::View*> pending{&cell->contentView()};
    // Walks the whole tree of views with a stack instead of recursion, so a label nested at any
    // depth is found.
    while (!pending.empty()) {
        ui::View* v = pending.back();
        pending.pop_back();
        EXPECT_FALSE(dynamic_cast<ui::Label*>(v));
        for (const auto& child : v->subviews()) pending.push_back(child.get());
    }
}

TEST_F(FilterStrip, InLandscapeOnlyTheFilmTitleCaptionsTurn) {
    // Each pass builds new lists, so the upright pass does not start from captions that were
    // already turned.
    for (bool landscape : {true, false}) {
        auto titles = make(FilterType::dovizaza);
        titles->isLandscape = landscape;
        auto title = tile<DovizazaCell>(*titles, 0);
        auto looks = make(FilterType::fxfilter);
        looks->isLandscape = landscape;
        auto look = tile<FilterCellMain>(*looks, 0);
        // Gives the caption's turn time to finish before the transforms are read.
        clock.advance(0.6);
        EXPECT_EQ(title->cellLabel->text(), "Star Wars: A New Hope");
        EXPECT_EQ(title->cellImage->image(), ui::Image::named("starwars"));
        EXPECT_EQ(title->cellLabel->transform(),
                  landscape ? ui::AffineTransform::rotation(std::numbers::pi / 2) : ui::AffineTransform::identity());
        EXPECT_EQ(look->filterLabel->transform(), ui::AffineTransform::identity());
    }
}

TEST_F(FilterStrip, TheFilterPanelHostsTheListAndReturnsToTheFilmStocks) {
    auto panel = ui::make<FilterListMain>(ui::Rect{0, 0, 400, 185});
    window->addSubview(panel);
    auto* list = panel->filterList.get();
    ASSERT_TRUE(list);
    EXPECT_EQ(list->parent.get(), panel.get());
    EXPECT_EQ(list->selectDelegate.get(), static_cast<FilterListDelegate*>(panel.get()));
    EXPECT_EQ(list->frame(), (ui::Rect{0, 5, 400, 115}));
    // Another kind and a chosen tile are set up first, so the return to the film stocks has
    // something to undo.
    list->filterTypes = FilterType::fxfilter;
    list->reloadData();
    tap(*list, 4);
    bool done = false;
    panel->selectAnalogTab([&done](bool finished) { done = finished; });
    EXPECT_TRUE(done);
    EXPECT_EQ(list->filterTypes, FilterType::analog);
    EXPECT_EQ(list->filterListSelected, -1);
    EXPECT_EQ(list->numberOfItemsInSection(0), 17);
    panel->setLandscape(true);
    EXPECT_TRUE(list->isLandscape);
}

// The panel drawn: the film stocks' pictures side by side, 5 apart, and the
// chosen tile's yellow frame.
TEST_F(FilterStrip, TheHostedListDrawsItsTilesAndTheChosenFrame) {
    // With a black window behind it, a tile that draws nothing counts as black in the samples
    // below.
    window->setBackgroundColor(ui::Color::black());
    auto panel = ui::make<FilterListMain>(ui::Rect{0, 0, 400, 185});
    window->addSubview(panel);
    // An empty callback is allowed when the caller has no need to know that the switch is done.
    panel->selectAnalogTab({});
    tap(*panel->filterList, 1);
    window->layoutIfNeeded();
    imageio::Image picture = ui::render(*window, 1);
    // The three channels are added up, each 0 to 1, so a colour within 0.05 of pure black in total
    // still counts as black.
    auto isBlack = [](const ui::Color& c) { return c.red + c.green + c.blue < 0.05; };
    // Tiles 0 and 1 at x 0 and 85 (80 wide, 5 apart), 5 from the panel's top.
    for (int left : {0, 85}) {
        int drawn = 0;
        // Samples 21 rows by 14 columns, 294 points in each tile, kept 5 in from the sides to miss
        // the frame; more than 150 of them, just over half, must show something.
        for (int y = 10; y < 115; y += 5)
            for (int x = left + 5; x < left + 75; x += 5) drawn += !isBlack(picture.colorAt(x, y));
        EXPECT_GT(drawn, 150) << left;
    }
    // Tile 0 ends at 80 and tile 1 starts at 85, so x 82 lies between them.
    const ui::Color gap = picture.colorAt(82, 60);  // the panel's dark backdrop between tiles
    EXPECT_LT(gap.red + gap.green + gap.blue, 0.3) << "the gap between tiles";
    const ui::Color frame = picture.colorAt(85, 60);  // the chosen tile's left edge
    EXPECT_GT(frame.red, 0.8);
    EXPECT_GT(frame.green, 0.7);
    EXPECT_LT(frame.blue, 0.3);
    // The same yellow test, negated, on the tile that was not chosen: the frame must belong to
    // tile 1 alone.
    const ui::Color plain = picture.colorAt(0, 60);  // the other tile's edge: its picture
    EXPECT_FALSE(plain.red > 0.8 && plain.green > 0.7 && plain.blue < 0.3);
}

}  // namespace

/*
 * Drives a collection view with a flow layout through reloads, batch updates, hit testing,
 * scrolling, paging and selection, and checks what it shows and reports. Most tests set up the
 * layout, fill the data source, call reloadData and then compare offsets, visible cells and the
 * data source's counters and log. Animations, glides and batch completions run on the fixture's
 * clock, so a test must drain or advance it before checking their outcome. Several tests walk
 * through steps on one list, each starting from the state the step before left, so their order
 * matters.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/foundation/console.h"
#include "platform/ui/touch_driver.h"
#include "tests/platform/ui/collection_fixture.h"

namespace {

using ui::IndexPath;
using ui::Point;
using ui::Rect;
namespace ScrollPosition = ui::ScrollPosition;
using Paths = std::vector<IndexPath>;

// Square 100-point cells edge to edge: four to a row of the 400-point list.
class Collection : public uitest::CollectionTest {
protected:
    void SetUp() override {
        CollectionTest::SetUp();
        layout->setItemSize({100, 100});
        layout->setMinimumLineSpacing(0);
        layout->setMinimumInteritemSpacing(0);
    }
};

TEST_F(Collection, AListOf20000ItemsFillsOnlyTheCellsOnScreen) {
    items.fill(20000);
    list->reloadData();
    // 20000 items, four to a row, make 5000 rows of 100 points.
    EXPECT_EQ(layout->collectionViewContentSize(), (ui::Size{400, 500000}));
    EXPECT_EQ(items.configured, 24);  // six rows of four
    EXPECT_EQ(list->indexPathsForVisibleItems().size(), 24u);
    EXPECT_EQ(list->indexPathsForVisibleItems().back(), (IndexPath{0, 23}));

    // Half a row further: one more row comes in, none goes.
    list->setContentOffset({0, 50});
    // The list now spans 50 to 650 and touches seven rows. The first six keep their cells, so only
    // the four items of the new row are filled.
    EXPECT_EQ(items.configured, 28);
    EXPECT_EQ(list->visibleCells().size(), 28u);

    // Far down: the cells that left are reused for the ones that came.
    list->setContentOffset({0, 250000});
    // Offset 250000 falls exactly on row 2500, whose first item is 10000, so six rows are enough
    // again. None of them was on screen before, and all 24 cells are filled anew.
    EXPECT_EQ(items.configured, 28 + 24);
    EXPECT_EQ(list->indexPathsForVisibleItems().front(), (IndexPath{0, 10000}));
    // The most cells ever on screen together was 28, and the jump needed no more. The four left
    // over are out of the list's subviews, as the next check shows.
    EXPECT_EQ(cellsMade, 28);
    EXPECT_EQ(list->subviews().size(), 24u);
}

TEST_F(Collection, ReloadKeepsTheOffsetUnlessTheContentBecomesTooShort) {
    items.fill(100);  // 25 rows: 2500 points
    list->reloadData();
    list->setContentOffset({0, 1000});
    struct Case {
        int count;
        double offset;
        int reports;
    };
    // Each case starts from the offset the one before left. 60 items make 1500 points, and less
    // the 600 on screen the furthest offset is 900; 40 items make 1000, so 400. With none the
    // offset drops to 0, and with 8 it's there already, so nothing is reported.
    for (const Case& c : std::vector<Case>{{100, 1000, 0}, {60, 900, 1}, {40, 400, 1}, {0, 0, 1}, {8, 0, 0}}) {
        int before = items.scrolls;
        items.fill(c.count);
        list->reloadData();
        EXPECT_EQ(list->contentOffset().y, c.offset) << c.count;
        EXPECT_EQ(items.scrolls - before, c.reports) << c.count;
    }
}

TEST_F(Collection, BatchUpdatesMoveTheSelectionAndTheCellsWithTheirItems) {
    items.sections = {{"A", "B", "C", "D", "E", "F", "G", "H", "I", "J"}};
    list->reloadData();
    list->selectItem(IndexPath{0, 8}, false, ScrollPosition::none);  // I
    int configured = items.configured;
    auto* cellOfI = list->cellForItem({0, 8});

    // The data source takes its final state before the batch describes the change. Deletions,
    // reloads and the start of a move use the old positions, insertions and the end of a move the
    // new ones: B is reloaded at its old place 1, though it ends at 2. One deleted and one
    // inserted keep the count at ten.
    items.sections = {{"X", "A", "B", "D", "E", "F", "G", "I", "J", "H"}};
    bool finished = false;
    bool applied = list->performBatchUpdates(
        [&] {
            list->deleteItems({{0, 2}});     // C
            list->insertItems({{0, 0}});     // X
            list->moveItem({0, 7}, {0, 9});  // H to the end
            list->reloadItems({{0, 1}});     // B
        },
        [&](bool done) { finished = done; });
    EXPECT_TRUE(applied);
    EXPECT_FALSE(finished);  // the completion comes from the main queue
    clock.drain();
    EXPECT_TRUE(finished);
    EXPECT_EQ(visibleNames(), (std::vector<std::string>{"X", "A", "B", "D", "E", "F", "G", "I", "J", "H"}));
    EXPECT_EQ(items.configured - configured, 2);  // the new X and the reloaded B
    EXPECT_EQ(list->indexPathsForSelectedItems(), (Paths{{0, 7}}));
    EXPECT_EQ(list->cellForItem({0, 7}), cellOfI);
    EXPECT_TRUE(cellOfI->isSelected());
}

TEST_F(Collection, ABatchThatDoesNotMatchTheDataSourceIsRefusedAndEverythingReloads) {
    items.fill(10);
    list->reloadData();
    struct Case {
        const char* what;
        std::function<void()> update;
        std::string line;
    };
    // The data source keeps its ten items throughout, so each update is wrong by itself. The first
    // is valid item by item but adds up to 11; the others name an item that isn't there or has
    // already been deleted.
    const std::vector<Case> cases = {
        {"count unchanged", [&] { list->insertItems({{0, 3}}); },
         "Invalid batch update: section 0 should have 11 items after the update, the data source has 10"},
        {"no such item", [&] { list->deleteItems({{0, 50}}); }, "Invalid batch update: cannot delete item (0, 50)"},
        {"deleted twice", [&] { list->deleteItems({{0, 1}, {0, 1}}); }, "Invalid batch update: cannot delete item (0, 1)"},
        {"moved and deleted", [&] { list->deleteItems({{0, 1}}); list->moveItem({0, 1}, {0, 4}); },
         "Invalid batch update: cannot move item (0, 1) to (0, 4)"},
    };
    for (const auto& c : cases) {
        foundation::ConsoleCapture console;
        int configured = items.configured;
        // Starts as true, so that finding false proves the completion ran and was told of the
        // refusal.
        bool finished = true;
        EXPECT_FALSE(list->performBatchUpdates(c.update, [&](bool done) { finished = done; })) << c.what;
        clock.drain();
        EXPECT_FALSE(finished) << c.what;
        EXPECT_EQ(console.lines(), (std::vector<std::string>{c.line})) << c.what;
        // All ten items fit on screen, so ten fills mean that every cell was filled again.
        EXPECT_EQ(items.configured - configured, 10) << c.what;
    }
}

TEST_F(Collection, APointFindsTheItemUnderItAndAGapFindsNone) {
    layout->setMinimumInteritemSpacing(20);
    layout->setMinimumLineSpacing(20);
    layout->setItemSize({80, 80});
    items.fill(6);
    list->reloadData();
    // Rows of four 80-point items spread over 400 points: 0, 106.67, 213.33, 320.
    struct Case {
        Point point;
        std::optional<IndexPath> item;
    };
    // Four 80-point items leave 80 of the 400 points, shared by three gaps of 26.67, more than the
    // minimum of 20. Rows start 100 points apart, so y = 90 lies between the first two. The second
    // row holds just items 4 and 5, the latter starting at 106.67.
    const std::vector<Case> cases = {
        {{0, 0}, IndexPath{0, 0}},   {{79.9, 79.9}, IndexPath{0, 0}}, {{80, 40}, std::nullopt},
        {{95, 40}, std::nullopt},    {{110, 40}, IndexPath{0, 1}},    {{40, 90}, std::nullopt},
        {{40, 100}, IndexPath{0, 4}}, {{300, 140}, std::nullopt},       {{-5, 10}, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(list->indexPathForItemAt(c.point), c.item) << c.point.x << "," << c.point.y;
}

TEST_F(Collection, ScrollingToAnItemCentresItWithinTheRange) {
    list->setFrame({0, 0, 400, 50});
    layout->setScrollDirection(ui::ScrollDirection::horizontal);
    layout->setItemSize({35, 35});
    layout->setMinimumLineSpacing(5);
    items.fill(100);  // 3995 points
    list->reloadData();
    struct Case {
        int item;
        double offset;
    };
    // Items start 40 points apart, and the offset is the item's middle less half the list's width:
    // item 20 gives 800 + 17.5 - 200 = 617.5. Item 0 would give -182.5 and is held at 0; item 99
    // would give 3777.5 and is held at 3995 - 400 = 3595.
    for (const Case& c : std::vector<Case>{{0, 0}, {5, 17.5}, {20, 617.5}, {99, 3595}}) {
        list->scrollToItem({0, c.item}, ScrollPosition::centeredHorizontally, false);
        EXPECT_EQ(list->contentOffset(), (Point{c.offset, 0})) << c.item;
    }
    list->scrollToItem({0, 20}, ScrollPosition::centeredHorizontally, true);
    clock.advance(1);
    EXPECT_EQ(list->contentOffset(), (Point{617.5, 0}));

    list->setFrame({0, 0, 400, 600});
    layout->setScrollDirection(ui::ScrollDirection::vertical);
    layout->setItemSize({100, 100});
    list->reloadData();  // 25 rows of four, 5 points apart
    list->scrollToItem({0, 41}, ScrollPosition::centeredVertically, false);
    // Item 41 is in row 10, and the line spacing of 5 set earlier still applies, so that row
    // starts at 1050. Its middle at 1100 less half the list's height gives 800.
    EXPECT_EQ(list->contentOffset(), (Point{0, 10 * 105 + 50 - 300}));
}

// A paged row of items the size of the list, as the library's pager is:
// a change of the list's size (the screen turned) keeps the page it shows.
class PagedCollection : public Collection {
protected:
    void SetUp() override {
        Collection::SetUp();
        layout->setScrollDirection(ui::ScrollDirection::horizontal);
        list->isPagingEnabled = true;
        items.fill(10);
        resize({400, 600});
        list->reloadData();
    }
    // The items follow the list's size, as a pager's delegate answers.
    void resize(ui::Size size) {
        // The new item size has to be in place before the frame changes, so that a layout pass set
        // off by the new frame gets the matching answer.
        items.size = size;
        list->setFrame({{0, 0}, size});
    }
    // The bounds move with the content offset, so their centre is a point in the content and can
    // be looked up as it is.
    std::string centredName() {
        auto centred = list->indexPathForItemAt(list->bounds().center());
        return centred ? std::to_string(centred->item) : "none";
    }
};

TEST_F(PagedCollection, AChangeOfSizeKeepsThePageShown) {
    list->setContentOffset({3 * 400, 0});
    struct Step {
        const char* what;
        ui::Size size;
        double offset;
        const char* shown;
    };
    const Step steps[] = {
        {"turned", {600, 400}, 3 * 600, "3"},
        {"turned back", {400, 600}, 3 * 400, "3"},
        {"turned again", {600, 400}, 3 * 600, "3"},
        {"the same size again", {600, 400}, 3 * 600, "3"},
    };
    for (const auto& s : steps) {
        resize(s.size);
        EXPECT_EQ(list->contentOffset(), (Point{s.offset, 0})) << s.what;
        EXPECT_EQ(visibleNames(), std::vector<std::string>{s.shown}) << s.what;
        EXPECT_EQ(centredName(), s.shown) << s.what;
    }
    // The last page stays the last, in both directions.
    list->setContentOffset({9 * 600, 0});
    resize({400, 600});
    EXPECT_EQ(list->contentOffset(), (Point{9 * 400, 0}));
    resize({600, 400});
    EXPECT_EQ(list->contentOffset(), (Point{9 * 600, 0}));
    EXPECT_EQ(visibleNames(), std::vector<std::string>{"9"});
    // Resting between pages (an offset set by the program) it settles on the nearer.
    list->setContentOffset({2 * 600 + 350, 0});
    resize({400, 600});
    // The offset was 1550, which is 2.58 pages of 600, so page 3 is the nearer one.
    EXPECT_EQ(list->contentOffset(), (Point{3 * 400, 0}));

    // Without paging the offset stays as it was.
    list->isPagingEnabled = false;
    list->setContentOffset({1234, 0});
    resize({600, 400});
    EXPECT_EQ(list->contentOffset(), (Point{1234, 0}));
}

// A change of size during the glide after a swipe ends the glide on the
// page nearest at that moment, reported once; under a finger the content
// keeps its share of the page.
TEST_F(PagedCollection, AChangeOfSizeEndsAGlideOnAPageAndFollowsAFinger) {
    list->setContentOffset({3 * 400, 0});
    list->beginDragging();
    list->dragBy({80, 0});
    list->endDragging({900, 0});
    // Three frames let the glide get under way without finishing; the assertion after it makes
    // sure the resize really interrupts one.
    clock.advance(3 * ui::ScrollView::frameInterval);
    ASSERT_TRUE(list->isDecelerating());
    // Worked out from where the glide is now, before the resize changes the page width, so the
    // test doesn't depend on the exact deceleration.
    const double page = std::round(list->contentOffset().x / 400);
    resize({600, 400});
    EXPECT_FALSE(list->isDecelerating());
    EXPECT_EQ(list->contentOffset(), (Point{page * 600, 0}));
    EXPECT_EQ(items.glidesEnded, 1);
    // Time enough for a glide that was still running to move the content or report its end a
    // second time.
    clock.advance(5);
    EXPECT_EQ(list->contentOffset(), (Point{page * 600, 0}));
    EXPECT_EQ(items.glidesEnded, 1);

    list->setContentOffset({2 * 600, 0});
    list->beginDragging();
    list->dragBy({150, 0});  // a quarter of the way to page 3
    resize({400, 600});
    // The drag left the offset at 1350, or 2.25 pages of 600, and the same share of 400-point
    // pages is 900. Released without speed, it settles on page 2, the nearest.
    EXPECT_EQ(list->contentOffset(), (Point{2.25 * 400, 0}));
    list->endDragging({});
    clock.advance(5);
    EXPECT_EQ(list->contentOffset(), (Point{2 * 400, 0}));
}

TEST_F(Collection, TapsSelectAsTheSelectionSettingsAllow) {
    items.fill(8);
    list->reloadData();
    ui::TouchDriver fingers(*window);
    // Aims at the middle of a cell: item 5 is in column 1 of row 1, so the tap lands at (150,
    // 150). This holds only while the list is unscrolled.
    auto tap = [&](int item) { fingers.tap({item % 4 * 100.0 + 50, item / 4 * 100.0 + 50}); };

    tap(1);
    tap(2);
    tap(2);
    // With single selection the old item is deselected before the new one is reported. Tapping the
    // selected item again reports it once more and leaves it selected.
    EXPECT_EQ(items.log, (std::vector<std::string>{"select 0.1", "deselect 0.1", "select 0.2", "select 0.2"}));
    EXPECT_EQ(list->indexPathsForSelectedItems(), (Paths{{0, 2}}));
    EXPECT_TRUE(list->cellForItem({0, 2})->isSelected());
    EXPECT_FALSE(list->cellForItem({0, 1})->isSelected());

    items.log.clear();
    list->allowsMultipleSelection = true;
    tap(5);
    tap(2);
    // Item 2 is still selected from the taps above, so with multiple selection tapping it takes it
    // out, while 5 is added beside it.
    EXPECT_EQ(items.log, (std::vector<std::string>{"select 0.5", "deselect 0.2"}));
    EXPECT_EQ(list->indexPathsForSelectedItems(), (Paths{{0, 5}}));

    items.log.clear();
    items.vetoSelection = true;
    tap(6);
    list->selectItem(IndexPath{0, 7}, false, ScrollPosition::none);  // the program tells nobody
    EXPECT_TRUE(items.log.empty());
    // The veto stops the tap on 6 but not the program's own selection of 7, which neither asks the
    // delegate nor reports to it.
    EXPECT_EQ(list->indexPathsForSelectedItems(), (Paths{{0, 5}, {0, 7}}));
    list->selectItem(std::nullopt, false, ScrollPosition::none);
    EXPECT_TRUE(list->indexPathsForSelectedItems().empty());
}

TEST_F(Collection, ADragThatScrollsSelectsNothing) {
    items.fill(200);
    list->reloadData();
    ui::TouchDriver fingers(*window);
    fingers.drag({150, 350}, {150, 150});
    EXPECT_EQ(list->contentOffset(), (Point{0, 200}));
    EXPECT_TRUE(items.log.empty());
    EXPECT_TRUE(list->indexPathsForSelectedItems().empty());
}

// Sends every release far past the end.
class Overshooting : public ui::FlowLayout {
public:
    // Raises the proposed y by a million points, so a resting place inside the content can only
    // come from the list's own limit.
    Point targetContentOffset(Point proposed, Point) const override { return {proposed.x, proposed.y + 1e6}; }
};

TEST_F(Collection, AReleaseRestsWhereTheLayoutSaysWithinTheRange) {
    auto overshooting = std::make_shared<Overshooting>();
    // The metrics the fixture gave its own layout don't carry over to this new one, so they are
    // set again.
    overshooting->setItemSize({100, 100});
    overshooting->setMinimumLineSpacing(0);
    overshooting->setMinimumInteritemSpacing(0);
    list->setCollectionViewLayout(overshooting);
    items.fill(40);  // 10 rows: 1000 points
    list->reloadData();
    list->beginDragging();
    list->dragBy({0, 10});
    list->endDragging({0, 1});
    clock.advance(5);
    // 1000 points of content less the 600 on screen is the furthest the list can rest.
    EXPECT_EQ(list->contentOffset(), (Point{0, 400}));
}

TEST_F(Collection, AnUnregisteredCellIsReportedAndShowsNothing) {
    foundation::ConsoleCapture console;
    EXPECT_EQ(list->dequeueReusableCell("Nothing", {0, 0}), nullptr);
    EXPECT_EQ(console.lines(), (std::vector<std::string>{"Could not dequeue a cell with identifier Nothing"}));
}

}  // namespace

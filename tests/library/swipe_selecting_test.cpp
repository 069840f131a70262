// The swipe-selecting grid driven by touches: which first movements it
// leaves to scrolling, which items a swipe reaches, in which order the
// delegate hears of them, and what moving back restores.
#include <gtest/gtest.h>

#include "library/swipe_selecting_collection_view.h"
#include "platform/dispatch/clock.h"
#include "platform/ui/flow_layout.h"
#include "platform/ui/touch_driver.h"
#include "platform/ui/window.h"

namespace {

using quorin::SwipeSelectingCollectionView;

// Data source and delegate in one: a single section of 30 items that logs selections and
// deselections in the order the view reports them, which is what the tests compare.
class Grid : public ui::Object, public ui::CollectionViewDataSource, public ui::CollectionViewDelegate {
public:
    int numberOfItemsIn(ui::CollectionView&, int) override { return 30; }
    std::shared_ptr<ui::CollectionViewCell> cellForItemAt(ui::CollectionView& view, ui::IndexPath p) override {
        return view.dequeueReusableCell("cell", p);
    }
    void didSelectItemAt(ui::CollectionView& view, ui::IndexPath p) override {
        // Pins the order of events: the delegate hears of a selection before isSelected() changes,
        // so it cannot read the new state from the view here.
        EXPECT_FALSE(view.isSelected(p)) << "told before the view selects the item";
        log.push_back(p.item);
    }
    // Since -0 is 0, a deselected item 0 would look like a selected one in the log; the swipes
    // below never deselect it.
    void didDeselectItemAt(ui::CollectionView&, ui::IndexPath p) override { log.push_back(-p.item); }
    bool shouldSelectItemAt(ui::CollectionView&, ui::IndexPath p) override { return p.item != vetoed; }
    std::vector<int> log;  // selections as items, deselections as negative items
    // -1 matches no item, so nothing is vetoed unless a test sets this.
    int vetoed = -1;
};

class SwipeSelecting : public ::testing::Test {
protected:
    SwipeSelecting() {
        window = ui::make<ui::Window>(ui::Rect{0, 0, 300, 700});
        auto layout = std::make_shared<ui::FlowLayout>();
        // Cells of 100 points without spacing in a width of 300 give exactly three columns, which
        // at() relies on to turn an item number into a point.
        layout->setItemSize({100, 100});
        layout->setMinimumInteritemSpacing(0);
        layout->setMinimumLineSpacing(0);
        grid = ui::make<SwipeSelectingCollectionView>(ui::Rect{0, 0, 300, 600}, layout);
        // The class has to be registered under the name that cellForItemAt asks for before the
        // reload makes the view fetch cells.
        grid->registerClass([] { return std::make_shared<ui::CollectionViewCell>(); }, "cell");
        grid->setDataSource(&host);
        grid->setDelegate(&host);
        window->addSubview(grid);
        window->makeKeyAndVisible();
        grid->reloadData();
        clock.drain();
    }
    // The middle of item `i` in three columns of 100 points.
    static ui::Point at(int i) { return {double(i % 3) * 100 + 50, double(i / 3) * 100 + 50}; }
    std::vector<int> selected() const {
        std::vector<int> items;
        for (auto p : grid->indexPathsForSelectedItems()) items.push_back(p.item);
        // Sorted because the tests compare with ascending lists; the order of events is checked
        // through the host's log instead.
        std::sort(items.begin(), items.end());
        return items;
    }

    dispatch::ManualClock clock;
    // Declared before the window and the grid and so destroyed after them, as the grid is given
    // plain pointers to it.
    Grid host;
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<SwipeSelectingCollectionView> grid;
};

TEST_F(SwipeSelecting, ASteepFirstMovementIsLeftToScrollingAndFortyFiveDegreesIsNot) {
    EXPECT_TRUE(grid->allowsMultipleSelection);
    ui::TouchDriver touch(*window);
    int finger = touch.down(at(1));
    touch.move(finger, {155, 70});  // |dy| 20 > |dx| 5
    // The finger now goes well sideways, yet nothing may start: the first movement has already
    // decided for scrolling.
    touch.move(finger, {250, 75});
    touch.up(finger);
    EXPECT_EQ(grid->panSelectingGestureRecognizer().state(), ui::GestureState::possible);
    EXPECT_TRUE(host.log.empty());
    EXPECT_TRUE(selected().empty());

    finger = touch.down(at(1));
    // From (150, 50) this is 20 across and 20 down. Only a movement steeper than that is left to
    // scrolling, so the tie goes to selecting.
    touch.move(finger, {170, 70});  // exactly 45 degrees
    touch.move(finger, {250, 70});
    touch.up(finger);
    EXPECT_EQ(host.log, (std::vector<int>{1, 2}));
}

TEST_F(SwipeSelecting, ASwipeFromOneToSevenCoversWholeRowsInIndexOrder) {
    ui::TouchDriver touch(*window);
    int finger = touch.down(at(1));
    touch.move(finger, {175, 52});
    // The finger goes straight down the middle column, but the range runs by index: items 2 and 3
    // are selected on the way from 1 to 4 although it never touches 3.
    touch.move(finger, at(4));
    touch.move(finger, at(7));
    touch.up(finger);
    EXPECT_EQ(host.log, (std::vector<int>{1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(selected(), (std::vector<int>{1, 2, 3, 4, 5, 6, 7}));
    // The end of the touch clears the swipe's own state, so the next swipe starts from its own
    // first item.
    EXPECT_FALSE(grid->beginIndexPath);
    EXPECT_TRUE(grid->selectingIndexPaths.empty());

    // A swipe that starts on a selected item deselects.
    host.log.clear();
    finger = touch.down(at(7));
    // A move of 25 across and 5 down starts the swipe while the finger is still on item 7.
    touch.move(finger, {125, 255});
    touch.move(finger, at(5));
    touch.up(finger);
    // The begin item comes first, then the rest of the range in ascending order, even though the
    // finger moved backwards from 7 to 5.
    EXPECT_EQ(host.log, (std::vector<int>{-7, -5, -6}));
    EXPECT_EQ(selected(), (std::vector<int>{1, 2, 3, 4}));
}

TEST_F(SwipeSelecting, MovingBackRestoresOnlyWhatTheSwipeChanged) {
    // Selected by the program, not by the swipe. The delegate is not told, which is why 6 is
    // missing from the log at the end.
    grid->selectItem(ui::IndexPath{0, 6}, false, ui::ScrollPosition::none);
    host.vetoed = 3;
    ui::TouchDriver touch(*window);
    int finger = touch.down(at(1));
    touch.move(finger, {175, 52});
    touch.move(finger, at(7));
    EXPECT_EQ(selected(), (std::vector<int>{1, 2, 4, 5, 6, 7}));  // 3 vetoed, 6 already selected
    touch.move(finger, at(4));
    EXPECT_EQ(selected(), (std::vector<int>{1, 2, 4, 6}));  // 5 and 7 restored; 6 was not the swipe's
    // Crossing over the begin item: the old range is restored, the new one applied.
    touch.move(finger, at(0));
    touch.up(finger);
    EXPECT_EQ(selected(), (std::vector<int>{0, 1, 6}));
    // Going to 7 logs 1, 2, 4, 5, 7; back to 4 undoes 5 and 7. Crossing to 0 undoes 2 and 4 before
    // it selects 0, while the begin item 1 belongs to both ranges and is not reported again.
    EXPECT_EQ(host.log, (std::vector<int>{1, 2, 4, 5, 7, -5, -7, -2, -4, 0}));
}

TEST_F(SwipeSelecting, RangesAcrossSectionsVisitTheTailThenTheHeadThenTheMiddle) {
    class Sections : public Grid {
    public:
        int numberOfSectionsIn(ui::CollectionView&) override { return 4; }
        int numberOfItemsIn(ui::CollectionView&, int) override { return 3; }
    } sections;
    grid->setDataSource(&sections);
    // The view has to count again, now four sections of three items, before a range can span them.
    grid->reloadData();
    std::vector<std::pair<int, int>> order;
    for (auto p : grid->indexPathsInRange({0, 1}, {3, 1})) order.push_back({p.section, p.item});
    // Items 1 and 2 end section 0, items 0 and 1 begin section 3, and then sections 1 and 2 follow
    // whole: ten paths, not in index order.
    EXPECT_EQ(order, (std::vector<std::pair<int, int>>{{0, 1}, {0, 2}, {3, 0}, {3, 1}, {1, 0}, {1, 1}, {1, 2}, {2, 0},
                                                       {2, 1}, {2, 2}}));
    // The local data source ends with this test while the grid lives on in the fixture, so the
    // grid is pointed back at the host first.
    grid->setDataSource(&host);
}

}  // namespace

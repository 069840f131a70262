/*
 * Checks the frames and content sizes a flow layout gives its items, in both scroll directions,
 * with values set on the layout and with values answered by the delegate. The tests set sizes and
 * spacing, fill the data source, reload the list so that the change takes effect, and compare
 * exact rectangles or index paths. The list, its layout and the items come from the shared
 * fixture, and the expected numbers rest on a list 400 points wide. A subclass near the end
 * changes its own insets while preparing, which pins when preparation runs and which settings the
 * frames are built from.
 */
#include <gtest/gtest.h>

#include "tests/platform/ui/collection_fixture.h"

namespace {

using ui::EdgeInsets;
using ui::IndexPath;
using ui::Rect;
using ui::Size;

class FlowLayout : public uitest::CollectionTest {
protected:
    // Missing attributes come back as a rectangle of -1s, which equals no expected frame here, so
    // an absent item fails the comparison and nothing empty is dereferenced.
    Rect frameOf(int item, int section = 0) {
        auto attributes = list->layoutAttributesForItemAt({section, item});
        return attributes ? attributes->frame : Rect{-1, -1, -1, -1};
    }
};

TEST_F(FlowLayout, AVerticalGridBreaksLinesAndSpreadsEveryLineButTheLast) {
    layout->setItemSize({90, 90});
    layout->setMinimumLineSpacing(10);
    layout->setMinimumInteritemSpacing(10);
    layout->setSectionInset(EdgeInsets::all(10));
    struct Case {
        int count;
        std::vector<Rect> frames;
        double height;
    };
    // Four items would need 4 * 90 + 3 * 10 = 390 points, three need 290. A full line's gaps grow
    // to (380 - 270) / 2 = 55, hence x at 10, 155 and 300. Three lines make a height of 10 + 3 *
    // 90 + 2 * 10 + 10 = 310. With two items the only line is also the last, so it keeps the
    // minimum gap of 10.
    const std::vector<Case> cases = {
        // Three fit in 380 points; the spare 90 goes into the two gaps.
        {8,
         {{10, 10, 90, 90}, {155, 10, 90, 90}, {300, 10, 90, 90}, {10, 110, 90, 90}, {155, 110, 90, 90},
          {300, 110, 90, 90}, {10, 210, 90, 90}, {110, 210, 90, 90}},
         310},
        // A lone item on the last line is centred.
        {7, {{10, 10, 90, 90}, {155, 10, 90, 90}, {300, 10, 90, 90}, {10, 110, 90, 90}, {155, 110, 90, 90},
             {300, 110, 90, 90}, {155, 210, 90, 90}}, 310},
        {2, {{10, 10, 90, 90}, {110, 10, 90, 90}}, 110},
    };
    for (const auto& c : cases) {
        items.fill(c.count);
        list->reloadData();
        for (int i = 0; i < c.count; ++i) EXPECT_EQ(frameOf(i), c.frames[static_cast<std::size_t>(i)]) << c.count << " #" << i;
        EXPECT_EQ(layout->collectionViewContentSize(), (Size{400, c.height}));
    }
}

TEST_F(FlowLayout, AHorizontalStripCentresItsItemsAcrossAndStacksThoseThatFit) {
    list->setFrame({0, 0, 400, 50});
    layout->setScrollDirection(ui::ScrollDirection::horizontal);
    layout->setItemSize({35, 35});
    layout->setMinimumLineSpacing(5);
    items.fill(30);
    list->reloadData();
    // One 35-point item fits in the height of 50, so it sits at (50 - 35) / 2 = 7.5. Columns
    // follow every 35 + 5 = 40 points, and the content ends without a trailing gap.
    EXPECT_EQ(frameOf(0), (Rect{0, 7.5, 35, 35}));
    EXPECT_EQ(frameOf(29), (Rect{29 * 40, 7.5, 35, 35}));
    EXPECT_EQ(layout->collectionViewContentSize(), (Size{30 * 40 - 5, 50}));

    // Two 20-point items fit one above the other; spread to the edges.
    layout->setItemSize({35, 20});
    layout->setMinimumInteritemSpacing(0);
    list->reloadData();
    EXPECT_EQ(frameOf(0), (Rect{0, 0, 35, 20}));
    // The spare 50 - 2 * 20 = 10 points go between the two, which puts the second at 20 + 10 = 30;
    // the third item opens the next column.
    EXPECT_EQ(frameOf(1), (Rect{0, 30, 35, 20}));
    EXPECT_EQ(frameOf(2), (Rect{40, 0, 35, 20}));
}

TEST_F(FlowLayout, TheDelegatesAnswersOverrideTheLayoutsOwnValues) {
    layout->setItemSize({50, 50});
    items.size = Size{100, 40};
    items.inset = EdgeInsets::all(5);
    items.lineSpacing = 20;
    items.itemSpacing = 0;
    items.header = Size{0, 30};
    items.fill(5);
    list->reloadData();
    // Insets of 5 leave 390 points: three items of 100 fit, and the spare 90 makes two gaps of 45.
    // The header's 30 plus the inset gives y 35, and the next line starts at 35 + 40 + 20 = 95.
    // Had the layout's own 50 x 50 been used, none of these frames would match.
    EXPECT_EQ(frameOf(0), (Rect{5, 35, 100, 40}));
    EXPECT_EQ(frameOf(1), (Rect{150, 35, 100, 40}));
    EXPECT_EQ(frameOf(2), (Rect{295, 35, 100, 40}));
    EXPECT_EQ(frameOf(3), (Rect{5, 95, 100, 40}));
    EXPECT_EQ(frameOf(4), (Rect{105, 95, 100, 40}));
    auto header = layout->layoutAttributesForSupplementaryView(ui::elementKindSectionHeader, {0, 0});
    ASSERT_TRUE(header);
    // The delegate answered a width of 0; in a vertical layout the header spans the list and only
    // its height counts.
    EXPECT_EQ(header->frame, (Rect{0, 0, 400, 30}));
    EXPECT_EQ(layout->collectionViewContentSize(), (Size{400, 140}));
}

TEST_F(FlowLayout, NoAttributesAtAllDifferFromNoneInTheRectangle) {
    auto detached = std::make_shared<ui::FlowLayout>();
    EXPECT_FALSE(detached->layoutAttributesForElements({0, 0, 100, 100}));

    items.sections.clear();
    list->reloadData();
    EXPECT_FALSE(layout->layoutAttributesForElements({0, 0, 400, 600}));

    // A section without items is still something laid out, so the answer is present but empty,
    // unlike the two cases above.
    items.fill(0);
    list->reloadData();
    auto empty = layout->layoutAttributesForElements({0, 0, 400, 600});
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->empty());

    layout->setItemSize({100, 100});
    layout->setMinimumLineSpacing(0);
    layout->setMinimumInteritemSpacing(0);
    items.fill(8);
    list->reloadData();
    // Eight items of 100 make two lines ending at y 200. This rectangle only touches that edge,
    // and touching is not overlapping.
    auto beyond = layout->layoutAttributesForElements({0, 200, 400, 100});
    ASSERT_TRUE(beyond);
    EXPECT_TRUE(beyond->empty());
    auto found = layout->layoutAttributesForElements({150, 50, 100, 100});
    ASSERT_TRUE(found);
    std::vector<IndexPath> paths;
    for (const auto& a : *found) paths.push_back(a.indexPath);
    // The rectangle covers x 150 ... 250 and y 50 ... 150, so it cuts the middle two columns of
    // both lines. Comparing vectors pins the order too, line by line.
    EXPECT_EQ(paths, (std::vector<IndexPath>{{0, 1}, {0, 2}, {0, 5}, {0, 6}}));
}

// Sets its insets in `prepare`, after the base preparation, as the pickers' layouts do.
class HalfWidthInsets : public ui::FlowLayout {
public:
    void prepare() override {
        ui::FlowLayout::prepare();
        ++prepared;
        EdgeInsets inset = sectionInset();
        // Half the list's width, so the inset is right only if prepare runs again whenever the
        // width changes. The layout must be attached to a list by then.
        inset.left = collectionView()->bounds().width() / 2;
        setSectionInset(inset);
    }
    int prepared = 0;
};

TEST_F(FlowLayout, SettingsChangedInPrepareShapeTheLayoutThatFollows) {
    auto halves = std::make_shared<HalfWidthInsets>();
    halves->setScrollDirection(ui::ScrollDirection::horizontal);
    list->setCollectionViewLayout(halves);
    items.fill(3);
    list->reloadData();
    // Installing the layout and reloading add up to one preparation, and the inset set inside
    // prepare does not ask for another.
    EXPECT_EQ(halves->prepared, 1);
    EXPECT_EQ(list->layoutAttributesForItemAt({0, 0})->frame.x(), 200);
    list->setFrame({0, 0, 300, 600});
    list->layoutIfNeeded();
    EXPECT_EQ(halves->prepared, 2);
    EXPECT_EQ(list->layoutAttributesForItemAt({0, 0})->frame.x(), 150);
    list->setContentOffset({40, 0});  // scrolling needs no new layout
    list->layoutIfNeeded();
    EXPECT_EQ(halves->prepared, 2);
}

}  // namespace

#include <gtest/gtest.h>

#include "pickers/centre_snapping_flow_layout.h"
#include "tests/platform/ui/ui_fixture.h"

namespace {

using quorin::CentreSnappingFlowLayout;
using ui::Point;

// A ruler's answers: by default 100 cells of 45 x 35 touching each other, on
// a layout whose own item size is 35 x 35.
class Ruler : public ui::Object, public ui::CollectionViewDataSource, public ui::CollectionViewDelegateFlowLayout {
public:
    int count = 100;
    ui::Size cell{45, 35};
    double spacing = 0;
    std::vector<std::string> log;

    int numberOfItemsIn(ui::CollectionView&, int) override { return count; }
    std::shared_ptr<ui::CollectionViewCell> cellForItemAt(ui::CollectionView& cv, ui::IndexPath p) override {
        return cv.dequeueReusableCell("Tick", p);
    }
    std::optional<ui::Size> sizeForItemAt(ui::CollectionView&, ui::CollectionViewLayout&, ui::IndexPath) override {
        return cell;
    }
    std::optional<double> minimumLineSpacingForSectionAt(ui::CollectionView&, ui::CollectionViewLayout&, int) override {
        return spacing;
    }
    std::optional<double> minimumInteritemSpacingForSectionAt(ui::CollectionView&, ui::CollectionViewLayout&, int) override {
        return 0.0;
    }
    void scrollViewDidEndDecelerating(ui::ScrollView& s) override {
        auto& cv = static_cast<ui::CollectionView&>(s);
        Point middle{cv.contentOffset().x + cv.bounds().width() / 2, cv.contentOffset().y + cv.bounds().height() / 2};
        auto row = cv.indexPathForItemAt(middle);
        log.push_back("rest on " + (row ? std::to_string(row->item) : std::string("nothing")));
    }
};

class Snapping : public uitest::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        layout = std::make_shared<CentreSnappingFlowLayout>(ui::Size{35, 35}, 5, ui::EdgeInsets{});
        ruler = ui::make<ui::CollectionView>(ui::Rect{0, 100, 400, 35}, layout);
        ruler->registerClass([] { return std::make_shared<ui::CollectionViewCell>(); }, "Tick");
        ruler->decelerationRate = ui::DecelerationRate::fast;
        ruler->setDataSource(&answers);
        ruler->setDelegate(&answers);
        window->addSubview(ruler);
        ruler->reloadData();
    }

    Ruler answers;
    std::shared_ptr<CentreSnappingFlowLayout> layout;
    std::shared_ptr<ui::CollectionView> ruler;
};

TEST_F(Snapping, WideCellsOnANarrowLayoutComeToRestCentredAt45rPlus5) {
    // Insets from the layout's own 35 points: (400 - 35) / 2 each side.
    EXPECT_EQ(layout->sectionInset(), (ui::EdgeInsets{0, 182.5, 0, 182.5}));
    EXPECT_EQ(ruler->contentSize(), (ui::Size{365 + 45 * 100, 35}));
    struct Release {
        double drag;
        double velocity;
        int row;
    };
    const std::vector<Release> releases = {
        {300, 1000, 9},    // heading for 399: row 9's centre is nearest
        {10, -1000, 0},    // heading before the start: the first row still centres
        {5000, 1000, 99},  // from the far end: the last row centres
        {733.3, 1234.5, 19},
        {-2000, 300, 1},   // from the start, heading for 29.7
        {1000, 0.5, 22},   // barely moving: the nearest row to where it is
    };
    for (const auto& r : releases) {
        answers.log.clear();
        ruler->setContentOffset({0, 0});
        ruler->beginDragging();
        ruler->dragBy({r.drag, 0});
        ruler->endDragging({r.velocity, 0});
        clock.advance(5);
        EXPECT_EQ(ruler->contentOffset(), (Point{45.0 * r.row + 5, 0})) << r.drag << " " << r.velocity;
        EXPECT_EQ(answers.log, (std::vector<std::string>{"rest on " + std::to_string(r.row)})) << r.drag;
    }
}

TEST_F(Snapping, TheNearestCentreWinsAndATieGoesToTheEarlierItem) {
    struct Case {
        double proposed;
        double resting;
    };
    const std::vector<Case> cases = {
        {45 * 3 + 27.5, 45 * 3 + 5},  // halfway between rows 3 and 4
        {45 * 3 + 27.4, 45 * 3 + 5},
        {45 * 3 + 27.6, 45 * 4 + 5},
        {45 * 3 + 5, 45 * 3 + 5},
        {0, 5},
    };
    for (const auto& c : cases) EXPECT_EQ(layout->targetContentOffset({c.proposed, 7}, {}), (Point{c.resting, 7})) << c.proposed;
}

TEST_F(Snapping, WithoutItemsToChooseFromTheProposedOffsetOrNothingComesBack) {
    // Past the last item the rectangle holds nothing: the offset stays as proposed.
    EXPECT_EQ(layout->targetContentOffset({20000, 3}, {}), (Point{20000, 3}));
    // No sections at all, or no collection view: nothing to snap to, the
    // scroll rests where it was heading rather than jumping to the start.
    answers.count = 0;
    ruler->setDataSource(nullptr);
    ruler->reloadData();
    EXPECT_EQ(layout->targetContentOffset({120, 3}, {}), (Point{120, 3}));
    CentreSnappingFlowLayout detached({35, 35}, 5, {});
    EXPECT_EQ(detached.targetContentOffset({120, 3}, {}), (Point{120, 3}));
}

TEST_F(Snapping, TheCodecListLayoutCentresItsFirstAndLastRows) {
    auto codec = std::make_shared<quorin::CodecTypeListFlowLayoutHoeizontal>();
    EXPECT_EQ(codec->minimumLineSpacing(), 5);
    EXPECT_EQ(codec->minimumInteritemSpacing(), 0);
    ruler->setFrame({0, 100, 390, 60});
    ruler->setCollectionViewLayout(codec);
    answers.count = 4;
    answers.cell = {150, 50};
    answers.spacing = 5;
    ruler->reloadData();
    EXPECT_EQ(codec->itemSize(), (ui::Size{150, 50}));
    EXPECT_EQ(codec->sectionInset(), (ui::EdgeInsets{5, 120, 5, 120}));
    for (int row : {0, 3}) {
        ruler->scrollToItem({0, row}, ui::ScrollPosition::centeredHorizontally, false);
        auto frame = ruler->layoutAttributesForItemAt({0, row})->frame;
        EXPECT_EQ(frame.midX(), ruler->contentOffset().x + 195) << row;
    }
}

}  // namespace

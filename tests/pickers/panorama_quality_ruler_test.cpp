/*
 * Checks a ruler of eleven percentages, 50 to 100 in steps of 5, from its set-up through scrolling
 * to turned labels. The fixture builds the ruler from its nib, attaches a recorder as delegate,
 * adds it to the window and runs the set-up, so that a test starts from a filled list with nothing
 * reported. The tests then move the ruler, advance the test clock, and compare the recorded values
 * with the selected row and the cell colours.
 */
#include <gtest/gtest.h>

#include <numbers>
#include <vector>

#include "pickers/panorama_quality_ruler.h"
#include "platform/ui/nib.h"
#include "tests/platform/ui/ui_fixture.h"

namespace {

using namespace quorin;

struct Qualities : PanaromaQualitySelectorListDelegate {
    std::vector<int> values;
    void didSelectPanoramaQuality(int value) override { values.push_back(value); }
};

class PanoramaQualityRuler : public uitest::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        registerPickerNibs();
        ui::Object owner;
        auto contents = ui::NibRegistry::shared().instantiate("PanaromaQualitySelectorList", owner);
        ASSERT_TRUE(contents);
        ruler = std::dynamic_pointer_cast<PanaromaQualitySelectorList>(contents->topLevelViews.at(0));
        ASSERT_TRUE(ruler);
        ruler->selectDelegate = qualities;
        ruler->decelerationRate = ui::DecelerationRate::fast;
        window->addSubview(ruler);
        ruler->setUpRuler();
        clock.drain();
    }
    RulerCell& cell(int row) {
        // The ruler hands back a shared pointer while callers get a plain reference, so the
        // pointer is stored first. The fixture then keeps the cell alive until the test ends.
        kept.push_back(ruler->cellForItemAt(*ruler, {0, row}));
        return static_cast<RulerCell&>(*kept.back());
    }

    std::shared_ptr<Qualities> qualities = std::make_shared<Qualities>();
    std::shared_ptr<PanaromaQualitySelectorList> ruler;
    std::vector<std::shared_ptr<ui::CollectionViewCell>> kept;
};

TEST_F(PanoramaQualityRuler, ElevenPercentagesOnWideTicks) {
    ASSERT_EQ(ruler->valuesArray.size(), 11u);
    EXPECT_EQ(ruler->stepNum, 10);
    EXPECT_EQ(ruler->valuesArray.front(), 50.0f);
    EXPECT_EQ(ruler->valuesArray.back(), 100.0f);
    EXPECT_EQ(cell(5).cellLabel->text(), "75%");
    EXPECT_EQ(cell(10).cellLabel->text(), "100%");
    EXPECT_EQ(ruler->sizeForItemAt(*ruler, *ruler->flowLayout, {0, 0}), (ui::Size{55, 35}));
    // The set-up marks whatever lies under the middle, without a report.
    EXPECT_EQ(ruler->filterListSelected, ruler->rowUnderCentre().value_or(-1));
    EXPECT_TRUE(qualities->values.empty());
}

TEST_F(PanoramaQualityRuler, ScrollingReportsAndOnlyTheRestMovesTheRedMark) {
    const int before = ruler->filterListSelected;
    for (int row : {9, 0, 10}) {
        SCOPED_TRACE(row);
        qualities->values.clear();
        ruler->centreRow(row, false);
        ASSERT_FALSE(qualities->values.empty());
        // Row r stands for 50 + 5r percent, so rows 9, 0 and 10 report 95, 50 and 100.
        EXPECT_EQ(qualities->values.back(), 50 + 5 * row);
        EXPECT_EQ(ruler->filterListSelected, before);
    }
    // A fling comes to rest: the row under the line turns red and is reported.
    qualities->values.clear();
    ruler->beginDragging();
    ruler->dragBy({55 * 4, 0});
    ruler->endDragging({300, 0});
    clock.advance(5);
    const int rest = ruler->rowUnderCentre().value_or(-1);
    ASSERT_GE(rest, 0);
    EXPECT_EQ(ruler->filterListSelected, rest);
    EXPECT_EQ(cell(rest).cellLabel->textColor(), ui::Color::redColor());
    // The unmarked cell must be a different row from the resting one, so row 1 is used when the
    // ruler rests on row 0.
    EXPECT_EQ(cell(rest == 0 ? 1 : 0).cellLabel->textColor(), ui::Color::white());
    ASSERT_FALSE(qualities->values.empty());
    EXPECT_EQ(qualities->values.back(), 50 + 5 * rest);
}

TEST_F(PanoramaQualityRuler, LandscapeTurnsTheLabels) {
    ruler->isLandscape = true;
    auto& label = *cell(3).cellLabel;
    clock.advance(0.6);
    // In a rotation matrix b is the sine of the angle, which is 1 at 90 degrees.
    EXPECT_NEAR(label.transform().b, 1, 1e-9);  // a quarter turn
    ruler->isLandscape = false;
    auto& upright = *cell(3).cellLabel;
    clock.advance(0.6);
    EXPECT_EQ(upright.transform(), ui::AffineTransform::identity());
}

}  // namespace

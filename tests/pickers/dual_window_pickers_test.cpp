// The dual-video tool panel's layout bar and size ruler, as their nibs make
// them, in a window on the manual clock.
#include <gtest/gtest.h>

#include "pickers/dual_window_pickers.h"
#include "platform/ui/image.h"
#include "platform/ui/nib.h"
#include "tests/platform/ui/ui_fixture.h"

namespace {

using namespace quorin;

// Layout rows and ruler sizes go into separate lists in order of arrival, so a test can check how
// many reports came as well as what they held.
struct DualWindowReports : ui::Object, DualWindowSelectionListDelegate, DualWindowSizeRulerDelegate {
    std::vector<int> layouts;
    std::vector<float> sizes;
    void didselectDualWindow(int row) override { layouts.push_back(row); }
    void didselectDualWindowSizeValue(float value) override { sizes.push_back(value); }
};

class DualWindowPickers : public uitest::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        registerDualWindowPickerNibs();
    }
    // T must be the class the nib holds, since a failed cast is dereferenced at once. Delegate and
    // deceleration are set before the caller runs the set-up, so nothing reported from then on is
    // missed.
    template <class T>
    std::shared_ptr<T> load(const char* name) {
        ui::Object owner;
        auto contents = ui::NibRegistry::shared().instantiate(name, owner);
        auto picker = std::dynamic_pointer_cast<T>(contents->topLevelViews.at(0));
        picker->selectDelegate = &reports;
        picker->decelerationRate = ui::DecelerationRate::fast;
        window->addSubview(picker);
        return picker;
    }
    // Plays a whole drag by hand and then lets the clock run, because the glide and the callback
    // at its end need time to pass. A shorter time keeps a test inside the ruler's silent period.
    void fling(ui::ScrollView& s, double distance, double velocity, double seconds = 5) {
        s.beginDragging();
        s.dragBy({distance, 0});
        s.endDragging({velocity, 0});
        clock.advance(seconds);
    }
    // A missing cell, background view or image gives an empty name, so the comparison fails
    // instead of the test crashing.
    static std::string icon(SelectionBarList& bar, int row) {
        auto cell = std::dynamic_pointer_cast<SelectionBarCell>(bar.cellForItemAt(bar, {0, row}));
        auto image = cell && cell->cellBg ? cell->cellBg->image() : std::nullopt;
        return image ? image->name() : "";
    }
    static std::string label(RulerList& r, int row) {
        auto cell = std::dynamic_pointer_cast<RulerCell>(r.cellForItemAt(r, {0, row}));
        return cell && cell->cellLabel ? cell->cellLabel->text().value_or("") : std::string();
    }
    // Red text marks the chosen row, so this checks what is drawn and not just the stored index.
    static bool red(RulerList& r, int row) {
        auto cell = std::dynamic_pointer_cast<RulerCell>(r.cellForItemAt(r, {0, row}));
        return cell && cell->cellLabel->textColor() == ui::Color::redColor();
    }

    DualWindowReports reports;
};

TEST_F(DualWindowPickers, LayoutBarShowsEachRowsIconAndReportsOnlyWhereADecelerationEnds) {
    auto bar = load<DualWindowSelectionList>("DualWindowSelectionList");
    bar->setUpList();
    // Gives work queued by the set-up a chance to run, otherwise the silence checked below would
    // prove little.
    clock.advance(1);
    EXPECT_EQ(bar->numberOfItemsInSection(0), 10);
    EXPECT_TRUE(reports.layouts.empty()) << "the set-up reports nothing";
    // The row order is 2, 3, 4, 1, 5, first with the _2 suffix and then without it. The tables are
    // indexed by row and must stay in step with each other.
    const char* names[] = {"multiIcon2_2", "multiIcon3_2", "multiIcon4_2", "multiIcon1_2", "multiIcon5_2",
                           "multiIcon2",   "multiIcon3",   "multiIcon4",   "multiIcon1",   "multiIcon5"};
    const char* selected[] = {"multiIcon2On_2", "multiIcon3On_2", "multiIcon4On_2", "multiIcon1On_2", "multiIcon5On_2",
                              "multiIcon2On",   "multiIcon3On",   "multiIcon4On",   "multiIcon1On",   "multiIcon5On"};
    for (int row = 0; row < 10; ++row) {
        EXPECT_EQ(DualWindowSelectionList::iconName(row, false), names[row]);
        EXPECT_EQ(DualWindowSelectionList::iconName(row, true), selected[row]);
        // A name may be spelled as expected and still have no picture behind it, so the images are
        // looked up too.
        EXPECT_TRUE(ui::Image::named(names[row])) << names[row];
        EXPECT_TRUE(ui::Image::named(selected[row])) << selected[row];
        EXPECT_EQ(icon(*bar, row), row == bar->filterListSelected ? selected[row] : names[row]);
    }
    // Rows just outside 0 to 9 give an empty name instead of reaching past the table.
    EXPECT_EQ(DualWindowSelectionList::iconName(10, false), "");
    EXPECT_EQ(DualWindowSelectionList::iconName(-1, true), "");

    // A drag released without speed still glides to rest; a rest on a tile reports it once.
    const int before = bar->filterListSelected;
    // The resting row depends on the deceleration curve, so the checks ask for one report on a new
    // row instead of naming the row.
    fling(*bar, 130, 300);
    ASSERT_EQ(reports.layouts.size(), 1u);
    const int chosen = reports.layouts[0];
    EXPECT_NE(chosen, before);
    EXPECT_EQ(bar->filterListSelected, chosen);
    EXPECT_EQ(icon(*bar, chosen), selected[chosen]);
    // Reloading or turning reports nothing.
    bar->isLandscape = true;
    bar->reloadData();
    clock.advance(1);
    EXPECT_EQ(reports.layouts.size(), 1u);
    // A tap chooses nothing.
    bar->didSelectItemAt(*bar, {0, 3});
    EXPECT_EQ(reports.layouts.size(), 1u);
}

TEST_F(DualWindowPickers, SizeRulerStartsOnPointThreeReportedOnceThenTwoSecondsOfSilence) {
    auto ruler = load<DualWindowSizeRuler>("DualWindowSizeRuler");
    ruler->setUpRuler();
    ASSERT_EQ(ruler->valuesArray.size(), 101u);
    EXPECT_EQ(ruler->stepNum, 101);
    EXPECT_TRUE(reports.sizes.empty()) << "the initial value is queued";
    clock.advance(0);
    // One entry is the whole list: the scroll that centres 0.3 falls in the silent period and adds
    // no second report.
    ASSERT_EQ(reports.sizes, std::vector<float>{0.3f});
    EXPECT_EQ(ruler->filterListSelected, 30);
    EXPECT_EQ(ruler->valuesArray.size(), 101u) << "the queued range keeps the list";
    // stepNum no longer matches the list here: it says 21 while valuesArray keeps 101 entries, so
    // rows must be counted from the array.
    EXPECT_EQ(ruler->stepNum, 21);
    EXPECT_TRUE(red(*ruler, 30));
    EXPECT_FALSE(red(*ruler, 31));
    // Labels drop trailing zeros but keep one decimal: row 30 reads 0.3 and row 100 reads 1.0.
    const struct {
        int row;
        const char* text;
    } labels[] = {{0, "0.0"}, {7, "0.07"}, {30, "0.3"}, {100, "1.0"}};
    for (auto l : labels) EXPECT_EQ(label(*ruler, l.row), l.text);

    // Scrolling within the 2 s after the set-up reports and changes nothing.
    clock.advance(0.5);
    fling(*ruler, 100, 200, 1.0);
    EXPECT_EQ(reports.sizes.size(), 1u);
    EXPECT_EQ(ruler->filterListSelected, 30);
    EXPECT_TRUE(ruler->isFirstOpen);
    // The clock has moved 0.5 + 1.0 = 1.5 s so far, and these 0.6 s carry it past the two-second
    // mark.
    clock.advance(0.6);
    EXPECT_FALSE(ruler->isFirstOpen);

    // Afterwards the values stream while scrolling and the rest chooses.
    fling(*ruler, 70, 300);
    // The first entry is still the initial 0.3, so a second one is needed before the last can
    // speak for this fling.
    ASSERT_GT(reports.sizes.size(), 1u);
    EXPECT_NE(ruler->filterListSelected, 30);
    EXPECT_EQ(reports.sizes.back(), ruler->valuesArray[std::size_t(ruler->filterListSelected)]);
}

TEST_F(DualWindowPickers, SizeRulerSelectsOnlyExactEntries) {
    auto ruler = load<DualWindowSizeRuler>("DualWindowSizeRuler");
    ruler->setUpRuler();
    clock.advance(0);
    clock.advance(2);
    reports.sizes.clear();
    // 0.305 lies between rows 30 and 31; it is not rounded to either, and the selection stays.
    ruler->selectValue(true, 0.305f);
    EXPECT_TRUE(reports.sizes.empty());
    EXPECT_EQ(ruler->filterListSelected, 30);
    ruler->selectValue(true, 0.5f);
    EXPECT_EQ(reports.sizes, std::vector<float>{0.5f});
    EXPECT_EQ(ruler->filterListSelected, 50);
    // The first argument decides whether the choice is reported: with false the row moves to 7 but
    // the list of sizes does not grow.
    ruler->selectValue(false, 0.07f);
    EXPECT_EQ(reports.sizes.size(), 1u);
    EXPECT_EQ(ruler->filterListSelected, 7);
}

}  // namespace

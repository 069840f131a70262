/*
 * Exercises the depth filter strip and the three depth value rulers, built from their nibs inside
 * a test window whose clock the tests move by hand. The fixture's recorder turns delegate calls
 * into lines of text, so a test can compare their order and number as well as their values. Tests
 * call the pickers' data source and selection methods directly instead of touching the screen. A
 * ruler goes through two stages that the tests must respect: setUpRuler builds a first list, and
 * the next turn of the clock replaces it with the working range and starts a silent period of
 * about two seconds.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <iterator>
#include <limits>
#include <numbers>
#include <set>
#include <tuple>
#include <string>
#include <vector>

#include "app/core/localization_tool.h"
#include "pickers/depth_filter_list.h"
#include "pickers/depth_rulers.h"
#include "platform/ui/nib.h"
#include "tests/platform/ui/ui_fixture.h"

namespace {

using namespace quorin;

// One recorder serves all four delegate protocols. The three ruler callbacks write different
// prefixes, so a value that arrives through the wrong protocol shows up as a failed comparison.
struct DepthReports : DepthFilterListDelegate, DepthRulerListDelegate, DepthFilterList1Delegate,
                      DepthFilterList2Delegate {
    std::vector<std::string> events;
    void didSelectDepthFilter(DepthFilterSelectorType t) override { events.push_back(std::string(rawValue(t))); }
    void didClearDepthFilter() override { events.push_back("clear"); }
    void didSelectDepthRulerValue(float v) override { events.push_back("strength " + shortestText(v)); }
    void didSelectDepthFilterList1Value(float v) override { events.push_back("first " + shortestText(v)); }
    void didSelectDepthFilterList2Value(float v) override { events.push_back("second " + shortestText(v)); }
};

class DepthPickers : public uitest::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        // Registration has to come first, because load finds its nib by name. The English table
        // gives the localised rows known texts.
        registerDepthPickerNibs();
        LocalizationTool().loadLanguageTable("en");
        reports = std::make_shared<DepthReports>();
    }
    // T must match the class in the named nib: a mismatch makes the cast null and the next line
    // dereferences it. The delegate is attached here, before the caller runs any set-up, so
    // reports made during set-up are recorded too.
    template <class T>
    std::shared_ptr<T> load(const char* name) {
        ui::Object owner;
        auto picker = std::dynamic_pointer_cast<T>(ui::NibRegistry::shared().instantiate(name, owner)->topLevelViews.at(0));
        picker->selectDelegate = reports;
        window->addSubview(picker);
        return picker;
    }
    // The layout pass follows setUpList so that frames and scroll offsets are already settled when
    // a test asks for them.
    std::shared_ptr<DepthFilterList> strip() {
        auto s = load<DepthFilterList>("DepthFilterList");
        s->setUpList();
        window->layoutIfNeeded();
        return s;
    }
    // Asks the data source for a cell instead of searching the screen, so rows scrolled out of
    // view can be checked as well. A label without text reads as an empty string.
    static std::string label(DepthFilterList& s, int row) {
        auto cell = std::dynamic_pointer_cast<DepthFilterCell>(s.cellForItemAt(s, {0, row}));
        return cell->cellLabel->text().value_or("");
    }
    static std::string icon(DepthFilterList& s, int row) {
        auto cell = std::dynamic_pointer_cast<DepthFilterCell>(s.cellForItemAt(s, {0, row}));
        return cell->cellImage->image() ? cell->cellImage->image()->name() : "";
    }
    std::shared_ptr<DepthReports> reports;
};

// Each case's raw value is its name as spelled, in the declared order; a
// text that differs in one letter's case, or carries a space, names none.
TEST_F(DepthPickers, SelectorRawValuesAreTheCaseNames) {
    const char* names[] = {"Blur",         "Color",      "Comic",         "spotlight", "Background",     "Pixellate",
                           "Posterize",    "ZoomBlur",   "MotionBlur",    "ColorInversion", "Swirl",     "SobelEdge",
                           "GaussianBlur", "BoxBlur",    "PolarPixellate", "PolkaDot", "Halftone",       "BilateralBlur"};
    // The loop casts its index to the enum, so this list must match the declaration in length and
    // order. Asserting the length first keeps the loop from reading past the array.
    ASSERT_EQ(std::size(names), std::size_t(depthFilterSelectorTypeCount));
    for (int i = 0; i < depthFilterSelectorTypeCount; ++i) {
        const std::string name = names[i];
        SCOPED_TRACE(name);
        const auto type = static_cast<DepthFilterSelectorType>(i);
        EXPECT_EQ(rawValue(type), name);
        EXPECT_EQ(depthFilterSelectorType(name), type);
        std::string flipped = name;
        // Flips the first letter either way: Blur becomes blur, while spotlight becomes Spotlight.
        // The cast to unsigned char is there because isupper is undefined for negative values.
        flipped[0] = static_cast<char>(std::isupper(static_cast<unsigned char>(name[0])) ? std::tolower(name[0])
                                                                                        : std::toupper(name[0]));
        EXPECT_FALSE(depthFilterSelectorType(flipped)) << flipped;
        EXPECT_FALSE(depthFilterSelectorType(name + " ")) << "with a space";
    }
    EXPECT_FALSE(depthFilterSelectorType(""));
}

TEST_F(DepthPickers, StripRowsReportTheirCasesSkippingTheUnofferedOnes) {
    auto s = strip();
    ASSERT_EQ(s->numberOfItemsInSection(0), 15);
    struct Case {
        int row;
        const char* type;
        const char* label;
    };
    // Background, index 4 of the enum, has no row, so Pixellate moves from index 5 to row 4. With
    // GaussianBlur, index 12, missing as well, BoxBlur moves from 13 to row 11. Labels may differ
    // from raw values, as Sketch does for spotlight.
    for (const Case& c : {Case{0, "Blur", "Blur"}, Case{3, "spotlight", "Sketch"}, Case{4, "Pixellate", "Pixellate"},
                          Case{10, "SobelEdge", "SobelEdge"}, Case{11, "BoxBlur", "BoxBlur"},
                          Case{12, "PolarPixellate", "Polar"}, Case{14, "Halftone", "Halftone"}}) {
        // Consecutive cases use different rows on purpose: choosing the same row twice would
        // report a clear instead of the type.
        reports->events.clear();
        s->didSelectItemAt(*s, {0, c.row});
        EXPECT_EQ(reports->events, (std::vector<std::string>{c.type})) << c.row;
        EXPECT_EQ(label(*s, c.row), c.label);
    }
    std::set<std::string> offered;
    for (int row = 0; row < 15; ++row) offered.insert(std::string(rawValue(*depthFilterTypeForRow(row))));
    EXPECT_FALSE(offered.count("Background") || offered.count("GaussianBlur") || offered.count("BilateralBlur"));
    s->didSelectItemAt(*s, {0, 15});  // a row the strip lacks
    // Row 14 is still chosen from the last pass of the loop above, so the index past the end
    // changed nothing.
    EXPECT_EQ(s->filterListSelected, 14);
}

TEST_F(DepthPickers, TheChosenRowTwiceClearsThenChoosesAgainAndOnlyItShowsSelected) {
    auto s = strip();
    s->didSelectItemAt(*s, {0, 7});
    s->didSelectItemAt(*s, {0, 7});
    s->didSelectItemAt(*s, {0, 7});
    EXPECT_EQ(reports->events, (std::vector<std::string>{"MotionBlur", "clear", "MotionBlur"}));
    for (int row = 0; row < 15; ++row)
        EXPECT_EQ(icon(*s, row), row == 7 ? "depthCellIconSelected" : "depthCellIcon") << row;
    // The selection belongs to the strip and not to its listener: this fourth choice of row 7
    // still switches it off, and -1 stands for no row chosen.
    s->selectDelegate = nullptr;
    s->didSelectItemAt(*s, {0, 7});
    EXPECT_EQ(s->filterListSelected, -1);
    EXPECT_EQ(icon(*s, 7), "depthCellIcon");
}

TEST_F(DepthPickers, ResetWithNothingChosenClearsOnceAndCentresTheFirstCell) {
    auto s = strip();
    // Scrolls away first; otherwise the offset of 0 expected below would hold even if the reset
    // never scrolled.
    s->setContentOffset({200, 0});
    s->resetSelection();
    EXPECT_EQ(reports->events, (std::vector<std::string>{"clear"}));
    // The strip's layout insets for 100-point items: the 50-point first cell
    // comes as near the centre as the strip scrolls, at its start.
    EXPECT_EQ(s->contentOffset().x, 0);
    auto first = s->layoutAttributesForItemAt({0, 0});
    // For a strip of width w the inset is (w - 100) / 2, and the middle of the 50-point cell lies
    // 25 further on, at w / 2 - 25. The tolerance of 26 just covers that gap.
    EXPECT_NEAR(first->frame.midX(), s->bounds().width() / 2, 26);
}

TEST_F(DepthPickers, MissingLocalisedTextsLeaveTheirRowsEmpty) {
    auto s = strip();
    EXPECT_EQ(label(*s, 0), "Blur");  // the English table
    // Replaces the lookup on this strip alone. Rows 0 to 2 take their text from it when a cell is
    // asked for, while row 3 keeps its label without it.
    s->lookupLocalizedString = [](std::string_view) { return std::string(); };
    for (int row : {0, 1, 2}) EXPECT_EQ(label(*s, row), "") << row;
    EXPECT_EQ(label(*s, 3), "Sketch");
}

TEST_F(DepthPickers, RulersStartOneStepUpThenRunByTwentiethsAndReportAfterTwoSeconds) {
    struct Case {
        const char* nib;
        float max;
        std::size_t setUpCount;
        float setUpFirst;
        std::size_t count;
    };
    // The final counts follow from steps of 0.05 with both ends included: 3 / 0.05 + 1 = 61 and 50
    // / 0.05 + 1 = 1001.
    for (const Case& c : {Case{"DepthRulerList", 3, 301, 0.01f, 61}, Case{"DepthFilterList1", 50, 101, 0.5f, 1001},
                          Case{"DepthFilterList2", 50, 101, 0.5f, 1001}}) {
        ui::Object owner;
        auto r = std::dynamic_pointer_cast<DepthRuler>(ui::NibRegistry::shared().instantiate(c.nib, owner)->topLevelViews.at(0));
        window->addSubview(r);
        // Has to precede setUpRuler, which builds its list from the maximum.
        if (c.max == 3) r->pcMaxValue = 3;  // as both hosts set the strength ruler
        r->setUpRuler();
        EXPECT_EQ(r->valuesArray.size(), c.setUpCount) << c.nib;
        EXPECT_EQ(r->valuesArray.front(), c.setUpFirst) << c.nib;
        // Advancing by zero runs the work queued by the set-up without using up any of the two
        // seconds measured below.
        clock.advance(0);
        EXPECT_EQ(r->valuesArray.size(), c.count) << c.nib;
        EXPECT_EQ(r->valuesArray.front(), 0) << c.nib;
        EXPECT_EQ(r->valuesArray.back(), c.max) << c.nib;
        EXPECT_EQ(r->filterListSelected, 0);
        EXPECT_TRUE(r->isFirstOpen);
        // The two steps, 1.9 and then 0.2, straddle the two-second mark, so both a period that
        // ends early and one that ends late would fail.
        clock.advance(1.9);
        EXPECT_TRUE(r->isFirstOpen);
        clock.advance(0.2);
        EXPECT_FALSE(r->isFirstOpen);
    }
}

TEST_F(DepthPickers, SetRangeSelectsOnlyExactValuesAndTheFirstOccurrence) {
    auto r = load<DepthFilterList1>("DepthFilterList1");
    r->setUpRuler();
    clock.advance(0);
    // Lets the first-open period run out, since the centring scroll checked below reports nothing
    // while it lasts.
    clock.advance(2);
    reports->events.clear();
    r->setRange(0, 2, 0.1f, 0.5f);
    EXPECT_EQ(r->valuesArray.size(), 21u);
    EXPECT_EQ(r->valuesArray.back(), 2);
    // Values run 0, 0.1, 0.2 and so on, which puts 0.5 at index 5.
    EXPECT_EQ(r->filterListSelected, 5);
    EXPECT_EQ(r->rowUnderCentre(), 5);
    EXPECT_EQ(reports->events.back(), "first 0.5");  // the centring scroll reports
    r->setRange(0, 360, 1, 90);
    EXPECT_EQ(r->valuesArray.size(), 361u);
    EXPECT_EQ(r->filterListSelected, 90);
    r->setRange(0, 10, 1, 4.5f);  // not a value: selection and scroll stay
    EXPECT_EQ(r->filterListSelected, 90);
    // Pixellate's fine range keeps 999 distinct values from 0.001.
    r->setRange(0.001f, 1, 0.001f, 0.001f);
    ASSERT_EQ(r->valuesArray.size(), 999u);
    // Guards the rounding: with two decimals 0.001 to 0.004 would all collapse to 0.00, and
    // looking up a value would no longer give a unique row.
    EXPECT_EQ(std::set<float>(r->valuesArray.begin(), r->valuesArray.end()).size(), 999u);
    EXPECT_EQ(r->valuesArray.front(), 0.001f);
    EXPECT_EQ(r->filterListSelected, 0);
    // A step of three decimals rounds through "%.3f": 0.01 is the third value.
    r->setRange(0, 0.02f, 0.005f, 0.01f);
    EXPECT_EQ(r->filterListSelected, 2);
    EXPECT_EQ(DepthRuler::formatForStep(0.05f), "%.2f");
    EXPECT_EQ(DepthRuler::formatForStep(1), "%.2f");
    EXPECT_EQ(DepthRuler::formatForStep(0.001f), "%.3f");
}

TEST_F(DepthPickers, UnsoundRangesGiveAnEmptyRuler) {
    auto r = load<DepthRulerList>("DepthRulerList");
    r->setUpRuler();
    clock.advance(0);
    // In turn: a zero step, a negative step, a maximum below the minimum, an infinite maximum, and
    // a finite range that would need about 1e12 entries. The last shows that the length is bounded
    // as well as the signs checked.
    for (auto [min, max, step] : {std::tuple{0.f, 1.f, 0.f}, std::tuple{0.f, 1.f, -0.1f}, std::tuple{2.f, 1.f, 0.1f},
                                  std::tuple{0.f, std::numeric_limits<float>::infinity(), 0.1f},
                                  std::tuple{0.f, 1e9f, 1e-3f}}) {
        r->setRange(min, max, step, 0);
        EXPECT_TRUE(r->valuesArray.empty()) << min << " " << max << " " << step;
        EXPECT_EQ(r->numberOfItemsInSection(0), 0);
    }
}

TEST_F(DepthPickers, LandscapeTurnsTheLabels) {
    auto r = load<DepthFilterList2>("DepthFilterList2");
    r->setUpRuler();
    clock.advance(0);
    r->isLandscape = true;
    // A new cell is fetched after each change of the flag, because the turn is applied when the
    // cell is prepared.
    auto cell = std::dynamic_pointer_cast<RulerCell>(r->cellForItemAt(*r, {0, 3}));
    clock.advance(1);
    EXPECT_EQ(cell->cellLabel->transform(), ui::AffineTransform::rotation(std::numbers::pi / 2));
    r->isLandscape = false;
    cell = std::dynamic_pointer_cast<RulerCell>(r->cellForItemAt(*r, {0, 3}));
    clock.advance(1);
    EXPECT_EQ(cell->cellLabel->transform(), ui::AffineTransform::identity());
}

}  // namespace

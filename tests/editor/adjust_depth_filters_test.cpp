/*
 * Drives the depth effect panel and compares what it tells its delegate, value for value and in
 * order. Choosing an effect sets its code, ranges and layout, and the reports that follow carry
 * the new code with the strength last. With no effect chosen, ruler moves go unreported while a
 * flip is still told. The fixture places the panel in a window, attaches a recorder and runs the
 * clock past the rulers' start-up before a test acts. Tests empty the record between steps, so
 * that a comparison covers the latest action alone.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/adjust_depth_filters.h"
#include "pickers/ruler_values.h"
#include "tests/screens/screen_fixture.h"

namespace {

using namespace quorin;

// Turns the delegate's calls into one list of text, so a single comparison checks order, code and
// value. \"first 4 0.001\" is the first parameter ruler under code 4 at 0.001; a flip and a reset
// carry no code.
struct DepthPanelReports : AdjustDepthRulerListDelegate {
    std::vector<std::string> events;
    void add(const char* what, int code, float v) {
        // shortestText makes the float 0.1f read \"0.1\" and a whole value keep its \".0\", as in
        // \"10.0\"; the expected texts depend on both.
        events.push_back(std::string(what) + " " + std::to_string(code) + " " + shortestText(v));
    }
    void didselectDepthRulerListValue(int code, float v) override { add("strength", code, v); }
    void didselectDepthFilterList1Value(int code, float v) override { add("first", code, v); }
    void didselectDepthFilterList2Value(int code, float v) override { add("second", code, v); }
    void didselectFlipButton(float v) override { events.push_back("flip " + shortestText(v)); }
    void didResetDepthFilterType() override { events.push_back("reset"); }
};

class DepthPanel : public testscreens::ScreenTest {
protected:
    // A call adds another panel to the same window and replaces the recorder. In a loop the
    // earlier panels stay in the window, but reports refers to the newest one's record.
    std::shared_ptr<AdjustDepthFilters> make() {
        auto p = ui::make<AdjustDepthFilters>(ui::Rect{0, 600, 430, 150});
        window->addSubview(p);
        reports = std::make_shared<DepthPanelReports>();
        // The recorder is attached before the clock runs, so a value told during start-up would
        // land in events; the first test needs this to show that there is none.
        p->delegate = reports;
        clock.advance(0);
        clock.advance(2);  // the rulers' start-up guard
        window->layoutIfNeeded();
        return p;
    }
    static float selected(RulerList& r) {
        // A ruler without a selection gives −1e9, which equals no value expected here. The check
        // also keeps −1 from becoming a huge index in the cast.
        return r.filterListSelected >= 0 ? r.valuesArray.at(static_cast<std::size_t>(r.filterListSelected)) : -1e9f;
    }
    std::shared_ptr<DepthPanelReports> reports;
};

TEST_F(DepthPanel, StartsWithTheDefaultRangesAndNoEffectNorParameterRuler) {
    auto p = make();
    EXPECT_EQ(p->selectedDepthFilterCode, noDepthEffect);
    // These ranges are in place before an effect is chosen: the parameter ruler is filled although
    // it is hidden.
    EXPECT_EQ(p->depthRulerList->valuesArray.size(), 61u);
    EXPECT_EQ(p->depthFilterList1->valuesArray.back(), 50);
    EXPECT_TRUE(p->depthFilterList1->isHidden());
    EXPECT_TRUE(p->depthFilterList2->isHidden());
    EXPECT_TRUE(p->centerView->isHidden());
    EXPECT_TRUE(reports->events.empty());
}

TEST_F(DepthPanel, EveryEffectSetsItsCodeRulersLayoutAndReportsInOrder) {
    struct Case {
        DepthFilterSelectorType type;
        int code;
        bool firstShown, twoRulers;
        std::vector<std::string> reports;
    };
    using T = DepthFilterSelectorType;
    // The reports are exact sequences. Parameters come before the strength, and PolkaDot tells its
    // second ruler before its first. An effect without parameters, such as BoxBlur, tells the
    // strength alone.
    const Case cases[] = {
        {T::Blur, 0, true, false, {"first 0 10.0", "strength 0 0.5"}},
        {T::Color, 1, true, false, {"first 1 1.0", "strength 1 0.5"}},
        {T::Comic, 2, true, true, {"first 2 0.2", "second 2 10.0", "strength 2 0.5"}},
        {T::spotlight, 3, true, false, {"first 3 1.3", "strength 3 0.5"}},
        {T::Pixellate, 4, true, false, {"first 4 0.001", "strength 4 0.5"}},
        {T::Posterize, 5, true, false, {"first 5 10.0", "strength 5 0.5"}},
        {T::ZoomBlur, 6, true, false, {"first 6 5.0", "strength 6 0.5"}},
        {T::MotionBlur, 7, true, true, {"first 7 10.0", "second 7 90.0", "strength 7 0.5"}},
        {T::ColorInversion, 8, false, false, {"strength 8 0.5"}},
        {T::Swirl, 9, true, true, {"first 9 0.5", "second 9 1.0", "strength 9 0.5"}},
        {T::SobelEdge, 10, true, false, {"first 10 1.3", "strength 10 0.5"}},
        {T::BoxBlur, 11, false, false, {"strength 11 0.5"}},
        {T::PolarPixellate, 12, true, false, {"first 12 0.02", "strength 12 0.5"}},
        {T::PolkaDot, 13, true, true, {"second 13 0.9", "first 13 0.02", "strength 13 0.5"}},
        {T::Halftone, 14, true, false, {"first 14 0.01", "strength 14 0.5"}},
        {T::BilateralBlur, 15, true, true, {"first 15 4.0", "second 15 4.0", "strength 15 0.5"}},
        // Cases the strip never offers: no effect, no parameter ruler.
        {T::Background, noDepthEffect, false, false, {}},
        {T::GaussianBlur, noDepthEffect, false, false, {}},
    };
    for (const Case& c : cases) {
        // A new panel per case, so that rulers left in place by the previous effect cannot
        // influence the reports.
        auto p = make();
        p->configureForEffect(c.type);
        const std::string name(rawValue(c.type));
        EXPECT_EQ(p->selectedDepthFilterCode, c.code) << name;
        EXPECT_EQ(reports->events, c.reports) << name;
        EXPECT_EQ(p->depthFilterList1->isHidden(), !c.firstShown) << name;
        EXPECT_EQ(p->depthFilterList2->isHidden(), !c.twoRulers) << name;
        EXPECT_EQ(p->centerView->isHidden(), !c.twoRulers) << name;
        // Two constraints compete for the first ruler's place. Their priorities change over, 750
        // against 250, so one clearly wins: the centre one when the ruler shares the row, the
        // superview one otherwise.
        EXPECT_EQ(p->depthFilterList1CenterContrait->priority(), c.twoRulers ? 750 : 250) << name;
        EXPECT_EQ(p->depthFilterListSuperViewConstrait->priority(), c.twoRulers ? 250 : 750) << name;
        // This holds for Background and GaussianBlur too: the strength is set to 0.5 there as
        // well, but nothing is reported.
        EXPECT_EQ(selected(*p->depthRulerList), 0.5f) << name;
        // A range of 0 to 2 in steps of 0.1 has 21 values, against the 61 the panel starts with.
        EXPECT_EQ(p->depthRulerList->valuesArray.size(), 21u) << name;
        const auto& rulers = depthEffectRulers(c.type);
        // Effects such as ColorInversion have neither ruler, so both descriptions are tested
        // before they are read.
        if (rulers.first) {
            EXPECT_EQ(p->depthFilterList1->valuesArray.front(), rulers.first->min) << name;
            EXPECT_EQ(selected(*p->depthFilterList1), rulers.first->value) << name;
        }
        if (rulers.second) {
            EXPECT_EQ(selected(*p->depthFilterList2), rulers.second->value) << name;
        }
    }
}

// A report must not depend on a ruler moving. Blur leaves the strength at 0.5 and BoxBlur asks for
// 0.5 again, yet the value has to be told once more, now under code 11 instead of 0.
TEST_F(DepthPanel, ARepeatedChoiceStillAppliesUnderTheNewCode) {
    auto p = make();
    p->configureForEffect(DepthFilterSelectorType::Blur);
    reports->events.clear();
    p->configureForEffect(DepthFilterSelectorType::BoxBlur);  // no ruler moves
    EXPECT_EQ(reports->events, (std::vector<std::string>{"strength 11 0.5"}));
    p->configureForEffect(DepthFilterSelectorType::Pixellate);
    reports->events.clear();
    p->configureForEffect(DepthFilterSelectorType::Pixellate);  // its rulers rest where they start
    EXPECT_EQ(reports->events, (std::vector<std::string>{"first 4 0.001", "strength 4 0.5"}));
}

// The strength restarts at 0.1 when the flip is on and at 0.5 when it is off, both on a toggle and
// when an effect is chosen.
TEST_F(DepthPanel, FlipRestartsTheStrengthAndReportsTheNewValue) {
    auto p = make();
    p->toggleFlip();
    EXPECT_EQ(p->flipValue, 1);
    EXPECT_EQ(selected(*p->depthRulerList), 0.1f);
    p->configureForEffect(DepthFilterSelectorType::Swirl);  // with flip on: 0.1
    EXPECT_EQ(reports->events.back(), "strength 9 0.1");
    reports->events.clear();
    p->flipButtonAction(nullptr);
    EXPECT_EQ(p->flipValue, 0);
    EXPECT_EQ(selected(*p->depthRulerList), 0.5f);
    // The flip is told first, so the strength it restarts at is drawn with it.
    EXPECT_EQ(reports->events, (std::vector<std::string>{"flip 0.0", "strength 9 0.5"}));
    // Told once, whether the ruler moves to the restart or already rests there.
    p->depthRulerList->setRange(0, 2, 0.1f, 0.1f);
    // Drops whatever setRange itself has told, which would otherwise count as a second strength
    // report.
    reports->events.clear();
    p->toggleFlip();
    EXPECT_EQ(reports->events, (std::vector<std::string>{"flip 1.0", "strength 9 0.1"}));
}

TEST_F(DepthPanel, ClearingTheStripSendsOnlyTheResetAndNoRulerBringsTheEffectBack) {
    auto p = make();
    auto& strip = *p->depthFilterTypeList;
    strip.didSelectItemAt(strip, {0, 7});
    // Kept for comparison: clearing the effect hides this ruler but must leave its values as they
    // are.
    const auto before = p->depthFilterList1->valuesArray;
    reports->events.clear();
    // Choosing the selected row a second time clears it.
    strip.didSelectItemAt(strip, {0, 7});
    EXPECT_EQ(reports->events, (std::vector<std::string>{"reset"}));
    EXPECT_EQ(p->selectedDepthFilterCode, noDepthEffect);
    EXPECT_EQ(p->depthFilterList1->valuesArray, before);
    EXPECT_TRUE(p->depthFilterList1->isHidden());
    EXPECT_TRUE(p->depthFilterList2->isHidden());
    // The strength ruler and the flip stay: their moves report no effect.
    reports->events.clear();
    p->depthRulerList->setRange(0, 2, 0.1f, 1.5f);
    // Stands for a move of the hidden first ruler; as no effect is chosen, it must not reach the
    // delegate.
    p->didSelectDepthFilterList1Value(3);
    p->toggleFlip();
    EXPECT_EQ(reports->events, (std::vector<std::string>{"flip 1.0"}));
}

// Loading is silent: the panel takes over the model's values without telling them back. The flip
// is turned on beforehand, so the 0 read afterwards must come from the model.
TEST_F(DepthPanel, LoadedValuesClearTheStripAndTakeTheModelsFlip) {
    auto p = make();
    auto& strip = *p->depthFilterTypeList;
    strip.didSelectItemAt(strip, {0, 7});
    p->toggleFlip();
    reports->events.clear();
    AdjustmentModelEncode model = freshAdjustmentModel();
    p->loadValues(model);
    EXPECT_TRUE(reports->events.empty());
    // The strip's own selection has to go as well. Were row 7 still marked, the next tap on it
    // would count as a repeat and clear the effect instead of choosing it.
    EXPECT_EQ(strip.filterListSelected, -1);
    EXPECT_EQ(p->selectedDepthFilterCode, noDepthEffect);
    EXPECT_EQ(p->flipValue, 0);
    EXPECT_TRUE(p->depthFilterList1->isHidden());
    // The row chosen before chooses again.
    strip.didSelectItemAt(strip, {0, 7});
    EXPECT_EQ(p->selectedDepthFilterCode, 7);
    // 0.5 rather than 0.1 also shows that the flip from before the load no longer counts.
    EXPECT_EQ(reports->events.back(), "strength 7 0.5");
}

}  // namespace

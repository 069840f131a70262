/*
 * Drives the picker rulers and the white balance preset strip as a user or host screen would, and
 * checks what they select, draw and report. A picker is loaded from its nib with one shared
 * recorder as delegate, set up, and then moved by drags, flings or calls. Time passes only when a
 * test advances the clock, which separates the set-up list, the deferred step that follows it, the
 * opening guard and the coming to rest. Tests without a window cover the preset tables and the
 * constructors that must stop the program.
 */
#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "pickers/brightness_control_list.h"
#include "pickers/exposure_panel_list.h"
#include "pickers/exposure_rulers.h"
#include "pickers/white_balance_rulers.h"
#include "pickers/zoom_focus_rulers.h"
#include "platform/foundation/console.h"
#include "platform/ui/nib.h"
#include "tests/platform/ui/ui_fixture.h"

namespace {

using namespace quorin;

// One recorder for every ruler protocol: each report as "what value".
struct RulerReports : ExposurePanelListDelegate,
                 ISOPanelListDelegate,
                 ShutterSpeedPanelListDelegate,
                 WhiteBalanceListDelegate,
                 TiltRulerListDelegate,
                 ZoomPanelDelegate,
                 ManualFocusDelegate,
                 BrightnessPanelListDelegate,
                 TorchLevelControlListDelegate {
    std::vector<float> values;
    std::vector<std::string> events;
    // Numbers go into both lists, so a test can compare floats or whole events. The preset choice
    // and the end of ISO scrolling carry no number and appear in events alone, so the two lists
    // can differ in length.
    void add(const char* what, float v) {
        values.push_back(v);
        events.push_back(std::string(what) + " " + shortestText(v));
    }
    void didSelectExposureListValue(float v) override { add("ev", v); }
    void didSelectWbType(WbType t) override { events.push_back("wb " + std::to_string(static_cast<int>(t))); }
    void didSelectISOValue(float v) override { add("iso", v); }
    void didEndISOScrolling() override { events.push_back("iso end"); }
    void didSelectShutterSpeedValue(float v) override { add("shutter", v); }
    void didselectWBValue(float v) override { add("kelvin", v); }
    void didselectTiltValue(float v) override { add("tint", v); }
    void didSelectZoomValue(float v) override { add("zoom", v); }
    void didselectFocusValue(float v) override { add("focus", v); }
    void didselectBrightnessValue(float v) override { add("brightness", v); }
    void didSelectTorchLevel(float v) override { add("torch", v); }
    void clear() {
        values.clear();
        events.clear();
    }
};

class Rulers : public uitest::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        // Loading by name depends on this registration, so it comes before any test body asks for
        // a picker.
        registerPickerNibs();
        reports = std::make_shared<RulerReports>();
    }

    // A picker as its nib makes it, in the window, with the recorder as delegate.
    template <class T>
    std::shared_ptr<T> load(const char* name) {
        ui::Object owner;
        auto contents = ui::NibRegistry::shared().instantiate(name, owner);
        auto picker = std::dynamic_pointer_cast<T>(contents->topLevelViews.at(0));
        // The fixture holds the recorder for the whole test, so it is there for reports however
        // the picker refers to its delegate.
        picker->selectDelegate = reports;
        picker->decelerationRate = ui::DecelerationRate::fast;  // rests well within the 2 s guard
        window->addSubview(picker);
        return picker;
    }
    // Set up, run the deferred step and let the 2 s guard pass.
    template <class T>
    std::shared_ptr<T> ready(const char* name) {
        auto r = load<T>(name);
        r->setUpRuler();
        // Advancing by zero runs the work that the set-up put off without using up any of the
        // guard time. The next call then lets the full 2 s pass.
        clock.advance(0);
        clock.advance(2);
        // Drops whatever the set-up and the deferred step reported, so a test sees its own actions
        // only.
        reports->clear();
        return r;
    }
    // A user's drag of `distance` points released at `velocity`, then the
    // clock run until everything is at rest.
    void fling(ui::ScrollView& s, double distance, double velocity, double seconds = 5) {
        // The order is that of a real touch: begin, move, release. A positive distance moves
        // towards higher rows, and a velocity of 0 leaves the ruler where the drag ended.
        s.beginDragging();
        s.dragBy({distance, 0});
        s.endDragging({velocity, 0});
        clock.advance(seconds);
    }
    static RulerCell& cell(RulerList& r, int row) {
        auto c = r.cellForItemAt(r, {0, row});
        // Static, so a cell returned here outlives the call and also the test. Growing the vector
        // moves the pointers but not the cells, so references taken earlier stay valid.
        static std::vector<std::shared_ptr<ui::CollectionViewCell>> kept;
        kept.push_back(c);
        return static_cast<RulerCell&>(*c);
    }
    // The entry whose cell centre sits on the centre line.
    static int centredRow(RulerList& r) {
        auto row = r.rowUnderCentre();
        EXPECT_TRUE(row.has_value());
        if (!row) return -1;
        auto frame = r.layoutAttributesForItemAt({0, *row})->frame;
        // Cell frames are in content coordinates, so the centre line is the scroll offset plus
        // half the visible width. The tolerance is tight enough to prove that the ruler stopped on
        // a cell and not between two.
        EXPECT_NEAR(frame.midX(), r.contentOffset().x + r.bounds().width() / 2, 1e-6);
        return *row;
    }

    std::shared_ptr<RulerReports> reports;
};

TEST_F(Rulers, ExposureSetUpDeferredStepAndGuard) {
    auto r = load<ExposurePanelList>("ExposurePanelList");
    r->setUpRuler();
    EXPECT_EQ(r->valuesArray.size(), 161u);
    // The first list starts one step above the minimum, so row 79 is -8 + 80 * 0.1 = 0.
    EXPECT_EQ(r->valuesArray[79], 0.0f);
    EXPECT_EQ(r->filterListSelected, 0);  // the item under the middle at the start
    clock.advance(0);
    // The deferred step has replaced the list with one that starts on the minimum in steps of
    // 0.05. Zero is now row 160, since -8 + 160 * 0.05 = 0.
    ASSERT_EQ(r->valuesArray.size(), 321u);
    EXPECT_EQ(r->stepNum, 321);
    EXPECT_EQ(r->filterListSelected, 160);
    EXPECT_EQ(centredRow(*r), 160);
    EXPECT_EQ(cell(*r, 160).cellLabel->text(), "0.0");
    EXPECT_EQ(cell(*r, 160).cellLabel->textColor(), ui::Color::redColor());
    EXPECT_EQ(cell(*r, 161).cellLabel->textColor(), ui::Color::white());
    // Within the guard: neither streaming nor a choice.
    fling(*r, 200, 800, 1.5);
    EXPECT_FALSE(r->isDecelerating());
    EXPECT_TRUE(reports->events.empty());
    EXPECT_EQ(r->filterListSelected, 160);
    EXPECT_TRUE(r->isFirstOpen);
    // With the 1.5 s of the fling this completes the 2 s, and the guard ends.
    clock.advance(0.5);
    EXPECT_FALSE(r->isFirstOpen);
    // Released without speed, so the events that follow come from the drag itself.
    fling(*r, 100, 0);
    EXPECT_FALSE(reports->events.empty());
}

TEST_F(Rulers, ScrollingStreamsValuesAndTheRestingRowIsChosen) {
    auto r = ready<ExposurePanelList>("ExposurePanelList");
    int before = r->filterListSelected;
    r->beginDragging();
    // Rows are 45 points apart, so the drag goes from row 160 to 163, which is -8 + 163 * 0.05 =
    // 0.15.
    r->dragBy({45 * 3, 0});
    // Streaming: every row under the centre line, the mark unmoved.
    EXPECT_EQ(reports->events.back(), "ev 0.15");
    EXPECT_EQ(r->filterListSelected, before);
    r->endDragging({600, 0});
    clock.advance(5);
    int rest = centredRow(*r);
    // The drag alone covers three rows, so anything beyond that comes from the release velocity.
    EXPECT_GT(rest, before + 3);
    EXPECT_EQ(r->filterListSelected, rest);
    EXPECT_EQ(cell(*r, rest).cellLabel->textColor(), ui::Color::redColor());
    // The resting row twice in a row at the end: the last scroll step and the choice.
    ASSERT_GE(reports->values.size(), 2u);
    EXPECT_EQ(reports->values.back(), r->valuesArray[rest]);
    EXPECT_EQ(reports->values[reports->values.size() - 2], r->valuesArray[rest]);
    // The fling runs one way, so the reported values may repeat but must not fall back.
    for (std::size_t i = 1; i < reports->values.size(); ++i) EXPECT_GE(reports->values[i], reports->values[i - 1]);
    // A drag released without velocity on a tick streams only.
    reports->clear();
    r->beginDragging();
    r->dragBy({-45, 0});
    r->endDragging({0, 0});
    clock.advance(5);
    // The mark stays on the old resting row although the row before it is now under the centre
    // line.
    EXPECT_EQ(r->filterListSelected, rest);
}

TEST_F(Rulers, SetRangeSelectsExactOrNextLargerWithoutReporting) {
    auto r = load<ExposurePanelList>("ExposurePanelList");
    r->setUpRuler();
    clock.advance(0);
    struct Case {
        float value;
        int row;
    };
    // Still guarded: only the selection moves.
    for (auto c : std::vector<Case>{{0.25f, 165}, {0.26f, 166}, {-8, 0}, {-100, 0}, {8, 320}, {9, 320}, {0, 160}}) {
        r->setRange(-8, 8, 0.05f, c.value);
        EXPECT_EQ(r->filterListSelected, c.row) << c.value;
        EXPECT_EQ(centredRow(*r), c.row) << c.value;
    }
    EXPECT_TRUE(reports->events.empty());
    // Unguarded, only the scroll step reports, once the offset changed.
    clock.advance(2);
    r->setRange(-8, 8, 0.05f, 0.25f);
    EXPECT_EQ(reports->events, (std::vector<std::string>{"ev 0.25"}));
    reports->clear();
    // The same value again leaves the offset as it is, so there is no scroll step and nothing to
    // report.
    r->setRange(-8, 8, 0.05f, 0.25f);
    EXPECT_TRUE(reports->events.empty());
}

TEST_F(Rulers, SelectValueReportsOnlyAnExactMatchItself) {
    auto r = ready<ExposurePanelList>("ExposurePanelList");
    r->selectValue(true, 0.26f);  // shows 0.3; only the scroll step reports it
    EXPECT_EQ(r->filterListSelected, 166);
    EXPECT_EQ(reports->events, (std::vector<std::string>{"ev 0.3"}));
    reports->clear();
    r->selectValue(true, 0.25f);
    // An exact match gives two reports: one from the scroll step and one from the call itself.
    EXPECT_EQ(reports->events, (std::vector<std::string>{"ev 0.25", "ev 0.25"}));
    reports->clear();
    // With false as first argument the same kind of exact match gives a single report. The value
    // 1.0 is row 180, as -8 + 180 * 0.05 = 1, and the next call must leave that row selected.
    r->selectValue(false, 1.0f);
    EXPECT_EQ(reports->events, (std::vector<std::string>{"ev 1.0"}));
    reports->clear();
    r->selectValue(true, 100);  // above every entry: nothing moves
    EXPECT_EQ(r->filterListSelected, 180);
    EXPECT_TRUE(reports->events.empty());
}

TEST_F(Rulers, SelectExactValueReportsAtOnceThenEveryRowPassed) {
    auto r = ready<ExposurePanelList>("ExposurePanelList");
    auto offset = r->contentOffset();
    // Unlike selectValue, this call does not fall back to the next larger entry: without an exact
    // match neither the offset nor the reports change, even after a second.
    r->selectExactValue(true, 0.26f);
    clock.advance(1);
    EXPECT_TRUE(reports->events.empty());
    EXPECT_EQ(r->contentOffset(), offset);
    r->selectExactValue(true, 0.25f);
    EXPECT_EQ(r->filterListSelected, 165);
    // The selection and the first report are there before the clock moves, while the scroll to row
    // 165 still has to run.
    ASSERT_EQ(reports->values.size(), 1u);
    EXPECT_EQ(reports->values[0], 0.25f);
    clock.advance(1);
    EXPECT_EQ(centredRow(*r), 165);
    ASSERT_GE(reports->values.size(), 3u);
    EXPECT_EQ(reports->values.back(), 0.25f);
    for (std::size_t i = 1; i < reports->values.size(); ++i) EXPECT_LE(reports->values[i], 0.25f);
    // Leaves out the immediate report, so the search covers only what the scroll passed: rows 161
    // to 164, which hold 0.05 to 0.2.
    std::vector<float> seen(reports->values.begin() + 1, reports->values.end());
    for (float v : {0.05f, 0.1f, 0.15f, 0.2f}) EXPECT_NE(std::find(seen.begin(), seen.end(), v), seen.end()) << v;
}

TEST_F(Rulers, RebuildAndFormatKeepTheSelection) {
    auto r = ready<ExposurePanelList>("ExposurePanelList");
    // Changing the format, the bounds or the step leaves the current entries alone until
    // rebuildValues fills the list again.
    r->floarFormat = "%.0f";
    EXPECT_EQ(r->valuesArray[1], -7.95f);  // no fill yet
    r->pcMinValue = -16;
    r->pcMaxValue = 16;
    r->step = 0.1f;
    r->rebuildValues();
    // The range and the step both doubled, so the count is again 32 / 0.1 + 1 = 321 and row 160 is
    // still -16 + 16 = 0.
    EXPECT_EQ(r->valuesArray.size(), 321u);
    EXPECT_EQ(r->valuesArray[1], -16.0f);  // -15.9 printed "%.0f"
    EXPECT_EQ(r->valuesArray[160], 0.0f);
    EXPECT_EQ(r->filterListSelected, 160);
    EXPECT_TRUE(reports->events.empty());
}

TEST_F(Rulers, LabelTextsPerRuler) {
    auto ev = ready<ExposurePanelList>("ExposurePanelList");
    auto iso = ready<ISOPanelList>("ISOPanelList");
    auto kelvin = ready<WhiteBalanceList>("WhiteBalanceList");
    auto tint = ready<TiltRulerList>("TiltRulerList");
    // The minimum is left out, so the first label is 32 + 100 = 132. Passing 100 as the selected
    // value is fine, though no entry holds it.
    iso->setRange(32, 3040, 100, 100);
    struct Case {
        RulerList* ruler;
        int row;
        const char* text;
    };
    // Exposure and ISO print the shortest text with at least one decimal, kelvin and tint two
    // fixed decimals. The tint list starts at -149, so row 137 is -150 + 138 = -12.
    for (auto c : std::vector<Case>{{ev.get(), 159, "-0.05"}, {ev.get(), 320, "8.0"}, {ev.get(), 1, "-7.95"},
                                    {iso.get(), 0, "132.0"}, {kelvin.get(), 0, "2200.00"}, {tint.get(), 149, "0.00"},
                                    {tint.get(), 137, "-12.00"}}) {
        EXPECT_EQ(cell(*c.ruler, c.row).cellLabel->text(), c.text);
    }
    ev->isLandscape = true;
    // The cell is fetched after the switch to landscape, so it is configured for it. The label has
    // made a quarter turn, pi / 2, while the tick bar keeps its direction.
    auto& turned = cell(*ev, 3);
    EXPECT_NEAR(turned.cellLabel->transform().rotationAngle(), 1.5707963, 1e-6);
    EXPECT_NEAR(turned.cellBar->transform().rotationAngle(), 0, 1e-9);
}

TEST_F(Rulers, ISOAndShutterRangesLeaveTheMinimumOut) {
    // Capturing starts before the rulers exist, so that the lines printed by setRange and by the
    // scroll callbacks are caught.
    foundation::ConsoleCapture console;
    auto iso = ready<ISOPanelList>("ISOPanelList");
    EXPECT_EQ(iso->valuesArray.size(), 119u);
    EXPECT_EQ(iso->filterListSelected, 0);
    reports->clear();
    iso->setRange(32, 3040, 100, 100);
    EXPECT_EQ(iso->valuesArray.size(), 30u);
    // The wanted 100 lies below the first entry, 132, so the next larger rule ends on row 0.
    EXPECT_EQ(iso->filterListSelected, 0);
    EXPECT_TRUE(console.contains("minValue : 32.0"));
    EXPECT_TRUE(console.contains("selectedValue : 100.0"));
    // Coming to rest: the value, then the end of scrolling.
    fling(*iso, 65 * 2 + 20, 300);
    ASSERT_GE(reports->events.size(), 2u);
    EXPECT_EQ(reports->events.back(), "iso end");
    EXPECT_EQ(reports->events[reports->events.size() - 2], "iso " + shortestText(iso->valuesArray[iso->filterListSelected]));
    EXPECT_GE(console.count("scrollViewDidEndDragging"), 1u);

    auto shutter = ready<ShutterSpeedPanelList>("ShutterSpeedPanelList");
    EXPECT_EQ(shutter->valuesArray.size(), 40u);
    shutter->setRange(0, 1, 0.01f, 0.5f);
    EXPECT_EQ(shutter->valuesArray.size(), 100u);
    // The list starts at 0.01, so 0.5 is the fiftieth entry, row 49.
    EXPECT_EQ(shutter->filterListSelected, 49);
}

TEST_F(Rulers, ShutterSetUpBuildsTwentyThousandEntriesButConfiguresOnlyVisibleCells) {
    auto shutter = load<ShutterSpeedPanelList>("ShutterSpeedPanelList");
    shutter->setUpRuler();
    EXPECT_EQ(shutter->valuesArray.size(), 20001u);
    // The long list must not cost a cell per entry, so the bound is on the cells on screen and not
    // on the list.
    EXPECT_LE(shutter->visibleCells().size(), 12u);
    // The deferred step swaps the fine list for 40 entries from 0.05 to 2.0 and selects the first
    // of them.
    clock.advance(0);
    EXPECT_EQ(shutter->valuesArray.size(), 40u);
    EXPECT_EQ(shutter->valuesArray[shutter->filterListSelected], 0.05f);
}

TEST_F(Rulers, FixedListsSelectTheirStartAndReportOnlyAfterTheGuard) {
    auto kelvin = load<WhiteBalanceList>("WhiteBalanceList");
    auto tint = load<TiltRulerList>("TiltRulerList");
    kelvin->setUpRuler();
    tint->setUpRuler();
    clock.advance(0);
    EXPECT_EQ(kelvin->valuesArray.size(), 81u);
    EXPECT_EQ(kelvin->filterListSelected, 0);
    EXPECT_EQ(centredRow(*kelvin), 0);
    EXPECT_EQ(tint->valuesArray.size(), 301u);
    // Tint starts on zero: -150 + 150 * 1 is row 149. Kelvin starts on its first entry, 2200.
    EXPECT_EQ(tint->filterListSelected, 149);
    EXPECT_EQ(centredRow(*tint), 149);
    fling(*tint, 90, 400, 1.5);
    EXPECT_EQ(tint->filterListSelected, 149);
    EXPECT_TRUE(reports->events.empty());
    // Together with the 1.5 s above this passes the 2 s guard, so the next fling may report.
    clock.advance(2);
    fling(*kelvin, 65 * 4 + 20, 200);
    ASSERT_FALSE(reports->events.empty());
    EXPECT_EQ(reports->events.back(), "kelvin " + shortestText(kelvin->valuesArray[kelvin->filterListSelected]));
    EXPECT_GT(kelvin->filterListSelected, 0);
}

// The preset strip chooses when a fling comes to rest, never while it
// moves: the preset under its centre, reported once and drawn marked alone.
// A drag let go without speed chooses nothing and keeps the mark.
TEST_F(Rulers, PresetStripChoosesOnlyAtRest) {
    auto strip = std::dynamic_pointer_cast<WbRulerList>(
        ui::NibRegistry::shared().instantiate("WbRulerList", *window)->topLevelViews.at(0));
    strip->selectDelegate = reports;
    window->addSubview(strip);
    strip->setUpList();
    EXPECT_EQ(strip->numberOfItemsInSection(0), 7);
    // The rows whose tile, as the strip shows it, is drawn marked.
    const auto marked = [&] {
        // The layout has to be current before the cells on display are asked for. A row without a
        // cell gives a null pointer, which the cast passes on, and the row then counts as
        // unmarked.
        strip->layoutIfNeeded();
        std::vector<int> rows;
        for (int row = 0; row < 7; ++row) {
            auto* tile = dynamic_cast<WbRulerCell*>(strip->cellForItem({0, row}));
            auto image = tile && tile->cellBg ? tile->cellBg->image() : std::nullopt;
            if (image && image->name() == "selectionButtonSelected") rows.push_back(row);
        }
        return rows;
    };
    EXPECT_TRUE(marked().empty());
    struct Case {
        const char* name;
        double distance, velocity;
        int rest;
    } cases[] = {
        {"to the end", 100, 2000, 6},
        {"back to the start", -50, -2000, 0},
        {"a short way", 30, 300, 1},
    };
    // The order of the cases matters: one strip is used throughout, and a fling starts where the
    // one before it came to rest, first on row 6, then 0, then 1.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        reports->clear();
        strip->beginDragging();
        strip->dragBy({c.distance, 0});
        strip->endDragging({c.velocity, 0});
        clock.advance(0.05);
        // Without this check the empty event list could simply mean that the strip had not moved
        // or had already stopped.
        ASSERT_TRUE(strip->isDecelerating());
        EXPECT_TRUE(reports->events.empty()) << "chosen while it moves";
        clock.advance(5);
        ASSERT_FALSE(strip->isDecelerating());
        EXPECT_EQ(strip->rowUnderCentre(), std::optional<int>(c.rest));
        // A preset's raw number equals its row, so resting on row 6 must report "wb 6", and
        // exactly once.
        EXPECT_EQ(reports->events, (std::vector<std::string>{"wb " + std::to_string(c.rest)}));
        EXPECT_EQ(strip->filterListSelected, c.rest);
        EXPECT_EQ(marked(), std::vector<int>{c.rest});
    }
    reports->clear();
    strip->beginDragging();
    strip->dragBy({40, 0});
    strip->endDragging({0, 0});
    clock.advance(5);
    EXPECT_TRUE(reports->events.empty());
    // The last fling's resting row, 1, which the slow drag must leave marked.
    const int kept = std::end(cases)[-1].rest;
    EXPECT_EQ(strip->filterListSelected, kept);
    EXPECT_EQ(marked(), std::vector<int>{kept});
}

// The preset table as the camera screen applies it, and the guards on raw
// values from outside (a stored or transmitted number).
TEST(WhiteBalancePresets, EachRawValueItsImageAndTemperature) {
    struct Case {
        int raw;
        const char* image;
        std::optional<float> kelvin;  // none: the automatic balance, or the device's own for custom
    } cases[] = {
        {0, "wbAuto", std::nullopt}, {1, "wbSunny", 5200.0f},  {2, "wbCloudy", 6000.0f}, {3, "wbTungsten", 3000.0f},
        {4, "wbShade", 7500.0f},     {5, "wbFlash", 4000.0f}, {6, "wbCustom", std::nullopt},
    };
    for (const auto& c : cases) {
        auto type = wbTypeFromRaw(c.raw);
        ASSERT_TRUE(type) << c.raw;
        EXPECT_EQ(static_cast<int>(*type), c.raw);
        // Compares the characters of the two names, not the addresses of the C strings.
        EXPECT_STREQ(wbTypeImageName(*type), c.image);
        EXPECT_EQ(wbTypeTemperature(*type), c.kelvin) << c.raw;
    }
    // The valid numbers are 0 to 6, so -1 and 7 test both edges and the others lie far outside. A
    // rejected number gives an empty optional, not some default preset.
    for (int raw : {-1, 7, 1000, std::numeric_limits<int>::min()}) EXPECT_FALSE(wbTypeFromRaw(raw)) << raw;

    for (int raw = 0; raw <= 3; ++raw) EXPECT_EQ(static_cast<int>(*selectedExposureMenuTypeFromRaw(raw)), raw);
    for (int raw : {-1, 4, 99}) EXPECT_FALSE(selectedExposureMenuTypeFromRaw(raw)) << raw;
}

TEST_F(Rulers, PresetStripShowsEachPresetsImage) {
    auto strip = std::dynamic_pointer_cast<WbRulerList>(
        ui::NibRegistry::shared().instantiate("WbRulerList", *window)->topLevelViews.at(0));
    window->addSubview(strip);
    strip->setUpList();
    const char* images[] = {"wbAuto", "wbSunny", "wbCloudy", "wbTungsten", "wbShade", "wbFlash", "wbCustom"};
    for (int row = 0; row < 7; ++row) {
        // This reference keeps the cell alive while its icon is read. The cell is asked for
        // directly, so the check does not depend on which tiles are on screen.
        auto cellRef = strip->cellForItemAt(*strip, {0, row});
        auto icon = static_cast<WbRulerCell&>(*cellRef).wbType->image();
        ASSERT_TRUE(icon) << row;
        EXPECT_EQ(icon->name(), images[row]);
    }
}

// The level ruler on its two settings screens: the haptic intensity (0 to 1)
// and the video zoom rate (0.1 to 100).
TEST_F(Rulers, TorchLevelRulerOnItsTwoScreens) {
    foundation::ConsoleCapture console;
    auto level = load<TorchLevelControlList>("TorchLevelControlList");
    EXPECT_EQ(level->pcMinValue, 0);
    EXPECT_EQ(level->pcMaxValue, 1);
    EXPECT_EQ(level->step, 0.0001f);
    // The step has to be in place before setUpRuler, which fills the first list with it: 0.05 up
    // to 1.05, one step past the maximum.
    level->step = 0.05f;
    level->setUpRuler();
    ASSERT_EQ(level->valuesArray.size(), 21u);
    EXPECT_EQ(level->valuesArray.front(), 0.05f);
    EXPECT_EQ(level->valuesArray.back(), 1.05f);
    clock.advance(0);  // the deferred step: the grid within the range
    ASSERT_EQ(level->valuesArray.size(), 20u);
    EXPECT_EQ(level->valuesArray[2], 0.15f);  // "%.4f" rounds away the float steps' drift
    EXPECT_EQ(level->valuesArray.back(), 1.0f);
    // The selected value 0 is below the first entry, 0.05, so row 0 is taken.
    EXPECT_EQ(level->filterListSelected, 0);
    EXPECT_TRUE(console.contains("minValue : 0.0"));
    EXPECT_TRUE(console.contains("maxValue : 1.0"));
    EXPECT_TRUE(console.contains("selectedValue : 0.0"));
    EXPECT_EQ(cell(*level, 0).cellLabel->text(), "0.05");
    fling(*level, 45 * 3 + 10, 300, 1.5);  // inside the 2 s guard: nothing is reported
    EXPECT_TRUE(reports->events.empty());
    clock.advance(2);
    fling(*level, 45 * 3 + 10, 300);
    ASSERT_FALSE(reports->events.empty());
    // Searching backwards from position 0 can match only at the start, so this tests for the
    // prefix "torch ".
    for (const auto& event : reports->events) EXPECT_EQ(event.rfind("torch ", 0), 0u) << event;
    EXPECT_EQ(reports->values.back(), level->valuesArray[level->filterListSelected]);
    EXPECT_GT(level->filterListSelected, 0);

    auto zoom = load<TorchLevelControlList>("TorchLevelControlList");
    zoom->pcMinValue = 0.1f;
    zoom->pcMaxValue = 100;
    zoom->step = 0.1f;
    zoom->setUpRuler();
    ASSERT_EQ(zoom->valuesArray.size(), 1000u);
    EXPECT_EQ(zoom->valuesArray.front(), 0.2f);
    EXPECT_EQ(zoom->valuesArray.back(), 100.1f);
    clock.advance(0);
    // The deferred step uses 0.05 here although the step was set to 0.1: 99.9 / 0.05 = 1998
    // entries, from 0.15 on. Row 17 is then 0.1 + 18 * 0.05 = 1.0.
    ASSERT_EQ(zoom->valuesArray.size(), 1998u);
    EXPECT_EQ(zoom->valuesArray.front(), 0.15f);
    EXPECT_EQ(zoom->valuesArray.back(), 100.0f);
    EXPECT_EQ(zoom->valuesArray[17], 1.0f);  // a stored rate of 1.0 is found
    EXPECT_EQ(zoom->valuesArray[zoom->filterListSelected], 0.15f);
}

TEST_F(Rulers, ZoomRulerStoresEveryFactorAndMarksHighFactorsRed) {
    foundation::ConsoleCapture console;
    auto zoom = load<ZoomPanelList>("ZoomPanelList");
    zoom->setUpRuler();
    EXPECT_EQ(zoom->valuesArray.size(), 9901u);
    EXPECT_LE(console.lines().size(), 12u);  // only the visible cells were made
    EXPECT_EQ(cell(*zoom, 0).cellLabel->text(), "1.00");
    EXPECT_EQ(cell(*zoom, 9900).cellLabel->text(), "100.00");
    EXPECT_EQ(cell(*zoom, 507).cellLabel->text(), "6.07");
    // Row 507 is 1 + 507 * 0.01 = 6.07, the first red one, as 6.06 just before it is still clear.
    EXPECT_EQ(cell(*zoom, 507).backgroundColor(), ui::Color::systemRed());
    EXPECT_EQ(cell(*zoom, 506).backgroundColor(), ui::Color::clear());
    // The host scrolls in code: stored and reported at once.
    zoom->selectDelegate = nullptr;
    zoom->centreRow(100, false);
    EXPECT_EQ(currentZoomFactor.load(), zoom->valuesArray[100]);
    zoom->selectDelegate = reports;
    zoom->centreRow(200, false);
    EXPECT_EQ(currentZoomFactor.load(), zoom->valuesArray[200]);
    EXPECT_EQ(reports->values, (std::vector<float>{zoom->valuesArray[200]}));
}

TEST_F(Rulers, ManualFocusRangesRebuildAndExactSelection) {
    auto focus = load<ManualFocusList>("ManualFocusList");
    focus->setUpRuler();
    EXPECT_EQ(focus->valuesArray.size(), 9001u);
    clock.advance(0);
    EXPECT_EQ(focus->valuesArray.size(), 91u);
    EXPECT_EQ(focus->filterListSelected, 0);
    fling(*focus, 200, 500, 1.5);
    EXPECT_TRUE(reports->events.empty());
    clock.advance(0.5);

    // No whole number equals 90.5, and this ruler then selects row 0 where the exposure ruler
    // would take the next larger entry.
    focus->setRange(0, 360, 1, 90.5f);
    EXPECT_EQ(focus->valuesArray.size(), 361u);
    EXPECT_EQ(focus->filterListSelected, 0);
    focus->setRange(0, 360, 1, 90);
    EXPECT_EQ(focus->filterListSelected, 90);
    EXPECT_EQ(centredRow(*focus), 90);
    EXPECT_EQ(cell(*focus, 231).backgroundColor(), ui::Color::systemRed());
    EXPECT_EQ(cell(*focus, 230).backgroundColor(), ui::Color::clear());

    focus->setRange(0.1f, 1, 0.01f, 0.1f);
    // The rebuild selects the entry that equals defaultVal, here 0.1 + 40 * 0.01 = 0.5.
    focus->defaultVal = 0.5f;
    focus->rebuildValues();
    EXPECT_EQ(focus->valuesArray[focus->filterListSelected], 0.5f);
    reports->clear();
    focus->selectValue(true, false, 0.25f);
    EXPECT_EQ(reports->events.back(), "focus 0.25");
    reports->clear();
    focus->selectValue(true, false, 0.255f);
    // 0.255 falls between two entries, and without an exact match not even a scroll step is
    // reported.
    EXPECT_TRUE(reports->events.empty());
}

TEST_F(Rulers, BrightnessSettlesOnItsEnds) {
    auto light = ready<BrightnessControlList>("BrightnessControlList");
    EXPECT_EQ(light->valuesArray.size(), 91u);
    // Normal deceleration lets a throw glide further than the fast rate set on loading. Starting
    // from row 45, the middle of 91, both ends are then tried with strong flings, and the ruler
    // must settle on the end row itself.
    light->decelerationRate = ui::DecelerationRate::normal;
    light->centreRow(45, false);
    fling(*light, -100, -5000, 10);
    ASSERT_FALSE(reports->events.empty());
    EXPECT_EQ(reports->events.back(), "brightness 0.1");
    EXPECT_EQ(light->filterListSelected, 0);
    fling(*light, 100, 8000, 10);
    EXPECT_EQ(reports->events.back(), "brightness 1.0");
    EXPECT_EQ(light->filterListSelected, 90);
}

TEST(RulerMaking, MadeInCodeStopsTheProgram) {
    // The statement runs in a child process, so its end does not stop the other tests. The
    // expected message is a regular expression, which is why its parentheses are escaped.
    EXPECT_DEATH(ExposurePanelList({0, 0, 300, 35}, std::make_shared<RulerFlowLayout>()),
                 "init\\(frame:collectionViewLayout:\\) has not been implemented");
    EXPECT_DEATH(WbRulerList({0, 0, 300, 35}, std::make_shared<PaggedFlowLayout>()),
                 "init\\(frame:collectionViewLayout:\\) has not been implemented");
}

}  // namespace

/*
 * Tests the HDR rulers for bracketing, tone mapping and merge settings, and the strip that picks a
 * bracket frame. They share one scheme: set-up builds the entries, scrolling streams the value
 * under the middle, and coming to rest moves the red selected row. What differs is where a value
 * goes: to a delegate, into the global settings followed by a delayed save, or into the run-time
 * frame index. Those globals outlive a single test, so the fixture resets them before building any
 * picker. Queued follow-ups, animated scrolls and saves advance only when a test moves the clock.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/core/default_settings.h"
#include "app/core/main_settings.h"
#include "app/core/settings_save_request.h"
#include "app/core/photo_quality_cell.h"
#include "pickers/hdr_bracket_rulers.h"
#include "pickers/hdr_merge_setting_rulers.h"
#include "pickers/hdr_mode_selector_list.h"
#include "pickers/hdr_tone_map_rulers.h"
#include "platform/foundation/console.h"
#include "platform/ui/nib.h"
#include "platform/ui/touch_driver.h"
#include "tests/platform/ui/ui_fixture.h"
#include "tests/support/temp_folder.h"

namespace {

using namespace quorin;
namespace S = MainSettings;

// Every HDR protocol, each report as "what value".
struct HdrRulerReports : hdrISOListDelegate,
                 hdrShutterSpeedListDelegate,
                 HdrExposure1ListDelegate,
                 HdrExposure2ListDelegate,
                 HdrExposure3ListDelegate,
                 DragoGammaRulerDelegate,
                 HdrModeSelectorDelegate {
    std::vector<std::string> events;
    // Values are written in their shortest text form, so 432 is recorded as "iso 432.0". The
    // prefix tells apart rulers that report into the same list.
    void add(const char* what, float v) { events.push_back(std::string(what) + " " + shortestText(v)); }
    void didSelectHdrISO(float v) override { add("iso", v); }
    void didSelectHdrShutterSpeed(float v) override { add("shutter", v); }
    void didSelectHdrExposure1(float v) override { add("ev1", v); }
    void didSelectHdrExposure2(float v) override { add("ev2", v); }
    void didSelectHdrExposure3(float v) override { add("ev3", v); }
    void didSelectDragoGamma(float v) override { add("dragoGamma", v); }
    void didSelectDragoSaturation(float v) override { add("dragoSaturation", v); }
    void didSelectDragoBias(float v) override { add("dragoBias", v); }
    void didSelectReinhardGamma(float v) override { add("reinhardGamma", v); }
    void didSelectReinhardIntensity(float v) override { add("reinhardIntensity", v); }
    void didSelectReinhardLightAdaptation(float v) override { add("light", v); }
    void didSelectReinhardColorAdaptation(float v) override { add("colour", v); }
    void didSelectMantiukGamma(float v) override { add("mantiukGamma", v); }
    void didSelectMantiukScale(float v) override { add("mantiukScale", v); }
    void didSelectMantiukSaturation(float v) override { add("mantiukSaturation", v); }
    void didSelectToneMapGamma(float v) override { add("toneMapGamma", v); }
};

class HdrRulers : public uitest::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        registerPickerNibs();
        // Settings and run-time values are globals that the rulers write to, so a value left by
        // one test would otherwise leak into the next.
        S::defaultSettings = makeDefaultSettings();
        S::runTimeValues.reset();
        reports = std::make_shared<HdrRulerReports>();
    }
    // Leaves the delegate unset, because the families name that property differently and some
    // tests attach it after the set-up or not at all. T must match the nib, or the null cast
    // reaches addSubview.
    template <class T>
    std::shared_ptr<T> load(const char* name) {
        ui::Object owner;
        auto contents = ui::NibRegistry::shared().instantiate(name, owner);
        auto picker = std::dynamic_pointer_cast<T>(contents->topLevelViews.at(0));
        window->addSubview(picker);
        return picker;
    }
    // The static cast relies on the ruler handing out RulerCell objects that have a label; neither
    // is checked here.
    static std::string text(RulerList& r, int row) {
        auto cell = r.cellForItemAt(r, {0, row});
        return static_cast<RulerCell&>(*cell).cellLabel->text().value_or("");
    }
    static ui::Color colour(RulerList& r, int row) {
        auto cell = r.cellForItemAt(r, {0, row});
        return static_cast<RulerCell&>(*cell).cellLabel->textColor();
    }
    // A scroll that comes to rest with `row` centred (55-point cells).
    static void restOn(RulerList& r, int row) {
        // Row 0 is centred at offset 10 and each further row adds 55 points, so row 70 is centred
        // at 3860.
        r.setContentOffset({55.0 * row + 10, 0});
        // Setting an offset in code involves no deceleration, so the callback that moves the
        // selection is called by hand.
        r.scrollViewDidEndDecelerating(r);
    }

    testsupport::FreshDataFolder data;
    std::shared_ptr<HdrRulerReports> reports;
};

// The entries of every family as one table: count, first, chosen row, last.
TEST_F(HdrRulers, EntriesOfEveryMember) {
    struct Case {
        const char* nib;
        std::size_t count;
        // Two conventions meet here: the bracket rulers store the number of entries, whereas the
        // tone-map and merge rulers store the number of steps between them, one fewer.
        int stepNum;
        int row;
        const char* rowText;
        const char* lastText;
    };
    // The expected texts pin down start and step. HdrISOList runs from 35 in steps of 30, so row 1
    // is 65 and row 265 is 7985; the next entry, 8015, would pass the maximum of 8000.
    // HDRDebevecSamplesList steps by 5, so row 14 is 70.
    const Case cases[] = {
        {"HdrExposure1List", 161, 161, 80, "0.0", "8.0"},
        {"HdrExposure2List", 321, 321, 1, "-7.95", "8.0"},
        {"HdrISOList", 266, 266, 1, "65.0", "7985.0"},
        {"HdrShutterSpeedList", 101, 101, 99, "0.99", "1.0"},
        {"DragoGammaRuler", 501, 500, 113, "1.13", "5.0"},
        {"DragoBiasRuler", 101, 100, 85, "0.85", "1.0"},
        {"ReinhardIntencityRuler", 81, 80, 40, "0.0", "8.0"},
        {"ReinhardLightAdaptationRuler", 21, 20, 1, "0.05", "1.0"},
        {"MantiukScaleRuler", 101, 100, 70, "0.7", "1.0"},
        {"HDRImageQualityList", 19, 18, 15, "85%", "100%"},
        {"HDRImageCompressionQualityList", 19, 18, 0, "10%", "100%"},
        {"HDRDebevecSamplesList", 101, 100, 14, "70", "500"},
        {"HDRDebevecLambdaList", 501, 500, 10, "10", "500"},
        {"HDRRobertsonMaxIterList", 101, 100, 6, "30", "500"},
        {"HDRRobertsonThresholdList", 101, 100, 1, "0.01", "1.0"},
    };
    for (const auto& c : cases) {
        auto r = load<HdrRuler>(c.nib);
        r->setUpRuler();
        ASSERT_EQ(r->valuesArray.size(), c.count) << c.nib;
        EXPECT_EQ(r->stepNum, c.stepNum) << c.nib;
        EXPECT_EQ(text(*r, c.row), c.rowText) << c.nib;
        EXPECT_EQ(text(*r, static_cast<int>(c.count) - 1), c.lastText) << c.nib;
        EXPECT_EQ(r->filterListSelected, 0) << c.nib;  // the first cell lies under the middle at offset 0
        // Strictly rising entries rule out duplicates left by rounding, which would make the row
        // of a value ambiguous.
        for (std::size_t i = 1; i < r->valuesArray.size(); ++i) ASSERT_LT(r->valuesArray[i - 1], r->valuesArray[i]) << c.nib;
        r->removeFromSuperview();
    }
    auto ev = load<HdrExposure1List>("HdrExposure1List");
    ev->setUpRuler();
    EXPECT_EQ(ev->valuesArray[80], 0.0f);
    EXPECT_EQ(ev->valuesArray[0], -8.0f);
    EXPECT_EQ(text(*ev, 0), "-8.0");
    EXPECT_EQ(ev->valuesArray[3], -7.7f);  // the float nearest its two-decimal text
}

TEST_F(HdrRulers, FollowUpSelectsTheInitialValuesOnceThenTheFirstOpenPeriodEnds) {
    auto ev1 = load<HdrExposure1List>("HdrExposure1List");
    auto ev2 = load<HdrExposure2List>("HdrExposure2List");
    auto ev3 = load<HdrExposure3List>("HdrExposure3List");
    auto shutter = load<HdrShutterSpeedList>("HdrShutterSpeedList");
    auto iso = load<HdrISOList>("HdrISOList");
    ev1->selectDelegate = reports;
    ev2->selectDelegate = reports;
    ev3->selectDelegate = reports;
    shutter->selectDelegate = reports;
    iso->selectDelegate = reports;
    // The order of these calls matters: the queued follow-ups run in the same order, and the
    // events expected below list shutter before the exposures.
    for (HdrRuler* r : std::initializer_list<HdrRuler*>{shutter.get(), iso.get(), ev1.get(), ev2.get(), ev3.get()}) r->setUpRuler();
    EXPECT_TRUE(reports->events.empty());
    foundation::ConsoleCapture console;
    // Runs the follow-ups queued by the set-up at the current instant; until then no delegate has
    // heard anything.
    clock.advance(0);
    clock.advance(0.5);  // the animated scrolls end inside the first-open period
    // ISO is missing from the list although its follow-up ran: it prints its range and rebuilds
    // its entries, but tells the delegate nothing.
    EXPECT_EQ(reports->events, (std::vector<std::string>{"shutter 0.0", "ev1 0.0", "ev2 1.0", "ev3 -2.0"}));
    EXPECT_EQ(ev1->filterListSelected, 80);
    // The second and third exposures step by 0.05 from -8, so 1.0 is row 9 / 0.05 = 180 and -2.0
    // is row 6 / 0.05 = 120.
    EXPECT_EQ(ev2->filterListSelected, 180);
    EXPECT_EQ(ev3->filterListSelected, 120);
    EXPECT_EQ(shutter->filterListSelected, 0);
    // One entry fewer than right after the set-up: the rebuilt list starts a step above the
    // minimum, at 35 + 30 = 65.
    ASSERT_EQ(iso->valuesArray.size(), 265u);
    EXPECT_EQ(iso->valuesArray.front(), 65.0f);
    EXPECT_EQ(iso->filterListSelected, 0);
    EXPECT_EQ(console.lines(), (std::vector<std::string>{"minValue : 35.0", "maxValue : 8000.0", "selectedValue : 0.0"}));
    // A drag inside the period reports nothing and moves nothing.
    reports->events.clear();
    ev1->beginDragging();
    ev1->dragBy({70, 0});
    ev1->endDragging({300, 0});
    clock.advance(1.0);
    EXPECT_TRUE(reports->events.empty());
    EXPECT_EQ(ev1->filterListSelected, 80);
    EXPECT_TRUE(ev1->isFirstOpen);
    // Brings the time since the follow-up to 2.5 s; the drag above ended at 1.5 s, still inside
    // the period.
    clock.advance(1.0);
    EXPECT_FALSE(ev1->isFirstOpen);
    ev1->beginDragging();
    ev1->dragBy({70, 0});
    ev1->endDragging({300, 0});
    clock.advance(5);
    ASSERT_FALSE(reports->events.empty());
    EXPECT_NE(ev1->filterListSelected, 80);
    // The last report and the chosen row must agree: values stream during the glide, and the final
    // one belongs to the row where it rests.
    EXPECT_EQ(reports->events.back(), "ev1 " + shortestText(ev1->valuesArray[ev1->filterListSelected]));
}

TEST_F(HdrRulers, IsoRangeRebuildsAndPositionsWithoutReporting) {
    auto iso = load<HdrISOList>("HdrISOList");
    iso->selectDelegate = reports;
    iso->setUpRuler();
    clock.advance(0);
    clock.advance(2);
    reports->events.clear();
    // Entries start one step above the minimum, at 132, and stop at 3032 because 3132 would pass
    // 3040, which makes 30. The requested 400 is not among them and lands on 432, row 3.
    iso->setRange(32, 3040, 100, 400);
    ASSERT_EQ(iso->valuesArray.size(), 30u);
    EXPECT_EQ(iso->valuesArray.front(), 132.0f);
    EXPECT_EQ(iso->valuesArray.back(), 3032.0f);
    EXPECT_EQ(iso->filterListSelected, 3);
    EXPECT_EQ(text(*iso, 3), "432.0");
    EXPECT_EQ(colour(*iso, 3), ui::Color::redColor());
    // Only the scroll step reports (the period is over), never setRange itself.
    EXPECT_EQ(reports->events, (std::vector<std::string>{"iso 432.0"}));
    // 1032 is an exact entry: 132 + 9 * 100, hence row 9.
    iso->setRange(32, 3040, 100, 1032);
    EXPECT_EQ(iso->filterListSelected, 9);
    // Above the last entry: new entries, selection and scroll unchanged.
    double offset = iso->contentOffset().x;
    iso->setRange(32, 3040, 100, 5000);
    EXPECT_EQ(iso->filterListSelected, 9);
    EXPECT_EQ(iso->contentOffset().x, offset);
    // Ranges giving no entry leave the ruler as it was.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // In turn: a range too short to hold its first entry, which would be 200; a zero step; a
    // negative step; a minimum that is not a number; and an infinite maximum.
    const float bad[][3] = {{100, 150, 100}, {100, 3000, 0}, {100, 3000, -5}, {nan, 3000, 100}, {100, INFINITY, 100}};
    for (const auto& b : bad) {
        iso->setRange(b[0], b[1], b[2], 400);
        EXPECT_EQ(iso->valuesArray.size(), 30u);
        // The minimum is checked along with the entries because a refused range must not leave the
        // ruler half updated, with new limits around an old list.
        EXPECT_EQ(iso->pcMinValue, 32.0f);
        EXPECT_EQ(iso->filterListSelected, 9);
    }
}

TEST_F(HdrRulers, SelectValueFindsOnlyExactEntries) {
    auto ev2 = load<HdrExposure2List>("HdrExposure2List");
    ev2->selectDelegate = reports;
    ev2->setUpRuler();
    clock.advance(0);
    clock.advance(2);
    reports->events.clear();
    // 0.33 falls between the entries 0.3 and 0.35, so nothing is selected or reported.
    ev2->selectValue(true, 0.33f);
    EXPECT_TRUE(reports->events.empty());
    EXPECT_EQ(ev2->filterListSelected, 180);
    // With false the call itself stays silent, yet the scroll it starts still streams values as
    // the clock runs. The row is (-1.5 + 8) / 0.05 = 130.
    ev2->selectValue(false, -1.5f);
    EXPECT_EQ(ev2->filterListSelected, 130);
    clock.advance(1);
    for (const auto& e : reports->events) EXPECT_NE(e.find("ev2"), std::string::npos);  // only the scroll's live reports
    reports->events.clear();
    ev2->selectValue(true, 2.0f);
    // Checks the first event, not the whole list, because scroll reports may follow the explicit
    // one.
    ASSERT_FALSE(reports->events.empty());
    EXPECT_EQ(reports->events.front(), "ev2 2.0");
}

TEST_F(HdrRulers, ToneMapPositioningWritesBackAndADragWithoutDecelerationKeepsTheRedRow) {
    auto gamma = load<MantiukGammaRuler>("MantiukGammaRuler");
    auto scale = load<MantiukScaleRuler>("MantiukScaleRuler");
    gamma->setUpRuler();
    scale->setUpRuler();
    // Attached after the set-up, so the events below can come only from positionOn and later
    // scrolling.
    gamma->delegateVal = reports;
    scale->delegateVal = reports;
    EXPECT_TRUE(reports->events.empty());
    // An exact entry is centred and reported immediately, without waiting for the clock: 1.0 is
    // row 100, hence 55 * 100 + 10 = 5510.
    gamma->positionOn(1.0f);
    scale->positionOn(0.7f);
    EXPECT_EQ(gamma->contentOffset().x, 5510);
    EXPECT_EQ(scale->contentOffset().x, 3860);
    EXPECT_EQ(reports->events, (std::vector<std::string>{"mantiukGamma 1.0", "mantiukScale 0.7"}));
    EXPECT_EQ(colour(*scale, 70), ui::Color::redColor());
    reports->events.clear();
    scale->positionOn(0.705f);  // not an entry
    EXPECT_TRUE(reports->events.empty());
    EXPECT_EQ(scale->filterListSelected, 70);
    restOn(*scale, 10);
    EXPECT_EQ(reports->events.back(), "mantiukScale 0.1");
    EXPECT_EQ(scale->filterListSelected, 10);
    reports->events.clear();
    scale->beginDragging();
    scale->dragBy({55 * 2, 0});
    // Released without speed on a cell centre, the ruler has nothing to decelerate. The drag has
    // already reported live values, but the step that moves the selection never comes, so row 10
    // stays red.
    scale->endDragging({0, 0});
    clock.advance(2);
    EXPECT_FALSE(reports->events.empty());
    EXPECT_EQ(scale->filterListSelected, 10);
    EXPECT_EQ(colour(*scale, 10), ui::Color::redColor());
    // Without a delegate the selection still moves at rest, nothing is told.
    auto bias = load<DragoBiasRuler>("DragoBiasRuler");
    bias->setUpRuler();
    reports->events.clear();
    // Coming to rest updates the ruler's own selection first and foremost; a missing delegate must
    // not prevent that.
    restOn(*bias, 100);
    EXPECT_EQ(bias->filterListSelected, 100);
    EXPECT_TRUE(reports->events.empty());
}

TEST_F(HdrRulers, MergeSettingScrollWritesItsFieldsAtOnceAndTheSaveFollowsOncePerWindow) {
    struct Case {
        const char* nib;
        int row;
        // Compares every field that the ruler writes, since the image quality and compression
        // rulers store two forms of one value.
        std::function<bool()> stored;
    };
    auto& s = S::defaultSettings;
    // The quality rulers map row r to 10 + 5 * r percent. Row 8 is 50, stored as 50 and as 2 - 0.5
    // = 1.5, so a higher percentage gives a smaller second number. Compression keeps the plain
    // fraction: row 15 is 85 and 0.85.
    const Case cases[] = {
        {"HDRImageQualityList", 8, [&] { return s.hdrQualityValue == 50 && s.hdrImageQuality == 1.5; }},
        {"HDRImageQualityList", 0, [&] { return s.hdrQualityValue == 10 && s.hdrImageQuality == 1.9; }},
        {"HDRImageQualityList", 18, [&] { return s.hdrQualityValue == 100 && s.hdrImageQuality == 1.0; }},
        {"HDRImageCompressionQualityList", 15, [&] { return s.hdrCompressionValue == 85 && s.hdrImageCompression == 0.85; }},
        {"HDRDebevecLambdaList", 25, [&] { return s.debevecLambda == 25.0f; }},
        {"HDRDebevecSamplesList", 0, [&] { return s.debevecSamples == 0; }},
        {"HDRRobertsonMaxIterList", 3, [&] { return s.robertsonMax_iter == 15; }},
        {"HDRRobertsonThresholdList", 5, [&] { return s.robertsonThreshold == 0.05f; }},
        {"HDRRobertsonThresholdList", 0, [&] { return s.robertsonThreshold == 0.0f; }},
    };
    for (const auto& c : cases) {
        auto r = load<HdrRuler>(c.nib);
        r->setUpRuler();
        foundation::ConsoleCapture console;
        // Changing the offset is enough to trigger the scroll callback, so the field is already
        // updated before the ruler comes to rest.
        r->setContentOffset({55.0 * c.row + 10, 0});  // a live write
        EXPECT_TRUE(c.stored()) << c.nib << " " << c.row;
        r->scrollViewDidEndDecelerating(*r);  // and one at rest
        EXPECT_EQ(r->filterListSelected, c.row) << c.nib;
        EXPECT_EQ(console.count("defaultSettings saved"), 0u) << c.nib << ": the save waits for the window's end";
        // Moves the clock by exactly one save window, after which the live write and the one at
        // rest must have been merged into a single save.
        clock.advance(settingsSaveWindow);
        EXPECT_EQ(console.count("defaultSettings saved"), 1u) << c.nib << ": both writes in one save";
        r->removeFromSuperview();
    }
    // The save that lands holds the last value of a burst, and a step after
    // the window opens a new one.
    {
        auto quality = load<HDRImageQualityList>("HDRImageQualityList");
        quality->setUpRuler();
        foundation::ConsoleCapture console;
        // Three writes, 25, 30 and 35, fall into one window; the saved file must hold the last.
        for (int row : {3, 4, 5}) quality->setContentOffset({55.0 * row + 10, 0});
        clock.advance(settingsSaveWindow);
        EXPECT_EQ(console.count("defaultSettings saved"), 1u);
        auto current = s.hdrQualityValue.get();
        // Puts the defaults back before loading, so the check reads what was saved and not what
        // memory still held.
        s = makeDefaultSettings();
        loadSettings();
        EXPECT_EQ(s.hdrQualityValue.get(), 35);
        EXPECT_EQ(current, 35);
        // The count is cumulative, so this write after the closed window must raise it from one to
        // two.
        quality->setContentOffset({55.0 * 6 + 10, 0});
        clock.advance(settingsSaveWindow);
        EXPECT_EQ(console.count("defaultSettings saved"), 2u);
    }
    // A scroll over the empty inset writes nothing.
    auto r = load<HDRImageQualityList>("HDRImageQualityList");
    r->setUpRuler();
    // A marker value: at offset -200 no cell lies under the middle, and both the scroll and the
    // rest callback must leave 85 alone.
    s.hdrQualityValue = 85;
    r->setContentOffset({-200, 0});
    r->scrollViewDidEndDecelerating(*r);
    EXPECT_EQ(s.hdrQualityValue, 85);
    // Stored values off the ruler leave it where its set-up put it.
    auto lambda = load<HDRDebevecLambdaList>("HDRDebevecLambdaList");
    lambda->setUpRuler();
    // Not a number, above the maximum of 500, and between the whole entries 87 and 88. None
    // matches an entry, so row 0 stays selected.
    for (float off : {std::numeric_limits<float>::quiet_NaN(), 900.0f, 87.5f}) {
        lambda->positionOn(off);
        EXPECT_EQ(lambda->filterListSelected, 0);
    }
    auto threshold = load<HDRRobertsonThresholdList>("HDRRobertsonThresholdList");
    threshold->setUpRuler();
    threshold->positionOn(0.015f);
    EXPECT_EQ(threshold->filterListSelected, 0);
    threshold->positionOn(0.05f);
    EXPECT_EQ(threshold->filterListSelected, 5);
}

// The host turns the list as the phone turns (the flag, then a reload):
// every label on screen follows, and the phone turned back stands them
// upright again, on the same cells.
TEST_F(HdrRulers, LandscapeTurnsBracketLabels) {
    auto ev = load<HdrExposure1List>("HdrExposure1List");
    ev->setUpRuler();
    // Setting the flag does not turn labels already on screen; the reload prepares the cells
    // again, and the layout pass puts them back before the clock runs on.
    auto turnPhone = [&](bool landscape) {
        ev->isLandscape = landscape;
        ev->reloadData();
        ev->layoutIfNeeded();
        clock.advance(1);
    };
    // Collects labels from cells really on screen, unlike the helpers that ask the data source for
    // a cell, because the point here is what happens to reused ones.
    auto labelsShown = [&] {
        std::vector<ui::Label*> labels;
        for (const auto& cell : ev->visibleCells())
            if (auto* label = static_cast<RulerCell&>(*cell).cellLabel.get()) labels.push_back(label);
        return labels;
    };
    turnPhone(false);
    const auto upright = labelsShown();
    // Requires several labels, since the loops below would pass without checking anything if none
    // were visible.
    ASSERT_GE(upright.size(), 3u);
    for (auto* label : upright) EXPECT_EQ(label->transform(), ui::AffineTransform::identity());

    turnPhone(true);
    const auto turned = labelsShown();
    ASSERT_EQ(turned.size(), upright.size());
    for (auto* label : turned) EXPECT_EQ(label->transform(), ui::AffineTransform::rotation(M_PI / 2));

    turnPhone(false);
    const auto back = labelsShown();
    ASSERT_EQ(back.size(), upright.size());
    for (auto* label : back) EXPECT_EQ(label->transform(), ui::AffineTransform::identity());
    // Compares the label pointers as sets because reuse may change the order of the cells. Equal
    // sets prove that the upright labels are the turned ones put back, not new ones that were
    // never rotated.
    EXPECT_EQ(std::set<ui::Label*>(back.begin(), back.end()), std::set<ui::Label*>(turned.begin(), turned.end()))
        << "the cells turned are the ones turned back";
}

// Inherits the resetting of the settings and the recorder, but hides text and restOn with its own
// versions, since the strip uses other cells and another spacing.
class FrameStrip : public HdrRulers {
protected:
    std::shared_ptr<HdrModeSelectorList> strip(double width) {
        ui::Object owner;
        auto contents = ui::NibRegistry::shared().instantiate("HdrModeSelectorList", owner);
        auto list = std::dynamic_pointer_cast<HdrModeSelectorList>(contents->topLevelViews.at(0));
        // The width has to be set before setUpList, which works out the side insets from it.
        list->setFrame({0, 0, width, 45});
        window->addSubview(list);
        list->setUpList();
        list->layoutIfNeeded();
        return list;
    }
    static std::string text(HdrModeSelectorList& l, int row) {
        auto cell = l.cellForItemAt(l, {0, row});
        return static_cast<PhotoQualityCell&>(*cell).cellLabel->text().value_or("");
    }
    // Brings `row` under the middle and lets the strip rest there.
    static void restOn(HdrModeSelectorList& l, int row) {
        auto frame = l.layoutAttributesForItemAt({0, row})->frame;
        // Takes the position from the layout instead of a fixed cell width: the offset that
        // centres a cell is the middle of its frame minus half the strip's width.
        l.setContentOffset({frame.midX() - l.bounds().width() / 2, 0});
        l.scrollViewDidEndDecelerating(l);
    }
};

TEST_F(FrameStrip, ShowsShutterValuesAndPublishesTheRestingFrameOnlyWithADelegate) {
    auto list = strip(390);
    // 145 on both sides of a 390-point strip leaves 390 - 290 = 100 points in the middle, room for
    // one frame.
    EXPECT_EQ(list->flowLayout->sectionInset().left, 145);
    EXPECT_EQ(list->flowLayout->sectionInset().right, 145);
    EXPECT_EQ(list->numberOfItemsInSection(0), 3);
    EXPECT_EQ(list->filterListSelected, 0);
    for (int row = 0; row < 3; ++row) EXPECT_EQ(text(*list, row), "0.00");
    // Row 1 shows this value with two decimals, while row 2 has none set and stays at 0.00. The
    // ISO value set next does not appear in the text.
    list->shrt2val = 0.25f;
    list->iso2val = 400;
    list->reloadData();
    EXPECT_EQ(text(*list, 1), "0.25");
    EXPECT_EQ(text(*list, 2), "0.00");
    // No delegate: the highlight moves, the frame index does not.
    restOn(*list, 2);
    EXPECT_EQ(list->filterListSelected, 2);
    EXPECT_EQ(S::runTimeValues.hdrBracketFrameIndex.get(), 0);
    list->selectDelegate = reports;
    // Row 2 is already highlighted from the rest without a delegate, so publishing must not depend
    // on the selection having changed.
    restOn(*list, 2);
    EXPECT_EQ(S::runTimeValues.hdrBracketFrameIndex.get(), 2);
    restOn(*list, 0);
    EXPECT_EQ(S::runTimeValues.hdrBracketFrameIndex.get(), 0);
    // A finger's tap on another frame selects nothing: no highlight, no
    // frame index, no scroll.
    list->layoutIfNeeded();
    const ui::Point offset = list->contentOffset();
    auto* other = list->cellForItem({0, 1});
    // The lookup gives null for a cell that is not on screen, and the tap below dereferences it.
    ASSERT_TRUE(other);
    // Sends a real touch through the window instead of calling the selection method, so the whole
    // path from finger to strip is covered.
    ui::TouchDriver(*window).tap(*other);
    clock.advance(1);
    EXPECT_EQ(list->filterListSelected, 0);
    EXPECT_EQ(S::runTimeValues.hdrBracketFrameIndex.get(), 0);
    EXPECT_EQ(list->contentOffset(), offset);
}

}  // namespace

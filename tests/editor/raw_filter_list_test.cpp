/*
 * Drives the editor's tile lists, first each on its own and then inside the panel that joins them
 * to two rulers. A tap is played by calling a list's selection method; in the panel it picks the
 * rulers' ranges and start values, and the values then reach the delegate, which records them as
 * strings in order of arrival. The rulers scroll on the fixture's clock, so a test advances it
 * where it wants the movement finished. Panel tests clear the recorded events just before the step
 * they check, because set-up and earlier taps report too.
 */
#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "editor/raw_filter_list.h"
#include "pickers/ruler_values.h"
#include "tests/screens/screen_fixture.h"

namespace {

using namespace quorin;

// Every report of the panel, as "primary|name|code|value" ("-" without an
// entry, "{}" for an entry without keys).
struct PanelReports : RawFilterListDelegate {
    std::vector<std::string> events;
    static std::string entryText(const std::optional<FilterEntry>& entry) {
        if (!entry) return "-";
        auto code = entry->integer("FilterCode");
        // An entry that exists but has no FilterCode gives "{}", which keeps it apart from no
        // entry at all.
        return code ? std::to_string(*code) : "{}";
    }
    void didSelectPrimaryValue(const std::string& name, const std::optional<FilterEntry>& entry, float v) override {
        // The name is filled for a tool and the entry for a film: a Haze value of 0.4 gives
        // "primary|Haze|-|0.4", film 5 at 1.3 gives "primary||5|1.3".
        events.push_back("primary|" + name + "|" + entryText(entry) + "|" + shortestText(v));
    }
    void didSelectSecondaryValue(const std::string& name, const std::optional<FilterEntry>& entry, float v) override {
        events.push_back("secondary|" + name + "|" + entryText(entry) + "|" + shortestText(v));
    }
    void didRemoveFilter() override { events.push_back("removeFilter"); }
    void didRemoveDepthFilter() override { events.push_back("removeDepth"); }
};

// Keeps repeated names, so a second tap on the same tool is visible.
struct ToolTaps : FiltersCollectionDelegate {
    std::vector<std::string> tools;
    void didSelectTool(const std::string& name) override { tools.push_back(name); }
};

// One recorder serves both the film and the depth list, and its single vector shows the order of
// selecting and deselecting.
struct FilmTaps : FilmsCollectionDelegate, DepthCollectionDelegate {
    std::vector<std::string> events;
    void didSelectFilm(const FilterEntry& e, FilterType kind) override {
        // The kind is written as its enum number, so "select 3 2" is code 3 of the analog kind.
        events.push_back("select " + std::to_string(e.code()) + " " + std::to_string(static_cast<int>(kind)));
    }
    void didDeselectFilm() override { events.push_back("deselect"); }
    void didSelectDepthEntry(const FilterEntry& e) override { events.push_back("depth " + *e.text("name")); }
    void didDeselectDepthEntry() override { events.push_back("depth off"); }
};

// The tile of row r as the list configures it now.
std::vector<std::shared_ptr<ui::CollectionViewCell>> keptTiles;
// Each call asks the list for the tile again, so values changed since the last call are seen
// without a reload. The returned reference stays valid because keptTiles shares ownership and is
// not emptied; the cast needs a list whose tiles are FilterCell.
FilterCell& tile(TileList& l, int r) {
    keptTiles.push_back(l.cellForItemAt(l, {0, r}));
    return static_cast<FilterCell&>(*keptTiles.back());
}
// "icon", the value's text, or "?" when both or neither show.
std::string shownValue(FilterCell& c) {
    // Exactly one of the icon and the value may show; a visible label without text gives an empty
    // string.
    if (c.selectedValue->isHidden()) return c.filterImage->isHidden() ? "?" : "icon";
    return c.filterImage->isHidden() ? c.selectedValue->text().value_or("") : "?";
}
// The mark is told by the background colour alone.
bool marked(FilterCell& c) { return c.selectedView->backgroundColor() == FilterCell::selectionColor(); }

class EditorLists : public testscreens::ScreenTest {
protected:
    template <class List>
    std::shared_ptr<List> list() {
        // The list is 430 wide, which the scrolling test relies on for its centre. It is set up
        // inside the window and then laid out, so a test receives it ready to use.
        auto l = ui::make<List>(PickerNibKey{}, ui::Rect{0, 0, 430, 100});
        window->addSubview(l);
        l->setUpList();
        window->layoutIfNeeded();
        return l;
    }
};

TEST_F(EditorLists, ToolTilesShowTheirIconUntilTheValueLeavesZero) {
    auto tools = list<FiltersCollection>();
    ASSERT_EQ(tools->numberOfItemsIn(*tools, 0), 17);
    EXPECT_EQ(tools->filterArray[12], "White Balance");
    EXPECT_EQ(tools->filterIconArray[13], "icon-color");
    for (int r = 0; r < 17; ++r) {
        // These three rest at 1, which is not zero, so their tiles show a value from the start.
        const bool neutralOne = r == 3 || r == 8 || r == 10;  // Contrast, Gamma, Saturation
        EXPECT_EQ(shownValue(tile(*tools, r)), neutralOne ? "1.0" : "icon") << tools->filterArray[r];
    }
    // Negative zero compares equal to zero, so Contrast goes from "1.0" back to its icon.
    tools->contrast = -0.0f;
    tools->whiteBalance = 5000;
    tools->brightness = 0.25f;
    tools->tint = 40;  // held, shown nowhere
    // Row 14 is Haze, and its tile follows haze alone; a slope of 1 leaves the icon in place.
    tools->hazeSlope = 1;
    EXPECT_EQ(shownValue(tile(*tools, 3)), "icon");
    EXPECT_EQ(shownValue(tile(*tools, 12)), "5000.0");
    EXPECT_EQ(shownValue(tile(*tools, 0)), "0.25");
    EXPECT_EQ(shownValue(tile(*tools, 14)), "icon");
}

TEST_F(EditorLists, ToolTapsReportEveryTimeAndMoveOrClearTheMark) {
    auto tools = list<FiltersCollection>();
    auto taps = std::make_shared<ToolTaps>();
    tools->selectDelegate = taps;
    tools->didSelectItemAt(*tools, {0, 3});
    tools->didSelectItemAt(*tools, {0, 5});
    // The second tap on Fade is reported like the first but clears the mark, which is why
    // selectedIndex ends at -1.
    tools->didSelectItemAt(*tools, {0, 5});
    tools->didSelectItemAt(*tools, {0, 40});  // a row the list lacks
    EXPECT_EQ(taps->tools, (std::vector<std::string>{"Contrast", "Fade", "Fade"}));
    EXPECT_EQ(tools->selectedIndex, -1);
    // The mark must move even when nobody listens.
    tools->selectDelegate = nullptr;
    tools->didSelectItemAt(*tools, {0, 7});
    EXPECT_EQ(tools->selectedIndex, 7);
    EXPECT_TRUE(marked(tile(*tools, 7)));
    EXPECT_FALSE(marked(tile(*tools, 5)));
}

TEST_F(EditorLists, FilmListsHoldTheirKindsCodesWithTheKindsIcon) {
    auto films = list<FilmsCollection>();
    struct Case {
        FilterType kind;
        int count;
        std::int64_t first, last;
        const char* icon;
    };
    for (const Case& c : {Case{FilterType::analog, 17, 2, 18, "filmsIcon"}, Case{FilterType::filters, 40, 55, 94, "filtersIcon"},
                          Case{FilterType::dovizaza, 36, 19, 54, "dovizazasIcon"},
                          Case{FilterType::fxfilter, 17, 95, 111, "effectsIcon"}}) {
        films->filterTypes = c.kind;
        // The kind is set before the reload, so the row count and the shown list follow the new
        // kind.
        films->reloadData();
        ASSERT_EQ(films->numberOfItemsIn(*films, 0), c.count);
        EXPECT_EQ(films->shownList().front().code(), c.first);
        EXPECT_EQ(films->shownList().back().code(), c.last);
        // The first and last rows stand for the whole list, as its tiles share one icon and differ
        // by name.
        for (int r : {0, c.count - 1}) {
            auto& t = tile(*films, r);
            EXPECT_EQ(testscreens::imageName(t.filterImage.get()), c.icon);
            EXPECT_EQ(t.filterLabel->text(), films->shownList()[r].name());
            EXPECT_TRUE(t.selectedValue->isHidden());
        }
    }
    EXPECT_EQ(films->sizeForItemAt(*films, *films->flowLayout, {0, 0}), (ui::Size{85, 90}));
}

TEST_F(EditorLists, ReselectingAFilmReportsItThenItsRemoval) {
    auto films = list<FilmsCollection>();
    auto taps = std::make_shared<FilmTaps>();
    films->selectDelegate = taps;
    // The list starts with the analog kind, where row r holds code r + 2: rows 1 and 4 are codes 3
    // and 6.
    films->didSelectItemAt(*films, {0, 1});
    films->didSelectItemAt(*films, {0, 4});
    films->didSelectItemAt(*films, {0, 4});
    // Unlike a tool, a film tapped again sends its selection and then a deselection, so four
    // events come from three taps.
    EXPECT_EQ(taps->events, (std::vector<std::string>{"select 3 2", "select 6 2", "select 6 2", "deselect"}));
    EXPECT_EQ(films->selectedIndex, -1);
    for (int r = 0; r < 17; ++r) EXPECT_FALSE(marked(tile(*films, r)));
    // Valid rows are 0 to 16, so row 17 is the first one past the end and must add no event.
    films->didSelectItemAt(*films, {0, 17});  // beyond the film stocks
    EXPECT_EQ(taps->events.size(), 4u);
}

TEST_F(EditorLists, DepthCollectionNamesTheEffectsOverFilmStockPictures) {
    auto depth = list<DepthCollection>();
    ASSERT_EQ(depth->numberOfItemsIn(*depth, 0), 16);
    // Row r holds code r + 2 here too, with the effect's name beside a film stock's image name;
    // row 3 is code 5.
    EXPECT_EQ(depth->depthFilterListArray[3], FilterEntry(5, "Sketch", "FujifilmProvia100F"));
    EXPECT_EQ(depth->depthFilterListArray[15], FilterEntry(17, "background", "AgfaVistaPlus200"));
    auto taps = std::make_shared<FilmTaps>();
    depth->selectDelegate = taps;
    depth->didSelectItemAt(*depth, {0, 2});
    depth->didSelectItemAt(*depth, {0, 2});
    // The second tap repeats the selection before the "off", the same order as in the film list.
    EXPECT_EQ(taps->events, (std::vector<std::string>{"depth Comic", "depth Comic", "depth off"}));
    EXPECT_EQ(testscreens::imageName(tile(*depth, 9).filterImage.get()), "filmsIcon");
}

TEST_F(EditorLists, ScrollsRestOnTheNearestTileTheEarlierOnATie) {
    auto tools = list<FiltersCollection>();
    auto& layout = *tools->flowLayout;
    // Offsets are left edges, so half the width turns a tile's centre into the offset that centres
    // it. With 215 as half, an offset of 300 looks at 515, nearest to tile 6 at 507.5, and the
    // result is 292.5.
    const double half = tools->bounds().width() / 2;
    // Tile r spans 20 + 75r ... 20 + 75(r + 1); its centre is 57.5 + 75r.
    EXPECT_DOUBLE_EQ(layout.targetContentOffset({300, 0}, {0, 0}).x, 57.5 + 75 * 6 - half);
    // Midway between the centres of tiles 5 and 6: tile 5 is returned first.
    const double tie = 57.5 + 75 * 5 + 37.5 - half;
    // The tie offset is 255, which looks at 470, 37.5 from both 432.5 and 507.5; tile 5 wins with
    // an offset of 217.5.
    EXPECT_DOUBLE_EQ(layout.targetContentOffset({tie, 0}, {0, 0}).x, 57.5 + 75 * 5 - half);
    EXPECT_EQ(layout.targetContentOffset({100000, 7}, {0, 0}), (ui::Point{0, 0}));  // no tiles there
    // A layout that belongs to no list has no tiles to rest on and answers with the origin.
    FiltersCollectionFlowLayoutHoeizontal loose;
    EXPECT_EQ(loose.targetContentOffset({120, 3}, {0, 0}), (ui::Point{0, 0}));
}

// ---- the panel

class RawPanel : public testscreens::ScreenTest {
protected:
    // The base set-up runs first, since the window and the clock are inherited. The delegate is
    // attached before the clock moves, so start-up reports are recorded and then cleared, and each
    // test begins with no events.
    void SetUp() override {
        ScreenTest::SetUp();
        panel = ui::make<RawFilterList>(ui::Rect{0, 600, 430, 150});
        window->addSubview(panel);
        reports = std::make_shared<PanelReports>();
        panel->delegate = reports;
        clock.advance(0);
        clock.advance(2);  // the rulers' start-up guard
        window->layoutIfNeeded();
        reports->events.clear();
    }
    ExposurePanelList& first() { return *panel->primaryRulerList; }
    ManualFocusList& second() { return *panel->seconderyRulerList; }
    // Without a selection the result is -1e9, far outside the ranges used here, so a comparison
    // fails plainly instead of reading a bad index. An index past the end makes at() throw.
    static float selected(RulerList& r) {
        return r.filterListSelected >= 0 ? r.valuesArray.at(static_cast<std::size_t>(r.filterListSelected)) : -1e9f;
    }
    void tapTool(const char* name) {
        const auto& names = panel->filterList->filterArray;
        // A name the list lacks gives the row just past the last, which the list ignores; a
        // misspelt tool therefore shows up as a failed expectation and not as a crash.
        int row = static_cast<int>(std::find(names.begin(), names.end(), name) - names.begin());
        panel->filterList->didSelectItemAt(*panel->filterList, {0, row});
        // Gives the rulers' scrolls time to finish before the test reads positions or events.
        clock.advance(1);
    }
    void tapFilm(FilterType kind, std::int64_t code) {
        // The kind must be shown first, because the row is worked out from the list on display.
        panel->showFilmsList(false, kind);
        const auto& shown = panel->filmsList->shownList();
        // This works because codes within a kind are consecutive: code 60 among the filters, which
        // start at 55, is row 5.
        int row = static_cast<int>(code - shown.front().code());
        panel->filmsList->didSelectItemAt(*panel->filmsList, {0, row});
        clock.advance(1);
    }

    std::shared_ptr<RawFilterList> panel;
    std::shared_ptr<PanelReports> reports;
};

TEST_F(RawPanel, StartsWithEverythingHiddenAndTheToolsListOnRequest) {
    EXPECT_EQ(panel->filterList->alpha(), 0);
    EXPECT_EQ(panel->filmsList->alpha(), 0);
    EXPECT_EQ(panel->primaryRulerPanel->alpha(), 0);
    // The two constraints compete for the first ruler's leading edge and the higher priority wins.
    // With one ruler the wall has 750 and the centre 250; tools with two rulers raise the centre
    // to 750.
    EXPECT_EQ(panel->primaryLeadingToWall->priority(), 750);
    EXPECT_EQ(panel->primaryLeadingToCenter->priority(), 250);
    panel->showFilterList();
    EXPECT_EQ(panel->filterList->alpha(), 1);
    EXPECT_EQ(panel->filtersBottom->constant(), 0);
    // Showing the films hides the tools, so the two lists are not seen together.
    panel->showFilmsList(false, FilterType::dovizaza);
    EXPECT_EQ(panel->filterList->alpha(), 0);
    EXPECT_EQ(panel->filmsList->alpha(), 1);
    EXPECT_EQ(panel->filmsList->numberOfItemsIn(*panel->filmsList, 0), 36);
}

TEST_F(RawPanel, EachToolSetsItsRangeAndRestsAtItsValue) {
    struct Case {
        const char* tool;
        float min, max;
        std::size_t count;
        float at;
        bool twoRulers;
    };
    // The count fixes the step: 201 values from -1 to 1 are 0.01 apart, and 91 values from 1000 to
    // 10000 are 100 apart.
    const Case cases[] = {
        {"Brightness", -1, 1, 201, 0, false},       {"Exposure", -8, 8, 1601, 0, false},
        {"Temp", -8, 8, 161, 0, false},             {"Contrast", -1, 5, 601, 1, false},
        {"Gamma", 0, 3, 61, 1, false},              {"Highlight", -10, 10, 201, 0, false},
        {"Noise Reduction", 0, 10, 101, 0, false},  {"Monochrome", 0, 1, 101, 0, false},
        {"White Balance", 1000, 10000, 91, 1000, true},  // 0 lies below: the first value
        {"Haze", -1.5f, 1.5f, 301, 0, true},
    };
    // The tools are tapped one after another on the same panel, so each case also checks that the
    // previous tool's range is replaced.
    for (const Case& c : cases) {
        tapTool(c.tool);
        EXPECT_EQ(panel->selectedRawName, c.tool);
        EXPECT_EQ(first().valuesArray.size(), c.count) << c.tool;
        EXPECT_EQ(first().valuesArray.front(), c.min) << c.tool;
        EXPECT_EQ(first().valuesArray.back(), c.max) << c.tool;
        EXPECT_EQ(selected(first()), c.at) << c.tool;
        EXPECT_EQ(panel->primaryRulerPanel->alpha(), 1);
        EXPECT_EQ(panel->seconderyRulerPanel->alpha(), c.twoRulers ? 1 : 0) << c.tool;
        EXPECT_EQ(panel->centerView->alpha(), c.twoRulers ? 1 : 0) << c.tool;
        EXPECT_EQ(panel->primaryLeadingToCenter->priority(), c.twoRulers ? 750 : 250) << c.tool;
        // Any tool that shows a ruler sets the list's bottom constant to the height of the ruler
        // band; it was 0 with the tools list alone.
        EXPECT_EQ(panel->filtersBottom->constant(), RawFilterList::rulerBandHeight);
    }
}

TEST_F(RawPanel, WhiteBalancePutsTheSecondRulerAtTheTint) {
    AdjustmentModelEncode model = freshAdjustmentModel();
    // The values are loaded before the tap, because the tap is what places the rulers at them.
    model.tint = -250;
    model.whiteBalance = 5400;
    panel->loadValues(model);
    tapTool("White Balance");
    EXPECT_EQ(selected(first()), 5400);
    EXPECT_EQ(second().valuesArray.size(), 201u);
    EXPECT_EQ(selected(second()), -250);
    // The first ruler's half lies beside the second's.
    window->layoutIfNeeded();
    // 215 is the middle of the 430 wide panel: the first ruler begins there and the second ends
    // there, so the second ruler is the one on the left. Frames are current only after the layout
    // pass above.
    EXPECT_NEAR(panel->primaryRulerPanel->frame().minX(), 215, 1);
    EXPECT_NEAR(panel->seconderyRulerPanel->frame().maxX(), 215, 1);
}

TEST_F(RawPanel, FilmsReportTheirStartValueWithTheEntry) {
    struct Case {
        FilterType kind;
        std::int64_t code;
        float min, max;
        const char* reported;  // empty: nothing
    };
    const Case cases[] = {
        {FilterType::dovizaza, 19, 0, 10, "1.3"},
        {FilterType::analog, 9, 0, 10, "1.3"},    // "Lomochrome Purple": starts at 3.2
        {FilterType::analog, 2, 0, 10, "1.3"},
        {FilterType::filters, 55, -5, 5, "1.3"},  // the beauty filter
        {FilterType::filters, 60, 0, 10, "1.0"},
        {FilterType::fxfilter, 96, 0.001f, 1, "0.001"},  // "Pixellate"
        {FilterType::fxfilter, 108, 0, 1, "0.02"},       // "PolarPixellate"
        {FilterType::fxfilter, 97, 0, 1, "1.0"},         // "Monochrome"
        {FilterType::fxfilter, 106, 0, 50, "33.0"},      // "GaussianBlur"
        {FilterType::fxfilter, 99, 0, 10, "1.3"},        // "Sketch": no row of its own
    };
    for (const Case& c : cases) {
        reports->events.clear();
        tapFilm(c.kind, c.code);
        ASSERT_TRUE(panel->selectedFilterDict);
        EXPECT_EQ(panel->selectedFilterDict->code(), c.code);
        // Choosing a film clears the tool's name, which leaves the name field of the expected
        // report empty.
        EXPECT_TRUE(panel->selectedRawName.empty());
        EXPECT_EQ(first().valuesArray.front(), c.min) << c.code;
        EXPECT_NEAR(first().valuesArray.back(), c.max, 0.001) << c.code;  // 0.001 steps: 999 values
        ASSERT_FALSE(reports->events.empty()) << c.code;
        // Scrolling may report values on the way, so just the last event is compared, once the
        // clock has run.
        EXPECT_EQ(reports->events.back(), "primary||" + std::to_string(c.code) + "|" + c.reported) << c.code;
    }
}

TEST_F(RawPanel, EffectsWithTwoRulersReportBothStartsInOrder) {
    struct Case {
        std::int64_t code;
        std::vector<std::string> reports;
    };
    const Case cases[] = {
        {95, {"primary||95|0.2", "secondary||95|10.0"}},     // Toon
        {101, {"primary||101|10.0", "secondary||101|90.0"}},  // MotionBlur
        {104, {"primary||104|0.5", "secondary||104|1.0"}},    // Swirl
        {109, {"primary||109|0.9", "secondary||109|0.02"}},   // PolkaDot
        // Crosshatch starts between values and reports where it lands.
        {111, {"primary||111|0.1", "secondary||111|0.03"}},
    };
    for (const Case& c : cases) {
        reports->events.clear();
        panel->showFilmsList(false, FilterType::fxfilter);
        // fxfilter starts at 95, so Swirl, code 104, is row 9. The clock is not advanced here: the
        // reports must arrive within the tap itself.
        panel->filmsList->didSelectItemAt(*panel->filmsList, {0, static_cast<int>(c.code - 95)});
        // The rulers' scrolls report the same values on the way; the
        // explicit selections come last, first ruler before second.
        ASSERT_GE(reports->events.size(), 2u);
        // As sets, the events may repeat the two start values but may not contain a third one,
        // such as a position passed while scrolling.
        EXPECT_EQ(std::set<std::string>(reports->events.begin(), reports->events.end()),
                  std::set<std::string>(c.reports.begin(), c.reports.end()))
            << c.code;
        EXPECT_EQ(std::vector<std::string>(reports->events.end() - 2, reports->events.end()), c.reports) << c.code;
        EXPECT_EQ(panel->seconderyRulerPanel->alpha(), 1);
        EXPECT_EQ(panel->centerView->alpha(), 1);
    }
    // A bilateral blur entry (the camera's) lands on 4.1 of 0.1, 1.1, ...
    reports->events.clear();
    // The panel is called directly because the editor's effects end at 111 and hold no such entry.
    panel->didSelectFilm(FilterEntry(200, "BilateralBlur", ""), FilterType::fxfilter);
    EXPECT_EQ(reports->events.front(), "primary||200|4.1");
    EXPECT_EQ(reports->events.back(), "secondary||200|4.0");
}

TEST_F(RawPanel, EffectsWithoutParametersApplyAtHalfEveryTime) {
    // 102 comes twice, with 107 in between, to show that an effect chosen before is applied again.
    for (std::int64_t code : {102, 107, 102}) {  // ColorInversion, BoxBlur
        tapTool("Exposure");  // a range without 0.5 under it would have kept it silent
        first().setRange(0, 10, 3, 0);
        reports->events.clear();
        tapFilm(FilterType::fxfilter, code);
        // The whole list is compared, so 0.5 must be reported once and no hidden ruler may add a
        // value.
        EXPECT_EQ(reports->events, (std::vector<std::string>{"primary||" + std::to_string(code) + "|0.5"}));
        EXPECT_EQ(panel->primaryRulerPanel->alpha(), 0);
        EXPECT_EQ(panel->seconderyRulerPanel->alpha(), 0);
    }
}

TEST_F(RawPanel, ReportsCarryTheChoiceAndStoreOnlyToolValues) {
    tapTool("Haze");
    reports->events.clear();
    // These two calls stand in for the rulers: the first carries the first ruler's value, the
    // second the other's.
    panel->didselectExposureValue(0.4f);
    panel->didselectFocusValue(-0.3f);
    EXPECT_EQ(reports->events, (std::vector<std::string>{"primary|Haze|-|0.4", "secondary|Haze|-|-0.3"}));
    EXPECT_EQ(panel->haze, 0.4f);
    EXPECT_EQ(panel->hazeSlope, -0.3f);
    // The slope is copied to the tools list as well, yet the Haze tile shows the first value, 0.4.
    EXPECT_EQ(panel->filterList->hazeSlope, -0.3f);
    EXPECT_EQ(shownValue(tile(*panel->filterList, 14)), "0.4");

    tapTool("Exposure");
    reports->events.clear();
    panel->didselectFocusValue(2);  // a second value of a one-ruler tool: passed on only
    EXPECT_EQ(reports->events, (std::vector<std::string>{"secondary|Exposure|-|2.0"}));
    // The second value must not overwrite the tool's own setting, which stays at 0.
    EXPECT_EQ(panel->exposure, 0);

    tapFilm(FilterType::analog, 4);
    reports->events.clear();
    panel->didselectFocusValue(0.7f);
    EXPECT_EQ(reports->events, (std::vector<std::string>{"secondary||4|0.7"}));
    // With a film chosen, the second ruler's value belongs to the film, so the stored tint is left
    // alone.
    EXPECT_EQ(panel->tint, 0);

    panel->didSelectDepthEntry(FilterEntry(2, "Blur", "KodakPortra400"));
    EXPECT_EQ(panel->primaryRulerPanel->alpha(), 0);
    reports->events.clear();
    panel->didselectExposureValue(1);
    panel->didDeselectDepthEntry();
    // A depth entry takes the place of film 4, and values now carry an entry without a code, hence
    // "{}" instead of 2.
    EXPECT_EQ(reports->events, (std::vector<std::string>{"primary||{}|1.0", "removeDepth"}));
}

TEST_F(RawPanel, ReselectingTheFilmSetsItUpAgainThenRemovesIt) {
    tapFilm(FilterType::analog, 5);
    reports->events.clear();
    // Row 3 is code 5, the film already chosen.
    panel->filmsList->didSelectItemAt(*panel->filmsList, {0, 3});
    ASSERT_GE(reports->events.size(), 2u);
    // The start value comes first because the list sends the selection before the deselection; a
    // listener sees the film set up once more and then removed.
    EXPECT_EQ(reports->events.front(), "primary||5|1.3");
    EXPECT_EQ(reports->events.back(), "removeFilter");
}

TEST_F(RawPanel, AnEntryWithoutANameMovesNoRuler) {
    tapTool("Gamma");
    const auto before = first().valuesArray;
    reports->events.clear();
    panel->didSelectFilm(FilterEntry::empty(), FilterType::analog);
    // Without this a late scroll report could arrive after the check and go unnoticed.
    clock.advance(1);
    EXPECT_EQ(first().valuesArray, before);
    EXPECT_TRUE(reports->events.empty());
}

TEST_F(RawPanel, LoadedValuesShowOnTheTilesAndOutOfRangeRestsAtTheNextValue) {
    AdjustmentModelEncode model = freshAdjustmentModel();
    model.brightness = 0.5f;
    model.contrast = 1;
    model.gamma = 7;  // beyond Gamma's 0 ... 3
    model.selectedFilterVal1 = 2;
    panel->loadValues(model);
    panel->loadValues(std::nullopt);  // nothing to load: unchanged
    // Loading nothing must keep the earlier values and not reset them.
    EXPECT_EQ(panel->selectedFilterVal1, 2);
    EXPECT_EQ(shownValue(tile(*panel->filterList, 0)), "0.5");
    // The tile shows the loaded 7 as it is; the limit of 3 applies to where the ruler rests.
    EXPECT_EQ(shownValue(tile(*panel->filterList, 8)), "7.0");
    tapTool("Gamma");
    EXPECT_EQ(first().valuesArray.back(), 3);
    EXPECT_EQ(selected(first()), 3);  // at its end
    tapTool("Brightness");
    // 0.5 lies on a step of Brightness, so the ruler rests exactly at the loaded value.
    EXPECT_EQ(selected(first()), 0.5f);
}

}  // namespace

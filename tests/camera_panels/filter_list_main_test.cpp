// The live look panel: its nib, the tabs, the rulers each look sets up (the
// rules as one table), the second ruler's layout, the reports to its owner
// and what happens without one.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "camera_panels/filter_list_main.h"
#include "platform/foundation/console.h"
#include "platform/ui/image.h"
#include "tests/platform/ui/ui_fixture.h"

namespace {

using namespace quorin;

// Drives a FilterListMain panel in a test window, with a clock the tests move by hand. The
// recording owner turns each delegate call into a short line of text, so a test can compare a
// whole sequence, order included, with one vector. choose() hands the panel an entry as the list
// would and lets the second ruler's animation run out; the small helpers then read the rulers'
// choice and the layout. The event list is emptied once a panel is set up, so it holds just what
// the test itself caused.
struct Owner : FilterListMainDelegate {
    std::vector<std::string> events;
    void didSelectFilm(const FilterEntry& entry) override {
        // An entry without a name is recorded as "film -", which keeps it apart from one whose
        // name is an empty string.
        events.push_back("film " + entry.text("name").value_or("-"));
    }
    void didFiltersReset() override { events.push_back("reset"); }
    void didSelectFilterValue1(float v) override { events.push_back("value1 " + text(v)); }
    void didSelectFilterValue2(float v) override { events.push_back("value2 " + text(v)); }
    void didSelectFilterTab(int tab) override { events.push_back("tab " + std::to_string(tab)); }
    static std::string text(float v) {
        char buffer[32];
        // %g keeps six significant digits and drops trailing zeros, so the float nearest 3.2 reads
        // "3.2" and 1.0 reads "1"; the expected events are written in that form.
        std::snprintf(buffer, sizeof buffer, "%g", v);
        return buffer;
    }
};

std::string imageName(const ui::Button* button) {
    auto image = button ? button->image(ui::ControlStates::normal) : std::nullopt;
    return image ? image->name() : "";
}

// The entry under the ruler's choice; NaN without one.
float chosen(const RulerList& ruler) {
    // A negative row means no choice. The NaN returned then equals nothing, itself included, so a
    // float comparison with the result fails instead of passing by chance.
    const int row = ruler.filterListSelected;
    if (row < 0 || row >= static_cast<int>(ruler.valuesArray.size())) return std::nanf("");
    return ruler.valuesArray[static_cast<std::size_t>(row)];
}

class LookPanel : public uitest::WindowTest {
protected:
    void SetUp() override {
        uitest::WindowTest::SetUp();
        makePanel();
    }
    // Takes the old panel out of the window before building the next, so a test that loops over
    // cases starts each one with no choice, format or layout left from the case before.
    void makePanel() {
        if (panel) panel->removeFromSuperview();
        panel = ui::make<FilterListMain>(ui::Rect{0, 0, 400, FilterListMain::panelHeight});
        window->addSubview(panel);
        window->layoutIfNeeded();
        // The rulers' deferred set-up and their start-up guard.
        clock.advance(2.1);
        // The owner is attached after the clock has run the set-up, and the list is cleared after
        // that; events from an earlier panel or from start-up would otherwise stand in front of
        // the test's own.
        panel->delegate = &owner;
        owner.events.clear();
    }
    FilterListMain& p() { return *panel; }
    // Every effect chosen without a code shares 95, so the different rulers the tests expect can
    // come only from the name and the kind. The clock then moves by the animation's length, so the
    // layout is read in its final state.
    void choose(const char* name, FilterType kind, std::int64_t code = 95) {
        p().didSelectFilter(FilterEntry(code, name, ""), kind);
        clock.advance(FilterListMain::secondRulerAnimation);
    }
    // Shown means four values together: the ruler's container replaces the tabs, and the two
    // placements trade priorities, the 750 one winning over the 250 one.
    bool secondShown() {
        return p().seconderyRulerContainer->alpha() == 1 && p().stackViewContainer->alpha() == 0 &&
               p().centerViewLeading->priority() == 250 && p().centerViewCenter->priority() == 750;
    }
    // Spelled out instead of negating secondShown(), because a half-made change, such as swapped
    // alphas with the old priorities, must fail both checks.
    bool secondHidden() {
        return p().seconderyRulerContainer->alpha() == 0 && p().stackViewContainer->alpha() == 1 &&
               p().centerViewLeading->priority() == 750 && p().centerViewCenter->priority() == 250;
    }

    Owner owner;
    std::shared_ptr<FilterListMain> panel;
};

TEST_F(LookPanel, TheNibBindsEveryOutletAndTheSetUpWiresTheListAndRulers) {
    EXPECT_TRUE(p().unboundOutlets().empty());
    ASSERT_TRUE(p().view);
    // The panel serves its children through a different base class for each, and a base can sit at
    // another address than the whole object; the cast picks the base that the child's delegate
    // refers to.
    EXPECT_EQ(p().filterList->selectDelegate.get(), static_cast<FilterListDelegate*>(panel.get()));
    EXPECT_EQ(p().filterList->parent.get(), panel.get());
    EXPECT_EQ(p().seconderyRuler->selectDelegate.get(), static_cast<ManualFocusDelegate*>(panel.get()));
    EXPECT_EQ(p().filterRuler->selectDelegate.get(), static_cast<ExposurePanelListDelegate*>(panel.get()));
    EXPECT_EQ(p().filterRuler->parent.get(), panel.get());
    EXPECT_EQ(p().filterRuler->alpha(), 0) << "transparent until a look configures it";
    EXPECT_EQ(p().isFilterMenuOpen, isFilterMenuOpen::no);
    EXPECT_TRUE(secondHidden());
    // The rows lie inside the panel's 185 points: the list, the tabs, the ruler.
    const ui::Rect ruler = p().filterRuler->convertRect(p().filterRuler->bounds(), panel.get());
    // Both rectangles are converted to the panel's coordinates, so they can be compared with each
    // other and with the panel's constants.
    const ui::Rect tabs = p().stackViewContainer->convertRect(p().stackViewContainer->bounds(), panel.get());
    EXPECT_GE(tabs.minY(), FilterListMain::filterListTop + FilterListMain::filterListHeight);
    EXPECT_GE(ruler.minY(), tabs.maxY());
    EXPECT_LE(ruler.maxY(), FilterListMain::panelHeight);
    EXPECT_NEAR(tabs.midX(), 200, 0.5);
}

// The effects' rules, first match wins; fresh panel state per case.
TEST_F(LookPanel, EachEffectSetsUpTheRulersByTheFirstMatchingRule) {
    // A row whose primaryValue is NaN describes a ruler that stays unconfigured; its maximum and
    // null format are fillers that the loop does not read.
    struct Case {
        const char* name;
        bool primaryHidden;
        float primaryValue;  // NaN: not configured
        float primaryMax;
        const char* format;
        bool second;
        float secondValue;
    };
    // NaN marks "not configured" because 0 is a real start value: Beauty begins there.
    const float none = std::nanf("");
    // Some names fit more than one rule and pin their order. "Toon Beauty" gets Beauty's 0 to 5
    // without a second ruler, not Toon's 0.2 and 10, and "PolarPixellate" starts at 0.02, not at
    // Pixellate's 0.001.
    const Case cases[] = {
        {"Beauty", false, 0, 5, "%.3f", false, none},
        {"Toon", false, 0.2f, 1, "%.3f", true, 10},
        {"Toon Beauty", false, 0, 5, "%.3f", false, none},
        {"Pixellate", false, 0.001f, 1, "%.3f", false, none},
        {"PolarPixellate", false, 0.02f, 1, "%.2f", false, none},
        {"Monochrome", false, 1, 1, "%.3f", false, none},
        {"Posterize", false, 10, 20, "%.3f", false, none},
        {"MotionBlur", false, 10, 30, "%.3f", true, 90},
        {"ColorInversion", true, none, 0, nullptr, false, none},
        {"Swirl", false, 1, 10, "%.3f", true, 0.5f},
        {"GaussianBlur", false, 33, 50, "%.3f", false, none},
        {"BoxBlur", true, none, 0, nullptr, false, none},
        {"PolkaDot", false, 0.02f, 1, "%.3f", true, 0.9f},
        {"Halftone", false, 0.002f, 1, "%.2f", false, none},
        {"Crosshatch", false, 0.03f, 1, "%.3f", true, 0.1f},
        {"BilateralBlur", false, 4, 10, "%.3f", true, 4},
        {"Sepia", false, 1.3f, 10, "%.3f", false, none},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Without a new panel, the format stored by one case would round the next one's entries:
        // Pixellate chosen straight after Halftone starts at 0.01 instead of 0.001.
        makePanel();
        choose(c.name, FilterType::fxfilter);
        EXPECT_EQ(owner.events.front(), std::string("film ") + c.name) << "the owner hears first";
        auto& primary = *p().filterRuler;
        EXPECT_EQ(primary.isHidden(), c.primaryHidden);
        // isnan is needed here, since comparing with the NaN marker by == is false even for NaN.
        if (std::isnan(c.primaryValue)) {
            EXPECT_EQ(primary.alpha(), 0) << "hidden and not configured";
        } else {
            EXPECT_EQ(primary.alpha(), 1);
            EXPECT_FLOAT_EQ(chosen(primary), c.primaryValue);
            EXPECT_FLOAT_EQ(primary.pcMaxValue, c.primaryMax);
            EXPECT_EQ(primary.floarFormat, c.format);
        }
        if (c.second) {
            EXPECT_TRUE(secondShown());
            EXPECT_FLOAT_EQ(chosen(*p().seconderyRuler), c.secondValue);
        } else {
            EXPECT_TRUE(secondHidden());
        }
    }
}

// One panel takes all three choices in turn, so the second one also proves that a ruler hidden by
// the purple stock comes back.
TEST_F(LookPanel, FilmStocksAndTitlesSetTheStrengthAndAPurpleStockHidesIt) {
    choose("Lomochrome Purple", FilterType::analog, 9);
    EXPECT_TRUE(p().filterRuler->isHidden());
    EXPECT_FLOAT_EQ(chosen(*p().filterRuler), 3.2f) << "configured all the same";
    choose("Kodak Portra 400", FilterType::analog, 2);
    EXPECT_FALSE(p().filterRuler->isHidden());
    EXPECT_FLOAT_EQ(chosen(*p().filterRuler), 1.3f);
    EXPECT_FLOAT_EQ(p().filterRuler->pcMaxValue, 10);
    choose("Moonlight", FilterType::dovizaza, 20);
    EXPECT_FLOAT_EQ(chosen(*p().filterRuler), 1);
    // Each configuration centres the ruler, and the ruler reports what its
    // scroll brings under its centre: the owner hears the start value.
    EXPECT_EQ(owner.events, (std::vector<std::string>{"film Lomochrome Purple", "value1 3.2", "film Kodak Portra 400",
                                                      "value1 1.3", "film Moonlight", "value1 1"}));
}

// A rebuild rounds its entries with the format left by the previous configuration and stores its
// own format afterwards. Halftone leaves "%.2f", so Pixellate's entries run 0.00, 0.01 and so on,
// and its start value 0.001 lands on 0.01.
TEST_F(LookPanel, TheStoredFormatRoundsTheNextRebuild) {
    choose("Halftone", FilterType::fxfilter);
    EXPECT_EQ(p().filterRuler->floarFormat, "%.2f");
    choose("Pixellate", FilterType::fxfilter);
    // Rounded to two decimals, 0.001 is no entry: the first larger one wins.
    EXPECT_FLOAT_EQ(chosen(*p().filterRuler), 0.01f);
    EXPECT_EQ(p().filterRuler->floarFormat, "%.3f");
    // The same look again: the stored format is now "%.3f", so 0.001 survives the rounding and is
    // found.
    choose("Pixellate", FilterType::fxfilter);
    EXPECT_FLOAT_EQ(chosen(*p().filterRuler), 0.001f);
}

TEST_F(LookPanel, AValueAboveEveryEntrySelectsNothingButStoresTheFormat) {
    choose("Toon", FilterType::fxfilter);
    auto& ruler = *p().filterRuler;
    // Offset and row are noted before the call, because the rule under test is that neither moves
    // when no entry reaches the wanted value.
    const ui::Point before = ruler.contentOffset();
    const int row = ruler.filterListSelected;
    owner.events.clear();
    // Toon's own range, with a value past its end.
    p().configureValueRuler("%.1f", 0, 1, 0.01f, 5);
    EXPECT_EQ(ruler.filterListSelected, row);
    EXPECT_EQ(ruler.contentOffset(), before);
    EXPECT_TRUE(owner.events.empty());
    EXPECT_EQ(ruler.floarFormat, "%.1f");
    // The entries are still rebuilt, and they end at the range's maximum of 1, well short of the 5
    // asked for.
    EXPECT_FLOAT_EQ(ruler.valuesArray.back(), 1);
}

TEST_F(LookPanel, TabsShowTheirImagesResetTheChoiceAndTellTheOwner) {
    struct Case {
        // A pointer to member lets the three button actions run through one loop.
        void (FilterListMain::*action)(ui::Object*);
        FilterType kind;
        const char *dovizaza, *filters, *film;
        // The number reported to the owner counts film stocks 0, effects 1, film titles 2. It is
        // not the FilterType's own value, which is 0 for dovizaza.
        int tab;
    };
    const Case cases[] = {
        {&FilterListMain::dovizazaButtonAction, FilterType::dovizaza, "dovizazaModeOn", "filtersModeOff", "filmModeOff", 2},
        {&FilterListMain::filtersButtonAction, FilterType::fxfilter, "dovizazaModeOff", "filtersModeON", "filmModeOff", 1},
        {&FilterListMain::analogButtonAction, FilterType::analog, "dovizazaModeOff", "filtersModeOff", "filmModeOn", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tab);
        // A choice is planted directly, without a tap, so that the -1 expected below shows a real
        // reset in each case.
        p().filterList->filterListSelected = 3;
        owner.events.clear();
        (p().*c.action)(nullptr);
        EXPECT_EQ(p().filterList->filterTypes, c.kind);
        EXPECT_EQ(p().filterList->filterListSelected, -1);
        EXPECT_EQ(imageName(p().doviZazaButton.get()), c.dovizaza);
        EXPECT_EQ(imageName(p().filterButton.get()), c.filters);
        EXPECT_EQ(imageName(p().analogButton.get()), c.film);
        // The whole vector is compared: one reset, then one tab report, in that order and nothing
        // more.
        EXPECT_EQ(owner.events, (std::vector<std::string>{"reset", "tab " + std::to_string(c.tab)}));
    }
    // The tab buttons are wired in the nib.
    owner.events.clear();
    // Goes through the button instead of calling the action, so a missing connection in the nib
    // would show here.
    p().filterButton->sendActions(ui::ControlEvent::touchUpInside);
    EXPECT_EQ(owner.events.back(), "tab 1");
}

TEST_F(LookPanel, ASecondRulerOutlivesATabChangeButNotTheAnalogTab) {
    choose("Toon", FilterType::fxfilter);
    ASSERT_TRUE(secondShown());
    p().dovizazaButtonAction(nullptr);
    // Time passes before the check, so a hide started by the tab change would have finished and
    // been noticed.
    clock.advance(FilterListMain::secondRulerAnimation);
    EXPECT_TRUE(secondShown());

    owner.events.clear();
    // Emptied so that the log checked below can hold only what selectAnalogTab animates.
    ui::clearAnimationLog();
    bool finished = false;
    // The callback has to run inside the call itself: finished is a local, read on the next line
    // without moving the clock.
    p().selectAnalogTab([&finished](bool done) { finished = done; });
    EXPECT_TRUE(finished);
    EXPECT_EQ(p().seconderyRulerContainer->alpha(), 0);
    EXPECT_EQ(p().stackViewContainer->alpha(), 1);
    EXPECT_TRUE(ui::animationLog().empty()) << "at once";
    // The alphas are swapped while the priorities keep the shown layout, so neither secondShown()
    // nor secondHidden() holds here and the values are checked one by one.
    EXPECT_EQ(p().centerViewCenter->priority(), 750) << "placements untouched";
    EXPECT_EQ(p().filterList->filterTypes, FilterType::analog);
    EXPECT_EQ(imageName(p().analogButton.get()), "filmModeOn");
    // Tapping the analog button would add "tab 0"; this call switches the list and reports only
    // the reset.
    EXPECT_EQ(owner.events, std::vector<std::string>{"reset"}) << "no tab report";
    // A look of the effects tab hides the second ruler over a second.
    choose("Toon", FilterType::fxfilter);
    choose("Sepia", FilterType::fxfilter);
    EXPECT_TRUE(secondHidden());
    bool animated = false;
    // A view's alpha is animated as its layer's opacity, so the one-second change is looked up
    // under that key.
    for (const auto& record : ui::animationLog())
        animated |= record.duration == 1.0 && record.changed(p().seconderyRulerContainer->layer(), "opacity");
    EXPECT_TRUE(animated);
}

TEST_F(LookPanel, RulerValuesReachTheOwnerWhenTheRulersComeToRest) {
    choose("Toon", FilterType::fxfilter);
    auto& primary = *p().filterRuler;
    auto& second = *p().seconderyRuler;
    // Dragged, then coming to rest: the value under the centre each time.
    owner.events.clear();
    // The row is moved without animation and the end of the scroll is then announced by hand, as
    // the scroll view would do after a drag.
    primary.centreRow(5, false);
    primary.scrollViewDidEndDecelerating(primary);
    // The expected text is built from the ruler's own entry, so the test does not depend on the
    // step between values.
    EXPECT_EQ(owner.events.back(), "value1 " + Owner::text(primary.valuesArray[5]));
    owner.events.clear();
    second.centreRow(30, false);
    second.scrollViewDidEndDecelerating(second);
    EXPECT_EQ(owner.events.back(), "value2 " + Owner::text(second.valuesArray[30]));
    // rfind with position 0 is a starts-with test: nothing from the second ruler may arrive as a
    // value1 report.
    for (const auto& event : owner.events) EXPECT_EQ(event.rfind("value2 ", 0), 0u) << event;
}

TEST_F(LookPanel, WithoutAnOwnerThePanelStillSetsItselfUp) {
    // The owner object stays alive but detached, so its empty list at the end shows that nothing
    // reached it.
    panel->delegate = nullptr;
    foundation::ConsoleCapture console;
    choose("Toon", FilterType::fxfilter);
    EXPECT_TRUE(secondShown());
    EXPECT_FLOAT_EQ(chosen(*p().filterRuler), 0.2f);
    p().filtersButtonAction(nullptr);
    EXPECT_EQ(p().filterList->filterTypes, FilterType::fxfilter);
    p().openCloseButtonAction(nullptr);
    EXPECT_EQ(p().isFilterMenuOpen, isFilterMenuOpen::yes);
    EXPECT_FALSE(console.contains("isFilterMenuOpen ")) << "logged only with an owner";
    EXPECT_TRUE(owner.events.empty());

    panel->delegate = &owner;
    // The same action closes the menu it opened before; the state flips on each call, with or
    // without an owner.
    p().openCloseButtonAction(nullptr);
    EXPECT_EQ(p().isFilterMenuOpen, isFilterMenuOpen::no);
    EXPECT_TRUE(console.contains("isFilterMenuOpen "));
}

TEST_F(LookPanel, AnEntryWithoutANameReachesTheOwnerButConfiguresNoRuler) {
    choose("Toon", FilterType::fxfilter);
    // Hidden by hand, so that the un-hiding by the next choice can be seen.
    p().filterRuler->setHidden(true);
    const float before = chosen(*p().filterRuler);
    owner.events.clear();
    p().didSelectFilter(FilterEntry::empty(), FilterType::fxfilter);
    clock.advance(FilterListMain::secondRulerAnimation);
    EXPECT_EQ(owner.events, std::vector<std::string>{"film -"});
    EXPECT_FALSE(p().filterRuler->isHidden()) << "un-hidden before the name is read";
    EXPECT_FLOAT_EQ(chosen(*p().filterRuler), before);
    // Toon had brought up the second ruler; a nameless entry still puts it away, although the
    // first ruler keeps its value.
    EXPECT_TRUE(secondHidden());
}

TEST_F(LookPanel, LandscapeTurnsTheTabsAndTellsTheListAndRulers) {
    p().setLandscape(true);
    // The turn is checked without moving the clock, so the buttons must hold their new transform
    // as soon as setLandscape returns.
    for (auto* button : {p().analogButton.get(), p().filterButton.get(), p().doviZazaButton.get()})
        EXPECT_EQ(button->transform(), ui::AffineTransform::rotation(std::numbers::pi / 2));
    EXPECT_TRUE(p().filterList->isLandscape);
    EXPECT_TRUE(p().filterRuler->isLandscape);
    EXPECT_TRUE(p().seconderyRuler->isLandscape);
    p().setLandscape(false);
    EXPECT_EQ(p().analogButton->transform(), ui::AffineTransform::identity());
    EXPECT_FALSE(p().seconderyRuler->isLandscape);
}

}  // namespace

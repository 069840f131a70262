/*
 * Drives horizontal tile bars through simulated drags and checks which tile gets marked, where the
 * bar comes to rest and what its delegate hears. The fixture builds a bar from a registered nib
 * into a test window, and one recorder turns delegate calls into strings, so values and call order
 * are compared together. A scroll has two stages: the release starts a deceleration, and advancing
 * the test clock brings it to rest, where the choice is made. The moment a delegate is attached
 * matters, because a report made earlier is lost.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pickers/timer_bars.h"
#include "platform/ui/nib.h"
#include "tests/platform/ui/ui_fixture.h"

namespace {

using namespace quorin;

// Float values are cut to whole numbers, so 60.0 is stored as "timer 60". The prefixes keep the
// three kinds of report apart within one ordered list.
struct SelectionBarChoices : ShutterTimerDelegate, TimeLapseIntervalDelegate, NDsecondsListDelegate {
    std::vector<std::string> events;
    void didSelectTimerValue(float v) override { events.push_back("timer " + std::to_string(static_cast<int>(v))); }
    void didSelectTimeLapseInterval(int v) override { events.push_back("interval " + std::to_string(v)); }
    void didSelectNDSecondsValue(float v) override { events.push_back("nd " + std::to_string(static_cast<int>(v))); }
};

class Bars : public uitest::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        // Nibs are looked up by name, so registration has to come before the first load.
        registerPickerNibs();
        choices = std::make_shared<SelectionBarChoices>();
    }
    // The nib name and T must match: the cast leaves a null pointer if the top-level view has
    // another type, and at(0) throws if the nib has none. The owner object lives just for this
    // call, while the returned pointer keeps the bar alive.
    template <class T>
    std::shared_ptr<T> load(const char* name) {
        ui::Object owner;
        auto bar = std::dynamic_pointer_cast<T>(ui::NibRegistry::shared().instantiate(name, owner)->topLevelViews.at(0));
        window->addSubview(bar);
        return bar;
    }
    // The release hands over a velocity, and the five seconds on the test clock let the
    // deceleration run out. Without that advance the bar would still be moving when the test reads
    // its selection.
    void fling(ui::ScrollView& s, double distance, double velocity) {
        s.beginDragging();
        s.dragBy({distance, 0});
        s.endDragging({velocity, 0});
        clock.advance(5);
    }
    // Asks the bar for a cell directly, so the text and picture reflect the selection at the time
    // of the call. The static vector owns the cells, which keeps the returned references valid
    // after the function returns.
    static SelectionBarCell& tile(SelectionBarList& bar, int row) {
        static std::vector<std::shared_ptr<ui::CollectionViewCell>> kept;
        kept.push_back(bar.cellForItemAt(bar, {0, row}));
        return static_cast<SelectionBarCell&>(*kept.back());
    }

    std::shared_ptr<SelectionBarChoices> choices;
};

TEST_F(Bars, EachBarChoosesTheRestingTileAtTheEndOfADeceleration) {
    auto timer = load<ShutterTimerSelectorList>("ShutterTimerSelectorList");
    auto nd = load<NDsecondsList>("NDsecondsList");
    timer->selectDelegate = choices;
    nd->selectDelegate = choices;
    timer->setUpList();
    nd->setUpList();
    EXPECT_EQ(timer->filterListSelected, 0);
    EXPECT_EQ(nd->filterListSelected, 0);
    // Resting offsets: 50r + 5 for the 45-point timer tiles, 40r for the ND tiles.
    fling(*timer, 50 * 6 + 12, 400);
    // The stopping row depends on the velocity, so it is read back instead of being fixed. The
    // drag alone covers 312 points, about six 50-point steps, and the velocity must carry the bar
    // beyond row 6.
    int rest = timer->filterListSelected;
    EXPECT_GT(rest, 6);
    EXPECT_EQ(timer->contentOffset().x, 50.0 * rest + 5);
    fling(*nd, 40 * 9 + 10, 300);
    int ndRest = nd->filterListSelected;
    EXPECT_EQ(nd->contentOffset().x, 40.0 * ndRest);
    // Values start at 1 while rows start at 0, so row 7 reports "timer 8". Comparing the whole
    // list also shows that no tile passed on the way was reported.
    EXPECT_EQ(choices->events, (std::vector<std::string>{"timer " + std::to_string(rest + 1), "nd " + std::to_string(ndRest + 1)}));
    // Tile texts and pictures follow the selection.
    EXPECT_EQ(tile(*timer, 2).cellLabel->text(), "3S");
    EXPECT_EQ(tile(*nd, 99).cellLabel->text(), "100");
    EXPECT_EQ(tile(*timer, rest).cellBg->image()->name(), "selectionButtonSelected");
    EXPECT_EQ(tile(*timer, 0).cellBg->image()->name(), "selectionButton");
}

TEST_F(Bars, ATapAReleaseWithoutVelocityAndARestOverAGapChooseNothing) {
    auto timer = load<ShutterTimerSelectorList>("ShutterTimerSelectorList");
    timer->setUpList();
    // Without a delegate the mark still moves.
    fling(*timer, 123, 300);
    int chosen = timer->filterListSelected;
    EXPECT_GT(chosen, 0);
    timer->selectDelegate = choices;
    timer->beginDragging();
    timer->dragBy({60, 0});
    // With zero velocity there is no deceleration, and so no end of one to trigger a choice. The
    // 60 points are more than one 50-point step, so a choice here would have been visible.
    timer->endDragging({0, 0});
    clock.advance(5);
    timer->didSelectItemAt(*timer, {0, 3});
    // The centre line in the 5-point gap after a tile.
    timer->setContentOffset({50.0 * 4 + 5 + 25, 0});
    // Row 4 rests at 205. Another 25 points put the centre line beyond the tile's half width of
    // 22.5 and into the middle of the gap, where no row is found. Ending a deceleration there must
    // keep the earlier choice.
    EXPECT_FALSE(timer->rowUnderCentre().has_value());
    timer->scrollViewDidEndDecelerating(*timer);
    EXPECT_EQ(timer->filterListSelected, chosen);
    EXPECT_TRUE(choices->events.empty());
}

TEST_F(Bars, ProgrammaticSelectionAndTheIntervalBarsStart) {
    auto timer = load<ShutterTimerSelectorList>("ShutterTimerSelectorList");
    timer->selectDelegate = choices;
    timer->setUpList();
    // The first argument decides whether the delegate is told. With false, the value 60 marks row
    // 59 and scrolls to 2955 silently.
    timer->selectValue(false, 60);
    clock.advance(1);
    EXPECT_EQ(timer->filterListSelected, 59);
    EXPECT_EQ(timer->contentOffset().x, 50.0 * 59 + 5);
    EXPECT_EQ(tile(*timer, 59).cellLabel->text(), "60S");
    EXPECT_TRUE(choices->events.empty());
    // 2.5 matches no tile and is ignored. 60 is already selected but is reported again, which
    // leaves exactly one event.
    timer->selectValue(true, 2.5f);
    timer->selectValue(true, 60);
    EXPECT_EQ(choices->events, (std::vector<std::string>{"timer 60"}));

    auto early = load<TimeLapseInterval>("TimeLapseInterval");
    early->selectDelegate = choices;
    early->setUpList();
    auto late = load<TimeLapseInterval>("TimeLapseInterval");
    // Setting up picks row 2 by itself and reports it at once. This bar has no delegate yet, so
    // its report is lost, while the bar set up with a delegate adds "interval 5".
    late->setUpList();
    late->selectDelegate = choices;
    EXPECT_EQ(early->timeArray.size(), 35u);
    EXPECT_EQ(late->filterListSelected, 2);
    EXPECT_EQ(choices->events.back(), "interval 5");
    EXPECT_EQ(choices->events.size(), 2u);
    // Here the value comes first and the report flag second, the reverse of the timer bar. 4 is
    // not among the intervals, so row 2 stays selected; 160 is the last of the 35, at row 34.
    late->selectValue(4, true);
    EXPECT_EQ(late->filterListSelected, 2);
    late->selectValue(160, true);
    EXPECT_EQ(late->filterListSelected, 34);
    EXPECT_EQ(choices->events.back(), "interval 160");
}

TEST_F(Bars, LandscapeTurnsOnlyTheLabels) {
    auto nd = load<NDsecondsList>("NDsecondsList");
    nd->setUpList();
    nd->isLandscape = true;
    auto& t = tile(*nd, 4);
    // The expected angle is pi / 2 in radians, a quarter turn.
    EXPECT_NEAR(t.cellLabel->transform().rotationAngle(), 1.5707963, 1e-6);
    EXPECT_NEAR(t.cellBg->transform().rotationAngle(), 0, 1e-9);
}

// The host is whole as soon as it exists, made in code or by a nib's builder
// (as the camera screen's and the self-timer page's nibs make theirs).
TEST_F(Bars, TheHostViewWrapsItsBarOnCreationAndForwardsChoices) {
    ui::NibRegistry::shared().registerNib("TimerHostPanel", [](ui::Object&) {
        auto root = ui::make<ui::View>(ui::Rect{0, 0, 375, 200});
        root->addSubview(ui::make<ShutterTimerSelector>(ui::Rect{0, 100, 375, 55}));
        return ui::NibContents{{root}};
    });
    ui::Object owner;
    auto panel = ui::NibRegistry::shared().instantiate("TimerHostPanel", owner)->topLevelViews.at(0);
    struct Case {
        const char* made;
        std::shared_ptr<ShutterTimerSelector> host;
    } cases[] = {
        {"from a frame", ui::make<ShutterTimerSelector>(ui::Rect{0, 300, 375, 55})},
        {"by a nib", std::dynamic_pointer_cast<ShutterTimerSelector>(panel->subviews().at(0))},
    };
    window->addSubview(panel);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.made);
        ASSERT_TRUE(c.host);
        auto& host = *c.host;
        // The nib's host already sits in the panel, so just the one made from a frame still needs
        // a parent.
        if (!host.superview()) window->addSubview(c.host);
        ASSERT_TRUE(host.view);
        EXPECT_EQ(host.view->superview(), &host);
        EXPECT_EQ(host.view->frame(), host.bounds());
        EXPECT_EQ(host.backgroundColor(), ui::Color::clear());
        ASSERT_TRUE(host.selectionList);
        auto& bar = *host.selectionList;
        EXPECT_EQ(bar.parent.get(), &host);
        EXPECT_EQ(bar.selectDelegate.get(), &host);
        EXPECT_EQ(bar.filterListSelected, 0);  // set up: the first tile under the centre
        EXPECT_EQ(tile(bar, 2).cellLabel->text(), "3S");

        fling(bar, 130, 300);  // no delegate: swallowed, but shown
        EXPECT_GT(bar.filterListSelected, 0);
        // The recorder is shared by both cases, so it is emptied before the host gets its
        // delegate. The value then travels from the bar to the host, which is the bar's delegate,
        // and from there to the recorder.
        choices->events.clear();
        host.delegate = choices;
        bar.selectValue(true, 3);
        EXPECT_EQ(choices->events, (std::vector<std::string>{"timer 3"}));
    }
}

TEST(BarMaking, MadeInCodeStopsTheProgram) {
    // The statement runs in a child process, so the abort does not end the test run. The message
    // is matched as a regular expression, hence the escaped parentheses.
    EXPECT_DEATH(NDsecondsList({0, 0, 300, 55}, std::make_shared<PaggedFlowLayoutTimer>()),
                 "init\\(frame:collectionViewLayout:\\) has not been implemented");
}

}  // namespace

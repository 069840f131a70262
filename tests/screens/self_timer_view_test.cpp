// The self-timer page: opened from the settings list's first row, it shows
// the stored type, delay and torch blink, saves each change at once, and
// its back button returns to the settings list.
#include <gtest/gtest.h>

#include "app/core/localization_tool.h"
#include "app/core/main_settings.h"
#include "screens/self_timer_view.h"
#include "screens/settings_view.h"
#include "tests/screens/screen_fixture.h"

namespace {

namespace S = quorin::MainSettings;
using quorin::SelfTimerView;

class SelfTimerPage : public testscreens::ScreenTest {
protected:
    // The page shows what the settings record holds, so a test that needs certain values stores
    // them before it calls this.
    std::shared_ptr<SelfTimerView> open() {
        auto page = std::make_shared<SelfTimerView>();
        push(page);
        return page;
    }
    // Reads the loaded table, English after SetUp, so the expectations follow the table instead of
    // fixed words.
    static std::string text(const char* key) { return quorin::LocalizationTool::shared().lookupLocalizedString(key); }
    // The chosen row of the bar, or -1 for none. Rows count from 0 and delays from 1, so a delay
    // of 12 is row 11.
    static int selected(SelfTimerView& page) { return page.shutterTimerSelector->selectionList->filterListSelected; }
};

TEST_F(SelfTimerPage, TheSettingsListsFirstRowOpensItAndBackKeepsTheList) {
    auto menu = std::make_shared<quorin::SettingsView>();
    push(menu);
    // Section 0, row 0. The menu makes and pushes the page itself, so the test has to fetch it
    // from the navigation controller.
    menu->openRow({0, 0});
    clock.advance(1);
    auto* page = dynamic_cast<SelfTimerView*>(nav->topViewController());
    ASSERT_TRUE(page);
    tap(*page->view().subviews().at(0));  // the back button
    EXPECT_EQ(nav->topViewController(), menu.get());
    // The plain root and the menu are left.
    EXPECT_EQ(nav->viewControllers().size(), 2u);

    // In a presented list, back pops the page and leaves the list shown.
    auto list = std::make_shared<quorin::SettingsView>();
    auto presented = std::make_shared<ui::NavigationController>(list);
    // Two navigation controllers are now at work. Back has to act on the one that holds the page:
    // acting on the outer one would take the whole list away.
    nav->present(presented, false);
    clock.advance(1);
    auto timer = std::make_shared<SelfTimerView>();
    presented->pushViewController(timer, false);
    clock.advance(1);
    timer->backButtonAction();
    clock.advance(1);
    EXPECT_EQ(presented->topViewController(), list.get());
    EXPECT_EQ(nav->presentedViewController(), presented.get());
}

TEST_F(SelfTimerPage, ItShowsTheStoredTypeDelayAndBlinkWithItsTexts) {
    // The row is the delay less one: 12 gives row 11 and 60 gives row 59. A delay of 0 lies before
    // the first tile and 2.5 between two tiles, so both give -1.
    struct Case {
        int id;
        float delay;
        bool led;
        int selectedRow;
    } cases[] = {{1, 12, true, 11}, {0, 0, false, -1}, {0, 60, false, 59}, {1, 2.5f, true, -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.delay);
        S::defaultSettings.selectedSelfTimerId = c.id;
        S::defaultSettings.selectedSelfTimerValue = c.delay;
        S::defaultSettings.isLedBlinkIsOn = c.led;
        auto page = open();
        // The card of the chosen type is opaque and the other is dimmed to 0.3; id 0 stands for
        // timerCont and id 1 for timerContinuousCont.
        EXPECT_NEAR(page->timerCont->alpha(), c.id == 0 ? 1.0 : 0.3, 1e-6);
        EXPECT_NEAR(page->timerContinuousCont->alpha(), c.id == 0 ? 0.3 : 1.0, 1e-6);
        EXPECT_EQ(page->ledSwitch->isOn(), c.led);
        EXPECT_EQ(selected(*page), c.selectedRow) << "a delay the bar lacks selects nothing";
        EXPECT_EQ(page->shutterTimerSelector->delegate.get(), static_cast<quorin::ShutterTimerDelegate*>(page.get()));
        nav->popViewController(false);
        clock.advance(1);
    }
    // 2.5 comes from the last case and has no tile, so a page that reported its bar on opening
    // would have replaced it.
    EXPECT_EQ(quorin::MainSettings::defaultSettings.selectedSelfTimerValue.get(), 2.5f) << "showing reports nothing";
    auto page = open();
    const std::pair<ui::Label*, const char*> texts[] = {
        {page->buttonLabel.get(), "timerTitle"},        {page->buttonLabel2.get(), "continuousButton"},
        {page->buttonLabel3.get(), "isLedBlinkTitle"},  {page->descriptionLabel.get(), "timerTitle"},
        {page->descriptionLabel2.get(), "selfTimerType"}, {page->descriptionLabel3.get(), "blinkMode"},
        {page->titleLabel.get(), "selfTimerButton"},
    };
    for (auto [label, key] : texts) {
        SCOPED_TRACE(key);
        // Checked first, because a missing text could otherwise equal an empty label and pass.
        EXPECT_FALSE(text(key).empty());
        EXPECT_EQ(label->text(), text(key));
    }
}

TEST_F(SelfTimerPage, EachChangeIsSavedAtOnce) {
    auto page = open();
    tap(*page->continuousButton);
    // Reads the saved record back, so a change made in memory alone would fail here.
    EXPECT_EQ(testscreens::storedSettings().selectedSelfTimerId.get(), 1);
    EXPECT_NEAR(page->timerCont->alpha(), 0.3, 1e-6);
    EXPECT_EQ(page->timerContinuousCont->alpha(), 1);
    tap(*page->timerButton);
    EXPECT_EQ(testscreens::storedSettings().selectedSelfTimerId.get(), 0);
    EXPECT_EQ(page->timerCont->alpha(), 1);

    page->ledSwitch->setOn(!page->ledSwitch->isOn());
    // The page is told through the event a user's flip would send, so the test sends it after
    // setting the switch in code.
    page->ledSwitch->sendActions(ui::ControlEvent::valueChanged);
    EXPECT_EQ(testscreens::storedSettings().isLedBlinkIsOn.get(), page->ledSwitch->isOn());

    // Reports a delay and not a row, so 7 is stored as 7.
    page->shutterTimerSelector->didSelectTimerValue(7);
    EXPECT_EQ(testscreens::storedSettings().selectedSelfTimerValue.get(), 7);
}

TEST_F(SelfTimerPage, TheChosenCardIsBrightAndTheDelayRestsUnderTheRedMark) {
    S::defaultSettings.selectedSelfTimerId = 1;
    S::defaultSettings.selectedSelfTimerValue = 10;
    auto page = open();
    clock.advance(1);
    auto picture = screenshot("self-timer-page");
    // Adds up the three channels, 0 to 3, of a point 6 inside the card's lower left corner. At
    // scale 1 window points are pixels of the picture.
    auto brightness = [&](const ui::View& card) {
        ui::Rect r = card.convertRect(card.bounds(), nullptr);
        ui::Color c = picture.colorAt(int(r.minX() + 6), int(r.maxY() - 6));
        return c.red + c.green + c.blue;
    };
    // The cards are drawn at alpha 1 and 0.3, which leaves room for a factor of two between them.
    EXPECT_GT(brightness(*page->timerContinuousCont), 2 * brightness(*page->timerCont));

    auto& bar = *page->shutterTimerSelector->selectionList;
    ui::Rect barFrame = bar.convertRect(bar.bounds(), nullptr);
    // The mark is looked for 6 points above the bar's top edge, at the middle of its width.
    ui::Color mark = picture.colorAt(int(barFrame.midX()), int(barFrame.minY() - 6));
    EXPECT_GT(mark.red, 0.9);
    EXPECT_LT(mark.green, 0.4);
    // The tile under the mark is the stored delay.
    EXPECT_EQ(bar.rowUnderCentre(), std::optional<int>(9));
}

}  // namespace

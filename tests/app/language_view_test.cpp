/*
 * Drives the language screen with simulated touches on a manually advanced clock, and checks both
 * what it shows and what it stores. The fixture builds a window with a navigation stack, `open()`
 * pushes the screen, and a test then swipes, taps or calls `selectLanguage`. The outcome is read
 * from the selected index, the scroll offset, the language code in the live settings, the saved
 * settings and the user defaults. Settings, user defaults and keychain are reached through shared
 * objects, so a case has to set up the values it depends on. Gestures and transitions need the
 * clock advanced before their result is checked.
 */
#include <gtest/gtest.h>

#include "app/core/default_settings.h"
#include "app/core/keychain_wrapper.h"
#include "app/core/list_cell_palette.h"
#include "app/core/localization_tool.h"
#include "app/core/main_settings.h"
#include "app/core/photo_quality_cell.h"
#include "app/language_view.h"
#include "platform/dispatch/clock.h"
#include "platform/foundation/user_defaults.h"
#include "platform/ui/button.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/touch_driver.h"
#include "platform/ui/window.h"
#include "tests/support/temp_folder.h"

namespace {

using quorin::LanguageList;
using quorin::LanguageView;
namespace MainSettings = quorin::MainSettings;

// Row n is centred when the content offset is 155 * n, so row 9 rests at 1395.
constexpr double rowPitch = 155;  // 150-point rows, 5 apart

// The settings page's navigation stack in a 400 x 800 window, English in force.
class LanguageScreen : public ::testing::Test {
protected:
    void SetUp() override {
        MainSettings::defaultSettings = quorin::makeDefaultSettings();
        // The Arabic test leaves its table loaded, so each test has to load English again.
        quorin::LocalizationTool().loadLanguageTable("en");
        // A marker value: a test that finds it unchanged knows the language key was not written.
        defaults().setString(quorin::currentLanguageDefaultsKey, "untouched");
        window = ui::make<ui::Window>(ui::Rect{0, 0, 400, 800});
        nav = std::make_shared<ui::NavigationController>(std::make_shared<ui::ViewController>("SettingsView"));
        window->setRootViewController(nav);
        window->makeKeyAndVisible();
        clock.drain();
    }
    void TearDown() override {
        // Pending work runs before the settings are reset, so it cannot write into the fresh ones.
        clock.drain();
        MainSettings::defaultSettings = quorin::makeDefaultSettings();
    }

    static foundation::UserDefaults& defaults() { return foundation::UserDefaults::standard(); }

    std::shared_ptr<LanguageView> open() {
        auto screen = std::make_shared<LanguageView>();
        nav->pushViewController(screen, true);
        // Lets the animated push finish, so callers see the list at its resting offset.
        clock.advance(1);
        return screen;
    }
    void close() {
        nav->popViewController(false);
        clock.advance(1);
    }
    // The language code the settings store holds, as the next launch reads it.
    std::string storedLanguage() {
        // Only the language code is put back afterwards; the other settings keep what
        // `loadSettings` gave them. Resetting before the load ensures the returned code cannot be
        // left over from memory.
        auto saved = MainSettings::defaultSettings.languageCode.get();
        MainSettings::defaultSettings = quorin::makeDefaultSettings();
        quorin::loadSettings();
        std::string stored = MainSettings::defaultSettings.languageCode;
        MainSettings::defaultSettings.languageCode = saved;
        return stored;
    }
    // A finger that pulls the list to the left on the clock and lets go.
    void swipeLeft(LanguageList& list, int steps, double perStep) {
        ui::TouchDriver fingers(*window);
        ui::Point at = ui::TouchDriver::centreInWindow(list);
        int finger = fingers.down(at);
        for (int i = 1; i <= steps; ++i) {
            // The clock must move between touches, because the release velocity comes from
            // distance over time: 50 points a frame is 3000 points a second. Without this the list
            // would stop where the finger lifts.
            clock.advance(ui::ScrollView::frameInterval);
            fingers.move(finger, {at.x - perStep * i, at.y});
        }
        fingers.up(finger);
        // Leaves time for the glide after the release to come to rest.
        clock.advance(3);
    }
    static int centredRow(LanguageList& list) {
        ui::Point middle{list.contentOffset().x + list.bounds().width() / 2, list.bounds().height() / 2};
        auto row = list.indexPathForItemAt(middle);
        // -1 means that no row lies under the middle, for example in the gap between two rows.
        return row ? row->item : -1;
    }
    // Every visible row green when chosen, red otherwise.
    static void expectMarked(LanguageList& list, int chosen) {
        // With no visible cells the loop below would check nothing and pass.
        ASSERT_FALSE(list.visibleCells().empty());
        for (const auto& cell : list.visibleCells()) {
            auto& row = dynamic_cast<quorin::PhotoQualityCell&>(*cell);
            int item = list.indexPathForCell(row)->item;
            EXPECT_EQ(row.cellBG->backgroundColor(), item == chosen ? quorin::selectedCellColor() : quorin::unselectedCellColor())
                << item;
            // The text is checked against the cell's own index path, so a cell showing another
            // row's language fails even if its colour is right.
            EXPECT_EQ(row.cellLabel->text(), std::optional<std::string>(quorin::languageEntries()[std::size_t(item)].language));
        }
    }

    // Members are destroyed in reverse order, so the navigation stack and window go while the
    // clock and data folder still exist.
    testsupport::FreshDataFolder data;
    dispatch::ManualClock clock;
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<ui::NavigationController> nav;
};

TEST_F(LanguageScreen, OpeningCentresTheLanguageInForceAndChangesNothing) {
    struct Case {
        const char* settings;
        std::optional<std::string> keychain;  // what start-up wrote
        int row;
    };
    const std::vector<Case> cases = {
        {"0", std::nullopt, 0},  // nothing stored yet: English
        {"0", "0", 0},
        {"0", "ja", 6},          // the device language start-up chose
        {"0", "xx", 0},          // a code no row has
        {"pl", "en", 10},        // chosen earlier in this run
    };
    for (const auto& c : cases) {
        MainSettings::defaultSettings.languageCode = c.settings;
        // The keychain takes the value first and the key second, the reverse of
        // `defaults().setString`. An absent entry is a case of its own, so it is removed
        // explicitly.
        if (c.keychain) quorin::KeychainWrapper::shared().setString(*c.keychain, "LanguageCode");
        else quorin::KeychainWrapper::shared().removeValue("LanguageCode");

        auto screen = open();
        LanguageList& list = *screen->languageList;
        // A code in the settings wins over the keychain: "pl" with "en" gives row 10, at offset
        // 1550. With "0" in the settings the keychain decides, so "ja" gives row 6, and an unknown
        // code falls back to row 0.
        EXPECT_EQ(list.filterListSelected, c.row) << c.settings;
        EXPECT_EQ(list.contentOffset(), (ui::Point{rowPitch * c.row, 0})) << c.settings;
        EXPECT_EQ(centredRow(list), c.row);
        expectMarked(list, c.row);
        EXPECT_EQ(MainSettings::defaultSettings.languageCode.get(), c.settings);
        // Opening must not save: neither the settings entry nor the language key may be written by
        // showing the screen.
        EXPECT_FALSE(defaults().contains(quorin::defaultSettingsKey));
        EXPECT_EQ(defaults().string(quorin::currentLanguageDefaultsKey), std::optional<std::string>("untouched"));
        EXPECT_EQ(screen->titleLabel->text(), std::optional<std::string>("Language"));
        EXPECT_EQ(screen->descriptionLabel->text(), std::optional<std::string>(quorin::localizedText("selectLanguageDesc")));
        close();
    }
}

TEST_F(LanguageScreen, SelectingACodeCentresItsRowAndAppliesIt) {
    struct Case {
        const char* code;
        int row;
        const char* applied;
    };
    for (const Case& c : std::vector<Case>{{"0", 0, "en"}, {"xx", 0, "en"}, {"ja", 6, "ja"}, {"ar", 9, "ar"}}) {
        auto screen = open();
        LanguageList& list = *screen->languageList;
        // Selecting in code goes the whole way a swipe does, through to the stored settings. "0"
        // and an unknown code are applied as "en", not stored as given.
        list.selectLanguage(c.code);
        clock.advance(1);
        EXPECT_EQ(list.filterListSelected, c.row) << c.code;
        EXPECT_EQ(list.contentOffset().x, rowPitch * c.row) << c.code;
        EXPECT_EQ(MainSettings::defaultSettings.languageCode.get(), c.applied);
        // Read back through a fresh load, which shows that the choice was saved and not just held
        // in memory.
        EXPECT_EQ(storedLanguage(), c.applied);
        EXPECT_EQ(defaults().string(quorin::currentLanguageDefaultsKey), std::optional<std::string>(c.applied));
        close();
    }
}

TEST_F(LanguageScreen, ScrollingToRestOnArabicLoadsItsTableAndStoresIt) {
    auto screen = open();
    LanguageList& list = *screen->languageList;
    swipeLeft(list, 22, 50);  // 1100 points, then 3000 points a second: heading for 1397
    // The glide ends on a row, not at its projected 1397: the nearest row offset is 9 * 155 =
    // 1395.
    EXPECT_EQ(list.contentOffset(), (ui::Point{rowPitch * 9, 0}));
    EXPECT_EQ(list.filterListSelected, 9);
    expectMarked(list, 9);
    EXPECT_EQ(MainSettings::defaultSettings.languageCode.get(), "ar");
    EXPECT_EQ(storedLanguage(), "ar");
    EXPECT_EQ(quorin::localizedText("languagesTitle"), "اللغة");
    // The layout direction waits for the next launch.
    EXPECT_EQ(ui::View::appearance().semanticContentAttribute, ui::SemanticContentAttribute::unspecified);
    EXPECT_EQ(ui::applicationLayoutDirection(), ui::LayoutDirection::leftToRight);

    // Leaving and coming back shows Arabic again and stores nothing anew.
    close();
    // The keychain now disagrees with the settings, so row 9 on reopening can only come from the
    // choice made in this run.
    quorin::KeychainWrapper::shared().setString("en", "LanguageCode");  // the launch language
    // Removing the saved settings makes any new save visible to the `contains` check below.
    defaults().removeObject(quorin::defaultSettingsKey);
    auto again = open();
    EXPECT_EQ(again->languageList->filterListSelected, 9);
    EXPECT_EQ(again->languageList->contentOffset().x, rowPitch * 9);
    EXPECT_FALSE(defaults().contains(quorin::defaultSettingsKey));
    EXPECT_EQ(quorin::localizedText("languagesTitle"), "اللغة");
}

TEST_F(LanguageScreen, ADragThatStopsWithoutMovingOnChoosesNothing) {
    auto screen = open();
    LanguageList& list = *screen->languageList;
    ui::TouchDriver fingers(*window);
    ui::Point at = ui::TouchDriver::centreInWindow(list);
    fingers.drag(at, {at.x - 300, at.y});  // no time passes: no velocity
    clock.advance(3);
    // The list stays at 300, between row 1 at 155 and row 2 at 310. It neither snaps to a row nor
    // changes the selection, so an offset alone does not count as a choice.
    EXPECT_EQ(list.contentOffset().x, 300);
    EXPECT_EQ(list.filterListSelected, 0);
    EXPECT_EQ(MainSettings::defaultSettings.languageCode.get(), "0");
}

TEST_F(LanguageScreen, ATapChoosesNothing) {
    auto screen = open();
    LanguageList& list = *screen->languageList;
    ui::TouchDriver fingers(*window);
    ui::Point centre = ui::TouchDriver::centreInWindow(list);
    // The taps land one row to the right, on the centred row, and to the left of row 0, where
    // there is no row.
    for (double dx : {rowPitch, 0.0, -rowPitch}) {
        fingers.tap({centre.x + dx, centre.y});
        clock.advance(3);
    }
    EXPECT_EQ(list.filterListSelected, 0);
    EXPECT_EQ(list.contentOffset().x, 0);
    EXPECT_EQ(MainSettings::defaultSettings.languageCode.get(), "0");
    EXPECT_FALSE(defaults().contains(quorin::defaultSettingsKey));
}

TEST_F(LanguageScreen, WithoutAHostTheListOnlyMarksTheRow) {
    auto list = ui::make<LanguageList>(ui::Rect{0, 300, 400, 60});
    window->addSubview(list);
    // No `LanguageView` sets this list up, so the test has to do it, after the list is in the
    // window where touches can reach it.
    list->setUpList();
    clock.advance(1);
    swipeLeft(*list, 10, 50);  // 500, then heading for 797: Italian
    // The swipe heads for 797, and the nearest row offset is 5 * 155 = 775. The row is marked, yet
    // the settings and the loaded table stay as they were: applying a language takes the hosting
    // view.
    EXPECT_EQ(list->filterListSelected, 5);
    expectMarked(*list, 5);
    EXPECT_EQ(MainSettings::defaultSettings.languageCode.get(), "0");
    EXPECT_EQ(quorin::localizedText("languagesTitle"), "Language");
}

TEST_F(LanguageScreen, TheBackButtonLeavesTheScreen) {
    auto screen = open();
    ASSERT_EQ(nav->viewControllers().size(), 2u);
    ui::Button* back = nullptr;
    // Keeps the first button among the view's direct subviews; later ones do not replace it.
    for (const auto& v : screen->view().subviews()) back = back ? back : dynamic_cast<ui::Button*>(v.get());
    ASSERT_TRUE(back);
    ASSERT_TRUE(back->image(ui::ControlStates::normal));
    EXPECT_EQ(back->image(ui::ControlStates::normal)->name(), "backIcon");
    ui::TouchDriver fingers(*window);
    // A fixed window point, not one taken from the button's frame, so moving the button away from
    // it fails the test.
    fingers.tap({34, 72});
    clock.advance(1);
    EXPECT_EQ(nav->viewControllers().size(), 1u);
}

}  // namespace

/*
 * Drives the settings menu through simulated taps, scrolls and a hand-advanced clock, then checks
 * what the screen and the navigation stack show. The fixture pushes a menu onto the stack, and its
 * helpers scroll to a row, tap it, measure it or find a section header. Tests cover the section
 * layout, folding, the screen behind each row, the hand-over of the haptic engine, the
 * multi-camera shortcut, the version text, a language change and the drawn pixels. Properties that
 * the menu reads on opening must be set before the push, and time moves only when a test advances
 * the clock.
 */
#include <gtest/gtest.h>

#include "app/core/audio_haptic.h"
#include "app/core/localization_tool.h"
#include "platform/foundation/console.h"
#include "platform/haptics/simulated_haptics.h"
#include "platform/ui/controller_registry.h"
#include "platform/ui/touch_driver.h"
#include "screens/generic_settings_cells.h"
#include "screens/haptics_and_sounds_view.h"
#include "screens/settings_view.h"
#include "tests/screens/screen_fixture.h"

namespace {

using quorin::GenericSettingsCell;
using quorin::GenericSettingsHeaderCell;
using quorin::SettingsView;

// Pages other folders build, standing in here as plain screens.
void registerOtherFoldersPages() {
    auto& registry = ui::ViewControllerRegistry::shared();
    // The names are string literals, so the pointer captured by each factory stays valid after the
    // loop ends.
    for (const char* name : {"SelfTimerView", "HDRSettingsView", "LanguageView"}) {
        // Set-up runs before each test against the same shared registry, so a name that is already
        // registered is left as it is.
        if (!registry.contains(name))
            registry.registerPlaceholder(name, [name] { return std::make_shared<ui::ViewController>(name); });
    }
}

class SettingsMenu : public testscreens::ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        registerOtherFoldersPages();
    }
    // The multi-camera flag is set before the push, because the push is what brings the menu on
    // screen and lets the flag take effect.
    std::shared_ptr<SettingsView> open(bool multiCam = false) {
        auto menu = std::make_shared<SettingsView>();
        menu->openMultiCam = multiCam;
        push(menu);
        return menu;
    }
    // Scrolls the row into view and taps it, as a finger would.
    void tapRow(SettingsView& menu, ui::IndexPath path) {
        // Cells are looked up after scrolling and a forced layout, so a row far down the list has
        // a cell to tap. A failed assertion here returns from this helper only; the calling test
        // carries on.
        ui::CollectionView& list = *menu.settingsMenu;
        list.scrollToItem(path, ui::ScrollPosition::centeredVertically, false);
        list.layoutIfNeeded();
        auto* cell = list.cellForItem(path);
        ASSERT_TRUE(cell) << path.section << "." << path.item;
        tap(*cell);
    }
    // Asks the layout rather than a cell, so rows outside the visible area can be measured too.
    // Missing attributes give {-1, -1}, which cannot be mistaken for the {0, 0} of a folded row.
    ui::Size rowSize(SettingsView& menu, ui::IndexPath path) {
        auto attributes = menu.settingsMenu->collectionViewLayout().layoutAttributesForItem(path);
        return attributes ? attributes->frame.size : ui::Size{-1, -1};
    }
    // Scrolls to the top first, so the search covers the headers laid out there and the list's
    // offset changes as a side effect. A header is recognised by its button's tag, which holds the
    // section number; hidden ones are passed over. Returns null when no header matches.
    GenericSettingsHeaderCell* header(SettingsView& menu, int section) {
        menu.settingsMenu->setContentOffset({0, 0});
        menu.settingsMenu->layoutIfNeeded();
        for (const auto& view : menu.settingsMenu->subviews())
            if (auto* h = dynamic_cast<GenericSettingsHeaderCell*>(view.get()); h && h->expandButton->tag() == section && !h->isHidden())
                return h;
        return nullptr;
    }
};

TEST_F(SettingsMenu, SeventeenRowsUnderThreeHeaders) {
    auto menu = open();
    ui::CollectionView& list = *menu->settingsMenu;
    ASSERT_EQ(list.numberOfSections(), 3);
    EXPECT_EQ(list.numberOfItemsInSection(0), 4);
    EXPECT_EQ(list.numberOfItemsInSection(1), 4);
    EXPECT_EQ(list.numberOfItemsInSection(2), 9);
    EXPECT_EQ(menu->isExpanded, std::vector<bool>({true, true, true}));
    // Rows are expected to be 10 narrower than the window; a 400 wide window would give rows of
    // 390 by 60.
    double width = window->bounds().width() - 10;
    EXPECT_EQ(rowSize(*menu, {2, 8}), (ui::Size{width, 60}));
    auto* first = header(*menu, 0);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->cellLabel->text(), quorin::LocalizationTool::shared().lookupLocalizedString("photoSettings"));
    EXPECT_EQ(first->bounds().height(), 55);
    EXPECT_EQ(menu->settingsLabel->text(), quorin::LocalizationTool::shared().lookupLocalizedString("settings"));
}

TEST_F(SettingsMenu, OneSectionFoldsAloneAndOpensAgain) {
    // Capturing starts before the menu opens, so the count below covers opening and the first tap
    // together.
    foundation::ConsoleCapture console;
    auto menu = open();
    double width = window->bounds().width() - 10;
    auto* video = header(*menu, 1);
    ASSERT_TRUE(video);
    tap(*video->expandButton, 2);
    EXPECT_EQ(menu->isExpanded, std::vector<bool>({true, false, true}));
    // Folding keeps the items in the section and shrinks them to nothing, so their index paths
    // stay valid while the neighbouring sections keep full-size rows.
    for (int item = 0; item < 4; ++item) EXPECT_EQ(rowSize(*menu, {1, item}), (ui::Size{0, 0})) << item;
    EXPECT_EQ(rowSize(*menu, {0, 3}), (ui::Size{width, 60}));
    EXPECT_EQ(rowSize(*menu, {2, 0}), (ui::Size{width, 60}));
    EXPECT_EQ(console.count("success"), 1u);

    // The header is fetched again because the fold may have laid the list out afresh, and the old
    // pointer need not be the view now on screen.
    video = header(*menu, 1);
    ASSERT_TRUE(video) << "the folded section keeps its header";
    tap(*video->expandButton, 2);
    EXPECT_EQ(menu->isExpanded, std::vector<bool>({true, true, true}));
    EXPECT_EQ(rowSize(*menu, {1, 2}), (ui::Size{width, 60}));
}

TEST_F(SettingsMenu, EachRowOpensItsScreen) {
    struct Case {
        ui::IndexPath row;
        const char* screen;
        bool presented;
    };
    const std::vector<Case> cases = {
        {{0, 0}, "SelfTimerView", false},        {{0, 1}, "FileFormatView", false},
        {{0, 2}, "DepthFileFormatView", false},  {{0, 3}, "HDRSettingsView", false},
        {{1, 0}, "VideoZoomView", false},        {{1, 1}, "VideoQualityView", false},
        {{1, 2}, "VideoStabilizationView", false}, {{1, 3}, "MultiCameraView", false},
        {{2, 0}, "AdvancedSettingsView", false}, {{2, 1}, "VolumeButtonsView", false},
        {{2, 2}, "GeoTaggingView", false},       {{2, 3}, "ApplicationIconsView", false},
        {{2, 4}, "LanguageView", false},         {{2, 5}, "HapticsAndSoundsView", false},
        {{2, 6}, "UserManualView", false},       {{2, 7}, "TutorialView", false},
        {{2, 8}, "PopUPView", true},
    };
    // One menu serves all the cases, so each pass must close its screen before the next row is
    // tapped.
    auto menu = open();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.screen);
        tapRow(*menu, c.row);
        if (c.presented) {
            ui::ViewController* shown = nav->visibleViewController();
            ASSERT_TRUE(shown && shown->presentingViewController()) << "presented, not pushed";
            EXPECT_EQ(shown->className(), c.screen);
            // A presented screen leaves the navigation stack alone: the menu is still on top of
            // the stack while another controller is visible.
            EXPECT_EQ(nav->topViewController(), menu.get());
            shown->dismiss(false);
        } else {
            // Three controllers are the one beneath the menu, the menu itself and the page just
            // pushed.
            ASSERT_EQ(nav->viewControllers().size(), 3u);
            EXPECT_EQ(nav->topViewController()->className(), c.screen);
            EXPECT_EQ(nav->visibleViewController(), nav->topViewController());
            nav->popViewController(false);
        }
        clock.advance(1);
    }
}

TEST_F(SettingsMenu, TheHapticEngineIsHandedOnToTheHapticsPage) {
    haptics::SimulatedHaptics hardware;
    auto engine = std::make_shared<quorin::AudioHaptic>();
    auto menu = std::make_shared<SettingsView>();
    menu->audioHaptic = engine;
    push(menu);
    tapRow(*menu, {2, 5});
    auto* page = dynamic_cast<quorin::HapticsAndSoundsView*>(nav->topViewController());
    ASSERT_TRUE(page);
    // Shared pointers compare by address, so this demands the very same engine and not an equal
    // copy.
    EXPECT_EQ(page->audioHaptic, engine);

    nav->popViewController(false);
    // Clears only the menu's reference. The local pointer still keeps the engine alive, so an
    // empty field on the next page shows that the value is taken from the menu at each opening.
    menu->audioHaptic.reset();
    clock.advance(1);
    tapRow(*menu, {2, 5});
    page = dynamic_cast<quorin::HapticsAndSoundsView*>(nav->topViewController());
    ASSERT_TRUE(page);
    EXPECT_FALSE(page->audioHaptic) << "a menu without an engine passes none on";
}

TEST_F(SettingsMenu, OpenMultiCamOpensThePageOnceWithoutAnimation) {
    auto menu = std::make_shared<SettingsView>();
    menu->openMultiCam = true;
    // Only the menu's own push is animated. Advancing by one transition and draining the clock
    // lets it finish appearing, which is when the extra page is expected on the stack.
    nav->pushViewController(menu, true);
    clock.advance(ui::ViewController::transitionDuration);
    clock.drain();
    ASSERT_EQ(nav->viewControllers().size(), 3u);
    EXPECT_EQ(nav->topViewController()->className(), "MultiCameraView");
    // The flag is used up by the first appearance; otherwise going back to the menu would open the
    // page again.
    EXPECT_FALSE(menu->openMultiCam);
    // Unanimated: it has appeared without the clock moving on.
    EXPECT_EQ(nav->topViewController()->appearance(), ui::ViewController::Appearance::appeared);

    nav->popViewController(true);
    clock.advance(1);
    EXPECT_EQ(nav->topViewController(), menu.get());
    EXPECT_EQ(nav->viewControllers().size(), 2u) << "a later appearance opens nothing";
}

TEST_F(SettingsMenu, VersionText) {
    struct Case {
        std::optional<std::string> shortVersion, build;
        std::string expected;
    };
    // Both parts are needed: "2.0" and "7" join into "Quorin V2.0.7", while a missing half gives
    // an empty string and not a partial version.
    const std::vector<Case> cases = {
        {"2.0", "7", "Quorin V2.0.7"},
        {"3.2", "41", "Quorin V3.2.41"},
        {"2.0", std::nullopt, ""},
        {std::nullopt, "7", ""},
    };
    for (const auto& c : cases) {
        // Stands in for the bundle lookup: the build number answers to its own key, and any other
        // key gets the short version.
        auto info = [&](const std::string& key) { return key == "CFBundleVersion" ? c.build : c.shortVersion; };
        EXPECT_EQ(quorin::versionText(info), c.expected);
    }
    auto menu = open();
    // Searching backwards from position 0 can match only at the start, so this is a prefix test. A
    // label without text becomes an empty string and fails the comparison instead of throwing.
    EXPECT_EQ(menu->quorinVersionLabel->text().value_or("").rfind("Quorin V", 0), 0u);
}

TEST_F(SettingsMenu, LiteralRowsStayEnglishAfterALanguageChange) {
    auto menu = open();
    tapRow(*menu, {2, 4});  // the language page
    // Loaded through a temporary object, yet expected to show up in the shared instance read
    // below.
    quorin::LocalizationTool().loadLanguageTable("de");
    nav->popViewController(true);
    clock.advance(1);
    auto& texts = quorin::LocalizationTool::shared();
    EXPECT_EQ(menu->settingsLabel->text(), texts.lookupLocalizedString("settings"));
    // Guards the check above: if the table had not changed, the label would match the lookup
    // without proving anything.
    EXPECT_NE(texts.lookupLocalizedString("settings"), "Settings");
    struct Row {
        ui::IndexPath path;
        std::string text;
    };
    // The first four rows expect fixed English text; the last two are looked up after the switch,
    // so they expect the new language.
    const std::vector<Row> rows = {{{2, 0}, "Advanced Settings"},
                                   {{2, 6}, "User Manual (English)"},
                                   {{2, 7}, "Support (English)"},
                                   {{2, 8}, "What's New?"},
                                   {{2, 4}, texts.lookupLocalizedString("language")},
                                   {{0, 1}, texts.lookupLocalizedString("fileFormatSavingOptions")}};
    for (const auto& row : rows) {
        menu->settingsMenu->scrollToItem(row.path, ui::ScrollPosition::centeredVertically, false);
        menu->settingsMenu->layoutIfNeeded();
        auto* cell = dynamic_cast<GenericSettingsCell*>(menu->settingsMenu->cellForItem(row.path));
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->cellLabel->text(), row.text);
    }
    // Puts the English table back, since the loaded language outlasts the temporary object that
    // loaded it.
    quorin::LocalizationTool().loadLanguageTable("en");
}

TEST_F(SettingsMenu, HeadersAndRowIconsAreDrawn) {
    auto menu = open();
    // The picture is taken while the list is still at its opening position. Looking up the header
    // scrolls to the top, so the positions measured afterwards match the picture.
    imageio::Image picture = screenshot("settings-menu");
    // The first header's title is yellow, the first row's icon white on the
    // dark row, the rest of the title bar black.
    auto* first = header(*menu, 0);
    ASSERT_TRUE(first);
    ui::Rect title = first->cellLabel->convertRect(first->cellLabel->bounds(), nullptr);
    int yellow = 0;
    for (int y = int(title.minY()); y < int(title.maxY()); ++y)
        for (int x = int(title.minX()); x < int(title.minX() + 120); ++x) {
            ui::Color c = picture.colorAt(x, y);
            // Each matching pixel adds one. A colour of 0.9, 0.8, 0.1 counts, while pure white
            // fails on its blue part, so white pixels cannot pass for the title.
            yellow += c.red > 0.8 && c.green > 0.6 && c.blue < 0.3;
        }
    EXPECT_GT(yellow, 20);
    auto* row = dynamic_cast<GenericSettingsCell*>(menu->settingsMenu->cellForItem({0, 0}));
    ASSERT_TRUE(row);
    ui::Rect icon = row->cellImage->convertRect(row->cellImage->bounds(), nullptr);
    int white = 0;
    for (int y = int(icon.minY()); y < int(icon.maxY()); ++y)
        for (int x = int(icon.minX()); x < int(icon.maxX()); ++x) {
            ui::Color c = picture.colorAt(x, y);
            white += c.red > 0.8 && c.green > 0.8 && c.blue > 0.8;
        }
    // A minimum count rather than an exact one leaves room for soft edges and small changes to the
    // icon's shape.
    EXPECT_GT(white, 20);
}

}  // namespace

// The white-balance preset strip of the exposure panel as a person uses it:
// the white-balance button opens the strip, a tap on a preset applies it to
// the camera, shows it on the button and marks it on the strip; the custom
// preset opens the kelvin and tint rulers.
#include <gtest/gtest.h>

#include <string>

#include "app/core/camera_codes.h"
#include "app/core/localization_tool.h"
#include "camera_screen/settings_menu_controller.h"
#include "camera_screen/settings_menu_tags.h"
#include "pickers/ruler_cells.h"
#include "platform/capture/capture_device.h"
#include "platform/ui/touch_driver.h"
#include "tests/camera_screen/shown_camera_screen.h"

namespace {

namespace S = quorin::MainSettings;

std::string imageName(const std::optional<ui::Image>& image) { return image ? image->name() : ""; }

class WhiteBalancePresets : public testcamera::ShownCameraScreen {
protected:
    void SetUp() override {
        S::defaultSettings.isHelpOn = false;
        showStill();
        tap(*screen->exposurePanel->wbButton);
        ASSERT_EQ(screen->exposurePanel->wbPresetRulerList->alpha(), 1) << "the strip shows";
    }
    void tap(const ui::View& view) {
        ui::TouchDriver(*window).tap(view);
        settle(0.6);
    }
    quorin::WbRulerList& strip() { return *screen->exposurePanel->wbPresetRulerList; }
    // The preset's tile, scrolled into view as a person would.
    quorin::WbRulerCell& tile(int row) {
        strip().scrollToItem({0, row}, ui::ScrollPosition::centeredHorizontally, false);
        window->layoutIfNeeded();
        auto* cell = dynamic_cast<quorin::WbRulerCell*>(strip().cellForItem({0, row}));
        EXPECT_TRUE(cell);
        return *cell;
    }
    static std::string tileBackground(quorin::WbRulerCell& cell) {
        return cell.cellBg ? imageName(cell.cellBg->image()) : "";
    }
    ui::Rect inWindow(const ui::View& view) { return view.convertRect(view.bounds(), nullptr); }
};

TEST_F(WhiteBalancePresets, ATapAppliesThePresetAndMarksIt) {
    struct Case {
        int row;
        const char* image;
        float kelvin;  // 0: the camera's automatic white balance
    } cases[] = {{1, "wbSunny", 5200}, {3, "wbTungsten", 3000}, {5, "wbFlash", 4000}, {0, "wbAuto", 0},
                 {4, "wbShade", 7500}, {2, "wbCloudy", 6000}};
    auto& camera = *screen->activeVideoDevice();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.image);
        quorin::WbRulerCell& cell = tile(c.row);
        tap(cell);
        EXPECT_EQ(imageName(screen->exposurePanel->wbButton->image(ui::ControlStates::normal)), c.image);
        if (c.kelvin == 0) {
            EXPECT_EQ(camera.whiteBalanceMode(), capture::WhiteBalanceMode::continuousAutoWhiteBalance);
        } else {
            EXPECT_EQ(camera.whiteBalanceMode(), capture::WhiteBalanceMode::locked);
            EXPECT_NEAR(screen->currentTemperatureAndTint().temperature, c.kelvin, 80);
        }
        EXPECT_EQ(strip().filterListSelected, c.row);
        for (int row = 0; row < 7; ++row) {
            if (auto* other = dynamic_cast<quorin::WbRulerCell*>(strip().cellForItem({0, row}))) {
                EXPECT_EQ(tileBackground(*other), row == c.row ? "selectionButtonSelected" : "selectionButton") << row;
            }
        }
        EXPECT_EQ(screen->exposurePanel->wbRulerListHeight->constant(), 0) << "the custom rulers stay closed";
    }
}

TEST_F(WhiteBalancePresets, TheMarkShowsOnTheScreenAndCustomOpensItsRulers) {
    quorin::WbRulerCell& sunny = tile(1);
    const ui::Rect place = inWindow(sunny);
    const imageio::Image before = screenshot("wb-presets-open");
    tap(sunny);
    const imageio::Image after = screenshot("wb-presets-sunny-marked");
    EXPECT_GT(testcamera::pixelsDiffering(before, after, place), 40) << "the tapped tile is drawn marked";

    tap(tile(6));
    EXPECT_TRUE(screen->exposurePanel->isCustomWBOn);
    EXPECT_EQ(screen->exposurePanel->wbRulerListHeight->constant(), 40);
    EXPECT_EQ(screen->exposurePanel->tiltRulerListHeight->constant(), 40);
    EXPECT_EQ(imageName(screen->exposurePanel->wbButton->image(ui::ControlStates::normal)), "wbCustom");
    screenshot("wb-presets-custom");
}

// A preset tapped on the strip names itself in the info bar, in each of the
// app's languages; the focus lock, another panel event, shows its own line.
TEST_F(WhiteBalancePresets, APresetTellsItsNameInTheInfoBarInEveryLanguage) {
    S::defaultSettings.isInfoOn = true;
    auto& bar = *screen->infoView;
    for (const auto& language : quorin::interfaceLanguages) {
        SCOPED_TRACE(language.code);
        quorin::LocalizationTool::shared().loadLanguageTable(language.code);
        for (auto [row, key] : {std::pair{4, "wbShade"}, std::pair{1, "wbSunny"}}) {
            SCOPED_TRACE(key);
            tap(tile(row));
            EXPECT_EQ(bar.alpha(), 1);
            const std::string text = screen->infoLabel->text().value_or("");
            EXPECT_FALSE(text.empty());
            EXPECT_EQ(text, quorin::localizedText(key));
            if (row == 4 && (std::string(language.code) == "en" || std::string(language.code) == "ja"))
                screenshot(std::string("wb-preset-shade-info-") + language.code);
        }
        settle(3.0);
        ASSERT_EQ(bar.alpha(), 0) << "the bar fades after its two seconds";
    }
    quorin::LocalizationTool::shared().loadLanguageTable("en");
    tap(*screen->exposurePanel->focusLockButton);
    ASSERT_TRUE(S::defaultSettings.isFocusLocked.get());
    EXPECT_EQ(bar.alpha(), 1) << "the focus lock tells itself";
    EXPECT_EQ(screen->infoLabel->text().value_or(""), quorin::localizedText("focusLocked"));
}

// Tungsten chosen on the manual camera; a screen without the white-balance
// control (the automatic camera, depth photo) could not undo it, so its
// camera balances automatically, and the choice comes back with the manual
// camera in photo mode.
TEST_F(WhiteBalancePresets, AScreenWithoutTheControlBalancesAutomaticallyAndManualBringsTheChoiceBack) {
    ASSERT_TRUE(S::defaultSettings.isCameraManual.get());
    tap(tile(3));
    ASSERT_NEAR(screen->currentTemperatureAndTint().temperature, 3000, 80);
    // The menu's entry of the automatic or manual camera, as a person taps it.
    auto cameraManualEntry = [this] {
        ui::Button* found = nullptr;
        std::function<void(ui::View&)> walk = [&](ui::View& v) {
            if (&v == screen->settingsSubmenuView.get() || &v == screen->settingsInfoView.get()) return;
            if (auto* b = dynamic_cast<ui::Button*>(&v);
                b && b->tag() == static_cast<int>(quorin::SettingsMenuTag::cameraManual) && !found)
                found = b;
            for (auto& child : v.subviews()) walk(*child);
        };
        walk(*screen->settingsMenuView);
        return found;
    };
    auto tapCameraManualEntry = [&] {
        screen->menuButton->sendActions(ui::ControlEvent::touchUpInside);
        settle(0.6);
        auto* entry = cameraManualEntry();
        ASSERT_TRUE(entry);
        entry->sendActions(ui::ControlEvent::touchUpInside);
    };
    struct Leave {
        const char* name;
        std::function<void()> away, back;
    } const leaves[] = {
        {"the automatic camera", tapCameraManualEntry, tapCameraManualEntry},
        {"depth photo", [&] { screen->selectCameraMode(quorin::depthPhotoMode); },
         [&] { screen->selectCameraMode(quorin::photoMode); }},
    };
    for (const auto& leave : leaves) {
        SCOPED_TRACE(leave.name);
        leave.away();
        settle(2);
        ASSERT_TRUE(screen->activeVideoDevice());
        EXPECT_EQ(screen->activeVideoDevice()->whiteBalanceMode(), capture::WhiteBalanceMode::continuousAutoWhiteBalance);
        EXPECT_NE(S::runTimeValues.whiteBalanceText.get(), "3000");
        leave.back();
        settle(2);
        ASSERT_TRUE(S::defaultSettings.isCameraManual.get());
        EXPECT_EQ(screen->activeVideoDevice()->whiteBalanceMode(), capture::WhiteBalanceMode::locked);
        EXPECT_NEAR(screen->currentTemperatureAndTint().temperature, 3000, 80) << "the manual choice comes back";
    }
}

}  // namespace

// The camera screen's layout as a person sees it, held upright and turned
// either way to landscape: no control covers another's text, none runs off
// the screen, the mode button shows its icon clear, and the preview's grid
// draws only on the picture, under the bars, panels and cards.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "camera_screen/settings_menu_controller.h"
#include "platform/motion/motion_manager.h"
#include "platform/ui/touch_driver.h"
#include "tests/camera_screen/drawn_controls.h"
#include "tests/camera_screen/shown_camera_screen.h"

namespace {

namespace S = quorin::MainSettings;

class ScreenLayout : public testcamera::ShownCameraScreen {
protected:
    void SetUp() override {
        S::defaultSettings.isHelpOn = false;
        showStill();
    }
    void TearDown() override { motion::SimulatedMotion::shared().reset(); }

    // A tap on the mode's button in the modes menu.
    void chooseMode(ui::Button& modeButton) {
        modeButton.sendActions(ui::ControlEvent::touchUpInside);
        settle(1.5);
    }
    // The phone held so, read by the screen's own sensor updates, and the
    // controls' turn over.
    void hold(double x, double y) {
        motion::SimulatedMotion::shared().setAcceleration({x, y, -0.3});
        clock.advance(1.6);
        window->layoutIfNeeded();
    }
    void expectClear(const std::string& shot) {
        SCOPED_TRACE(shot);
        screenshot(shot);
        for (const auto& fault : testcamera::coveredTexts(*window)) ADD_FAILURE() << fault;
        for (const auto& fault : testcamera::controlsOffTheWindow(*window)) ADD_FAILURE() << fault;
    }
    struct Mode {
        const char* name;
        ui::Button* button;
    };
    std::vector<Mode> modes() {
        return {{"photo", screen->photoModeButton.get()},
                {"video", screen->videoModeButton.get()},
                {"slow-motion", screen->slowMotionButton.get()},
                {"time-lapse", screen->timeLapseButton.get()}};
    }
};

TEST_F(ScreenLayout, UprightNoControlCoversAnothersTextInTheModesWithRulerButtons) {
    for (const auto& mode : modes()) {
        chooseMode(*mode.button);
        expectClear(std::string("layout-portrait-") + mode.name);
    }
}

TEST_F(ScreenLayout, TurnedEitherWayNoControlCoversATextOrLeavesTheScreen) {
    struct Turn {
        const char* name;
        double x;
        double angle;
    };
    for (Turn turn : {Turn{"left", -0.9, std::numbers::pi / 2}, Turn{"right", 0.9, -std::numbers::pi / 2}}) {
        for (const auto& mode : modes()) {
            SCOPED_TRACE(turn.name);
            hold(0, -0.9);
            chooseMode(*mode.button);
            hold(turn.x, 0);
            EXPECT_EQ(screen->shutterButton->transform(), ui::AffineTransform::rotation(turn.angle));
            EXPECT_EQ(screen->modeSlectionButton->transform(), ui::AffineTransform::rotation(turn.angle));
            expectClear(std::string("layout-landscape-") + turn.name + "-" + mode.name);
        }
    }
    hold(0, -0.9);
    EXPECT_TRUE(screen->shutterButton->transform().isIdentity());
    expectClear("layout-upright-again");
}

TEST_F(ScreenLayout, TheModeButtonShowsItsModesIconWithNoTextOverIt) {
    for (const auto& mode : modes()) {
        SCOPED_TRACE(mode.name);
        chooseMode(*mode.button);
        auto& button = *screen->modeSlectionButton;
        ASSERT_TRUE(button.currentBackgroundImage());
        const auto icon = button.convertRect(button.bounds(), nullptr);
        for (const auto& drawn : testcamera::drawnContent(*window))
            if (drawn.text && testcamera::overlaps(drawn.frame, icon)) ADD_FAILURE() << testcamera::describe(drawn);
        // The icon is square: drawn over the button's whole bounds, it keeps its shape.
        EXPECT_EQ(button.bounds().width(), button.bounds().height());
    }
}

// ---- the status strip on each phone

class StatusStripOnEachPhone : public testcamera::ShownCameraScreen, public ::testing::WithParamInterface<const char*> {};

INSTANTIATE_TEST_SUITE_P(Phones, StatusStripOnEachPhone, ::testing::Values("pro", "dual", "single", "pad"),
                         [](const auto& info) { return std::string(info.param); });

// The status line and the camera-state line read whole on every phone:
// nothing drawn after them (the top row's chips, the preview's controls)
// lies over their texts, and the top row starts below the strip.
TEST_P(StatusStripOnEachPhone, NothingCoversTheStatusLines) {
    ASSERT_TRUE(foundation::setDeviceProfile(GetParam()));
    capture::resetDevices();
    S::defaultSettings.isHelpOn = false;
    showStill();
    ASSERT_EQ(window->bounds().height(), foundation::deviceProfile().screenHeight);
    screen->runMainLoop();  // the lines filled as the status timer fills them
    window->layoutIfNeeded();
    screenshot(std::string("status-strip-") + GetParam());
    const ui::Label* lines[] = {screen->statusInfoLabel.get(), screen->cameraStateLabel.get(),
                                screen->statusTimeLabel.get()};
    const auto drawn = testcamera::drawnContent(*window);
    int linesSeen = 0;
    for (std::size_t i = 0; i < drawn.size(); ++i) {
        if (!drawn[i].text || std::find(std::begin(lines), std::end(lines), drawn[i].view) == std::end(lines)) continue;
        ++linesSeen;
        for (std::size_t j = i + 1; j < drawn.size(); ++j)
            if (drawn[j].control != drawn[i].control && testcamera::overlaps(drawn[i].frame, drawn[j].frame))
                ADD_FAILURE() << testcamera::describe(drawn[j]) << " covers " << testcamera::describe(drawn[i]);
    }
    EXPECT_EQ(linesSeen, 3) << "each line is drawn with its text";
    const ui::Rect strip = screen->statusView->convertRect(screen->statusView->bounds(), nullptr);
    for (const ui::View* chip : {static_cast<const ui::View*>(screen->flashButton.get()),
                                 static_cast<const ui::View*>(screen->torchButton.get()),
                                 static_cast<const ui::View*>(screen->timerButton.get())}) {
        const ui::Rect frame = chip->convertRect(chip->bounds(), nullptr);
        EXPECT_GE(frame.minY(), strip.maxY()) << testcamera::describe({chip, chip, frame, frame, false});
    }
}

// ---- the grid

class ScreenGrid : public ScreenLayout {
protected:
    // The grid the settings menu's grid row stores (0 thirds, 4 none), shown.
    void chooseGrid(int id) {
        S::defaultSettings.selectedGridId = id;
        screen->settingsMenu().updateGridOverlay();
    }
    // The pixels the grid changes: the screen with the thirds grid against
    // the same screen with the grid off.
    std::vector<ui::Point> gridPixels(const std::string& shot) {
        clock.advance(1.0);  // every panel in its place
        chooseGrid(4);
        window->layoutIfNeeded();
        const auto without = ui::render(*window, 1);
        chooseGrid(0);
        const auto with = screenshot(shot);
        std::vector<ui::Point> changed;
        for (int y = 0; y < with.pixelHeight(); ++y)
            for (int x = 0; x < with.pixelWidth(); ++x) {
                auto a = with.colorAt(x, y), b = without.colorAt(x, y);
                if (std::abs(a.red - b.red) + std::abs(a.green - b.green) + std::abs(a.blue - b.blue) > 0.02)
                    changed.push_back({x + 0.5, y + 0.5});
            }
        return changed;
    }
    ui::Rect inWindow(const ui::View& view) { return view.convertRect(view.bounds(), nullptr); }
    // How many of `pixels` fall in each of `areas`.
    static int inside(const std::vector<ui::Point>& pixels, const ui::Rect& area) {
        int n = 0;
        for (auto p : pixels) n += area.contains(p);
        return n;
    }
};

TEST_F(ScreenGrid, TheGridStopsAtTheTopBarAndTheExposurePanel) {
    const auto pixels = gridPixels("grid-portrait");
    const auto preview = inWindow(*screen->previewContainer);
    const auto bar = inWindow(*screen->flashButton->superview());
    const auto panel = inWindow(*screen->exposurePanel);
    EXPECT_GT(inside(pixels, preview), 1000) << "the grid shows on the picture";
    EXPECT_EQ(inside(pixels, bar), 0);
    EXPECT_EQ(inside(pixels, panel), 0);
    for (auto p : pixels) {
        ASSERT_TRUE(preview.contains(p)) << p.x << "," << p.y;
    }
}

TEST_F(ScreenGrid, TheGridStaysUnderAnOpenedMenuAndCard) {
    ui::TouchDriver(*window).tap(*screen->menuButton);
    clock.advance(0.6);
    S::defaultSettings.isInfoOn = true;
    screen->showInfoMessage("Grid");  // the info line's card over the preview
    clock.advance(0.6);
    auto pixels = gridPixels("grid-under-menu");
    // The menu's grid entry shows the chosen grid's icon: not the overlay.
    const auto entry = inWindow(*screen->gridCont);
    std::erase_if(pixels, [&](ui::Point p) { return entry.contains(p); });
    const auto menu = inWindow(*screen->settingsMenuView);
    const auto card = inWindow(*screen->infoView);
    EXPECT_GT(inside(pixels, inWindow(*screen->previewContainer)), 1000);
    EXPECT_EQ(inside(pixels, menu), 0);
    EXPECT_EQ(inside(pixels, card), 0);
}

}  // namespace

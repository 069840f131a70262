// The camera screen's selection bars on each simulated phone (the 430-point
// one and the large screen): in the settings menu and in the tool panel,
// every bar dragged along comes to rest on another tile and chooses it.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "camera_panels/mode_tools.h"
#include "pickers/dual_window_pickers.h"
#include "pickers/hdr_mode_selector_list.h"
#include "pickers/timer_bars.h"
#include "pickers/video_format_bars.h"
#include "platform/ui/renderer.h"
#include "tests/camera_screen/shown_camera_screen.h"

namespace {

class CameraBarsOnEachPhone : public testcamera::ShownCameraScreen, public ::testing::WithParamInterface<const char*> {};

INSTANTIATE_TEST_SUITE_P(Phones, CameraBarsOnEachPhone, ::testing::Values("pro", "pad"),
                         [](const auto& info) { return std::string(info.param); });

// A drag (through the steps the bar's pan recogniser takes) brings the tile
// two beyond the chosen one (or two before it, near the end) just past the
// centre line and lets go gently: the bar comes to rest on that tile, which
// the screen shows under the bar's middle, drawn as the chosen one. The bars
// lie in panels that a mode opens, as the user opens them here; their width
// is the phone's, or a half or a third of it.
TEST_P(CameraBarsOnEachPhone, EveryBarDraggedAlongChoosesTheTileItRestsOn) {
    ASSERT_TRUE(foundation::setDeviceProfile(GetParam()));
    using Bar = std::function<quorin::SelectionBarList*(quorin::MainView&)>;
    struct Case {
        const char* name;
        int mode;
        // The button that opens the bar's panel or submenu, after the menu
        // button where it is in the settings menu; none for the settings
        // menu's self-timer bar, which no entry shows on this screen (the
        // self-timer page has its own): it is dragged where it lies, unseen.
        ui::Weak<ui::Button> quorin::MainView::*opener;
        bool inSettingsMenu;
        Bar bar;
    };
    using V = quorin::MainView;
    const Case cases[] = {
        {"settings menu: video quality", 5, &V::videoQualityButton, true,
         [](V& s) { return s.settingsVideoQualitySelectorList.get(); }},
        {"settings menu: self-timer", 0, nullptr, false,
         [](V& s) { return s.settingsShutterTimer->selectionList.get(); }},
        {"tools: ND seconds", 1, &V::nsRulerButton1, false, [](V& s) { return s.modeTools->ndSecondsList.get(); }},
        {"tools: time-lapse interval", 9, &V::nsRulerButton1, false,
         [](V& s) { return s.modeTools->timeLapseInterval.get(); }},
        {"tools: slow motion", 8, &V::nsRulerButton1, false, [](V& s) { return s.modeTools->slowMotionList.get(); }},
        {"tools: dual window", 7, &V::nsRulerButton1, false,
         [](V& s) { return s.modeTools->DualWindowModeList.get(); }},
        {"tools: HDR frames", 4, &V::nsRulerButton1, false, [](V& s) { return s.modeTools->hdrMainSetsList.get(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        quorin::MainSettings::defaultSettings.quorinModeTag = c.mode;
        quorin::MainSettings::defaultSettings.isHDRManual = 2;  // the frames bar is the manual bracket's
        showStill();
        ASSERT_EQ(window->bounds().width(), foundation::deviceProfile().screenWidth);
        // Opened as the user opens it, so the bar shows.
        if (c.inSettingsMenu) {
            screen->menuButton->sendActions(ui::ControlEvent::touchUpInside);
            settle(1);
        }
        if (c.opener) {
            ASSERT_TRUE((screen.get()->*c.opener).get());
            (screen.get()->*c.opener)->sendActions(ui::ControlEvent::touchUpInside);
            settle(1);
        }
        ASSERT_TRUE(c.bar(*screen));
        quorin::SelectionBarList& bar = *c.bar(*screen);
        bar.layoutIfNeeded();
        const int rows = bar.numberOfItemsInSection(0);
        ASSERT_GE(rows, 3);
        ASSERT_GT(bar.bounds().width(), 0);
        // An opened bar shows: inside the window, with height, nothing over
        // it hidden or clear.
        const ui::Rect shownAt = bar.convertRect(bar.bounds(), nullptr);
        ASSERT_GT(shownAt.height(), 0);
        if (c.opener) {
            ASSERT_TRUE(shownAt.intersection(window->bounds()));
            for (const ui::View* v = &bar; v; v = v->superview()) {
                ASSERT_FALSE(v->isHidden());
                ASSERT_GT(v->alpha(), 0);
            }
        }
        const int chosen = bar.rowUnderCentre().value_or(0);
        const int target = chosen + 2 < rows ? chosen + 2 : chosen - 2;
        const auto tile = bar.layoutAttributesForItemAt({0, target});
        ASSERT_TRUE(tile);
        bar.beginDragging();
        bar.dragBy({tile->frame.midX() + 4 - bar.bounds().width() / 2 - bar.contentOffset().x, 0});
        bar.endDragging({target > chosen ? 60.0 : -60.0, 0});
        settle(3);
        // What the user sees: the tile under the bar's middle on the screen
        // is the target...
        const ui::Rect barOnScreen = bar.convertRect(bar.bounds(), nullptr);
        ui::CollectionViewCell* middle = nullptr;
        for (const auto& cell : bar.visibleCells()) {
            const ui::Rect tileOnScreen = cell->convertRect(cell->bounds(), nullptr);
            if (tileOnScreen.minX() <= barOnScreen.midX() && barOnScreen.midX() < tileOnScreen.maxX() &&
                tileOnScreen.minY() <= barOnScreen.midY() && barOnScreen.midY() < tileOnScreen.maxY())
                middle = cell.get();
        }
        ASSERT_TRUE(middle) << "the drag rests on a tile";
        EXPECT_EQ(bar.indexPathForCell(*middle).value_or(ui::IndexPath{0, -1}).item, target);
        // ...drawn as the bar draws its chosen tile, not as it draws a tile
        // left unchosen.
        const imageio::Image shown = ui::render(*middle, 1);
        auto drawnWithChoice = [&](int chosenRow) {
            const int kept = bar.filterListSelected;
            bar.filterListSelected = chosenRow;
            auto cell = bar.cellForItemAt(bar, {0, target});
            bar.filterListSelected = kept;
            cell->setFrame(middle->bounds());
            cell->layoutIfNeeded();
            return ui::render(*cell, 1);
        };
        EXPECT_EQ(testcamera::pixelsDiffering(shown, drawnWithChoice(target)), 0) << "the chosen look";
        EXPECT_GT(testcamera::pixelsDiffering(shown, drawnWithChoice(-1)), 0) << "not an unchosen tile's look";
    }
}

}  // namespace

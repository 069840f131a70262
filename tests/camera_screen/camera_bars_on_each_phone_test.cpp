// The camera screen's selection bars on each simulated phone (the 430-point
// one and the large screen): in the settings menu and in the tool panel,
// every bar dragged along comes to rest on another tile and chooses it.
#include <gtest/gtest.h>

#include <string>

#include "camera_panels/mode_tools.h"
#include "pickers/dual_window_pickers.h"
#include "pickers/hdr_mode_selector_list.h"
#include "pickers/timer_bars.h"
#include "pickers/video_format_bars.h"
#include "tests/camera_screen/shown_camera_screen.h"

namespace {

class CameraBarsOnEachPhone : public testcamera::ShownCameraScreen, public ::testing::WithParamInterface<const char*> {};

INSTANTIATE_TEST_SUITE_P(Phones, CameraBarsOnEachPhone, ::testing::Values("pro", "pad"),
                         [](const auto& info) { return std::string(info.param); });

// A drag (through the steps the bar's pan recogniser takes) brings the tile
// two beyond the chosen one (or two before it, near the end) just past the
// centre line and lets go gently: the bar comes to rest on that tile and
// chooses it. The bars lie in panels a finger cannot reach until a mode
// opens them; their width is the phone's, or a half or a third of it.
TEST_P(CameraBarsOnEachPhone, EveryBarDraggedAlongChoosesTheTileItRestsOn) {
    ASSERT_TRUE(foundation::setDeviceProfile(GetParam()));
    showStill();
    ASSERT_EQ(window->bounds().width(), foundation::deviceProfile().screenWidth);
    auto& tools = *screen->modeTools;
    struct Case {
        const char* name;
        quorin::SelectionBarList* bar;
    };
    const Case cases[] = {
        {"settings menu: video quality", screen->settingsVideoQualitySelectorList.get()},
        {"settings menu: self-timer", screen->settingsShutterTimer->selectionList.get()},
        {"tools: ND seconds", tools.ndSecondsList.get()},
        {"tools: time-lapse interval", tools.timeLapseInterval.get()},
        {"tools: slow motion", tools.slowMotionList.get()},
        {"tools: dual window", tools.DualWindowModeList.get()},
        {"tools: HDR frames", tools.hdrMainSetsList.get()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.bar);
        quorin::SelectionBarList& bar = *c.bar;
        bar.layoutIfNeeded();
        const int rows = bar.numberOfItemsInSection(0);
        ASSERT_GE(rows, 3);
        ASSERT_GT(bar.bounds().width(), 0);
        const int chosen = bar.rowUnderCentre().value_or(0);
        const int target = chosen + 2 < rows ? chosen + 2 : chosen - 2;
        const auto tile = bar.layoutAttributesForItemAt({0, target});
        ASSERT_TRUE(tile);
        bar.beginDragging();
        bar.dragBy({tile->frame.midX() + 4 - bar.bounds().width() / 2 - bar.contentOffset().x, 0});
        bar.endDragging({target > chosen ? 60.0 : -60.0, 0});
        settle(3);
        const auto rested = bar.rowUnderCentre();
        ASSERT_TRUE(rested) << "the drag rests on a tile";
        EXPECT_EQ(*rested, target);
        EXPECT_EQ(bar.filterListSelected, target);
    }
}

}  // namespace

// The tool panel: which tool set each tool id shows, the manual bracket's
// stores per frame, the buttons' forwarding, and the camera screen's
// answers (the flip, the bracket shutter's bounds).
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "camera_panels/mode_tools.h"
#include "camera_screen/dual_video_controller.h"
#include "camera_screen/recording_controller.h"
#include "camera_screen/tool_panel_controller.h"
#include "platform/foundation/console.h"
#include "platform/ui/renderer.h"
#include "tests/camera_screen/shown_camera_screen.h"

namespace {

namespace S = quorin::MainSettings;
using quorin::ModeTools;

// Pairs each view's member name with a borrowed pointer, so a failed set comparison prints names
// instead of addresses. The pointers belong to the panel and must not outlive it. A new tool view
// has to be added here as well, or shownTools cannot report it as shown.
std::map<std::string, ui::View*> toolViews(const ModeTools& tools) {
    return {{"panoramaView", tools.panoramaView.get()},
            {"NDFrameView", tools.NDFrameView.get()},
            {"NSSecondsView", tools.NSSecondsView.get()},
            {"depthRulerView", tools.depthRulerView.get()},
            {"depthTypeView", tools.depthTypeView.get()},
            {"depthFilterCont", tools.depthFilterCont.get()},
            {"cameraFramerateView", tools.cameraFramerateView.get()},
            {"DualWindowModeView", tools.DualWindowModeView.get()},
            {"DualWindowRulerView", tools.DualWindowRulerView.get()},
            {"TimeLapseIntervalView", tools.TimeLapseIntervalView.get()},
            {"hdrMainSetsView", tools.hdrMainSetsView.get()},
            {"hdrShutterSpeedView", tools.hdrShutterSpeedView.get()},
            {"hdrExposure1View", tools.hdrExposure1View.get()},
            {"hdrExposure2View", tools.hdrExposure2View.get()},
            {"hdrExposure3View", tools.hdrExposure3View.get()},
            {"slowMotionView", tools.slowMotionView.get()},
            {"hdrManualView", tools.hdrManualView.get()}};
}

// Collects the names of the views whose alpha is exactly 1, so a view caught halfway through a
// fade counts as hidden. An unbound view fails the expectation but does not stop the loop; the
// null check below keeps it from being dereferenced.
std::set<std::string> shownTools(const ModeTools& tools) {
    std::set<std::string> shown;
    for (const auto& [name, view] : toolViews(tools)) {
        EXPECT_TRUE(view) << name << " is bound";
        if (view && view->alpha() == 1) shown.insert(name);
    }
    return shown;
}

class ToolPanel : public testcamera::ShownCameraScreen {};

// Walks one panel through a table of ids and compares the whole set of shown views, so a view left
// over from the previous set fails just as a missing one does.
TEST_F(ToolPanel, EachToolIdShowsItsSetAndHidesTheRest) {
    ModeTools tools;
    const std::set<std::string> nd{"NDFrameView", "NSSecondsView"};
    const std::set<std::string> depth{"depthRulerView", "depthTypeView", "depthFilterCont"};
    struct Case {
        int toolId;
        int hdrManual;
        std::set<std::string> shown;
    };
    // Ids 0 and 5 share the ND set, and 2 and 6 share the depth set. The HDR mode is varied for
    // tool 3 alone, where it picks between three sets; mode 5 matches none of them and leaves the
    // panel empty, as do the ids 10 and -1.
    const Case cases[] = {
        {0, 0, nd},
        {1, 0, {"panoramaView"}},
        {2, 0, depth},
        {3, 0, {"hdrExposure1View", "hdrExposure2View", "hdrExposure3View"}},
        {3, 1, {"hdrManualView"}},
        {3, 2, {"hdrMainSetsView", "hdrShutterSpeedView"}},
        {3, 5, {}},
        {4, 0, {"cameraFramerateView"}},
        {5, 0, nd},
        {6, 0, depth},
        {7, 0, {"DualWindowModeView", "DualWindowRulerView"}},
        {8, 0, {"slowMotionView"}},
        {9, 0, {"TimeLapseIntervalView"}},
        {10, 0, {}},
        {-1, 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "tool " << c.toolId << ", HDR mode " << c.hdrManual);
        // Start from a different set so that hiding is checked too.
        tools.showToolPanel(c.toolId == 8 ? 9 : 8);
        // The mode has to be stored before the panel is shown, because showToolPanel reads it at
        // that moment. For the row {3, 2} the slow-motion view is shown first, then mode 2 is
        // stored, and showing tool 3 must leave just the strip and the shutter ruler at alpha 1.
        S::defaultSettings.isHDRManual = c.hdrManual;
        tools.showToolPanel(c.toolId);
        EXPECT_EQ(shownTools(tools), c.shown);
    }
}

TEST_F(ToolPanel, TheHdrSetFollowsTheModeStoredWhenShown) {
    ModeTools tools;
    S::defaultSettings.isHDRManual = 1;
    tools.showToolPanel(3);
    // The mode changes while the panel is already up. The manual view has to stay until the next
    // showToolPanel call, which then brings in the exposure rulers.
    S::defaultSettings.isHDRManual = 0;
    EXPECT_EQ(shownTools(tools), std::set<std::string>{"hdrManualView"}) << "no binding to the setting";
    tools.showToolPanel(3);
    EXPECT_EQ(shownTools(tools).count("hdrExposure1View"), 1u);
}

// Logs the delegate calls in the order they arrive, so one vector comparison checks which calls
// came, their values and their sequence.
struct Recorder : ui::Object, quorin::ModeToolsDelegate {
    std::vector<std::string> calls;
    void didSelectHdrISO(float iso) override { calls.push_back("iso " + std::to_string(int(iso))); }
    void didSelectHdrShutterSpeed(float value) override {
        // Reads the store of frame index 1 during the call itself. That makes the order visible:
        // the old value in the log means the delegate was told before the panel stored the new
        // one.
        calls.push_back("shutter " + std::to_string(value) + " frame1 " + std::to_string(S::runTimeValues.hdrShutter2.get()));
    }
    void hdrReset() override { calls.push_back("reset"); }
    void hdrFinish() override { calls.push_back("finish"); }
    void flip() override { calls.push_back("flip"); }
};

TEST_F(ToolPanel, TheBracketShutterStoresPerFrameAndTheFirstFrameKeepsARealShutter) {
    ModeTools tools;
    struct Case {
        int frame;
        float value;
        float shutter1, shutter2, shutter3;
    };
    // The rows with frame 3 and -1 show the values a reset leaves: 0.21, 0.47 and 0.69. A zero is
    // special for frame 0 alone: there 0.21 stays, while frames 1 and 2 do store 0.0.
    const Case cases[] = {
        {0, 0.3f, 0.3f, 0.47f, 0.69f},
        {0, 0.0f, 0.21f, 0.47f, 0.69f},  // 0 keeps the first frame's shutter
        {1, 0.0f, 0.21f, 0.0f, 0.69f},
        {2, 0.0f, 0.21f, 0.47f, 0.0f},
        {2, 0.9f, 0.21f, 0.47f, 0.9f},
        {3, 0.5f, 0.21f, 0.47f, 0.69f},   // no such frame: nothing stored
        {-1, 0.5f, 0.21f, 0.47f, 0.69f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "frame " << c.frame << ", value " << c.value);
        // Resetting per row keeps one row's result out of the next; without it the 0.3 of the
        // first row would still be in hdrShutter1 when the second expects 0.21. The index is set
        // afterwards, so the row's frame is the one in force.
        S::runTimeValues.reset();
        S::runTimeValues.hdrBracketFrameIndex = c.frame;
        tools.didSelectHdrShutterSpeed(c.value);
        EXPECT_EQ(S::runTimeValues.hdrShutter1.get(), c.shutter1);
        EXPECT_EQ(S::runTimeValues.hdrShutter2.get(), c.shutter2);
        EXPECT_EQ(S::runTimeValues.hdrShutter3.get(), c.shutter3);
    }
}

TEST_F(ToolPanel, TheBracketIsoStoresOnlyItsFrame) {
    ModeTools tools;
    for (int frame : {0, 1, 2, 3}) {
        SCOPED_TRACE(frame);
        S::runTimeValues.reset();
        S::runTimeValues.hdrBracketFrameIndex = frame;
        tools.didSelectHdrISO(800);
        std::vector<float> isos{S::runTimeValues.hdrISO1.get(), S::runTimeValues.hdrISO2.get(), S::runTimeValues.hdrISO3.get()};
        // After a reset all three ISOs are 332, and just the current frame may turn to 800. For
        // frame 3 the index i never matches, so the same line expects three untouched values.
        for (int i = 0; i < 3; ++i) EXPECT_EQ(isos[std::size_t(i)], i == frame ? 800.0f : 332.0f) << "frame " << i;
    }
}

TEST_F(ToolPanel, TheButtonsAndRulersForwardToTheDelegateFirst) {
    ModeTools tools;
    Recorder recorder;
    // Without a delegate the stores still happen.
    S::runTimeValues.hdrBracketFrameIndex = 1;
    tools.didSelectHdrShutterSpeed(0.25f);
    EXPECT_EQ(S::runTimeValues.hdrShutter2.get(), 0.25f);
    // Pressed with no delegate set, the button has nobody to tell; the test passes this point as
    // long as the press does no harm.
    tools.hdrResetButton->sendActions(ui::ControlEvent::touchUpInside);

    // Recorder has two bases, and the cast picks the delegate interface as the one handed to the
    // panel.
    tools.delegate = static_cast<quorin::ModeToolsDelegate*>(&recorder);
    // The frame index is still 1 and its store still holds 0.25 from the call above, so the log
    // entry must pair the new 0.5 with the old 0.25.
    tools.didSelectHdrShutterSpeed(0.5f);
    tools.didSelectHdrISO(640);
    tools.hdrResetButton->sendActions(ui::ControlEvent::touchUpInside);
    tools.hdrFinishButton->sendActions(ui::ControlEvent::touchUpInside);
    tools.flipButton->sendActions(ui::ControlEvent::touchUpInside);
    tools.hdrButton1->sendActions(ui::ControlEvent::touchUpInside);
    EXPECT_EQ(recorder.calls, (std::vector<std::string>{"shutter 0.500000 frame1 0.250000", "iso 640", "reset",
                                                        "finish", "flip"}))
        << "the delegate hears the value before the frame stores it; the shot buttons send nothing";
}

TEST_F(ToolPanel, TheScreenFlipsTheDepthEffectBetweenZeroAndOne) {
    showStill();
    auto& flipValue = screen->cameraFeedManager().depthMixFilter().flipValue;
    ASSERT_EQ(flipValue.get(), 0.0f);
    screen->modeTools->flipButton->sendActions(ui::ControlEvent::touchUpInside);
    EXPECT_EQ(flipValue.get(), 1.0f);
    screen->modeTools->flipButton->sendActions(ui::ControlEvent::touchUpInside);
    EXPECT_EQ(flipValue.get(), 0.0f);
    // A value between the two ends tells the flip's rule apart from a plain 1 - x, which would
    // leave 0.5 here. The expected result is 0.
    flipValue = 0.5f;
    screen->toolPanel().flipDepthEffect();
    EXPECT_EQ(flipValue.get(), 0.0f);
}

TEST_F(ToolPanel, AFlipPutsTheStrengthRulerBackToItsStart) {
    showStill();
    auto& strength = *screen->modeTools->depthRulerList;
    // Moves the ruler off its starting range first, and the assertion on the last entry confirms
    // it, so the values after the flip can't simply be the ones it began with.
    screen->modeTools->depthRulerList->setRange(0, 3, 0.5f, 2.5f);
    ASSERT_EQ(strength.valuesArray.back(), 3.0f);
    screen->modeTools->flipButton->sendActions(ui::ControlEvent::touchUpInside);
    // From 0 to 2 in steps of 0.1 makes 20 steps and so 21 entries. The selected index is checked
    // for being non-negative before it is cast, since a negative one would become a huge unsigned
    // index.
    ASSERT_EQ(strength.valuesArray.size(), 21u);
    EXPECT_EQ(strength.valuesArray.front(), 0.0f);
    EXPECT_FLOAT_EQ(strength.valuesArray[1], 0.1f);
    EXPECT_FLOAT_EQ(strength.valuesArray.back(), 2.0f);
    ASSERT_GE(strength.filterListSelected, 0);
    EXPECT_FLOAT_EQ(strength.valuesArray[static_cast<std::size_t>(strength.filterListSelected)], 0.1f);
}

TEST_F(ToolPanel, TheScreenTakesBracketShuttersInsideTheRulersRangeOnly) {
    showStill();
    foundation::ConsoleCapture console;
    S::runTimeValues.hdrBracketFrameIndex = 2;
    // A known in-range value to compare with: if a refused shutter got through, currentShutter
    // would no longer be 0.1.
    screen->currentShutter = 0.1f;
    for (float refused : {0.0f, -0.1f, 1.5f}) {
        screen->modeTools->didSelectHdrShutterSpeed(refused);
        EXPECT_EQ(screen->currentShutter, 0.1f) << refused;
    }
    EXPECT_TRUE(console.contains("found unsupported shutter value"));
    screen->modeTools->didSelectHdrShutterSpeed(0.8f);
    EXPECT_EQ(screen->currentShutter, 0.8f);
    EXPECT_EQ(screen->toolPanel().highHDRShutter(), 0.8f) << "the third frame is the bracket's longest";
    EXPECT_EQ(S::runTimeValues.hdrShutter3.get(), 0.8f);

    screen->modeTools->didSelectHdrISO(400);
    EXPECT_EQ(screen->currentIso, 400.0f);
}

// The single-shot HDR set drawn in the camera screen: three dark thumbnail
// tiles between the reset and finish buttons, in the panel's band.
TEST_F(ToolPanel, TheSingleShotHdrToolsAreDrawnInThePanelsBand) {
    showStill();
    S::defaultSettings.isHDRManual = 1;
    screen->modeTools->showToolPanel(3);
    clock.advance(1);
    auto picture = ui::render(*window, 1);
    auto* tile = screen->modeTools->hdrImgView2.get();
    // A null target converts to window coordinates, and the window is rendered at scale 1, so
    // these points serve directly as pixel positions in the picture.
    ui::Rect frame = tile->convertRect(tile->bounds(), nullptr);
    ASSERT_GT(frame.minY(), 600) << "the band lies over the lower preview";
    // Samples 4 pixels below the tile's top edge rather than its middle. Low red shows it is dark,
    // and red close to green shows it has no strong tint.
    ui::Color centre = picture.colorAt(int(frame.midX()), int(frame.minY()) + 4);
    EXPECT_LT(centre.red, 0.3);
    EXPECT_NEAR(centre.red, centre.green, 0.02) << "a grey tile";
    auto* finish = screen->modeTools->hdrFinishButton.get();
    EXPECT_EQ(finish->alpha(), 1);
    EXPECT_EQ(screen->modeTools->hdrManualView->alpha(), 1);
}

}  // namespace

namespace {

// A new panel list that should turn belongs in both halves: the second one checks that turning
// back clears the flag again.
TEST_F(ToolPanel, TurningTurnsEveryListButTheSlowMotionBar) {
    ModeTools tools;
    tools.setLandscape(true);
    EXPECT_TRUE(tools.ndFrameList->isLandscape);
    EXPECT_TRUE(tools.ndSecondsList->isLandscape);
    EXPECT_TRUE(tools.timeLapseInterval->isLandscape);
    EXPECT_TRUE(tools.cameraFramerateList->isLandscape);
    EXPECT_TRUE(tools.panoramaList->isLandscape);
    EXPECT_TRUE(tools.DualWindowModeList->isLandscape);
    EXPECT_TRUE(tools.DualWindowRulerList->isLandscape);
    EXPECT_FALSE(tools.slowMotionList->isLandscape);
    tools.setLandscape(false);
    EXPECT_FALSE(tools.ndSecondsList->isLandscape);
    EXPECT_FALSE(tools.cameraFramerateList->isLandscape);
    EXPECT_FALSE(tools.panoramaList->isLandscape);
    EXPECT_FALSE(tools.DualWindowRulerList->isLandscape);
}

// Tool 7 hosts the dual-window pickers, set up by the panel, and their
// choices reach the camera screen.
TEST_F(ToolPanel, TheDualWindowToolHostsTheLayoutBarAndTheSizeRulerForTheScreen) {
    showStill();
    auto& tools = *screen->modeTools;
    tools.showToolPanel(7);
    ASSERT_TRUE(tools.DualWindowModeList && tools.DualWindowRulerList);
    EXPECT_TRUE(tools.DualWindowModeList->isDescendantOf(tools.DualWindowModeView.get()));
    EXPECT_TRUE(tools.DualWindowRulerList->isDescendantOf(tools.DualWindowRulerView.get()));
    EXPECT_EQ(tools.DualWindowModeView->alpha(), 1);
    EXPECT_EQ(tools.DualWindowRulerView->alpha(), 1);
    EXPECT_EQ(tools.DualWindowModeList->numberOfItemsInSection(0), 10);
    EXPECT_EQ(tools.DualWindowRulerList->valuesArray.size(), 101u);

    // The size ruler's settled choice sizes the small windows in dual video.
    S::defaultSettings.quorinModeTag = 7;
    clock.advance(2.5);
    // The flag comes first and the value second here, the reverse of the interval list's
    // selectValue in the next test.
    tools.DualWindowRulerList->selectValue(true, 0.5f);
    EXPECT_EQ(screen->dualVideo().multiCamSize(), 0.5f);
}

// The recording tools and the settings menu's quality bar report to the
// screen: each choice shows on the ruler button or the quality icon.
TEST_F(ToolPanel, TheRecordingPickersChoicesReachTheScreen) {
    showStill();
    auto& tools = *screen->modeTools;
    // Reads the title afresh at each call, so the same lambda serves the interval and the
    // slow-motion checks; a missing title becomes an empty string.
    auto rulerTitle = [&] { return screen->nsRulerButton2->title(ui::ControlStates::normal).value_or(""); };

    tools.timeLapseInterval->selectValue(10, true);
    EXPECT_EQ(rulerTitle(), "10S");

    auto& slowMotion = *tools.slowMotionList;
    slowMotion.layoutIfNeeded();
    slowMotion.scrollToItem({0, 1}, ui::ScrollPosition::centeredHorizontally, false);
    // The scroll above is made by code without animation, so the end of the movement is reported
    // by hand, which is when the list takes the centred item as its choice.
    slowMotion.scrollViewDidEndDecelerating(slowMotion);
    // Takes the expected rate from the list's own mode table, so the test follows a change to that
    // table. Item 1 must have a mode code, as the result is dereferenced unchecked.
    const int rate = quorin::slowMotionChoice(*quorin::SlowMotionList::modeCode(1)).frameRate;
    EXPECT_EQ(rulerTitle(), std::to_string(rate) + "F");
    EXPECT_EQ(screen->recording().currentSlowMotionFrameRate(), rate);
    settle();

    auto& quality = *screen->settingsVideoQualitySelectorList;
    // Calls the selection handler directly, as a tap on the second item would; the icon and the
    // stored preset id 1 must both follow from it.
    quality.didSelectItemAt(quality, {0, 1});
    EXPECT_EQ(screen->videoQualityButton->image(ui::ControlStates::normal)->name(), "hd1080Icon");
    EXPECT_EQ(S::defaultSettings.selectedVideoPresetId.get(), 1);
}

}  // namespace

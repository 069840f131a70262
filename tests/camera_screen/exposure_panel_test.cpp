// The manual exposure panel inside the camera screen on the simulated phone:
// its buttons, rulers, zoom presets and program strip driven by touches,
// with a recording owner in place of the camera screen's answers.
#include <gtest/gtest.h>

#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "app/core/default_settings.h"
#include "app/core/main_settings.h"
#include "camera_panels/exposure_panel.h"
#include "camera_screen/main_view.h"
#include "platform/ui/nib.h"
#include "platform/ui/renderer.h"
#include "platform/ui/touch_driver.h"
#include "platform/ui/window.h"
#include "tests/camera_screen/shown_camera_screen.h"

namespace {

namespace S = quorin::MainSettings;
using quorin::ExposurePanel;
using quorin::ExposurePanelEvent;

// Everything the panel tells its owner, in order.
struct RecordingOwner : ui::Object, quorin::ExposurePanelDelegate {
    // Menu, height, preset, add-view and program-lens reports share this one list, so a test can
    // check their order against each other, not just that each one came.
    std::vector<std::string> calls;
    // Events are kept as plain integers so that a mismatch prints readable numbers; the tests
    // below compare against the same integers.
    std::vector<int> events;
    std::vector<float> exposureValues;
    std::vector<std::vector<float>> programs;
    std::vector<ui::IndexPath> longPresses;

    // The cast fixes which numbers the tests expect: reordering the ExposurePanelEvent enumerators
    // would change them, for example 3 for opening the zoom and focus rows or 2 for opening the
    // program strip.
    void handleExposurePanelEvent(ExposurePanelEvent e) override { events.push_back(static_cast<int>(e)); }
    void didSelectExposureMenuType(quorin::selectedExposureMenuType t) override {
        calls.push_back("menu " + std::to_string(static_cast<int>(t)));
    }
    // The three flags become three digits in the order zoom, white balance, program, so "height
    // 010" means only the white balance rows are open and "height 000" means all are closed.
    void updateExposurePanelHeight(bool zoom, bool wb, bool program) override {
        calls.push_back(std::string("height ") + (zoom ? "1" : "0") + (wb ? "1" : "0") + (program ? "1" : "0"));
    }
    void didSelectZoomPreset(int preset) override { calls.push_back("preset " + std::to_string(preset)); }
    void showProgramAddView() override { calls.push_back("add view"); }
    void updateProgramAddLabel() override { calls.push_back("add label"); }
    void didLongPressProgram(ui::IndexPath path) override { longPresses.push_back(path); }
    // The empty overrides here and below leave no trace, so ruler reports of this kind cannot
    // disturb the exact comparisons made on calls and events.
    void didSelectISOValue(float) override {}
    void stopContinuousHaptic() override {}
    void didSelectShutterSpeedValue(float) override {}
    void didselectExposureValue(float value) override { exposureValues.push_back(value); }
    void didselectWBValue(float) override {}
    void didselectTiltValue(float) override {}
    void didSelectWhiteBalanceMode(quorin::WbType) override {}
    // Answers true for every value and records nothing, so a zoom ruler that moves during a test
    // is never refused by the owner.
    bool didSelectZoomValue(float) override { return true; }
    // Records twice: the lens goes into calls, where its order among the other reports shows, and
    // the full values go into programs, where they can be compared with the list entry.
    void applyProgram(int lens, const std::vector<float>& program) override {
        calls.push_back("program lens " + std::to_string(lens));
        programs.push_back(program);
    }
    void startContinuousHaptic() override {}
    void setFocusPeakingActive(bool) override {}
    void setLensPosition(float) override {}

    // The menu and height reports, then forgets them.
    std::vector<std::string> take() { return std::exchange(calls, {}); }
};

using testcamera::background;

// Name of the image set for the normal state, or an empty string when there is none, so a missing
// image fails as a readable text mismatch instead of a null access.
std::string foreground(const ui::Button* button) {
    auto image = button->image(ui::ControlStates::normal);
    return image ? image->name() : "";
}

class PanelOnScreen : public testcamera::ShownCameraScreen {
protected:
    PanelOnScreen() { ui::installDrawingTextMetrics(); }  // texts laid out as they are drawn

    // The camera screen shown, its session stopped, the panel answering to
    // the recording owner once the rulers' start-up guard has passed.
    ExposurePanel& showPanel() {
        showStill();
        clock.advance(3);
        ExposurePanel& panel = *screen->exposurePanel;
        // Set only after the clock has advanced, so whatever the panel reports while it starts up
        // does not reach the recorder and each test begins with empty lists. The cast picks the
        // delegate base of a class with two bases.
        panel.delegate = static_cast<quorin::ExposurePanelDelegate*>(&owner);
        return panel;
    }
    // Each tap is followed by one simulated second, so that animations and delayed work started by
    // it have run before the test looks at the panel. Code that taps through its own TouchDriver
    // has to advance the clock itself.
    void tap(const ui::View& view) {
        ui::TouchDriver(*window).tap(view);
        clock.advance(1);
    }
    // The null target asks for window coordinates, the same space that touches are given in and
    // that the picture from drawn() covers.
    ui::Rect inWindow(const ui::View& view) const { return view.convertRect(view.bounds(), nullptr); }
    // Pixels of `rect` in the drawn window that pass `test`.
    int count(const imageio::Image& picture, const ui::Rect& rect, const std::function<bool(ui::Color)>& test) const {
        // The edges are cut to whole pixels and the upper ones are left out: a rectangle from 10.5
        // to 20.5 covers columns 10 to 19. Nothing is clipped here, so the rectangle has to lie
        // inside the picture.
        int n = 0;
        for (int y = int(rect.minY()); y < int(rect.maxY()); ++y)
            for (int x = int(rect.minX()); x < int(rect.maxX()); ++x) n += test(picture.colorAt(x, y));
        return n;
    }
    imageio::Image drawn() {
        // Layout comes first so that constraints changed by a tap are already in the frames being
        // drawn. Scale 1 makes one point one pixel, which lets rectangles from inWindow() index
        // the picture without conversion.
        window->layoutIfNeeded();
        return ui::render(*window, 1);
    }

    RecordingOwner owner;
};

TEST_F(PanelOnScreen, BothNibsBindEveryOutlet) {
    ExposurePanel& panel = showPanel();
    auto unbound = panel.unboundOutlets();
    // The message after << is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(unbound.empty()) << unbound.front();
    EXPECT_EQ(panel.view->superview(), &panel);
    EXPECT_EQ(panel.view->frame(), panel.bounds()) << "pinned to the four edges";
    // An outlet name paired with an object of the wrong type must be refused with false rather
    // than bound.
    EXPECT_FALSE(panel.setOutlet("exposureButton", panel.selectionList.get())) << "a ruler is no button";

    // The cell has a nib of its own, loaded here with the panel as its owner. The result has to
    // stay alive while programCell is used, because that pointer is only borrowed from its
    // top-level views.
    auto cell = ui::NibRegistry::shared().instantiate(quorin::ProgramCell::nibName, panel);
    ASSERT_TRUE(cell && cell->topLevelViews.size() == 1);
    auto* programCell = dynamic_cast<quorin::ProgramCell*>(cell->topLevelViews[0].get());
    ASSERT_NE(programCell, nullptr);
    ASSERT_TRUE(programCell->programButton);
    // With its own touches switched off, the button lets a tap reach the cell under it, and the
    // strip turns that into a selection.
    EXPECT_FALSE(programCell->programButton->isUserInteractionEnabled()) << "the strip takes the tap";
}

TEST_F(PanelOnScreen, ControlButtonsReportAndShowTheirRuler) {
    ExposurePanel& panel = showPanel();
    // One row per control button: the event and menu numbers it must report, then the opacity
    // expected of the exposure, shutter and ISO rulers. At most one of them is 1, because the
    // rulers take turns in the same place.
    struct Case {
        ui::Button* button;
        int event;
        int menu;
        double exposure, shutter, iso;
        const char* onImage;
    };
    // The cases run in this order on one panel, and white balance has to stay last: the checks
    // after the loop start from its open rows. Its null image means that no icon name is compared
    // for it.
    const Case cases[] = {
        {panel.shutterButton.get(), 5, 1, 0, 1, 0, "shutterSpeedIconOn"},
        {panel.isoButton.get(), 6, 2, 0, 0, 1, "isoIconOn"},
        {panel.exposureButton.get(), 4, 0, 1, 0, 0, "exposureIconOn"},
        {panel.wbButton.get(), 7, 3, 0, 0, 0, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.event);
        owner.events.clear();
        owner.take();
        tap(*c.button);
        EXPECT_EQ(owner.events, std::vector<int>{c.event});
        // Only the last call is compared, since a tap may send height reports before the menu; the
        // white balance button does so.
        EXPECT_EQ(owner.calls.back(), "menu " + std::to_string(c.menu));
        EXPECT_EQ(static_cast<int>(panel.selectMenuType), c.menu);
        EXPECT_EQ(panel.selectionList->alpha(), c.exposure);
        EXPECT_EQ(panel.shutterSpeedPanelList->alpha(), c.shutter);
        EXPECT_EQ(panel.isoPanelList->alpha(), c.iso);
        if (c.onImage) {
            EXPECT_EQ(foreground(c.button), c.onImage);
        }
    }
    // White balance is open now: the exposure button collapses its rows.
    EXPECT_TRUE(panel.iswbOn);
    EXPECT_EQ(panel.wbView->alpha(), 1);
    owner.take();
    tap(*panel.exposureButton);
    // Leaving white balance reports the collapsed height first and the new menu second, so the
    // owner hears of the smaller panel before the change of ruler.
    EXPECT_EQ(owner.take(), (std::vector<std::string>{"height 000", "menu 0"}));
    EXPECT_FALSE(panel.iswbOn);
    EXPECT_EQ(panel.wbMenuState, quorin::WbMenuState::closed);
    EXPECT_EQ(panel.wbView->alpha(), 0);
    EXPECT_EQ(panel.wbPresetRulerList->alpha(), 0);
    EXPECT_EQ(foreground(panel.shutterButton.get()), "shutterSpeedIcon");
}

TEST_F(PanelOnScreen, WhiteBalanceIsNoToggleAndBringsBackTheCustomRulers) {
    ExposurePanel& panel = showPanel();
    tap(*panel.wbButton);
    // Drops the reports of the opening tap, so that what follows belongs to the second tap alone.
    owner.events.clear();
    owner.take();
    tap(*panel.wbButton);
    EXPECT_EQ(owner.events, std::vector<int>{7});
    // A second tap closes the rows and opens them again within the same tap, which gives two
    // height reports. The panel ends up open, where a toggle would have ended closed.
    EXPECT_EQ(owner.take(), (std::vector<std::string>{"height 000", "height 010", "menu 3"}));
    EXPECT_TRUE(panel.iswbOn);
    EXPECT_EQ(panel.wbMenuState, quorin::WbMenuState::open);
    EXPECT_EQ(panel.wbPresetsBottom->constant(), 2);
    EXPECT_EQ(panel.wbPresetRulerList->alpha(), 1);

    // Called directly, as a choice among the white balance presets. Custom is the choice that
    // brings out the two extra rulers, each 40 high.
    panel.didSelectWbType(quorin::WbType::custom);
    clock.advance(1);
    EXPECT_EQ(owner.events.back(), 14);
    EXPECT_EQ(foreground(panel.wbButton.get()), "wbCustom");
    EXPECT_EQ(panel.wbRulerListHeight->constant(), 40);
    // Closing takes the ruler height to 0 but keeps isCustomWBOn, and that flag is what lets the
    // next tap on the button bring both rulers back to 40 without a new choice of custom.
    panel.closeSubPanels();
    clock.advance(1);
    EXPECT_EQ(panel.wbRulerListHeight->constant(), 0);
    EXPECT_TRUE(panel.isCustomWBOn) << "the custom choice outlives the closing";
    tap(*panel.wbButton);
    EXPECT_EQ(panel.wbRulerListHeight->constant(), 40);
    EXPECT_EQ(panel.tiltRulerListHeight->constant(), 40);

    // Any preset other than custom has to clear the flag as well as the heights; a flag left set
    // would bring the rulers back at the next opening. Sunny is the example here.
    panel.didSelectWbType(quorin::WbType::sunny);
    clock.advance(1);
    EXPECT_FALSE(panel.isCustomWBOn);
    EXPECT_EQ(panel.tiltRulerListHeight->constant(), 0);
    EXPECT_EQ(owner.events.back(), 9);
}

TEST_F(PanelOnScreen, ZoomAndFocusButtonsShareTheirRows) {
    ExposurePanel& panel = showPanel();
    owner.take();
    tap(*panel.zoomButton);
    // One tap sets both flags, because the zoom and the focus row open and close as a pair
    // whichever of the two buttons is used.
    EXPECT_TRUE(panel.isZoomOn && panel.isFocusOn);
    EXPECT_EQ(owner.take(), std::vector<std::string>{"height 100"});
    EXPECT_EQ(owner.events, std::vector<int>{3});
    // Heights go to 40 and bottom gaps to 2 when open, and all four constants return to 0 on
    // closing, so that closed rows leave no empty space behind.
    for (auto* c : {panel.zoomRulerHeight.get(), panel.manualFocusHeight.get()}) EXPECT_EQ(c->constant(), 40);
    for (auto* c : {panel.manualZoomBottom.get(), panel.manualFocusBottom.get()}) EXPECT_EQ(c->constant(), 2);
    EXPECT_EQ(background(panel.mfButton.get()), "selectedButton");
    EXPECT_EQ(foreground(panel.zoomButton.get()), "zoomSelected");

    // The rows were opened with the zoom button and are closed with the focus button, which shows
    // that both act on the same state.
    tap(*panel.mfButton);
    EXPECT_FALSE(panel.isZoomOn || panel.isFocusOn);
    EXPECT_EQ(owner.take(), std::vector<std::string>{"height 000"});
    EXPECT_EQ(owner.events, std::vector<int>{3}) << "closing sends no event";
    for (auto* c : {panel.zoomRulerHeight.get(), panel.manualFocusHeight.get(), panel.manualZoomBottom.get(),
                    panel.manualFocusBottom.get()})
        EXPECT_EQ(c->constant(), 0);
    EXPECT_EQ(foreground(panel.zoomButton.get()), "zoomUnSelected");

    // From the focus button the event comes before the height.
    owner.events.clear();
    std::vector<std::string> order;
    panel.toggleZoomAndFocus(false);
    EXPECT_EQ(owner.events, std::vector<int>{3});
    EXPECT_EQ(owner.take(), std::vector<std::string>{"height 100"});
}

TEST_F(PanelOnScreen, OpeningTheZoomRowCentresOnlyAnExactFactor) {
    ExposurePanel& panel = showPanel();
    auto& zoom = *panel.ManualZoomList;
    ASSERT_GT(zoom.valuesArray.size(), 300u);
    // currentZoomFactor is shared state outside the panel. It has to be set before the tap,
    // because the ruler looks it up while the row is opening.
    quorin::currentZoomFactor = zoom.valuesArray[250];
    tap(*panel.zoomButton);
    EXPECT_EQ(zoom.filterListSelected, 250);
    // The selected index and the scroll position are checked separately: the first could be right
    // while the ruler still stood elsewhere.
    EXPECT_EQ(zoom.rowUnderCentre(), 250);
    // This tap closes the row, so that the next one opens it again and repeats the lookup with the
    // new factor.
    tap(*panel.zoomButton);
    // Halfway between two neighbouring entries, this factor equals neither of them. The lookup
    // finds no match and the ruler keeps index 250 from the first opening.
    quorin::currentZoomFactor = (zoom.valuesArray[300] + zoom.valuesArray[301]) / 2;
    tap(*panel.zoomButton);
    EXPECT_EQ(zoom.filterListSelected, 250) << "a factor between entries leaves the ruler";
}

TEST_F(PanelOnScreen, FocusLockFlipsTheSettingAndSavesEachTime) {
    ExposurePanel& panel = showPanel();
    // The first round locks and the second unlocks, which relies on the setting starting out
    // unlocked.
    for (bool locked : {true, false}) {
        SCOPED_TRACE(locked);
        tap(*panel.focusLockButton);
        EXPECT_EQ(S::defaultSettings.isFocusLocked.get(), locked);
        EXPECT_EQ(background(panel.focusLockButton.get()), locked ? "focusLockedIcon" : "focusLockIcon");
        // While locked, the focus ruler is dimmed and takes no touches, so the focus cannot be
        // moved by accident; both effects have to be undone together on unlocking.
        EXPECT_NEAR(panel.manualFocusView->alpha(), locked ? 0.55 : 1.0, 1e-6);
        EXPECT_EQ(panel.manualFocusView->isUserInteractionEnabled(), !locked);
        // What was saved comes back.
        S::defaultSettings.isFocusLocked = !locked;
        // The value in memory has just been set to the opposite, so only a value read back from
        // storage can make the next check pass. It also restores the state that the next tap
        // flips.
        quorin::loadSettings();
        EXPECT_EQ(S::defaultSettings.isFocusLocked.get(), locked);
    }
    EXPECT_EQ(owner.events, (std::vector<int>{0, 1}));
}

TEST_F(PanelOnScreen, ProgramButtonOpensAndClosesTheStrip) {
    ExposurePanel& panel = showPanel();
    owner.take();
    tap(*panel.programButton);
    EXPECT_EQ(owner.take(), std::vector<std::string>{"height 001"});
    EXPECT_EQ(owner.events, std::vector<int>{2});
    EXPECT_EQ(panel.programViewHeight->constant(), 50);
    EXPECT_EQ(panel.programViewBottom->constant(), 2);
    EXPECT_EQ(background(panel.programButton.get()), "selectedButton");
    tap(*panel.programButton);
    // Closing reports the new height but no second event, so the event list still holds just the 2
    // from opening.
    EXPECT_EQ(owner.take(), std::vector<std::string>{"height 000"});
    EXPECT_EQ(owner.events, std::vector<int>{2});
    EXPECT_EQ(panel.programViewHeight->constant(), 0);
    EXPECT_EQ(panel.programViewBottom->constant(), 0);
    EXPECT_EQ(background(panel.programButton.get()), "selectionButton");
}

TEST_F(PanelOnScreen, ThePlusButtonOpensTheAddViewThroughTheOwnerOnly) {
    ExposurePanel& panel = showPanel();
    tap(*panel.programButton);
    // The plus is hit by position, 26 points from the window's left edge at the middle height of
    // the strip. The strip has to be open first, because a closed one has a height of 0.
    ui::Point plus{26, inWindow(*panel.programList).midY()};
    owner.take();
    // Without a delegate the tap must change nothing the owner could see. The same tap is then
    // repeated with the delegate back, which proves that the point really hits the plus.
    panel.delegate = nullptr;
    ui::TouchDriver(*window).tap(plus);
    clock.advance(1);
    EXPECT_TRUE(owner.take().empty());
    panel.delegate = static_cast<quorin::ExposurePanelDelegate*>(&owner);
    ui::TouchDriver(*window).tap(plus);
    clock.advance(1);
    EXPECT_EQ(owner.take(), (std::vector<std::string>{"add view", "add label"}));
}

TEST_F(PanelOnScreen, WithoutAnOwnerThePanelStillChangesItself) {
    ExposurePanel& panel = showPanel();
    // The recorder stays alive but detached, so any report that still reached it would show up in
    // the final check.
    panel.delegate = nullptr;
    tap(*panel.wbButton);
    EXPECT_EQ(panel.wbView->alpha(), 1);
    tap(*panel.zoomButton);
    EXPECT_EQ(panel.zoomRulerHeight->constant(), 40);
    tap(*panel.button05);
    // With nobody to confirm the choice, the panel marks the tapped preset itself.
    EXPECT_EQ(background(panel.button05.get()), "selectionButtonSelected");
    // Both calls end in a report to the owner when there is one, so here they check that the panel
    // copes with a null delegate on these paths too.
    panel.didSelectProgram({0, 0.5f, 1, 1});
    panel.didselectFocusValue(0.3f);
    EXPECT_TRUE(owner.calls.empty() && owner.events.empty());
}

TEST_F(PanelOnScreen, ClosingEverythingResetsEveryRow) {
    ExposurePanel& panel = showPanel();
    tap(*panel.isoButton);
    tap(*panel.zoomButton);
    tap(*panel.programButton);
    tap(*panel.wbButton);
    // Custom is chosen so that the white balance and tilt rulers are open as well; otherwise their
    // constants would already be 0 and the checks below would prove nothing about them.
    panel.didSelectWbType(quorin::WbType::custom);
    clock.advance(1);
    // Stops the test if a row failed to open, since closing a panel that was never open would pass
    // every check that follows.
    ASSERT_TRUE(panel.isZoomOn && panel.iswbOn && panel.isProgramOn);
    owner.take();
    panel.closeSubPanels();
    clock.advance(1);
    for (auto* c : {panel.wbRulerListHeight.get(), panel.tiltRulerListHeight.get(), panel.zoomRulerHeight.get(),
                    panel.manualZoomBottom.get(), panel.manualFocusBottom.get(), panel.manualFocusHeight.get(),
                    panel.tintRulerBottom.get(), panel.wbPresetsBottom.get(), panel.programViewHeight.get(),
                    panel.programViewBottom.get()})
        EXPECT_EQ(c->constant(), 0);
    EXPECT_EQ(panel.selectionList->alpha(), 1);
    EXPECT_EQ(panel.isoPanelList->alpha(), 0);
    // Three open groups are closed with a single height report, followed by the return to the
    // exposure menu, not with one report per group.
    EXPECT_EQ(owner.take(), (std::vector<std::string>{"height 000", "menu 0"}));
    EXPECT_EQ(panel.selectMenuType, quorin::selectedExposureMenuType::exposure);
    EXPECT_EQ(foreground(panel.exposureButton.get()), "exposureIconOn");
    EXPECT_EQ(background(panel.programButton.get()), "selectionButton");
}

TEST_F(PanelOnScreen, LandscapeTurnsTheButtonsAndTheLists) {
    ExposurePanel& panel = showPanel();
    panel.setLandscape(true);
    clock.advance(1);
    // The transforms are compared for equality, so the panel has to turn the buttons by the same
    // quarter turn, pi / 2, in the same direction.
    auto quarter = ui::AffineTransform::rotation(std::numbers::pi / 2);
    for (auto* b : {panel.shutterButton.get(), panel.exposureButton.get(), panel.isoButton.get(), panel.wbButton.get(),
                    panel.button05.get(), panel.button1.get(), panel.Button25.get(), panel.zoomButton.get(),
                    panel.mfButton.get(), panel.focusLockButton.get(), panel.programButton.get()})
        EXPECT_EQ(b->transform(), quarter);
    // The braces copy the flags when the loop starts, so they have to be read after setLandscape()
    // and not gathered before it.
    for (bool turned : {panel.selectionList->isLandscape, panel.wbRulerList->isLandscape,
                        panel.wbPresetRulerList->isLandscape, panel.ManualZoomList->isLandscape,
                        panel.manualFocusList->isLandscape, panel.tiltRulerList->isLandscape,
                        panel.programList->isLandscape, panel.shutterSpeedPanelList->isLandscape,
                        panel.isoPanelList->isLandscape})
        EXPECT_TRUE(turned);
    panel.setLandscape(false);
    clock.advance(1);
    EXPECT_EQ(panel.exposureButton->transform(), ui::AffineTransform::identity());
    EXPECT_FALSE(panel.programList->isLandscape);
}

TEST_F(PanelOnScreen, PanningTheExposureRulerReportsItsValues) {
    ExposurePanel& panel = showPanel();
    auto& ruler = *panel.selectionList;
    ASSERT_GE(ruler.filterListSelected, 0);
    EXPECT_EQ(ruler.valuesArray.at(std::size_t(ruler.filterListSelected)), 0.0f) << "the ruler starts at 0";
    // A finger's flick to the left, step by step on the clock.
    ui::Rect frame = inWindow(ruler);
    // One driver is kept for the whole gesture, because the finger number returned by down() ties
    // the moves and the lift to the same touch.
    ui::TouchDriver fingers(*window);
    int finger = fingers.down({frame.midX(), frame.midY()});
    // Ten moves of 15 points, 16 ms apart, carry the finger 150 points to the left in 0.16 s. The
    // clock advances before each move so that the ruler sees a speed and not a single jump.
    for (int step = 1; step <= 10; ++step) {
        clock.advance(0.016);
        fingers.move(finger, {frame.midX() - 15.0 * step, frame.midY()});
    }
    fingers.up(finger);
    // Five seconds give the ruler time to run out and settle before its resting entry is read.
    clock.advance(5);
    ASSERT_FALSE(owner.exposureValues.empty());
    int rest = ruler.filterListSelected;
    ASSERT_GE(rest, 0);
    EXPECT_GT(ruler.valuesArray.at(std::size_t(rest)), 0.0f) << "dragged left: larger values";
    // Entries passed on the way may be reported too; what counts is that the last report matches
    // the entry the ruler rests on.
    EXPECT_EQ(owner.exposureValues.back(), ruler.valuesArray.at(std::size_t(rest)));
}

// One setup of cameras and mode with the look expected from it. A null image or title means that
// it is not compared. A control width of 35 also stands for the manual look, which the loop uses
// to choose the expected priorities.
struct PresetCase {
    const char* name;
    std::int64_t camera;  // run-time camera code
    bool manual;
    std::int64_t mode;
    bool triple, dual, dualWide, wide, ultra, tele, lidar;
    // expected
    bool show05, show1, show25;
    // The group is 110 wide for three presets and 75 for two. With the 1x button alone the width
    // is 0, although that button is not hidden.
    double groupWidth, controlWidth;
    const char* image05;
    const char* title05;
    double zoomAlpha, manualAlpha;
};

TEST_F(PanelOnScreen, PresetsFollowTheCamerasTheModeAndManualMode) {
    ExposurePanel& panel = showPanel();
    const PresetCase cases[] = {
        {"front camera, automatic", 9, false, 0, true, false, true, true, true, true, true,
         false, false, false, 0, 0, nullptr, nullptr, 1, 0},
        {"triple, ultra-wide in use, manual", 5, true, 0, true, false, true, true, true, true, false,
         true, true, true, 110, 35, "selectionButtonSelected", "0,5", 1, 1},
        {"dual-wide without telephoto", 1, true, 0, false, false, true, true, true, false, false,
         true, true, false, 75, 35, "selectionButton", "0,5", 1, 1},
        {"none of triple, dual, dual-wide", 1, true, 0, false, false, false, true, false, false, false,
         false, true, false, 0, 35, "selectionButton", "0,5", 1, 1},
        {"depth photo, LiDAR and dual-wide", 1, true, 3, false, false, true, true, true, false, true,
         true, true, false, 75, 0, "lidarIcon", "", 0, 0},
    };
    // All cases share one panel and the global settings, so each one writes every field it depends
    // on before configuring; a field left out would keep its value from the case before.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto& s = S::defaultSettings;
        S::runTimeValues.currentCameraCode = c.camera;
        s.isCameraManual = c.manual;
        s.quorinModeTag = c.mode;
        s.builtInTripleCamera = c.triple;
        s.builtInDualCamera = c.dual;
        s.builtInDualWideCamera = c.dualWide;
        s.builtInWideAngleCamera = c.wide;
        s.builtInUltraWideCamera = c.ultra;
        s.builtInTelephotoCamera = c.tele;
        s.builtInLiDARDepthCamera = c.lidar;
        // Changing the settings does not update the panel by itself; this call reads them again
        // and sets visibility, widths, opacity and priorities together.
        panel.configureZoomPresets();
        EXPECT_EQ(!panel.button05->isHidden(), c.show05);
        EXPECT_EQ(!panel.button1->isHidden(), c.show1);
        EXPECT_EQ(!panel.Button25->isHidden(), c.show25);
        EXPECT_EQ(panel.zoomPresetWidth->constant(), c.groupWidth);
        for (auto* w : {panel.exposureButtonWidth.get(), panel.shutterSpeedButtonWidth.get(), panel.isoButtonWidth.get(),
                        panel.wbButtonWidth.get(), panel.wbButtonCoverWidth.get()})
            EXPECT_EQ(w->constant(), c.controlWidth);
        if (c.image05) {
            EXPECT_EQ(background(panel.button05.get()), c.image05);
        }
        if (c.title05) {
            EXPECT_EQ(panel.button05->title(ui::ControlStates::normal).value_or(""), c.title05);
        }
        EXPECT_EQ(panel.zoomButton->alpha(), c.zoomAlpha);
        // The casts give the braced list a single element type, which a range-based for loop over
        // it needs.
        for (ui::View* v : {static_cast<ui::View*>(panel.mfButton.get()), panel.manualFocusView.get(),
                            static_cast<ui::View*>(panel.programButton.get()),
                            static_cast<ui::View*>(panel.focusLockButton.get())})
            EXPECT_EQ(v->alpha(), c.manualAlpha);
        // Manual mode alone does not give the manual look: the depth photo case has manual set to
        // true and still expects a width of 0.
        bool manualLook = c.controlWidth == 35;
        // The two constraints compete for the trailing edge and the one at 750 wins. In the manual
        // look the zoom button ends at the focus button; otherwise the zoom panel runs to the safe
        // area.
        EXPECT_EQ(panel.zoomButtonTrailingToMFButton->priority(), manualLook ? 750 : 250);
        EXPECT_EQ(panel.zoomPanelTrailingSafeArea->priority(), manualLook ? 250 : 750);
        if (c.mode == 3) {
            // In depth photo mode the 0.5 button shows the LiDAR icon while the mark still sits on
            // 1x, so the icon does not mean that the LiDAR camera is in use.
            EXPECT_EQ(background(panel.button1.get()), "selectionButtonSelected");
        }
    }
}

// A preset tap is the owner's choice: the owner marks it once its camera or
// zoom is in use (the depth modes with the LiDAR look); a panel without an
// owner marks the tap itself.
TEST_F(PanelOnScreen, PresetTapsReportAndTheMarkWaitsForTheOwner) {
    ExposurePanel& panel = showPanel();
    S::defaultSettings.quorinModeTag = 10;  // depth video
    // Has to follow the change of mode, since the LiDAR look of the 0.5 button is set here.
    panel.configureZoomPresets();
    owner.take();
    tap(*panel.button05);
    EXPECT_EQ(owner.take(), std::vector<std::string>{"preset 0"});
    EXPECT_EQ(background(panel.button05.get()), "lidarIcon") << "not marked before the owner's camera came";
    EXPECT_EQ(background(panel.button1.get()), "selectionButtonSelected");
    // This is the owner's confirmation. Preset numbers run from the left, 0 for the 0.5 button and
    // 2 for the third one, and marking one clears the other two.
    panel.markZoomPreset(0);
    EXPECT_EQ(background(panel.button05.get()), "LidarIconOn");
    EXPECT_EQ(background(panel.button1.get()), "selectionButton");
    EXPECT_EQ(background(panel.Button25.get()), "selectionButton");

    S::defaultSettings.quorinModeTag = 3;  // depth photo
    // Depth photo would normally call for the LiDAR icon, but the reset puts the plain image on
    // the 0.5 button and the mark on 1x.
    panel.resetZoomPresetToWide();
    EXPECT_EQ(background(panel.button05.get()), "selectionButton") << "no LiDAR look after a reset";
    EXPECT_EQ(background(panel.button1.get()), "selectionButtonSelected");

    // Mode 0 has no LiDAR look, so the same rule of reporting first and marking later is now
    // checked with the plain images.
    S::defaultSettings.quorinModeTag = 0;
    panel.configureZoomPresets();
    tap(*panel.Button25);
    EXPECT_EQ(owner.take(), std::vector<std::string>{"preset 2"});
    EXPECT_EQ(background(panel.Button25.get()), "selectionButton");
    panel.markZoomPreset(2);
    EXPECT_EQ(background(panel.Button25.get()), "selectionButtonSelected");
    EXPECT_EQ(background(panel.button1.get()), "selectionButton");

    panel.delegate = nullptr;
    tap(*panel.button05);
    EXPECT_EQ(background(panel.button05.get()), "selectionButtonSelected");
    EXPECT_EQ(background(panel.Button25.get()), "selectionButton");
}

// The function works only from its two arguments, so no screen is shown. The first and third cases
// are both tall and differ only in the model, which shows that the height alone does not decide.
// An empty result leaves the nib's title in place.
TEST(ThirdPresetTitle, FollowsTheScreenAndTheModel) {
    struct Case {
        bool tall;
        const char* model;
        const char* title;  // null: the nib's
    };
    const Case cases[] = {{true, "iPhone 15 Pro Max", "5x"}, {false, "iPhone 15 Pro", "5x"},
                          {true, "iPhone 14 Pro Max", "3x"}, {false, "iPhone 14", nullptr}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.model);
        auto title = quorin::thirdPresetTitle(c.tall, c.model);
        EXPECT_EQ(title.has_value(), c.title != nullptr);
        if (c.title) {
            EXPECT_EQ(*title, c.title);
        }
    }
}

TEST_F(PanelOnScreen, TheExposureRulerReturnsToZeroOnlyWhenItCan) {
    ExposurePanel& panel = showPanel();
    auto& ruler = *panel.selectionList;
    int zero = ruler.filterListSelected;
    // The entries are replaced and reloaded so that the ruler's rows match them. All three are
    // negative, so the search for the first entry at or above 0 finds nothing and index 1, set by
    // hand, has to survive.
    ruler.valuesArray = {-3, -2, -1};
    ruler.reloadData();
    ruler.filterListSelected = 1;
    panel.configureZoomPresets();
    EXPECT_EQ(ruler.filterListSelected, 1) << "no entry at or above 0: the ruler stays";
    // The search skips -0.5 at index 0 and stops at 0.25, index 1, the first entry that is not
    // negative.
    ruler.valuesArray = {-0.5f, 0.25f, 0.5f};
    ruler.reloadData();
    panel.configureZoomPresets();
    EXPECT_EQ(ruler.filterListSelected, 1) << "no 0: the first entry above it";
    EXPECT_GE(zero, 0);
}

// Adds an open program strip to the panel fixture, filled with programs that the test chooses.
class StripOnScreen : public PanelOnScreen {
protected:
    quorin::FunctionsPanelList& openStrip(const quorin::ProgramList& programs) {
        // The list is stored before the screen is shown, so the strip finds it from the start. The
        // reload and the layout after the tap create the cells at the open height, and tests need
        // those cells before they can ask for them.
        S::defaultSettings.programList = programs;
        ExposurePanel& panel = showPanel();
        tap(*panel.programButton);
        panel.programList->reloadData();
        window->layoutIfNeeded();
        return *panel.programList;
    }
    // Finds the button through the strip's own cell for that row, so the row must already have a
    // cell on screen, as it does after openStrip().
    static ui::Button& button(quorin::FunctionsPanelList& strip, int row) {
        auto* cell = dynamic_cast<quorin::ProgramCell*>(strip.cellForItem({0, row}));
        EXPECT_NE(cell, nullptr) << row;
        return *cell->programButton;
    }
};

TEST_F(StripOnScreen, ATapMarksTheProgramAndHandsItOn) {
    // The third value of each program is its camera code, so the three rows stand for codes 1, 2
    // and 3.
    const quorin::ProgramList programs = {{0.1f, 0.5f, 1, 1}, {0.3f, 0.4f, 2, 1}, {-1, 0.2f, 3, 2.5f}};
    auto& strip = openStrip(programs);
    ASSERT_EQ(strip.numberOfItemsInSection(0), 3);
    for (int row = 0; row < 3; ++row)
        EXPECT_EQ(button(strip, row).title(ui::ControlStates::normal), "P" + std::to_string(row + 1));
    // The tap goes to the cell and not to its button, as a user's touch would end up, because the
    // button ignores touches.
    tap(*strip.cellForItem({0, 1}));
    EXPECT_EQ(strip.filterListSelected, 1);
    EXPECT_EQ(owner.programs, std::vector<std::vector<float>>{programs[1]});
    EXPECT_EQ(owner.calls.back(), "program lens 0") << "camera code 2 is the ultra-wide";
    for (int row = 0; row < 3; ++row)
        EXPECT_EQ(background(&button(strip, row)), row == 1 ? "selectionButtonSelected" : "selectionButton") << row;

    // The list shrank behind the strip's back: the mark moves, nothing is sent.
    S::defaultSettings.programList = quorin::ProgramList{programs[0]};
    // Called directly with row 2 while the list now holds one program. The mark is set before the
    // list is consulted, and the missing entry then ends the selection without a report.
    strip.didSelectItemAt(strip, {0, 2});
    EXPECT_EQ(strip.filterListSelected, 2);
    EXPECT_EQ(owner.programs.size(), 1u);
}

TEST_F(StripOnScreen, AFrontCameraOrShortProgramAppliesNothing) {
    // The first program carries camera code 4, the front camera case of this test; the second
    // stops after two values and has no camera code to read. Neither is sent on, yet the mark
    // still moves to the tapped row.
    auto& strip = openStrip({{0.1f, 0.5f, 4, 1}, {0.3f, 0.4f}});
    tap(*strip.cellForItem({0, 0}));
    tap(*strip.cellForItem({0, 1}));
    EXPECT_TRUE(owner.programs.empty());
    EXPECT_EQ(strip.filterListSelected, 1);
}

TEST_F(StripOnScreen, ALongPressReportsOnceWhenItBegins) {
    auto& strip = openStrip({{0, 0.5f, 1, 1}, {0, 0.5f, 1, 2}, {0, 0.5f, 1, 3}});
    // Taken before the press and kept as a point, so the small moves below are measured from where
    // the finger first came down.
    ui::Point centre = ui::TouchDriver::centreInWindow(*strip.cellForItem({0, 2}));
    ui::TouchDriver fingers(*window);
    int finger = fingers.down(centre);
    // Held still for 0.6 s, long enough for the press to be recognised. The report is checked
    // while the finger is still down, which proves that it comes at the beginning and not on
    // lifting.
    clock.advance(0.6);
    EXPECT_EQ(owner.longPresses, (std::vector<ui::IndexPath>{ui::IndexPath{0, 2}}));
    // Shifts of up to 6 points keep the press going and feed it changes, each of which could cause
    // a repeated report if the strip did not look at the state of the gesture.
    for (double dx : {2.0, 4.0, 6.0}) {
        fingers.move(finger, {centre.x + dx, centre.y});
        clock.advance(0.1);
    }
    fingers.up(finger);
    clock.advance(1);
    EXPECT_EQ(owner.longPresses.size(), 1u) << "moving and lifting report nothing more";
}

TEST_F(StripOnScreen, AnEmptyListShowsNothing) {
    auto& strip = openStrip({});
    EXPECT_EQ(strip.numberOfItemsInSection(0), 0);
    EXPECT_TRUE(strip.visibleCells().empty());
}

// ---- screenshots, checked where the layout puts the controls

bool yellow(ui::Color c) { return c.red > 0.8 && c.green > 0.6 && c.blue < 0.3; }
// The three colour tests exclude one another: yellow needs green above 0.6 and red needs it below
// 0.3, while white needs blue above 0.8 and the others need it below 0.3. No pixel can count for
// two of them.
bool red(ui::Color c) { return c.red > 0.8 && c.green < 0.3 && c.blue < 0.3; }
bool white(ui::Color c) { return c.red > 0.8 && c.green > 0.8 && c.blue > 0.8; }

TEST_F(PanelOnScreen, ScreenshotOfTheClosedPanel) {
    ExposurePanel& panel = showPanel();
    auto picture = drawn();
    ui::Rect exposure = inWindow(*panel.exposureButton);
    // The pixel counts are lower limits, not exact numbers, so small changes in how edges or
    // glyphs are drawn do not break the test, while a missing icon does.
    EXPECT_GT(count(picture, exposure, yellow), 20) << "the chosen exposure icon";
    ui::Rect ruler = inWindow(*panel.selectionList);
    // A box 44 wide around the ruler's middle and 22 high from its top edge, so that only the
    // value under the centre line is searched and not its neighbours.
    ui::Rect centre{ruler.midX() - 22, ruler.minY(), 44, 22};
    EXPECT_GT(count(picture, centre, red), 5) << "the chosen value, red under the centre line";
    EXPECT_GT(inWindow(panel).maxY(), ruler.maxY() - 1) << "the ruler row lies inside the panel";
    ui::Rect presets = inWindow(*panel.zoomPresetView);
    EXPECT_GT(presets.minX(), inWindow(*panel.programButton).maxX()) << "the presets at the right of the buttons";
    EXPECT_GT(count(picture, inWindow(*panel.button1), white), 10) << "the \"1x\" title";
}

TEST_F(PanelOnScreen, ScreenshotWithTheZoomAndFocusRowsOpen) {
    ExposurePanel& panel = showPanel();
    tap(*panel.zoomButton);
    // Drawn after the tap's simulated second, so the rows have reached their full height of 40.
    auto picture = drawn();
    ui::Rect zoomRow = inWindow(*panel.zoomRulerView);
    ui::Rect controls = inWindow(*panel.exposureButton);
    EXPECT_EQ(zoomRow.height(), 40);
    // Window coordinates grow downwards, so a bottom edge no greater than the buttons' top edge
    // means that the row lies above them.
    EXPECT_LE(zoomRow.maxY(), controls.minY()) << "the rows open above the control row";
    EXPECT_GT(count(picture, zoomRow, white), 40) << "ticks and labels of the zoom ruler";
    EXPECT_GT(count(picture, inWindow(*panel.manualFocusView), white), 40) << "the focus ruler beside it";
}

TEST_F(StripOnScreen, ScreenshotOfTheStripWithTwoPrograms) {
    auto& strip = openStrip({{0, 0.5f, 1, 1}, {0, 0.5f, 1, 2}});
    auto picture = drawn();
    ui::Rect first = inWindow(*strip.cellForItem({0, 0}));
    EXPECT_EQ(first.width(), 40);
    EXPECT_GT(count(picture, first, white), 15) << "\"P1\" on its button";
    // Confirms that the open strip sits above the button that opened it and does not cover it.
    EXPECT_LE(inWindow(strip).maxY(), inWindow(*screen->exposurePanel->programButton).minY());
}

}  // namespace

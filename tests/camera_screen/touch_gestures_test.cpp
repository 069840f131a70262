// The camera screen driven by fingers: the menus' pans, the indicators'
// drags, tap to focus and expose, the indicators' own tap and pinch to zoom,
// checked on the simulated camera's values.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "camera_screen/gestures_controller.h"
#include "platform/capture/capture_device.h"
#include "platform/capture/capture_input.h"
#include "platform/capture/device_format.h"
#include "platform/imageio/image.h"
#include "platform/ui/renderer.h"
#include "platform/ui/touch_driver.h"
#include "tests/camera_screen/shown_camera_screen.h"

namespace {

namespace S = quorin::MainSettings;

// Puts simulated fingers on a shown camera screen and reads the outcome from the capture device,
// the layout constants, the rulers and rendered pixels. A touch enters through the window, the
// screen's gesture handling turns it into camera work on the session queue, and settle runs that
// queue together with the test clock, so a test has to settle between a gesture and its check of
// the camera. Positions are written in preview container coordinates: inPreview turns them into
// window points for the fingers, devicePointFor into the camera points expected. The settings
// under S are global state, set before the gesture they influence.
class TouchGestures : public testcamera::ShownCameraScreen {
protected:
    void SetUp() override {
        S::defaultSettings.isHelpOn = false;
        showStill();
        // The driver is bound to the window, so the screen has to be shown first.
        fingers = std::make_unique<ui::TouchDriver>(*window);
    }
    capture::CaptureDevice& device() { return *screen->cameraFeedManager().videoDeviceInput()->device(); }
    // The camera's work runs, then the main queue's answers and animations.
    void settle(double seconds = 0.6) {
        screen->cameraFeedManager().sessionQueue().sync([] {});
        clock.advance(seconds);
        // Advancing the clock can run timers that queue more camera work, so the queue is emptied
        // a second time before the main queue is drained.
        screen->cameraFeedManager().sessionQueue().sync([] {});
        clock.drain();
    }
    // A point of the preview container, in the window.
    ui::Point inPreview(double x, double y) { return screen->previewContainer->convertPoint({x, y}, nullptr); }
    // In the container's own coordinates; pass it through inPreview before handing it to a finger.
    ui::Point previewCentre() {
        auto b = screen->previewContainer->bounds();
        return {b.width() / 2, b.height() / 2};
    }
    // The camera point the preview layer gives for a container point.
    ui::Point devicePointFor(ui::Point inContainer) {
        // Goes from container to preview view to camera point. The preview layer expects a point
        // in its own view's coordinates, so skipping the first conversion would shift the result
        // whenever the two views do not coincide.
        auto p = screen->previewView->convertPointFrom(inContainer, screen->previewContainer.get());
        return screen->previewView->previewLayer().captureDevicePointOfInterestForPoint(p);
    }
    void openModesMenu() {
        screen->modeSlectionButtonAction(nullptr);
        clock.advance(0.6);
        // A failed ASSERT in a helper leaves only the helper: the calling test is marked failed
        // but still runs on.
        ASSERT_EQ(screen->modesMenuBottom->constant(), 0);
    }
    // The conversion uses the menu's present position, so call this after the menu has been
    // opened.
    ui::Point inModesMenu() {
        auto& menu = *screen->modesMenuView;
        return menu.convertPoint({menu.bounds().width() / 2, 20}, nullptr);
    }

    std::unique_ptr<ui::TouchDriver> fingers;
};

void expectNear(ui::Point actual, ui::Point expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-3);
    EXPECT_NEAR(actual.y, expected.y, 1e-3);
}

// ---- menu pans

TEST_F(TouchGestures, ReleasedMenuSnapsOpenOrClosesByDistance) {
    const double parked = screen->parkedMenuBottom(*screen->modesMenuView);
    struct Case {
        double down;
        double expected;
    };
    // A drag of 80 down falls short of the closing distance and returns to 0, while 120 passes it
    // and parks the menu; dragging up by 80 also ends at 0. The menu is opened anew each round
    // because the 120 case leaves it closed.
    for (Case c : {Case{80, 0}, Case{120, parked}, Case{-80, 0}}) {
        SCOPED_TRACE(c.down);
        openModesMenu();
        auto from = inModesMenu();
        fingers->drag(from, {from.x, from.y + c.down}, 8);
        clock.advance(1.1);
        EXPECT_DOUBLE_EQ(screen->modesMenuBottom->constant(), c.expected);
        if (c.expected != 0) {
            EXPECT_EQ(screen->modesMenuContainer->alpha(), 0);
        }
    }
}

TEST_F(TouchGestures, DragPastTheThresholdClosesBeforeRelease) {
    S::runTimeValues.isFilmPanelOpen = true;
    openModesMenu();
    // Given a height first, so that the 0 checked below proves the drag closed the submenu.
    screen->settingsSubmenuHeight->setConstant(90);
    auto from = inModesMenu();
    int finger = fingers->down(from);
    // Eight moves of 20 add up to 160, beyond the 120 that closes a released menu. The finger
    // stays down through the checks, so the closing cannot come from the release.
    for (int step = 1; step <= 8; ++step) fingers->move(finger, {from.x, from.y + 20 * step});
    clock.advance(1.1);
    EXPECT_DOUBLE_EQ(screen->modesMenuBottom->constant(), screen->parkedMenuBottom(*screen->modesMenuView));
    EXPECT_EQ(screen->modesMenuContainer->alpha(), 0);
    EXPECT_EQ(screen->settingsSubmenuHeight->constant(), 0);  // the submenus close too
    fingers->up(finger);
}

TEST_F(TouchGestures, CancelledDragStaysWhereLeft) {
    openModesMenu();
    auto from = inModesMenu();
    int finger = fingers->down(from);
    // Six moves of 10 bring the bottom constant to -60. A release this short of the closing
    // distance would snap back to 0, whereas a cancelled touch must leave the menu at -60 even
    // after the animation time.
    for (int step = 1; step <= 6; ++step) fingers->move(finger, {from.x, from.y + 10 * step});
    fingers->cancel(finger);
    clock.advance(1.1);
    EXPECT_DOUBLE_EQ(screen->modesMenuBottom->constant(), -60);
}

TEST_F(TouchGestures, SettingsMenuFollowsTheSameRules) {
    screen->settingsMenuBottom->setConstant(0);
    screen->modesMenuContainer->setAlpha(1);
    // The menu is opened here by its constraint, without the button, so layout has to run before
    // convertPoint or the finger would land where the menu used to be.
    screen->view().layoutIfNeeded();
    auto& menu = *screen->settingsMenuView;
    auto from = menu.convertPoint({menu.bounds().width() / 2, 20}, nullptr);
    fingers->drag(from, {from.x, from.y + 120}, 8);
    clock.advance(1.1);
    EXPECT_DOUBLE_EQ(screen->settingsMenuBottom->constant(), screen->parkedMenuBottom(menu));
    EXPECT_EQ(screen->modesMenuContainer->alpha(), 0);
}

// ---- tap to focus and expose

TEST_F(TouchGestures, TapFocusesAndMetersUnderTheFingerAndPlacesTheIndicators) {
    // Opened beforehand so that the tap can be seen to close it.
    S::runTimeValues.isFilmPanelOpen = true;
    const ui::Point tap{80, 150};
    fingers->tap(inPreview(tap.x, tap.y));
    settle();
    const auto expected = devicePointFor(tap);
    // Requires a tap clearly away from the camera's centre point; otherwise a camera left at 0.5,
    // 0.5 could pass the checks below.
    ASSERT_GT(std::abs(expected.x - 0.5) + std::abs(expected.y - 0.5), 0.05);
    expectNear(device().focusPointOfInterest(), expected);
    expectNear(device().exposurePointOfInterest(), expected);
    EXPECT_EQ(device().focusMode(), capture::FocusMode::autoFocus);
    EXPECT_EQ(device().exposureMode(), capture::ExposureMode::continuousAutoExposure);
    EXPECT_TRUE(device().isSubjectAreaChangeMonitoringEnabled());
    EXPECT_FALSE(S::runTimeValues.isFilmPanelOpen.get());
    EXPECT_EQ(screen->gestures().focusIcon().frame(), (ui::Rect{tap.x, tap.y, 50, 50}));
    // The button reaches 10 points beyond the icon on every side: for the tap at 80, 150 the icon
    // starts there with size 50, the button at 70, 140 with size 70, and both are centred on 105,
    // 175.
    EXPECT_EQ(screen->gestures().focusIconButton().frame(), (ui::Rect{tap.x - 10, tap.y - 10, 70, 70}));
    EXPECT_EQ(screen->gestures().exposureTapIcon().alpha(), 1);
    const auto locks = device().lockCounters();
    EXPECT_EQ(locks.unbalancedUnlocks, 0);
}

TEST_F(TouchGestures, LockedFocusMovesOnlyTheExposure) {
    S::defaultSettings.isFocusLocked = true;
    const auto focusBefore = device().focusPointOfInterest();
    // The ruler's selection is compared too, since a locked focus must keep its manual value as
    // well as its point.
    const int rulerBefore = screen->exposurePanel->manualFocusList->filterListSelected;
    fingers->tap(inPreview(80, 150));
    settle();
    expectNear(device().focusPointOfInterest(), focusBefore);
    expectNear(device().exposurePointOfInterest(), devicePointFor({80, 150}));
    EXPECT_EQ(screen->exposurePanel->manualFocusList->filterListSelected, rulerBefore);
}

TEST_F(TouchGestures, IndicatorTapHidesBothAndRestartsAutomaticMetering) {
    fingers->tap(inPreview(80, 150));
    settle();
    clock.advance(1);  // no double tap with the next
    fingers->tap(screen->gestures().focusIconButton());
    settle();
    auto& indicators = screen->gestures();
    for (ui::View* v : std::vector<ui::View*>{&indicators.focusIcon(), &indicators.exposureTapIcon(),
                                               &indicators.focusIconButton(), &indicators.exposureTapIconButton()})
        EXPECT_EQ(v->alpha(), 0);
    // The preview's tap refused the button's touch: the last request is the indicator's.
    expectNear(device().focusPointOfInterest(), {0.5, 0.5});
    expectNear(device().exposurePointOfInterest(), {0.5, 0.5});
    // Tells this request from the preview's own tap, which leaves the exposure mode at
    // continuousAutoExposure.
    EXPECT_EQ(device().exposureMode(), capture::ExposureMode::autoExpose);
}

TEST_F(TouchGestures, FailedLockChangesNothing) {
    const auto before = device().focusPointOfInterest();
    // Armed just before the tap, so that the lock taken for the tap is the one to fail.
    device().failLocksForTesting(1);
    fingers->tap(inPreview(80, 150));
    settle();
    expectNear(device().focusPointOfInterest(), before);
}

TEST_F(TouchGestures, LensPositionShowsOnTheFocusRulerRounded) {
    // lockForConfiguration returns an error, so false means the lock was obtained.
    ASSERT_FALSE(device().lockForConfiguration());
    (void)device().setFocusModeLocked(0.8649f);
    device().unlockForConfiguration();
    settle();
    screen->showLensPositionOnRuler(device());
    auto& ruler = *screen->exposurePanel->manualFocusList;
    // The selection indexes valuesArray, and a negative one would make at() throw instead of
    // failing the check cleanly.
    ASSERT_GE(ruler.filterListSelected, 0);
    EXPECT_FLOAT_EQ(ruler.valuesArray.at(ruler.filterListSelected), 0.86f);
}

// ---- indicator drags

TEST_F(TouchGestures, IndicatorDragMovesWithTheFingerAndMetersOnRelease) {
    fingers->tap(inPreview(60, 120));
    settle();
    clock.advance(1);
    const auto centre = previewCentre();
    auto from = ui::TouchDriver::centreInWindow(screen->gestures().focusIconButton());
    // Moving alone changes nothing on the camera.
    int finger = fingers->down(from);
    fingers->move(finger, {from.x + 30, from.y + 30});
    fingers->move(finger, inPreview(centre.x, centre.y));
    settle(0.3);
    expectNear(device().focusPointOfInterest(), devicePointFor({60, 120}));
    // While dragged, the icon hangs up and to the left of the finger, its lower right corner at
    // the touch; after a tap its upper left corner is there instead. The button keeps its 10-point
    // margin, hence the 60.
    EXPECT_EQ(screen->gestures().focusIcon().frame().origin, (ui::Point{centre.x - 50, centre.y - 50}));
    EXPECT_EQ(screen->gestures().focusIconButton().frame().origin, (ui::Point{centre.x - 60, centre.y - 60}));
    fingers->up(finger);
    settle();
    // The camera gets the point under the finger, here the preview's centre, and not the middle of
    // the icon, which lies 25 points up and left of it.
    expectNear(device().focusPointOfInterest(), {0.5, 0.5});
    EXPECT_EQ(device().focusMode(), capture::FocusMode::autoFocus);
    // The exposure stays where the tap put it.
    expectNear(device().exposurePointOfInterest(), devicePointFor({60, 120}));

    // The exposure indicator's button is uncovered now.
    clock.advance(1);
    fingers->drag(ui::TouchDriver::centreInWindow(screen->gestures().exposureTapIconButton()),
                  inPreview(centre.x, centre.y), 6);
    settle();
    expectNear(device().exposurePointOfInterest(), {0.5, 0.5});
    EXPECT_EQ(device().exposureMode(), capture::ExposureMode::continuousAutoExposure);
}

// ---- pinch

TEST_F(TouchGestures, PinchMultipliesTheCamerasZoomWithinLimits) {
    const double formatMaximum = device().activeFormat()->videoMaxZoomFactor;
    // Ensures that the first case's result of 6 comes from multiplying and not from the format's
    // limit.
    ASSERT_GT(formatMaximum, 6);
    struct Case {
        double last, from, to, expected;
    };
    // The new zoom is the old one times the ratio of finger distances: 2 * 300 / 100 = 6; 6 * 30 /
    // 300 = 0.6, raised to 1; 10 * 300 / 100 = 30, cut to the format's maximum.
    for (Case c : {Case{2, 100, 300, 6}, Case{6, 300, 30, 1}, Case{10, 100, 300, formatMaximum}}) {
        SCOPED_TRACE(c.last);
        screen->setZoomFactor(c.last);
        settle(5);
        const auto centre = previewCentre();
        fingers->pinch(inPreview(centre.x, 150), c.from, c.to, 8);
        settle(5);
        EXPECT_NEAR(screen->gestures().lastZoomFactor(), c.expected, 1e-9);
        EXPECT_NEAR(device().videoZoomFactor(), c.expected, 1e-6);
    }
}

// A refused pinch moves neither the camera nor the zoom ruler, whose value
// would zoom the manual camera (the default) itself.
TEST_F(TouchGestures, RawFormatsRefuseThePinchLeavingZoomAndRuler) {
    auto& ruler = *screen->exposurePanel->ManualZoomList;
    for (bool manual : {true, false})
        for (int format : {3, 4}) {
            SCOPED_TRACE(testing::Message() << "manual " << manual << " format " << format);
            S::defaultSettings.isCameraManual = manual;
            // The previous round left a refusing format selected, so each round goes back to
            // format 0 while camera and ruler are both put at 2.
            S::defaultSettings.selectedFileFormatId = 0;
            screen->setZoomFactor(2);
            ruler.selectDirectly(2.0f, false);
            settle(5);
            S::defaultSettings.selectedFileFormatId = format;
            // Emptied so that a message from an earlier round cannot satisfy the check.
            screen->infoLabel->setText("");
            fingers->pinch(inPreview(previewCentre().x, 150), 100, 300, 8);
            settle(5);
            // Had the pinch been accepted, the zoom would be 2 * 300 / 100 = 6.
            EXPECT_NEAR(device().videoZoomFactor(), 2, 1e-6);
            ASSERT_GE(ruler.filterListSelected, 0);
            EXPECT_FLOAT_EQ(ruler.valuesArray.at(ruler.filterListSelected), 2.0f);
            EXPECT_EQ(screen->infoLabel->text(), quorin::localizedText("bayerRawZoomError"));
            EXPECT_FALSE(screen->doNotShowThisMessageAgain->isHidden());
        }
}

TEST_F(TouchGestures, PinchDoesNothingWithFlashModeSeven) {
    S::defaultSettings.selectedFlashModeId = 7;
    fingers->pinch(inPreview(previewCentre().x, 150), 100, 300, 8);
    settle(5);
    // Zoom starts at 1, and this pinch would otherwise have tripled it.
    EXPECT_EQ(screen->gestures().lastZoomFactor(), 1);
    EXPECT_EQ(device().videoZoomFactor(), 1);
}

// Pinched to 4x, then back to 1x with the zoom preset: a slight pinch stays
// near 1x instead of jumping back to where the last pinch ended.
TEST_F(TouchGestures, APinchStartsFromTheZoomAPresetSet) {
    S::defaultSettings.isCameraManual = false;
    screen->exposurePanel->configureZoomPresets();
    settle();
    const auto centre = previewCentre();
    fingers->pinch(inPreview(centre.x, 150), 100, 400, 8);
    settle(5);
    ASSERT_NEAR(device().videoZoomFactor(), 4, 1e-6);
    fingers->tap(*screen->exposurePanel->button1);
    settle(5);
    const double preset = device().videoZoomFactor();
    // Without a real drop from 4x, the last check could not tell a pinch starting at the preset
    // from one starting at the old zoom.
    ASSERT_LT(preset, 3) << "the 1x preset zoomed out";
    fingers->pinch(inPreview(centre.x, 150), 100, 110, 8);
    settle(5);
    // With a preset of exactly 1 this expects 1.1; a pinch that still started from the earlier 4x
    // would give 4.4.
    EXPECT_NEAR(device().videoZoomFactor(), preset * 1.1, 1e-6);
}

// ---- screenshot

bool yellow(ui::Color c) { return c.red > 0.8 && c.green > 0.6 && c.blue < 0.3; }

// The right and bottom edges are excluded and coordinates are cut to whole pixels, so a 50 by 50
// rectangle at whole coordinates tests 2500 pixels.
int countIn(const imageio::Image& picture, const ui::Rect& rect, bool (*test)(ui::Color)) {
    int n = 0;
    for (int y = int(rect.minY()); y < int(rect.maxY()); ++y)
        for (int x = int(rect.minX()); x < int(rect.maxX()); ++x) n += test(picture.colorAt(x, y));
    return n;
}

TEST_F(TouchGestures, ScreenshotShowsTheFocusMarkWhereTapped) {
    const ui::Point tap{80, 150};
    // Rendered at scale 1, so that window points can serve directly as pixel positions in countIn.
    auto before = ui::render(*window, 1);
    fingers->tap(inPreview(tap.x, tap.y));
    settle(1);
    window->layoutIfNeeded();
    auto after = ui::render(*window, 1);
    const auto corner = inPreview(tap.x, tap.y);
    // The mark's yellow frame lies in the 50-point square from the tap down and right.
    ui::Rect mark{corner.x, corner.y, 50, 50};
    EXPECT_LT(countIn(before, mark, yellow), 10);
    EXPECT_GT(countIn(after, mark, yellow), 60);
    // This square ends 10 points short of the tap. A mark centred on the finger would reach 25
    // points up and left, into the square, and be counted.
    EXPECT_LT(countIn(after, ui::Rect{corner.x - 60, corner.y - 60, 50, 50}, yellow), 10) << "nothing above it";
}

}  // namespace

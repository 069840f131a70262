// The camera screen's dual-video mode: the window layouts and their frames,
// the swap, the pickers' reports, the record button over the recording
// switches, and the screen drawn with the three cameras running.
#include <gtest/gtest.h>

#include <cmath>

#include "app/core/default_settings.h"
#include "app/core/localization_tool.h"
#include "app/core/main_settings.h"
#include "camera_screen/dual_video_controller.h"
#include "camera_screen/main_view.h"
#include "camera_screen/recording_controller.h"
#include "platform/capture/device_discovery.h"
#include "platform/dispatch/clock.h"
#include "platform/foundation/console.h"
#include "platform/foundation/device_profile.h"
#include "platform/foundation/data_folder.h"
#include "platform/imageio/image_encoding.h"
#include "platform/media/movie_fragments.h"
#include "platform/ui/application.h"
#include "platform/ui/device.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/renderer.h"
#include "platform/ui/window.h"
#include "tests/platform/capture/capture_test_support.h"
#include "tests/platform/media/media_test_support.h"
#include "tests/support/hang_guard.h"
#include "tests/support/temp_folder.h"
#include "tests/support/whats_new_seen.h"

namespace {

namespace S = quorin::MainSettings;
using capture::DevicePosition;
using quorin::MainView;

// Compares edges and size within 0.01 rather than exactly, since the layouts work from a float
// share such as 0.3f widened to double. A mismatch is reported at these lines, not at the
// caller's, so callers that loop over cases set a SCOPED_TRACE first.
void expectFrame(const ui::View& view, ui::Rect expected) {
    ui::Rect r = view.frame();
    EXPECT_NEAR(r.minX(), expected.minX(), 0.01);
    EXPECT_NEAR(r.minY(), expected.minY(), 0.01);
    EXPECT_NEAR(r.width(), expected.width(), 0.01);
    EXPECT_NEAR(r.height(), expected.height(), 0.01);
}

// Fixture for the whole camera screen on a manual clock: nothing timed happens until a test drains
// or advances it. A test calls show or showStill first, since screen is null until then, and
// enterDualVideo only after show. The multi-camera manager does not exist before enterDualVideo,
// so a test that reads it earlier must check for null.
class DualVideo : public ::testing::Test {
protected:
    // The settings, run-time values and application are shared by the whole process, so they are
    // put back to their defaults before a screen can read them. The phone's profile is set before
    // the devices are reset, so that the cameras found are that phone's.
    DualVideo() {
        foundation::setDeviceProfile("pro");
        capture::resetDevices();
        S::defaultSettings = quorin::makeDefaultSettings();
        S::runTimeValues.reset();
        ui::Application::shared().reset();
        quorin::registerMainView();
    }
    // Takes things down from the cameras outwards: the session stops, the work it queued runs
    // while the manager still exists, and only then is the manager released. The clock then moves
    // on a second, so that what falls due in it runs while the screen is still held. Screen and
    // manager are tested for null because a test may end before either was made.
    ~DualVideo() override {
        if (screen && screen->multiCameraFeedManager) {
            screen->multiCameraFeedManager->stopMultiCamSession();
            settle();
            screen->multiCameraFeedManager.reset();
        }
        clock.advance(1);
        window.reset();
        screen.reset();
        ui::Application::shared().reset();
        S::defaultSettings = quorin::makeDefaultSettings();
        S::runTimeValues.reset();
    }
    void show() {
        // Marked before the screen is made, so that the news of a version does not come up over
        // the views under test.
        testsupport::markWhatsNewSeen();
        screen = std::make_shared<MainView>();
        nav = std::make_shared<ui::NavigationController>(screen);
        window = ui::make<ui::Window>(ui::Screen::main().bounds());
        window->setRootViewController(nav);
        window->makeKeyAndVisible();
        clock.drain();
        // Lets the transition's full length pass, so that tests start from a screen at rest.
        clock.advance(ui::ViewController::transitionDuration);
    }
    // A shown screen whose single-camera session is stopped: the layout
    // tests need no frames, and none then arrive while the views go.
    void showStill() {
        show();
        screen->cameraFeedManager().stopSession();
        // An empty block run with sync returns only when the work queued before it is done, so the
        // stop has finished here. The drain after it runs what the stop handed back to the clock.
        screen->cameraFeedManager().sessionQueue().sync([] {});
        clock.drain();
    }
    // The modes menu's dual-video button, tapped as a user taps it: the
    // single session stops, then the multi-camera one starts.
    void enterDualVideo() {
        screen->modeSlectionButton->sendActions(ui::ControlEvent::touchUpInside);
        screen->dualVideoButton->sendActions(ui::ControlEvent::touchUpInside);
        auto& single = screen->cameraFeedManager();
        // The manager is made only after the single session's stop has gone through its queue and
        // back to the clock, so each round waits for the one and then runs the other. Ten rounds
        // bound the wait: a start that never comes fails the check below instead of hanging.
        for (int round = 0; round < 10 && !screen->multiCameraFeedManager; ++round) {
            single.sessionQueue().sync([] {});
            clock.drain();
        }
        ASSERT_TRUE(screen->multiCameraFeedManager) << "started once the single session has stopped";
        EXPECT_FALSE(single.session().isRunning());
        // 7 is the dual-video mode's tag, the one under which didselectDualWindowSizeValue applies
        // a size.
        EXPECT_EQ(S::defaultSettings.quorinModeTag.get(), 7);
        settle();
    }
    // Runs the work already queued, without moving time on; callers advance the clock themselves.
    // Work on one queue can hand on to another or to the clock, so a single pass could leave the
    // last step undone; three passes follow such a chain further. Before dual video is entered
    // there is no manager and only the clock is drained.
    void settle() {
        auto* manager = screen->multiCameraFeedManager.get();
        for (int i = 0; i < 3; ++i) {
            if (manager) {
                manager->sessionQueue().sync([] {});
                manager->dataOutputQueue().sync([] {});
            }
            clock.drain();
        }
    }
    static void useSmallFormats() { capturetest::useSmallFormats(); }
    // The preview area of the layout tables.
    void usePhoneArea() {
        // Both views get the same fixed area, since the expected frames are worked out from 390 by
        // 844. Call this before applying a layout: frames that are already placed are not worked
        // out again here.
        screen->previewView->setFrame({0, 0, 390, 844});
        screen->dualContainer->setFrame({0, 0, 390, 844});
    }

    // Declared first and so destroyed last: members go in reverse order, and the screen and window
    // below may still use the clock while they go.
    dispatch::ManualClock clock;
    // A folder of its own for each test, so that a search for a take's movie finds no movie of
    // another test.
    testsupport::FreshDataFolder data;
    foundation::ConsoleCapture console;
    std::shared_ptr<MainView> screen;
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<ui::NavigationController> nav;
};

// Checks the geometry alone, with no manager and no running session: the front camera is the small
// window, the back one fills the area, and the ultra-wide one has a place in layouts 0 to 4 only.
TEST_F(DualVideo, LayoutsPlaceTheWindowsAsTheirTableSays) {
    showStill();
    screen->dualVideo().layoutMultiCameraPreviews();
    usePhoneArea();
    auto& back = *screen->backCameraVideoPreviewView;
    auto& front = *screen->frontCameraVideoPreviewView;
    auto& ultra = *screen->backUltraCameraVideoPreviewView;
    const double w = 390, h = 844, sw = 390 * double(0.3f), sh = 844 * double(0.3f);
    // The four corners keep 10 points from the edges. With sw 117 and sh 253.2 the top right
    // window starts at x 390 - 117 - 10 = 263, the bottom ones at y 844 - 253.2 - 10 = 580.8, and
    // the centred one at (136.5, 295.4).
    const ui::Rect tl{10, 10, sw, sh}, tr{w - sw - 10, 10, sw, sh}, br{w - sw - 10, h - sh - 10, sw, sh},
        bl{10, h - sh - 10, sw, sh}, c{w / 2 - sw / 2, h / 2 - sh / 2, sw, sh};
    // An empty ultra means the layout must leave the ultra-wide window's frame alone. In layouts 0
    // to 3 that window sits one corner anticlockwise from the front camera's; in layout 4 the
    // front one is centred and the ultra-wide one top left.
    const struct {
        int layout;
        ui::Rect pip;
        std::optional<ui::Rect> ultra;
    } cases[] = {{0, tr, tl}, {1, br, tr}, {2, bl, br}, {3, tl, bl}, {4, c, tl},
                 {5, tl, {}}, {6, tr, {}}, {7, br, {}}, {8, bl, {}}, {9, c, {}}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.layout);
        // A frame that no layout produces, set anew for each case: if layouts 5 to 9 moved the
        // ultra-wide window, or one of 0 to 4 failed to, it would show.
        ultra.setFrame({1, 2, 3, 4});
        screen->applyMultiCameraLayout(k.layout, DevicePosition::front, 0.3f);
        expectFrame(back, {0, 0, w, h});
        expectFrame(front, k.pip);
        expectFrame(ultra, k.ultra.value_or(ui::Rect{1, 2, 3, 4}));
    }
    // Layout 0 at the defaults: about (263, 10) and (10, 10), 117 x 253.2.
    screen->applyMultiCameraLayout(0, DevicePosition::front, 0.3f);
    EXPECT_NEAR(front.frame().minX(), 263, 0.01);
    EXPECT_NEAR(front.frame().height(), 253.2, 0.01);
    // Layout 9 at 0.5 is centred; sizes 0 and 1 put the windows at the margins or shift them.
    screen->applyMultiCameraLayout(9, DevicePosition::front, 0.5f);
    expectFrame(front, {w / 4, h / 4, w / 2, h / 2});
    screen->applyMultiCameraLayout(0, DevicePosition::front, 0.0f);
    // With no width the right-hand margin alone counts: x is 390 - 0 - 10 = 380.
    expectFrame(front, {w - 10, 10, 0, 0});
    expectFrame(ultra, {10, 10, 0, 0});
    screen->applyMultiCameraLayout(1, DevicePosition::front, 1.0f);
    // At full size the margin pushes the window out of the area: 390 - 390 - 10 and 844 - 844 - 10
    // both give -10. The frame is not clamped.
    expectFrame(front, {-10, -10, w, h});
    // The full window lowest, the ultra-wide window topmost.
    const auto& stack = screen->dualContainer->subviews();
    ASSERT_EQ(stack.size(), 3u);
    EXPECT_EQ(stack.front().get(), &back);
    EXPECT_EQ(stack.back().get(), &ultra);
    // Outside 0 to 9 the small windows stay where they are.
    screen->applyMultiCameraLayout(12, DevicePosition::front, 0.3f);
    expectFrame(front, {-10, -10, w, h});
}

// The swap exchanges the two cameras' frames and their stacking but keeps the chosen layout, so a
// second swap must give back the first state exactly.
TEST_F(DualVideo, SwapTwiceRestoresAndSizeOutsideTheModeOnlyLogs) {
    showStill();
    screen->dualVideo().layoutMultiCameraPreviews();
    usePhoneArea();
    screen->applyMultiCameraLayout(0, DevicePosition::front, 0.3f);
    auto& back = *screen->backCameraVideoPreviewView;
    auto& front = *screen->frontCameraVideoPreviewView;
    // Copied before the swap, as the view's own frame changes: in layout 0 at 0.3 it is (263, 10),
    // 117 by 253.2.
    const ui::Rect small = front.frame();
    screen->dualVideo().togglePiP();
    EXPECT_EQ(screen->dualVideo().pipDevicePosition(), DevicePosition::back);
    expectFrame(front, {0, 0, 390, 844});
    expectFrame(back, small);
    EXPECT_EQ(screen->dualContainer->subviews().front().get(), &front) << "the full window goes lowest";
    EXPECT_FALSE(front.layer().hasAnimations());
    EXPECT_FALSE(back.layer().hasAnimations()) << "the swap is instant";
    screen->dualVideo().togglePiP();
    EXPECT_EQ(screen->dualVideo().pipDevicePosition(), DevicePosition::front);
    expectFrame(back, {0, 0, 390, 844});
    expectFrame(front, small);
    EXPECT_EQ(screen->dualVideo().multiCamSelectionType(), 0);

    // Outside the dual-video mode a size is only logged.
    console.clear();
    screen->dualVideo().didselectDualWindowSizeValue(0.5f);
    EXPECT_TRUE(console.contains("didselectDualWindowSizeValue : 0.5"));
    EXPECT_FLOAT_EQ(screen->dualVideo().multiCamSize(), 0.3f);
    expectFrame(front, small);
    // The tag is set by hand, without starting the cameras: the size handler goes by the mode
    // setting, not by a running manager.
    S::defaultSettings.quorinModeTag = 7;
    screen->dualVideo().didselectDualWindowSizeValue(0.5f);
    EXPECT_FLOAT_EQ(screen->dualVideo().multiCamSize(), 0.5f);
    // The new size is applied to layout 0 at once: 390 * 0.5 = 195 wide and 844 * 0.5 = 422 high,
    // so x is 390 - 195 - 10 = 185.
    expectFrame(front, {390 - 195 - 10, 10, 195, 422});
}

// Here the cameras run, because a layout choice does more than place windows: it also starts or
// stops the ultra-wide stream, changes the ruler button's icon and tells the manager where the
// small window is.
TEST_F(DualVideo, LayoutChoicesStartAndStopTheUltraWideStream) {
    show();
    // Before the manager exists a layout still places the windows.
    screen->dualVideo().layoutMultiCameraPreviews();
    screen->dualVideo().didselectDualWindow(6);
    EXPECT_EQ(screen->dualVideo().multiCamSelectionType(), 6);
    EXPECT_TRUE(screen->backUltraCameraVideoPreviewView->isHidden());

    enterDualVideo();
    auto& manager = *screen->multiCameraFeedManager;
    // Fatal, since the stream checks below mean nothing over cameras that were not set up.
    ASSERT_EQ(manager.setupResult(), quorin::QuorinMultiCameraFeedManager::SessionSetupResult::success);
    EXPECT_EQ(screen->nsRulerButton2->alpha(), 1);
    for (int layout = 0; layout < 10; ++layout) {
        SCOPED_TRACE(layout);
        screen->dualVideo().didselectDualWindow(layout);
        settle();
        EXPECT_EQ(screen->dualVideo().multiCamSelectionType(), layout);
        // Layouts 0 to 4 have a place for the ultra-wide window and need its stream; 5 to 9 have
        // none, so the stream stops and the view hides. Going from 0 up to 9, the stream stops
        // once, at 5.
        EXPECT_EQ(manager.isUltraCameraStoped(), layout >= 5);
        EXPECT_EQ(screen->backUltraCameraVideoPreviewView->isHidden(), layout >= 5);
        auto image = screen->nsRulerButton2->backgroundImage(ui::ControlStates::normal);
        ASSERT_TRUE(image);
        EXPECT_EQ(image->name(), quorin::DualWindowSelectionList::iconName(layout, true));
        // The manager's small window follows the view.
        ui::Rect pip = screen->frontCameraVideoPreviewView->frame();
        ui::Rect area = screen->previewView->frame();
        // The manager holds the small window as a share of the preview area, not in points: x 263
        // in an area 390 wide would be about 0.674.
        EXPECT_NEAR(manager.normalizedPipFrame().minX(), pip.minX() / area.width(), 1e-3);
    }
    // A layout outside 0 to 9 starts the ultra-wide stream and keeps the rest.
    screen->dualVideo().didselectDualWindow(42);
    settle();
    // 9 is the loop's last choice, and it had stopped the stream, so both the kept layout and the
    // restarted stream show here.
    EXPECT_EQ(screen->dualVideo().multiCamSelectionType(), 9);
    EXPECT_FALSE(manager.isUltraCameraStoped());
    EXPECT_FALSE(screen->backUltraCameraVideoPreviewView->isHidden());
}

// The switches decide which movies a press starts. The toggle is called directly, so the test
// covers its choice of recorders and the record look, not the button's wiring.
TEST_F(DualVideo, RecordButtonFollowsTheRecordingSwitches) {
    useSmallFormats();
    show();
    auto& settings = S::defaultSettings;
    // All four off: nothing at all.
    settings.isMultiCam1CanWrite = false;
    settings.isMultiCam2CanWrite = false;
    settings.isMultiCam3CanWrite = false;
    settings.isMultiMixedCanWrite = false;
    enterDualVideo();
    screen->dualVideo().toggleMultiCameraRecording();
    // A full second, so that a clock started by mistake would have come into view.
    clock.advance(1);
    EXPECT_EQ(screen->timerView->alpha(), 0);
    EXPECT_FALSE(screen->recording().isRecordTimerTicking());

    // The mix off, the three cameras on: three recordings and the clock.
    settings.isMultiCam1CanWrite = true;
    settings.isMultiCam2CanWrite = true;
    settings.isMultiCam3CanWrite = true;
    screen->dualVideo().toggleMultiCameraRecording();
    // Read before any time passes: the press itself sets the label to zero, so no earlier take's
    // time can show.
    EXPECT_EQ(screen->timerRecordLabel->text(), std::optional<std::string>("00:00:00"));
    clock.advance(0.6);
    settle();
    auto& manager = *screen->multiCameraFeedManager;
    EXPECT_TRUE(S::runTimeValues.isMultiCam1Recording);
    EXPECT_TRUE(S::runTimeValues.isMultiCam3Recording);
    for (int camera : {1, 2, 3}) EXPECT_TRUE(manager.isRecording(camera)) << camera;
    // recordingStarted tells of the mixed movie alone, so it stays false while all three cameras
    // record.
    EXPECT_FALSE(manager.recordingStarted()) << "no mixed movie";
    EXPECT_EQ(screen->timerView->alpha(), 1);
    EXPECT_EQ(screen->shutterButton->image(ui::ControlStates::normal)->name(), "shutterButtonVideoStop");
    clock.advance(1);
    settle();
    // 1.6 seconds have passed since the press, 0.6 and then 1, and the label shows whole seconds
    // only.
    EXPECT_EQ(screen->timerRecordLabel->text(), std::optional<std::string>("00:00:01"));

    // The next press stops them all.
    screen->dualVideo().toggleMultiCameraRecording();
    // The record look is not checked until a second after the stop, which leaves time for the
    // screen's reset to end it and set the count back to 0.
    clock.advance(1);
    settle();
    for (int camera : {1, 2, 3}) EXPECT_FALSE(manager.isRecording(camera)) << camera;
    EXPECT_FALSE(S::runTimeValues.isMultiCam2Recording);
    EXPECT_EQ(screen->timerView->alpha(), 0);
    EXPECT_EQ(screen->recording().recordTimerTime(), 0);
    EXPECT_EQ(screen->shutterButton->image(ui::ControlStates::normal)->name(), "shutterButtonVideo");
}

// The storage fills during a dual-video take, in the mixed layout and with
// one movie per camera: the take ends by itself soon after, rather than
// running on into nothing until the stop. The screen then says it was cut
// short and is kept in Recovery, its record look has ended, and the movie
// stays whole up to its last fragment where Recovery lists it. The next
// press records again.
TEST_F(DualVideo, StorageFillingEndsTheTakeAtOnceAndKeepsWhatWasRecorded) {
    useSmallFormats();
    show();
    struct Case {
        const char* name;
        bool mixed;
    } const cases[] = {{"the mixed movie", true}, {"one movie per camera", false}};
    auto& settings = S::defaultSettings;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        settings.isMultiMixedCanWrite = c.mixed;
        settings.isMultiCam1CanWrite = !c.mixed;
        settings.isMultiCam2CanWrite = false;
        settings.isMultiCam3CanWrite = false;
        // Entered in the first round only, after that round's switches are set. The second round
        // records on the same manager, so it also shows that a take cut short leaves nothing
        // behind that blocks a different kind of take.
        if (!screen->multiCameraFeedManager) enterDualVideo();
        auto& dual = screen->dualVideo();
        screen->shutterButton->sendActions(ui::ControlEvent::touchUpInside);
        // Two seconds in tenths rather than one jump, so that the work due in each step passes
        // through the manager's queues before more falls due.
        for (int i = 0; i < 20; ++i) {
            clock.advance(0.1);
            settle();
        }
        ASSERT_TRUE(dual.isRecording());
        // The mixed movie is written in the temporary folder, the cameras' own movies in the
        // documents folder.
        const auto folder = c.mixed ? foundation::temporaryFolder() : foundation::documentsFolder();
        const auto twin = mediatest::movieBesideTwin(folder);
        ASSERT_FALSE(twin.empty());
        // Two paths to keep apart: twin is the plain movie, and kept is the same movie written in
        // fragments. After the failure the fragments must remain and the plain movie must be gone.
        const auto kept = mediatest::fragmentedTwinOf(twin);
        // The storage fills once a fragment is kept, however slowly the writer keeps up.
        ASSERT_TRUE(testsupport::stepUntil([&] { return media::movieHoldsSamples(kept); }, [&] {
            clock.advance(0.1);
            settle();
        }));
        {
            // Tied to this block, which closes before the next press: that take has to be able to
            // write again.
            mediatest::FullStorage full(twin);
            // Allows up to 4 seconds for the take to end by itself; no stop is sent.
            for (int i = 0; i < 40 && dual.isRecording(); ++i) {
                clock.advance(0.1);
                settle();
            }
            EXPECT_FALSE(dual.isRecording()) << "the failed writer still records";
            // The take ends before the screen's look does, so another second runs before the look
            // and the message are checked.
            for (int i = 0; i < 10; ++i) {
                clock.advance(0.1);
                settle();
            }
        }
        EXPECT_NE(screen->helperLabel->text().value_or("").find(quorin::localizedText("recordingCutShortKept")),
                  std::string::npos)
            << screen->helperLabel->text().value_or("");
        EXPECT_EQ(screen->timerView->alpha(), 0);
        EXPECT_FALSE(screen->recording().isRecordTimerTicking());
        EXPECT_EQ(screen->shutterButton->image(ui::ControlStates::normal)->name(), "shutterButtonVideo");
        // The modes button takes touches again only when the screen is unlocked.
        EXPECT_TRUE(screen->modeSlectionButton->isUserInteractionEnabled());
        EXPECT_TRUE(media::movieHoldsSamples(kept)) << kept;
        EXPECT_FALSE(std::filesystem::exists(twin));

        screen->shutterButton->sendActions(ui::ControlEvent::touchUpInside);
        clock.advance(0.6);
        settle();
        EXPECT_TRUE(dual.isRecording()) << "the next press records";
        screen->shutterButton->sendActions(ui::ControlEvent::touchUpInside);
        // Two more seconds after the stop, so that this take is over before the next round changes
        // the switches and presses again.
        for (int i = 0; i < 20; ++i) {
            clock.advance(0.1);
            settle();
        }
        EXPECT_FALSE(dual.isRecording());
    }
}

// Compares the drawn screen with each camera view drawn alone, so a window that is placed rightly
// but covered, empty or fed by the wrong camera is caught. It uses layout 0 at the default size,
// on the screen's own preview area.
TEST_F(DualVideo, ScreenShowsEachCameraAtItsPlace) {
    S::defaultSettings.isHelpOn = false;  // no help card over the windows
    show();
    enterDualVideo();
    // Time for the cameras to deliver pictures; without them the windows would be drawn empty.
    clock.advance(0.5);
    settle();
    screen->view().layoutIfNeeded();
    // At scale 1 a point is a pixel, so frames in window coordinates can be used directly to look
    // up colours.
    imageio::Image picture = ui::render(*window, 1);
    // Only when the variable is set is the picture also saved, for a person to look at. A failed
    // write is passed over and the checks below do not depend on it.
    if (const char* folder = std::getenv("QUORIN_TEST_SCREENSHOTS")) {
        std::filesystem::create_directories(folder);
        if (auto png = imageio::pngData(picture)) {
            std::FILE* file = std::fopen((std::filesystem::path(folder) / "dual-video-layout-0.png").c_str(), "wb");
            if (file) {
                std::fwrite(png->data(), 1, png->size(), file);
                std::fclose(file);
            }
        }
    }
    // Converting to no view gives window coordinates, which are those of the rendered picture.
    auto centre = [&](const ui::View& v) {
        ui::Rect r = v.convertRect(v.bounds(), nullptr);
        return picture.colorAt(int(r.midX()), int(r.midY()));
    };
    ui::Rect area = screen->previewView->convertRect(screen->previewView->bounds(), nullptr);
    ui::Rect pip = screen->frontCameraVideoPreviewView->convertRect(screen->frontCameraVideoPreviewView->bounds(), nullptr);
    ui::Rect ultra = screen->backUltraCameraVideoPreviewView->convertRect(screen->backUltraCameraVideoPreviewView->bounds(), nullptr);
    // Measured against the preview area's own edges, because its size here is whatever the screen
    // gave it. Layout 0 puts the front camera top right and the ultra-wide one top left.
    EXPECT_NEAR(pip.minY() - area.minY(), 10, 0.5);
    EXPECT_NEAR(area.maxX() - pip.maxX(), 10, 0.5);
    EXPECT_NEAR(ultra.minX() - area.minX(), 10, 0.5);
    // Each window draws its camera's picture, and the screen shows the small
    // windows' pictures at their places, above the full one (whose middle
    // holds the focus mark).
    imageio::Image fullAlone = ui::render(*screen->backCameraVideoPreviewView, 1);
    ui::Color middle = fullAlone.colorAt(fullAlone.pixelWidth() / 2, fullAlone.pixelHeight() / 2);
    // A sum above 0.1 rules out a black, empty view; two black pictures would otherwise match each
    // other.
    EXPECT_GT(middle.red + middle.green + middle.blue, 0.1);
    for (const auto* window : {screen->frontCameraVideoPreviewView.get(), screen->backUltraCameraVideoPreviewView.get()}) {
        imageio::Image own = ui::render(*window, 1);
        ui::Color alone = own.colorAt(int(window->bounds().width() / 2), int(window->bounds().height() / 2));
        ui::Color shown = centre(*window);
        EXPECT_GT(alone.red + alone.green + alone.blue, 0.1);
        EXPECT_NEAR(shown.red, alone.red, 0.02);
        EXPECT_NEAR(shown.green, alone.green, 0.02);
        EXPECT_NEAR(shown.blue, alone.blue, 0.02);
    }
    // The two small windows show different cameras from the full one there.
    const imageio::Image& full = fullAlone;
    ui::Rect fullArea = screen->backCameraVideoPreviewView->convertRect(screen->backCameraVideoPreviewView->bounds(), nullptr);
    // Counts sample points where the screen differs from the full camera's picture at the same
    // spot. If a small window were missing or showed the back camera, its points would match and
    // add nothing.
    int differing = 0;
    for (ui::Rect small : {pip, ultra})
        for (int y = int(small.minY()); y < int(small.maxY()); y += 4)
            for (int x = int(small.minX()); x < int(small.maxX()); x += 4) {
                // The full view was rendered alone, so its picture starts at 0, 0 and the view's
                // place in the window is taken off first.
                ui::Color a = picture.colorAt(x, y), b = full.colorAt(int(x - fullArea.minX()), int(y - fullArea.minY()));
                // The comparison is made before the addition, so each point adds 1 or 0, not the
                // size of its difference.
                differing += std::abs(a.red - b.red) + std::abs(a.green - b.green) + std::abs(a.blue - b.blue) > 0.2;
            }
    // One point in four is taken each way: a window of 117 by 253 gives about 30 by 64 samples,
    // the pair about 3,800. So 500 asks for roughly one in eight, which leaves room for places
    // where two cameras happen to show like colours.
    EXPECT_GT(differing, 500);
}

}  // namespace

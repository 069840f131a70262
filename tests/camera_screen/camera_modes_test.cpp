// Camera mode switching as the user drives it: the modes menu tapped open
// and a mode chosen, then the simulated session and the screen looked at;
// the two previews; the video format toggles; the record toggles and clocks.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "app/core/camera_codes.h"
#include "app/core/localization_tool.h"
#include "camera_screen/camera_modes.h"
#include "camera_screen/recording_controller.h"
#include "capture/quorin_camera_feed_manager.h"
#include "crop/panorama_capture_controls.h"
#include "multicam/quorin_multi_camera_feed_manager.h"
#include "platform/capture/capture_connection.h"
#include "platform/capture/capture_session.h"
#include "platform/capture/video_data_output.h"
#include "platform/foundation/duration_text.h"
#include "platform/ui/image.h"
#include "platform/ui/renderer.h"
#include "platform/ui/touch_driver.h"
#include "platform/photos/photo_library.h"
#include "tests/camera_screen/camera_screen_fixture.h"
#include "tests/support/temp_folder.h"

namespace {

using testcamera::CameraScreen;
namespace S = quorin::MainSettings;
using quorin::MainView;
using Preset = capture::SessionPreset;

// Fixture shared by all the tests here: it builds a screen, switches modes by taps or by direct
// calls, and reads the outcome back from the simulated session and from the buttons. Its readers
// are static and take the screen or button as an argument, so one test can build several screens
// in turn without stale state in the fixture.
class ModeSwitch : public CameraScreen {
protected:
    // Starts a test from a screen at rest: the second on the clock lets work that was scheduled up
    // to a second ahead while the screen came up run before the test begins.
    std::shared_ptr<MainView> showReady() {
        auto screen = show();
        // With manual delivery, frames come when a test calls deliverFrames, so moving the clock
        // does not feed the recorders by itself.
        manager(*screen).session().setFrameDelivery(capture::Session::FrameDelivery::manual);
        settle(*screen, 1.0);
        return screen;
    }
    static quorin::QuorinCameraFeedManager& manager(MainView& screen) { return screen.cameraFeedManager(); }
    // Lets every queue run until all are still (the completions go back and
    // forth), then `seconds` more on the clock, settled the same way.
    void settle(MainView&, double seconds = 0) {
        // The queues are settled before the clock moves as well as after: work still waiting may
        // set a timer, and a timer set after the advance would miss it. The second settling runs
        // what the timers queued. Without seconds the clock is left alone, which lets a test show
        // that a change needs no delay.
        testcamera::settleEveryQueue(clock);
        if (seconds <= 0) return;
        clock.advance(seconds);
        testcamera::settleEveryQueue(clock);
    }
    void tap(const ui::View& view) {
        ui::TouchDriver(*window).tap(view);
        // The clock moves but the queues are not settled, so a caller that depends on queued work
        // has to call settle afterwards, as choose does.
        clock.advance(0.6);
    }
    // Opens the modes menu with the mode button and taps the mode's button.
    void choose(MainView& screen, ui::Button& modeButton) {
        // The menu has to be opened first: while closed it is parked below the screen, where a tap
        // on the mode's own button could not land.
        tap(*screen.modeSlectionButton);
        tap(modeButton);
        settle(screen);
    }
    static bool hasMicrophone(MainView& screen) {
        // The microphone is recognised by the word in the input's text, so this answers whether
        // the session holds such an input, not whether sound is being recorded.
        for (const auto& input : manager(screen).session().inputs())
            if (input->text().find("Microphone") != std::string::npos) return true;
        return false;
    }
    static capture::VideoStabilizationMode stabilisation(MainView& screen) {
        auto connections = manager(screen).videoDataOutput()->connections();
        // Reads the first connection of the video data output. An output with no connection counts
        // as off, so an expected `off` covers both cases.
        return connections.empty() ? capture::VideoStabilizationMode::off
                                   : connections.front()->preferredVideoStabilizationMode();
    }
    static capture::DeviceType camera(MainView& screen) {
        // Both pointers are followed unchecked, so the session must already have a camera input;
        // call this after the queues have settled.
        return manager(screen).videoDeviceInput()->device()->deviceType();
    }
    static std::string background(const ui::Button* button) {
        // A missing button or a button without a picture gives an empty name, so a comparison
        // fails with a readable message instead of crashing. The image reader below does the same.
        auto image = button ? button->backgroundImage(ui::ControlStates::normal) : std::nullopt;
        return image ? image->name() : "";
    }
    static std::string image(const ui::Button* button) {
        auto picture = button ? button->image(ui::ControlStates::normal) : std::nullopt;
        return picture ? picture->name() : "";
    }
    static std::string title(const ui::Button* button) {
        // Unlike the two readers above, this one follows the pointer unchecked: the button must
        // exist. A button with no title gives an empty string.
        return button->title(ui::ControlStates::normal).value_or("");
    }
};

// The histogram shows only where the mode shows it (photo mode; in dual
// video it would cover the top-left camera window) and only while it is
// switched on: after each switch of mode and back from the library.
TEST_F(ModeSwitch, TheHistogramShowsOnlyInPhotoModeAndOnlyWhileSwitchedOn) {
    using Visit = std::pair<ui::Weak<ui::Button> MainView::*, bool>;
    // The flag says whether the button leads to photo mode. Photo comes last, so it is entered
    // from a mode where the histogram was hidden; seeing it then proves that the switch brought it
    // back, not that it had simply stayed.
    const std::vector<Visit> switchedOn = {{&MainView::dualVideoButton, false},
                                           {&MainView::videoModeButton, false},
                                           {&MainView::photoModeButton, true}};
    const std::vector<Visit> switchedOff = {{&MainView::videoModeButton, false}, {&MainView::photoModeButton, true}};
    for (bool on : {true, false}) {
        SCOPED_TRACE(on ? "switched on" : "switched off");
        // The switch is set and saved before the screen is built, so the screen comes up with it
        // and does not have to notice a later change.
        S::defaultSettings.isHistorgramOn = on;
        quorin::saveSettings();
        auto screen = showReady();
        for (auto [button, photo] : on ? switchedOn : switchedOff) {
            // The expected state needs both conditions: photo mode with the switch off stays
            // hidden, and so does video mode with it on.
            const bool shown = photo && on;
            SCOPED_TRACE(shown);
            choose(*screen, *(screen.get()->*button).get());
            ASSERT_EQ(screen->histogramContainer->isHidden(), !shown);
            tap(*screen->galleryButtonView);
            // The push to the library has to finish before the pop below; the same wait after the
            // pop lets the screen's return finish before the histogram is looked at a second time.
            settle(*screen, ui::ViewController::transitionDuration);
            ASSERT_NE(nav->topViewController(), screen.get()) << "the library shows";
            nav->popToRootViewController(false);
            settle(*screen, ui::ViewController::transitionDuration);
            ASSERT_EQ(nav->topViewController(), screen.get());
            // Coming back must not undo the mode's choice: a histogram shown again on each return
            // would appear over video, and one hidden for the library could stay hidden in photo
            // mode.
            EXPECT_EQ(screen->histogramContainer->isHidden(), !shown);
        }
    }
}

TEST_F(ModeSwitch, TheModeButtonOpensTheMenuAndAChoiceClosesItOnTheModesControls) {
    auto screen = showReady();
    EXPECT_EQ(screen->modesMenuContainer->alpha(), 1) << "the nib shows the container; the menu is parked";
    // The container is opaque from the start, so its alpha says nothing about whether the menu is
    // open; the position of the menu inside it does.
    EXPECT_GT(screen->modesMenuView->frame().minY(), window->bounds().height());

    tap(*screen->modeSlectionButton);
    EXPECT_EQ(screen->modesMenuBottom->constant(), 0);
    ui::Rect menu = screen->modesMenuView->frame();
    EXPECT_LE(menu.maxY(), window->bounds().height()) << "the open menu lies on the screen";
    // Depth and dual video only where the phone has them: the "pro" one has.
    EXPECT_FALSE(screen->photoDepthCont->isHidden());
    EXPECT_FALSE(screen->dualVideoCont->isHidden());

    // The open menu drawn: each mode's icon sits in its cell, over the
    // menu's panel colour.
    window->layoutIfNeeded();
    // Rendered at scale 1, one point is one pixel, so view coordinates can be used directly as
    // pixel coordinates below. The layout pass above comes first so that the frames match what is
    // drawn.
    imageio::Image picture = ui::render(*window, 1);
    // A pixel 3 points in from the menu's corner serves as the reference for the bare panel; the
    // icons are then judged by how far they differ from it.
    ui::Color panel = picture.colorAt(int(menu.minX() + 3), int(menu.minY() + 3));
    for (ui::Button* button : {screen->photoModeButton.get(), screen->videoModeButton.get(),
                               screen->timeLapseButton.get(), screen->audioButton.get()}) {
        // A null target converts to window coordinates, the coordinates of the rendered picture.
        ui::Rect place = button->convertRect(button->bounds(), nullptr);
        ASSERT_TRUE(menu.contains(place.origin)) << image(button);
        int drawn = 0;
        for (int y = int(place.minY()); y < int(place.maxY()); ++y)
            for (int x = int(place.minX()); x < int(place.maxX()); ++x) {
                ui::Color c = picture.colorAt(x, y);
                // A pixel counts as drawn when its three channel differences add up to more than
                // 0.3. Differences of 0.1, 0.1 and 0.05 make 0.25 and are ignored; 0.2, 0.1 and
                // 0.1 make 0.4 and count. The threshold keeps slight shading of the panel from
                // passing as an icon.
                drawn += std::abs(c.red - panel.red) + std::abs(c.green - panel.green) + std::abs(c.blue - panel.blue) > 0.3;
            }
        EXPECT_GT(drawn, 40) << image(button);
    }

    // Tapped directly instead of through choose, because the menu is already open at this point.
    tap(*screen->videoModeButton);
    settle(*screen);
    EXPECT_EQ(S::defaultSettings.quorinModeTag.get(), 5);
    EXPECT_EQ(screen->modesMenuContainer->alpha(), 0);
    // The parked offset is worked out from the menu view itself, so the test asks the screen for
    // it instead of repeating a number.
    EXPECT_EQ(screen->modesMenuBottom->constant(), screen->parkedMenuBottom(*screen->modesMenuView));
    // Both menus wholly below the screen: neither covers the deck's buttons.
    EXPECT_GE(screen->modesMenuView->frame().minY(), window->bounds().height());
    EXPECT_GE(screen->settingsMenuView->frame().minY(), window->bounds().height());
    EXPECT_EQ(background(screen->shutterButton.get()), "shutterButtonVideo");
    EXPECT_EQ(title(screen->nsRulerButton2.get()), "30F");
    EXPECT_EQ(screen->nsRulerButton2->alpha(), 1);
    EXPECT_EQ(image(screen->videoModeButton.get()), "videoModeOn");
    EXPECT_EQ(image(screen->photoModeButton.get()), "photoModeOff");
    EXPECT_EQ(background(screen->modeSlectionButton.get()), "videoModeOn");

    // The close button reopens a closed menu and closes an open one.
    screen->modesCloseButtonAction(nullptr);
    EXPECT_EQ(screen->modesMenuContainer->alpha(), 1);
    EXPECT_EQ(screen->modesMenuBottom->constant(), 0);
    screen->modesCloseButtonAction(nullptr);
    EXPECT_EQ(screen->modesMenuContainer->alpha(), 0);
    // Both calls of the close button are checked at once, without moving the clock; this gives the
    // last one the same 0.6 s a tap gets before the next tap is made.
    clock.advance(0.6);

    tap(*screen->modeSlectionButton);
    // The menu is already open when choose taps the mode button once more; the assertion on tag 9
    // below shows that the choice still gets through.
    choose(*screen, *screen->timeLapseButton);
    ASSERT_EQ(S::defaultSettings.quorinModeTag.get(), 9);
    EXPECT_EQ(title(screen->nsRulerButton1.get()), "5S");
    EXPECT_EQ(title(screen->nsRulerButton2.get()), "5S");
    choose(*screen, *screen->videoNDButton);
    // The title drops the fraction and does not round: 24.6 must read 24F, where rounding would
    // give 25F. The controls are prepared again because the stored value was changed behind their
    // back.
    S::defaultSettings.selectedNDFrameValue = 24.6f;
    screen->recording().prepareNDVideoControls();
    EXPECT_EQ(title(screen->nsRulerButton1.get()), "24F");
    EXPECT_EQ(screen->nsRulerButton1->alpha(), 1);
    EXPECT_EQ(screen->nsRulerButton2->alpha(), 1);
}

// What each tag leaves on the simulated session and the screen, switched in
// a row on one screen; fields a mode leaves alone are not looked at.
TEST_F(ModeSwitch, EachModeReconfiguresTheSessionAsItsRowSays) {
    S::defaultSettings.selectedVideoPresetId = 1;  // P: 1920 x 1080; stabilisation may go on
    auto screen = showReady();
    using Stab = capture::VideoStabilizationMode;
    // One mode's expected result. An empty microphone, preset, movieOutput or previewSized means
    // that the mode leaves the field alone, so it is skipped. An empty help is different: it is
    // compared like any other value and means that no help topic is shown.
    struct Row {
        int tag;
        std::optional<bool> microphone;
        Stab stabilisation;
        std::optional<Preset> preset;
        std::optional<bool> movieOutput;
        std::optional<bool> previewSized;
        bool frameRateList;
        const char* icon;
        bool live;
        std::optional<quorin::QuorinHelp> help;
    };
    using H = quorin::QuorinHelp;
    // The order of the rows matters, since they run one after another on one screen and each
    // starts from what the last one left. Modes that switch stabilisation or the microphone on are
    // followed by ones that must switch it off again. Tags 3, 7 and 10 are left to the depth and
    // dual video tests below.
    const Row rows[] = {
        {0, false, Stab::off, Preset::photo, false, {}, false, "photoModeOn", false, H::photographyManualMode},
        {1, false, Stab::off, Preset::photo, {}, false, false, "ndFilterModeOn", false, H::photographyGhostMode},
        {2, false, Stab::off, Preset::photo, {}, true, false, "panaromaModeOn", false, H::photographyPanoramicMode},
        {4, false, Stab::off, Preset::photo, {}, true, false, "hdrModeOn", false, H::photographyHDRMode},
        {5, true, Stab::automatic, Preset::hd1920x1080, true, true, true, "videoModeOn", false, H::videoManualMode},
        {6, true, Stab::off, Preset::hd1920x1080, false, true, true, "ndFilterModeOn", false, H::videoGhostMode},
        {8, true, Stab::automatic, Preset::high, true, true, false, "slowMotionModeOn", false, H::videoSlowmotionMode},
        {9, true, Stab::off, Preset::hd1920x1080, false, true, true, "timelapseModeOn", false, H::videoTimelapseMode},
        {11, false, Stab::off, Preset::photo, false, true, false, "livePhotoOn", true, std::nullopt},
        // Sound mode records through its own recorder: the session's microphone stays as live photo left it.
        {12, false, Stab::off, Preset::hd1920x1080, {}, true, true, "audioRecordingModeOn", false, H::microphoneMode},
        {13, {}, Stab::off, {}, {}, {}, false, "photoModeOn", false, H::photographyMode},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.tag);
        // Emptied before each switch, so a filled list afterwards was filled by this mode and is
        // not left over from an earlier row.
        screen->modeTools->cameraFramerateList->valuesArray.clear();
        screen->selectCameraMode(row.tag);
        EXPECT_EQ(screen->blurView->alpha(), 0) << "the blur shows later, from the main queue";
        // A full second is needed for photo mode, which configures the session that long after it
        // is chosen; the other modes simply get more time than they use.
        settle(*screen, 1.0);
        if (row.microphone) {
            EXPECT_EQ(hasMicrophone(*screen), *row.microphone);
        }
        EXPECT_EQ(stabilisation(*screen), row.stabilisation);
        if (row.preset) {
            EXPECT_EQ(manager(*screen).session().sessionPreset(), *row.preset);
            // The preset's name is kept beside the session as a runtime value, and the two must
            // agree after a switch.
            EXPECT_EQ(S::runTimeValues.sessionPreset.get(), capture::name(*row.preset));
        }
        if (row.movieOutput) {
            EXPECT_EQ(manager(*screen).movieFileOutput() != nullptr, *row.movieOutput);
        }
        if (row.previewSized) {
            EXPECT_EQ(manager(*screen).videoDataOutput()->deliversPreviewSizedOutputBuffers(), *row.previewSized);
        }
        EXPECT_EQ(!screen->modeTools->cameraFramerateList->valuesArray.empty(), row.frameRateList);
        if (row.frameRateList) {
            EXPECT_EQ(screen->modeTools->cameraFramerateList->valuesArray.front(), 1.0f);
            auto duration = manager(*screen).videoDeviceInput()->device()->activeVideoMinFrameDuration();
            // The shortest frame duration is the inverse of the highest rate: 1/30 s, about
            // 0.0333, means the camera runs at no more than 30 frames a second, whatever rate an
            // earlier row left.
            EXPECT_NEAR(duration.seconds(), 1.0 / 30, 1e-6);
        }
        EXPECT_EQ(background(screen->modeSlectionButton.get()), row.icon);
        EXPECT_EQ(manager(*screen).livePhotoMode() == quorin::QuorinCameraFeedManager::LivePhotoMode::on, row.live);
        EXPECT_EQ(screen->shownHelpTopic, row.help);
        EXPECT_EQ(screen->blurView->alpha(), 0) << "gone once the session is reconfigured";
        EXPECT_EQ(camera(*screen), capture::DeviceType::builtInWideAngleCamera);
    }
    // Tag 13 shows photo mode's icon, yet the stored setting must stay 13 and not be rewritten to
    // 0.
    EXPECT_EQ(S::defaultSettings.quorinModeTag.get(), 13) << "kept as stored";
}

TEST_F(ModeSwitch, VideoPresetIdsMapToPresetsWithTheHighOneForAnythingElse) {
    struct Case {
        std::int64_t id;
        Preset p, depth;
    };
    // The last column is the answer when the second argument is true. It differs for id 0 alone,
    // where 3840x2160 comes down to 1920x1080. The ids 7 and -1 lie outside the list on either
    // side and both give the high preset.
    const Case cases[] = {{0, Preset::hd3840x2160, Preset::hd1920x1080}, {1, Preset::hd1920x1080, Preset::hd1920x1080},
                          {2, Preset::high, Preset::high},                {3, Preset::hd1280x720, Preset::hd1280x720},
                          {4, Preset::iFrame1280x720, Preset::iFrame1280x720},
                          {5, Preset::iFrame960x540, Preset::iFrame960x540},
                          {7, Preset::high, Preset::high},                {-1, Preset::high, Preset::high}};
    for (const auto& c : cases) {
        EXPECT_EQ(quorin::videoSessionPreset(c.id), c.p) << c.id;
        EXPECT_EQ(quorin::videoSessionPreset(c.id, true), c.depth) << c.id;
    }
    // The same fallback seen through a real switch: an unknown stored id must reach the session as
    // the high preset, not just come out of the mapping function.
    S::defaultSettings.selectedVideoPresetId = 7;
    auto screen = showReady();
    screen->selectCameraMode(9);
    settle(*screen);
    EXPECT_EQ(manager(*screen).session().sessionPreset(), Preset::high);
}

TEST_F(ModeSwitch, PhotoModeConfiguresAfterASecondAndNotAfterAQuickerSwitchAway) {
    // Preset 1 is 1920x1080, which differs from the photo preset, so the session's preset alone
    // tells whether the photo configuration has run.
    S::defaultSettings.selectedVideoPresetId = 1;
    auto screen = showReady();
    screen->selectCameraMode(5);
    settle(*screen);
    ASSERT_EQ(manager(*screen).session().sessionPreset(), Preset::hd1920x1080);

    screen->selectCameraMode(0);
    // The waits of 0.9 s and then 0.2 s bracket the one second delay: at 0.9 s nothing may have
    // changed, at 1.1 s it must have.
    settle(*screen, 0.9);
    EXPECT_EQ(manager(*screen).session().sessionPreset(), Preset::hd1920x1080) << "not yet";
    EXPECT_EQ(screen->blurView->alpha(), 1);
    // The volume shutter flag goes up with the switch and comes down with its completion, so it
    // also marks a switch still under way.
    EXPECT_TRUE(screen->isVolumeShutterActive);
    settle(*screen, 0.2);
    EXPECT_EQ(manager(*screen).session().sessionPreset(), Preset::photo);
    EXPECT_EQ(screen->blurView->alpha(), 0);
    EXPECT_FALSE(screen->isVolumeShutterActive) << "the photo completion frees the volume shutter";

    // Photo, then video within the second: the video preset stays.
    screen->selectCameraMode(0);
    // Half a second leaves the photo configuration pending. The 2 s after the switch to video
    // carry the clock well past the moment it was due, so a late run would show as the photo
    // preset.
    settle(*screen, 0.5);
    screen->selectCameraMode(5);
    settle(*screen, 2.0);
    EXPECT_EQ(manager(*screen).session().sessionPreset(), Preset::hd1920x1080);
    EXPECT_EQ(S::runTimeValues.sessionPreset.get(), capture::name(Preset::hd1920x1080));
    EXPECT_EQ(screen->blurView->alpha(), 0);

    // Quick switches in a row end in the last mode's state.
    for (int tag : {0, 11, 2, 9}) screen->selectCameraMode(tag);
    settle(*screen, 2.0);
    EXPECT_EQ(manager(*screen).session().sessionPreset(), Preset::hd1920x1080);
    EXPECT_FALSE(manager(*screen).movieFileOutput());
    EXPECT_EQ(manager(*screen).livePhotoMode(), quorin::QuorinCameraFeedManager::LivePhotoMode::off);
    EXPECT_EQ(background(screen->modeSlectionButton.get()), "timelapseModeOn");
    // Overlapping switches must leave both buttons usable: one locked for an abandoned switch
    // would have nothing left to free it.
    EXPECT_TRUE(screen->modeSlectionButton->isUserInteractionEnabled());
    EXPECT_TRUE(screen->shutterButton->isUserInteractionEnabled());
}

// A depth camera in use (LiDAR, dual, dual-wide or the front TrueDepth):
// photo and video modes go back to the back wide-angle camera first.
TEST_F(ModeSwitch, ADepthCameraInUseReturnsToTheWideCameraFirst) {
    struct Case {
        std::int64_t code;
        bool front;
        int tag;
        bool live;
    };
    // The session is put on the LiDAR camera for all rows; what varies is the camera code and
    // front flag kept at run time, from which the screen judges which camera is in use. Codes 6
    // and 4 are the ones the depth modes store for the dual-wide and dual cameras. The fourth row
    // has code 0 with the front flag set.
    const Case cases[] = {{7, false, 0, false}, {6, false, 5, false}, {4, false, 9, false},
                          {0, true, 0, false},  {7, false, 11, true}};
    auto screen = showReady();
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.code) + " " + std::to_string(c.tag));
        manager(*screen).selectCamera(capture::DeviceType::builtInLiDARDepthCamera, capture::DevicePosition::back);
        settle(*screen);
        // Without this check the wide camera found afterwards would prove nothing, as the session
        // might never have left it.
        ASSERT_EQ(camera(*screen), capture::DeviceType::builtInLiDARDepthCamera);
        // The run-time values are written by hand after the camera has settled, so the switch
        // finds the state the row describes and must itself put all three back.
        S::runTimeValues.currentCameraCode = c.code;
        S::runTimeValues.isFrontCameraSelected = c.front;
        S::runTimeValues.isDepthOfFieldOn = true;
        screen->isVolumeShutterActive = false;
        screen->selectCameraMode(c.tag);
        settle(*screen);  // no second on the clock: the photo mode's delay is not taken
        EXPECT_EQ(camera(*screen), capture::DeviceType::builtInWideAngleCamera);
        EXPECT_EQ(manager(*screen).videoDeviceInput()->device()->position(), capture::DevicePosition::back);
        EXPECT_EQ(S::runTimeValues.currentCameraCode.get(), 0);
        EXPECT_FALSE(S::runTimeValues.isFrontCameraSelected.get());
        EXPECT_FALSE(S::runTimeValues.isDepthOfFieldOn.get());
        // Mirroring belongs to the front camera, so after the return to the back one the preview
        // must not be mirrored, even in the row with the front flag set.
        EXPECT_FALSE(screen->previewMetalView->mirroring());
        EXPECT_EQ(image(screen->dofButton.get()), "doficonOff");
        EXPECT_EQ(screen->blurView->alpha(), 0);
        if (c.tag == 0) {
            EXPECT_FALSE(screen->isVolumeShutterActive) << "freed by the camera's completion";
        }
        EXPECT_EQ(manager(*screen).livePhotoMode() == quorin::QuorinCameraFeedManager::LivePhotoMode::on, c.live);
        if (c.tag == 5) {
            // Coming back from a depth camera must not skip the rest of the mode's setup: video
            // still gets its movie output, and time lapse below still goes without one.
            EXPECT_TRUE(manager(*screen).movieFileOutput());
        }
        if (c.tag == 9) {
            EXPECT_FALSE(manager(*screen).movieFileOutput());
        }
    }
}

TEST_F(ModeSwitch, TheFrontCameraStaysAndMirrorsTheMetalPreview) {
    auto screen = showReady();
    manager(*screen).selectCamera(capture::DeviceType::builtInWideAngleCamera, capture::DevicePosition::front);
    settle(*screen);
    // Code 9 with the front camera is not treated as a depth camera, so the switches below must
    // leave the position alone.
    S::runTimeValues.currentCameraCode = 9;
    for (int tag : {5, 9, 12, 0}) {
        SCOPED_TRACE(tag);
        // Cleared before each switch, so a mirrored preview afterwards was set by that switch and
        // not by the one before.
        screen->previewMetalView->setMirroring(false);
        screen->selectCameraMode(tag);
        // Photo mode is the last tag here and needs the full second before it is configured.
        settle(*screen, 1.0);
        EXPECT_TRUE(screen->previewMetalView->mirroring());
        EXPECT_EQ(manager(*screen).videoDeviceInput()->device()->position(), capture::DevicePosition::front);
    }
}

// Depth modes pick the dual-wide camera, else the dual one, else report.
TEST_F(ModeSwitch, DepthModesTakeTheDualWideThenTheDualCameraOrReport) {
    struct Case {
        const char* name;
        bool ultraWide, telephoto;
        std::string version;
        std::int64_t code;
        std::optional<capture::DeviceType> camera;
        double blur;
    };
    using T = capture::DeviceType;
    // The code is stored even when the camera cannot be had: the third row keeps 4 and the fourth
    // keeps 6 while the session stays on the wide camera. A blur of 1 marks the case that is
    // reported to the user. In the last row the phone has both cameras, yet version 15.3 stops it
    // from using them, without a report.
    const Case cases[] = {
        {"dual-wide", true, false, "17.2", 6, T::builtInDualWideCamera, 0},
        {"dual only", false, true, "17.2", 4, T::builtInDualCamera, 0},
        {"neither", false, false, "17.2", 4, T::builtInWideAngleCamera, 1},
        {"before 15.4", true, true, "15.3", 6, T::builtInWideAngleCamera, 0},
    };
    quorin::LocalizationTool().loadLanguageTable("en");
    for (int tag : {3, 10}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " " + std::to_string(tag));
            auto profile = foundation::deviceProfile();
            profile.hasUltraWideCamera = c.ultraWide;
            profile.hasTelephotoCamera = c.telephoto;
            profile.hasTrueDepth = false;
            profile.hasLiDAR = false;
            profile.systemVersion = c.version;
            foundation::setDeviceProfile(profile);
            // The device list depends on the profile, so it is rebuilt after the profile is set
            // and before the screen picks a camera from it.
            capture::resetDevices();
            // Settings and run-time values are global and outlive the screen; without the reset a
            // case would start from the mode and camera code of the one before.
            S::defaultSettings = quorin::makeDefaultSettings();
            S::runTimeValues.reset();
            auto screen = showReady();
            screen->selectCameraMode(tag);
            settle(*screen);
            EXPECT_EQ(S::runTimeValues.currentCameraCode.get(), c.code);
            EXPECT_EQ(camera(*screen), *c.camera);
            EXPECT_EQ(screen->blurView->alpha(), c.blur);
            EXPECT_EQ(screen->filmSlotView->alpha(), 0);
            EXPECT_FALSE(screen->dofButton->isUserInteractionEnabled());
            EXPECT_TRUE(screen->tifButton->isHidden());
            if (c.blur == 1) {
                EXPECT_EQ(screen->helperInfoView->alpha(), 1) << "the error card";
            }
            // The window and navigation of this case are let go before the profile changes, so the
            // next case builds its screen afresh on its own devices.
            window.reset();
            nav.reset();
            foundation::setDeviceProfile("pro");
        }
    }
    // Each round put the "pro" profile back but not the devices made for its case; this last
    // rebuild brings the two into line again.
    capture::resetDevices();
}

// Depth photo on a phone without the dual-wide camera, left for photo before
// the dual-wide camera has answered: the dual camera is not chosen under the
// photo mode, which runs on the wide camera it claims.
TEST_F(ModeSwitch, ADepthModeLeftBeforeItsCameraAnswersLeavesTheNextModeOnItsCamera) {
    auto profile = foundation::deviceProfile();
    // Without the ultra-wide camera the request for the dual-wide one must fail, and the fall back
    // to the dual camera happens in that answer. The telephoto camera is left as it was, since the
    // dual camera needs it.
    profile.hasUltraWideCamera = false;
    profile.hasTrueDepth = false;
    profile.hasLiDAR = false;
    foundation::setDeviceProfile(profile);
    capture::resetDevices();
    auto screen = showReady();
    for (int depth : {3, 10}) {
        SCOPED_TRACE(depth);
        // The two switches follow each other without settling, so the answer to the depth mode's
        // request arrives when photo mode is already chosen.
        screen->selectCameraMode(depth);
        screen->selectCameraMode(0);
        settle(*screen, 1.0);
        EXPECT_EQ(camera(*screen), capture::DeviceType::builtInWideAngleCamera);
        // The stored camera type must agree with the device in the session. If the late fall back
        // went through, one or both would say dual while the screen is in photo mode.
        EXPECT_EQ(quorin::currentCameraType(), quorin::CameraCode::backWideAngle);
        EXPECT_EQ(screen->blurView->alpha(), 0);
        EXPECT_FALSE(screen->isVolumeShutterActive) << "the photo mode's switch has finished";
    }
    // Not left: the depth mode still falls back to the dual camera.
    screen->selectCameraMode(3);
    settle(*screen, 1.0);
    EXPECT_EQ(camera(*screen), capture::DeviceType::builtInDualCamera);
    EXPECT_EQ(quorin::currentCameraType(), quorin::CameraCode::dual);
}

TEST_F(ModeSwitch, DualVideoShowsNoBlurStopsTheSingleSessionAndKeepsOneManager) {
    auto screen = showReady();
    screen->selectCameraMode(7);
    // Checked before any queue runs: the containers are swapped within the call itself, while the
    // session work follows later.
    EXPECT_TRUE(screen->previewView->isHidden());
    EXPECT_TRUE(screen->previewMetalView->isHidden());
    EXPECT_FALSE(screen->dualContainer->isHidden());
    // Other modes raise their blur from the main queue, so that is drained first; checking the
    // blur before this would pass even if one were on its way.
    clock.drain();
    EXPECT_EQ(screen->blurView->alpha(), 0);
    settle(*screen);
    EXPECT_FALSE(manager(*screen).session().isRunning());
    ASSERT_TRUE(screen->multiCameraFeedManager);
    // A plain pointer for comparing identity; the screen goes on owning the manager, which must
    // therefore outlive the trip to video mode and back.
    auto* first = screen->multiCameraFeedManager.get();
    EXPECT_EQ(screen->blurView->alpha(), 0);

    screen->selectCameraMode(5);
    settle(*screen);
    EXPECT_TRUE(screen->dualContainer->isHidden());
    EXPECT_TRUE(manager(*screen).session().isRunning());
    screen->selectCameraMode(7);
    settle(*screen);
    EXPECT_EQ(screen->multiCameraFeedManager.get(), first) << "made once, started again";
    first->stopMultiCamSession();
    // An empty task run synchronously on the session queue returns after the stop queued before
    // it, so the test does not end with that work still pending.
    first->sessionQueue().sync([] {});
}

TEST_F(ModeSwitch, PreviewSwitchesDetachTheLayerSessionOnlyInDepthModes) {
    auto screen = showReady();
    auto* session = &manager(*screen).session();
    for (int tag = 0; tag <= 12; ++tag) {
        SCOPED_TRACE(tag);
        // The tag is written to the settings without a mode switch, so the calls below are judged
        // by the stored tag alone and the session itself stays untouched.
        S::defaultSettings.quorinModeTag = tag;
        screen->setCapturePreviewVisible(true);
        EXPECT_EQ(screen->previewView->session(), session) << "a layer with a session keeps it";
        screen->setPeakingOverlayHidden(false);
        EXPECT_EQ(screen->previewView->session(), session) << "the overlays never detach it";
        EXPECT_EQ(screen->previewMetalView->alpha(), 1);
        EXPECT_TRUE(screen->previewMetalView->isDrawing());
        screen->setPeakingOverlayHidden(true);
        EXPECT_EQ(screen->previewView->session(), session);
        EXPECT_FALSE(screen->previewMetalView->isDrawing());
        screen->setCapturePreviewVisible(false);
        // Tags 3 and 10 are the two depth modes; in the others the layer is hidden but keeps its
        // session.
        bool depth = tag == 3 || tag == 10;
        EXPECT_EQ(screen->previewView->session() == nullptr, depth);
        EXPECT_EQ(screen->previewView->alpha(), 0);
        EXPECT_TRUE(screen->previewMetalView->isDrawing());
        // The loop ends with the layer attached again, so the next tag starts from a layer that
        // has a session and its first check is meaningful.
        screen->setCapturePreviewVisible(true);
        EXPECT_EQ(screen->previewView->session(), session) << "a detached layer gets the session back";
        EXPECT_FALSE(screen->previewMetalView->isDrawing());
        EXPECT_EQ(screen->previewMetalView->alpha(), 0);
    }
}

TEST_F(ModeSwitch, ProResLocksTheFrameRateHDRDoesNotAndAChosenRateEndsHDR) {
    auto screen = showReady();
    screen->selectCameraMode(5);
    settle(*screen);
    screen->setProResVideoMode(true);
    EXPECT_FALSE(screen->nsRulerButton2->isUserInteractionEnabled());
    // Under ProRes the frame rate button is both dimmed and switched off. Both are checked here
    // and again after ProRes ends, since restoring one without the other would leave a button that
    // looks usable and is not, or the reverse.
    EXPECT_FLOAT_EQ(float(screen->nsRulerButton2->alpha()), 0.3f);
    EXPECT_EQ(background(screen->nsRulerButton1.get()), "proResON");
    EXPECT_FALSE(screen->filmOpenButton->isUserInteractionEnabled());
    // ProRes folds the mode tools to height 0 and sets the exposure panel to 85, so the two
    // constraints change together.
    EXPECT_EQ(screen->modeToolsHeight->constant(), 0);
    EXPECT_EQ(screen->exposurePanelHeight->constant(), 85);
    screen->setProResVideoMode(false);
    EXPECT_TRUE(screen->nsRulerButton2->isUserInteractionEnabled());
    EXPECT_EQ(screen->nsRulerButton2->alpha(), 1);
    EXPECT_EQ(background(screen->nsRulerButton1.get()), "proResOFF");
    EXPECT_TRUE(screen->filmOpenButton->isUserInteractionEnabled());
    settle(*screen);  // ProRes off chooses the camera again, which finds its 10-bit format anew

    screen->setHDRVideoMode(true);
    settle(*screen);
    EXPECT_TRUE(screen->nsRulerButton2->isUserInteractionEnabled());
    EXPECT_EQ(background(screen->nsRulerButton1.get()), "selectedButton");
    EXPECT_EQ(manager(*screen).hdrVideoMode(), quorin::QuorinCameraFeedManager::HDRVideoMode::on);
    // Set by hand so that the value is known to be true before a rate is chosen; the false found
    // afterwards can then come only from that choice.
    S::defaultSettings.isHDRVideoEnable = true;

    // A rate of 60.7 shows that the texts cut the fraction, giving 60F and 60, while the stored
    // rate keeps 60.7 in full.
    screen->recording().didselectCameraFramerateListValue(60.7f);
    settle(*screen);
    EXPECT_FALSE(S::defaultSettings.isHDRVideoEnable.get());
    EXPECT_EQ(manager(*screen).hdrVideoMode(), quorin::QuorinCameraFeedManager::HDRVideoMode::off);
    EXPECT_TRUE(screen->hdrVideoMode) << "the screen's toggle stays";
    EXPECT_FLOAT_EQ(float(screen->filmSlotView->alpha()), 0.3f) << "and the film controls stay dimmed";
    EXPECT_EQ(background(screen->nsRulerButton1.get()), "selectionButtonBlack");
    EXPECT_EQ(title(screen->nsRulerButton2.get()), "60F");
    EXPECT_EQ(S::runTimeValues.frameRateText.get(), "60");
    EXPECT_FLOAT_EQ(float(S::runTimeValues.selectedFrameRate.get()), 60.7f);
}

// Counts the library's saved changes; they come on the library's own queue.
class LibraryWatch : public photos::ChangeObserver {
public:
    void photoLibraryDidChange(const photos::Change&) override { ++changes_; }
    int changes() const { return changes_; }

private:
    // Atomic because the library's queue counts up while the test's own thread reads the value in
    // its waiting loop.
    std::atomic<int> changes_ = 0;
};

// Recordings into a fresh, empty library.
class Recording : public ModeSwitch {
protected:
    // Makes a new watch for each call, registered after the mode has settled, so it counts from
    // zero and sees only what comes later. A test that calls this more than once must set `saves`
    // back to 0 as well, or stopAndSave would wait for changes counted by the old watch.
    std::shared_ptr<MainView> inMode(int tag) {
        auto screen = showReady();
        screen->selectCameraMode(tag);
        settle(*screen, 1.0);
        watch = std::make_shared<LibraryWatch>();
        manager(*screen).photoLibrary()->registerChangeObserver(watch);
        return screen;
    }
    std::size_t assets(MainView& screen) { return manager(screen).photoLibrary()->fetchAssets().count(); }
    // Lets frames reach the recorder, then the clock run.
    void record(MainView& screen, int frames, double seconds) {
        for (int i = 0; i < frames; ++i) {
            manager(screen).session().deliverFrames(1);
            // Waits until the output queue has worked through the frame before the next is
            // delivered, so the recorder gets them one by one and in order.
            manager(screen).dataOutputQueue().sync([] {});
        }
        // The clock moves once, after the whole batch. The record clocks follow this time and not
        // the number of frames: 30 frames and 1.0 s add one second, and so do 2 frames and 1.0 s.
        clock.advance(seconds);
    }
    // Stops with `toggle`, then runs the queues and the clock until the
    // movie is in the library: the writer's finish and the library's save
    // are work the queues' settling waits for, so no real time is waited
    // on (the bound of clock steps only keeps a broken build from hanging).
    void stopAndSave(MainView& screen, const std::function<void()>& toggle) {
        toggle();
        // Counts the stops asked for on this watch, so a second recording on the same screen waits
        // for a second change and is not satisfied by the first.
        ++saves;
        // At most 400 steps of 0.1 s, that is 40 s on the simulated clock. The count is compared
        // with >=, so extra changes from the library do no harm.
        for (int round = 0; round < 400; ++round) {
            settle(screen, 0.1);
            if (watch->changes() >= saves) return;
        }
        ADD_FAILURE() << "no save reached the library";
    }

    // After a save: the queues and the clock run until the saved movie's
    // reset (it comes from the library's queue, half a second late) has
    // freed the controls; false when it never does.
    bool settleUntilUnlocked(MainView& screen) {
        // Looks before it steps, so controls that are already free cost no time. At most 100
        // steps, or 10 s on the clock, are taken, and the final return reads the state after the
        // last one.
        for (int round = 0; round < 100; ++round) {
            if (screen.modeSlectionButton->isUserInteractionEnabled()) return true;
            settle(screen, 0.1);
        }
        return screen.modeSlectionButton->isUserInteractionEnabled();
    }

    testsupport::FreshDataFolder data;
    std::shared_ptr<LibraryWatch> watch;
    int saves = 0;
};

TEST_F(Recording, VideoGoesToTheMovieFileWithoutALookAndToTheWriterWithOne) {
    for (bool look : {false, true}) {
        SCOPED_TRACE(look);
        // The second pass gets a new watch from inMode, so the number of expected saves has to
        // start over with it.
        saves = 0;
        auto screen = inMode(5);
        std::size_t before = assets(*screen);
        // A selected look changes the route of the recording: the writer has to draw it into the
        // frames, while the movie file output takes the camera's picture as it comes.
        S::runTimeValues.isLiveFilterSelected = look;
        screen->recording().toggleVideoRecording();
        settle(*screen);
        EXPECT_EQ(screen->timerView->alpha(), 1);
        EXPECT_EQ(screen->timerRecordLabel->text(), "00:00:00");
        EXPECT_EQ(background(screen->shutterButton.get()), "shutterButtonVideoStop");
        // The two checks together show that exactly one recorder runs, whichever way `look` is
        // set.
        EXPECT_EQ(S::runTimeValues.isWriterRecording.get(), look);
        EXPECT_EQ(manager(*screen).movieFileOutput()->isRecording(), !look);
        EXPECT_FALSE(screen->modeSlectionButton->isUserInteractionEnabled()) << "no mode switch while recording";
        EXPECT_TRUE(screen->exposurePanel->button1->isUserInteractionEnabled() == false)
            << "manual mode locks the zoom presets";
        record(*screen, 30, 1.0);
        EXPECT_EQ(screen->timerRecordLabel->text(), "00:00:01");
        record(*screen, 30, 1.0);
        EXPECT_EQ(screen->timerRecordLabel->text(), "00:00:02");

        stopAndSave(*screen, [&] { screen->recording().toggleVideoRecording(); });
        // The save and the unlocking are separate moments: stopAndSave returns at the library's
        // change, and the controls come free somewhat later.
        EXPECT_TRUE(settleUntilUnlocked(*screen)) << "the saved movie's reset frees the controls";
        EXPECT_FALSE(S::runTimeValues.isWriterRecording.get());
        EXPECT_EQ(screen->timerView->alpha(), 0);
        EXPECT_EQ(screen->timerRecordLabel->text(), "");
        EXPECT_EQ(screen->recording().recordTimerTime(), 0);
        EXPECT_EQ(background(screen->shutterButton.get()), "shutterButtonVideo");
        EXPECT_TRUE(screen->modeSlectionButton->isUserInteractionEnabled());
        EXPECT_EQ(assets(*screen), before + 1) << "the movie is read back from the library";
        window.reset();
        nav.reset();
    }
}

TEST_F(Recording, AStoppedRecordingKeepsTheControlsLockedUntilItsMovieIsSaved) {
    for (bool look : {false, true}) {
        SCOPED_TRACE(look);
        saves = 0;
        auto screen = inMode(5);
        S::runTimeValues.isLiveFilterSelected = look;
        screen->recording().toggleVideoRecording();
        settle(*screen);
        ASSERT_EQ(screen->timerView->alpha(), 1);
        ASSERT_EQ(S::runTimeValues.isWriterRecording.get(), look);
        record(*screen, 30, 1.0);
        record(*screen, 30, 1.0);
        // Taken inside the toggle, straight after the stop and before any queue runs. By the time
        // stopAndSave returns, the save has happened and the lock may already be on its way out.
        bool modesLocked = false, shutterLocked = false;
        stopAndSave(*screen, [&] {
            screen->recording().toggleVideoRecording();
            modesLocked = !screen->modeSlectionButton->isUserInteractionEnabled();
            shutterLocked = !screen->shutterButton->isUserInteractionEnabled();
        });
        EXPECT_TRUE(modesLocked) << "no mode switch while the movie is still being written";
        EXPECT_TRUE(shutterLocked) << "no new recording before this one is saved";
        EXPECT_EQ(screen->timerView->alpha(), 0);
        EXPECT_TRUE(settleUntilUnlocked(*screen));
        EXPECT_TRUE(screen->shutterButton->isUserInteractionEnabled());
        window.reset();
        nav.reset();
    }
}

TEST_F(Recording, AStartThatDoesNotBeginLeavesTheClockAndControlsIdle) {
    auto screen = inMode(6);  // ND video: no movie-file output to record with
    ASSERT_FALSE(manager(*screen).movieFileOutput());
    screen->recording().toggleVideoRecording();
    // Two seconds are enough for a wrongly started clock to tick, so the idle state below is more
    // than a delay in starting.
    settle(*screen, 2.0);
    EXPECT_EQ(screen->timerView->alpha(), 0);
    EXPECT_FALSE(screen->recording().isRecordTimerTicking());
    EXPECT_TRUE(screen->modeSlectionButton->isUserInteractionEnabled());
    EXPECT_TRUE(screen->shutterButton->isUserInteractionEnabled());
    EXPECT_TRUE(screen->exposurePanel->button1->isUserInteractionEnabled());
    EXPECT_EQ(background(screen->shutterButton.get()), "shutterButtonVideo");
}

TEST_F(Recording, TimeLapseCountsMovieSecondsEveryIntervalOnTheSecondClock) {
    auto screen = inMode(9);
    screen->recording().didSelectTimeLapseInterval(10);
    EXPECT_EQ(title(screen->nsRulerButton2.get()), "10S");
    EXPECT_EQ(S::runTimeValues.timeLapseInterval.get(), 10);
    screen->recording().didSelectTimeLapseInterval(0);
    EXPECT_EQ(S::runTimeValues.timeLapseInterval.get(), 10) << "an interval below 1 is ignored";
    // Choosing the mode again puts the titles back to 5S without touching the interval, so title
    // and interval differ until one is chosen again; the test does so before it records.
    screen->selectCameraMode(9);
    settle(*screen, 1.0);
    EXPECT_EQ(title(screen->nsRulerButton1.get()), "5S");
    EXPECT_EQ(title(screen->nsRulerButton2.get()), "5S");
    EXPECT_EQ(S::runTimeValues.timeLapseInterval.get(), 10) << "the titles reset, the interval stays";
    screen->recording().didSelectTimeLapseInterval(5);

    screen->recording().toggleTimeLapseRecording();
    EXPECT_TRUE(S::runTimeValues.isWriterRecording.get());
    EXPECT_EQ(screen->secondaryTimerRecordLabel->text(), "00:00:00");
    EXPECT_EQ(screen->secondaryRecordTimerView->alpha(), 1);
    for (int second = 1; second <= 10; ++second) {
        record(*screen, 2, 1.0);
        EXPECT_EQ(screen->timerRecordLabel->text(), foundation::positionalDurationText(second));
        // Whole-number division gives one movie second for each full interval of five: 4 / 5 is 0,
        // 5 / 5 and 9 / 5 are 1, and 10 / 5 is 2. The first clock beside it counts real seconds.
        EXPECT_EQ(screen->secondaryTimerRecordLabel->text(), foundation::positionalDurationText(second / 5)) << second;
    }
    screen->recording().toggleTimeLapseRecording();
    // Checked without settling: flag, labels and second clock are reset by the stop itself and do
    // not wait for the movie to be finished.
    EXPECT_FALSE(S::runTimeValues.isWriterRecording.get());
    EXPECT_EQ(screen->timerRecordLabel->text(), "");
    EXPECT_EQ(screen->secondaryTimerRecordLabel->text(), "");
    EXPECT_EQ(screen->recording().seconderyRecordTimerTime(), 0);
    EXPECT_FALSE(screen->recording().isSecondaryTimerTicking());
    // Gives the writer of the first movie time to finish before the next start.
    settle(*screen, 1.0);

    screen->recording().toggleTimeLapseRecording();
    EXPECT_EQ(screen->timerRecordLabel->text(), "00:00:00") << "the next start counts from zero";
    EXPECT_EQ(screen->secondaryTimerRecordLabel->text(), "00:00:00");
    // Stops the second recording again, so the test does not end with a writer open and its clocks
    // ticking.
    screen->recording().toggleTimeLapseRecording();
    settle(*screen, 1.0);
}

TEST_F(Recording, NDVideoShowsTheStackWhileRecordingAndKeepsNoneAfter) {
    auto screen = inMode(6);
    screen->recording().toggleNDVideoRecording();
    EXPECT_TRUE(S::runTimeValues.isNDVideoRecording.get());
    EXPECT_TRUE(S::runTimeValues.isWriterRecording.get());
    // While recording, the metal preview is shown because the stacked picture exists only there;
    // the camera's own layer would show the plain frames. After the stop the two change places
    // again.
    EXPECT_EQ(screen->previewMetalView->alpha(), 1);
    EXPECT_EQ(screen->timerView->alpha(), 1);
    EXPECT_EQ(screen->secondaryRecordTimerView->alpha(), 0);
    record(*screen, 10, 1.0);
    EXPECT_EQ(screen->timerRecordLabel->text(), "00:00:01");
    stopAndSave(*screen, [&] { screen->recording().toggleNDVideoRecording(); });
    EXPECT_FALSE(S::runTimeValues.isNDVideoRecording.get());
    EXPECT_FALSE(S::runTimeValues.isWriterRecording.get());
    EXPECT_EQ(screen->previewView->alpha(), 1);
    EXPECT_EQ(screen->previewMetalView->alpha(), 0);
    // The stacked frame must be let go with the recording, or the next one could begin with a
    // picture from the last.
    EXPECT_FALSE(manager(*screen).currentPixelBuffer()) << "no stacked frame kept";
    EXPECT_EQ(screen->timerView->alpha(), 0);
    EXPECT_EQ(screen->timerRecordLabel->text(), "");
}

TEST_F(Recording, DepthVideoRecordsThroughTheWriterOnlyWithAnEffect) {
    auto screen = inMode(10);
    // With an effect active the frames have to be drawn before they are saved, so the writer
    // records them; its flag is up as soon as the toggle returns.
    S::runTimeValues.isDepthEffectActive = true;
    screen->recording().toggleDepthVideoRecording();
    EXPECT_TRUE(S::runTimeValues.isWriterRecording.get());
    EXPECT_EQ(screen->timerView->alpha(), 1);
    screen->recording().toggleDepthVideoRecording();
    EXPECT_FALSE(S::runTimeValues.isWriterRecording.get());
    EXPECT_EQ(screen->timerView->alpha(), 0);
    // The two recordings go different ways, so the first is given time to end before the effect is
    // switched off and the second starts.
    settle(*screen, 2.0);
    S::runTimeValues.isDepthEffectActive = false;
    screen->recording().toggleDepthVideoRecording();
    // The movie file output starts through the queues, unlike the writer above, so its state is
    // read after settling.
    settle(*screen);
    EXPECT_TRUE(manager(*screen).movieFileOutput()->isRecording());
    EXPECT_FALSE(S::runTimeValues.isWriterRecording.get());
    screen->recording().toggleDepthVideoRecording();
    settle(*screen, 2.0);
    EXPECT_FALSE(manager(*screen).movieFileOutput()->isRecording());
}

TEST_F(Recording, TheRecordingScreenShowsTheStopImageAndTheClockOverThePreview) {
    auto screen = inMode(5);
    screen->recording().toggleVideoRecording();
    record(*screen, 30, 1.0);
    window->layoutIfNeeded();
    imageio::Image picture = ui::render(*window, 1);
    // The red clock box at the top of the preview, its white digits inside.
    ui::Rect box = screen->timerView->convertRect(screen->timerView->bounds(), nullptr);
    ui::Rect preview = screen->previewContainer->convertRect(screen->previewContainer->bounds(), nullptr);
    EXPECT_TRUE(preview.contains(box.origin));
    // The clock must begin within the top quarter of the preview: for a preview 400 points high,
    // less than 100 points below its upper edge.
    EXPECT_LT(box.minY(), preview.minY() + preview.height() / 4);
    int red = 0, white = 0;
    for (int y = int(box.minY()); y < int(box.maxY()); ++y)
        for (int x = int(box.minX()); x < int(box.maxX()); ++x) {
            ui::Color c = picture.colorAt(x, y);
            red += c.red > 0.6 && c.green < 0.3 && c.blue < 0.3;
            white += c.red > 0.85 && c.green > 0.85 && c.blue > 0.85;
        }
    // Over a third of the box has to be strongly red. A box of 90 by 30 points has 2700 pixels at
    // scale 1, so more than 900 of them; the rest is left for digits and soft edges.
    EXPECT_GT(red, int(box.width() * box.height() / 3));
    EXPECT_GT(white, 15) << "the digits";
    EXPECT_EQ(screen->timerRecordLabel->text(), "00:00:01");
    // The shutter draws its stop image, unlike the record image.
    ui::Rect shutter = screen->shutterButton->convertRect(screen->shutterButton->bounds(), nullptr);
    // Adds up the red channel over the shutter's place as a cheap fingerprint of what is drawn
    // there. The same rectangle serves both pictures, so a different sum means a different image
    // and not a different area.
    auto sum = [&](const imageio::Image& image) {
        double total = 0;
        for (int y = int(shutter.minY()); y < int(shutter.maxY()); ++y)
            for (int x = int(shutter.minX()); x < int(shutter.maxX()); ++x) total += image.colorAt(x, y).red;
        return total;
    };
    // Measured on the picture taken during the recording, before the stop puts the record image
    // back.
    double stopping = sum(picture);
    stopAndSave(*screen, [&] { screen->recording().toggleVideoRecording(); });
    window->layoutIfNeeded();
    EXPECT_NE(sum(ui::render(*window, 1)), stopping);
}

TEST_F(Recording, SlowMotionCodesChooseAPresetAndARateAndAnythingElseTheHighOneAt120) {
    using P = capture::SessionPreset;
    // From 0 to 7 the codes run in pairs: each pair shares a preset, the even code giving 120 and
    // the odd one 240. Outside that range the pattern ends: 9 is odd but still gives the high
    // preset at 120, as does -1.
    const std::pair<int, quorin::SlowMotionChoice> table[] = {
        {0, {P::hd1920x1080, 120}},   {1, {P::hd1920x1080, 240}}, {2, {P::high, 120}},
        {3, {P::high, 240}},          {4, {P::hd1280x720, 120}},  {5, {P::hd1280x720, 240}},
        {6, {P::iFrame1280x720, 120}}, {7, {P::iFrame1280x720, 240}}, {9, {P::high, 120}},
        {-1, {P::high, 120}}};
    for (const auto& [code, want] : table) {
        SCOPED_TRACE(code);
        auto got = quorin::slowMotionChoice(code);
        EXPECT_EQ(got.preset, want.preset);
        EXPECT_EQ(got.frameRate, want.frameRate);
    }
    auto screen = inMode(8);
    screen->recording().didselectSlowMotionMode(5);
    // The texts and the rate change at once, within the call; the session's preset is set through
    // the queues and so is checked after settling.
    EXPECT_EQ(S::runTimeValues.frameRateText.get(), "240");
    EXPECT_EQ(screen->recording().currentSlowMotionFrameRate(), 240);
    EXPECT_EQ(title(screen->nsRulerButton2.get()), "240F");
    settle(*screen);
    EXPECT_EQ(S::runTimeValues.sessionPreset.get(), std::string(capture::name(P::hd1280x720)));
    EXPECT_EQ(S::runTimeValues.resolutionText.get(), "1280x720");
}

// One screen throughout: at 120 fps the playback clock counts every quarter
// second, at 240 fps every eighth; slow motion left and chosen again runs at
// 120 fps, and its clock counts by 120 again.
TEST_F(Recording, SlowMotionRecordsAMovieWithItsPlaybackClockAndLeavesTheSecondBoxEmpty) {
    struct Step {
        const char* name;
        std::optional<int> code;  // the slow-motion bar's choice
        bool reenter;             // video mode, then slow motion again
        double tick;
    };
    // The order carries the test: the third step follows the one at 240 fps, so it shows that
    // choosing the mode again brings both camera and clock back to 120. The tick is the time in
    // which 30 frames are taken, 30 / 120 = 0.25 s and 30 / 240 = 0.125 s, or one second of
    // playback at 30 frames a second.
    const Step steps[] = {{"120 fps", 0, false, 0.25}, {"240 fps", 1, false, 0.125}, {"chosen again", {}, true, 0.25}};
    auto screen = inMode(8);
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        std::size_t before = assets(*screen);
        if (step.reenter) {
            screen->selectCameraMode(5);
            settle(*screen, 1.0);
            screen->selectCameraMode(8);
            settle(*screen, 1.0);
            EXPECT_EQ(title(screen->nsRulerButton2.get()), "120F");
            auto duration = manager(*screen).videoDeviceInput()->device()->activeVideoMinFrameDuration();
            // The title alone could be right while the camera still ran at 240, so the device's
            // own frame duration is checked too.
            EXPECT_NEAR(duration.seconds(), 1.0 / 120, 1e-6) << "the camera runs at 120 fps";
        }
        if (step.code) {
            screen->recording().didselectSlowMotionMode(*step.code);
            settle(*screen);
        }
        screen->recording().toggleSlowMotionRecording();
        settle(*screen);
        EXPECT_TRUE(manager(*screen).movieFileOutput()->isRecording());
        EXPECT_EQ(screen->timerView->alpha(), 1);
        EXPECT_EQ(screen->secondaryRecordTimerView->alpha(), 1);
        EXPECT_EQ(background(screen->shutterButton.get()), "shutterButtonVideoStop");
        EXPECT_EQ(screen->secondaryTimerRecordLabel->text(), "00:00:00");
        // Brackets the first tick at 0.9 and 1.1 of its length: at 120 fps the clock stands at
        // 0.225 s and then 0.275 s, at 240 fps at 0.1125 s and then 0.1375 s. A clock still
        // running at the other step's rate would fail one of the two checks.
        clock.advance(step.tick * 0.9);
        EXPECT_EQ(screen->secondaryTimerRecordLabel->text(), "00:00:00");
        clock.advance(step.tick * 0.2);
        EXPECT_EQ(screen->secondaryTimerRecordLabel->text(), "00:00:01");
        record(*screen, 30, 1.0);
        // By now at most 1.275 s have passed since the start, so the real-time clock shows one
        // second while the playback clock has gone several further.
        EXPECT_EQ(screen->timerRecordLabel->text(), "00:00:01");

        // The screen and its watch stay the same through all three steps, so the count of saves
        // runs on and is not set back to 0.
        stopAndSave(*screen, [&] { screen->recording().toggleSlowMotionRecording(); });
        EXPECT_EQ(assets(*screen), before + 1);
        EXPECT_EQ(screen->timerView->alpha(), 0);
        EXPECT_EQ(screen->secondaryRecordTimerView->alpha(), 1) << "the second box stays";
        EXPECT_EQ(screen->secondaryTimerRecordLabel->text(), "");
        EXPECT_FALSE(screen->recording().isSecondaryTimerTicking());
        EXPECT_EQ(background(screen->shutterButton.get()), "shutterButtonVideo");
        EXPECT_TRUE(screen->modeSlectionButton->isUserInteractionEnabled());
    }
}

TEST_F(Recording, ASlowMotionStartWithoutAMovieOutputKeepsTheIdleLook) {
    auto screen = inMode(8);
    // After this call the manager has no movie file output, as the assertion below makes sure;
    // slow motion is thus left with nothing to record into.
    manager(*screen).setMovieOutput(true);
    settle(*screen);
    ASSERT_FALSE(manager(*screen).movieFileOutput());
    screen->recording().toggleSlowMotionRecording();
    // At 120 fps the playback clock would tick four times in this second, so a clock that had
    // started would be noticed.
    settle(*screen, 1.0);
    EXPECT_EQ(screen->timerView->alpha(), 0);
    EXPECT_FALSE(screen->recording().isRecordTimerTicking());
    EXPECT_FALSE(screen->recording().isSecondaryTimerTicking());
    EXPECT_TRUE(screen->modeSlectionButton->isUserInteractionEnabled());
}

TEST_F(ModeSwitch, ThePanoramaModeShowsItsPanelAndLeavingItEmptiesIt) {
    auto screen = showReady();
    ASSERT_TRUE(screen->panoramaControls);
    screen->selectCameraMode(quorin::panoramaMode);
    settle(*screen, 1.0);
    EXPECT_EQ(screen->panoramaView->alpha(), 1);
    EXPECT_EQ(screen->nsRulerButton2->alpha(), 1);
    // One small plain picture is enough to put something into the panorama, so the emptiness found
    // after the switch is the result of leaving the mode. The returned true says that the frame
    // was taken.
    EXPECT_TRUE(screen->panoramaControls->addPanoramaFrame(*imageio::Image::filled(8, 8, 200, 30, 30, 255)));
    screen->selectCameraMode(0);
    settle(*screen, 1.0);
    EXPECT_EQ(screen->panoramaView->alpha(), 0);
    EXPECT_TRUE(screen->panoramaControls->panaromaImages.empty()) << "a mode switch starts the panorama over";
}

// Every picture the screen asks for by name while a user goes through its
// modes and menus is in the bundle: a misspelt or missing asset would
// leave its button blank without a word.
TEST_F(ModeSwitch, EveryImageTheModesAndMenusAskForIsInTheBundle) {
    std::set<std::string> missing;
    // Put in place before the screen is built, so pictures asked for while it loads are checked
    // too. It hands on the bundle's answer unchanged and only notes the names that came back
    // empty; the set keeps one entry for a name asked for many times.
    ui::ImageCatalog::shared().setProvider([&](const std::string& name) {
        auto image = ui::ImageCatalog::imageFromBundle(name);
        if (!image) missing.insert(name);
        return image;
    });
    auto screen = showReady();
    // All tags are visited on one screen, each with the second that photo mode needs, so pictures
    // asked for late in a switch are included.
    for (int tag = 0; tag <= 13; ++tag) {
        screen->selectCameraMode(tag);
        settle(*screen, 1.0);
    }
    tap(*screen->menuButton);
    tap(*screen->menuButton);
    // The provider holds a reference to the local `missing`, so it has to be taken out before the
    // test ends; left in, the next image asked for would write to a set that no longer exists.
    ui::ImageCatalog::shared().setProvider({});
    std::string names;
    for (const auto& name : missing) names += name + " ";
    EXPECT_TRUE(missing.empty()) << names;
}

}  // namespace

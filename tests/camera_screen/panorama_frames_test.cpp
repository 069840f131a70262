// The panorama's frames on the camera screen, taken with the shutter on the
// simulated camera: the check tapped while a frame is still being taken
// hands the finishing screen every frame asked for, and that frame never
// starts the next panorama; a quit keeps the frames collected so far.
#include <gtest/gtest.h>

#include <functional>

#include "app/core/camera_codes.h"
#include "app/core/device_hold.h"
#include "app/core/filter_catalogue.h"
#include "app/core/kept_captures.h"
#include "app/core/localization_tool.h"
#include "app/core/main_settings.h"
#include "app/core/refused_result_keeper.h"
#include "app/core/work_ledger.h"
#include "camera_screen/main_view.h"
#include "crop/panaroma_edit_view.h"
#include "crop/panorama_capture_controls.h"
#include "camera_screen/tool_panel_controller.h"
#include "platform/dispatch/clock.h"
#include "platform/foundation/console.h"
#include "platform/media/audio_session.h"
#include "platform/ui/alert_controller.h"
#include "platform/ui/hardware_buttons.h"
#include "platform/ui/touch_driver.h"
#include "platform/watch/watch_session.h"
#include "tests/camera_screen/shown_camera_screen.h"
#include "tests/support/hang_guard.h"

namespace {

namespace S = quorin::MainSettings;

class PanoramaFrames : public testcamera::ShownCameraScreen {
protected:
    void SetUp() override {
        S::defaultSettings.isHelpOn = false;
        quorin::registerPanaromaEditView();
        quorin::WorkLedger::shared().resetForLaunch();
        showRunning(quorin::panoramaMode);
        settle(ui::ViewController::transitionDuration + 1.0);
        // Frames are taken with the phone held sideways.
        S::runTimeValues.deviceOrientationMode = quorin::device_hold::landscapeTopLeft;
        screen->isVolumeShutterActive = false;
    }
    void TearDown() override { quorin::WorkLedger::shared().resetForLaunch(); }

    quorin::PanoramaCaptureControls& controls() { return *screen->panoramaControls; }
    quorin::PanaromaEditView* finishing() const {
        return dynamic_cast<quorin::PanaromaEditView*>(nav->presentedViewController());
    }
    // The shutter tapped; the photo's work goes on unseen.
    void shoot() {
        ui::TouchDriver(*window).tap(*screen->shutterButton);
        manager().sessionQueue().sync([] {});
    }
    // The clock and the queues move until `done`, a tenth of a second a round.
    bool stepUntil(const std::function<bool()>& done) {
        return testsupport::stepUntil(done, [this] { settle(0.1); });
    }
    enum class Source { phone, watch, volumeKey };
    // A shutter press from `source`, not yet answered.
    void press(Source source) {
        switch (source) {
            case Source::phone: ui::TouchDriver(*window).tap(*screen->shutterButton); break;
            case Source::watch:
                watch::TestPeer::shared().sendMessage({{"shutterAction", 1}}, [](const watch::Message&) {});
                break;
            case Source::volumeKey: ui::HardwareButtons::shared().press(ui::HardwareButton::volumeDown); break;
        }
    }
    // The check tapped; the finishing screen once it shows.
    quorin::PanaromaEditView* checkTapped() {
        ui::TouchDriver(*window).tap(*screen->panoramaCheckButton);
        return stepUntil([&] { return finishing() != nullptr; }) ? finishing() : nullptr;
    }
    // Photos asked of the camera fail from now on (its video connection off), or succeed again.
    void failCaptures(bool fail) {
        manager().sessionQueue().sync([&] {
            manager().photoOutput()->connection(capture::MediaType::video)->setEnabled(!fail);
        });
    }
    // A shot whose frame is in and whose photo has ended.
    void shootAndWait() {
        const std::size_t before = controls().panaromaImages.size();
        shoot();
        ASSERT_TRUE(stepUntil([&] { return controls().panaromaImages.size() > before && controls().framesInFlight() == 0; }));
        settle(1.0);
    }
};

TEST_F(PanoramaFrames, CheckTappedWhileAFrameIsTakenWaitsForItAndTheNextPanoramaStartsEmpty) {
    struct Case {
        const char* name;
        int settledShots;
        bool lastInFlight;  // a shot tapped just before the check, its frame not in
    };
    const Case cases[] = {
        {"every frame in", 2, false},
        {"the second frame on its way", 1, true},
        {"the third frame on its way", 2, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (int shot = 0; shot < c.settledShots; ++shot) shootAndWait();
        ASSERT_FALSE(HasFailure());
        if (c.lastInFlight) {
            shoot();
            ASSERT_EQ(controls().framesInFlight(), 1) << "the frame is still being taken";
        }
        ui::TouchDriver(*window).tap(*screen->panoramaCheckButton);
        ASSERT_TRUE(stepUntil([&] { return finishing() != nullptr; }));
        const std::size_t asked = c.settledShots + (c.lastInFlight ? 1 : 0);
        EXPECT_EQ(finishing()->panaromaImages.size(), asked) << "the stitch gets every frame taken";
        settle(1.0);
        EXPECT_TRUE(controls().panaromaImages.empty()) << "no frame starts the next panorama";
        finishing()->reTakeAction();
        settle(1.0);
        ASSERT_FALSE(finishing());
        // The next panorama's first shot is its first frame.
        shootAndWait();
        EXPECT_EQ(controls().panaromaImages.size(), 1u);
        controls().resetPanoramaCapture();
        settle(1.0);
    }
}

// The frames collected on the camera are the ledger's work: a quit keeps
// them among the kept captures, one picture each, the one on its way too.
TEST_F(PanoramaFrames, AQuitKeepsTheFramesCollectedSoFar) {
    shootAndWait();
    shoot();
    foundation::ConsoleCapture console;
    EXPECT_EQ(quorin::WorkLedger::shared().finishForQuit(quorin::workQuitBound), 0);
    EXPECT_TRUE(console.contains("Quitting before the panorama was finished: its 2 frames kept"));
    EXPECT_EQ(quorin::keptCaptures().size(), 2u);
    EXPECT_EQ(quorin::WorkLedger::shared().openCount(), 0);
}

// Two shutter presses at one moment, from two sources or twice from the
// watch, take one frame: the camera takes one press at a time. Each
// panorama, the one after such a press too, hands its three frames, one
// for each press that was taken, to the finishing screen.
TEST_F(PanoramaFrames, TwoPressesAtOnceTakeOneFrameAndEveryPanoramaGetsItsThree) {
    S::defaultSettings.isVolumeButtonShutterOn = true;
    media::AudioSession::shared().setOutputVolume(0.5f);
    screen->isFirstOpen = false;
    const std::pair<Source, Source> presses[] = {
        {Source::phone, Source::watch}, {Source::watch, Source::watch}, {Source::phone, Source::volumeKey}};
    for (auto [first, second] : presses) {
        SCOPED_TRACE(testing::Message() << "sources " << int(first) << " and " << int(second));
        shootAndWait();
        foundation::ConsoleCapture console;
        press(first);
        press(second);
        settle(0.05);
        manager().sessionQueue().sync([] {});
        EXPECT_EQ(console.count(testcamera::kRequestLine), 1u) << "one press reaches the camera";
        ASSERT_TRUE(stepUntil([&] { return controls().framesInFlight() == 0; }));
        settle(1.0);
        ASSERT_EQ(controls().panaromaImages.size(), 2u);
        screen->isVolumeShutterActive = false;
        shootAndWait();
        ASSERT_FALSE(HasFailure());
        auto* editor = checkTapped();
        ASSERT_TRUE(editor);
        EXPECT_EQ(editor->panaromaImages.size(), 3u);
        editor->reTakeAction();
        settle(1.0);
        ASSERT_FALSE(finishing());
    }
}

// With a look the photo's end reaches the screen before its frame: with the
// look chosen for the third frame, the check tapped at once, or a tenth of
// a second after that press, still waits for the frame and hands over all
// three, and the next panorama starts empty.
class PanoramaFramesWithALook : public PanoramaFrames, public testing::WithParamInterface<double> {};

TEST_P(PanoramaFramesWithALook, TheCheckRightAfterTheLastPressWaitsForItsFrame) {
    const double delay = GetParam();  // from the third press to the check
    shootAndWait();
    shootAndWait();
    ASSERT_EQ(controls().panaromaImages.size(), 2u);
    screen->toolPanel().didSelectFilm(*quorin::filterEntry(95));
    settle(1.0);
    ASSERT_TRUE(S::runTimeValues.isLiveFilterSelected.get());
    shoot();
    if (delay > 0) settle(delay);
    auto* editor = checkTapped();
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->panaromaImages.size(), 3u) << "the stitch gets every frame taken";
    editor->reTakeAction();
    settle(1.0);
    EXPECT_TRUE(controls().panaromaImages.empty()) << "no frame starts the next panorama";
    EXPECT_EQ(controls().framesInFlight(), 0);
}

INSTANTIATE_TEST_SUITE_P(AtOnceOrATenthLater, PanoramaFramesWithALook, testing::Values(0.0, 0.1));

// A frame whose capture fails ends its wait at once: the check tapped while
// it is on its way opens the finishing screen with the frame taken before,
// and a quit keeps that frame without waiting for the failed one.
TEST_F(PanoramaFrames, AFailedFrameHoldsNeitherTheCheckNorAQuit) {
    for (bool quit : {false, true}) {
        SCOPED_TRACE(quit ? "quit" : "check");
        shootAndWait();
        failCaptures(true);
        shoot();
        const double start = dispatch::now();
        if (!quit) {
            ui::TouchDriver(*window).tap(*screen->panoramaCheckButton);
            settle(1.0);
            ASSERT_TRUE(finishing()) << "well before the check's bound";
            EXPECT_EQ(finishing()->panaromaImages.size(), 1u);
            finishing()->reTakeAction();
            settle(1.0);
        } else {
            EXPECT_EQ(quorin::WorkLedger::shared().finishForQuit(quorin::workQuitBound), 0);
            EXPECT_LT(dispatch::now() - start, 2.0) << "the quit did not wait for the failed frame";
            EXPECT_EQ(quorin::keptCaptures().size(), 1u);
        }
        failCaptures(false);
    }
}

// The finishing screen cannot be shown while something is already
// presented over the camera (here a message that came while the check
// waited for the last frame): the frames are kept among the kept captures
// and the user is told so, over what shows.
TEST_F(PanoramaFrames, FramesTheFinishingScreenCannotShowOverTheCameraAreKeptAndTold) {
    shootAndWait();
    shootAndWait();
    ASSERT_FALSE(HasFailure());
    shoot();
    ui::TouchDriver(*window).tap(*screen->panoramaCheckButton);
    settle();
    ASSERT_TRUE(controls().isCheckWaiting());
    auto over = ui::AlertController::make(std::string("Elsewhere"), std::string("over the camera"), ui::AlertStyle::alert);
    nav->present(over, false);
    ASSERT_TRUE(stepUntil([&] { return controls().framesInFlight() == 0 && !controls().isCheckWaiting(); }));
    settle(1.0);
    EXPECT_EQ(quorin::keptCaptures().size(), 3u) << "every frame kept";
    EXPECT_EQ(quorin::WorkLedger::shared().count(quorin::WorkKind::panorama), 0);
    const auto* told = ui::presentedAlert(*window);
    ASSERT_TRUE(told && told != over.get() && told->message);
    EXPECT_EQ(*told->message,
              quorin::keptResultMessage(quorin::localizedText("panoramaNotShownOverAnotherScreen"), true));
}

}  // namespace

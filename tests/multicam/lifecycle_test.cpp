// Starting and stopping, the application leaving and coming back, and the
// session's interruptions and run-time errors.
#include <future>

#include "platform/capture/capture_error.h"
#include "tests/multicam/multicam_fixture.h"

namespace {

using multicamtest::MultiCamTest;

// Also records the foreground refresh and the mode re-selection.
class LifecycleDelegate : public recordingtest::OutcomeDelegate {
public:
    void updateGalleryThumbnail() override { calls.push_back("thumbnail"); }
    void setTorchMode(capture::TorchMode mode) override {
        calls.push_back(mode == capture::TorchMode::off ? "torch off" : "torch on");
    }
    void setTorchButtonImage(const std::string& name) override { calls.push_back(name); }
    void reapplyCameraMode() override { ++reapplied; }
    std::vector<std::string> calls;  // main queue
    // Atomic, unlike the list of calls, so that it can be counted on one queue and read on
    // another.
    std::atomic<int> reapplied{0};
};

class MultiCamLifecycle : public MultiCamTest {
protected:
    MultiCamLifecycle() {
        useSmallFormats();
        // Has to come before make(), which hands whatever outcomes holds to the manager as its
        // delegate.
        outcomes = lifecycle;
        make();
    }
    // Settles after posting, so that work the handlers put on the queues is done when the test
    // looks at the results.
    void post(const char* name, dispatch::UserInfo info = {}, const void* object = nullptr) {
        dispatch::NotificationCenter::defaultCenter().post(name, object, std::move(info));
        settle();
    }
    // The cast to the base class comes before the conversion to a plain pointer, because observers
    // match the sender by address and a derived object's address need not equal that of its base.
    const void* sessionObject() { return static_cast<const capture::Session*>(&manager->session()); }
    std::shared_ptr<LifecycleDelegate> lifecycle = std::make_shared<LifecycleDelegate>();
};

TEST_F(MultiCamLifecycle, ASecondStartFindsTheSessionRunningAndRegistersNothingMore) {
    // make() has already started the session once, so this is the second start. The console
    // therefore shows one "false" from the first and one "true" from this one.
    manager->startMultiCamSession();
    settle();
    EXPECT_EQ(console.count("self.session.isRunning true"), 1u);
    EXPECT_EQ(console.count("self.session.isRunning false"), 1u);
    // One registration per manager: one handler run per notification.
    manager->session().simulateRuntimeError({capture::CaptureErrorCode::unknown, "broken"});
    settle();
    // Had the second start registered again, the one error would have been handled twice and this
    // would be 2.
    EXPECT_EQ(lifecycle->reapplied, 1);
    EXPECT_EQ(console.count("Capture session runtime error multi: Error Domain=capture Code=-11800 \"broken\""), 1u);

    // Stopped: windows hidden, and started again by the next start.
    manager->stopMultiCamSession();
    // Checked without settling first: the session must have stopped by the time the stop call
    // returns.
    EXPECT_FALSE(manager->session().isRunning());
    EXPECT_FALSE(manager->isSessionRunning());
    EXPECT_TRUE(windows.back->isHidden());
    EXPECT_TRUE(windows.front->isHidden());
    manager->startMultiCamSession();
    settle();
    EXPECT_TRUE(manager->session().isRunning());
    EXPECT_FALSE(windows.back->isHidden());
}

// The set-up's own start may come after the screen left the dual-video
// mode: it finds the mode left and starts nothing.
TEST_F(MultiCamLifecycle, AStartOnceTheDualVideoModeIsLeftDoesNothing) {
    manager->stopMultiCamSession();
    // Set before the start, which reads the current mode to decide whether to go on.
    quorin::MainSettings::defaultSettings.quorinModeTag = quorin::photoMode;
    manager->startMultiCamSession();
    settle();
    EXPECT_FALSE(manager->session().isRunning());
    EXPECT_TRUE(windows.back->isHidden());
    EXPECT_TRUE(windows.front->isHidden());
    quorin::MainSettings::defaultSettings.quorinModeTag = quorin::dualVideoMode;
    // The refused start must leave nothing behind that blocks a later one: back in the dual-video
    // mode, the same call starts the session and shows the windows.
    manager->startMultiCamSession();
    settle();
    EXPECT_TRUE(manager->session().isRunning());
    EXPECT_FALSE(windows.back->isHidden());
}

TEST_F(MultiCamLifecycle, InTheBackgroundNothingIsMixedAndTheFullMixerForgetsItsFormat) {
    // Mixing needs a recording that wants the mix; the 0.2 s that follow give about six frames,
    // enough to prepare the full mixer.
    manager->toggleMixedRecording(true);
    run(0.2);
    bool prepared = false;
    // The mixers are looked at on the data output queue, so that the look does not overlap with
    // work queued there.
    manager->dataOutputQueue().sync([&] {
        prepared = manager->videoMixer().isPrepared();
        // The one-window mixer keeps what it has through the background.
        manager->videoMixer2().prepare(pix::makeVideoFormatDescription(pix::PixelFormat::bgra32, 16, 16), 3);
    });
    EXPECT_TRUE(prepared);

    post(ui::ApplicationNotification::didEnterBackground);
    EXPECT_FALSE(manager->renderingEnabled());
    // Some nine frames arrive in the background. Were one of them mixed, the full mixer would be
    // prepared again and the check below would fail.
    run(0.3);
    // Both start at the opposite of what is expected, so a value that was never read cannot pass.
    bool mixer = true, mixer2 = false;
    manager->dataOutputQueue().sync([&] {
        mixer = manager->videoMixer().isPrepared();
        mixer2 = manager->videoMixer2().isPrepared();
    });
    EXPECT_FALSE(mixer);
    EXPECT_TRUE(mixer2);
    EXPECT_TRUE(manager->session().isRunning());

    post(ui::ApplicationNotification::willEnterForeground);
    EXPECT_TRUE(manager->renderingEnabled());
    // The exact list fixes the order too: the thumbnail first, then the torch mode, then the
    // button image, whose name is "torchOff".
    EXPECT_EQ(lifecycle->calls, (std::vector<std::string>{"thumbnail", "torch off", "torchOff"}));
    EXPECT_EQ(quorin::MainSettings::runTimeValues.torchState.get(), 0);
    // The mixer is not restored by coming back but by the next frames, about three of them here.
    run(0.1);
    manager->dataOutputQueue().sync([&] { mixer = manager->videoMixer().isPrepared(); });
    EXPECT_TRUE(mixer);
    manager->toggleMixedRecording(false);
    settle();
    ASSERT_TRUE(lifecycle->waitForOutcomes(1));  // the mix is saved before the test's library goes
    EXPECT_EQ(lifecycle->saves, 1);
}

TEST_F(MultiCamLifecycle, AMediaServicesResetRestartsOnlyARunningSession) {
    const capture::CaptureError reset{capture::CaptureErrorCode::mediaServicesWereReset, "reset"};
    for (bool running : {true, false}) {
        if (!running) manager->stopMultiCamSession();
        // The session stops itself after reporting; the restart is queued behind that.
        std::promise<void> reported;
        // This block holds the session queue until the promise is kept, so the restart waits
        // behind it while the session stops itself. Run too early, the restart would find the
        // session still running and the stop would then win.
        manager->sessionQueue().async([future = reported.get_future().share()] { future.wait(); });
        manager->session().simulateRuntimeError(reset);
        // Must come before settle(), which waits for the session queue and would never return
        // while the block still holds it.
        reported.set_value();
        settle();
        // The session ends each round as it began: restarted if it ran, left alone if it had been
        // stopped.
        EXPECT_EQ(manager->session().isRunning(), running);
        EXPECT_EQ(manager->isSessionRunning(), running);
    }
    // The mode is selected again in both rounds, whether or not the session was restarted.
    EXPECT_EQ(lifecycle->reapplied, 2);
}

TEST_F(MultiCamLifecycle, NotificationsWithMissingOrMistypedInformationAreIgnored) {
    const void* session = sessionObject();
    post(capture::kSessionWasInterruptedNotification, {}, session);
    // The key is right but holds a string instead of an interruption reason, so the type has to be
    // checked before the value is used.
    post(capture::kSessionWasInterruptedNotification, {{capture::kSessionInterruptionReasonKey, std::string("x")}},
         session);
    post(capture::kSessionRuntimeErrorNotification, {{capture::kSessionErrorKey, 42}}, session);
    post(capture::kSessionRuntimeErrorNotification, {}, session);
    EXPECT_EQ(lifecycle->reapplied, 0);
    for (const auto& line : console.lines()) {
        // rfind with position 0 only matches at the start of the line, so npos means that the line
        // does not begin with this text.
        EXPECT_EQ(line.rfind("multi Capture session was interrupted", 0), std::string::npos) << line;
        EXPECT_EQ(line.rfind("Capture session runtime error multi", 0), std::string::npos) << line;
    }
    // The same notification, well formed. That it is logged shows that the handler was listening
    // all along and that the earlier silence came from the bad information.
    post(capture::kSessionWasInterruptedNotification,
         {{capture::kSessionInterruptionReasonKey, capture::InterruptionReason::videoDeviceNotAvailableInBackground}},
         session);
    EXPECT_TRUE(console.contains("multi Capture session was interrupted (1)"));
    // The notification alone does not stop the session; the handler only reports it.
    EXPECT_TRUE(manager->session().isRunning());
    EXPECT_TRUE(lifecycle->reports().empty());
}

}  // namespace

// A video recording on the simulated camera meeting what else the screen
// does while it runs: a photo from the watch's shutter (saved or refused by
// the library) and a take stopped before any frame arrived. The shutter is
// tapped through the window; what counts is what the recorder does and what
// reaches the library.
#include <gtest/gtest.h>

#include <string>

#include "app/core/camera_codes.h"
#include "app/core/localization_tool.h"
#include "camera_screen/recording_controller.h"
#include "camera_screen/shutter_controller.h"
#include "platform/foundation/data_folder.h"
#include "platform/media/movie_fragments.h"
#include "platform/photos/photo_library.h"
#include "platform/ui/touch_driver.h"
#include "platform/watch/watch_session.h"
#include "tests/camera_screen/shown_camera_screen.h"
#include "tests/platform/media/media_test_support.h"
#include "tests/support/hang_guard.h"

namespace {

namespace S = quorin::MainSettings;
using testcamera::background;

class RecordingWithCaptures : public testcamera::ShownCameraScreen {
protected:
    void SetUp() override {
        S::defaultSettings.isHelpOn = false;
        watch::Session::defaultSession().resetForTesting();
    }
    void TearDown() override { watch::Session::defaultSession().resetForTesting(); }
    // Video mode (or another recording mode) on a running session whose
    // frames come on demand.
    void inVideoMode(int mode = quorin::videoMode) {
        showRunning(mode);
        settle(ui::ViewController::transitionDuration + 1.0);
        screen->isVolumeShutterActive = false;
    }
    void tap(const ui::View& control) { ui::TouchDriver(*window).tap(control); }
    // The paired watch's shutter: a photo whatever the phone's mode.
    void watchShutter() { watch::TestPeer::shared().sendMessage({{"shutterAction", 1}}, [](const watch::Message&) {}); }
    void frames(int count) {
        for (int i = 0; i < count; ++i) {
            manager().session().deliverFrames(1);
            manager().dataOutputQueue().sync([] {});
        }
    }
    // Frames until the fragmented twin of the recording's `movie` holds a
    // whole fragment. How many frames that takes depends on how fast the
    // writer keeps up, and a storage that fills before it leaves nothing to
    // keep.
    void framesUntilAFragmentIsWritten(const std::filesystem::path& movie) {
        const auto twin = mediatest::fragmentedTwinOf(movie);
        ASSERT_TRUE(testsupport::stepUntil([&] { return media::movieHoldsSamples(twin); }, [&] { frames(1); })) << twin;
    }
    std::size_t items(photos::MediaType type) {
        std::size_t n = 0;
        auto assets = manager().photoLibrary()->fetchAssets();
        for (const auto& asset : assets.objects()) n += asset->mediaType == type;
        return n;
    }
    // The queues and the clock run until the library holds `count` items
    // of `type` (a movie's finish and save are work the settling waits
    // for; the bound only keeps a broken build from hanging).
    bool settleUntilStored(photos::MediaType type, std::size_t count) {
        for (int round = 0; round < 100 && items(type) < count; ++round) settle(0.1);
        return items(type) == count;
    }
    bool recorderRunning() { return manager().movieFileOutput() && manager().movieFileOutput()->isRecording(); }
    bool recordLook() const {
        return screen->timerView->alpha() == 1 && background(screen->shutterButton.get()) == "shutterButtonVideoStop";
    }
    bool locked() const { return !screen->modeSlectionButton->isUserInteractionEnabled(); }
    std::string card() const { return screen->helperLabel->text().value_or(""); }
};

// A photo that fails during a recording leaves the recording running, under
// its clock and its locks: the next shutter press stops it and the movie
// reaches the library; a photo that succeeds leaves the locks too.
TEST_F(RecordingWithCaptures, APhotoDuringARecordingLeavesItRunningUnderItsClockAndLocks) {
    for (bool refused : {true, false}) {
        SCOPED_TRACE(refused ? "the library refuses the photo" : "the photo is saved");
        inVideoMode();
        const std::size_t photosBefore = items(photos::MediaType::image);
        tap(*screen->shutterButton);
        settle(0.6);
        frames(10);
        ASSERT_TRUE(recorderRunning());
        ASSERT_TRUE(recordLook());

        if (refused) manager().photoLibrary()->setAuthorizationStatus(photos::AuthorizationStatus::denied);
        watchShutter();
        settle(1.0);
        frames(10);
        settle(1.0);
        if (refused) {
            EXPECT_NE(card().find(quorin::localizedText("couldntsavethephototoyourphotolibrary")), std::string::npos);
            manager().photoLibrary()->setAuthorizationStatus(photos::AuthorizationStatus::authorized);
        } else {
            EXPECT_EQ(items(photos::MediaType::image), photosBefore + 1);
        }
        EXPECT_TRUE(recorderRunning());
        EXPECT_TRUE(recordLook()) << "the record look stays while the recorder runs";
        EXPECT_TRUE(screen->recording().isRecordTimerTicking());
        EXPECT_TRUE(locked()) << "no mode switch under a running recording";
        EXPECT_TRUE(screen->shutterButton->isUserInteractionEnabled());

        tap(*screen->shutterButton);
        EXPECT_TRUE(settleUntilStored(photos::MediaType::video, 1)) << "the press stops the movie and saves it";
        settle(1.0);  // the saved movie's reset frees the screen
        EXPECT_FALSE(recorderRunning());
        EXPECT_EQ(screen->timerView->alpha(), 0);
        EXPECT_FALSE(locked());
        EXPECT_EQ(background(screen->shutterButton.get()), "shutterButtonVideo");
        tap(*screen->shutterButton);
        settle(0.6);
        EXPECT_TRUE(recorderRunning()) << "the next press starts a new recording";
        tap(*screen->shutterButton);
        settle(1.0);
        window.reset();
        nav.reset();
        screen.reset();
        settle();
    }
}

// The photo format stays stored in the video modes: a RAW one neither
// refuses a pinch during a recording nor frees the controls it keeps locked.
TEST_F(RecordingWithCaptures, APinchDuringARecordingZoomsWhateverPhotoFormatIsStored) {
    S::defaultSettings.selectedFileFormatId = 3;
    inVideoMode();
    tap(*screen->shutterButton);
    settle(0.6);
    frames(10);
    ASSERT_TRUE(recorderRunning());
    ASSERT_TRUE(locked());
    auto centre = ui::TouchDriver::centreInWindow(*screen->previewContainer);
    ui::TouchDriver(*window).pinch(centre, 100, 200, 8);
    settle(1.0);
    EXPECT_NEAR(device().videoZoomFactor(), 2, 1e-6);
    EXPECT_NE(screen->infoLabel->text(), quorin::localizedText("bayerRawZoomError"));
    EXPECT_TRUE(locked());
    EXPECT_FALSE(screen->menuButton->isUserInteractionEnabled());
    EXPECT_FALSE(screen->galleryButtonView->isUserInteractionEnabled());
    tap(*screen->shutterButton);
    EXPECT_TRUE(settleUntilStored(photos::MediaType::video, 1));
}

// A still asked for during a zoomed recording never moves the recording's
// zoom. In video mode it is a JPEG or HEIF whatever photo format is stored,
// taken and saved; where it would be a Bayer RAW (slow motion, time-lapse)
// it is refused, and the card says so.
TEST_F(RecordingWithCaptures, AWatchPhotoDuringAZoomedRecordingLeavesTheZoom) {
    struct Case {
        int mode, format;
        bool taken;
    };
    // (Both RAW formats in every mode are the shutter tests' table; here
    // each kind of answer once on a running recording.)
    for (const Case& c : {Case{5, 3, true}, Case{8, 3, false}, Case{9, 4, false}}) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " format " << c.format);
        S::defaultSettings.selectedFileFormatId = c.format;
        showRunning(c.mode);
        settle(ui::ViewController::transitionDuration + 1.0);
        const std::size_t photosBefore = items(photos::MediaType::image);
        const std::size_t moviesBefore = items(photos::MediaType::video);
        tap(*screen->shutterButton);
        settle(0.6);
        frames(10);
        ASSERT_TRUE(screen->recording().isRecorderRunning());
        auto centre = ui::TouchDriver::centreInWindow(*screen->previewContainer);
        ui::TouchDriver(*window).pinch(centre, 100, 200, 8);
        settle(1.0);
        ASSERT_NEAR(device().videoZoomFactor(), 2, 1e-6);

        watchShutter();
        settle(1.0);
        frames(10);
        settle(1.0);
        EXPECT_NEAR(device().videoZoomFactor(), 2, 1e-6);
        EXPECT_TRUE(screen->recording().isRecorderRunning());
        EXPECT_TRUE(recordLook());
        EXPECT_TRUE(locked());
        EXPECT_EQ(items(photos::MediaType::image), photosBefore + (c.taken ? 1 : 0));
        EXPECT_EQ(card().find(quorin::localizedText("bayerRawZoomRecordingWarning")) != std::string::npos, !c.taken)
            << card();
        EXPECT_EQ(card().find(quorin::localizedText("bayerRawZoomNotSupportWarning")), std::string::npos);

        tap(*screen->shutterButton);
        EXPECT_TRUE(settleUntilStored(photos::MediaType::video, moviesBefore + 1));
        settle(1.0);
        window.reset();
        nav.reset();
        screen.reset();
        settle();
    }
}

// The still button's countdown in video mode leaves the record button to
// the recording: a press there starts one, the countdown can still be
// cancelled from the still button, and when it runs out its photo is taken
// during the recording, which keeps its look and its lock.
TEST_F(RecordingWithCaptures, AStillCountdownLeavesTheRecordButtonToTheRecording) {
    for (bool cancelled : {false, true}) {
        SCOPED_TRACE(cancelled ? "cancelled during the recording" : "run out during the recording");
        inVideoMode();
        const std::size_t photosBefore = items(photos::MediaType::image);
        const std::size_t moviesBefore = items(photos::MediaType::video);
        // Armed as in photo mode: the timer button is dimmed in video mode.
        S::defaultSettings.selectedSelfTimerValue = 3;
        screen->timerButton->sendActions(ui::ControlEvent::touchUpInside);
        tap(*screen->multiPurposeButton);
        ASSERT_TRUE(screen->shutter().isSelfTimerRunning());
        EXPECT_EQ(background(screen->shutterButton.get()), "shutterButtonVideo") << "it still starts a recording";
        EXPECT_TRUE(screen->shutterButton->isUserInteractionEnabled());

        tap(*screen->shutterButton);
        settle(0.6);
        frames(10);
        ASSERT_TRUE(recorderRunning());
        EXPECT_TRUE(recordLook());
        EXPECT_TRUE(screen->shutter().isSelfTimerRunning());
        EXPECT_TRUE(screen->multiPurposeButton->isUserInteractionEnabled()) << "the countdown can be cancelled";
        if (cancelled) tap(*screen->multiPurposeButton);
        settle(3.0);
        frames(10);
        settle(1.0);
        EXPECT_FALSE(screen->shutter().isSelfTimerRunning());
        EXPECT_EQ(items(photos::MediaType::image), photosBefore + (cancelled ? 0 : 1));
        EXPECT_TRUE(recorderRunning());
        EXPECT_TRUE(recordLook()) << "the recording's stop image stays";
        EXPECT_TRUE(locked());
        EXPECT_FALSE(screen->multiPurposeButton->isUserInteractionEnabled()) << "the recording's lock";
        EXPECT_EQ(background(screen->multiPurposeButton.get()), "photoModeOff");

        tap(*screen->shutterButton);
        EXPECT_TRUE(settleUntilStored(photos::MediaType::video, moviesBefore + 1));
        settle(1.0);
        EXPECT_EQ(background(screen->shutterButton.get()), "shutterButtonVideo");
        window.reset();
        nav.reset();
        screen.reset();
        settle();
    }
}

// Three quick taps: a take stopped before its first frame leaves no movie,
// the screen says nothing was recorded (as dual video does), and it records
// normally afterwards.
TEST_F(RecordingWithCaptures, AnEmptyTakeLeavesNoMovieAndSaysNothingWasRecorded) {
    inVideoMode();
    tap(*screen->shutterButton);
    tap(*screen->shutterButton);
    tap(*screen->shutterButton);
    settle(1.0);
    const std::string told = card();
    EXPECT_NE(told.find(quorin::localizedText("takeNothingRecorded")), std::string::npos) << told;
    EXPECT_FALSE(recorderRunning());
    EXPECT_EQ(screen->timerView->alpha(), 0);
    EXPECT_FALSE(locked());
    EXPECT_TRUE(screen->shutterButton->isUserInteractionEnabled());
    EXPECT_EQ(items(photos::MediaType::video), 0u);

    tap(*screen->shutterButton);
    settle(0.6);
    frames(30);
    clock.advance(1.0);
    tap(*screen->shutterButton);
    EXPECT_TRUE(settleUntilStored(photos::MediaType::video, 1));
    EXPECT_TRUE(card().empty() || card() == told) << "the take that recorded says nothing of its own: " << card();
}

// The storage fills while a movie is recorded, with a look (the writer
// records the filtered pictures) or without (the movie-file output): the
// recording ends by itself at a frame soon after, rather than under a clock
// that runs on until the user presses stop. Half a second later the screen
// says it was cut short and is kept in Recovery, the clock has stopped, the
// controls are free and the shutter records a new movie; what was recorded
// stays where Recovery lists it.
TEST_F(RecordingWithCaptures, StorageFillingEndsTheRecordingAtOnceAndSaysItIsKept) {
    for (bool look : {false, true}) {
        SCOPED_TRACE(look ? "a look, by the writer" : "the camera's pictures, by the movie-file output");
        inVideoMode();
        if (look) {
            screen->setMonochromeMode(true);
            settle(0.6);
        }
        const std::size_t moviesBefore = items(photos::MediaType::video);
        tap(*screen->shutterButton);
        settle(0.6);
        frames(30);
        auto& recording = screen->recording();
        ASSERT_TRUE(recording.isRecorderRunning());
        ASSERT_TRUE(recordLook());
        const auto folder = look ? foundation::documentsFolder() : foundation::temporaryFolder();
        const auto twin = mediatest::movieBesideTwin(folder);
        ASSERT_FALSE(twin.empty());
        const auto kept = mediatest::fragmentedTwinOf(twin);
        ASSERT_NO_FATAL_FAILURE(framesUntilAFragmentIsWritten(twin));
        {
            mediatest::FullStorage full(twin);
            for (int frame = 0; frame < 90 && recording.isRecorderRunning(); ++frame) frames(1);
            EXPECT_FALSE(recording.isRecorderRunning()) << "the failed writer still records";
            settle(0.6);
        }
        EXPECT_NE(card().find(quorin::localizedText("recordingCutShortKept")), std::string::npos) << card();
        EXPECT_FALSE(recording.isRecordTimerTicking());
        EXPECT_EQ(screen->timerView->alpha(), 0);
        EXPECT_EQ(background(screen->shutterButton.get()), "shutterButtonVideo");
        EXPECT_FALSE(locked());
        EXPECT_EQ(items(photos::MediaType::video), moviesBefore);
        EXPECT_TRUE(std::filesystem::exists(kept)) << kept;
        EXPECT_FALSE(std::filesystem::exists(twin));
        if (!look) {
            // The red card is drawn where its text lies.
            auto shot = screenshot("camera_recording_cut_short");
            const auto& text = *screen->helperLabel;
            const auto centre = ui::TouchDriver::centreInWindow(text);
            int red = 0;
            for (double dy = -text.bounds().height() / 2; dy < text.bounds().height() / 2; dy += 1)
                for (double dx = -text.bounds().width() / 2; dx < text.bounds().width() / 2; dx += 1) {
                    const auto c = shot.colorAt(int(centre.x + dx), int(centre.y + dy));
                    red += c.red > 0.9 && c.green < 0.4 && c.blue < 0.35;
                }
            EXPECT_GT(red, text.bounds().width() * text.bounds().height() / 2) << "the red card";
        }

        tap(*screen->shutterButton);
        settle(0.6);
        frames(10);
        EXPECT_TRUE(recording.isRecorderRunning()) << "the next press starts a new recording";
        tap(*screen->shutterButton);
        EXPECT_TRUE(settleUntilStored(photos::MediaType::video, moviesBefore + 1));
        window.reset();
        nav.reset();
        screen.reset();
        settle();
    }
}

// Stop pressed in the half second between the storage filling (the card
// up, the recording already ended by itself) and the screen's reset, in
// each single-camera recorder: the press stops, as the button shows, and
// never starts a recording behind the screen. The record look ends, the card
// still says what was kept, and the next press starts a new recording that
// the press after it saves.
TEST_F(RecordingWithCaptures, StopPressedAsTheStorageFillsStartsNoHiddenRecording) {
    struct Case {
        const char* name;
        int mode;
        bool look;
        int frames;  // recorded before waiting for the first fragment
    };
    const Case cases[] = {
        {"video, by the movie-file output", quorin::videoMode, false, 60},
        {"video with a look, by the writer", quorin::videoMode, true, 60},
        {"slow motion, by the movie-file output", quorin::slowMotionMode, false, 150},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        inVideoMode(c.mode);
        if (c.look) {
            screen->setMonochromeMode(true);
            settle(0.6);
        }
        const std::size_t moviesBefore = items(photos::MediaType::video);
        tap(*screen->shutterButton);
        settle(0.6);
        frames(c.frames);
        auto& recording = screen->recording();
        ASSERT_TRUE(recording.isRecorderRunning());
        const auto twin = mediatest::movieBesideTwin(c.look ? foundation::documentsFolder() : foundation::temporaryFolder());
        ASSERT_FALSE(twin.empty());
        ASSERT_NO_FATAL_FAILURE(framesUntilAFragmentIsWritten(twin));
        {
            mediatest::FullStorage full(twin);
            for (int frame = 0; frame < 90 && recording.isRecorderRunning(); ++frame) frames(1);
            ASSERT_FALSE(recording.isRecorderRunning());
            settle(0.1);
            ASSERT_NE(card().find(quorin::localizedText("recordingCutShortKept")), std::string::npos) << card();
            ASSERT_TRUE(recording.isClockShown()) << "the press falls before the screen's reset";
            tap(*screen->shutterButton);
            settle(0.1);
            frames(5);
            EXPECT_FALSE(recording.isRecorderRunning()) << "the stop started a recording";
            settle(0.6);
            frames(5);
        }
        EXPECT_FALSE(recording.isRecorderRunning());
        EXPECT_FALSE(recording.isClockShown());
        EXPECT_FALSE(recording.isRecordTimerTicking());
        EXPECT_EQ(background(screen->shutterButton.get()), "shutterButtonVideo");
        EXPECT_FALSE(locked());
        EXPECT_TRUE(screen->shutterButton->isUserInteractionEnabled());
        EXPECT_NE(card().find(quorin::localizedText("recordingCutShortKept")), std::string::npos) << card();

        tap(*screen->shutterButton);
        settle(0.6);
        frames(10);
        EXPECT_TRUE(recording.isRecorderRunning()) << "the next press starts a recording";
        EXPECT_TRUE(recording.isClockShown());
        clock.advance(1.0);
        tap(*screen->shutterButton);
        EXPECT_TRUE(settleUntilStored(photos::MediaType::video, moviesBefore + 1)) << "and the press after it saves it";
        window.reset();
        nav.reset();
        screen.reset();
        settle();
    }
}

// ND video records the stacked frames through the writer, with the stack in
// the preview. The storage filling ends the take by itself: the screen's
// reset then brings the camera's preview back and keeps no stacked frame,
// as a stop does, so the next take starts from a fresh stack.
TEST_F(RecordingWithCaptures, StorageFillingInNDVideoBringsTheCamerasPreviewBack) {
    inVideoMode(quorin::ndVideoMode);
    tap(*screen->shutterButton);
    settle(0.6);
    frames(60);
    auto& recording = screen->recording();
    ASSERT_TRUE(recording.isRecorderRunning());
    ASSERT_EQ(screen->previewMetalView->alpha(), 1);
    const auto twin = mediatest::movieBesideTwin(foundation::documentsFolder());
    ASSERT_FALSE(twin.empty());
    ASSERT_NO_FATAL_FAILURE(framesUntilAFragmentIsWritten(twin));
    {
        mediatest::FullStorage full(twin);
        for (int frame = 0; frame < 90 && recording.isRecorderRunning(); ++frame) frames(1);
        ASSERT_FALSE(recording.isRecorderRunning());
        settle(0.6);
        frames(5);
    }
    EXPECT_NE(card().find(quorin::localizedText("recordingCutShortKept")), std::string::npos) << card();
    EXPECT_FALSE(recording.isClockShown());
    EXPECT_FALSE(S::runTimeValues.isNDVideoRecording.get());
    EXPECT_EQ(screen->previewView->alpha(), 1);
    EXPECT_EQ(screen->previewMetalView->alpha(), 0);
    EXPECT_FALSE(manager().currentPixelBuffer()) << "a stacked frame outlives the recording";

    const std::size_t moviesBefore = items(photos::MediaType::video);
    tap(*screen->shutterButton);
    settle(0.6);
    frames(10);
    EXPECT_TRUE(recording.isRecorderRunning()) << "the next press records";
    EXPECT_EQ(screen->previewMetalView->alpha(), 1);
    clock.advance(1.0);
    tap(*screen->shutterButton);
    EXPECT_TRUE(settleUntilStored(photos::MediaType::video, moviesBefore + 1));
}

}  // namespace

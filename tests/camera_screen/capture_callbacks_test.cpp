// What the camera screen does for the capture manager's reports: a photo's
// progress per mode, errors and notices, panorama and manual HDR frames with
// the hand-over to the HDR editing screen, the resume button, the measured
// frame rate and the 10-bit format reports. Direct calls stand in for the
// reports the simulated camera cannot make on demand.
#include <gtest/gtest.h>

#include <any>
#include <set>
#include <string>

#include "app/core/default_settings.h"
#include "app/core/error_catalogue.h"
#include "app/core/localization_tool.h"
#include "app/core/work_ledger.h"
#include "camera_screen/hdr_bracket_controller.h"
#include "camera_screen/recording_controller.h"
#include "platform/imageio/image_encoding.h"
#include "platform/ui/alert_controller.h"
#include "tests/camera_screen/shown_camera_screen.h"
#include "hdr/edit/hdr_edit_view.h"
#include "video/create_photo_audio.h"

namespace {

namespace S = quorin::MainSettings;
using imageio::Image;
using quorin::MainView;

// Makes a plain grey picture: the shade goes into all four bytes of each pixel, then the alpha
// bytes are overwritten. At the default 64 by 48 that is 12288 bytes in rows of 256. Giving each
// frame its own shade lets a test tell with samePixels which frame it got back.
Image solid(std::uint8_t shade, int width = 64, int height = 48) {
    std::vector<std::uint8_t> pixels(std::size_t(width) * height * 4, shade);
    // Alpha sits at indexes 3, 7, 11 and so on. Left at the shade, a dark frame such as solid(10)
    // would be almost transparent instead of dark.
    for (std::size_t i = 3; i < pixels.size(); i += 4) pixels[i] = 255;
    return *Image::fromPixels(width, height, imageio::PixelLayout::rgbaStraight, pixels.data(), std::size_t(width) * 4);
}

using testcamera::background;

class CaptureCallbacks : public testcamera::ShownCameraScreen {
protected:
    // Runs after the fixture's constructor, which replaces the default settings; the help switch
    // set any earlier would be lost.
    void SetUp() override {
        S::defaultSettings.isHelpOn = false;
        quorin::registerHDREditView();
    }
    // The mode is written before the screen is made, so that the screen is set up in it. Changing
    // the tag on a screen already shown is a different case, which the resume button's test uses
    // on purpose.
    std::shared_ptr<MainView> inMode(int tag) {
        S::defaultSettings.quorinModeTag = tag;
        return showStill();
    }
    // The HDR editing screen the screen presented, on itself or on its
    // navigation controller.
    quorin::HDREditView* presented(MainView& screen) {
        // The screen is asked first and the navigation controller only when it presents nothing.
        // The result is null both when nothing is presented and when something other than the
        // editor is, so callers assert it before use.
        auto* shown = screen.presentedViewController();
        if (!shown) shown = nav->presentedViewController();
        return dynamic_cast<quorin::HDREditView*>(shown);
    }
    // One button stands for the whole lock: it is what the tests read after
    // setControlsLocked(true) to see whether the controls were freed.
    static bool unlocked(MainView& screen) { return screen.modeSlectionButton->isUserInteractionEnabled(); }
    // A label without text reads as an empty string, so a search for a message simply fails
    // instead of reading an absent value.
    static std::string errorText(MainView& screen) { return screen.helperLabel->text().value_or(""); }
};

// The spinner stops in every mode but ND photo, whose finished photo is
// the stack so far, saved into the library.
TEST_F(CaptureCallbacks, AFinishedPhotoUnlocksOnlyInTheStillModesAndSavesTheStackInND) {
    // The tags whose finished photo frees the controls. The rest of 0 to 12, that is 1, 6, 8, 9,
    // 10 and 12, must stay locked after the same call.
    const std::set<int> unlocking = {0, 2, 3, 4, 5, 7, 11};
    for (int tag = 0; tag <= 12; ++tag) {
        SCOPED_TRACE(tag);
        auto screen = inMode(tag);
        screen->didStartTakingPhoto();
        EXPECT_FALSE(screen->shutterButton->isUserInteractionEnabled());
        // Locked by hand, so that controls found free further down can only have been freed by
        // didFinishTakingPhoto.
        screen->setControlsLocked(true);
        EXPECT_EQ(screen->progressLoaderView->alpha(), 1);
        EXPECT_TRUE(screen->bulbShutterLoader->layer().animation("rotationAnimation"));
        // Leftovers of a self-timer and of a volume-button shot. The finish must clear the flag in
        // each mode, but the countdown text only where it also unlocks.
        screen->selfTimerLabel->setText("3");
        screen->isVolumeShutterActive = true;

        screen->didFinishTakingPhoto();
        EXPECT_TRUE(screen->shutterButton->isUserInteractionEnabled());
        EXPECT_FALSE(screen->isVolumeShutterActive);
        const bool unlocks = unlocking.count(tag) > 0;
        EXPECT_EQ(unlocked(*screen), unlocks);
        // Spinner and lock are separate: tag 6, for example, stops the spinner and still keeps the
        // controls locked, while tag 1 keeps both.
        const bool spins = tag == 1;
        EXPECT_EQ(screen->progressLoaderView->alpha(), spins ? 1 : 0);
        EXPECT_EQ(bool(screen->bulbShutterLoader->layer().animation("rotationAnimation")), spins);
        EXPECT_EQ(screen->selfTimerLabel->text(), unlocks ? "" : "3");
        if (unlocks) {
            EXPECT_EQ(screen->selfTimerLabel->font().pointSize, 150);
        }
        // Work due within half a second runs while this pass still holds its screen; then window
        // and navigation are let go, so the next mode starts with a screen of its own.
        clock.advance(0.5);
        window.reset();
        nav.reset();
    }

    // In ND photo the finished photo is the stack so far: saved once.
    showRunning(1);
    settle(ui::ViewController::transitionDuration + 1.0);
    auto library = manager().photoLibrary();
    // Counted first because the checks are relative: only the growth of the library matters, not
    // what it held before.
    const std::size_t before = library->fetchAssets().count();
    S::runTimeValues.isNDCaptureRunning = true;
    // Frames are stacked only while the capture flag is set, so the flag comes first. The
    // assertion below makes sure there is a stack to save; without one, the count would say
    // nothing about the finish.
    manager().session().deliverFrames(2);
    settle();
    ASSERT_TRUE(manager().currentPixelBuffer()) << "frames stacked";
    S::runTimeValues.lastCaptureMetadata = foundation::PlistDict{};
    screen->didStartTakingPhoto();
    screen->didFinishTakingPhoto();
    settle(1.0);
    EXPECT_EQ(library->fetchAssets().count(), before + 1);
    // One second was enough for the save; three more give a second, unwanted save the time to show
    // up.
    settle(3.0);
    EXPECT_EQ(library->fetchAssets().count(), before + 1) << "once";
    S::runTimeValues.isNDCaptureRunning = false;
}

// An error acts in two stages: the message appears at once, without the clock moving, and the
// locks and the loader are released by a reset half a second later.
TEST_F(CaptureCallbacks, AnErrorShowsItsMessageOrUnknownAndFreesTheScreenHalfASecondLater) {
    auto screen = inMode(0);
    screen->didStartTakingPhoto();
    screen->setControlsLocked(true);
    // The zoom presets have a lock of their own beside the controls' lock. Both are set here
    // because the reset has to release both.
    screen->setZoomPresetButtonsLocked(true);
    quorin::QuorinError bare;  // no "message"
    screen->showCaptureError(bare);
    clock.drain();
    EXPECT_NE(errorText(*screen).find("Unknown Error."), std::string::npos);
    EXPECT_EQ(screen->progressLoaderView->alpha(), 1) << "the loader stays until the reset";
    // The two advances close in on the half second: at 0.49 the loader must still be up, at 0.51
    // it must be gone.
    clock.advance(0.49);
    EXPECT_EQ(screen->progressLoaderView->alpha(), 1);
    clock.advance(0.02);
    EXPECT_EQ(screen->progressLoaderView->alpha(), 0);
    EXPECT_TRUE(unlocked(*screen));
    EXPECT_TRUE(screen->exposurePanel->button1->isUserInteractionEnabled());

    auto error = quorin::makeError(quorin::QuorinErrorType::setupResultFailed);
    // Guards the dereference below, and makes sure this error does carry a message, unlike the
    // bare one above.
    ASSERT_TRUE(error.message());
    screen->showCaptureError(error);
    clock.drain();
    EXPECT_NE(errorText(*screen).find(*error.message()), std::string::npos);
}

TEST_F(CaptureCallbacks, AnErrorWhileTheRecordLookIsUpEndsItInSlowMotionAndVideo) {
    for (int tag : {8, 5}) {
        SCOPED_TRACE(tag);
        auto screen = inMode(tag);
        // The timers are started directly, with no movie being recorded, so the test covers the
        // look of a recording and how an error takes it down.
        screen->recording().startPrimaryClock();
        screen->startSecondaryRecordTimer(false, 4);
        screen->setControlsLocked(true);
        screen->timerView->setAlpha(1);
        clock.advance(1.0);
        // Proves that the clock was really ticking; otherwise the empty label after the error
        // would prove nothing.
        EXPECT_EQ(screen->timerRecordLabel->text(), "00:00:01");
        screen->showCaptureError(quorin::QuorinError{});
        // The first half second reaches the reset, the second leaves time for what the reset sets
        // off.
        clock.advance(0.5);
        clock.advance(0.5);
        EXPECT_FALSE(screen->recording().isRecordTimerTicking());
        EXPECT_FALSE(screen->recording().isSecondaryTimerTicking());
        EXPECT_EQ(screen->timerRecordLabel->text(), "");
        EXPECT_EQ(screen->secondaryTimerRecordLabel->text(), "");
        EXPECT_EQ(screen->recording().recordTimerTime(), 0);
        EXPECT_EQ(screen->recording().seconderyRecordTimerTime(), 0);
        EXPECT_EQ(screen->timerView->alpha(), 0);
        EXPECT_EQ(background(screen->shutterButton.get()), "shutterButtonVideo");
        EXPECT_TRUE(unlocked(*screen));
        // A timer that was only blanked, not stopped, would write a new time into the label within
        // these two seconds.
        clock.advance(2.0);
        EXPECT_EQ(screen->timerRecordLabel->text(), "") << "the clock does not tick on";
        window.reset();
        nav.reset();
    }
}

// The notice shows; the format chosen now stays: the capture manager has
// reset the press's RAW choice itself where it still held.
TEST_F(CaptureCallbacks, ACodeZeroNoticeShowsAndLeavesTheFormatChosenExceptInSlowMotionWhichOnlyWarns) {
    struct Case {
        int tag;
        std::int64_t code;
        int formatAfter;
        std::string shown;
    };
    const std::string warning = quorin::localizedText("autoModeSlowMotionFrontCameraWarning");
    // Searching for an empty string succeeds in any text, so an empty warning would let the
    // slow-motion case pass whatever the label showed.
    ASSERT_FALSE(warning.empty());
    // Each row is mode tag, notice code, format expected afterwards and text expected. Codes 0 and
    // 3 must behave alike in mode 0; in mode 8 the localized warning takes the place of the
    // notice's own message.
    for (const auto& c : std::vector<Case>{{0, 0, 2, "notice"}, {0, 3, 2, "notice"}, {8, 0, 2, warning}}) {
        // Folds tag and code into one number for the failure message: 0, 3 and 80 for the three
        // rows.
        SCOPED_TRACE(c.tag * 10 + c.code);
        auto screen = inMode(c.tag);
        // Set once the screen is up, so that nothing done while showing it can replace the value
        // whose survival is checked.
        S::defaultSettings.selectedFileFormatId = 2;
        quorin::QuorinError notice{"capture", c.code, {{"message", "notice"}}};
        screen->showCaptureWarning(notice);
        clock.drain();
        EXPECT_EQ(S::defaultSettings.selectedFileFormatId.get(), c.formatAfter);
        EXPECT_NE(errorText(*screen).find(c.shown), std::string::npos);
        window.reset();
        nav.reset();
    }
}

TEST_F(CaptureCallbacks, PanoramaKeepsThreeFramesAndAFourthOnlyTurnsTheCheckButtonOn) {
    auto screen = inMode(2);
    // A report without a picture must add nothing, not even an empty place that would count
    // towards the three.
    screen->didCapturePanoramaPhoto(std::nullopt);
    EXPECT_TRUE(screen->panoramaControls->panaromaImages.empty());
    // The shades lie far apart, so the tolerance of the last check cannot confuse frames: the
    // middle one should read 120/255, about 0.47, give or take 0.03, while 40 and 200 would read
    // about 0.16 and 0.78.
    for (std::uint8_t shade : {40, 120, 200}) screen->didCapturePanoramaPhoto(solid(shade));
    // A reference to the screen's own collection, not a copy: the checks further down see it after
    // the reset and the second filling.
    auto& kept = screen->panoramaControls->panaromaImages;
    ASSERT_EQ(kept.size(), 3u);
    EXPECT_TRUE(screen->panoramaImage3->image());
    screen->panoramaControls->resetPanoramaCapture();
    EXPECT_EQ(screen->panoramaCheckButton->alpha(), 0.5);
    for (std::uint8_t shade : {40, 120, 200}) screen->didCapturePanoramaPhoto(solid(shade));
    // With the check button off, the fourth frame (dropped) turns it on again.
    screen->panoramaCheckButton->setAlpha(0.5);
    // Half alpha together with no interaction is the button's off state. It is set by hand so that
    // only the fourth report can have turned it on.
    screen->panoramaCheckButton->setUserInteractionEnabled(false);
    screen->didCapturePanoramaPhoto(solid(250));
    EXPECT_EQ(kept.size(), 3u) << "a fourth frame is dropped";
    // The size alone would also be three if the new frame had pushed out the last one; this shows
    // the third place was not overwritten.
    EXPECT_FALSE(kept[2].samePixels(solid(250)));
    EXPECT_EQ(screen->panoramaCheckButton->alpha(), 1);
    EXPECT_TRUE(screen->panoramaCheckButton->isUserInteractionEnabled());
    // The JPEG round trip keeps the picture (within the codec's error).
    EXPECT_NEAR(kept[1].colorAt(10, 10).red, 120 / 255.0, 0.03);
}

// Follows a bracket from the first frame to the editor: frames and times are collected side by
// side, the third frame enables the finish button, and finishing hands both lists over and empties
// the collection.
TEST_F(CaptureCallbacks, TheManualBracketEnablesFinishAtThreeAndHandsTheEditorFramesAndTimesInOrder) {
    auto screen = inMode(4);
    auto& tools = *screen->modeTools;
    screen->hdrBracket().resetHDRFrames();
    screen->didCaptureManualHDRFrame(std::nullopt, 0.1, false);
    EXPECT_TRUE(screen->hdrBracket().frames().empty());
    screen->didCaptureManualHDRFrame(solid(10), 0.01, false);
    screen->didCaptureManualHDRFrame(solid(20), 0.1, false);
    // Two frames are one short of the threshold, so the button is still off and dimmed.
    EXPECT_FALSE(tools.hdrFinishButton->isUserInteractionEnabled()) << "two frames";
    EXPECT_EQ(tools.hdrFinishButton->alpha(), 0.5);
    EXPECT_TRUE(tools.hdrImgView2->image());

    // Throws away the frames of shade 10 and 20. The editor must later hold 30, 40 and 50 only, so
    // anything left over from here would show up there.
    screen->hdrBracket().resetHDRBracket();
    // Runs what the reset has queued before the thumbnails are looked at.
    clock.drain();
    EXPECT_TRUE(screen->hdrBracket().frames().empty());
    EXPECT_TRUE(screen->hdrBracket().frameTimes().empty());
    EXPECT_FALSE(tools.hdrImgView1->image());
    EXPECT_FALSE(tools.hdrImgView2->image());
    screen->didCaptureManualHDRFrame(solid(30), 0.02, false);
    EXPECT_TRUE(tools.hdrImgView1->image()) << "after a reset the next frame is the first";
    EXPECT_FALSE(tools.hdrImgView2->image());
    // Three different times, 0.02, 0.2 and 1.0, so that a swapped or missing entry shows when the
    // editor's list is compared.
    screen->didCaptureManualHDRFrame(solid(40), 0.2, false);
    screen->didCaptureManualHDRFrame(solid(50), 1.0, false);
    EXPECT_TRUE(tools.hdrFinishButton->isUserInteractionEnabled());
    EXPECT_EQ(tools.hdrFinishButton->alpha(), 1);

    // A single entry is enough to tell metadata passed on from an empty dictionary: the editor's
    // copy must have size 1.
    foundation::PlistDict metadata{{"ISO", foundation::PlistValue{std::int64_t(100)}}};
    S::runTimeValues.lastCaptureMetadata = metadata;
    screen->hdrBracket().finishHDRBracket();
    // The drain runs the queued presentation, the advance carries it through its transition; the
    // editor is looked up only after both.
    clock.drain();
    clock.advance(ui::ViewController::transitionDuration);
    auto* editor = presented(*screen);
    ASSERT_TRUE(editor) << "the real editing screen takes the bracket";
    const auto& frames = editor->images;
    const auto& times = editor->imageTimes;
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_TRUE(frames[0].samePixels(solid(30)));
    EXPECT_TRUE(frames[2].samePixels(solid(50)));
    // Compared for exact equality: the times must arrive as given, in the order of the frames.
    EXPECT_EQ(times, (std::vector<float>{0.02f, 0.2f, 1.0f}));
    ASSERT_TRUE(editor->metadata);
    EXPECT_EQ(editor->metadata->size(), 1u);
    // Once shown, the camera screen starts a new bracket.
    EXPECT_TRUE(screen->hdrBracket().frames().empty());
    EXPECT_FALSE(tools.hdrImgView3->image());
    EXPECT_FALSE(tools.hdrFinishButton->isUserInteractionEnabled());
    EXPECT_EQ(tools.hdrFinishButton->alpha(), 0.5);
}

TEST_F(CaptureCallbacks, WithoutMetadataTheEditorGetsAnEmptyDictionary) {
    auto screen = inMode(4);
    // No metadata is set in this test and the fixture has reset the run-time values, so finishing
    // the bracket finds none.
    for (std::uint8_t shade : {1, 2, 3}) screen->didCaptureManualHDRFrame(solid(shade), 0.1, false);
    screen->hdrBracket().finishHDRBracket();
    clock.drain();
    clock.advance(ui::ViewController::transitionDuration);
    auto* editor = presented(*screen);
    ASSERT_TRUE(editor);
    // An absent dictionary and an empty one are different results; this asserts that one is there
    // before the next line asks whether it is empty.
    ASSERT_TRUE(editor->metadata);
    EXPECT_TRUE(editor->metadata->empty());
}

// Single frames collected, then a bracket of the capture's own (the HDR type
// changed in between): the single frames are no part of it. They are kept
// as photos, the collection starts anew, the user hears where they went,
// and the bracket opens the editor.
TEST_F(CaptureCallbacks, SingleFramesBeforeABracketOfItsOwnAreKeptAndTheUserTold) {
    auto screen = inMode(4);
    auto library = screen->cameraFeedManager().photoLibrary();
    const std::size_t before = library->fetchAssets().count();
    screen->didCaptureManualHDRFrame(solid(9), 0.5, false);
    screen->didCaptureManualHDRFrame(solid(90), 0.05, false);
    // The bracket is handed over directly with its own frames and times, while the two single
    // frames are still in the collection.
    screen->presentHDREditor({solid(1), solid(2), solid(3)}, {0.1f, 0.2f, 0.3f}, {}, false);
    EXPECT_TRUE(screen->hdrBracket().frames().empty());
    EXPECT_FALSE(screen->modeTools->hdrImgView1->image()) << "the collection starts anew";

    // Climbs from the navigation controller through whatever is presented on top of it. The alert
    // may lie over the editor, where presented() would not find it.
    auto topmost = [&]() -> ui::ViewController* {
        ui::ViewController* top = nav.get();
        while (auto* above = top->presentedViewController()) top = above;
        return top;
    };
    ui::AlertController* told = nullptr;
    // Waits in steps of 0.1 for at most 10 seconds of clock time and stops at the first alert,
    // because the telling depends on saves that finish on their own queues.
    for (int step = 0; step < 100 && !told; ++step) {
        settle(0.1);
        told = dynamic_cast<ui::AlertController*>(topmost());
    }
    ASSERT_TRUE(told) << "the user is told";
    const std::string message = told->message.value_or("");
    EXPECT_NE(message.find(quorin::localizedText("hdrSingleFramesLeftBracket")), std::string::npos) << message;
    EXPECT_NE(message.find(quorin::localizedText("hdrSingleFramesInLibrary")), std::string::npos) << message;
    // One asset for each single frame, the 0.5 and the 0.05 one; the three frames of the bracket
    // must not be counted here.
    EXPECT_EQ(library->fetchAssets().count(), before + 2) << "both single frames in the library";
    // The work of keeping the single frames must be closed by the time the user is told, while the
    // bracket in the editor is still unfinished.
    EXPECT_EQ(quorin::WorkLedger::shared().openCount(), 1) << "only the editor's bracket is open work";
    EXPECT_TRUE(presented(*screen)) << "the bracket's editor under the word";
}

TEST_F(CaptureCallbacks, ABracketReadyReportOpensTheEditorAndEmptiesTheCollection) {
    auto screen = inMode(4);
    screen->didCaptureManualHDRFrame(solid(9), 0.5, false);
    screen->presentHDREditor({solid(1), solid(2), solid(3)}, {0.1f, 0.2f, 0.3f}, {}, false);
    clock.advance(ui::ViewController::transitionDuration);
    auto* editor = presented(*screen);
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->imageTimes.size(), 3u);
    EXPECT_TRUE(screen->hdrBracket().frames().empty());
    EXPECT_TRUE(screen->hdrBracket().frameTimes().empty());
    // The single frame collected before is set aside and kept: its keeping
    // ends, leaving the editor's work alone.
    auto& ledger = quorin::WorkLedger::shared();
    // Up to 10 seconds for the count to fall to one. The exact check after it also fails at zero,
    // which would mean that the editor's own entry had been closed too.
    for (int step = 0; step < 100 && ledger.count(quorin::WorkKind::hdrMerge) > 1; ++step) settle(0.1);
    EXPECT_EQ(ledger.count(quorin::WorkKind::hdrMerge), 1);
}

TEST_F(CaptureCallbacks, TheSoundPhotoRecorderGetsThePhotoAndTheLoaderStops) {
    quorin::registerCreatePhotoAudio();
    // Has to be set before the screen is shown, as the stereo recorder asserted below is expected
    // to exist by then.
    S::defaultSettings.selectedMicTypeId = 1;  // back stereo: the screen has a stereo recorder
    auto screen = inMode(12);
    settle();
    ASSERT_TRUE(screen->streoRecording);
    screen->didStartTakingPhoto();
    // The width of 120 differs from the helper's default of 64, so the decoded picture can be
    // recognised by it.
    const auto photo = *imageio::pngData(solid(90, 120, 90));
    screen->presentPhotoAudioRecorder(photo);
    // Checked before the clock moves: the loader stops with the call itself, not at the end of the
    // transition.
    EXPECT_EQ(screen->progressLoaderView->alpha(), 0);
    clock.advance(ui::ViewController::transitionDuration);
    // Looks in the same two places as presented(), which cannot be used here because it casts to
    // the HDR editor.
    auto* shown = screen->presentedViewController() ? screen->presentedViewController() : nav->presentedViewController();
    auto* recorder = dynamic_cast<quorin::CreatePhotoAudio*>(shown);
    ASSERT_TRUE(recorder);
    EXPECT_EQ(recorder->modalPresentationStyle, ui::ModalPresentationStyle::fullScreen);
    EXPECT_EQ(recorder->imageData, photo);
    // The camera screen is the recorder's presenter, and hands over its stereo recorder.
    EXPECT_EQ(recorder->delegate.get(), static_cast<quorin::CreatePhotoAudioDelegate*>(screen.get()));
    EXPECT_EQ(recorder->streoRecording.get(), screen->streoRecording.get());
    // The photo was decoded and the countdown runs over it.
    ASSERT_TRUE(recorder->imageFile);
    EXPECT_EQ(recorder->imageFile->pixelWidth(), 120);
    clock.advance(1);
    EXPECT_EQ(recorder->seconds, quorin::CreatePhotoAudio::recordingSeconds - 1);
    recorder->cancelAction();  // the microphone stops
    // Lets the dismissal run to its end before the fixture takes the window down.
    clock.advance(ui::ViewController::transitionDuration);
}

TEST_F(CaptureCallbacks, TheResumeButtonShowsInDualVideoAndHidesThreeSecondsAfterTheRefresh) {
    auto screen = inMode(0);
    screen->resumeSessionButton->setHidden(true);
    screen->sessionWasInterrupted();
    clock.drain();
    EXPECT_TRUE(screen->isSessionInterrupted);
    EXPECT_TRUE(screen->resumeSessionButton->isHidden()) << "only dual video shows it";

    // The mode changes under a screen already shown: the reports read the tag when they arrive, so
    // the same button that stayed hidden in mode 0 now appears.
    S::defaultSettings.quorinModeTag = 7;
    screen->sessionInterruptionEnded();
    clock.drain();
    EXPECT_FALSE(screen->isSessionInterrupted);
    EXPECT_FALSE(screen->resumeSessionButton->isHidden());
    screen->scheduleResumeButtonRefresh();
    // 2.9 seconds and then 0.2 more, 3.1 in all, put the hiding between the two checks.
    clock.advance(2.9);
    EXPECT_FALSE(screen->resumeSessionButton->isHidden());
    clock.advance(0.2);
    EXPECT_TRUE(screen->resumeSessionButton->isHidden());

    S::defaultSettings.quorinModeTag = 0;
    // Mode 0 would not show the button by itself, so it is uncovered by hand to let the action
    // hide it.
    screen->resumeSessionButton->setHidden(false);
    // Checks that a tap is wired to the action, since the action is then called directly instead
    // of through a touch.
    ASSERT_EQ(screen->resumeSessionButton->actionsForTarget(screen.get(), ui::ControlEvent::touchUpInside),
              std::vector<std::string>{"resumeSessionButtonAction:"});
    screen->resumeSessionButtonAction(screen->resumeSessionButton.get());
    // An empty block run synchronously on the serial session queue returns only after the work
    // queued before it, so the restart has happened when isRunning is read.
    screen->cameraFeedManager().sessionQueue().sync([] {});
    EXPECT_TRUE(screen->resumeSessionButton->isHidden());
    EXPECT_TRUE(screen->cameraFeedManager().session().isRunning()) << "the resume button restarts the session";
}

TEST_F(CaptureCallbacks, TheFrameRateReadsZeroFirstThenFramesPerSecondOnTheProgramClock) {
    auto screen = inMode(0);
    auto& manager = screen->cameraFeedManager();
    // No frames of the session: the ticks below are the only ones.
    manager.session().setFrameDelivery(capture::Session::FrameDelivery::manual);
    // Lets frames already on the queue finish, so that none of them is counted once the counters
    // are set to zero.
    manager.dataOutputQueue().sync([] {});
    clock.drain();
    // As at start: the window not begun (the frames of the set-up counted).
    screen->countframe = 0;
    // Count and both times are cleared together; a start time left from the set-up would make the
    // first window too long.
    screen->startTimeFps = 0;
    screen->lastFrameTimeFps = 0;
    // One frame's tick, on the video data queue as the frame path calls it.
    auto frame = [&] { manager.dataOutputQueue().sync([&] { screen->measureFrameRate(); }); };
    // The first tick only begins the window. There is no elapsed time to divide by yet, so the
    // text is "0".
    frame();
    EXPECT_EQ(S::runTimeValues.frameRateText.get(), "0");
    for (int i = 0; i < 30; ++i) {
        clock.advance(1.0 / 30);
        frame();
    }
    // Thirty steps of 1/30 add up to a second only within rounding. This extra 0.01 puts the last
    // tick clearly past it, so the window closes, the text is written and the count returns to
    // zero.
    clock.advance(0.01);
    frame();
    EXPECT_EQ(S::runTimeValues.frameRateText.get(), "30");
    EXPECT_EQ(screen->countframe, 0);

    // Half a window, then the feed stops (dual video holds the camera) for
    // twenty seconds: what it reads once it runs again is its rate, never
    // the frames before over the time away ("0", "1").
    auto run = [&](int frames, double seconds) {
        // The text is checked after each frame, not just at the end, so a wrong value that lasts
        // for a single window is caught too.
        for (int i = 0; i < frames; ++i) {
            clock.advance(seconds / frames);
            frame();
            EXPECT_EQ(S::runTimeValues.frameRateText.get(), "30") << "frame " << i << " of " << frames;
        }
    };
    // 15 frames in half a second are 30 a second, but leave the window half full when the feed
    // stops.
    run(15, 0.5);
    clock.advance(20);
    // 70 frames over about 2.33 seconds keep the same rate and run past the end of more than one
    // window, so readings after the pause are checked as well.
    run(70, 70.0 / 30);
    // One-second exposures are no stopped feed: a frame a second reads "1".
    for (int i = 0; i < 3; ++i) {
        // A gap of one second between frames has to count as a slow rate, where the gap of twenty
        // seconds above had to be left out.
        clock.advance(1.0);
        frame();
    }
    EXPECT_EQ(S::runTimeValues.frameRateText.get(), "1");
}

TEST_F(CaptureCallbacks, TenBitReportsShowTheFirstRulerButtonAsHDROrProRes) {
    auto screen = inMode(5);
    // Hidden first, so that the alpha of 1 checked below must come from the report.
    screen->nsRulerButton1->setAlpha(0);
    screen->didFindHDRVideoFormat(true);
    EXPECT_EQ(screen->nsRulerButton1->title(ui::ControlStates::normal).value_or(""), "HDR");
    EXPECT_EQ(background(screen->nsRulerButton1.get()), "selectionButtonBlack");
    EXPECT_EQ(screen->nsRulerButton1->alpha(), 1);
    EXPECT_TRUE(S::defaultSettings.isHDRVideoEnable.get());

    S::defaultSettings.isProResSelected = false;
    // The report is made twice with the same argument and only the setting changed in between,
    // which shows that the setting decides whether it is heeded.
    screen->didFindProResFormat(true);
    EXPECT_FALSE(S::defaultSettings.isProResVideoEnable.get()) << "only while ProRes is chosen";
    S::defaultSettings.isProResSelected = true;
    screen->didFindProResFormat(true);
    EXPECT_TRUE(S::defaultSettings.isProResVideoEnable.get());
    EXPECT_EQ(background(screen->nsRulerButton1.get()), "proResOF");
    // The ProRes look is a background picture alone: the "HDR" title from the earlier report has
    // to be emptied, or it would stay on top of it.
    EXPECT_EQ(screen->nsRulerButton1->title(ui::ControlStates::normal).value_or(""), "");
}

}  // namespace

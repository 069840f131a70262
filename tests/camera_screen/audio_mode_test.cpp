// The audio recording mode on the simulated microphone: a granted mono
// recording plays back in the player screen, a denied microphone returns the
// screen to idle before its alert, a stereo recorder is waited for, and what
// cannot be recorded or played shows the error overlay.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/core/localization_tool.h"
#include "app/core/error_catalogue.h"
#include "camera_screen/recording_controller.h"
#include "platform/foundation/console.h"
#include "platform/foundation/data_folder.h"
#include "platform/media/asset.h"
#include "platform/media/audio_session.h"
#include "platform/media/microphone.h"
#include "platform/playback/player_view_controller.h"
#include "platform/ui/alert_controller.h"
#include "platform/ui/application.h"
#include "platform/ui/renderer.h"
#include "platform/ui/touch_driver.h"
#include "tests/camera_screen/shown_camera_screen.h"
#include "tests/platform/media/media_test_support.h"

namespace {

namespace fs = std::filesystem;
namespace S = quorin::MainSettings;

using testcamera::background;

class AudioMode : public testcamera::ShownCameraScreen {
protected:
    void SetUp() override {
        S::defaultSettings.isHelpOn = false;
        media::AudioSession::shared().reset();
        media::SimulatedMicrophone::shared().setSignal({440, -6, -90});
    }
    ~AudioMode() override {
        clock.advance(2);
        media::AudioSession::shared().reset();
        media::SimulatedMicrophone::shared().setSignal({});
    }
    void enterAudioMode() {
        S::defaultSettings.quorinModeTag = 12;
        showStill();
        clock.advance(0.5);
    }
    bool recordingLook() const {
        return screen->timerView->alpha() == 1 && screen->blurView->alpha() == 1 &&
               screen->micRecordingView->alpha() == 1 && background(screen->shutterButton.get()) == "shutterButtonVideoStop";
    }
    bool idle() const {
        return screen->timerView->alpha() == 0 && screen->blurView->alpha() == 0 && screen->micRecordingView->alpha() == 0 &&
               background(screen->shutterButton.get()) == "shutterButtonAudio" && !screen->recording().isRecordTimerTicking() &&
               screen->modeSlectionButton->isUserInteractionEnabled();
    }
    std::string errorText() const { return screen->helperLabel->text().value_or(""); }
    ui::ViewController* presented() const {
        auto* shown = screen->presentedViewController();
        return shown ? shown : nav->presentedViewController();
    }
    // After a recording cut short: the next press records and its stop opens
    // the player; then the screen is closed for the next case.
    void expectTheNextPressRecordsThenClose() {
        ui::TouchDriver(*window).tap(*screen->shutterButton);
        clock.advance(1.5);
        EXPECT_TRUE(recordingLook()) << "the next press records";
        EXPECT_EQ(screen->helperInfoView->alpha(), 0) << "the last recording's card stays over the meter";
        ui::TouchDriver(*window).tap(*screen->shutterButton);
        clock.advance(0.5);
        EXPECT_TRUE(idle());
        ASSERT_NE(dynamic_cast<playback::PlayerViewController*>(presented()), nullptr);
        presented()->dismiss(false);
        clock.advance(0.5);
        window.reset();
        nav.reset();
        screen.reset();
        clock.advance(0.5);
    }
};

TEST_F(AudioMode, AGrantedMonoRecordingIsAnM4aWithSoundThatPlaysInThePlayerScreen) {
    media::AudioSession::shared().setRecordPermissionAnswer(true);
    enterAudioMode();
    EXPECT_EQ(background(screen->shutterButton.get()), "shutterButtonAudio");
    EXPECT_EQ(background(screen->multiPurposeButton.get()), "audioPhotoOff");
    EXPECT_EQ(screen->multiPurposeButton->alpha(), 1);
    EXPECT_GT(screen->menuButtonLeftConstraits2->priority(), screen->menuButtonLeftConstraits->priority());

    screen->toggleAudioRecording();
    EXPECT_EQ(screen->timerRecordLabel->text(), "00:00:00") << "the clock shows before the answer";
    clock.advance(0.5);
    EXPECT_TRUE(recordingLook());
    EXPECT_FALSE(screen->modeSlectionButton->isUserInteractionEnabled());
    ASSERT_TRUE(screen->audioRecoding);
    clock.advance(2.5);
    EXPECT_EQ(screen->timerRecordLabel->text(), "00:00:03");

    screen->toggleAudioRecording();
    clock.advance(0.5);
    EXPECT_TRUE(idle());
    EXPECT_EQ(screen->recording().recordTimerTime(), 0);
    auto* player = dynamic_cast<playback::PlayerViewController*>(presented());
    ASSERT_NE(player, nullptr);
    auto asset = player->player()->currentItem()->asset();
    EXPECT_EQ(asset->url().extension(), ".m4a");
    ASSERT_EQ(asset->tracks(media::MediaType::audio).size(), 1u);
    EXPECT_NEAR(asset->duration().seconds(), 3.0, 0.1);
    EXPECT_NE(player->player()->rate(), 0) << "playing once presented";
    clock.advance(1.0);
    EXPECT_EQ(player->timeLabel->text(), playback::PlayerViewController::timeText(1, 3));
}

// A sound recording's still is never RAW, so with RAW chosen the pinch zooms
// here, and the recording keeps its lock on the mode button, the menu and
// the gallery.
TEST_F(AudioMode, WithRawChosenAPinchWhileRecordingZoomsAndKeepsTheControlsLocked) {
    media::AudioSession::shared().setRecordPermissionAnswer(true);
    S::defaultSettings.selectedFileFormatId = 4;
    enterAudioMode();
    screen->toggleAudioRecording();
    clock.advance(0.5);
    ASSERT_TRUE(recordingLook());
    auto centre = ui::TouchDriver::centreInWindow(*screen->previewContainer);
    ui::TouchDriver(*window).pinch(centre, 100, 200, 8);
    clock.advance(1.0);
    EXPECT_GT(screen->activeVideoDevice()->videoZoomFactor(), 1.0);
    EXPECT_NE(screen->infoLabel->text(), quorin::localizedText("bayerRawZoomError"));
    for (ui::View* control : std::initializer_list<ui::View*>{screen->modeSlectionButton.get(), screen->menuButton.get(),
                                                              screen->galleryButtonView.get(),
                                                              screen->fronCamerButton.get()})
        EXPECT_FALSE(control->isUserInteractionEnabled());
    screen->toggleAudioRecording();
    clock.advance(0.5);
    EXPECT_TRUE(idle());
}

// The mono microphone's one channel lights both bars while it records,
// louder sound more LEDs; the stop darkens them.
TEST_F(AudioMode, TheLevelMetersFollowAMonoRecordingsSound) {
    media::AudioSession::shared().setRecordPermissionAnswer(true);
    enterAudioMode();
    ASSERT_EQ(S::defaultSettings.selectedMicTypeId.get(), 0) << "mono";
    auto& meter = *screen->levelMeterView;
    auto litLEDs = [](const quorin::LevelMeterView& bar) {
        int lit = 0;
        const ui::Color dark = bar.ledBackgroundColor;
        for (int i = 0; i < bar.ledCount; ++i) {
            const ui::Color c = bar.colorOfLED(i);
            lit += c.red != dark.red || c.green != dark.green || c.blue != dark.blue || c.alpha != dark.alpha;
        }
        return lit;
    };
    screen->toggleAudioRecording();
    clock.advance(1.0);
    ASSERT_TRUE(recordingLook());
    for (const auto* bar : {meter.leftChannelMeter.get(), meter.rightChannelMeter.get()}) {
        EXPECT_GT(bar->level, 0.3) << "a tone 6 dB below full scale";
        EXPECT_GT(litLEDs(*bar), 6);
    }
    const int loud = litLEDs(*meter.leftChannelMeter);
    media::SimulatedMicrophone::shared().setSignal({440, -30, -90});
    clock.advance(1.0);
    EXPECT_GT(meter.leftChannelMeter->level, 0);
    EXPECT_LT(litLEDs(*meter.leftChannelMeter), loud) << "quieter sound, fewer LEDs";

    screen->toggleAudioRecording();
    clock.advance(0.5);
    EXPECT_TRUE(idle());
    for (const auto* bar : {meter.leftChannelMeter.get(), meter.rightChannelMeter.get()}) {
        EXPECT_FALSE(bar->isMetering());
        EXPECT_EQ(litLEDs(*bar), 0);
    }
}

TEST_F(AudioMode, ADeniedMicrophoneReturnsToIdleThenAsksForTheSettings) {
    media::AudioSession::shared().setRecordPermissionAnswer(false);
    enterAudioMode();
    foundation::ConsoleCapture console;
    screen->toggleAudioRecording();
    clock.advance(1.0);
    EXPECT_TRUE(idle());
    EXPECT_FALSE(screen->audioRecoding);
    auto* alert = dynamic_cast<ui::AlertController*>(presented());
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->preferredStyle(), ui::AlertStyle::alert);
    EXPECT_EQ(alert->alertTitle(), "Microphone Access Denied");
    EXPECT_EQ(alert->message,
              "You have denied Quorin access to your Microphone. To use sound recording functionality please enable "
              "access in the Settings app under Privacy > Microphone");
    EXPECT_EQ(alert->actionTitles(), (std::vector<std::string>{"Later", "Enable"}));
    ASSERT_TRUE(alert->tapAction("Enable"));
    clock.advance(1.0);
    EXPECT_EQ(ui::Application::shared().openedURLs(),
              std::vector<std::string>{ui::Application::openSettingsURLString});
    EXPECT_TRUE(console.contains("Settings opened: true"));
}

TEST_F(AudioMode, AStereoTypeWithoutARecorderSaysSoAndStaysIdle) {
    for (int type : {1, 2}) {
        SCOPED_TRACE(type);
        S::defaultSettings.selectedMicTypeId = type;
        enterAudioMode();
        screen->streoRecording.reset();  // the set-up made none
        screen->toggleAudioRecording();
        clock.advance(1.0);
        EXPECT_TRUE(idle());
        EXPECT_NE(errorText().find(quorin::localizedText(type == 2 ? "stereoFrontNotSupportedError"
                                                                   : "stereoNotSupportedError")),
                  std::string::npos);
        window.reset();
        nav.reset();
    }
}

// A microphone without its three data sources makes a stereo recorder that
// records nothing: once its notice is closed, the shutter says so and stays
// idle rather than show a recording that saves nothing.
TEST_F(AudioMode, AStereoTypeTheMicrophoneDoesNotOfferSaysSoAndStaysIdle) {
    media::AudioSession::shared().setRecordPermissionAnswer(true);
    auto inputs = media::AudioSession::defaultInputs();
    auto& sources = inputs.front().dataSources;
    std::erase_if(sources, [](const media::AudioDataSource& s) { return s.dataSourceName == "Bottom"; });
    for (int type : {1, 2}) {
        SCOPED_TRACE(type);
        media::AudioSession::shared().setInputs(inputs);
        quorin::AudioRecordingStereo::forgetRecordingOptions();
        S::defaultSettings.selectedMicTypeId = type;
        enterAudioMode();
        const std::string message =
            quorin::localizedText(type == 2 ? "stereoFrontNotSupportedError" : "stereoNotSupportedError");
        auto* notice = dynamic_cast<ui::AlertController*>(presented());
        ASSERT_NE(notice, nullptr);
        EXPECT_EQ(notice->message, message);
        ASSERT_TRUE(notice->tapAction("OK"));
        clock.advance(1.0);
        ASSERT_EQ(presented(), nullptr);

        ui::TouchDriver(*window).tap(*screen->shutterButton);
        clock.advance(1.0);
        EXPECT_TRUE(idle()) << "no recording look over a recorder that cannot record";
        EXPECT_NE(errorText().find(message), std::string::npos);
        EXPECT_FALSE(screen->isAudioRecorderRunning());
        window.reset();
        nav.reset();
    }
    quorin::AudioRecordingStereo::forgetRecordingOptions();
}

// A capture error during a sound recording (a photo from the second button
// that failed) is not the recording's: it goes on under its look until the
// shutter stops it, and then plays back.
TEST_F(AudioMode, ACaptureErrorDuringASoundRecordingLeavesItRunning) {
    media::AudioSession::shared().setRecordPermissionAnswer(true);
    enterAudioMode();
    ui::TouchDriver fingers(*window);
    fingers.tap(*screen->shutterButton);
    clock.advance(1.0);
    ASSERT_TRUE(recordingLook());
    ASSERT_TRUE(screen->isAudioRecorderRunning());
    // As the capture manager reports a photo the library refused.
    screen->showCaptureError(quorin::makeError(quorin::QuorinErrorType::couldntsavethephototoyourphotolibrary));
    clock.advance(1.0);
    EXPECT_TRUE(recordingLook());
    EXPECT_TRUE(screen->isAudioRecorderRunning());
    EXPECT_FALSE(screen->modeSlectionButton->isUserInteractionEnabled());
    EXPECT_EQ(screen->timerRecordLabel->text(), "00:00:02") << "the clock goes on";

    fingers.tap(*screen->shutterButton);
    clock.advance(1.0);
    EXPECT_TRUE(idle());
    auto* player = dynamic_cast<playback::PlayerViewController*>(presented());
    ASSERT_NE(player, nullptr) << "the press stopped the recording, not started one";
    EXPECT_NEAR(player->player()->currentItem()->asset()->duration().seconds(), 2.0, 0.1);
}

// A stereo recording is handed over by its recorder: the stop itself shows
// nothing, the recorder's report opens the player with its file.
TEST_F(AudioMode, AStereoRecordingWaitsForItsRecordersReport) {
    media::AudioSession::shared().setRecordPermissionAnswer(true);
    quorin::AudioRecordingStereo::forgetRecordingOptions();
    S::defaultSettings.selectedMicTypeId = 1;
    enterAudioMode();
    ASSERT_TRUE(screen->streoRecording);
    ASSERT_TRUE(screen->streoRecording->levelMeter) << "the simulated microphone offers stereo";
    auto record = [this] {
        screen->toggleAudioRecording();
        clock.advance(0.5);
        ASSERT_TRUE(recordingLook());
        EXPECT_EQ(screen->streoRecording->delegate.get(),
                  static_cast<quorin::AudioRecordingStereoDelegate*>(screen.get()));
        clock.advance(2.0);
    };

    // Without its delegate the recorder's file reaches nobody: no player.
    record();
    screen->streoRecording->delegate = nullptr;
    screen->toggleAudioRecording();
    clock.advance(1.0);
    EXPECT_TRUE(idle());
    EXPECT_EQ(presented(), nullptr);
    EXPECT_EQ(errorText(), "");

    record();
    screen->toggleAudioRecording();
    clock.advance(1.0);
    EXPECT_TRUE(idle());
    auto* player = dynamic_cast<playback::PlayerViewController*>(presented());
    ASSERT_NE(player, nullptr);
    auto asset = player->player()->currentItem()->asset();
    EXPECT_EQ(asset->url().extension(), ".m4a");
    ASSERT_TRUE(screen->streoRecording->controller->audioURL);
    EXPECT_EQ(asset->url(), *screen->streoRecording->controller->audioURL);
    ASSERT_EQ(asset->tracks(media::MediaType::audio).size(), 1u);
    EXPECT_NEAR(asset->duration().seconds(), 2.5, 0.2);
    quorin::AudioRecordingStereo::forgetRecordingOptions();
}

// The storage fills during a mono recording, three seconds in or before
// its first sound is written: the screen goes back to idle at once (the clock stopped, no
// recorder running) and says whether what was recorded up to then is kept,
// with no player offered; a kept file plays whole. The next press records.
TEST_F(AudioMode, StorageFillingEndsAMonoRecordingAtOnceAndSaysWhatIsKept) {
    media::AudioSession::shared().setRecordPermissionAnswer(true);
    for (double before : {3.0, 0.0}) {
        SCOPED_TRACE(before);
        enterAudioMode();
        ui::TouchDriver(*window).tap(*screen->shutterButton);
        clock.drain();  // the microphone's answer starts the recorder
        ASSERT_TRUE(screen->audioRecoding && screen->audioRecoding->fileUrl);
        const fs::path file = *screen->audioRecoding->fileUrl;
        if (before > 0) {
            clock.advance(before);
            ASSERT_TRUE(recordingLook());
        }
        {
            mediatest::FullStorage full(mediatest::movieBesideTwin(file.parent_path()));
            for (int i = 0; i < 30 && screen->recording().isRecordTimerTicking(); ++i) clock.advance(0.5);
            EXPECT_TRUE(idle()) << "the screen still shows a recording";
            EXPECT_FALSE(screen->isAudioRecorderRunning());
            EXPECT_EQ(presented(), nullptr);
            EXPECT_NE(errorText().find(quorin::localizedText(before > 0 ? "soundRecordingCutShortKept"
                                                                         : "soundRecordingCutShortLost")),
                      std::string::npos)
                << errorText();
        }
        if (before > 0) {
            auto kept = media::Asset::make(file);
            ASSERT_EQ(kept->tracks(media::MediaType::audio).size(), 1u);
            EXPECT_GE(kept->duration().seconds(), 1.0);
            EXPECT_LE(kept->duration().seconds(), before + 1.5);
        } else {
            EXPECT_FALSE(fs::exists(file));
        }

        expectTheNextPressRecordsThenClose();
    }
}

// The storage fills during a stereo recording: as with a mono one, the
// screen goes back to idle at once and says whether what was recorded is
// kept, with no player offered. The take reaches Documents whether or not
// its copy there fits (a limit at the recording's own size lets the copy
// through, a smaller one does not); one filled before anything was written
// keeps nothing. The next press records.
TEST_F(AudioMode, StorageFillingEndsAStereoRecordingAtOnceAndKeepsTheTake) {
    media::AudioSession::shared().setRecordPermissionAnswer(true);
    auto soundsInDocuments = [] {
        std::vector<fs::path> found;
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(foundation::documentsFolder(), ec))
            if (entry.path().extension() == ".m4a") found.push_back(entry.path());
        return found;
    };
    const fs::path smallFile = foundation::temporaryFolder() / "storage-limit";
    const struct {
        const char* name;
        double before;
        bool copyFits;
    } cases[] = {{"the copy fits", 3.0, true}, {"the copy does not fit", 3.0, false}, {"nothing written", 0.0, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        quorin::AudioRecordingStereo::forgetRecordingOptions();
        S::defaultSettings.selectedMicTypeId = 1;
        enterAudioMode();
        ASSERT_TRUE(screen->streoRecording && screen->streoRecording->canRecord());
        const auto soundsBefore = soundsInDocuments().size();
        ui::TouchDriver(*window).tap(*screen->shutterButton);
        clock.drain();  // the microphone's answer starts the recorder
        ASSERT_TRUE(screen->isAudioRecorderRunning());
        if (c.before > 0) {
            clock.advance(c.before);
            ASSERT_TRUE(recordingLook());
        }
        fs::path limit = mediatest::movieBesideTwin(foundation::temporaryFolder());
        if (!c.copyFits) {
            std::ofstream(smallFile) << std::string(1024, 'x');
            limit = smallFile;
        }
        ASSERT_FALSE(limit.empty());
        {
            mediatest::FullStorage full(limit);
            for (int i = 0; i < 30 && screen->recording().isRecordTimerTicking(); ++i) clock.advance(0.5);
            EXPECT_TRUE(idle()) << "the screen still shows a recording";
            EXPECT_FALSE(screen->isAudioRecorderRunning());
            EXPECT_EQ(presented(), nullptr) << "a take cut short is not played as a finished one";
            EXPECT_NE(errorText().find(quorin::localizedText(c.before > 0 ? "soundRecordingCutShortKept"
                                                                           : "soundRecordingCutShortLost")),
                      std::string::npos)
                << errorText();
        }
        const auto sounds = soundsInDocuments();
        if (c.before > 0) {
            ASSERT_EQ(sounds.size(), soundsBefore + 1);
            ASSERT_TRUE(screen->streoRecording->controller->audioURL);
            auto kept = media::Asset::make(*screen->streoRecording->controller->audioURL);
            ASSERT_EQ(kept->tracks(media::MediaType::audio).size(), 1u);
            EXPECT_GE(kept->duration().seconds(), 1.0);
            EXPECT_LE(kept->duration().seconds(), c.before + 1.5);
        } else {
            EXPECT_EQ(sounds.size(), soundsBefore);
        }

        expectTheNextPressRecordsThenClose();
    }
    fs::remove(smallFile);
    quorin::AudioRecordingStereo::forgetRecordingOptions();
}

TEST_F(AudioMode, AMonoStopWithNothingRecordedShowsTheErrorAndNoPlayer) {
    media::AudioSession::shared().setRecordPermissionAnswer(true);
    enterAudioMode();
    screen->audioRecoding = std::make_unique<quorin::AudioRecording>();
    screen->presentRecordingPlayback(screen->audioRecoding->finishRecording());
    clock.advance(1.0);
    EXPECT_EQ(presented(), nullptr);
    EXPECT_NE(errorText().find(quorin::localizedText("unabletocreateaudiorecorder")), std::string::npos);
}

TEST_F(AudioMode, StereoErrorsShowTheirMessageOrUnknown) {
    enterAudioMode();
    screen->didFail(quorin::QuorinError{});
    clock.drain();
    EXPECT_NE(errorText().find("Unknown Error."), std::string::npos);
    auto error = quorin::makeError(quorin::QuorinErrorType::setupResultFailed);
    ASSERT_TRUE(error.message());
    screen->didFail(error);
    clock.drain();
    EXPECT_NE(errorText().find(*error.message()), std::string::npos);
}

TEST_F(AudioMode, ScreenshotShowsTheRecordingLookOverABlurredPreview) {
    media::AudioSession::shared().setRecordPermissionAnswer(true);
    enterAudioMode();
    auto before = ui::render(*window, 1);
    screen->toggleAudioRecording();
    clock.advance(1.0);
    window->layoutIfNeeded();
    auto after = ui::render(*window, 1);
    // The record clock's red box and the microphone card show where the layout puts them.
    const auto box = screen->timerView->convertRect(screen->timerView->bounds(), nullptr);
    auto redIn = [&](const imageio::Image& shot) {
        int n = 0;
        for (int y = int(box.minY()); y < int(box.maxY()); ++y)
            for (int x = int(box.minX()); x < int(box.maxX()); ++x) {
                auto c = shot.colorAt(x, y);
                n += c.red > 0.6 && c.green < 0.3 && c.blue < 0.3;
            }
        return n;
    };
    EXPECT_LT(redIn(before), 20);
    EXPECT_GT(redIn(after), int(box.width() * box.height() / 3));
    EXPECT_EQ(screen->blurView->alpha(), 1);
    screen->toggleAudioRecording();
}

}  // namespace

// The audio recording mode: the shutter starts and stops a recording of the
// microphone with the record clock and a blurred preview; a mono recording
// plays back in the platform's player screen when it stops, a stereo one
// when its recorder reports the file. A recording either recorder ends by
// itself (the storage filled) ends the record look at once and says what
// was kept.
#include <filesystem>
#include <system_error>

#include "app/core/default_settings.h"
#include "app/core/localization_tool.h"
#include "app/core/main_settings.h"
#include "camera_screen/button_images.h"
#include "camera_screen/main_view.h"
#include "camera_screen/recording_controller.h"
#include "platform/capture/device_discovery.h"
#include "platform/foundation/console.h"
#include "platform/media/asset.h"
#include "platform/playback/player_view_controller.h"
#include "platform/ui/alert_controller.h"
#include "platform/ui/animation.h"
#include "platform/ui/application.h"

namespace quorin {

namespace S = MainSettings;

namespace {

constexpr double kIndicatorFade = 0.5;
constexpr int kMonoMic = 0;
constexpr int kFrontStereoMic = 2;

bool monoMicChosen() { return S::defaultSettings.selectedMicTypeId.get() == kMonoMic; }

}  // namespace

void MainView::setupAudioModeControls(bool) {
    setBackgroundNamed(shutterButton.get(), "shutterButtonAudio");
    setBackgroundNamed(multiPurposeButton.get(), "audioPhotoOff");
    ui::animate(0.5, [this] { showAudioModeButtons(); });
}

void MainView::showAudioModeButtons() {
    if (multiPurposeButton) multiPurposeButton->setAlpha(1);
    if (menuButtonLeftConstraits) menuButtonLeftConstraits->setPriority(250);
    if (menuButtonLeftConstraits2) menuButtonLeftConstraits2->setPriority(750);
    view().layoutIfNeeded();
}

void MainView::setRecordingIndicators(const char* shutterImage, double alpha) {
    for (ui::View* indicator : {static_cast<ui::View*>(timerView.get()), blurView.get(), micRecordingView.get()})
        if (indicator) indicator->setAlpha(alpha);
    setBackgroundNamed(shutterButton.get(), shutterImage);
}

void MainView::toggleAudioRecording() {
    if (secondaryRecordTimerView) secondaryRecordTimerView->setAlpha(0);
    if (isRecordLookShown()) {
        stopAudioRecording();
        endAudioRecordingLook();
        return;
    }
    // A stereo type whose recorder was never made, or that the microphone
    // does not offer, cannot record: say so and stay idle.
    if (!monoMicChosen() && !(streoRecording && streoRecording->canRecord())) {
        showErrorMessage(localizedText(S::defaultSettings.selectedMicTypeId.get() == kFrontStereoMic
                                           ? "stereoFrontNotSupportedError"
                                           : "stereoNotSupportedError"));
        return;
    }
    // A card left by the last recording (cut short, say) is not left over
    // the new one's meter.
    fadeOutOverlay(helperInfoView.get());
    ui::Weak<MainView> weak(this);
    capture::requestAccess(capture::MediaType::audio, [weak](bool granted) {
        dispatch::Queue::main().async([weak, granted] {
            if (auto* screen = weak.get()) screen->handleMicrophonePermission(granted);
        });
    });
    recording().startPrimaryClock();
    setControlsLocked(true);
    ui::animate(kIndicatorFade, [this] { setRecordingIndicators("shutterButtonVideoStop", 1); });
}

void MainView::endAudioRecordingLook() {
    recording().stopPrimaryClock();
    setControlsLocked(false);
    ui::animate(kIndicatorFade, [this] { setRecordingIndicators("shutterButtonAudio", 0); });
}

void MainView::handleMicrophonePermission(bool granted) {
    if (granted) {
        startAudioRecording();
        return;
    }
    // Nothing records without the microphone: the screen goes back to idle
    // before it explains why.
    endAudioRecordingLook();
    ui::Weak<MainView> weak(this);
    dispatch::Queue::main().async([weak] {
        if (auto* screen = weak.get()) screen->showMicrophoneDeniedAlert();
    });
}

void MainView::startAudioRecording() {
    if (monoMicChosen()) {
        if (!audioRecoding) audioRecoding = std::make_unique<AudioRecording>();
        audioRecoding->onCutShort = cutShortHandler();
        audioRecoding->startRecording();
        // Both bars show the one channel while it records.
        if (levelMeterView && audioRecoding->audioRecorder) {
            levelMeterView->setLevelProvider(audioRecoding.get());
            levelMeterView->startMetering();
        }
        return;
    }
    if (!streoRecording) return;
    streoRecording->delegate = ui::Weak<AudioRecordingStereoDelegate>(this);
    streoRecording->onCutShort = cutShortHandler();
    streoRecording->startRecording();
}

void MainView::stopAudioRecording() {
    if (!monoMicChosen()) {
        if (streoRecording) streoRecording->stopRecording();
        return;
    }
    if (!audioRecoding) return;
    if (levelMeterView) levelMeterView->stopMetering();
    presentRecordingPlayback(audioRecoding->finishRecording());
}

std::function<void(const std::filesystem::path&)> MainView::cutShortHandler() {
    // Mono and stereo recorders alike: a take the storage ends goes one way.
    ui::Weak<MainView> weak(this);
    return [weak](const std::filesystem::path& kept) {
        if (auto* screen = weak.get()) screen->endAudioRecordingCutShort(kept);
    };
}

void MainView::endAudioRecordingCutShort(const std::filesystem::path& kept) {
    // The recording has ended: the screen stops showing one at once, and
    // says what became of it rather than offering a playback.
    if (levelMeterView) levelMeterView->stopMetering();
    if (isRecordLookShown()) endAudioRecordingLook();
    showErrorMessage(localizedText(kept.empty() ? "soundRecordingCutShortLost" : "soundRecordingCutShortKept"));
}

bool MainView::isAudioRecorderRunning() const {
    if (monoMicChosen()) return audioRecoding && audioRecoding->audioRecorder && audioRecoding->audioRecorder->isRecording();
    return streoRecording && streoRecording->controller->recorder && streoRecording->controller->recorder->isRecording();
}

void MainView::showMicrophoneDeniedAlert() {
    auto alert = ui::AlertController::make(
        "Microphone Access Denied",
        "You have denied Quorin access to your Microphone. To use sound recording functionality please enable "
        "access in the Settings app under Privacy > Microphone",
        ui::AlertStyle::alert);
    alert->addAction(ui::AlertAction::make("Later", ui::AlertActionStyle::defaultStyle));
    ui::Weak<MainView> weak(this);
    alert->addAction(ui::AlertAction::make("Enable", ui::AlertActionStyle::defaultStyle, [weak](ui::AlertAction&) {
        dispatch::Queue::main().async([weak] {
            if (auto* screen = weak.get()) screen->openApplicationSettings();
        });
    }));
    present(alert, true);
}

void MainView::openApplicationSettings() {
    auto& application = ui::Application::shared();
    const std::string url = ui::Application::openSettingsURLString;
    if (!application.canOpenURL(url)) return;
    application.openURL(url, [](bool opened) {
        foundation::debug(std::string("Settings opened: ") + (opened ? "true" : "false"));
    });
}

void MainView::presentRecordingPlayback(const std::filesystem::path& url) {
    // Only a recording that was made plays; an empty or missing file is an error.
    std::error_code error;
    if (url.empty() || !std::filesystem::is_regular_file(url, error)) {
        showErrorMessage(localizedText("unabletocreateaudiorecorder"));
        return;
    }
    auto player = media::Player::make(media::PlayerItem::make(media::Asset::make(url)));
    auto screen = std::make_shared<playback::PlayerViewController>(player);
    present(screen, true, [player] { player->play(); });
}

void MainView::reportStereoRecordingError(const QuorinError& error) {
    ui::Weak<MainView> weak(this);
    dispatch::Queue::main().async([weak, message = error.message().value_or("Unknown Error.")] {
        if (auto* screen = weak.get()) screen->showErrorMessage(message);
    });
}

void MainView::didFinishRecording(const std::filesystem::path& url) {
    ui::Weak<MainView> weak(this);
    dispatch::Queue::main().async([weak, url] {
        if (auto* screen = weak.get()) screen->presentRecordingPlayback(url);
    });
}

void MainView::didFail(const QuorinError& error) { reportStereoRecordingError(error); }

}  // namespace quorin

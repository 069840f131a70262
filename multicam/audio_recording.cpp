#include "multicam/audio_recording.h"

#include "capture/recording_library.h"
#include "multicam/timestamped_file.h"
#include "platform/foundation/console.h"
#include "platform/foundation/data_folder.h"
#include "platform/media/audio_session.h"

namespace quorin {

namespace fs = std::filesystem;

namespace {
media::AudioSettings monoSettings() {
    media::AudioSettings settings;
    settings.format = media::AudioFormat::aac;
    settings.sampleRate = 44100;
    settings.channels = 1;
    settings.encoderQuality = media::audioQualityHigh;
    return settings;
}
}  // namespace

AudioRecording::AudioRecording() {
    auto& session = media::AudioSession::shared();
    recordingSession = &session;
    if (session.setCategory(media::AudioCategory::playAndRecord, media::AudioMode::standard, 0)) return;
    if (session.setActive(true)) return;
    session.requestRecordPermission([](bool) {});
}

AudioRecording::~AudioRecording() {
    if (audioRecorder) audioRecorder->setDelegate(nullptr);
}

fs::path AudioRecording::getDocumentsDirectory() {
    const auto folder = foundation::documentsFolder();
    std::error_code ec;
    fs::create_directories(folder, ec);
    return folder;
}

void AudioRecording::startRecording() {
    // A new recording replaces the running one, whose file stays.
    if (auto previous = std::move(audioRecorder)) previous->stop();
    fileUrl.reset();
    const auto url = nextFreeTimestampedFile(getDocumentsDirectory(), ".m4a");
    fileUrl = url;
    foundation::debug("auido fileUrl : " + url.string());
    // A recording that cannot start (no recorder for the settings, a file
    // that cannot be created) leaves nothing to hand back: the owner reads
    // the empty path as nothing recorded.
    auto made = media::AudioRecorder::make(url, monoSettings());
    if (!made) {
        fileUrl.reset();
        return;
    }
    audioRecorder = std::move(*made);
    audioRecorder->setDelegate(this);
    audioRecorder->setMetadata(soundRecordingMetadata());
    audioRecorder->setMeteringEnabled(true);
    if (!audioRecorder->record()) {
        foundation::error("auido recorder : " + (audioRecorder->error() ? audioRecorder->error()->description() : std::string()));
        audioRecorder.reset();
        fileUrl.reset();
    }
}

fs::path AudioRecording::finishRecording() {
    // Taken out first: stopping reports back, and that report may finish again.
    if (auto recorder = std::move(audioRecorder)) recorder->stop();
    return fileUrl.value_or(fs::path());
}

StereoChannelLevels AudioRecording::levels() {
    if (!audioRecorder || !audioRecorder->isRecording()) return {};
    audioRecorder->updateMeters();
    const ChannelLevels mono{meterTable.valueForPower(audioRecorder->averagePower(0)),
                             meterTable.valueForPower(audioRecorder->peakPower(0))};
    return {mono, mono};
}

void AudioRecording::audioRecorderDidFinishRecording(media::AudioRecorder& recorder, bool successfully) {
    if (successfully) return;
    // Still held: the recorder ended by itself rather than at a stop.
    const bool byItself = audioRecorder.get() == &recorder;
    auto file = finishRecording();
    if (!byItself) return;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) file.clear();
    if (onCutShort) onCutShort(file);
}

}  // namespace quorin

/*
 * Records sound through one recorder on a fixed working file and hands each finished take on as a
 * file of its own in Documents. Construction prepares a recorder, the shared audio session and the
 * built-in microphone; choosing a recording option then rebuilds the recorder with the matching
 * channel count. The owner starts and stops the public recorder itself, and the end of a take
 * comes back through the recorder's delegate call. Results and errors leave through the weak
 * delegate, and are dropped when there is none.
 */
#include "multicam/audio_controller.h"

#include "capture/recording_library.h"
#include "multicam/timestamped_file.h"
#include "platform/foundation/console.h"
#include "platform/foundation/data_folder.h"
#include "platform/media/audio_session.h"

namespace quorin {

namespace fs = std::filesystem;

// The first recorder is mono, because isStereoSupported is still false. The microphone step has to
// come before any selectRecordingOption call, which works on the preferred input set there.
AudioController::AudioController() {
    setupAudioRecorder();
    setupAudioSession();
    enableBuiltInMic();
}

AudioController::~AudioController() {
    // The recorder is a member and outlives this body, so it is detached first and cannot report
    // to a controller that is being destroyed.
    if (recorder) recorder->setDelegate(nullptr);
}

void AudioController::report(QuorinErrorType type, const std::optional<std::string>& detail) {
    auto* receiver = delegate.get();
    if (!receiver) return;
    std::optional<UnderlyingError> underlying;
    // An empty detail still makes an underlying error; only a missing one leaves it out.
    if (detail) underlying = UnderlyingError{*detail, std::nullopt};
    receiver->didFail(makeError(type, underlying));
}

void AudioController::setupAudioSession() {
    auto& session = media::AudioSession::shared();
    auto failed = session.setCategory(media::AudioCategory::playAndRecord, media::AudioMode::standard,
                                      media::category_option::allowBluetooth | media::category_option::defaultToSpeaker);
    // Activation is tried only once the category is set, so the error reported is that of the
    // first step that failed.
    if (!failed) failed = session.setActive(true);
    if (failed) report(QuorinErrorType::errorFailedtoconfigureandactivatesession, failed->description());
}

void AudioController::enableBuiltInMic() {
    auto& session = media::AudioSession::shared();
    for (const auto& input : session.availableInputs()) {
        if (input.portType != media::audio_port::builtInMicrophone) continue;
        if (auto failed = session.setPreferredInput(input.uid)) {
            foundation::warning("Unable to set the built-in mic as the preferred input.");
            report(QuorinErrorType::unabletosetthebuiltinmicasthepreferredinput, failed->description());
        }
        // The first built-in microphone ends the search even if selecting it failed. The error
        // below therefore means that none was found, and one call never reports both.
        return;
    }
    report(QuorinErrorType::thedevicemusthaveabuiltinmicrophone);
}

// Builds and prepares a new recorder before touching the current one. The channel count is read
// here, so isStereoSupported must be up to date before the call. Every recorder uses the same
// working file and preparing empties it, so this must not run during a take.
void AudioController::setupAudioRecorder() {
    media::AudioSettings settings;
    settings.format = media::AudioFormat::linearPCM;
    settings.sampleRate = 44100.0;
    settings.channels = isStereoSupported ? 2 : 1;
    settings.bitDepth = 16;
    auto made = media::AudioRecorder::make(foundation::temporaryFolder() / workingFileName, settings);
    if (!made) {
        report(QuorinErrorType::unabletocreateaudiorecorder, made.error().description());
        return;
    }
    auto& fresh = *made;
    fresh->setDelegate(this);
    fresh->setMetadata(soundRecordingMetadata());
    fresh->setMeteringEnabled(true);
    if (!fresh->prepareToRecord()) {
        // The rejected recorder is destroyed on return and must not report to the controller while
        // it goes.
        fresh->setDelegate(nullptr);
        report(QuorinErrorType::unabletocreateaudiorecorder, fresh->error() ? fresh->error()->description() : "");
        return;
    }
    // The old recorder is detached before the assignment destroys it, so its end is not taken for
    // a finished recording.
    if (recorder) recorder->setDelegate(nullptr);
    recorder = std::move(fresh);
}

// Finds the option's data source by name on the preferred input, rebuilds the recorder for it and
// then sets up the session. Without a preferred input, a matching source or any polar pattern it
// returns without an error and leaves the recorder as it was. Call it only while nothing records.
void AudioController::selectRecordingOption(const RecordingOption& option, int orientation) {
    foundation::debug("option.dataSourceName :" + option.dataSourceName);
    auto& session = media::AudioSession::shared();
    const auto input = session.preferredInput();
    if (!input) return;
    const media::AudioDataSource* source = nullptr;
    for (const auto& candidate : input->dataSources)
        if (candidate.dataSourceName == option.dataSourceName) {
            source = &candidate;
            break;
        }
    if (!source || source->supportedPolarPatterns.empty()) return;
    isStereoSupported = false;
    for (auto pattern : source->supportedPolarPatterns)
        if (pattern == media::PolarPattern::stereo) isStereoSupported = true;
    // Comes after the stereo flag is settled, since a recorder's channel count is fixed when it is
    // made: 2 for a source with the stereo pattern, otherwise 1.
    setupAudioRecorder();

    // The interface's orientation and the stereo one share their raw
    // values (3 landscape right, 4 landscape left); anything else is none.
    auto stereoOrientation = media::StereoOrientation::none;
    if (orientation >= 0 && orientation <= 4) stereoOrientation = static_cast<media::StereoOrientation>(orientation);
    else foundation::debug("stereo orientation out of range : " + std::to_string(orientation));

    std::optional<media::Error> failed;
    // Each step runs only if those before it succeeded, so one error at most is reported. A source
    // without stereo skips the pattern and starts with the data source.
    if (isStereoSupported) failed = session.setPreferredPolarPattern(input->uid, source->dataSourceID, media::PolarPattern::stereo);
    if (!failed) failed = session.setPreferredDataSource(input->uid, source->dataSourceID);
    if (!failed) failed = session.setPreferredInputOrientation(stereoOrientation);
    if (failed) report(QuorinErrorType::unabletoselectthedataSourcedatasource, failed->description());
}

fs::path AudioController::getDocumentsDirectory() {
    const auto folder = foundation::documentsFolder();
    std::error_code ec;
    fs::create_directories(folder, ec);
    // A folder that already exists is no error. If creation fails the path is still returned, and
    // the failure shows up when a file is written there.
    if (ec) foundation::debug(ec.message());
    return folder;
}

StereoChannelLevels AudioController::levels() {
    StereoChannelLevels result;
    if (!recorder || !recorder->isRecording()) return result;
    // Refreshed once before both channels are read, so left and right come from the same update.
    recorder->updateMeters();
    auto channel = [&](int index) {
        return ChannelLevels{meterTable.valueForPower(recorder->averagePower(index)),
                             meterTable.valueForPower(recorder->peakPower(index))};
    };
    result.left = channel(0);
    result.right = channel(1);
    return result;
}

// Success is told by the returned path alone: when the copy fails but the move works, failure
// still holds the copy's message.
std::optional<fs::path> AudioController::keepWorkingFile(const fs::path& working, std::string& failure) {
    std::error_code ec;
    if (!fs::is_regular_file(working, ec)) {
        failure = "no recording was written";
        return std::nullopt;
    }
    // A new name for every recording: an earlier copy is never replaced.
    const auto destination = nextFreeTimestampedFile(getDocumentsDirectory(), ".m4a");
    if (fs::copy_file(working, destination, fs::copy_options::none, ec)) return destination;
    failure = ec.message();
    // The copy did not fit: the take itself goes to Documents instead,
    // which needs no room on the same volume.
    std::error_code ignored;
    // A failed copy can leave part of a file behind, so that is cleared before the move. Its error
    // is ignored, as there may be nothing to remove.
    fs::remove(destination, ignored);
    fs::rename(working, destination, ec);
    if (!ec) return destination;
    // Both messages are kept, the copy's first and then the move's.
    failure += "; " + ec.message();
    return std::nullopt;
}

// Keeps the take first, then tells the delegate one of three things: a whole take that was kept is
// finished, a whole take that could not be kept is a file location error, and a take cut short is
// reported as such, kept or not.
void AudioController::audioRecorderDidFinishRecording(media::AudioRecorder& finished, bool successfully) {
    std::string failure;
    const auto kept = keepWorkingFile(finished.url(), failure);
    // Prepared again only once the take is safe: preparing empties the
    // working file. A take that could not be kept stays there until the
    // next recording.
    if (kept) {
        finished.prepareToRecord();
        audioURL = kept;
    }
    if (!successfully) {
        // Cut short: the owner hears of that, and of what was kept, rather
        // than of a finished recording.
        if (auto* receiver = delegate.get()) receiver->didCutShort(kept.value_or(fs::path()));
        return;
    }
    if (!kept) {
        report(QuorinErrorType::filelocationerror, failure);
        return;
    }
    if (auto* receiver = delegate.get()) receiver->didFinishRecording(*kept);
}

}  // namespace quorin

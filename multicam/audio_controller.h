// Stereo sound recording with the built-in microphone: the controller sets
// the shared session up, picks a data source (front, back or bottom) with
// the stereo pattern where it has one, records 16-bit PCM at 44.1 kHz into
// one working file and copies each finished recording into Documents under
// the millisecond it finished. It is the stereo level meter's source.
//
// A recording is never lost to its copy: when the copy fails (the storage
// is full) the working file itself is moved into Documents, and only then
// is the recorder prepared again (which empties the working file).
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/core/error_catalogue.h"
#include "camera_panels/stereo_levels.h"
#include "multicam/meter_table.h"
#include "platform/media/audio_recorder.h"
#include "platform/ui/object.h"

namespace quorin {

enum class AudioControllerState { stopped = 0, playing = 1, recording = 2 };

// A microphone data source offered to the user; ordered by name alone.
struct RecordingOption {
    std::string name;
    std::string dataSourceName;

    friend bool operator==(const RecordingOption&, const RecordingOption&) = default;
    friend bool operator<(const RecordingOption& a, const RecordingOption& b) { return a.name < b.name; }
};

class AudioControllerDelegate {
public:
    virtual ~AudioControllerDelegate() = default;
    virtual void didFinishRecording(const std::filesystem::path& url) = 0;
    virtual void didFail(const QuorinError& error) = 0;
    // The recording ended without a whole file (a write failed, the storage
    // filled): `kept` is the Documents file holding what was recorded up to
    // then, or the empty path when nothing could be kept.
    virtual void didCutShort(const std::filesystem::path& kept) = 0;
};

class AudioController : public ui::Object, public StereoLevelsProvider, public media::AudioRecorderDelegate {
public:
    // Records into this file in the temporary folder, every time.
    static constexpr const char* workingFileName = "recording.m4a";

    // Makes the recorder, sets the session up and selects the built-in
    // microphone; errors before a delegate is set are dropped.
    AudioController();
    ~AudioController() override;

    void setupAudioSession();
    void enableBuiltInMic();
    // A new recorder on the working file; on failure the previous one stays.
    void setupAudioRecorder();
    // Picks the option's data source, its stereo pattern where offered, and
    // the input orientation (raw value 0 to 4, as the interface's).
    void selectRecordingOption(const RecordingOption& option, int orientation);
    static std::filesystem::path getDocumentsDirectory();

    StereoChannelLevels levels() override;
    void audioRecorderDidFinishRecording(media::AudioRecorder& recorder, bool successfully) override;

    bool isStereoSupported = false;
    ui::Weak<AudioControllerDelegate> delegate;
    std::unique_ptr<media::AudioRecorder> recorder;
    std::optional<std::filesystem::path> audioURL;
    MeterTable meterTable;
    AudioControllerState state = AudioControllerState::stopped;

private:
    // Puts the finished working file into Documents under a new name: a
    // copy, or, when that fails, the file itself moved there. The kept
    // file, or an error text.
    std::optional<std::filesystem::path> keepWorkingFile(const std::filesystem::path& working, std::string& failure);
    void report(QuorinErrorType type, const std::optional<std::string>& detail = std::nullopt);
};

}  // namespace quorin

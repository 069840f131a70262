// Mono sound recording for the photo-with-sound mode and the photo-to-movie
// screen: one AAC file per recording, 44.1 kHz, one channel, named by the
// millisecond it started in the Documents folder. The owner starts a
// recording and later finishes it to get the file; an empty path means
// nothing was recorded. Recordings are never removed here: one a failed
// write cut short keeps what it holds, and the owner hears of it at once.
// The recorder is metered, so a level meter can show what it records.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include "camera_panels/stereo_levels.h"
#include "multicam/meter_table.h"
#include "platform/media/audio_recorder.h"
#include "platform/ui/object.h"

namespace media {
class AudioSession;
}

namespace quorin {

class AudioRecording : public ui::Object, public StereoLevelsProvider, public media::AudioRecorderDelegate {
public:
    // Sets the shared session up for recording and asks for the microphone;
    // the session's errors are dropped.
    AudioRecording();
    ~AudioRecording() override;

    void startRecording();
    // Stops and drops the recorder; the file of the last recording, or the
    // empty path when there is none or it could not be started.
    std::filesystem::path finishRecording();
    // The Documents folder, made when missing.
    static std::filesystem::path getDocumentsDirectory();

    void audioRecorderDidFinishRecording(media::AudioRecorder& recorder, bool successfully) override;
    // The one channel's level and peak on both bars of a level meter; zero
    // while nothing records.
    StereoChannelLevels levels() override;

    // Told when a recording ended by itself, a write failing (the storage
    // filled): the file keeping what was recorded up to then, or the empty
    // path when nothing could be kept. Main queue.
    std::function<void(const std::filesystem::path& kept)> onCutShort;

    media::AudioSession* recordingSession = nullptr;
    std::unique_ptr<media::AudioRecorder> audioRecorder;
    std::optional<std::filesystem::path> fileUrl;
    MeterTable meterTable;
};

}  // namespace quorin

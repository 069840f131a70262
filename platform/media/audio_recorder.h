// The audio recorder: records the (simulated) microphone into a sound file
// on the program's clock, with metering. AAC goes into an .m4a, .mp4 or .mov
// file; linear PCM into .wav, or into a QuickTime container when the name
// ends in .m4a, .mp4 or .mov (MPEG-4 files cannot hold PCM). An existing file
// at the path is replaced when recording is prepared.
//
// The sound recorded is what the microphone hears from the moment record()
// is called until pause() or stop(), measured on the clock; it is taken in
// whenever the recorder is asked for its time or meters, and every half
// second while recording (main run loop).
//
// The file is written in one-second fragments (a .wav whole), so that a
// recording cut short by a failed write keeps what it holds.
//
// Left out: recording for a set duration, more than two channels.
#pragma once

#include <filesystem>
#include <memory>

#include "platform/foundation/expected.h"
#include "platform/media/error.h"
#include "platform/media/metadata.h"
#include "platform/media/level_meter.h"
#include "platform/media/output_settings.h"

namespace media {

class AudioRecorder;

class AudioRecorderDelegate {
public:
    virtual ~AudioRecorderDelegate() = default;
    // After stop(): `successfully` is false when the file could not be
    // completed. Also, with false, when a write failed while recording (the
    // storage filled): the recording has ended then, on the main queue, and
    // its file keeps what was written up to its last whole fragment.
    virtual void audioRecorderDidFinishRecording(AudioRecorder& recorder, bool successfully) = 0;
};

class AudioRecorder : public Meterable {
public:
    // Fails for settings that cannot be recorded or a file name whose
    // extension is not one of the above.
    static foundation::Expected<std::unique_ptr<AudioRecorder>, Error> make(const std::filesystem::path& url,
                                                                            const AudioSettings& settings);
    ~AudioRecorder() override;
    AudioRecorder(const AudioRecorder&) = delete;
    AudioRecorder& operator=(const AudioRecorder&) = delete;

    const std::filesystem::path& url() const;
    const AudioSettings& settings() const;
    void setDelegate(AudioRecorderDelegate* delegate);  // not owned
    // Items the file carries (where it was recorded, ...); before the first
    // record or prepareToRecord.
    void setMetadata(std::vector<MetadataItem> items);

    // Creates the file; false (see error()) when it cannot.
    bool prepareToRecord();
    // Starts or resumes; prepares first when needed.
    bool record();
    void pause();
    // Completes the file and tells the delegate.
    void stop();
    bool isRecording() const;
    // Seconds recorded so far; 0 once stopped.
    double currentTime() const;
    // Stops when needed and removes the file.
    bool deleteRecording();
    std::optional<Error> error() const;

    bool isMeteringEnabled() const;
    void setMeteringEnabled(bool enabled);
    void updateMeters() override;
    float averagePower(int channel) const override;
    float peakPower(int channel) const override;

    struct State;

private:
    explicit AudioRecorder(std::shared_ptr<State> state) : state_(std::move(state)) {}
    std::shared_ptr<State> state_;
};

}  // namespace media

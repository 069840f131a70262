// The stereo recorder an owner holds: one AudioController wired to the
// owner's stereo level meter, recording from the back (option 0) or front
// (option 1) microphone. A device whose microphone offers fewer than three
// data sources gets "Unsupported Device", a message sheet, and a recorder
// that records nothing.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "camera_panels/stereo_level_meter_view.h"
#include "multicam/audio_controller.h"
#include "multicam/stereo_layout_view.h"

namespace ui {
class ViewController;
}

namespace quorin {

class AudioRecordingStereoDelegate {
public:
    virtual ~AudioRecordingStereoDelegate() = default;
    virtual void didFinishRecording(const std::filesystem::path& url) = 0;
    virtual void didFail(const QuorinError& error) = 0;
};

class AudioRecordingStereo : public ui::Object, public AudioControllerDelegate {
public:
    // `orientation` is the owner's interface orientation (0 to 4).
    static std::unique_ptr<AudioRecordingStereo> makeBackStereo(int orientation, StereoLevelMeterView* levelMeter,
                                                                ui::ViewController& owner);
    static std::unique_ptr<AudioRecordingStereo> makeFrontStereo(int orientation, StereoLevelMeterView* levelMeter,
                                                                 ui::ViewController& owner);

    // The options the built-in microphone offers, sorted by name, worked
    // out once per process at the first recorder's creation.
    static const std::vector<RecordingOption>& currentRecordingOptions();
    // Forgets them, so that the next recorder works them out again (a test
    // that changes the simulated microphone).
    static void forgetRecordingOptions();

    // Whether a start reaches a recorder: false on an unsupported device (no
    // level meter kept) or when the recorder could not be made.
    bool canRecord() const;
    void startRecording();
    void stopRecording();

    void didFinishRecording(const std::filesystem::path& url) override;
    void didFail(const QuorinError& error) override;
    // Ends the recording here too (meter off, state stopped), then tells
    // onCutShort.
    void didCutShort(const std::filesystem::path& kept) override;

    // Told when a recording ended by itself, a write failing (the storage
    // filled): the Documents file keeping what was recorded up to then, or
    // the empty path when nothing could be kept. Main queue.
    std::function<void(const std::filesystem::path& kept)> onCutShort;

    std::unique_ptr<AudioController> controller;
    std::vector<RecordingOption> recordingOptions;
    ui::Weak<StereoLevelMeterView> levelMeter;
    ui::Weak<StereoLayoutView> layoutView;
    ui::Weak<AudioRecordingStereoDelegate> delegate;

private:
    AudioRecordingStereo(std::size_t optionIndex, int orientation, StereoLevelMeterView* meter,
                         ui::ViewController& owner, const char* messageKey);
};

}  // namespace quorin

/*
 * Runs stereo recording for a screen by tying an audio controller to a level meter view. The front
 * or back microphone is chosen by its place in a name-sorted option list that all instances share
 * and that is read once until forgotten. Starting and stopping drive the controller's recorder,
 * its state and the meter together. The controller's reports come back here and are passed on to
 * the delegate or to onCutShort.
 */
#include "multicam/audio_recording_stereo.h"

#include <algorithm>
#include <mutex>
#include <optional>

#include "app/core/localization_tool.h"
#include "app/core/view_helpers.h"
#include "platform/foundation/console.h"
#include "platform/media/audio_session.h"

namespace quorin {

namespace {

std::mutex optionsMutex;
// Guarded by optionsMutex. No value means not read yet; an empty list counts as read and is kept
// too.
std::optional<std::vector<RecordingOption>> sharedOptions;

// Lists the sources of the preferred input that have a known orientation name. Without a preferred
// input the list is empty, so an AudioController should have selected the microphone before the
// first read.
std::vector<RecordingOption> readRecordingOptions() {
    std::vector<RecordingOption> options;
    const auto input = media::AudioSession::shared().preferredInput();
    if (!input) return options;
    for (const auto& source : input->dataSources) {
        const auto& name = source.dataSourceName;
        if (name == media::audio_orientation::front) options.push_back({"Front Stereo", name});
        else if (name == media::audio_orientation::back) options.push_back({"Back Stereo", name});
        else if (name == media::audio_orientation::bottom) options.push_back({"Mono", name});
    }
    // The factories depend on this order: with all three sources present it gives Back Stereo at
    // 0, Front Stereo at 1 and Mono at 2. Renaming an option can change which microphone an index
    // selects.
    std::stable_sort(options.begin(), options.end());
    return options;
}

}  // namespace

// The returned reference holds until forgetRecordingOptions clears the list.
const std::vector<RecordingOption>& AudioRecordingStereo::currentRecordingOptions() {
    std::lock_guard lock(optionsMutex);
    if (!sharedOptions) sharedOptions = readRecordingOptions();
    return *sharedOptions;
}

// Makes the next call read the sources again, which is the only way to replace a list that was
// read too early.
void AudioRecordingStereo::forgetRecordingOptions() {
    std::lock_guard lock(optionsMutex);
    sharedOptions.reset();
}

std::unique_ptr<AudioRecordingStereo> AudioRecordingStereo::makeBackStereo(int orientation,
                                                                           StereoLevelMeterView* levelMeter,
                                                                           ui::ViewController& owner) {
    return std::unique_ptr<AudioRecordingStereo>(
        new AudioRecordingStereo(0, orientation, levelMeter, owner, "stereoNotSupportedError"));
}

std::unique_ptr<AudioRecordingStereo> AudioRecordingStereo::makeFrontStereo(int orientation,
                                                                            StereoLevelMeterView* levelMeter,
                                                                            ui::ViewController& owner) {
    return std::unique_ptr<AudioRecordingStereo>(
        new AudioRecordingStereo(1, orientation, levelMeter, owner, "stereoFrontNotSupportedError"));
}

AudioRecordingStereo::AudioRecordingStereo(std::size_t optionIndex, int orientation, StereoLevelMeterView* meter,
                                           ui::ViewController& owner, const char* messageKey)
    : controller(std::make_unique<AudioController>()), recordingOptions(currentRecordingOptions()) {
    // More than two options are required because the index is only right for the full list. With
    // just front and bottom, index 0 would be Front Stereo instead of Back Stereo.
    if (recordingOptions.size() > 2 && meter) {
        levelMeter = ui::Weak<StereoLevelMeterView>(meter);
        meter->setLevelProvider(controller.get());
        controller->delegate = ui::Weak<AudioControllerDelegate>(this);
        if (controller->state != AudioControllerState::recording)
            controller->selectRecordingOption(recordingOptions[optionIndex], orientation);
        return;
    }
    foundation::debug("Unsupported Device");
    // The object is still made, but levelMeter stays empty, so canRecord is false and
    // startRecording does nothing. A null meter ends here as well.
    presentMessageSheet(owner, localizedText(messageKey), true, false);
}

// The meter is held weakly, so this turns false once its view is gone.
bool AudioRecordingStereo::canRecord() const { return levelMeter.get() && controller->recorder; }

void AudioRecordingStereo::startRecording() {
    if (!canRecord()) return;
    levelMeter.get()->startMetering();
    controller->recorder->record();
    controller->state = AudioControllerState::recording;
}

void AudioRecordingStereo::stopRecording() {
    // Asks for the recorder alone, not canRecord: a running take must still be stopped after the
    // meter view has gone.
    if (!controller->recorder) return;
    // A recorder that never started has nothing to finish (stopping would
    // complete its empty working file and copy it).
    if (controller->recorder->isRecording()) controller->recorder->stop();
    controller->state = AudioControllerState::stopped;
    if (auto* meter = levelMeter.get()) meter->stopMetering();
}

void AudioRecordingStereo::didFinishRecording(const std::filesystem::path& url) {
    if (auto* receiver = delegate.get()) receiver->didFinishRecording(url);
}

void AudioRecordingStereo::didCutShort(const std::filesystem::path& kept) {
    // The recorder ended by itself, without stopRecording, so the state and the meter are reset
    // here, before the owner is told.
    controller->state = AudioControllerState::stopped;
    if (auto* meter = levelMeter.get()) meter->stopMetering();
    if (onCutShort) onCutShort(kept);
}

void AudioRecordingStereo::didFail(const QuorinError& error) {
    if (auto* receiver = delegate.get()) receiver->didFail(error);
}

}  // namespace quorin

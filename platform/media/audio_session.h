// The audio session of the simulated device: category and mode, the
// microphones (ports) with their data sources (front, back, bottom) and
// polar patterns, the stereo input orientation, the output volume that the
// hardware volume buttons change (observers are told on the changing
// thread), and the microphone permission, whose answer is a setting of the
// simulated device (granted unless told otherwise).
//
// Left out: routes to headphones and Bluetooth, interruptions, sample-rate
// and buffer-duration preferences.
#pragma once

#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/dispatch/notification_center.h"
#include "platform/media/error.h"

namespace media {

namespace audio_port {
inline constexpr const char* builtInMicrophone = "MicrophoneBuiltIn";
inline constexpr const char* headsetMicrophone = "MicrophoneWired";
}  // namespace audio_port

// Where a data source points, which is also its name on the built-in microphone.
namespace audio_orientation {
inline constexpr const char* front = "Front";
inline constexpr const char* back = "Back";
inline constexpr const char* bottom = "Bottom";
inline constexpr const char* top = "Top";
}  // namespace audio_orientation

enum class PolarPattern { omnidirectional, cardioid, subcardioid, stereo };
// Raw values as the interface orientation's.
enum class StereoOrientation { none = 0, portrait = 1, portraitUpsideDown = 2, landscapeRight = 3, landscapeLeft = 4 };
enum class AudioCategory { ambient, soloAmbient, playback, record, playAndRecord };
enum class AudioMode { standard, videoRecording, measurement, voiceChat };

namespace category_option {
inline constexpr unsigned mixWithOthers = 1;
inline constexpr unsigned duckOthers = 2;
inline constexpr unsigned allowBluetooth = 4;
inline constexpr unsigned defaultToSpeaker = 8;
}  // namespace category_option

enum class RecordPermission { undetermined, denied, granted };

struct AudioDataSource {
    int dataSourceID = 0;
    std::string dataSourceName;
    std::string orientation;
    std::vector<PolarPattern> supportedPolarPatterns;
    std::optional<PolarPattern> selectedPolarPattern;
    std::optional<PolarPattern> preferredPolarPattern;
};

struct AudioPort {
    std::string portType;
    std::string portName;
    std::string uid;
    std::vector<AudioDataSource> dataSources;
    std::optional<int> selectedDataSourceID;
    std::optional<int> preferredDataSourceID;

    const AudioDataSource* dataSource(int id) const;
    const AudioDataSource* selectedDataSource() const;
};

// Operations that tests can make fail, as the hardware may refuse them.
enum class AudioSessionOperation {
    setCategory,
    setActive,
    setPreferredInput,
    setPreferredDataSource,
    setPreferredPolarPattern,
    setPreferredInputOrientation,
};

class AudioSession {
public:
    static AudioSession& shared();

    std::optional<Error> setCategory(AudioCategory category, AudioMode mode = AudioMode::standard,
                                     unsigned options = 0);
    AudioCategory category() const;
    AudioMode mode() const;
    unsigned categoryOptions() const;
    std::optional<Error> setActive(bool active);
    bool isActive() const;

    std::vector<AudioPort> availableInputs() const;
    std::optional<AudioPort> preferredInput() const;
    std::optional<Error> setPreferredInput(const std::string& portUID);
    // Selecting a data source or pattern takes effect at once.
    std::optional<Error> setPreferredDataSource(const std::string& portUID, int dataSourceID);
    std::optional<Error> setPreferredPolarPattern(const std::string& portUID, int dataSourceID, PolarPattern pattern);
    std::optional<Error> setPreferredInputOrientation(StereoOrientation orientation);
    StereoOrientation inputOrientation() const;
    // The input in use (the preferred one, else the first) and how many
    // channels it gives: two when its data source records in stereo.
    std::optional<AudioPort> currentInput() const;
    int inputChannelCount() const;

    float outputVolume() const;
    // Called with the new volume after each change.
    [[nodiscard]] dispatch::ObserverToken observeOutputVolume(std::function<void(float)> block);
    // A press of a hardware volume button: one step of 1/16; nothing changes at the limits.
    void pressVolumeButton(bool up);
    void setOutputVolume(float volume);

    RecordPermission recordPermission() const;
    // Asks once (later requests answer with the first answer) and answers on the main queue.
    void requestRecordPermission(std::function<void(bool granted)> answer);
    // The simulated user's answer to the question.
    void setRecordPermissionAnswer(bool granted);
    void resetRecordPermission();

    // The simulated device's microphones, failures to inject, and a full reset.
    void setInputs(std::vector<AudioPort> ports);
    void setFailingOperations(std::set<AudioSessionOperation> operations);
    void reset();
    // One built-in microphone with bottom, front and back data sources; front
    // and back offer the stereo pattern.
    static std::vector<AudioPort> defaultInputs();

private:
    AudioSession();
    std::optional<Error> refused(AudioSessionOperation op) const;
    AudioPort* port(const std::string& uid);

    mutable std::mutex mutex_;
    AudioCategory category_ = AudioCategory::soloAmbient;
    AudioMode mode_ = AudioMode::standard;
    unsigned options_ = 0;
    bool active_ = false;
    std::vector<AudioPort> inputs_;
    std::optional<std::string> preferredInput_;
    StereoOrientation orientation_ = StereoOrientation::none;
    float volume_ = 0.5f;
    RecordPermission permission_ = RecordPermission::undetermined;
    bool permissionAnswer_ = true;
    std::set<AudioSessionOperation> failing_;
    struct VolumeObserver {
        std::uint64_t id;
        std::function<void(float)> block;
    };
    std::vector<VolumeObserver> volumeObservers_;
    std::uint64_t nextObserver_ = 1;
};

}  // namespace media

// The audio player: plays a sound file (or a movie's sound) on the program's
// clock, with metering of the sound at the playing position. The file is
// decoded when the player is made. There is no loudspeaker here: playback
// moves time, meters and the end callback, and nothing is heard.
#pragma once

#include <filesystem>
#include <memory>

#include "platform/foundation/expected.h"
#include "platform/media/error.h"
#include "platform/media/level_meter.h"

namespace media {

class AudioPlayer;

class AudioPlayerDelegate {
public:
    virtual ~AudioPlayerDelegate() = default;
    // On the main queue when playback reaches the end (after the last loop).
    virtual void audioPlayerDidFinishPlaying(AudioPlayer& player, bool successfully) = 0;
};

class AudioPlayer : public Meterable {
public:
    // Fails for a missing, damaged or soundless file.
    static foundation::Expected<std::unique_ptr<AudioPlayer>, Error> make(const std::filesystem::path& url);
    ~AudioPlayer() override;
    AudioPlayer(const AudioPlayer&) = delete;
    AudioPlayer& operator=(const AudioPlayer&) = delete;

    const std::filesystem::path& url() const;
    void setDelegate(AudioPlayerDelegate* delegate);  // not owned
    double duration() const;
    double sampleRate() const;
    int numberOfChannels() const;

    bool prepareToPlay();
    bool play();
    void pause();
    // Pauses; the position stays where it is.
    void stop();
    bool isPlaying() const;
    double currentTime() const;
    void setCurrentTime(double seconds);
    // Extra times to play after the first; a negative number loops until stopped.
    int numberOfLoops() const;
    void setNumberOfLoops(int loops);
    float volume() const;
    void setVolume(float volume);

    bool isMeteringEnabled() const;
    void setMeteringEnabled(bool enabled);
    void updateMeters() override;
    float averagePower(int channel) const override;
    float peakPower(int channel) const override;

    struct State;

private:
    explicit AudioPlayer(std::shared_ptr<State> state);
    std::shared_ptr<State> state_;
};

}  // namespace media

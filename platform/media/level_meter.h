// Metering: average (RMS) and peak power of recent sound per channel, in
// decibels relative to full scale (0 dB; a full-scale sine averages -3 dB).
// Silence reads -160 dB.
#pragma once

#include <mutex>
#include <vector>

#include "platform/foundation/field.h"

namespace media {

inline constexpr float silencePower = -160.0f;

// Something that reports the powers of the sound going through it: the
// audio recorder and the audio player.
class Meterable {
public:
    virtual ~Meterable() = default;
    // Takes new readings from the latest sound.
    virtual void updateMeters() = 0;
    virtual float averagePower(int channel) const = 0;
    virtual float peakPower(int channel) const = 0;
};

struct ChannelPower {
    float average = silencePower;
    float peak = silencePower;
};

// What a meterable object reports: the readings of its last update while
// metering is on, silence otherwise. Safe from any thread.
class MeterReadings {
public:
    explicit MeterReadings(int channels) : powers_(static_cast<std::size_t>(channels)) {}
    bool enabled() const { return enabled_; }
    void setEnabled(bool enabled) { enabled_ = enabled; }
    void set(std::vector<ChannelPower> powers);
    void clear();  // silence on every channel
    float average(int channel) const;
    float peak(int channel) const;

private:
    foundation::Field<bool> enabled_{false};
    mutable std::mutex mutex_;  // the readings
    std::vector<ChannelPower> powers_;
};

// The powers of interleaved samples, one reading per channel.
std::vector<ChannelPower> measurePower(const float* interleaved, int frames, int channels);

}  // namespace media

/*
 * Measures RMS and peak power per channel and holds the latest readings behind a mutex, so that
 * one thread can store them while another reads.
 */
#include "platform/media/level_meter.h"

#include <algorithm>
#include <cmath>

namespace media {

std::vector<ChannelPower> measurePower(const float* samples, int frames, int channels) {
    std::vector<ChannelPower> powers(static_cast<std::size_t>(std::max(0, channels)));
    // An empty block reads as silence on each channel, and the division by frames below never sees
    // zero.
    if (frames <= 0) return powers;
    auto decibels = [](double amplitude) {
        // An amplitude of 1e-8 is exactly -160 dB, the floor, so log10 never gets zero; 0.5 reads
        // about -6 dB.
        return amplitude > 1e-8 ? std::max(silencePower, static_cast<float>(20 * std::log10(amplitude))) : silencePower;
    };
    for (int c = 0; c < channels; ++c) {
        double sum = 0, peak = 0;
        for (int i = 0; i < frames; ++i) {
            double v = samples[static_cast<std::size_t>(i) * channels + c];
            sum += v * v;
            peak = std::max(peak, std::fabs(v));
        }
        powers[c].average = decibels(std::sqrt(sum / frames));
        powers[c].peak = decibels(peak);
    }
    return powers;
}

void MeterReadings::set(std::vector<ChannelPower> powers) {
    std::lock_guard lock(mutex_);
    powers_ = std::move(powers);
}

void MeterReadings::clear() {
    std::lock_guard lock(mutex_);
    // Keeps the channel count and resets just the values.
    powers_.assign(powers_.size(), ChannelPower{});
}

float MeterReadings::average(int channel) const {
    std::lock_guard lock(mutex_);
    bool known = enabled_ && channel >= 0 && channel < static_cast<int>(powers_.size());
    return known ? powers_[channel].average : silencePower;
}

float MeterReadings::peak(int channel) const {
    std::lock_guard lock(mutex_);
    bool known = enabled_ && channel >= 0 && channel < static_cast<int>(powers_.size());
    return known ? powers_[channel].peak : silencePower;
}

}  // namespace media

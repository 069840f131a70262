/*
 * Computes test sound as a pure function of the frame number, so a stretch rendered twice, or in
 * blocks of different sizes, has the same samples. The mutex guards just the stored signal: render
 * takes a copy of it and hands that to generate, which touches no shared state. A change of signal
 * therefore applies from the next render call on.
 */
#include "platform/media/microphone.h"

#include <cmath>

#include "platform/media/audio_session.h"

namespace media {

SimulatedMicrophone& SimulatedMicrophone::shared() {
    // Never deleted, so threads still running at exit can go on using it.
    static SimulatedMicrophone* microphone = new SimulatedMicrophone();
    return *microphone;
}

void SimulatedMicrophone::setSignal(const TestSignal& signal) {
    std::lock_guard lock(mutex_);
    signal_ = signal;
}

TestSignal SimulatedMicrophone::signal() const {
    std::lock_guard lock(mutex_);
    return signal_;
}

std::vector<float> SimulatedMicrophone::render(std::int64_t first, int count, double rate, int channels) const {
    // Asked on every call, so a change of permission takes effect at the next block. Silence has
    // as many samples as sound would, with negative counts taken as zero.
    if (AudioSession::shared().recordPermission() == RecordPermission::denied)
        return std::vector<float>(static_cast<std::size_t>(std::max(0, count)) * std::max(0, channels), 0.0f);
    return generate(signal(), first, count, rate, channels);
}

namespace {
// A repeatable uniform number in [-1, 1) for a sample and channel.
double noiseAt(std::int64_t frame, int channel) {
    std::uint64_t z = static_cast<std::uint64_t>(frame) * 0x9E3779B97F4A7C15ull +
                      static_cast<std::uint64_t>(channel) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    // The top 53 bits divided by 2^52 lie in [0, 2); subtracting 1 centres them.
    return static_cast<double>(z >> 11) / 4503599627370496.0 - 1.0;  // 2^52
}
}  // namespace

std::vector<float> SimulatedMicrophone::generate(const TestSignal& s, std::int64_t first, int count, double rate,
                                                 int channels) {
    std::vector<float> out;
    if (count <= 0 || channels <= 0 || rate <= 0) return out;
    out.reserve(static_cast<std::size_t>(count) * channels);
    // Decibels to amplitude: -20 gives 0.1.
    double tone = s.toneLevel > -150 ? std::pow(10.0, s.toneLevel / 20) : 0;
    // Uniform noise in [-a, a] has an RMS of a / sqrt(3).
    double noise = s.noiseLevel > -150 ? std::pow(10.0, s.noiseLevel / 20) * std::sqrt(3.0) : 0;
    for (int i = 0; i < count; ++i) {
        std::int64_t n = first + i;
        // Only the fraction of a turn is kept, so sin gets a small argument even for large frame
        // numbers.
        double phase = std::fmod(static_cast<double>(n) * s.frequency / rate, 1.0);
        double t = tone * std::sin(2 * M_PI * phase);
        for (int c = 0; c < channels; ++c) out.push_back(static_cast<float>(t + noise * noiseAt(n, c)));
    }
    return out;
}

}  // namespace media

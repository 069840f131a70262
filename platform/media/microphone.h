// The simulated microphone: in place of hardware it hears a test signal, a
// tone plus noise at set levels. Sample n at a rate r is the sound at time
// n / r on the program's clock, so recordings made on the manual clock are
// exact and repeatable. While microphone access is denied it hears silence.
#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

namespace media {

struct TestSignal {
    double frequency = 440;   // Hz
    double toneLevel = -20;   // dBFS of the tone's peak; below -150 for none
    double noiseLevel = -60;  // dBFS of the noise's RMS; below -150 for none
};

class SimulatedMicrophone {
public:
    static SimulatedMicrophone& shared();

    void setSignal(const TestSignal& signal);
    TestSignal signal() const;

    // `count` frames from frame `first` on, `channels` interleaved.
    std::vector<float> render(std::int64_t first, int count, double rate, int channels) const;
    // The same for any signal, whatever the permission.
    static std::vector<float> generate(const TestSignal& signal, std::int64_t first, int count, double rate,
                                       int channels);

private:
    SimulatedMicrophone() = default;
    mutable std::mutex mutex_;
    TestSignal signal_;
};

}  // namespace media

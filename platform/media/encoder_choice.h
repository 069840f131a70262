// How a picture encoder is set for the work it does: its speed (which
// preset), the cores it may take, and the constant rate factor a quality
// maps to. The writer engine applies these; the benchmarks read them to hold
// an export against FFmpeg's own encode with the same settings.
#pragma once

namespace media {

enum class EncoderSpeed { realTime, balanced, best };

// The cores a picture encoder may take: every one for a live recording (it
// must keep up) and for a movie the user waits for; two for a write that
// runs beside live work.
enum class EncoderCores { two, every };

// The H.264 / HEVC encoder's preset and constant rate factor.
struct EncoderRate {
    const char* preset;
    int crf;
};

// The rate for a speed and a quality (0...1; higher is better).
EncoderRate encoderRate(EncoderSpeed speed, double quality);

}  // namespace media

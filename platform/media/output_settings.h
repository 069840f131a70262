// Output settings of writer inputs and exports: which codec, size and rate a
// track is encoded with, and the recommended settings for a container.
//
// Left out: HDR mastering metadata, pixel aspect ratios, clean apertures.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/media/file_type.h"

namespace media {

enum class VideoCodec {
    h264,
    hevc,
    hevcWithAlpha,  // offered by no encoder here; never among the available codecs
    proRes422Proxy,
    proRes422LT,
    proRes422,
    proRes422HQ,
    jpeg,  // motion JPEG
};

struct VideoSettings {
    static VideoSettings make(VideoCodec codec, int width, int height) {
        VideoSettings s;
        s.codec = codec;
        s.width = width;
        s.height = height;
        return s;
    }

    VideoCodec codec = VideoCodec::h264;
    int width = 0;
    int height = 0;
    std::optional<int> averageBitRate;       // bits per second (H.264, HEVC)
    std::optional<double> quality;           // 0...1: JPEG quality, or constant quality without a bit rate
    std::optional<int> maxKeyFrameInterval;  // frames between key frames
    std::optional<double> expectedFrameRate;
    // Colour tags (values of pix::attachment); empty keeps the source's.
    std::string colorPrimaries;
    std::string transferFunction;
    std::string yCbCrMatrix;

    friend bool operator==(const VideoSettings&, const VideoSettings&) = default;
};

enum class AudioFormat { aac, linearPCM };

inline constexpr int audioQualityMin = 0;
inline constexpr int audioQualityLow = 32;
inline constexpr int audioQualityMedium = 64;
inline constexpr int audioQualityHigh = 96;
inline constexpr int audioQualityMax = 127;

struct AudioSettings {
    AudioFormat format = AudioFormat::aac;
    double sampleRate = 44100;
    int channels = 1;
    int bitDepth = 16;           // linear PCM: 16, 24 or 32
    bool isFloat = false;        // linear PCM: 32-bit float samples
    std::optional<int> bitRate;  // AAC bits per second; by quality when absent
    int encoderQuality = audioQualityMedium;

    // The AAC bit rate in force: `bitRate`, else one from the quality.
    int effectiveBitRate() const;
    friend bool operator==(const AudioSettings&, const AudioSettings&) = default;
};

bool isProRes(VideoCodec codec);
// "H.264", "HEVC", "ProRes 422 HQ", "JPEG", ...
std::string codecName(VideoCodec codec);

// Whether a container can hold a codec.
bool canCarry(FileType type, VideoCodec codec);
bool canCarry(FileType type, AudioFormat format);
// The video codecs that can be written into `type`, in order of preference.
std::vector<VideoCodec> availableVideoCodecs(FileType type);

// Settings a writer should use for video of this size in this container, or
// none when the container cannot hold the codec.
std::optional<VideoSettings> recommendedVideoSettings(VideoCodec codec, int width, int height, FileType type,
                                                      double frameRate = 30);
// AAC for movie and MPEG-4 sound containers, 16-bit PCM for WAVE.
std::optional<AudioSettings> recommendedAudioSettings(FileType type, double sampleRate = 44100, int channels = 1);

}  // namespace media

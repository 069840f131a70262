/*
 * Decides which codecs a container can hold and fills in default settings for a track. The
 * canCarry overloads hold the container rules; availableVideoCodecs filters its preference list
 * through the video one, and recommendedVideoSettings refuses whatever it rejects. Bit rates are
 * derived from picture size and frame rate for video, and from a quality level per channel for
 * sound.
 */
#include "platform/media/output_settings.h"

#include <algorithm>
#include <cmath>

namespace media {

// An explicit rate is the total for all channels and is returned unchanged; zero or less counts as
// absent. Otherwise each quality constant is the lower bound of its step: quality 100 falls in the
// high step, so stereo gets 2 x 96000 = 192000.
int AudioSettings::effectiveBitRate() const {
    if (bitRate && *bitRate > 0) return *bitRate;
    int perChannel = encoderQuality >= audioQualityMax      ? 128000
                     : encoderQuality >= audioQualityHigh   ? 96000
                     : encoderQuality >= audioQualityMedium ? 64000
                     : encoderQuality >= audioQualityLow    ? 48000
                                                            : 32000;
    return perChannel * std::max(1, channels);
}

bool isProRes(VideoCodec codec) {
    return codec == VideoCodec::proRes422Proxy || codec == VideoCodec::proRes422LT || codec == VideoCodec::proRes422 ||
           codec == VideoCodec::proRes422HQ;
}

std::string codecName(VideoCodec codec) {
    switch (codec) {
    case VideoCodec::h264: return "H.264";
    case VideoCodec::hevc: return "HEVC";
    case VideoCodec::hevcWithAlpha: return "HEVC with alpha";
    case VideoCodec::proRes422Proxy: return "ProRes 422 Proxy";
    case VideoCodec::proRes422LT: return "ProRes 422 LT";
    case VideoCodec::proRes422: return "ProRes 422";
    case VideoCodec::proRes422HQ: return "ProRes 422 HQ";
    case VideoCodec::jpeg: return "JPEG";
    }
    return "?";
}

bool canCarry(FileType type, VideoCodec codec) {
    // Must come before the switch, where QuickTime accepts every codec that gets that far.
    if (codec == VideoCodec::hevcWithAlpha) return false;
    switch (type) {
    case FileType::quickTimeMovie: return true;
    case FileType::mpeg4:
    case FileType::m4v: return codec == VideoCodec::h264 || codec == VideoCodec::hevc || codec == VideoCodec::jpeg;
    case FileType::m4a:
    case FileType::wave: return false;
    }
    return false;
}

bool canCarry(FileType type, AudioFormat format) {
    switch (type) {
    case FileType::quickTimeMovie: return true;
    case FileType::mpeg4:
    case FileType::m4v:
    case FileType::m4a: return format == AudioFormat::aac;
    case FileType::wave: return format == AudioFormat::linearPCM;
    }
    return false;
}

std::vector<VideoCodec> availableVideoCodecs(FileType type) {
    std::vector<VideoCodec> codecs;
    // The order of this list is the order of preference in the result. Sound containers carry none
    // of these codecs and get an empty list.
    for (VideoCodec c : {VideoCodec::hevc, VideoCodec::h264, VideoCodec::jpeg, VideoCodec::proRes422HQ,
                         VideoCodec::proRes422, VideoCodec::proRes422LT, VideoCodec::proRes422Proxy})
        if (canCarry(type, c)) codecs.push_back(c);
    return codecs;
}

std::optional<VideoSettings> recommendedVideoSettings(VideoCodec codec, int width, int height, FileType type,
                                                      double frameRate) {
    if (width <= 0 || height <= 0 || !canCarry(type, codec)) return std::nullopt;
    VideoSettings s;
    s.codec = codec;
    s.width = width;
    s.height = height;
    // A zero or negative rate counts as 30, so the bit rate below is not computed from it.
    double fps = frameRate > 0 ? frameRate : 30;
    s.expectedFrameRate = fps;
    double pixelsPerSecond = double(width) * height * fps;
    if (codec == VideoCodec::h264 || codec == VideoCodec::hevc) {
        double bitsPerPixel = codec == VideoCodec::h264 ? 0.15 : 0.10;
        // 1920 x 1080 at 30 fps is 62208000 pixels per second: about 9.3 Mbit/s for H.264 and 6.2
        // for HEVC. The limits keep tiny pictures at 100 kbit/s or more, and huge ones within 200
        // Mbit/s, which also fits an int.
        s.averageBitRate = static_cast<int>(std::clamp(pixelsPerSecond * bitsPerPixel, 100e3, 200e6));
        // As many frames as one second holds, so 29.97 fps gives 30 and key frames come about once
        // a second.
        s.maxKeyFrameInterval = static_cast<int>(std::lround(fps));
    } else if (codec == VideoCodec::jpeg) {
        s.quality = 0.9;
    }
    return s;
}

std::optional<AudioSettings> recommendedAudioSettings(FileType type, double sampleRate, int channels) {
    if (sampleRate <= 0 || channels <= 0) return std::nullopt;
    AudioSettings s;
    s.sampleRate = sampleRate;
    s.channels = channels;
    if (type == FileType::wave) {
        s.format = AudioFormat::linearPCM;
        s.bitDepth = 16;
    } else {
        s.format = AudioFormat::aac;
        // No bit rate is set, so effectiveBitRate derives it from this quality: 96000 for each
        // channel.
        s.encoderQuality = audioQualityHigh;
    }
    return s;
}

}  // namespace media

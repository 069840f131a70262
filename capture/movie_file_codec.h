// The codec a movie-file recording asks its output for, from the frame rate,
// the camera mode and the codec settings.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/media/output_settings.h"

namespace quorin {

struct MovieCodecChoice {
    double frameRate = 30;
    std::int64_t modeTag = 5;  // 8 is slow motion
    std::int64_t codecId = 0;  // 0 H.264, 1 HEVC, 2 HEVC with alpha, others JPEG
    bool proRes = false;
    std::int64_t proResCodecId = 0;  // 0 422, 1 422 HQ, 2 422 LT, 3 422 Proxy
};

// None when the output keeps its own codec: ProRes off and no HEVC among
// `available`. High frame rates and slow motion always record HEVC.
std::optional<media::VideoCodec> movieFileCodec(const MovieCodecChoice& choice,
                                                const std::vector<media::VideoCodec>& available);

}  // namespace quorin

#include "platform/media/encoder_choice.h"

#include <algorithm>
#include <cmath>

namespace media {

EncoderRate encoderRate(EncoderSpeed speed, double quality) {
    // The best quality takes "medium": at the same rate factor "slow" gave
    // pictures no closer to their source (SSIM, PSNR) for two to three times
    // the encoder's work. A quality above this is a lower rate factor, not a
    // slower preset.
    const char* preset = speed == EncoderSpeed::realTime ? "ultrafast" : speed == EncoderSpeed::best ? "medium" : "fast";
    const int crf = static_cast<int>(std::lround(40 - 30 * std::clamp(quality, 0.0, 1.0)));
    return {preset, crf};
}

}  // namespace media

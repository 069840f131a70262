// What a level meter shows and where it reads it: a channel's level and peak
// (0 to 1) and the source of both channels' values, which the stereo
// recorder supplies.
#pragma once

namespace quorin {

struct ChannelLevels {
    float level = 0;
    float peakLevel = 0;
};

struct StereoChannelLevels {
    ChannelLevels left;
    ChannelLevels right;
};

class StereoLevelsProvider {
public:
    virtual ~StereoLevelsProvider() = default;
    virtual StereoChannelLevels levels() = 0;
};

}  // namespace quorin

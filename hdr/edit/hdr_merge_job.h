// One merge of the HDR editing screen as it is queued: the frames, their
// exposure times and the bridge's arguments, read from the settings at the
// moment the merge is asked for. The settings record is outside input (a
// settings file can hold anything), so the numbers are checked here before
// they become the bridge's 32-bit arguments.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "hdr/opencv_wrapper.h"
#include "platform/foundation/expected.h"
#include "platform/imageio/image.h"

namespace quorin {

struct HdrMergeJob {
    bool fusion = true;  // selectedHDRMethod 0
    std::vector<imageio::Image> frames;
    std::vector<double> exposureTimes;
    HdrMergeParameters parameters;
};

// Why a merge was refused; `reason` goes to the console.
struct HdrMergeRefusal {
    enum class Kind { singleFrameTraditional, badInput };
    Kind kind = Kind::badInput;
    std::string reason;
};

// The job for the current settings and `gamma` (hdrExposure1), or why it
// is refused: no frames, frames of unequal size, and for the traditional
// merge fewer than two times, fewer times than frames, a time that is not a
// positive number, samples or iterations outside 1 ... 2^31 - 1, a lambda
// or threshold that is not a finite number.
foundation::Expected<HdrMergeJob, HdrMergeRefusal> makeHdrMergeJob(const std::vector<imageio::Image>& frames,
                                                                  const std::vector<float>& times, float gamma);

}  // namespace quorin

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

// Why a merge was refused: the kind picks what the user is told (and
// whether the fusion, which needs no times and no calibration, is a way
// out); `reason` goes to the console.
struct HdrMergeRefusal {
    enum class Kind {
        singleFrameTraditional,  // one frame asked of the traditional merge
        frames,                  // no frames, an empty frame, unequal sizes
        exposureTimes,           // traditional: fewer times than frames, or one not a positive number
        calibration,             // traditional: the chosen calibration's settings cannot be used
    };
    Kind kind = Kind::frames;
    std::string reason;
};

// The job for the current settings and `gamma` (hdrExposure1), or why it
// is refused. The traditional merge reads the settings of its calibration
// only: Debevec's sample count (1 ... 2^31 - 1) and lambda (finite), or
// Robertson's iteration count (0 ... 2^31 - 1) and threshold (finite).
foundation::Expected<HdrMergeJob, HdrMergeRefusal> makeHdrMergeJob(const std::vector<imageio::Image>& frames,
                                                                  const std::vector<float>& times, float gamma);

}  // namespace quorin

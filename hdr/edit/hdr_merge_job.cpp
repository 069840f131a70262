/*
 * Turns frames, times and the current settings into a job that owns its own copies, or into a
 * refusal at the first check that fails. Fusion needs only usable frames; the traditional merge
 * also has its times and one calibration checked. The order of the checks decides which kind is
 * reported when several things are wrong. Frames and times are copied last, so a refused request
 * copies neither.
 */
#include "hdr/edit/hdr_merge_job.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include "app/core/main_settings.h"

namespace quorin {

namespace {

namespace S = MainSettings;

using Kind = HdrMergeRefusal::Kind;

foundation::Unexpected<HdrMergeRefusal> refuse(Kind kind, std::string reason) {
    return foundation::unexpected(HdrMergeRefusal{kind, std::move(reason)});
}

// Compares in 64 bits, before the cast to 32: 2147483647 passes and 2147483648 is refused, where
// an unchecked cast of 4294967297 would quietly give 1.
bool fitsCount(std::int64_t value, std::int64_t least) {
    return value >= least && value <= std::numeric_limits<std::int32_t>::max();
}

}  // namespace

foundation::Expected<HdrMergeJob, HdrMergeRefusal> makeHdrMergeJob(const std::vector<imageio::Image>& frames,
                                                                  const std::vector<float>& times, float gamma) {
    const auto& settings = S::defaultSettings;
    HdrMergeJob job;
    job.fusion = settings.selectedHDRMethod.get() == 0;
    // Counts times, not frames, and comes before the frame checks: a traditional request with no
    // frames and no times is refused as singleFrameTraditional, not as frames.
    if (!job.fusion && times.size() < 2)
        return refuse(Kind::singleFrameTraditional, "a single frame cannot be merged the traditional way");
    if (frames.empty()) return refuse(Kind::frames, "no frames");
    for (const auto& frame : frames) {
        if (frame.empty()) return refuse(Kind::frames, "an empty frame");
        if (frame.size().width != frames.front().size().width || frame.size().height != frames.front().size().height)
            return refuse(Kind::frames, "frames of unequal size");
    }
    auto& p = job.parameters;
    p.gamma = gamma;
    if (!job.fusion) {
        if (times.size() < frames.size()) return refuse(Kind::exposureTimes, "fewer exposure times than frames");
        // The finite test is needed beside the sign test: NaN <= 0 is false, so NaN would
        // otherwise pass as a positive time.
        for (float t : times)
            if (!std::isfinite(t) || t <= 0)
                return refuse(Kind::exposureTimes, "an exposure time that is not a positive number");
        p.align = settings.useImageAlingment.get();
        p.useDebevec = settings.useDebevec.get();
        p.randomSamples = settings.isDebevecRandom.get();
        // Each calibration reads its own two settings; the other's stay at
        // the bridge's defaults, whatever the record holds for them.
        if (p.useDebevec) {
            const std::int64_t samples = settings.debevecSamples.get();
            const float lambda = settings.debevecLambda.get();
            // Debevec picks its samples on a grid: it needs at least one.
            if (!fitsCount(samples, 1)) return refuse(Kind::calibration, "debevecSamples out of range");
            if (!std::isfinite(lambda)) return refuse(Kind::calibration, "debevecLambda is not a number");
            p.samples = static_cast<std::int32_t>(samples);
            p.lambda = lambda;
        } else {
            const std::int64_t iterations = settings.robertsonMax_iter.get();
            const float threshold = settings.robertsonThreshold.get();
            // No iteration leaves Robertson's first (linear) response.
            if (!fitsCount(iterations, 0)) return refuse(Kind::calibration, "robertsonMax_iter out of range");
            if (!std::isfinite(threshold)) return refuse(Kind::calibration, "robertsonThreshold is not a number");
            p.maxIterations = static_cast<std::int32_t>(iterations);
            p.threshold = threshold;
        }
    }
    job.frames = frames;
    // Widens the floats to the job's doubles. For a fusion they are copied without having been
    // checked.
    job.exposureTimes.assign(times.begin(), times.end());
    return job;
}

}  // namespace quorin

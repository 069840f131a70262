#include "hdr/edit/hdr_merge_job.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include "app/core/main_settings.h"

namespace quorin {

namespace {

namespace S = MainSettings;

foundation::Unexpected<HdrMergeRefusal> refuse(std::string reason) {
    return foundation::unexpected(HdrMergeRefusal{HdrMergeRefusal::Kind::badInput, std::move(reason)});
}

bool fitsCount(std::int64_t value) { return value >= 1 && value <= std::numeric_limits<std::int32_t>::max(); }

}  // namespace

foundation::Expected<HdrMergeJob, HdrMergeRefusal> makeHdrMergeJob(const std::vector<imageio::Image>& frames,
                                                                  const std::vector<float>& times, float gamma) {
    const auto& settings = S::defaultSettings;
    HdrMergeJob job;
    job.fusion = settings.selectedHDRMethod.get() == 0;
    if (!job.fusion && times.size() < 2)
        return foundation::unexpected(HdrMergeRefusal{HdrMergeRefusal::Kind::singleFrameTraditional,
                                                      "a single frame cannot be merged the traditional way"});
    if (frames.empty()) return refuse("no frames");
    for (const auto& frame : frames) {
        if (frame.empty()) return refuse("an empty frame");
        if (frame.size().width != frames.front().size().width || frame.size().height != frames.front().size().height)
            return refuse("frames of unequal size");
    }
    auto& p = job.parameters;
    p.gamma = gamma;
    if (!job.fusion) {
        if (times.size() < frames.size()) return refuse("fewer exposure times than frames");
        for (float t : times)
            if (!std::isfinite(t) || t <= 0) return refuse("an exposure time that is not a positive number");
        const std::int64_t samples = settings.debevecSamples.get();
        const std::int64_t iterations = settings.robertsonMax_iter.get();
        const float lambda = settings.debevecLambda.get();
        const float threshold = settings.robertsonThreshold.get();
        if (!fitsCount(samples)) return refuse("debevecSamples out of range");
        if (!fitsCount(iterations)) return refuse("robertsonMax_iter out of range");
        if (!std::isfinite(lambda)) return refuse("debevecLambda is not a number");
        if (!std::isfinite(threshold)) return refuse("robertsonThreshold is not a number");
        p.align = settings.useImageAlingment.get();
        p.useDebevec = settings.useDebevec.get();
        p.samples = static_cast<std::int32_t>(samples);
        p.lambda = lambda;
        p.randomSamples = settings.isDebevecRandom.get();
        p.maxIterations = static_cast<std::int32_t>(iterations);
        p.threshold = threshold;
    }
    job.frames = frames;
    job.exposureTimes.assign(times.begin(), times.end());
    return job;
}

}  // namespace quorin

// The HDR bridge to OpenCV's photo module. It merges an exposure bracket into
// one 8-bit image, by exposure fusion or by camera-response calibration and
// radiance merging, and keeps the floating-point result so that it can be
// tone-mapped again with other operators without merging anew.
//
// The kept results are process-wide: what one instance merges, another
// tone-maps. One lock guards them, so any thread may call; callers still run
// one merge at a time so that a tone map sees the merge it expects. Bad input
// and OpenCV's refusals give no image and one console line
// ("<operation> failed: <reason>"); nothing throws.
//
// Frames are worked on upright, at their size in points.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/imageio/image.h"

namespace quorin {

// The scalar arguments of both merges. Fusion uses only `gamma`.
struct HdrMergeParameters {
    float gamma = 0.0f;               // > 0: finish with the gamma tone map; otherwise no tone map
    bool align = false;               // median-threshold-bitmap alignment first
    bool useDebevec = true;           // Debevec calibration, else Robertson
    std::int32_t samples = 70;        // Debevec: at least 1
    float lambda = 10.0f;             // Debevec smoothness
    bool randomSamples = false;       // Debevec: random sample positions, else a grid
    std::int32_t maxIterations = 30;  // Robertson
    float threshold = 0.01f;          // Robertson
};

// Radiance values rounded to 16 bits, rows packed, red, green, blue.
struct RadianceData {
    int width = 0;
    int height = 0;
    std::vector<std::uint16_t> rgb;
};

class OpencvWrapper {
public:
    // Exposure fusion, one frame at a time: frame 0 alone, then each later
    // frame with the 8-bit rendering of the result so far. Keeps the fusion
    // result. Exposure times are not used.
    std::optional<imageio::Image> hdrFusion(const std::vector<imageio::Image>& frames,
                                            const std::vector<double>& exposureTimes,
                                            const HdrMergeParameters& parameters);

    // Alignment (optional), response calibration and Debevec merge, with one
    // exposure time in seconds per frame (extra times are ignored). Keeps the
    // radiance map.
    std::optional<imageio::Image> hdrTraditional(const std::vector<imageio::Image>& frames,
                                                 const std::vector<double>& exposureTimes,
                                                 const HdrMergeParameters& parameters);

    // Tone operators on the kept fusion result (useFusionResult true) or the
    // kept radiance map (false). The kept result is read, never changed.
    std::optional<imageio::Image> hdrApplyDrago(float gamma, float saturation, float bias, bool useFusionResult);
    std::optional<imageio::Image> hdrApplyReinHard(float gamma, float intensity, float lightAdaptation,
                                                   float colorAdaptation, bool useFusionResult);
    std::optional<imageio::Image> hdrApplyMantiuk(float gamma, float scale, float saturation, bool useFusionResult);
    std::optional<imageio::Image> hdrApplyToneMap(float gamma, bool useFusionResult);

    // Releases both kept results.
    void cleanMemory();

    // The application quits: this instance's merge or tone map running on
    // another thread stops at OpenCV's next allocation there (or its next
    // pass), with no image and a console line "<operation> stopped", and
    // every later one is refused the same way. Any thread.
    void stop() { stopped_->store(true); }
    bool isStopped() const { return stopped_->load(); }

    // Told on the calling thread as a merge or tone map of this instance
    // goes on (stage `done` of `total`): a fusion after each frame; the
    // traditional merge after alignment (skipped or not), calibration, the
    // merge and the finish; a tone map once. None: nothing is told.
    using StageReport = std::function<void(int done, int total)>;
    StageReport stageReport;

    // The radiance map of the stored bitmaps (not turned or scaled), Debevec
    // calibration with 70 grid samples and lambda 10, rounded to 16 bits
    // without scaling. Keeps nothing.
    std::optional<RadianceData> hdrData(const std::vector<imageio::Image>& frames,
                                        const std::vector<double>& exposureTimes);

    // Converts every frame as the fusion does and drops the matrices again:
    // merges and keeps nothing.
    void hdrFusionTest(const std::vector<imageio::Image>& frames, const std::vector<double>& exposureTimes,
                       const HdrMergeParameters& parameters);

    // Sees the frames of every fusion pass as the merger gets them (upright,
    // 3-channel, at the working size). An empty function removes it.
    using FusionMergeObserver = std::function<void(const std::vector<imageio::Image>& inputs)>;
    static void setFusionMergeObserverForTesting(FusionMergeObserver observer);

private:
    std::shared_ptr<std::atomic<bool>> stopped_ = std::make_shared<std::atomic<bool>>(false);
};

}  // namespace quorin

// The OpenCV steps of the HDR bridge, on matrices: one fusion pass, the
// radiance merge, the finish of a merge and the tone operators. This header
// includes OpenCV: only the bridge's .cpp files include it.
//
// Frames are 3-channel 8-bit matrices (red, green, blue); merge results are
// 3-channel 32-bit float. Every function may throw cv::Exception; the
// bridge catches it.
#pragma once

#include <functional>

#include <opencv2/core.hpp>
#include <opencv2/photo.hpp>

#include <vector>

#include "hdr/opencv_wrapper.h"

namespace quorin::hdrcv {

// The fusion merger every fusion pass of one merge uses: contrast and
// saturation weigh the frames, exposure does not.
cv::Ptr<cv::MergeMertens> makeFusionMerger();

// The float result as 8 bits: multiplied by `scale`, rounded and clamped.
cv::Mat rendered8(const cv::Mat& result, double scale);

// A float result and the scale that renders it as 8 bits (rendered8).
struct ScaledResult {
    cv::Mat result;
    double scale = 255.0;
};

// Aligns (optionally), calibrates the camera response and merges the frames
// into a relative radiance map. `times` holds one exposure time per frame;
// the gamma of the parameters is not used here.
// `stageDone` hears 1 after the alignment, 2 after the calibration and 3
// after the merge.
cv::Mat radianceMap(std::vector<cv::Mat> frames, const std::vector<float>& times,
                    const HdrMergeParameters& settings, const std::function<void(int)>& stageDone = {});

// What renders the 8-bit image of a merge: with gamma > 0 the gamma tone
// map times 3; otherwise the result times `untonedScale` (1 for a radiance
// map, 255 for a fusion result).
ScaledResult finishMerge(const cv::Mat& result, float gamma, double untonedScale);

// A tone operator applied to a kept result, to be rendered as 8 bits.
struct ToneOperation {
    enum class Kind { drago, reinhard, mantiuk, gamma } kind;
    float gamma = 1.0f;
    float a = 0, b = 0, c = 0;  // the operator's own parameters, in its order
};
ScaledResult toneMapped(const ToneOperation& operation, const cv::Mat& source);

}  // namespace quorin::hdrcv

/*
 * Carries frames through alignment, calibration and merging to a float radiance map, and turns
 * float results into displayable ones. The finishing and tone steps return a matrix with its scale
 * instead of 8-bit pixels, so the two must travel together until rendered8 multiplies them.
 */
#include "hdr/hdr_merge.h"

namespace quorin::hdrcv {

cv::Ptr<cv::MergeMertens> makeFusionMerger() { return cv::createMergeMertens(1.0f, 1.0f, 0.0f); }

cv::Mat rendered8(const cv::Mat& result, double scale) {
    cv::Mat out;
    result.convertTo(out, CV_8U, scale, 0);
    return out;
}

cv::Mat radianceMap(std::vector<cv::Mat> frames, const std::vector<float>& times,
                    const HdrMergeParameters& settings, const std::function<void(int)>& stageDone) {
    const auto done = [&](int stage) {
        if (stageDone) stageDone(stage);
    };
    // A header over the vector's own memory, not a copy: times must stay alive and unchanged until
    // the last process call below.
    cv::Mat timesMat(static_cast<int>(times.size()), 1, CV_32F, const_cast<float*>(times.data()));
    if (settings.align) cv::createAlignMTB(6, 4, true)->process(frames, frames);
    done(1);

    cv::Mat response;
    if (settings.useDebevec) {
        cv::createCalibrateDebevec(settings.samples, settings.lambda, settings.randomSamples)
            ->process(frames, response, timesMat);
    } else {
        cv::createCalibrateRobertson(settings.maxIterations, settings.threshold)->process(frames, response, timesMat);
    }
    done(2);
    cv::Mat radiance;
    // Merges with the response of either calibration; the useDebevec setting chooses only how that
    // response was found.
    cv::createMergeDebevec()->process(frames, radiance, timesMat, response);
    done(3);
    return radiance;
}

ScaledResult finishMerge(const cv::Mat& result, float gamma, double untonedScale) {
    if (gamma > 0) {
        cv::Mat mapped;
        cv::createTonemap(gamma)->process(result, mapped);
        // With the factor 3, a mapped value of 0.2 renders as 153, and anything above one third
        // clamps to 255.
        return {mapped, 3.0 * 255.0};
    }
    // No pixels are copied here: the returned matrix shares its data with the argument, so writing
    // to one changes the other.
    return {result, untonedScale};
}

ScaledResult toneMapped(const ToneOperation& op, const cv::Mat& source) {
    cv::Mat mapped;
    double scale = 255.0;
    // The meaning of a, b and c depends on the kind: saturation and bias for Drago; intensity,
    // light and colour adaptation for Reinhard; scale and saturation for Mantiuk. Plain gamma
    // ignores them.
    switch (op.kind) {
    case ToneOperation::Kind::drago:
        cv::createTonemapDrago(op.gamma, op.a, op.b)->process(source, mapped);
        break;
    case ToneOperation::Kind::reinhard:
        cv::createTonemapReinhard(op.gamma, op.a, op.b, op.c)->process(source, mapped);
        break;
    case ToneOperation::Kind::mantiuk:
        cv::createTonemapMantiuk(op.gamma, op.a, op.b)->process(source, mapped);
        break;
    case ToneOperation::Kind::gamma:
        cv::createTonemap(op.gamma)->process(source, mapped);
        scale = 3.0 * 255.0;
        break;
    }
    return {mapped, scale};
}

}  // namespace quorin::hdrcv

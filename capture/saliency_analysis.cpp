/*
 * Runs one Vision saliency request on a frame and copies its first result into the overlay's form,
 * turning a missing frame, a failed request and an empty result alike into none.
 */
#include "capture/saliency_analysis.h"

namespace quorin {

std::optional<vision::SaliencyImageObservation> runSaliency(SaliencyType type, vision::ImageRequestHandler& handler) {
    vision::AttentionBasedSaliencyImageRequest attention;
    vision::ObjectnessBasedSaliencyImageRequest objectness;
    // The cast gives both branches the common base type, which the conditional needs to yield one
    // reference.
    vision::SaliencyImageRequest& request =
        type == SaliencyType::objectnessBased ? static_cast<vision::SaliencyImageRequest&>(objectness) : attention;
    // A true value here is the error that perform hands back, so it means failure.
    if (handler.perform({&request})) return std::nullopt;
    if (request.results().empty()) return std::nullopt;
    return request.results().front();
}

std::optional<SaliencyObservation> analyzeSaliency(const pix::PixelBufferRef& frame) {
    if (!frame) return std::nullopt;
    vision::ImageRequestHandler handler(frame, 1);
    auto result = runSaliency(SaliencyType::attentionBased, handler);
    if (!result) return std::nullopt;
    SaliencyObservation observation;
    observation.heatMap = result->pixelBuffer();
    for (const auto& object : result->salientObjects())
        observation.salientObjects.push_back({object.boundingBox.x, object.boundingBox.y, object.boundingBox.width,
                                              object.boundingBox.height, object.confidence});
    return observation;
}

}  // namespace quorin

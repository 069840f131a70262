// The saliency analysis of the live frame path: one Vision request on a
// frame, and its result in the form the camera screen's overlay takes.
#pragma once

#include <optional>

#include "capture/quorin_camera_delegate.h"
#include "platform/vision/saliency.h"

namespace quorin {

enum class SaliencyType { attentionBased = 0, objectnessBased = 1 };

// Performs a fresh request of the type alone on the handler: its first
// result, or none when the request fails (the error is dropped).
std::optional<vision::SaliencyImageObservation> runSaliency(SaliencyType type, vision::ImageRequestHandler& handler);

// The attention-based saliency of an upright frame, as the overlay takes it.
std::optional<SaliencyObservation> analyzeSaliency(const pix::PixelBufferRef& frame);

}  // namespace quorin

// Vision: where the eye is drawn in a picture. Two requests: attention-based
// saliency (what a viewer looks at first) and objectness-based saliency (what
// stands out as objects), performed on a pixel buffer by a request handler.
// Each gives one observation: a 68 x 68 heat map (32-bit float, 0 to 1) and
// the salient objects' boxes, normalised with the origin at the bottom left
// of the upright picture. Computed with OpenCV's saliency module (spectral
// residual for attention, fine-grained for objectness).
//
// Left out: every other kind of request (faces, text, rectangles, tracking).
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/pix/pixel_buffer.h"

namespace vision {

struct NormalizedRect {
    double x = 0, y = 0, width = 0, height = 0;
};

struct RectangleObservation {
    NormalizedRect boundingBox;
    float confidence = 0;
};

class SaliencyImageObservation {
public:
    SaliencyImageObservation(pix::PixelBufferRef map, std::vector<RectangleObservation> objects, float confidence)
        : map_(std::move(map)), objects_(std::move(objects)), confidence_(confidence) {}
    const pix::PixelBufferRef& pixelBuffer() const { return map_; }
    const std::vector<RectangleObservation>& salientObjects() const { return objects_; }
    float confidence() const { return confidence_; }

private:
    pix::PixelBufferRef map_;
    std::vector<RectangleObservation> objects_;
    float confidence_;
};

struct VisionError {
    enum class Code { invalidImage, unsupportedFormat, internalError };
    Code code = Code::internalError;
    std::string message;
};

class Request {
public:
    virtual ~Request() = default;
};

class SaliencyImageRequest : public Request {
public:
    enum class Kind { attention, objectness };
    explicit SaliencyImageRequest(Kind kind) : kind_(kind) {}
    Kind kind() const { return kind_; }
    // Filled by a handler's perform; empty before or after a failure.
    const std::vector<SaliencyImageObservation>& results() const { return results_; }

private:
    friend class ImageRequestHandler;
    Kind kind_;
    std::vector<SaliencyImageObservation> results_;
};

class AttentionBasedSaliencyImageRequest : public SaliencyImageRequest {
public:
    AttentionBasedSaliencyImageRequest() : SaliencyImageRequest(Kind::attention) {}
};

class ObjectnessBasedSaliencyImageRequest : public SaliencyImageRequest {
public:
    ObjectnessBasedSaliencyImageRequest() : SaliencyImageRequest(Kind::objectness) {}
};

class ImageRequestHandler {
public:
    // BGRA, RGBA or bi-planar 4:2:0 buffers; the EXIF orientation (1 to 8)
    // says how the stored picture stands upright.
    explicit ImageRequestHandler(pix::PixelBufferRef buffer, int exifOrientation = 1);
    // Performs the requests one after another; the first failure stops.
    std::optional<VisionError> perform(const std::vector<Request*>& requests);

private:
    pix::PixelBufferRef buffer_;
    int orientation_;
};

inline constexpr int kSaliencyMapSize = 68;

}  // namespace vision

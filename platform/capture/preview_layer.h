// The preview layer: what the camera shows on screen. It is bound to a
// session and takes the session's first camera through a connection (with
// its own orientation and mirroring); it converts between points in the
// layer and device points of interest, which are in the sensor's landscape
// frame ((0, 0) top left, (1, 1) bottom right), through its video gravity.
//
// The layer keeps the latest frame's view and renders the picture only when
// asked (currentFrame), at the camera's preview size; drawing it is the view
// layer's business.
#pragma once

#include <functional>
#include <memory>
#include <mutex>

#include "platform/capture/capture_output.h"
#include "platform/foundation/field.h"

namespace capture {

enum class VideoGravity { resizeAspect, resizeAspectFill, resize };

class PreviewLayer {
public:
    PreviewLayer();
    ~PreviewLayer();
    PreviewLayer(const PreviewLayer&) = delete;
    PreviewLayer& operator=(const PreviewLayer&) = delete;

    // Binds the layer (null unbinds); the first form connects it to the
    // session's first camera, the second leaves the wiring to the caller.
    void setSession(Session* session);
    void setSessionWithNoConnection(Session* session);
    Session* session() const;
    ConnectionRef connection() const;

    VideoGravity videoGravity() const { return gravity_; }
    void setVideoGravity(VideoGravity gravity) { gravity_ = gravity; }
    Size bounds() const { return bounds_; }
    void setBounds(Size bounds) { bounds_ = bounds; }

    Point captureDevicePointOfInterestForPoint(Point layerPoint) const;
    Point pointForCaptureDevicePointOfInterest(Point devicePoint) const;
    // A rectangle in the sensor's normalised frame and the layer rectangle it shows.
    Rect layerRectForMetadataOutputRect(Rect normalized) const;
    Rect metadataOutputRectForLayerRect(Rect layerRect) const;

    // The latest frame (BGRA, in the connection's orientation); none before the first.
    pix::PixelBufferRef currentFrame();
    std::uint64_t framesShown() const;
    // Called on the session's frame queue after each new frame.
    void setFrameHandler(std::function<void()> handler);

private:
    friend class Session;
    void deliverFrame(FrameContext& context);
    void setConnection(ConnectionRef connection);
    // Layer geometry of the picture: scale and offset per axis, and the
    // picture's size in its orientation.
    struct Placement {
        double sx, sy, ox, oy;
        Dimensions picture;
        VideoOrientation orientation;
        bool mirrored;
    };
    Placement placement() const;

    mutable std::mutex mutex_;
    Session* session_ = nullptr;
    ConnectionRef connection_;
    foundation::Field<VideoGravity> gravity_{VideoGravity::resizeAspect};
    foundation::Field<Size> bounds_{Size{390, 844}};
    std::optional<CameraView> view_;
    Dimensions frameSize_;
    std::uint64_t frames_ = 0;
    pix::PixelBufferRef rendered_;
    std::uint64_t renderedFrame_ = 0;
    std::function<void()> handler_;
};

}  // namespace capture

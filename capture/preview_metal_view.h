// The preview of processed frames: the frame path hands it each finished
// buffer; drawing takes the latest one. Setters copy the value to the drawing
// state synchronously on the view's own "Preview View Sync Queue", so a
// draw never sees a half-changed state.
#pragma once

#include <memory>

#include "platform/dispatch/queue.h"
#include "platform/pix/pixel_buffer.h"

namespace quorin {

enum class PreviewRotation { rotate0Degrees = 0, rotate90Degrees = 1, rotate180Degrees = 2, rotate270Degrees = 3 };

// The quad a frame is drawn on: four vertices (x, y, z, w) in triangle-strip
// order and their texture coordinates (u, v). The frame is fitted whole into
// the view, centred, and letter-boxed along the other axis.
struct PreviewGeometry {
    float vertices[4][4];
    float textureCoordinates[4][2];
    float x = 1, y = 1;  // half extents of the image in view coordinates (-1 ... 1)
};
PreviewGeometry previewGeometry(int width, int height, double boundsWidth, double boundsHeight, bool mirroring,
                                PreviewRotation rotation);

class PreviewMetalView {
public:
    using Rotation = PreviewRotation;

    PreviewMetalView();
    virtual ~PreviewMetalView() = default;

    void setPixelBuffer(pix::PixelBufferRef buffer);
    pix::PixelBufferRef pixelBuffer() const;
    void setMirroring(bool mirroring);
    bool mirroring() const;
    void setRotation(Rotation rotation);
    Rotation rotation() const;

    // Drops the buffer (the capture-layer preview is shown instead).
    void clear();
    // Draws the latest buffer into `target` (BGRA, the view's pixels): black
    // around the fitted image. False when there is nothing to draw.
    bool draw(pix::PixelBuffer& target) const;
    dispatch::Queue& syncQueue() { return syncQueue_; }

private:
    mutable dispatch::Queue syncQueue_{"Preview View Sync Queue"};
    struct State {
        pix::PixelBufferRef pixelBuffer;
        bool mirroring = true;
        Rotation rotation = Rotation::rotate0Degrees;
    } state_;
};

}  // namespace quorin

// The preview of processed frames: the frame path hands it each finished
// buffer; drawing takes the latest one. Setters copy the value to the drawing
// state synchronously on the view's own "Preview View Sync Queue", so a
// draw never sees a half-changed state.
#pragma once

#include <memory>

#include "platform/dispatch/queue.h"
#include "platform/pix/pixel_buffer.h"

namespace quorin {

class PreviewMetalView {
public:
    enum class Rotation { rotate0Degrees = 0, rotate90Degrees = 1, rotate180Degrees = 2, rotate270Degrees = 3 };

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
    dispatch::Queue& syncQueue() { return syncQueue_; }

private:
    mutable dispatch::Queue syncQueue_{"Preview View Sync Queue"};
    struct State {
        pix::PixelBufferRef pixelBuffer;
        bool mirroring = false;
        Rotation rotation = Rotation::rotate0Degrees;
    } state_;
};

}  // namespace quorin

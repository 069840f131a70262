/*
 * Tells whether an output's video is mirrored, and turns frames by 180 degrees into pooled
 * buffers, leaving the source frame's pixels untouched.
 */
#include "multicam/half_turned_frame.h"

#include <cstring>

#include "platform/capture/capture_output.h"
#include "platform/pix/pixel_buffer_pool.h"

namespace quorin {

bool mirrorsVideo(const capture::Output& output) {
    const auto connection = output.connection(capture::MediaType::video);
    return connection && connection->isVideoMirrored();
}

HalfTurner::HalfTurner() = default;
HalfTurner::~HalfTurner() = default;

pix::PixelBufferRef HalfTurner::turned(const pix::PixelBufferRef& frame) {
    if (!frame || frame->format() != pix::PixelFormat::bgra32) return frame;
    const int width = frame->width(), height = frame->height();
    // The pool is remade only when the frame size changes.
    if (!pool_ || pool_->attributes().width != width || pool_->attributes().height != height)
        pool_ = pix::PixelBufferPool::create({width, height, pix::PixelFormat::bgra32});
    // Without a buffer the caller gets the frame unturned rather than none.
    auto turned = pool_ ? pool_->createPixelBuffer() : nullptr;
    if (!turned) return frame;
    turned->attachments() = frame->attachments();
    for (int y = 0; y < height; ++y) {
        // Starts at the last pixel of the opposite row and walks backwards: in a 4x2 frame, output
        // (0,0) comes from (3,1).
        const std::uint8_t* from = frame->row(height - 1 - y) + static_cast<std::size_t>(width - 1) * 4;
        std::uint8_t* to = turned->row(y);
        for (int x = 0; x < width; ++x, from -= 4, to += 4) std::memcpy(to, from, 4);
    }
    return turned;
}

}  // namespace quorin

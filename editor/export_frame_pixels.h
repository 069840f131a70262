// The pixels of an exported video frame on their way into and out of the
// editor's render: the decoded buffer itself read as a texture, and the
// rendered texture copied into a buffer of a pool, with no picture in between
// and no clearing of memory every byte of which is written anyway.
#pragma once

#include "platform/gpu/texture.h"
#include "platform/pix/pixel_buffer.h"
#include "platform/pix/pixel_buffer_pool.h"

namespace quorin {

// A texture of the frame: over a bgra32 or rgba32 frame's own memory, in its
// byte order (to be read only); other formats converted into rgba32, the same
// as makeTexture(imageFromPixelBuffer(frame)). None for a frame with no picture.
gpu::TextureRef exportFrameTexture(const pix::PixelBufferRef& frame);

// BGRA buffers of the rendered frames, from a pool of the last frame size:
// a buffer the encoder is done with is filled again for a later frame. Used
// from one queue at a time.
class ExportFrameBuffers {
public:
    // The texture's pixels (rgba32 or bgra32) in a BGRA buffer, the same as
    // makePixelBuffer(makeUIImage(texture)); none for another format.
    pix::PixelBufferRef bufferOf(const gpu::Texture& texture);

private:
    pix::PixelBufferPoolRef pool_;
};

}  // namespace quorin

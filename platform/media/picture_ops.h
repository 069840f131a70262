// Implementation detail: turning decoded BGRA pictures upright by a track's
// transform and fitting them into a maximum size.
#pragma once

#include "platform/media/geometry.h"
#include "platform/pix/pixel_buffer.h"
#include "platform/pix/pixel_buffer_pool.h"

namespace media {

// The picture as the transform shows it (quarter turns and mirrors); the
// picture itself for any other transform. With `pool` the turned picture
// comes from it (see bufferFromPool): a stream of turned pictures reuses the
// buffers given up instead of taking and clearing fresh memory for each.
pix::PixelBufferRef orientPicture(const pix::PixelBufferRef& bgra, const AffineTransform& transform,
                                  pix::PixelBufferPoolRef* pool = nullptr);
// Scaled down to fit `maximum` (either side 0: no limit on it), keeping its
// proportions; the picture itself when it fits.
pix::PixelBufferRef fitPicture(const pix::PixelBufferRef& bgra, Size maximum);
// The size that fits `size` into `maximum`, keeping proportions, even sides.
Size fittedSize(Size size, Size maximum);

}  // namespace media

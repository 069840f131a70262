// Implementation detail: turning decoded BGRA pictures upright by a track's
// transform and fitting them into a maximum size.
#pragma once

#include "platform/media/geometry.h"
#include "platform/pix/pixel_buffer.h"

namespace media {

// The picture as the transform shows it (quarter turns and mirrors); the
// picture itself for any other transform.
pix::PixelBufferRef orientPicture(const pix::PixelBufferRef& bgra, const AffineTransform& transform);
// Scaled down to fit `maximum` (either side 0: no limit on it), keeping its
// proportions; the picture itself when it fits.
pix::PixelBufferRef fitPicture(const pix::PixelBufferRef& bgra, Size maximum);
// The size that fits `size` into `maximum`, keeping proportions, even sides.
Size fittedSize(Size size, Size maximum);

}  // namespace media

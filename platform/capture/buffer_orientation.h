// Turning one-plane pixel buffers (frames, depth maps, mattes) by an EXIF
// orientation, and the orientation a connection gives its stills.
#pragma once

#include "platform/capture/capture_types.h"
#include "platform/pix/pixel_buffer.h"

namespace capture {

// A copy of the buffer as it looks once turned by the EXIF orientation (1
// to 8: how the stored picture must be turned to be seen upright); none for
// a two-plane format or an orientation out of range.
pix::PixelBufferRef orientedCopy(const pix::PixelBuffer& buffer, int exifOrientation);

// The EXIF orientation of a still taken in the sensor's orientation through
// a connection of this orientation: 1 for landscape right, 6 for portrait,
// 3 for landscape left, 8 for portrait upside down.
int exifOrientation(VideoOrientation orientation);
// The clockwise turn, in radians, that shows a sensor-oriented picture the
// way a connection of this orientation delivers it (movie display transforms).
double displayRotation(VideoOrientation orientation);

}  // namespace capture

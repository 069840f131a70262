// A window's frame turned half round for the mixed movie. Held sideways, a
// mirrored camera's portrait frames show the scene turned the opposite way to
// an unmirrored one's, so a window whose camera mirrors unlike the
// full-screen camera would stand upside down once the movie turns.
#pragma once

#include "platform/pix/pixel_buffer.h"

namespace quorin {

// A new BGRA frame of the same size, turned half round, with the frame's
// attachments; a frame of another format, or none, comes back as it is.
pix::PixelBufferRef halfTurnedFrame(const pix::PixelBufferRef& frame);

}  // namespace quorin

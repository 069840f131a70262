// A window's frame turned half round for the mixed movie. Held sideways, a
// mirrored camera's portrait frames show the scene turned the opposite way to
// an unmirrored one's, so a window whose camera mirrors unlike the
// full-screen camera would stand upside down once the movie turns.
#pragma once

#include <memory>

#include "platform/pix/pixel_buffer.h"

namespace capture {
class Output;
}
namespace pix {
class PixelBufferPool;
}

namespace quorin {

// Whether the output's video frames come mirrored (the front camera's).
bool mirrorsVideo(const capture::Output& output);

// Turns frames on one queue, taking its BGRA buffers from a pool of the
// frames' size: a recording turns every frame, so it allocates none after
// the first few.
class HalfTurner {
public:
    HalfTurner();
    ~HalfTurner();
    // The frame turned half round, with its attachments; a frame of another
    // format, or none, comes back as it is.
    pix::PixelBufferRef turned(const pix::PixelBufferRef& frame);

private:
    std::shared_ptr<pix::PixelBufferPool> pool_;
};

}  // namespace quorin

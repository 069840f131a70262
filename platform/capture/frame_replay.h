// Frames made before a run, played back in turn in place of the camera's
// rendering. A sensor's frames cost the phone no processor time, while the
// simulated camera renders each one on the processor; a benchmark that gives
// a session a replay measures the rest of the live path (outputs, delegates,
// looks, writers, all as live) on the very pictures it made beforehand.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/pix/pixel_buffer.h"

namespace capture {

class FrameReplay {
public:
    // The frames, played in this order over and over.
    explicit FrameReplay(std::vector<pix::PixelBufferRef> frames);

    // Copies the picture for frame `number` (the frames taken in turn) into
    // `out`, split over the render threads, as a sensor fills a buffer;
    // false, and `out` untouched, when no frame has out's size and format.
    bool fill(std::uint64_t number, pix::PixelBuffer& out) const;

    std::size_t size() const { return frames_.size(); }

private:
    std::vector<pix::PixelBufferRef> frames_;
};

}  // namespace capture

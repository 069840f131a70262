// Red and blue trading places in four-byte pixels (BGRA <-> RGBA), the
// conversion the video export runs on every frame into and out of the
// editor's render. Implementation detail of the image conversions.
#pragma once

#include <cstdint>

namespace imageio {

// `count` pixels from `source` to `target` (which may be the same memory).
void swapRedAndBlue(const std::uint8_t* source, std::uint8_t* target, int count);

}  // namespace imageio

#include "platform/imageio/channel_swap.h"

#include <bit>
#include <cstring>

#include "platform/pix/wide_vectors.h"

namespace imageio {

// Built at -O3 (see CMakeLists.txt): -O2 leaves this loop a pixel at a time,
// a quarter of the speed memory allows for a 1080p frame.
QUORIN_CLONED_LOOP void swapRedAndBlue(const std::uint8_t* source, std::uint8_t* target, int count) {
    static_assert(std::endian::native == std::endian::little, "bytes 0 and 2 are the low and third bytes");
    for (int i = 0; i < count; ++i) {
        std::uint32_t v;
        std::memcpy(&v, source + static_cast<std::size_t>(i) * 4, 4);
        v = (v & 0xFF00FF00u) | ((v >> 16) & 0xFFu) | ((v & 0xFFu) << 16);
        std::memcpy(target + static_cast<std::size_t>(i) * 4, &v, 4);
    }
}

}  // namespace imageio

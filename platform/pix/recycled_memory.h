// Cleared memory for pictures (images, textures), 64-byte aligned. Large
// blocks released lately are kept for the next request of the same size:
// editing a photo allocates and drops frames of one size again and again,
// and fresh pages cost a map, a fault per page and the kernel's clearing
// each time, several times the cost of clearing pages already in use.
#pragma once

#include <cstddef>
#include <cstdint>

namespace pix {

// `size` bytes, all zero; null when they cannot be had.
std::uint8_t* allocateClearedMemory(std::size_t size);
// Gives back memory from allocateClearedMemory, with the size asked for.
void releaseRecycledMemory(std::uint8_t* data, std::size_t size);

}  // namespace pix

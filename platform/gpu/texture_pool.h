// The memory of released textures, kept for the next texture of the same
// byte size. An editor renders a new output texture of one size at every
// step while the last one is still shown; taking the memory the one before
// left, as it is, spares the clearing of fresh memory, which costs more
// than a copy of the frame. A texture made on such memory clears it before
// anything reads it, or lets its first pass clear it band by band (see
// Texture::claimUncleared).
#pragma once

#include <cstddef>
#include <cstdint>

namespace gpu {

// Memory of `size` bytes a released texture left, its bytes as they were;
// null when none is kept (small sizes never are).
std::uint8_t* takeReleasedTextureMemory(std::size_t size);
// The memory of a texture that is gone, from pix::allocateClearedMemory:
// kept for the next texture of its size, or given back.
void releaseTextureMemory(std::uint8_t* data, std::size_t size);

}  // namespace gpu

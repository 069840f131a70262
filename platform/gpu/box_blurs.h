// Successive box blurs of a 4 x 8-bit image on the compute workers, in
// integer arithmetic: the Gaussian's three-box stand-in and the box blur
// on camera frames. Every box repeats its input's edge outward, as a box
// blur with clamped edges run one after another would.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace gpu {

// Blurs `source` into `destination` (both `width` x `height` pixels of 4
// channels, rows `sourceStride` and `destinationStride` bytes apart; they
// may be the same memory) by boxes of the odd `widths` along the rows and
// then of the odd `heights` along the columns. False, and the destination
// untouched, when the sums of the boxes would not fit the arithmetic (very
// wide boxes): the caller blurs another way.
bool boxBlurs8(const std::uint8_t* source, std::size_t sourceStride, std::uint8_t* destination,
               std::size_t destinationStride, int width, int height, const std::vector<int>& widths,
               const std::vector<int>& heights);

}  // namespace gpu

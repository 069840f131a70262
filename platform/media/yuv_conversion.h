// BGRA to 4:2:0: the pictures the encoders take and the camera's bi-planar
// frames. Each chroma sample is the mean of its 2 x 2 block (edge pixels
// repeat on an odd size); the arithmetic is fixed-point, so one row pair
// costs a few integer operations per pixel, and bands of row pairs run on
// the compute workers: a 3840 x 2160 picture is not one thread's 17 ms.
#pragma once

#include <cstddef>
#include <cstdint>

namespace media {

enum class YUVMatrix { bt601, bt709, bt2020 };

// Where the three components go: chroma planar (step 1, `cb` and `cr` on
// planes of their own) or interleaved (step 2, `cr` = `cb` + 1).
struct YUV420Planes {
    std::uint8_t* y = nullptr;
    std::ptrdiff_t yStride = 0;
    std::uint8_t* cb = nullptr;
    std::uint8_t* cr = nullptr;
    std::ptrdiff_t chromaStride = 0;
    int chromaStep = 1;
};

// Converts `width` x `height` BGRA pixels (video range: luma 16-235, chroma
// 16-240; full range: 0-255). Nothing happens for an empty size.
void convertBGRAToYUV420(const std::uint8_t* bgra, std::ptrdiff_t stride, int width, int height,
                         const YUV420Planes& out, YUVMatrix matrix, bool fullRange);

}  // namespace media

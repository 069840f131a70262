// Pixel formats by their four-character codes: of pixel buffers, of GPU
// textures (the one-plane formats: BGRA, RGBA, one float channel) and of
// texture bytes. One enumeration for every area.
#pragma once

#include <cstdint>
#include <string>

namespace pix {

constexpr std::uint32_t fourCC(char a, char b, char c, char d) {
    return (std::uint32_t(std::uint8_t(a)) << 24) | (std::uint32_t(std::uint8_t(b)) << 16) |
           (std::uint32_t(std::uint8_t(c)) << 8) | std::uint32_t(std::uint8_t(d));
}

enum class PixelFormat : std::uint32_t {
    invalid = 0,                                    // no format (a texture not yet made)
    bgra32 = fourCC('B', 'G', 'R', 'A'),            // 8-bit B, G, R, A
    argb32 = 0x00000020,                            // 8-bit A, R, G, B
    rgba32 = fourCC('R', 'G', 'B', 'A'),            // 8-bit R, G, B, A
    oneComponent8 = fourCC('L', '0', '0', '8'),     // 8-bit grey (mattes)
    oneComponentFloat16 = fourCC('L', '0', '0', 'h'),  // 16-bit float grey (half-float textures)
    oneComponentFloat32 = fourCC('L', '0', '0', 'f'),  // 32-bit float grey (saliency maps)
    yuv420Video = fourCC('4', '2', '0', 'v'),       // bi-planar 4:2:0, video range
    yuv420Full = fourCC('4', '2', '0', 'f'),        // bi-planar 4:2:0, full range
    yuv420TenBit = fourCC('x', '4', '2', '0'),      // bi-planar 4:2:0, 10 bits in 16
    yuv422TenBit = fourCC('x', '4', '2', '2'),      // bi-planar 4:2:2, 10 bits in 16
    depthFloat16 = fourCC('h', 'd', 'e', 'p'),
    depthFloat32 = fourCC('f', 'd', 'e', 'p'),
    disparityFloat16 = fourCC('h', 'd', 'i', 's'),
    disparityFloat32 = fourCC('f', 'd', 'i', 's'),
    bayerRGGB14 = fourCC('r', 'g', 'g', '4'),       // sensor mosaic, RGGB, 14 bits in 16
    linearRGBA16 = fourCC('l', '6', '4', 'r'),      // demosaiced linear R, G, B, A, 16 bits each
};

struct PlaneLayout {
    int widthDivisor = 1;   // plane width = ceil(width / divisor)
    int heightDivisor = 1;
    int bytesPerPixel = 4;  // per element of the plane
};

// Number of planes (1 or 2) and the layout of each.
int planeCount(PixelFormat format);
PlaneLayout planeLayout(PixelFormat format, int plane);
bool isYUV(PixelFormat format);
bool isDepth(PixelFormat format);
// Sensor data: a Bayer mosaic or demosaiced linear RGB.
bool isRaw(PixelFormat format);

// "BGRA", "420f", ... (32-bit ARGB prints as its number, 32).
std::string formatName(PixelFormat format);

}  // namespace pix

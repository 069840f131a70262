/*
 * Classifies pixel formats and gives the plane geometry from which buffer sizes can be worked out.
 * planeCount rests on isYUV, and planeLayout has its own switch, so a new two-plane format must be
 * added to both.
 */
#include "platform/pix/pixel_format.h"

namespace pix {

int planeCount(PixelFormat format) { return isYUV(format) ? 2 : 1; }

bool isYUV(PixelFormat f) {
    return f == PixelFormat::yuv420Video || f == PixelFormat::yuv420Full || f == PixelFormat::yuv420TenBit ||
           f == PixelFormat::yuv422TenBit;
}

bool isDepth(PixelFormat f) {
    return f == PixelFormat::depthFloat16 || f == PixelFormat::depthFloat32 || f == PixelFormat::disparityFloat16 ||
           f == PixelFormat::disparityFloat32;
}

bool isRaw(PixelFormat f) { return f == PixelFormat::bayerRGGB14 || f == PixelFormat::linearRGBA16; }

PlaneLayout planeLayout(PixelFormat format, int plane) {
    switch (format) {
    case PixelFormat::bgra32:
    case PixelFormat::argb32:
    case PixelFormat::rgba32:
    case PixelFormat::depthFloat32:
    case PixelFormat::disparityFloat32:
    case PixelFormat::oneComponentFloat32: return {1, 1, 4};
    case PixelFormat::bayerRGGB14: return {1, 1, 2};
    case PixelFormat::linearRGBA16: return {1, 1, 8};
    case PixelFormat::depthFloat16:
    case PixelFormat::disparityFloat16:
    case PixelFormat::oneComponentFloat16: return {1, 1, 2};
    case PixelFormat::oneComponent8: return {1, 1, 1};
    case PixelFormat::yuv420Video:
    // The second plane holds one two-byte chroma pair for each 2x2 block of pixels. At 1920x1080
    // that is 1920x1080x1 = 2,073,600 bytes of luma and 960x540x2 = 1,036,800 of chroma.
    case PixelFormat::yuv420Full: return plane == 0 ? PlaneLayout{1, 1, 1} : PlaneLayout{2, 2, 2};
    case PixelFormat::yuv420TenBit: return plane == 0 ? PlaneLayout{1, 1, 2} : PlaneLayout{2, 2, 4};
    case PixelFormat::yuv422TenBit: return plane == 0 ? PlaneLayout{1, 1, 2} : PlaneLayout{2, 1, 4};
    case PixelFormat::invalid: break;
    }
    // The default layout is not zero: it reads as one undivided plane of 4 bytes per pixel.
    return {};
}

std::string formatName(PixelFormat format) {
    auto code = static_cast<std::uint32_t>(format);
    // This code is the plain number 32, so the loop below would give three zero bytes and a space.
    if (format == PixelFormat::argb32) return "32";
    if (format == PixelFormat::invalid) return "invalid";
    std::string name(4, ' ');
    for (int i = 0; i < 4; ++i) name[i] = static_cast<char>((code >> (24 - 8 * i)) & 0xFF);
    return name;
}

}  // namespace pix

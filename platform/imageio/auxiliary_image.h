// Auxiliary images that travel inside a photo's file: a depth or disparity
// map and the portrait and segmentation mattes. HEIF files carry them.
#pragma once

#include <optional>
#include <string>

#include "platform/pix/pixel_buffer.h"

namespace imageio {

enum class AuxiliaryType {
    depth,      // distances in metres
    disparity,  // 1 / metres
    portraitEffectsMatte,
    skinMatte,
    hairMatte,
    teethMatte,
    glassesMatte,
};

// Depth and disparity maps are 16- or 32-bit float buffers (hdep, fdep,
// hdis, fdis); mattes are 8-bit grey (L008). A depth map keeps its range
// and about ten bits of precision within it through a file.
struct AuxiliaryImage {
    AuxiliaryType type = AuxiliaryType::disparity;
    pix::PixelBufferRef buffer;
};

const char* auxiliaryTypeName(AuxiliaryType type);  // "disparity", "skinMatte", ...
std::optional<AuxiliaryType> auxiliaryTypeNamed(const std::string& name);
bool isDepthType(AuxiliaryType type);

// The lowest and highest finite value of a depth or disparity buffer; none
// for another format or a map without finite values.
std::optional<std::pair<float, float>> depthRange(const pix::PixelBuffer& buffer);

// Half-precision floats as depth maps store them.
float halfToFloat(std::uint16_t half);
std::uint16_t floatToHalf(float value);

}  // namespace imageio

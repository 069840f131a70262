// RAW captures: sensor data written as DNG (with libtiff) and read back
// through LibRaw.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/data.h"
#include "platform/foundation/plist.h"

namespace imageio {

// The colour of the top-left 2 x 2 cell of a Bayer mosaic, row by row.
enum class CFAPattern { rggb, bggr, grbg, gbrg };
const char* cfaPatternName(CFAPattern pattern);  // "RGGB", ...

struct RawImage {
    int width = 0;
    int height = 0;
    // 1: a Bayer mosaic (colour filter array); 3: linear RGB already
    // demosaiced (the "linear raw" kind of DNG).
    int samplesPerPixel = 1;
    std::vector<std::uint16_t> samples;  // row-major, samplesPerPixel a pixel
    CFAPattern cfaPattern = CFAPattern::rggb;
    std::uint16_t blackLevel = 0;
    std::uint16_t whiteLevel = 65535;
    // XYZ (D65) to camera colour; the default makes the camera's colour linear sRGB.
    std::array<double, 9> colorMatrix = {3.2406, -1.5372, -0.4986, -0.9689, 1.8758, 0.0415, 0.0557, -0.2040, 1.0570};
    // The white balance at capture, as camera-space neutral.
    std::array<double, 3> asShotNeutral = {1, 1, 1};
};

// A DNG file of the raw data with the properties' EXIF, TIFF and GPS tags
// (camera make and model from {TIFF}, defaulting to this program's own).
// None when the image's sizes and samples do not agree.
std::optional<foundation::Data> encodeDNG(const RawImage& raw, const foundation::PlistDict& properties);

// What a raw reader sees in a file.
struct RawInfo {
    int width = 0;   // raw pixels
    int height = 0;
    std::string cfaPattern;  // "RGGB", ...; empty for linear raw
    std::string make;
    std::string model;
    double isoSpeed = 0;
    double exposureTime = 0;  // seconds
    int colors = 0;
};
std::optional<RawInfo> readRawInfo(const foundation::Data& data);

}  // namespace imageio

// A synthetic scene for the HDR tests: a 4 x 3 grid of tinted, textured
// patches whose radiance rises from patch to patch, photographed at a few
// exposure times through a camera response curve with a toe and a clipping
// point, 8 bits per channel.
#pragma once

#include <vector>

#include "hdr/opencv_wrapper.h"
#include "platform/imageio/image.h"

namespace hdrtest {

constexpr int sceneWidth = 160;
constexpr int sceneHeight = 120;
constexpr int patchCount = 12;

// Mean radiance of one channel over the inside of patch k (0 darkest, 11
// brightest), in the units a Debevec calibration recovers for this camera.
double patchRadiance(int k, int channel = 0);

// The scene's radiance of one channel at pixel (x, y) (clamped to the
// scene), in the units of patchRadiance.
double sceneRadiance(int x, int y, int channel = 0);

// One frame of the scene at exposure time t (seconds), RGBA. A shift moves
// the camera: the scene appears moved by (-dx, -dy) pixels.
imageio::Image exposure(double t, int dx = 0, int dy = 0);
std::vector<imageio::Image> bracket(const std::vector<double>& times);
// The bracket at a quarter of the size, for tests that need some merge
// result but not its quality.
std::vector<imageio::Image> smallBracket(const std::vector<double>& times);

// The inside of patch k, away from its edges.
struct PatchArea {
    int x, y, side;
};
PatchArea patchArea(int k);

struct PatchStats {
    double mean = 0;
    double deviation = 0;
};
// Statistics of one channel (0 red, 1 green, 2 blue) over the inside of
// patch k; the texture shows as the deviation.
PatchStats patch(const imageio::Image& image, int k, int channel = 0);
PatchStats patch(const quorin::RadianceData& data, int k, int channel = 0);

}  // namespace hdrtest

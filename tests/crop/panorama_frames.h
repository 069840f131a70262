// Synthetic panorama frames: a wide scene full of corners (a colour gradient
// under a few thousand rectangles of pseudo-random size and colour) and
// three views of it that overlap by half, as a sweep of the camera would
// take them. The stitching tests and the finishing screen's tests share them.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/imageio/image.h"

namespace croptest {

inline constexpr int sceneWidth = 480, sceneHeight = 200, viewWidth = 240, viewStep = 120;

// The scene's pixels, RGBA, rows packed.
const std::vector<std::uint8_t>& texturedScene();

// View i (0, 1, 2) of the scene, stored upright or turned a quarter to the
// left with orientation right, so that both show the same picture.
imageio::Image panoramaView(int i, imageio::Orientation orientation = imageio::Orientation::up);

// The three overlapping upright views.
std::vector<imageio::Image> threePanoramaViews();

}  // namespace croptest

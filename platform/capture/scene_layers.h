// The scene's textures, made once per lens: every surface painted at the
// lens's resolution into a layer, each layer with a pyramid of ever blurrier
// half-size levels that the renderer blends between for defocus. The wall is
// opaque and kept as 8-bit sRGB; the objects are premultiplied linear RGBA
// in 16 bits over their own boxes; the figure also keeps its part masks.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/capture/scene.h"

namespace capture::layers {

struct Level {
    int width = 0, height = 0;
    double left = 0, top = 0;  // world position of the level's top-left corner
    double texel = 0;          // world units per texel
    std::vector<std::uint8_t> srgb;    // wall: R, G, B, unused
    std::vector<std::uint16_t> rgba;   // objects: premultiplied R, G, B, A
};

enum LayerIndex { wall = 0, ball = 1, figure = 2, block = 3, layerCount = 4 };

struct Layer {
    bool present = false;
    double depth = 0;
    std::vector<Level> levels;
    // Figure only: silhouette, hair, skin, teeth, glasses per level-0 texel.
    std::vector<std::uint8_t> masks;
};

struct LensCache {
    Lens lens = Lens::wide;
    double texel = 0;  // world units per level-0 texel
    std::array<Layer, layerCount> layers;
};

// Built on first use, then shared; safe from any thread. A turned cache
// (for views with a heading) paints the wall and places the objects as far
// to either side as a turn of scene::kMaxHeading reaches; it is built only
// when a turned view needs it.
const LensCache& cache(Lens lens, bool turned = false);

// Level-0 texels across a lens's field.
inline constexpr int kTexelsAcrossField = 2048;

}  // namespace capture::layers

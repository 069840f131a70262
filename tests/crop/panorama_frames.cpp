/*
 * Builds synthetic overlapping views for panorama tests. One opaque RGBA scene is generated on
 * first use and shared by later calls; each view copies a full-height window from it, shifted by
 * viewStep per index. Views therefore agree exactly wherever their windows overlap, and a view can
 * be stored rotated while still displaying upright.
 */
#include "tests/crop/panorama_frames.h"

#include <algorithm>

namespace croptest {

const std::vector<std::uint8_t>& texturedScene() {
    static const std::vector<std::uint8_t> scene = [] {
        std::vector<std::uint8_t> pixels(std::size_t(sceneWidth) * sceneHeight * 4);
        for (int y = 0; y < sceneHeight; ++y)
            for (int x = 0; x < sceneWidth; ++x) {
                std::uint8_t* p = &pixels[(std::size_t(y) * sceneWidth + x) * 4];
                p[0] = std::uint8_t(x * 255 / sceneWidth);
                p[1] = std::uint8_t(y * 255 / sceneHeight);
                p[2] = 128;
                p[3] = 255;
            }
        // The fixed seed makes the scene identical on every run.
        std::uint32_t state = 12345;
        auto next = [&] {
            state = state * 1664525u + 1013904223u;
            // The low bits of a power-of-two modulus generator repeat quickly, so they are
            // dropped.
            return state >> 8;
        };
        for (int i = 0; i < sceneWidth * sceneHeight / 150; ++i) {
            const int x0 = next() % sceneWidth, y0 = next() % sceneHeight;
            // Sides run from 3 to 22 pixels; the loops below clip rectangles at the right and
            // bottom edges.
            const int w = 3 + next() % 20, h = 3 + next() % 20;
            const std::uint8_t colour[3] = {std::uint8_t(next()), std::uint8_t(next()), std::uint8_t(next())};
            for (int y = y0; y < std::min(sceneHeight, y0 + h); ++y)
                for (int x = x0; x < std::min(sceneWidth, x0 + w); ++x)
                    std::copy_n(colour, 3, &pixels[(std::size_t(y) * sceneWidth + x) * 4]);
        }
        return pixels;
    }();
    return scene;
}

// Requires i >= 0 and i * viewStep + viewWidth <= sceneWidth, as the window is not clipped.
imageio::Image panoramaView(int i, imageio::Orientation orientation) {
    const auto& scene = texturedScene();
    const bool turned = orientation == imageio::Orientation::right;
    const int width = turned ? sceneHeight : viewWidth, height = turned ? viewWidth : sceneHeight;
    std::vector<std::uint8_t> stored(std::size_t(viewWidth) * sceneHeight * 4);
    for (int y = 0; y < sceneHeight; ++y)
        for (int x = 0; x < viewWidth; ++x) {
            // Turning right (clockwise) shows stored (sx, sy) at (H - 1 - sy, sx).
            const int sx = turned ? y : x, sy = turned ? viewWidth - 1 - x : y;
            std::copy_n(&scene[(std::size_t(y) * sceneWidth + i * viewStep + x) * 4], 4,
                        &stored[(std::size_t(sy) * width + sx) * 4]);
        }
    return *imageio::Image::fromPixels(width, height, imageio::PixelLayout::rgbaStraight, stored.data(),
                                       std::size_t(width) * 4, 1, orientation);
}

std::vector<imageio::Image> threePanoramaViews() { return {panoramaView(0), panoramaView(1), panoramaView(2)}; }

}  // namespace croptest

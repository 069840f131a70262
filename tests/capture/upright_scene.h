// Whether a captured picture stands upright: the four ways a phone is held,
// the scene the simulated camera sees rendered upright in a hold, and a
// likeness of two pictures cell by cell, so a picture is checked by what it
// shows (the scene, not turned and not upside down) rather than by its tags.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

#include "app/core/device_hold.h"
#include "platform/capture/scene_renderer.h"
#include "platform/imageio/image.h"
#include "platform/motion/motion_manager.h"
#include "platform/pix/pixel_buffer.h"

namespace uprighttest {

// Luminance at (u, v), each 0...1 across the picture as shown.
using Sampler = std::function<double(double u, double v)>;

// The stored pixels of `picture` (draw it upright first to sample it as shown).
inline Sampler sampler(const imageio::Image& picture) {
    return [&picture](double u, double v) {
        const auto c = picture.colorAt(std::min(int(u * picture.pixelWidth()), picture.pixelWidth() - 1),
                                       std::min(int(v * picture.pixelHeight()), picture.pixelHeight() - 1));
        return 0.3 * c.red + 0.59 * c.green + 0.11 * c.blue;
    };
}

inline Sampler sampler(const pix::PixelBuffer& bgra) {
    return [&bgra](double u, double v) {
        const auto* p = bgra.row(std::min(int(v * bgra.height()), bgra.height() - 1)) +
                        4 * std::min(int(u * bgra.width()), bgra.width() - 1);
        return (0.11 * p[0] + 0.59 * p[1] + 0.3 * p[2]) / 255;
    };
}

// How alike two pictures are, cell by cell of a 32 x 24 grid: 1 the same
// picture, about 0 unrelated ones.
inline double likeness(const Sampler& a, const Sampler& b) {
    constexpr int columns = 32, rows = 24, within = 3;
    std::vector<double> x, y;
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < columns; ++column) {
            double sa = 0, sb = 0;
            for (int i = 0; i < within; ++i)
                for (int j = 0; j < within; ++j) {
                    const double u = (column + (i + 0.5) / within) / columns, v = (row + (j + 0.5) / within) / rows;
                    sa += a(u, v);
                    sb += b(u, v);
                }
            x.push_back(sa);
            y.push_back(sb);
        }
    auto mean = [](const std::vector<double>& s) {
        double sum = 0;
        for (double value : s) sum += value;
        return sum / s.size();
    };
    const double mx = mean(x), my = mean(y);
    double sxy = 0, sxx = 0, syy = 0;
    for (std::size_t i = 0; i < x.size(); ++i) {
        sxy += (x[i] - mx) * (y[i] - my);
        sxx += (x[i] - mx) * (x[i] - mx);
        syy += (y[i] - my) * (y[i] - my);
    }
    return sxx > 0 && syy > 0 ? sxy / std::sqrt(sxx * syy) : 0;
}

struct Hold {
    const char* name;
    motion::Acceleration gravity;
    std::int64_t deviceOrientationMode;  // as the camera screen keeps it for this hold
    capture::VideoOrientation upright;   // the orientation of a picture that stands upright in this hold
    bool landscape;
};

inline const Hold kHolds[] = {
    {"portrait", {0, -1, 0}, quorin::device_hold::portrait, capture::VideoOrientation::portrait, false},
    {"upside down", {0, 1, 0}, quorin::device_hold::upsideDown, capture::VideoOrientation::portraitUpsideDown, false},
    {"top to the left", {-1, 0, 0}, quorin::device_hold::landscapeTopLeft, capture::VideoOrientation::landscapeRight,
     true},
    {"top to the right", {1, 0, 0}, quorin::device_hold::landscapeTopRight, capture::VideoOrientation::landscapeLeft,
     true},
};

// The scene as a camera of `view` sees it, rendered upright in the hold
// whose upright orientation is `upright`, `width` x `height`, without noise;
// mirrored as the front camera's frames are when `mirrored`.
inline pix::PixelBufferRef sceneUpright(capture::CameraView view, capture::VideoOrientation upright, int width,
                                        int height, bool mirrored = false) {
    view.orientation = view.held = upright;
    view.mirrored = mirrored;
    view.noise = false;
    auto frame = pix::PixelBuffer::create(width, height, pix::PixelFormat::bgra32);
    capture::renderFrame(view, *frame);
    return frame;
}

// The shown picture against the scene (cropped at its centre to the
// picture's shape), as shown and turned half round.
inline void expectUpright(const Sampler& shown, double shownAspect, const pix::PixelBuffer& scene) {
    const double sceneAspect = double(scene.width()) / scene.height();
    const double across = std::min(1.0, shownAspect / sceneAspect), down = std::min(1.0, sceneAspect / shownAspect);
    const Sampler full = sampler(scene);
    const Sampler expected = [&](double u, double v) { return full(0.5 + (u - 0.5) * across, 0.5 + (v - 0.5) * down); };
    const Sampler turned = [&](double u, double v) { return shown(1 - u, 1 - v); };
    const double upright = likeness(shown, expected), halfRound = likeness(turned, expected);
    EXPECT_GT(upright, 0.6) << "the scene as the camera saw it";
    EXPECT_GT(upright, halfRound + 0.3) << "not upside down";
}

}  // namespace uprighttest

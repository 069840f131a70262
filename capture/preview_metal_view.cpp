#include "capture/preview_metal_view.h"

#include <algorithm>
#include <cstring>

namespace quorin {

PreviewMetalView::PreviewMetalView() = default;

void PreviewMetalView::setPixelBuffer(pix::PixelBufferRef buffer) {
    syncQueue_.sync([&] { state_.pixelBuffer = std::move(buffer); });
}

pix::PixelBufferRef PreviewMetalView::pixelBuffer() const {
    pix::PixelBufferRef out;
    syncQueue_.sync([&] { out = state_.pixelBuffer; });
    return out;
}

void PreviewMetalView::setMirroring(bool mirroring) {
    syncQueue_.sync([&] { state_.mirroring = mirroring; });
}

bool PreviewMetalView::mirroring() const {
    bool out = false;
    syncQueue_.sync([&] { out = state_.mirroring; });
    return out;
}

void PreviewMetalView::setRotation(Rotation rotation) {
    syncQueue_.sync([&] { state_.rotation = rotation; });
}

PreviewMetalView::Rotation PreviewMetalView::rotation() const {
    Rotation out{};
    syncQueue_.sync([&] { out = state_.rotation; });
    return out;
}

void PreviewMetalView::clear() { setPixelBuffer(nullptr); }

}  // namespace quorin

namespace quorin {

PreviewGeometry previewGeometry(int width, int height, double boundsWidth, double boundsHeight, bool mirroring,
                                PreviewRotation rotation) {
    PreviewGeometry g{};
    float x = 1, y = 1;
    if (width >= 1 && height >= 1) {
        const bool quarter = rotation == PreviewRotation::rotate90Degrees || rotation == PreviewRotation::rotate270Degrees;
        const double sx = boundsWidth / (quarter ? height : width);
        const double sy = boundsHeight / (quarter ? width : height);
        if (sx < sy) {
            y = static_cast<float>(sx / sy);
        } else {
            x = static_cast<float>(sy / sx);
        }
    }
    g.x = x;
    g.y = y;
    const float m = mirroring ? -x : x;
    const float positions[4][2] = {{-m, -y}, {m, -y}, {-m, y}, {m, y}};
    for (int i = 0; i < 4; ++i) {
        g.vertices[i][0] = positions[i][0];
        g.vertices[i][1] = positions[i][1];
        g.vertices[i][2] = 0;
        g.vertices[i][3] = 1;
    }
    static const float coordinates[4][4][2] = {
        {{0, 1}, {1, 1}, {0, 0}, {1, 0}},
        {{1, 1}, {1, 0}, {0, 1}, {0, 0}},
        {{1, 0}, {0, 0}, {1, 1}, {0, 1}},
        {{0, 0}, {0, 1}, {1, 0}, {1, 1}},
    };
    const auto& uv = coordinates[static_cast<int>(rotation)];
    for (int i = 0; i < 4; ++i) {
        g.textureCoordinates[i][0] = uv[i][0];
        g.textureCoordinates[i][1] = uv[i][1];
    }
    return g;
}

bool PreviewMetalView::draw(pix::PixelBuffer& target) const {
    State snapshot;
    syncQueue_.sync([&] { snapshot = state_; });
    const auto& frame = snapshot.pixelBuffer;
    if (!frame || frame->format() != pix::PixelFormat::bgra32 || target.format() != pix::PixelFormat::bgra32)
        return false;
    const auto g = previewGeometry(frame->width(), frame->height(), target.width(), target.height(),
                                   snapshot.mirroring, snapshot.rotation);
    const int w = target.width(), h = target.height();
    for (int py = 0; py < h; ++py) {
        std::uint8_t* out = target.row(py);
        // View coordinates: y up, as the vertices are.
        const float ny = 1.f - 2.f * (py + 0.5f) / h;
        for (int px = 0; px < w; ++px) {
            const float nx = 2.f * (px + 0.5f) / w - 1.f;
            // Position inside the strip: a runs from vertex 0 to vertex 1, b from 0 to 2.
            const float a = (nx - g.vertices[0][0]) / (g.vertices[1][0] - g.vertices[0][0]);
            const float b = (ny - g.vertices[0][1]) / (g.vertices[2][1] - g.vertices[0][1]);
            if (a < 0 || a > 1 || b < 0 || b > 1) {
                std::memset(out + px * 4, 0, 3);
                out[px * 4 + 3] = 255;
                continue;
            }
            const auto* t = g.textureCoordinates;
            const float u = t[0][0] + a * (t[1][0] - t[0][0]) + b * (t[2][0] - t[0][0]);
            const float v = t[0][1] + a * (t[1][1] - t[0][1]) + b * (t[2][1] - t[0][1]);
            const int sx = std::clamp(static_cast<int>(u * frame->width()), 0, frame->width() - 1);
            const int sy = std::clamp(static_cast<int>(v * frame->height()), 0, frame->height() - 1);
            std::memcpy(out + px * 4, frame->row(sy) + sx * 4, 4);
        }
    }
    return true;
}

}  // namespace quorin

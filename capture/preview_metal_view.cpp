#include "capture/preview_metal_view.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/foundation/console.h"
#include "platform/ui/device.h"
#include "platform/imageio/pixel_conversion.h"
#include "platform/ui/image.h"

namespace quorin {

namespace {

struct Pixels {
    const std::uint8_t* data;
    int width, height;
    std::size_t bytesPerRow;
};

// Rows `rowBegin` to `rowEnd` of the quad of `g` over the whole of `out`
// (BGRA, `w` × `h`), textured from `frame` (BGRA, nearest texel); black
// outside the quad. View coordinates run from -1 to 1 with y up, as the
// vertices do.
void rasterise(const PreviewGeometry& g, const Pixels& frame, std::uint8_t* out, int w, int h,
               std::size_t outBytesPerRow, int rowBegin, int rowEnd) {
    const auto* t = g.textureCoordinates;
    // Along a row only `a` changes, and u and v follow it linearly.
    const float spanA = g.vertices[1][0] - g.vertices[0][0], spanB = g.vertices[2][1] - g.vertices[0][1];
    const float stepA = 2.f / (static_cast<float>(w) * spanA);
    const float du = stepA * (t[1][0] - t[0][0]), dv = stepA * (t[1][1] - t[0][1]);
    const float fw = static_cast<float>(frame.width), fh = static_cast<float>(frame.height);
    for (int py = rowBegin; py < rowEnd; ++py) {
        auto* row = reinterpret_cast<std::uint32_t*>(out + static_cast<std::size_t>(py) * outBytesPerRow);
        const float ny = 1.f - 2.f * (static_cast<float>(py) + 0.5f) / static_cast<float>(h);
        // Position inside the strip: a runs from vertex 0 to vertex 1, b from 0 to 2.
        const float b = (ny - g.vertices[0][1]) / spanB;
        const float a0 = (1.f / static_cast<float>(w) - 1.f - g.vertices[0][0]) / spanA;  // at px = 0
        const float u0 = t[0][0] + a0 * (t[1][0] - t[0][0]) + b * (t[2][0] - t[0][0]);
        const float v0 = t[0][1] + a0 * (t[1][1] - t[0][1]) + b * (t[2][1] - t[0][1]);
        const bool rowInside = b >= 0 && b <= 1;
        for (int px = 0; px < w; ++px) {
            const float a = a0 + static_cast<float>(px) * stepA;
            if (!rowInside || !(a >= 0 && a <= 1)) {
                row[px] = 0xff000000u;  // opaque black (BGRA in memory)
                continue;
            }
            const float u = u0 + static_cast<float>(px) * du, v = v0 + static_cast<float>(px) * dv;
            const int sx = std::clamp(static_cast<int>(u * fw), 0, frame.width - 1);
            const int sy = std::clamp(static_cast<int>(v * fh), 0, frame.height - 1);
            std::memcpy(&row[px], frame.data + static_cast<std::size_t>(sy) * frame.bytesPerRow + static_cast<std::size_t>(sx) * 4, 4);
        }
    }
}

}  // namespace

std::optional<PreviewRotation> previewRotation(int rawValue) {
    if (rawValue < 0 || rawValue > 3) return std::nullopt;
    return static_cast<PreviewRotation>(rawValue);
}

PreviewMetalView::PreviewMetalView() : contentScaleFactor_(ui::Screen::main().scale()) {}

PreviewMetalView::~PreviewMetalView() {
    if (displayLink_) displayLink_->invalidate();
}

PreviewMetalView::State PreviewMetalView::snapshot() const {
    State out;
    syncQueue_.sync([&] { out = state_; });
    return out;
}

void PreviewMetalView::setPixelBuffer(pix::PixelBufferRef buffer) {
    syncQueue_.sync([&] { state_.pixelBuffer = std::move(buffer); });
}

pix::PixelBufferRef PreviewMetalView::pixelBuffer() const { return snapshot().pixelBuffer; }

void PreviewMetalView::setMirroring(bool mirroring) {
    syncQueue_.sync([&] { state_.mirroring = mirroring; });
}

bool PreviewMetalView::mirroring() const { return snapshot().mirroring; }

void PreviewMetalView::setRotation(Rotation rotation) {
    syncQueue_.sync([&] { state_.rotation = rotation; });
}

PreviewMetalView::Rotation PreviewMetalView::rotation() const { return snapshot().rotation; }

void PreviewMetalView::clear() { setPixelBuffer(nullptr); }

gpu::TextureCacheRef PreviewMetalView::textureCache() const {
    std::lock_guard lock(cacheMutex_);
    return textureCache_;
}

void PreviewMetalView::setTextureCache(gpu::TextureCacheRef cache) {
    std::lock_guard lock(cacheMutex_);
    textureCache_ = std::move(cache);
}

void PreviewMetalView::prepareDrawing() {
    if (isViewReady_) return;
    device_ = gpu::Device::systemDefault();
    commandQueue_ = device_->newCommandQueue();
    // A cache that cannot be made now is made by the first draw that needs it.
    if (auto cache = gpu::TextureCache::create(device_)) setTextureCache(std::move(cache));
    isDrawing_ = true;
    isViewReady_ = true;
}

void PreviewMetalView::didMoveToWindow() {
    if (!window()) {
        if (displayLink_) displayLink_->invalidate();
        displayLink_.reset();
        return;
    }
    if (displayLink_) return;
    std::weak_ptr<ui::View> weak = weak_from_this();
    displayLink_ = dispatch::Timer::scheduled(1.0 / preferredFramesPerSecond, true, [weak](dispatch::Timer& timer) {
        auto view = std::static_pointer_cast<PreviewMetalView>(weak.lock());
        if (!view) return timer.invalidate();
        view->drawFrame();
    });
}

bool PreviewMetalView::fail(const char* message) {
    foundation::print(message);
    if (auto cache = textureCache()) cache->flush();
    return false;
}

void PreviewMetalView::updateGeometry(int width, int height, bool mirroring, Rotation rotation) {
    const auto b = bounds();
    geometryInputs_ = {width, height, mirroring, rotation, b};
    geometry_ = previewGeometry(width, height, b.width(), b.height(), mirroring, rotation);
    ++geometryBuilds_;
}

bool PreviewMetalView::drawFrame() {
    if (!isDrawing_) return false;
    const State frame = snapshot();
    const auto b = bounds();
    const int drawableWidth = static_cast<int>(std::ceil(b.width() * contentScaleFactor_));
    const int drawableHeight = static_cast<int>(std::ceil(b.height() * contentScaleFactor_));
    // An empty view has no drawable.
    if (drawableWidth <= 0 || drawableHeight <= 0 || !frame.pixelBuffer) return false;

    const int width = frame.pixelBuffer->width(), height = frame.pixelBuffer->height();
    auto cache = textureCache();
    if (!cache) {
        cache = gpu::TextureCache::create(device_ ? device_ : gpu::Device::systemDefault());
        if (!cache) return false;
        setTextureCache(cache);
    }
    auto texture = cache->createTexture(frame.pixelBuffer, gpu::PixelFormat::bgra32, width, height);
    if (!texture) return fail("Failed to create preview texture");

    const auto& in = geometryInputs_;
    if (in.textureWidth != width || in.textureHeight != height || !in.internalBounds || !(*in.internalBounds == b) ||
        in.textureMirroring != frame.mirroring || in.textureRotation != frame.rotation)
        updateGeometry(width, height, frame.mirroring, frame.rotation);

    if (!commandQueue_) return fail("Failed to create Metal command queue");
    auto commandBuffer = commandQueue_->commandBuffer();
    if (!commandBuffer) return fail("Failed to create Metal command buffer");
    if (!drawable_ || drawable_->width() != drawableWidth || drawable_->height() != drawableHeight)
        drawable_ = pix::PixelBuffer::create(drawableWidth, drawableHeight, pix::PixelFormat::bgra32);
    auto drawable = drawable_;
    const PreviewGeometry geometry = geometry_;
    gpu::HostPass pass{"Preview display", "previewDisplay", {{1, texture}}};
    // Bands of rows drawn side by side on the compute threads.
    pass.parts = static_cast<std::size_t>(std::max(1, drawableHeight / 64));
    pass.part = [geometry, texture, drawable](std::size_t part, std::size_t parts) {
        const Pixels source{texture->contents(), texture->width(), texture->height(), texture->bytesPerRow()};
        const int h = drawable->height();
        const int begin = static_cast<int>(part * static_cast<std::size_t>(h) / parts);
        const int end = static_cast<int>((part + 1) * static_cast<std::size_t>(h) / parts);
        rasterise(geometry, source, drawable->row(0), drawable->width(), h, drawable->bytesPerRow(), begin, end);
    };
    commandBuffer->encodeHostPass(std::move(pass));
    commandBuffer->commit();

    // Present: the drawable becomes what the view shows.
    auto shown = imageio::imageFromPixelBuffer(*drawable);
    if (!shown) return fail("Failed to copy the preview picture");
    layer().setContents(ui::Image(shown->withScale(contentScaleFactor_)));
    return true;
}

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
    const State frame = snapshot();
    const auto& buffer = frame.pixelBuffer;
    if (!buffer || buffer->format() != pix::PixelFormat::bgra32 || target.format() != pix::PixelFormat::bgra32)
        return false;
    const auto g = previewGeometry(buffer->width(), buffer->height(), target.width(), target.height(),
                                   frame.mirroring, frame.rotation);
    rasterise(g, {buffer->row(0), buffer->width(), buffer->height(), buffer->bytesPerRow()}, target.row(0),
              target.width(), target.height(), target.bytesPerRow(), 0, target.height());
    return true;
}

}  // namespace quorin

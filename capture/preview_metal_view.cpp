#include "capture/preview_metal_view.h"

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

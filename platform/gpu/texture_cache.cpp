/*
 * Makes textures that share a pixel buffer's memory, so both see the same bytes. A request passes
 * a fault switch and a format check before Texture::wrap builds the view, which keeps the buffer
 * alive. Refusal shows as a null result.
 */
#include "platform/gpu/texture_cache.h"

#include "platform/gpu/faults.h"

namespace gpu {

namespace {
// A view cannot reorder channels, so the two colour formats must match exactly; depth and
// disparity differ in meaning but not in layout.
bool holds(pix::PixelFormat buffer, PixelFormat texture) {
    switch (texture) {
    case PixelFormat::bgra32:
    case PixelFormat::rgba32: return buffer == texture;
    case PixelFormat::oneComponentFloat16:
        return buffer == pix::PixelFormat::depthFloat16 || buffer == pix::PixelFormat::disparityFloat16;
    case PixelFormat::oneComponentFloat32:
        return buffer == pix::PixelFormat::depthFloat32 || buffer == pix::PixelFormat::disparityFloat32;
    default: break;
    }
    return false;
}
}  // namespace

std::shared_ptr<TextureCache> TextureCache::create(DeviceRef device) {
    if (!device || isFaultInjected(Fault::textureCacheCreation)) return nullptr;
    return std::shared_ptr<TextureCache>(new TextureCache(std::move(device)));
}

TextureRef TextureCache::createTexture(const pix::PixelBufferRef& buffer, PixelFormat format, int width, int height,
                                       int plane) {
    if (!buffer || isFaultInjected(Fault::cacheTexture) || !holds(buffer->format(), format)) return nullptr;
    return Texture::wrap(buffer, plane, format, width, height, TextureUsage::shaderRead | TextureUsage::shaderWrite);
}

}  // namespace gpu

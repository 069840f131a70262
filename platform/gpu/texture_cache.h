// Texture cache: textures that view pixel buffers' memory without copying,
// so a kernel reads and writes the buffer itself.
#pragma once

#include <atomic>
#include <memory>

#include "platform/gpu/device.h"
#include "platform/gpu/texture.h"
#include "platform/pix/pixel_buffer.h"

namespace gpu {

class TextureCache {
public:
    // None under Fault::textureCacheCreation.
    static std::shared_ptr<TextureCache> create(DeviceRef device);

    // A texture over `plane` of `buffer`, `width` x `height` pixels of
    // `format`. None when the buffer's format does not hold that pixel
    // format (BGRA8 needs a 'BGRA' buffer, RGBA8 an 'RGBA' buffer, R16F and
    // R32F the 16- and 32-bit depth or disparity buffers), when the size
    // does not fit the plane, or under Fault::cacheTexture.
    TextureRef createTexture(const pix::PixelBufferRef& buffer, PixelFormat format, int width, int height,
                             int plane = 0);
    // Lets go of what the cache keeps for textures no longer in use.
    void flush() { ++flushes_; }
    int flushCount() const { return flushes_; }

private:
    explicit TextureCache(DeviceRef device) : device_(std::move(device)) {}
    DeviceRef device_;
    std::atomic<int> flushes_{0};
};

using TextureCacheRef = std::shared_ptr<TextureCache>;

}  // namespace gpu

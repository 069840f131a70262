// Pixel-buffer pools: buffers of one size and format, recycled. A buffer
// taken from a pool returns to it when its last reference goes. Taking a
// buffer with an allocation threshold is refused once that many buffers are
// out; without one the pool makes a new buffer whenever none is free.
#pragma once

#include <memory>
#include <optional>

#include "platform/foundation/plist.h"
#include "platform/pix/pixel_buffer.h"

namespace pix {

struct PixelBufferPoolAttributes {
    int width = 0;
    int height = 0;
    PixelFormat format = PixelFormat::bgra32;
    int minimumBufferCount = 0;
    // Attachments every buffer of the pool carries (colour tags).
    foundation::PlistDict propagatedAttachments;
};

class PixelBufferPool {
public:
    // None for a size or format that cannot be allocated.
    static std::shared_ptr<PixelBufferPool> create(const PixelBufferPoolAttributes& attributes);
    ~PixelBufferPool();

    const PixelBufferPoolAttributes& attributes() const { return attributes_; }

    PixelBufferRef createPixelBuffer();
    // None once `allocationThreshold` buffers of this pool are out.
    PixelBufferRef createPixelBuffer(int allocationThreshold);

    int buffersOut() const;
    int buffersFree() const;
    // Test hook: while exhausted, every request is refused.
    void setExhaustedForTesting(bool exhausted);

private:
    explicit PixelBufferPool(PixelBufferPoolAttributes attributes);
    PixelBufferRef take(std::optional<int> threshold);
    struct Core;
    PixelBufferPoolAttributes attributes_;
    std::shared_ptr<Core> core_;
};

using PixelBufferPoolRef = std::shared_ptr<PixelBufferPool>;

// A buffer of that size and format from `pool`, which is made anew when it
// holds buffers of another size or format (or none yet): for a stream of
// pictures of one size, each buffer given up takes a later picture. None
// for a size that cannot be allocated.
PixelBufferRef bufferFromPool(PixelBufferPoolRef& pool, int width, int height, PixelFormat format);

}  // namespace pix

// Implementation detail of pixel buffers and pools: the memory block behind a
// buffer, which remembers the pool it returns to.
#pragma once

#include <memory>

#include "platform/pix/pixel_buffer.h"

namespace pix {

struct PoolCore {
    virtual ~PoolCore() = default;
    virtual void recycle(std::shared_ptr<PixelBuffer::Memory> memory) = 0;
};

struct PixelBuffer::Memory {
    explicit Memory(std::size_t size);
    ~Memory();
    static std::size_t sizeFor(int width, int height, PixelFormat format);

    std::uint8_t* bytes = nullptr;
    std::size_t size;
    std::weak_ptr<PoolCore> home;
};

}  // namespace pix

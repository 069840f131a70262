/*
 * Hands out pixel buffers of one size and format over memory blocks that are used again. Both
 * createPixelBuffer forms end in take, which claims a place in the count, then picks a returned
 * block or allocates one. Each new block gets the pool's Core as its home, and recycle on that
 * Core puts a block on the free list. The Core's mutex guards the list, the count and the
 * exhausted flag.
 */
#include "platform/pix/pixel_buffer_pool.h"

#include <atomic>
#include <mutex>
#include <vector>

#include "platform/pix/pixel_buffer_memory.h"

namespace pix {

struct PixelBufferPool::Core : PoolCore {
    std::mutex mutex;
    std::vector<std::shared_ptr<PixelBuffer::Memory>> free;
    int out = 0;
    bool exhausted = false;

    void recycle(std::shared_ptr<PixelBuffer::Memory> memory) override {
        std::lock_guard lock(mutex);
        --out;
        free.push_back(std::move(memory));
    }
};

PixelBufferPool::PixelBufferPool(PixelBufferPoolAttributes attributes)
    : attributes_(std::move(attributes)), core_(std::make_shared<Core>()) {}

PixelBufferPool::~PixelBufferPool() = default;

std::shared_ptr<PixelBufferPool> PixelBufferPool::create(const PixelBufferPoolAttributes& attributes) {
    if (attributes.width <= 0 || attributes.height <= 0 || attributes.width > 65536 || attributes.height > 65536)
        return nullptr;
    return std::shared_ptr<PixelBufferPool>(new PixelBufferPool(attributes));
}

PixelBufferRef PixelBufferPool::createPixelBuffer() { return take(std::nullopt); }

PixelBufferRef bufferFromPool(PixelBufferPoolRef& pool, int width, int height, PixelFormat format) {
    // Attachments play no part in the match: a fitting pool keeps its own, while one made here has
    // none. A refused size leaves the caller's pool null.
    const bool fits = pool && pool->attributes().width == width && pool->attributes().height == height &&
                      pool->attributes().format == format;
    if (!fits) {
        PixelBufferPoolAttributes size;
        size.width = width, size.height = height, size.format = format;
        pool = PixelBufferPool::create(size);
    }
    return pool ? pool->createPixelBuffer() : nullptr;
}

PixelBufferRef PixelBufferPool::createPixelBuffer(int allocationThreshold) { return take(allocationThreshold); }

PixelBufferRef PixelBufferPool::take(std::optional<int> threshold) {
    std::shared_ptr<PixelBuffer::Memory> memory;
    {
        std::lock_guard lock(core_->mutex);
        // The threshold counts buffers out, not free ones: with 3, a call at 2 out succeeds and
        // the next is refused, even if a block is free.
        if (core_->exhausted || (threshold && core_->out >= *threshold)) return nullptr;
        if (!core_->free.empty()) {
            memory = std::move(core_->free.back());
            core_->free.pop_back();
        }
        // Counted before the allocation, which runs outside the lock, so that parallel callers
        // can't pass the threshold together. A failed allocation takes the count back.
        ++core_->out;
    }
    if (!memory) {
        memory = std::make_shared<PixelBuffer::Memory>(
            PixelBuffer::Memory::sizeFor(attributes_.width, attributes_.height, attributes_.format));
        if (!memory->bytes) {
            std::lock_guard lock(core_->mutex);
            --core_->out;
            return nullptr;
        }
        memory->home = core_;
    }
    PixelBufferRef buffer(new PixelBuffer(attributes_.width, attributes_.height, attributes_.format, std::move(memory)));
    buffer->attachments() = attributes_.propagatedAttachments;
    return buffer;
}

int PixelBufferPool::buffersOut() const {
    std::lock_guard lock(core_->mutex);
    return core_->out;
}

int PixelBufferPool::buffersFree() const {
    std::lock_guard lock(core_->mutex);
    return static_cast<int>(core_->free.size());
}

void PixelBufferPool::setExhaustedForTesting(bool exhausted) {
    std::lock_guard lock(core_->mutex);
    core_->exhausted = exhausted;
}

}  // namespace pix

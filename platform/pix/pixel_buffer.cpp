/*
 * Lays out the planes of an image one after another in a single zeroed block and manages that
 * block's life. Creation sizes and allocates the block, then the constructor works out each
 * plane's offset in it. On destruction the block goes back to its pool if that still exists, and
 * is otherwise freed with its last reference.
 */
#include "platform/pix/pixel_buffer.h"

#include <cstdlib>
#include <cstring>

#include "platform/pix/pixel_buffer_memory.h"

namespace pix {

std::size_t alignedRowBytes(int width, PixelFormat format, int plane) {
    auto layout = planeLayout(format, plane);
    // Rounds up, so an odd width keeps its last column: 101 at a divisor of 2 gives 51.
    std::size_t w = static_cast<std::size_t>((width + layout.widthDivisor - 1) / layout.widthDivisor);
    std::size_t bytes = w * static_cast<std::size_t>(layout.bytesPerPixel);
    // Up to the next multiple of 64: 51 becomes 64, 65 becomes 128.
    return (bytes + 63) & ~std::size_t{63};
}

// Must add up planes just as the constructor does, or the last plane would run past the block.
std::size_t PixelBuffer::Memory::sizeFor(int width, int height, PixelFormat format) {
    std::size_t total = 0;
    for (int p = 0; p < pix::planeCount(format); ++p) {
        auto layout = planeLayout(format, p);
        std::size_t h = static_cast<std::size_t>((height + layout.heightDivisor - 1) / layout.heightDivisor);
        total += alignedRowBytes(width, format, p) * h;
    }
    return total;
}

PixelBuffer::Memory::Memory(std::size_t size) : size(size) {
    // aligned_alloc wants a size that is a multiple of the alignment. On failure bytes stays null,
    // which create() checks for.
    bytes = static_cast<std::uint8_t*>(std::aligned_alloc(64, (size + 63) & ~std::size_t{63}));
    if (bytes) std::memset(bytes, 0, size);
}

PixelBuffer::Memory::~Memory() { std::free(bytes); }

PixelBuffer::PixelBuffer(int width, int height, PixelFormat format, std::shared_ptr<Memory> memory)
    : width_(width), height_(height), format_(format), planes_(pix::planeCount(format)), memory_(std::move(memory)) {
    std::size_t offset = 0;
    for (int p = 0; p < planes_; ++p) {
        rowBytes_[p] = alignedRowBytes(width, format, p);
        offsets_[p] = offset;
        offset += rowBytes_[p] * static_cast<std::size_t>(heightOfPlane(p));
    }
    size_ = offset;
    data_ = memory_->bytes;
}

PixelBuffer::~PixelBuffer() {
    // The pool is held weakly, so buffers may outlive it.
    if (auto pool = memory_->home.lock()) pool->recycle(std::move(memory_));
}

std::shared_ptr<PixelBuffer> PixelBuffer::create(int width, int height, PixelFormat format) {
    if (width <= 0 || height <= 0 || width > 65536 || height > 65536) return nullptr;
    auto memory = std::make_shared<Memory>(Memory::sizeFor(width, height, format));
    if (!memory->bytes) return nullptr;
    // The constructor is private, so make_shared can't reach it.
    return std::shared_ptr<PixelBuffer>(new PixelBuffer(width, height, format, std::move(memory)));
}

int PixelBuffer::widthOfPlane(int plane) const {
    auto layout = planeLayout(format_, plane);
    return (width_ + layout.widthDivisor - 1) / layout.widthDivisor;
}

int PixelBuffer::heightOfPlane(int plane) const {
    auto layout = planeLayout(format_, plane);
    return (height_ + layout.heightDivisor - 1) / layout.heightDivisor;
}

const std::string* PixelBuffer::attachmentText(const std::string& key) const {
    auto it = attachments_.find(key);
    return it == attachments_.end() ? nullptr : it->second.get<std::string>();
}

bool PixelBuffer::copyFrom(const PixelBuffer& other) {
    if (other.width_ != width_ || other.height_ != height_ || other.format_ != format_) return false;
    // Equal size and format mean equal offsets and row lengths, so one copy covers every plane,
    // padding included.
    std::memcpy(data_, other.data_, size_);
    attachments_ = other.attachments_;
    return true;
}

}  // namespace pix

/*
 * Creates textures, either on memory of their own or around memory someone else owns, and copies
 * pixel regions in and out. Own memory is taken from released textures where possible and goes
 * back there on destruction. Such memory still holds old pixels, so it is marked uncleared, and
 * the zeroing is put off until clearNow or skipped when claimUncleared takes the mark away.
 * Wrapped memory is neither cleared nor released here.
 */
#include "platform/gpu/texture.h"

#include <cstring>
#include <mutex>

#include "platform/gpu/texture_pool.h"
#include "platform/pix/recycled_memory.h"

namespace gpu {

namespace {
constexpr int maxTextureSide = 16384;

// Guards the clearing of released textures' memory: a texture may be
// read by several threads at once.
std::mutex clearing;

// Subtracting the size from the side, rather than adding it to the origin, avoids integer
// overflow. In a texture 100 wide, a region 10 wide fits at x = 90 but not at 91; an empty region
// may sit at 100.
bool validRegion(const Texture& t, Region r) {
    return r.x >= 0 && r.y >= 0 && r.width >= 0 && r.height >= 0 && r.x <= t.width() - r.width &&
           r.y <= t.height() - r.height;
}
}  // namespace

std::size_t bytesPerPixel(PixelFormat format) {
    switch (format) {
    case PixelFormat::oneComponentFloat16: return 2;
    case PixelFormat::oneComponentFloat32:
    case PixelFormat::rgba32:
    case PixelFormat::bgra32: return 4;
    default: break;
    }
    // Zero marks a format textures can't have; make and wrap refuse it.
    return 0;
}

std::shared_ptr<Texture> Texture::make(const TextureDescriptor& d) {
    std::size_t pixelBytes = bytesPerPixel(d.pixelFormat);
    if (pixelBytes == 0 || d.width < 1 || d.height < 1 || d.width > maxTextureSide || d.height > maxTextureSide)
        return nullptr;
    std::shared_ptr<Texture> t(new Texture);
    t->width_ = d.width;
    t->height_ = d.height;
    t->format_ = d.pixelFormat;
    t->usage_ = d.usage;
    // Rows are rounded up to a multiple of 64 bytes: 100 pixels of 4 bytes are 400, stored as 448.
    t->bytesPerRow_ = (static_cast<std::size_t>(d.width) * pixelBytes + 63) & ~std::size_t{63};
    std::size_t size = t->bytesPerRow_ * static_cast<std::size_t>(d.height);
    t->data_ = takeReleasedTextureMemory(size);
    // Relaxed order is enough, as no other thread can see the texture yet. Freshly allocated
    // memory is already zero and needs no mark.
    if (t->data_) t->uncleared_.store(true, std::memory_order_relaxed);
    else t->data_ = pix::allocateClearedMemory(size);
    // Returns before owned_ is set, so the destructor does not hand a null pointer back as
    // released memory.
    if (!t->data_) return nullptr;
    t->owned_ = true;
    return t;
}

std::shared_ptr<Texture> Texture::wrap(pix::PixelBufferRef buffer, int plane, PixelFormat format, int width,
                                       int height, std::uint32_t usage) {
    if (!buffer || plane < 0 || plane >= buffer->planeCount()) return nullptr;
    if (width > buffer->widthOfPlane(plane) || height > buffer->heightOfPlane(plane)) return nullptr;
    // The buffer is passed as a copy, to serve as the owner, because it is still needed for
    // buffer_ afterwards.
    auto t = wrap(buffer, buffer->baseAddress(plane), buffer->bytesPerRow(plane), format, width, height, usage);
    if (t) t->buffer_ = std::move(buffer);
    return t;
}

std::shared_ptr<Texture> Texture::wrap(std::shared_ptr<void> owner, std::uint8_t* data, std::size_t bytesPerRow,
                                       PixelFormat format, int width, int height, std::uint32_t usage) {
    if (!owner || !data || width < 1 || height < 1 || width > maxTextureSide || height > maxTextureSide ||
        bytesPerPixel(format) == 0 || static_cast<std::size_t>(width) * bytesPerPixel(format) > bytesPerRow)
        return nullptr;
    // The owner rides in the deleter: it outlives the texture, never the
    // other way round.
    std::shared_ptr<Texture> t(new Texture, [owner = std::move(owner)](Texture* texture) { delete texture; });
    t->width_ = width;
    t->height_ = height;
    t->format_ = format;
    t->usage_ = usage;
    t->bytesPerRow_ = bytesPerRow;
    t->data_ = data;
    return t;
}

Texture::~Texture() {
    // The size is worked out as in make, so the memory goes back under the size it was taken with.
    if (owned_) releaseTextureMemory(data_, bytesPerRow_ * static_cast<std::size_t>(height_));
}

void Texture::clearNow() const {
    std::lock_guard guard(clearing);
    // Tested again under the lock: another thread may have cleared the memory while this one
    // waited, and pixels may have been written since.
    if (!uncleared_.load(std::memory_order_relaxed)) return;
    std::memset(data_, 0, bytesPerRow_ * static_cast<std::size_t>(height_));
    // Stored only after the zeroing, with release order, so a thread that reads false with acquire
    // order also sees the zeros.
    uncleared_.store(false, std::memory_order_release);
}

// True for a single caller, who then has to overwrite the old pixels itself, since clearNow will
// no longer do so.
bool Texture::claimUncleared() {
    std::lock_guard guard(clearing);
    return uncleared_.exchange(false, std::memory_order_acq_rel);
}

bool Texture::getBytes(void* destination, std::size_t destinationBytesPerRow, Region r) const {
    // A negative width gives a huge value here, but validRegion refuses the region before it is
    // used.
    std::size_t rowBytes = static_cast<std::size_t>(r.width) * bytesPerPixel(format_);
    if (!destination || !validRegion(*this, r) || destinationBytesPerRow < rowBytes) return false;
    auto* out = static_cast<std::uint8_t*>(destination);
    for (int y = 0; y < r.height; ++y) {
        const std::uint8_t* src = contents() + static_cast<std::size_t>(r.y + y) * bytesPerRow_ +
                                  static_cast<std::size_t>(r.x) * bytesPerPixel(format_);
        // Copied row by row because the two sides may have different row lengths.
        std::memcpy(out + static_cast<std::size_t>(y) * destinationBytesPerRow, src, rowBytes);
    }
    return true;
}

bool Texture::replaceRegion(Region r, const void* source, std::size_t sourceBytesPerRow) {
    std::size_t rowBytes = static_cast<std::size_t>(r.width) * bytesPerPixel(format_);
    // All tests come before the first copy, so a refused call leaves the texture's pixels as they
    // were.
    if (!source || !validRegion(*this, r) || sourceBytesPerRow < rowBytes) return false;
    const auto* in = static_cast<const std::uint8_t*>(source);
    for (int y = 0; y < r.height; ++y) {
        std::uint8_t* dst = contents() + static_cast<std::size_t>(r.y + y) * bytesPerRow_ +
                            static_cast<std::size_t>(r.x) * bytesPerPixel(format_);
        std::memcpy(dst, in + static_cast<std::size_t>(y) * sourceBytesPerRow, rowBytes);
    }
    return true;
}

}  // namespace gpu

// Textures: 2D images the compute kernels read and write. A texture either
// owns its memory (rows 64-byte aligned) or is a view over a pixel buffer's
// plane, made by a TextureCache without copying. Owned memory of a released
// texture is kept for the next one of its size (texture_pool.h).
//
// Left out: mipmaps, arrays, 3D textures, samplers and sRGB formats; kernels
// sample through the helpers in shaders/.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/pix/pixel_buffer.h"

namespace gpu {

// Textures use the pixel buffers' enumeration; a texture takes one of the
// one-plane formats bgra32, rgba32, oneComponentFloat16 and
// oneComponentFloat32.
using pix::PixelFormat;

std::size_t bytesPerPixel(PixelFormat format);  // 0 for a format a texture cannot take

namespace TextureUsage {
inline constexpr std::uint32_t shaderRead = 1;
inline constexpr std::uint32_t shaderWrite = 2;
}  // namespace TextureUsage

struct TextureDescriptor {
    PixelFormat pixelFormat = PixelFormat::rgba32;
    int width = 0;
    int height = 0;
    std::uint32_t usage = TextureUsage::shaderRead;

    static TextureDescriptor texture2D(PixelFormat format, int width, int height) {
        return {format, width, height, TextureUsage::shaderRead};
    }
};

struct Region {
    int x = 0, y = 0, width = 0, height = 0;
};

class Texture {
public:
    // A texture with memory of its own, reading as zero; none for an invalid
    // format or a size outside 1...16384. On a released texture's memory the
    // clearing waits for the first reader (or the first pass, which clears
    // the rows it writes as it goes).
    static std::shared_ptr<Texture> make(const TextureDescriptor& descriptor);
    // A view over one plane of a pixel buffer, which it keeps alive.
    static std::shared_ptr<Texture> wrap(pix::PixelBufferRef buffer, int plane, PixelFormat format, int width,
                                         int height, std::uint32_t usage);
    // A view over memory `owner` holds (rows `bytesPerRow` apart), which it
    // keeps alive: a pass can draw straight into another picture type's
    // pixels. None for a null pointer, a bad size or rows too short.
    static std::shared_ptr<Texture> wrap(std::shared_ptr<void> owner, std::uint8_t* data, std::size_t bytesPerRow,
                                         PixelFormat format, int width, int height, std::uint32_t usage);

    ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    int width() const { return width_; }
    int height() const { return height_; }
    PixelFormat pixelFormat() const { return format_; }
    std::uint32_t usage() const { return usage_; }
    std::size_t bytesPerRow() const { return bytesPerRow_; }
    // The first byte of row 0; rows follow every bytesPerRow() bytes.
    std::uint8_t* contents() {
        clearIfUncleared();
        return data_;
    }
    const std::uint8_t* contents() const {
        clearIfUncleared();
        return data_;
    }
    // For a pass about to write the texture, before any of its threads runs:
    // true when the memory still holds a released texture's bytes, which the
    // pass must then clear (row by row, before it writes each) as nobody
    // else reads them; from here on the texture counts as cleared. False
    // for memory already cleared.
    bool claimUncleared();
    // The pixel buffer the texture views, when a texture cache made it.
    const pix::PixelBufferRef& pixelBuffer() const { return buffer_; }

    const std::string& label() const { return label_; }
    void setLabel(std::string label) { label_ = std::move(label); }

    // Copies a region's rows out of / into the texture in its own byte
    // layout. False (nothing copied) when the region is not inside it.
    bool getBytes(void* destination, std::size_t destinationBytesPerRow, Region region) const;
    bool replaceRegion(Region region, const void* source, std::size_t sourceBytesPerRow);

private:
    Texture() = default;
    void clearIfUncleared() const {
        if (uncleared_.load(std::memory_order_acquire)) clearNow();
    }
    void clearNow() const;
    int width_ = 0, height_ = 0;
    PixelFormat format_ = PixelFormat::invalid;
    std::uint32_t usage_ = 0;
    std::size_t bytesPerRow_ = 0;
    std::uint8_t* data_ = nullptr;
    bool owned_ = false;
    // The memory holds a released texture's bytes, to be cleared before they are read.
    mutable std::atomic<bool> uncleared_{false};
    pix::PixelBufferRef buffer_;
    std::string label_;
};

using TextureRef = std::shared_ptr<Texture>;

}  // namespace gpu

// Pixel buffers: images in plain memory, one or two planes, rows aligned to
// 64 bytes, with attachments (colour tags). Shared by reference: a
// PixelBufferRef is handed between queues, filters and writers, and a pooled
// buffer goes back to its pool when the last reference goes.
//
// Locking of base addresses is left out: memory is always addressable.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/foundation/plist.h"
#include "platform/pix/pixel_format.h"

namespace pix {

// Attachment keys and values carried by buffers and format descriptions.
namespace attachment {
inline constexpr const char* colorPrimaries = "ColorPrimaries";
inline constexpr const char* yCbCrMatrix = "YCbCrMatrix";
inline constexpr const char* transferFunction = "TransferFunction";
inline constexpr const char* colorSpace = "CGColorSpace";  // a colour space's name
inline constexpr const char* colorSpaceDeviceRGB = "DeviceRGB";
inline constexpr const char* colorSpaceDisplayP3 = "DisplayP3";
inline constexpr const char* primariesP3D65 = "P3_D65";
inline constexpr const char* primariesITU709 = "ITU_R_709_2";
inline constexpr const char* primariesITU2020 = "ITU_R_2020";
inline constexpr const char* matrixITU709 = "ITU_R_709_2";
inline constexpr const char* matrixITU2020 = "ITU_R_2020";
inline constexpr const char* transferITU709 = "ITU_R_709_2";
inline constexpr const char* transferHLG = "ITU_R_2100_HLG";
}  // namespace attachment

class PixelBufferPool;

class PixelBuffer {
public:
    // A new buffer; none for a zero or negative size.
    static std::shared_ptr<PixelBuffer> create(int width, int height, PixelFormat format);

    ~PixelBuffer();
    PixelBuffer(const PixelBuffer&) = delete;
    PixelBuffer& operator=(const PixelBuffer&) = delete;

    int width() const { return width_; }
    int height() const { return height_; }
    PixelFormat format() const { return format_; }
    int planeCount() const { return planes_; }
    int widthOfPlane(int plane) const;
    int heightOfPlane(int plane) const;
    std::size_t bytesPerRow(int plane = 0) const { return rowBytes_[plane]; }
    std::uint8_t* baseAddress(int plane = 0) { return data_ + offsets_[plane]; }
    const std::uint8_t* baseAddress(int plane = 0) const { return data_ + offsets_[plane]; }
    std::uint8_t* row(int y, int plane = 0) { return baseAddress(plane) + y * bytesPerRow(plane); }
    const std::uint8_t* row(int y, int plane = 0) const { return baseAddress(plane) + y * bytesPerRow(plane); }
    std::size_t dataSize() const { return size_; }

    foundation::PlistDict& attachments() { return attachments_; }
    const foundation::PlistDict& attachments() const { return attachments_; }
    const std::string* attachmentText(const std::string& key) const;

    // Copies pixels (and attachments) of a buffer of the same size and format.
    bool copyFrom(const PixelBuffer& other);

    struct Memory;  // defined in pixel_buffer_memory.h, for pools

private:
    friend class PixelBufferPool;
    PixelBuffer(int width, int height, PixelFormat format, std::shared_ptr<Memory> memory);

    int width_, height_;
    PixelFormat format_;
    int planes_;
    std::size_t rowBytes_[2] = {0, 0};
    std::size_t offsets_[2] = {0, 0};
    std::size_t size_ = 0;
    std::uint8_t* data_ = nullptr;
    std::shared_ptr<Memory> memory_;
    foundation::PlistDict attachments_;
};

using PixelBufferRef = std::shared_ptr<PixelBuffer>;

// Bytes one plane needs with 64-byte aligned rows.
std::size_t alignedRowBytes(int width, PixelFormat format, int plane);

}  // namespace pix

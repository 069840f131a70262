// Image kernels the platform provides itself: Gaussian blur and box blur,
// encoded into a command buffer like any pass. Edges are clamped (pixels
// past the border repeat the border). Source and destination must have the
// same size and pixel format; otherwise the pass leaves the destination as
// it was. Any of the four texture formats. Wide Gaussians (sigma 8 and
// more) run as three box blurs of the same variance, at a cost that does
// not grow with the radius.
#pragma once

#include "platform/gpu/command_buffer.h"
#include "platform/gpu/device.h"

namespace gpu {

class GaussianBlur {
public:
    GaussianBlur(DeviceRef device, float sigma) : device_(std::move(device)), sigma_(sigma) {}
    float sigma() const { return sigma_; }
    void encode(CommandBuffer& commandBuffer, const TextureRef& source, const TextureRef& destination) const;
    void encodeInPlace(CommandBuffer& commandBuffer, const TextureRef& texture) const;

private:
    DeviceRef device_;
    float sigma_;
};

class BoxBlur {
public:
    // Odd sizes (an even size is made one larger), at least 1.
    BoxBlur(DeviceRef device, int kernelWidth, int kernelHeight);
    int kernelWidth() const { return width_; }
    int kernelHeight() const { return height_; }
    void encode(CommandBuffer& commandBuffer, const TextureRef& source, const TextureRef& destination) const;
    void encodeInPlace(CommandBuffer& commandBuffer, const TextureRef& texture) const;

private:
    DeviceRef device_;
    int width_, height_;
};

}  // namespace gpu

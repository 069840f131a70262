// Mixes an image with an effect image of it, steered by a depth or
// disparity map ("depthMixKernel"): where the normalised depth passes the
// intensity the effect shows, elsewhere the image (flipValue 1 swaps near
// and far). The depth map may be smaller than the image; the grid follows
// the image.
//
// Two render paths share the preparation and the texture cache: pixel
// buffers from a pool for the live camera frames, and a texture of its own
// for the editor. An owner uses one of them.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "filters/core/filter_skeleton.h"
#include "platform/foundation/field.h"
#include "platform/pix/format_description.h"
#include "platform/pix/pixel_buffer.h"

namespace quorin {

// The depth map texture formats the mix reads: one 16- or 32-bit float
// channel (pix::PixelFormat::oneComponentFloat16 / oneComponentFloat32).
enum class DepthTextureFormat { r16Float, r32Float };

// Texture format for a depth map's pixel format; none for other formats.
std::optional<DepthTextureFormat> depthTextureFormat(pix::PixelFormat format);

// Bound as the kernel's buffer 0.
struct DepthRenderParameters {
    float offset = 0;  // lowest value of the map
    float range = 0;   // highest minus lowest
};

// Lowest and highest finite value of the map; none when it holds no finite
// value (or its format does not match).
std::optional<std::pair<float, float>> minMaxDepthValues(const pix::PixelBuffer& depth, DepthTextureFormat format);

class DepthMixFilter : private FilterPassBindings {
public:
    // Builds the kernel's pipeline; without one ("Could not create pipeline
    // state: " and the reason) nothing renders.
    DepthMixFilter();

    const std::string& description() const { return skeleton_.description(); }
    bool isPrepared() const { return skeleton_.isPrepared(); }
    // Reset, then an output pool for BGRA frames of `input`; stays
    // unprepared for any other format.
    void prepare(const pix::FormatDescriptionRef& input, int retainedBufferCountHint);
    // Reset, then ready for renderTexture.
    void prepareTextures() { skeleton_.prepareTextures(); }
    // Drops the pool, the formats and the texture cache; keeps the output
    // texture of the texture path.
    void reset() { skeleton_.resetFilter(); }

    foundation::Field<float> intensity{0.5f};
    foundation::Field<float> flipValue{0.0f};
    DepthRenderParameters depthRenderParameters;

    // A pooled buffer of the camera frame's size; none when unprepared, the
    // pool is dry, the effect's size differs from the camera's or a texture
    // cannot be made (the depth map not in `format`, for one).
    pix::PixelBufferRef render(const pix::PixelBufferRef& camera, const pix::PixelBufferRef& effect,
                               const pix::PixelBufferRef& depth, DepthTextureFormat format);
    // outputTexture(), made for the input's size and pixel format when it
    // has none of them; none when unprepared or a texture cannot be made.
    gpu::TextureRef renderTexture(const gpu::TextureRef& input, const gpu::TextureRef& effect,
                                  const pix::PixelBufferRef& depth, DepthTextureFormat format);

    const pix::FormatDescriptionRef& inputFormatDescription() const { return skeleton_.inputFormatDescription(); }
    const pix::FormatDescriptionRef& outputFormatDescription() const { return skeleton_.outputFormatDescription(); }
    const pix::PixelBufferPoolRef& outputPixelBufferPool() const { return skeleton_.outputPixelBufferPool(); }
    const gpu::ComputePipelineRef& computePipelineState() const { return skeleton_.computePipelineState(); }
    const gpu::TextureCacheRef& textureCache() const { return skeleton_.textureCache(); }
    const gpu::TextureRef& outputTexture() const { return outputTexture_; }

private:
    // The depth map's texture for this render (texture 3).
    std::vector<gpu::TextureRef> extraTextures(const std::vector<gpu::TextureRef>& inputs) override;
    void encodeParameters(gpu::ComputeCommandEncoder& encoder) override;
    gpu::TextureRef depthTexture(const pix::PixelBufferRef& depth, DepthTextureFormat format);

    FilterSkeleton skeleton_;
    gpu::TextureRef pendingDepth_;                      // bound by the render under way
    gpu::TextureRef outputTexture_;
};

}  // namespace quorin

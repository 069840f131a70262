// The two picture-in-picture mixers of the dual-video mode. Each draws the
// full-screen camera's frame with the other cameras' newest frames scaled
// into windows over it, in one compute pass: PiPVideoMixer with two windows
// (picture-in-picture and ultra-wide), PiPVideoMixer2 with one.
//
// A window is given in the unit square of the full-screen frame (origin top
// left, 1 = the full width or height). The kernel gets it in pixels: the
// position scaled by the full-screen texture, the size by the window's own
// texture, so a window camera of the full-screen size gets the window's size
// in output pixels.
//
// Mixers are prepared lazily by the frame routing with the full-screen
// format and a retained-buffer hint of 3, and mixed there, one frame at a
// time. A mix returns the output buffer as soon as its pass is committed.
#pragma once

#include <optional>
#include <string>

#include "filters/core/filter_resources.h"
#include "platform/gpu/compute_pipeline.h"
#include "platform/graphics/geometry.h"
#include "platform/pix/format_description.h"
#include "platform/pix/pixel_buffer.h"

namespace quorin {

// Bound as a window's parameter buffer: position, then size, in pixels.
struct PipWindowParameters {
    float x = 0, y = 0, width = 0, height = 0;
};

// `window` in the unit square placed on the full-screen texture's size,
// sized by its own texture's.
PipWindowParameters pipWindowParameters(const graphics::Rect& window, int fullWidth, int fullHeight, int ownWidth,
                                        int ownHeight);

class PipMixerPass {
public:
    const std::string& description() const { return resources_.description(); }
    bool isPrepared() const { return resources_.isPrepared(); }

    graphics::Rect pipFrame;
    graphics::Rect pip2Frame;

    // Reset, then an output pool for `format`; stays unprepared for a format
    // the pool builder refuses (anything but BGRA).
    void prepare(const pix::FormatDescriptionRef& format, int retainedBufferCountHint);
    // Drops the pool, both formats and the texture cache; the device, the
    // queue and the pipeline stay.
    void reset() { resources_.resetFilter(); }

    const pix::FormatDescriptionRef& inputFormatDescription() const { return resources_.inputFormatDescription(); }
    const pix::FormatDescriptionRef& outputFormatDescription() const { return resources_.outputFormatDescription(); }
    const pix::PixelBufferPoolRef& outputPixelBufferPool() const { return resources_.outputPixelBufferPool(); }
    const gpu::TextureCacheRef& textureCache() const { return resources_.textureCache(); }
    const gpu::ComputePipelineRef& computePipelineState() const { return computePipelineState_; }

protected:
    PipMixerPass(std::string description, const char* kernelName);
    // Output from the pool; `windows` (one or two buffers) over `fullScreen`.
    pix::PixelBufferRef mixWindows(const pix::PixelBufferRef& fullScreen, const pix::PixelBufferRef* windows,
                                   int windowCount);

private:
    gpu::TextureRef makeTexture(const pix::PixelBufferRef& buffer) const;

    FilterResources resources_;
    std::optional<gpu::CommandQueueRef> commandQueue_;  // made at first use, also when that failed
    gpu::ComputePipelineRef computePipelineState_;
};

class PiPVideoMixer : public PipMixerPass {
public:
    PiPVideoMixer();
    pix::PixelBufferRef mix(const pix::PixelBufferRef& fullScreen, const pix::PixelBufferRef& pip,
                            const pix::PixelBufferRef& pip2);
};

// One window (pipFrame); pip2Frame is not used.
class PiPVideoMixer2 : public PipMixerPass {
public:
    PiPVideoMixer2();
    pix::PixelBufferRef mix(const pix::PixelBufferRef& fullScreen, const pix::PixelBufferRef& pip);
};

}  // namespace quorin

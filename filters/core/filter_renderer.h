// The contract every image filter follows: prepare for a frame format (or
// for textures), render a pixel buffer (or a texture), reset. Filters are
// made by class with no arguments and set their own defaults. A render
// before a successful preparation gives nothing; failures print one line on
// the console and give nothing, never an error value.
//
// One instance is used from one serial queue at a time. The three common
// parameters are fields any thread may set (atomics).
#pragma once

#include <string>

#include "platform/foundation/field.h"
#include "platform/gpu/texture.h"
#include "platform/pix/format_description.h"
#include "platform/pix/pixel_buffer.h"

namespace quorin {

class FilterRenderer {
public:
    virtual ~FilterRenderer() = default;
    FilterRenderer(const FilterRenderer&) = delete;
    FilterRenderer& operator=(const FilterRenderer&) = delete;

    // The class name followed by " (Metal)".
    virtual const std::string& description() const = 0;
    virtual bool isPrepared() const = 0;
    foundation::Field<float> intensity;
    foundation::Field<float> threshold;
    foundation::Field<float> quantizationLevels;
    // Ready for renderPixelBuffer on buffers of `format` (BGRA only), with
    // an output pool of `retainedBufferCountHint` buffers.
    virtual void prepareFilter(const pix::FormatDescriptionRef& format, int retainedBufferCountHint) = 0;
    // Ready for renderTexture. Filters without a texture path do nothing.
    virtual void prepareTextures() {}
    // Filters without a texture path give nothing.
    virtual gpu::TextureRef renderTexture(const gpu::TextureRef& input) {
        (void)input;
        return nullptr;
    }
    virtual void resetFilter() = 0;
    virtual pix::FormatDescriptionRef outputFormatDescription() const = 0;
    virtual pix::FormatDescriptionRef inputFormatDescription() const = 0;
    virtual pix::PixelBufferRef renderPixelBuffer(const pix::PixelBufferRef& input) = 0;

protected:
    FilterRenderer(float intensity, float threshold, float quantizationLevels)
        : intensity(intensity), threshold(threshold), quantizationLevels(quantizationLevels) {}
};

}  // namespace quorin

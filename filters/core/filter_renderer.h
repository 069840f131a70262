// The contract every image filter follows: prepare for a frame format (or
// for textures), render a pixel buffer (or a texture), reset. Filters are
// made by class with no arguments and set their own defaults. A render
// before a successful preparation gives nothing; failures print one line on
// the console and give nothing, never an error value.
//
// One instance is used from one serial queue at a time. The three common
// parameters are fields any thread may set (atomics).
#pragma once

#include <optional>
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
    // The three common values together, as one render takes them.
    struct Values {
        float intensity = 0, threshold = 0, quantizationLevels = 0;
    };
    Values values() const { return {intensity.get(), threshold.get(), quantizationLevels.get()}; }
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
    // renderTexture with `values` in place of the fields, which it neither
    // reads nor writes: another thread may set them meanwhile (a still keeps
    // the values of its shutter press while the ruler moves on).
    gpu::TextureRef renderTextureWith(const gpu::TextureRef& input, const Values& values) {
        given_ = values;
        auto output = renderTexture(input);
        given_.reset();
        return output;
    }
    virtual void resetFilter() = 0;
    virtual pix::FormatDescriptionRef outputFormatDescription() const = 0;
    virtual pix::FormatDescriptionRef inputFormatDescription() const = 0;
    virtual pix::PixelBufferRef renderPixelBuffer(const pix::PixelBufferRef& input) = 0;

protected:
    FilterRenderer(float intensity, float threshold, float quantizationLevels)
        : intensity(intensity), threshold(threshold), quantizationLevels(quantizationLevels) {}
    // The values a render works with: those it was given, else the fields.
    Values renderValues() const { return given_ ? *given_ : values(); }

private:
    // Set for the length of a render with values, on the rendering queue.
    std::optional<Values> given_;
};

}  // namespace quorin

// Mixes a camera frame with an effect image of it, steered by a depth or
// disparity map: where the normalised depth passes the intensity the effect
// shows, elsewhere the frame (flipValue 1 swaps near and far). The depth map
// may be smaller than the frame; it is sampled on the frame's grid.
#pragma once

#include <optional>
#include <string>
#include <utility>

#include "filters/core/filter_output_pool.h"
#include "platform/foundation/field.h"
#include "platform/pix/format_description.h"
#include "platform/pix/pixel_buffer.h"

namespace quorin {

// The depth map texture formats the mix reads.
enum class DepthTextureFormat { r16Float = 25, r32Float = 55 };

// Texture format for a depth map's pixel format; none for other formats.
std::optional<DepthTextureFormat> depthTextureFormat(pix::PixelFormat format);

struct DepthRenderParameters {
    float offset = 0;  // lowest value of the map
    float range = 0;   // highest minus lowest
};

// Lowest and highest finite value of the map; none when it holds no finite
// value (or its format does not match).
std::optional<std::pair<float, float>> minMaxDepthValues(const pix::PixelBuffer& depth, DepthTextureFormat format);

class DepthMixFilter {
public:
    const std::string& description() const;
    bool isPrepared() const { return prepared_; }
    void prepare(const pix::FormatDescriptionRef& input, int retainedBufferCountHint);
    void reset();

    foundation::Field<float> intensity{0.5f};
    foundation::Field<float> flipValue{0.0f};
    DepthRenderParameters depthRenderParameters;

    // A pooled buffer of the camera frame's size; none when unprepared, the
    // pool is dry, the sizes of camera and effect differ or the depth map is
    // not in `format`.
    pix::PixelBufferRef render(const pix::PixelBuffer& camera, const pix::PixelBuffer& effect,
                               const pix::PixelBuffer& depth, DepthTextureFormat format);

private:
    bool prepared_ = false;
    FilterOutputPool pool_;
    pix::FormatDescriptionRef inputFormat_;
};

}  // namespace quorin

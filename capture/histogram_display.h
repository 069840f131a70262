// The camera screen's histogram: three filled curves (red, green, blue) of
// the channel counts of the last image it was given, drawn by the view over
// its frame with a fixed vertical gain, clipped to its bounds.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>

#include "platform/imageio/image.h"
#include "platform/ui/path.h"
#include "platform/ui/view.h"

namespace quorin {

// Counts per channel, in the order alpha, red, green, blue.
using ChannelHistograms = std::array<std::array<std::uint32_t, 256>, 4>;
ChannelHistograms calculateHistograms(const imageio::Image& image);
// The filled outline of one channel's counts over a width x height area:
// the baseline, a smooth curve through the counts and back along the baseline.
ui::Path histogramPath(const std::array<std::uint32_t, 256>& counts, double maxLength, double width, double height,
                       double scale);

class HistogramDisplay : public ui::View {
public:
    static constexpr double kScale = 0.006;

    explicit HistogramDisplay(const ui::Rect& frame);

    const std::optional<imageio::Image>& imageRef() const { return image_; }
    // Redraws at once.
    void setImageRef(std::optional<imageio::Image> image);
    // Recomputes the curves from the image at the view's current size.
    void redraw();

    // The curves, drawn as layers one above the other in this order: each
    // filled in translucent white and outlined in white. None without an image.
    const std::optional<ui::Path>& redLayer() const { return curves_[0]; }
    const std::optional<ui::Path>& greenLayer() const { return curves_[1]; }
    const std::optional<ui::Path>& blueLayer() const { return curves_[2]; }

    void draw(ui::DrawingContext& context, const ui::Rect& rect) const override;

private:
    std::optional<imageio::Image> image_;
    std::array<std::optional<ui::Path>, 3> curves_;
};

}  // namespace quorin

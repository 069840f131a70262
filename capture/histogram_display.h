// The camera screen's histogram: three filled curves (red, green, blue) of
// the channel counts of the last image it was given, drawn over the view's
// frame with a fixed vertical gain.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>

#include "platform/imageio/image.h"
#include "platform/ui/layers.h"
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
    void redraw();
    void layoutSubviews() override;

    ui::ShapeLayer& redLayer() { return *layers_[0]; }
    ui::ShapeLayer& greenLayer() { return *layers_[1]; }
    ui::ShapeLayer& blueLayer() { return *layers_[2]; }

private:
    std::optional<imageio::Image> image_;
    std::array<std::shared_ptr<ui::ShapeLayer>, 3> layers_;
};

}  // namespace quorin

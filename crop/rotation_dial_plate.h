// The dial's circular scale: a ring of 2° marks and one of 10° marks, each
// one base mark repeated by a replicator, degree numbers every n-th 10°
// mark (0 upright at the bottom), and a dot at the centre.
#pragma once

#include <memory>
#include <vector>

#include "crop/rotation_dial_config.h"
#include "platform/ui/layers.h"
#include "platform/ui/view.h"

namespace quorin {

class RotationDialPlate : public ui::View {
public:
    static constexpr double scaleMarkInset = 0;
    static constexpr double numberInset = 10;
    // The caption-2 text style's point size, at which the numbers are set (a
    // text layer sizes its text by its own font size, not its font's).
    static constexpr double caption2PointSize = 11;

    RotationDialPlate(const ui::Rect& frame, DialConfig::Config config);

    const std::shared_ptr<ui::ReplicatorLayer> smallDotLayer;
    const std::shared_ptr<ui::ReplicatorLayer> bigDotLayer;
    DialConfig::Config config;
    // The degree numbers, in the order drawn.
    const std::vector<std::shared_ptr<ui::TextLayer>>& numberLayers() const { return numbers_; }

private:
    void drawSmallScale();
    void drawBigScale();
    void drawScale(ui::ReplicatorLayer& ring, double side, const ui::Color& colour);
    void drawAngleNumbers();
    void drawCenterAxis();

    std::vector<std::shared_ptr<ui::TextLayer>> numbers_;
};

}  // namespace quorin

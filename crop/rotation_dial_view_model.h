// Turns successive touch points into rotation steps about the calculator's
// centre, folded into [−π, π], and publishes each step (zero steps too)
// through the observable `rotationAngle`.
#pragma once

#include <optional>

#include "crop/crop_angle.h"
#include "crop/crop_geometry.h"
#include "platform/ui/observable.h"

namespace quorin {

class RotationDialViewModel {
public:
    std::optional<RotationCalculator> rotationCal;
    // The last step, not the total rotation.
    ui::Observable<CGAngle> rotationAngle{CGAngle::fromRadians(0)};

    const std::optional<ui::Point>& touchPoint() const { return touchPoint_; }
    // Stores the point; with a previous point and a calculator, publishes the step.
    void setTouchPoint(std::optional<ui::Point> point);

private:
    std::optional<ui::Point> touchPoint_;
};

}  // namespace quorin

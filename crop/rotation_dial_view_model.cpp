/*
 * Each call pairs the new touch point with the stored one; an empty point ends the chain, so the
 * next touch yields no step.
 */
#include "crop/rotation_dial_view_model.h"

namespace quorin {

void RotationDialViewModel::setTouchPoint(std::optional<ui::Point> point) {
    const std::optional<ui::Point> previous = touchPoint_;
    touchPoint_ = point;
    if (!previous || !point || !rotationCal) return;
    rotationCal->currentPoint = point;
    rotationCal->previousPoint = previous;
    double step = rotationCal->rotationBetween(*point, *previous);
    // Across the ±π seam, 6.2 becomes about −0.083.
    if (step > cropPi) step -= 6.283185307179586;
    else if (step < -cropPi) step += 6.283185307179586;
    rotationAngle = CGAngle::fromRadians(step);
}

}  // namespace quorin

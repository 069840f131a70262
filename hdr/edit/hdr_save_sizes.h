// The sizes and turns of the HDR editing screen's saves: every saved image
// is redrawn to a fixed size first (8064 x 6048 large, 4032 x 3024
// standard, swapped for portrait; the aspect ratio is not kept), then
// turned. Portrait means narrower than tall.
#pragma once

#include "platform/imageio/geometry.h"
#include "platform/imageio/orientation.h"

namespace quorin {

struct HdrSaveGeometry {
    imageio::Size size;  // the redraw, before the turn
    float angle = 0;     // radians, clockwise as shown
    // The orientation the saved file is tagged with so that the turned
    // pixels show as the screen showed the result: the turn undone.
    imageio::Orientation shownAs = imageio::Orientation::up;
};

// The corrected result: large when `large` (manual HDR, format 5, wider
// than 3024); portrait turned by pi/2; a large landscape by pi in edit mode.
HdrSaveGeometry finalSaveGeometry(imageio::Size image, bool large, bool editMode);
// The uncorrected result: large when wider than 3024; portrait turned by
// pi/2; a large landscape by pi.
HdrSaveGeometry uncorrectedSaveGeometry(imageio::Size image);

}  // namespace quorin

// The centring layout of the HDR bracket frame selector, also used by the
// slow-motion list and the editor's depth-effect list: 100 x 25 items,
// 5-point insets, a scroll comes to rest with the nearest item centred.
#pragma once

#include "pickers/centre_snapping_flow_layout.h"

namespace quorin {

class HdrFlowLayoutHoeizontal : public CentreSnappingFlowLayout {
public:
    HdrFlowLayoutHoeizontal() : CentreSnappingFlowLayout({100, 25}, 5, ui::EdgeInsets::all(5)) {}
};

}  // namespace quorin

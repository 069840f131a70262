// The centre-snapping layouts of the rulers: each differs only in its own
// item size (which sets the side insets) and its insets at creation.
#pragma once

#include "pickers/centre_snapping_flow_layout.h"

namespace quorin {

#define QUORIN_SNAPPING_LAYOUT(Name, width, height, inset)                                                    \
    class Name : public CentreSnappingFlowLayout {                                                              \
    public:                                                                                                     \
        Name() : CentreSnappingFlowLayout({width, height}, 5, ui::EdgeInsets::all(inset)) {}                    \
    };

QUORIN_SNAPPING_LAYOUT(RulerFlowLayout, 35, 35, 0)
QUORIN_SNAPPING_LAYOUT(ISOFlowLayout, 65, 35, 0)
QUORIN_SNAPPING_LAYOUT(ShutterSpeedFlowLayout, 45, 35, 0)
QUORIN_SNAPPING_LAYOUT(ZoomPanelRulerFlowLayout, 45, 35, 0)
QUORIN_SNAPPING_LAYOUT(PhotoQualityFlowLayoutHoeizontal, 35, 35, 5)
QUORIN_SNAPPING_LAYOUT(PaggedFlowLayout, 35, 35, 5)
QUORIN_SNAPPING_LAYOUT(PaggedFlowLayoutTimer, 35, 35, 5)
QUORIN_SNAPPING_LAYOUT(PaggedFlowLayoutHoeizontal, 60, 60, 5)
QUORIN_SNAPPING_LAYOUT(VideoStabilizationModeListFlowLayoutHoeizontal, 200, 50, 5)

#undef QUORIN_SNAPPING_LAYOUT

}  // namespace quorin

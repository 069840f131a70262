#include "camera_panels/mode_tools.h"

#include "camera_panels/panel_layout.h"
#include "pickers/ruler_cells.h"

namespace quorin {

ModeTools::ModeTools(const ui::Rect& frame) : ui::View(frame) {
    registerPickerNibs();
    ui::Rect band = bounds();
    ndFrameList = addPicker<NDFrameList>(*this, band);
    ndSecondsList = addPicker<NDsecondsList>(*this, band);
    slowMotionList = addPicker<SlowMotionList>(*this, band);
    cameraFramerateList = addPicker<CameraFramerateList>(*this, band);
    timeLapseInterval = addPicker<TimeLapseInterval>(*this, band);
    // Nothing shows until a mode asks for its tool.
    for (auto& view : subviews()) view->setAlpha(0);
}

}  // namespace quorin

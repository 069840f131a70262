// The mode tools above the shutter: the pickers of the current camera mode
// (ND frames and seconds, slow-motion rate, frame rate, time-lapse
// interval). The pickers of the depth, panorama, HDR and dual-video tools
// join them as those tools are built.
#pragma once

#include "pickers/frame_count_rulers.h"
#include "pickers/timer_bars.h"
#include "pickers/video_format_bars.h"
#include "platform/ui/view.h"

namespace quorin {

class ModeToolsDelegate {
public:
    virtual ~ModeToolsDelegate() = default;
};

class ModeTools : public ui::View {
public:
    explicit ModeTools(const ui::Rect& frame = {0, 0, 390, 60});

    ui::Weak<ModeToolsDelegate> delegate;
    ui::Weak<NDFrameList> ndFrameList;
    ui::Weak<NDsecondsList> ndSecondsList;
    ui::Weak<SlowMotionList> slowMotionList;
    ui::Weak<CameraFramerateList> cameraFramerateList;
    ui::Weak<TimeLapseInterval> timeLapseInterval;
};

}  // namespace quorin

// The level meter of the sound modes: the stereo recorder draws its two
// channels' levels here.
#pragma once

#include "platform/ui/view.h"

namespace quorin {

class StereoLevelMeterView : public ui::View {
public:
    explicit StereoLevelMeterView(const ui::Rect& frame = {}) : ui::View(frame) {}
};

}  // namespace quorin

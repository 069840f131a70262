#include "platform/ui/hardware_buttons.h"

#include <algorithm>
#include <cmath>

#include "platform/dispatch/notification_center.h"

namespace ui {

HardwareButtons& HardwareButtons::shared() {
    static HardwareButtons buttons;
    return buttons;
}

void HardwareButtons::setOutputVolume(float volume) {
    if (std::isnan(volume)) return;
    outputVolume_ = std::clamp(volume, 0.0f, 1.0f);
}

void HardwareButtons::press(HardwareButton button) {
    float step = button == HardwareButton::volumeUp ? volumeStep : -volumeStep;
    // Whole steps, so that a run of presses lands exactly on the ends.
    setOutputVolume(std::round((outputVolume_ + step) / volumeStep) * volumeStep);
    dispatch::NotificationCenter::defaultCenter().post(pressedNotification, this,
                                                       {{"button", button}, {"outputVolume", outputVolume_}});
}

}  // namespace ui

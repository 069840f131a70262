/*
 * Keeps no volume of its own: reads, writes and presses go to the shared audio session, and a
 * press is then announced through the default notification center.
 */
#include "platform/ui/hardware_buttons.h"

#include <cmath>

#include "platform/dispatch/notification_center.h"
#include "platform/media/audio_session.h"

namespace ui {

HardwareButtons& HardwareButtons::shared() {
    static HardwareButtons buttons;
    return buttons;
}

float HardwareButtons::outputVolume() const { return media::AudioSession::shared().outputVolume(); }

void HardwareButtons::setOutputVolume(float volume) {
    // Comparisons with NaN are false, so a clamp could let it through; the volume stays as it was.
    if (std::isnan(volume)) return;
    media::AudioSession::shared().setOutputVolume(volume);
}

void HardwareButtons::press(HardwareButton button) {
    // The step comes first, so that the outputVolume posted below is the new one.
    media::AudioSession::shared().pressVolumeButton(button == HardwareButton::volumeUp);
    dispatch::NotificationCenter::defaultCenter().post(pressedNotification, this,
                                                       {{"button", button}, {"outputVolume", outputVolume()}});
}

}  // namespace ui

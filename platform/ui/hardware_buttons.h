// The device's volume buttons and the system output volume they move. The
// window host's keys and the test scripts press them; the audio side reads
// the volume and listens for presses.
//
// A press moves the volume one step (a sixteenth, kept within 0 ... 1) and
// posts `pressedNotification` (object: the buttons; user info "button": the
// HardwareButton, "outputVolume": the volume afterwards, a float) even at
// the end of the scale, where the volume stays: the press still happened.
// Main thread only.
#pragma once

namespace ui {

enum class HardwareButton { volumeUp, volumeDown };

class HardwareButtons {
public:
    static HardwareButtons& shared();

    static constexpr const char* pressedNotification = "HardwareButtonPressedNotification";
    static constexpr float volumeStep = 1.0f / 16;

    float outputVolume() const { return outputVolume_; }
    // Clamped to 0 ... 1; posts nothing.
    void setOutputVolume(float volume);
    void press(HardwareButton button);

private:
    HardwareButtons() = default;
    float outputVolume_ = 0.5f;
};

}  // namespace ui

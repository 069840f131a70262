// The device's volume buttons. The window host's keys and the test scripts
// press them; they move the system output volume, which the shared audio
// session holds, so its volume observers hear each step.
//
// A press moves the volume one step (a sixteenth, kept within 0 ... 1) and
// posts `pressedNotification` (object: the buttons; user info "button": the
// HardwareButton, "outputVolume": the volume afterwards, a float) even at
// the end of the scale, where the volume stays: the press still happened
// (the audio session's observers hear only a change).
// Main thread only.
#pragma once

namespace ui {

enum class HardwareButton { volumeUp, volumeDown };

class HardwareButtons {
public:
    static HardwareButtons& shared();

    static constexpr const char* pressedNotification = "HardwareButtonPressedNotification";
    static constexpr float volumeStep = 1.0f / 16;

    // The shared audio session's output volume.
    float outputVolume() const;
    // Clamped to 0 ... 1; posts nothing.
    void setOutputVolume(float volume);
    void press(HardwareButton button);

private:
    HardwareButtons() = default;
};

}  // namespace ui

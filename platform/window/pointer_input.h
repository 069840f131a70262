// A desktop's pointer and keys standing in for fingers and the device's
// buttons: the left button is a finger on the screen, the wheel a finger
// that drags while the wheel turns (so scrolling views scroll as they would
// under a finger), the wheel with the pinch modifier two fingers spreading
// or closing about the pointer, two keys are the volume buttons and two turn
// the phone. Points are in the key window's space; times are the program's
// clock.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/ui/geometry.h"
#include "platform/ui/hardware_buttons.h"

namespace ui {
class TouchDriver;
class Window;
}  // namespace ui

namespace window {

class PointerInput {
public:
    // `keyWindow` names the window that receives touches (none: they are dropped).
    explicit PointerInput(std::function<ui::Window*()> keyWindow);
    ~PointerInput();
    PointerInput(const PointerInput&) = delete;
    PointerInput& operator=(const PointerInput&) = delete;

    void press(ui::Point at);
    void move(ui::Point to);
    void release(ui::Point at);

    // The wheel turned by (dx, dy) notches with the pointer at `at`; positive
    // dy turns away from the user, showing what lies above.
    void wheel(ui::Point at, double dx, double dy, double now);
    // Lifts the wheel's finger once the wheel has rested for `wheelRest`.
    void tick(double now);
    bool isWheelTouching() const { return wheelFinger_ != 0; }

    // The wheel turned by `notches` with the pinch modifier held: two
    // fingers about `at` spread (away from the user) or close, by
    // `pinchPerNotch` a notch; lifted like the wheel's finger.
    void pinchWheel(ui::Point at, double notches, double now);
    // A whole pinch about `at`: two fingers from `pinchSpread` apart to
    // `scale` times that, in `steps` moves.
    void pinch(ui::Point at, double scale, int steps = 10);
    bool isPinching() const { return !pinchFingers_.empty(); }

    void key(ui::HardwareButton button);
    // The phone turned a quarter to the left (true) or right, through
    // portrait, landscape left, upside down and landscape right: the
    // sensors' gravity follows.
    void turn(bool left);

    static constexpr double wheelRest = 0.15;
    static constexpr double pointsPerNotch = 40;
    static constexpr double pinchSpread = 100;
    static constexpr double pinchPerNotch = 1.1;

private:
    // The driver of the current key window (made again when it changes).
    ui::TouchDriver* driver();
    void liftWheel();
    void liftPinch();
    void placePinch(ui::Point at, double spread);

    std::function<ui::Window*()> keyWindow_;
    std::unique_ptr<ui::TouchDriver> driver_;
    std::weak_ptr<const void> driverWindowLife_;
    ui::Window* driverWindow_ = nullptr;
    int buttonFinger_ = 0;
    int wheelFinger_ = 0;
    ui::Point wheelAt_;
    double lastWheel_ = 0;
    std::vector<int> pinchFingers_;
    ui::Point pinchAt_;
    double pinchSpread_ = pinchSpread;
    int turns_ = 0;  // quarter turns to the left from portrait, 0 to 3
};

}  // namespace window

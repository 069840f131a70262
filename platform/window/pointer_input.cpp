/*
 * Feeds pointer, wheel and pinch input to a touch driver as fingers on the key window, and passes
 * key presses and turns to the simulated device. One gesture runs at a time: a button drag, a
 * wheel drag or a pinch, and the others are ignored until it is lifted. A finger number of 0, or
 * an empty pinchFingers_, means no such gesture. Wheel gestures have no natural end, so tick must
 * be called regularly, on the same clock as the wheel calls, to lift them.
 */
#include "platform/window/pointer_input.h"

#include <algorithm>
#include <cmath>

#include "platform/motion/motion_manager.h"
#include "platform/ui/device.h"
#include "platform/ui/touch_driver.h"
#include "platform/ui/window.h"

namespace window {

PointerInput::PointerInput(std::function<ui::Window*()> keyWindow) : keyWindow_(std::move(keyWindow)) {}

PointerInput::~PointerInput() {
    // A driver whose window is gone must not send its last cancellations there.
    if (driver_ && driverWindowLife_.expired()) (void)driver_.release();
}

ui::TouchDriver* PointerInput::driver() {
    ui::Window* w = keyWindow_ ? keyWindow_() : nullptr;
    // The address alone is not enough: a new window may be created where a destroyed one stood,
    // and the expired lifetime tells them apart.
    if (w != driverWindow_ || (driver_ && driverWindowLife_.expired())) {
        if (driver_ && driverWindowLife_.expired()) (void)driver_.release();
        driver_.reset();
        // Finger numbers belong to the driver that gave them out, so a gesture under way ends here
        // and its later moves and releases do nothing.
        buttonFinger_ = wheelFinger_ = 0;
        pinchFingers_.clear();
        driverWindow_ = w;
        if (w) {
            driver_ = std::make_unique<ui::TouchDriver>(*w);
            driverWindowLife_ = w->lifetime();
        }
    }
    return driver_.get();
}

void PointerInput::press(ui::Point at) {
    auto* d = driver();
    if (!d || buttonFinger_ || wheelFinger_ || isPinching()) return;
    buttonFinger_ = d->down(at);
}

void PointerInput::move(ui::Point to) {
    auto* d = driver();
    if (d && buttonFinger_) d->move(buttonFinger_, to);
}

void PointerInput::release(ui::Point at) {
    auto* d = driver();
    if (!d || !buttonFinger_) return;
    // up takes no point, so the finger is first brought to where the button was let go.
    d->move(buttonFinger_, at);
    d->up(buttonFinger_);
    buttonFinger_ = 0;
}

void PointerInput::wheel(ui::Point at, double dx, double dy, double now) {
    auto* d = driver();
    if (!d || buttonFinger_ || isPinching()) return;  // a held button already drags
    // Only the first notch uses `at`; later ones go on from wheelAt_ even if the pointer has
    // moved. Two notches of dy 1 leave the finger 80 points below its start.
    if (!wheelFinger_) {
        wheelAt_ = at;
        wheelFinger_ = d->down(at);
    }
    // The content follows the finger: turning away from the user shows what is above.
    wheelAt_ = {wheelAt_.x - dx * pointsPerNotch, wheelAt_.y + dy * pointsPerNotch};
    d->move(wheelFinger_, wheelAt_);
    lastWheel_ = now;
}

// One time serves both gestures, since neither can start while the other is down.
void PointerInput::tick(double now) {
    if (now - lastWheel_ < wheelRest) return;
    if (wheelFinger_) liftWheel();
    if (isPinching()) liftPinch();
}

// driver() may find a new window and zero wheelFinger_, so the finger is tested after that call.
void PointerInput::liftWheel() {
    if (auto* d = driver(); d && wheelFinger_) d->up(wheelFinger_);
    wheelFinger_ = 0;
}

// Two fingers level about `at`, `spread` apart.
void PointerInput::placePinch(ui::Point at, double spread) {
    // The first call puts both fingers down and later ones move them, so callers need not tell the
    // two apart.
    auto* d = driver();
    if (!d) return;
    const std::vector<ui::Point> places = {{at.x - spread / 2, at.y}, {at.x + spread / 2, at.y}};
    if (pinchFingers_.empty()) pinchFingers_ = d->down(places);
    else d->move(pinchFingers_, places);
}

void PointerInput::pinchWheel(ui::Point at, double notches, double now) {
    if (!driver() || buttonFinger_ || wheelFinger_) return;
    if (!isPinching()) {
        pinchAt_ = at;
        pinchSpread_ = pinchSpread;
        placePinch(pinchAt_, pinchSpread_);
    }
    // Each notch multiplies the spread: 100 becomes 110, then 121, and a notch of -1 divides by
    // 1.1. The lower limit keeps the fingers from meeting.
    pinchSpread_ = std::clamp(pinchSpread_ * std::pow(pinchPerNotch, notches), 2.0, 4000.0);
    placePinch(pinchAt_, pinchSpread_);
    lastWheel_ = now;
}

void PointerInput::pinch(ui::Point at, double scale, int steps) {
    if (!driver() || buttonFinger_ || wheelFinger_ || isPinching()) return;
    placePinch(at, pinchSpread);
    // At least one step, as the loop divides by it. With scale 2 and 10 steps the spread goes 100,
    // 110, 120 and so on to 200.
    steps = std::max(1, steps);
    for (int i = 1; i <= steps; ++i) placePinch(at, pinchSpread * (1 + (scale - 1) * double(i) / steps));
    liftPinch();
}

void PointerInput::liftPinch() {
    if (auto* d = driver(); d && isPinching()) d->up(pinchFingers_);
    pinchFingers_.clear();
}

void PointerInput::key(ui::HardwareButton button) { ui::HardwareButtons::shared().press(button); }

void PointerInput::turn(bool left) {
    using O = motion::DeviceOrientation;
    static constexpr O byTurns[] = {O::portrait, O::landscapeLeft, O::portraitUpsideDown, O::landscapeRight};
    // Adding 3 modulo 4 is one step back without going negative: a right turn from 0 gives 3,
    // landscapeRight.
    turns_ = (turns_ + (left ? 1 : 3)) % 4;
    motion::SimulatedMotion::shared().hold(byTurns[turns_]);
    // The cast by number needs both orientation enums to give these four the same values.
    ui::Device::current().setOrientation(static_cast<ui::DeviceOrientation>(static_cast<int>(byTurns[turns_])));
}

}  // namespace window

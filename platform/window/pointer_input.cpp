#include "platform/window/pointer_input.h"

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
    if (w != driverWindow_ || (driver_ && driverWindowLife_.expired())) {
        if (driver_ && driverWindowLife_.expired()) (void)driver_.release();
        driver_.reset();
        buttonFinger_ = wheelFinger_ = 0;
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
    if (!d || buttonFinger_) return;
    buttonFinger_ = d->down(at);
}

void PointerInput::move(ui::Point to) {
    auto* d = driver();
    if (d && buttonFinger_) d->move(buttonFinger_, to);
}

void PointerInput::release(ui::Point at) {
    auto* d = driver();
    if (!d || !buttonFinger_) return;
    d->move(buttonFinger_, at);
    d->up(buttonFinger_);
    buttonFinger_ = 0;
}

void PointerInput::wheel(ui::Point at, double dx, double dy, double now) {
    auto* d = driver();
    if (!d || buttonFinger_) return;  // a held button already drags
    if (!wheelFinger_) {
        wheelAt_ = at;
        wheelFinger_ = d->down(at);
    }
    // The content follows the finger: turning away from the user shows what is above.
    wheelAt_ = {wheelAt_.x - dx * pointsPerNotch, wheelAt_.y + dy * pointsPerNotch};
    d->move(wheelFinger_, wheelAt_);
    lastWheel_ = now;
}

void PointerInput::tick(double now) {
    if (wheelFinger_ && now - lastWheel_ >= wheelRest) liftWheel();
}

void PointerInput::liftWheel() {
    if (auto* d = driver(); d && wheelFinger_) d->up(wheelFinger_);
    wheelFinger_ = 0;
}

void PointerInput::key(ui::HardwareButton button) { ui::HardwareButtons::shared().press(button); }

}  // namespace window

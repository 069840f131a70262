/*
 * Installs one observer, shared by the whole button class, that hands each touch step to the
 * button's next responder and prints a line for it.
 */
#include "app/core/button_touches.h"

#include "platform/foundation/console.h"
#include "platform/ui/button.h"

namespace quorin {

void installButtonTouchForwarding() {
    ui::Button::setTouchObserver([](ui::Button& button, ui::TouchPhase phase, const ui::Touches& touches,
                                    const ui::Event& event) {
        // May be null; the step is then not passed on, but its line is still printed.
        auto* next = button.nextResponder();
        const char* line = nullptr;
        switch (phase) {
            case ui::TouchPhase::began:
                if (next) next->touchesBegan(touches, event);
                line = "UIButton touchesBegan";
                break;
            case ui::TouchPhase::moved:
                if (next) next->touchesMoved(touches, event);
                line = "UIButton touchesMoved";
                break;
            case ui::TouchPhase::ended:
                if (next) next->touchesEnded(touches, event);
                line = "UIButton touchesEnded";
                break;
            case ui::TouchPhase::cancelled:
                if (next) next->touchesCancelled(touches, event);
                line = "UIButton touchesCancelled";
                break;
            // Nothing is forwarded for a touch that has not moved, and line stays null, so nothing
            // is printed either.
            case ui::TouchPhase::stationary: break;
        }
        if (line) foundation::debug(line);
    });
}

}  // namespace quorin

// A recogniser delegate that refuses touches beginning on a control, so a
// button over a view with a tap or pinch recogniser gets its touch alone
// (the indicators' buttons over the camera preview).
#pragma once

#include "platform/ui/control.h"
#include "platform/ui/gesture_recognizer.h"
#include "platform/ui/object.h"
#include "platform/ui/responder.h"

namespace quorin {

class ControlTouchFilter : public ui::Object, public ui::GestureRecognizerDelegate {
public:
    bool gestureRecognizerShouldReceiveTouch(ui::GestureRecognizer&, const ui::Touch& touch) override {
        for (auto* view = touch.view.get(); view; view = view->superview())
            if (dynamic_cast<ui::Control*>(view)) return false;
        return true;
    }
};

}  // namespace quorin

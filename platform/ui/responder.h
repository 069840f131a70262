// Responders, touches and named actions.
//
// A responder receives touches and may become the first responder (the
// object that receives typing and edit commands). What it does not handle
// goes up the responder chain: a view passes to its view controller (when it
// is that controller's root view) or its superview, a controller to its
// view's superview, a window to the application, the application to its
// delegate. By default every touch is forwarded this way.
//
// Named actions ("shutterButtonAction:", "paste:", "dismissKeyboard") are
// how controls, gestures and menus reach their targets: a responder defines
// the actions it answers; a whole class of responders can be given an action
// at once (`registerAction<ViewController>`), as an extension of that class.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/geometry.h"
#include "platform/ui/object.h"

namespace ui {

class View;
class Window;
class GestureRecognizer;

enum class TouchPhase { began, moved, stationary, ended, cancelled };

class Touch {
public:
    TouchPhase phase = TouchPhase::began;
    Point locationInWindow;
    Point previousLocationInWindow;
    int tapCount = 1;
    double timestamp = 0;
    Weak<View> view;  // the view the touch began in
    Weak<Window> window;
    std::vector<Weak<GestureRecognizer>> gestureRecognizers;
    bool cancelledInView = false;  // a recogniser took it from its view

    // Location in `view`'s coordinates (window coordinates for null).
    Point location(const View* in) const;
    Point previousLocation(const View* in) const;
};

using Touches = std::vector<Touch*>;

struct Event {
    double timestamp = 0;
    Touches allTouches;
    Touches touchesFor(const View* view) const;
};

using ActionHandler = std::function<void(Object* sender)>;

class Responder : public Object {
public:
    Responder() = default;
    ~Responder() override;

    virtual Responder* nextResponder() const { return nullptr; }

    // ---- first responder (one for the whole application)
    static Responder* firstResponder();
    virtual bool canBecomeFirstResponder() const { return false; }
    virtual bool becomeFirstResponder();
    virtual bool canResignFirstResponder() const { return true; }
    virtual bool resignFirstResponder();
    bool isFirstResponder() const { return firstResponder() == this; }

    // ---- touches: forwarded to the next responder unless overridden
    virtual void touchesBegan(const Touches& touches, const Event& event);
    virtual void touchesMoved(const Touches& touches, const Event& event);
    virtual void touchesEnded(const Touches& touches, const Event& event);
    virtual void touchesCancelled(const Touches& touches, const Event& event);

    // ---- named actions
    // Whether this responder answers `action` now (edit menus ask this).
    virtual bool canPerformAction(std::string_view action, Object* sender) const;
    bool respondsToAction(std::string_view action) const;
    // Runs the action when this responder defines it; false otherwise.
    bool performAction(std::string_view action, Object* sender);
    // The first responder in the chain from this one that can perform it.
    Responder* targetForAction(std::string_view action, Object* sender);

protected:
    void defineAction(std::string action, ActionHandler handler);

private:
    std::map<std::string, ActionHandler, std::less<>> actions_;
};

namespace detail {
using SharedAction = std::function<bool(Responder&, Object* sender, bool perform)>;
void addSharedAction(std::string action, SharedAction handler);
}  // namespace detail

// Gives every responder of type T (subclasses included) the named action.
template <class T>
void registerAction(std::string action, std::function<void(T&, Object* sender)> handler) {
    detail::addSharedAction(std::move(action), [handler](Responder& r, Object* sender, bool perform) {
        auto* target = dynamic_cast<T*>(&r);
        if (!target) return false;
        if (perform) handler(*target, sender);
        return true;
    });
}

}  // namespace ui

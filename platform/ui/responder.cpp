/*
 * Keeps the application's one first responder, passes touches up the responder chain and resolves
 * named actions. Touches climb one link at a time through `nextResponder()`. An action is looked
 * up first in the responder's own map, then in a process-wide list of actions shared by type.
 * `targetForAction` walks the same chain to find who can answer.
 */
#include "platform/ui/responder.h"

#include <algorithm>

#include "platform/ui/view.h"

namespace ui {

namespace {
// Not owning: the destructor of `Responder` clears it, so it never outlives the object it points
// to.
Responder* currentFirstResponder = nullptr;

// A function-local static is built on first use, so actions can be registered during static
// initialisation of other units.
std::vector<std::pair<std::string, detail::SharedAction>>& sharedActions() {
    static std::vector<std::pair<std::string, detail::SharedAction>> actions;
    return actions;
}
}  // namespace

void detail::addSharedAction(std::string action, SharedAction handler) {
    sharedActions().emplace_back(std::move(action), std::move(handler));
}

Point Touch::location(const View* in) const {
    if (!in) return locationInWindow;
    return in->convertFromWindow(locationInWindow);
}

Point Touch::previousLocation(const View* in) const {
    if (!in) return previousLocationInWindow;
    return in->convertFromWindow(previousLocationInWindow);
}

Touches Event::touchesFor(const View* view) const {
    Touches out;
    for (Touch* t : allTouches) {
        if (t->view.get() == view) out.push_back(t);
    }
    return out;
}

Responder::~Responder() {
    if (currentFirstResponder == this) currentFirstResponder = nullptr;
}

Responder* Responder::firstResponder() { return currentFirstResponder; }

// The current holder must agree to resign first; if it refuses, nothing changes and the result is
// false. Asking again while already first responder succeeds without any checks.
bool Responder::becomeFirstResponder() {
    if (currentFirstResponder == this) return true;
    if (!canBecomeFirstResponder()) return false;
    if (currentFirstResponder && !currentFirstResponder->resignFirstResponder()) return false;
    currentFirstResponder = this;
    return true;
}

bool Responder::resignFirstResponder() {
    if (currentFirstResponder != this) return true;
    if (!canResignFirstResponder()) return false;
    currentFirstResponder = nullptr;
    return true;
}

void Responder::touchesBegan(const Touches& touches, const Event& event) {
    if (auto* next = nextResponder()) next->touchesBegan(touches, event);
}
void Responder::touchesMoved(const Touches& touches, const Event& event) {
    if (auto* next = nextResponder()) next->touchesMoved(touches, event);
}
void Responder::touchesEnded(const Touches& touches, const Event& event) {
    if (auto* next = nextResponder()) next->touchesEnded(touches, event);
}
void Responder::touchesCancelled(const Touches& touches, const Event& event) {
    if (auto* next = nextResponder()) next->touchesCancelled(touches, event);
}

void Responder::defineAction(std::string action, ActionHandler handler) { actions_[std::move(action)] = std::move(handler); }

// Shared handlers are asked with `perform` false, which only tests whether the type matches.
// Nothing runs, which is why casting away const is acceptable here.
bool Responder::respondsToAction(std::string_view action) const {
    if (actions_.find(action) != actions_.end()) return true;
    auto& self = const_cast<Responder&>(*this);
    for (auto& [name, handler] : sharedActions()) {
        if (name == action && handler(self, nullptr, false)) return true;
    }
    return false;
}

bool Responder::canPerformAction(std::string_view action, Object*) const { return respondsToAction(action); }

// The responder's own definition hides a shared one of the same name. Among shared ones the
// earliest registered that accepts this type runs, and the search stops there.
bool Responder::performAction(std::string_view action, Object* sender) {
    if (auto it = actions_.find(action); it != actions_.end()) {
        auto handler = it->second;  // the handler may redefine the action
        handler(sender);
        return true;
    }
    for (auto& [name, handler] : sharedActions()) {
        if (name == action && handler(*this, sender, true)) return true;
    }
    return false;
}

Responder* Responder::targetForAction(std::string_view action, Object* sender) {
    for (Responder* r = this; r; r = r->nextResponder()) {
        if (r->canPerformAction(action, sender)) return r;
    }
    return nullptr;
}

}  // namespace ui

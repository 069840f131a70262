/*
 * Turns touches into control events and delivers them to the registered targets. The began, moved
 * and ended handlers follow the first touch of the set; they update the highlight and inside flags
 * and run the tracking hook before sending events, so actions see the current state. A real change
 * of the enabled, selected or highlighted flag requests a redraw and then calls stateDidChange,
 * while setting the same value again does nothing.
 */
#include "platform/ui/control.h"

#include <algorithm>

#include "platform/ui/application.h"

namespace ui {

void Control::setEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    setNeedsDisplay();
    stateDidChange();
}

void Control::setSelected(bool selected) {
    if (selected_ == selected) return;
    selected_ = selected;
    setNeedsDisplay();
    stateDidChange();
}

void Control::setHighlighted(bool highlighted) {
    if (highlighted_ == highlighted) return;
    highlighted_ = highlighted;
    setNeedsDisplay();
    stateDidChange();
}

ControlState Control::state() const {
    ControlState s = ControlStates::normal;
    if (highlighted_) s |= ControlStates::highlighted;
    if (!enabled_) s |= ControlStates::disabled;
    if (selected_) s |= ControlStates::selected;
    return s;
}

void Control::addTarget(Responder* target, std::string action, ControlEvents events) {
    for (auto& t : targets_) {
        // Registering the same target and action again merges the events into one entry, so the
        // action is not called twice. Comparing viaResponderChain keeps an entry whose target is
        // gone from being taken for a null-target one.
        if (t.hasTarget && t.viaResponderChain == (target == nullptr) && t.target.get() == target && t.action == action) {
            t.events |= events;
            return;
        }
    }
    targets_.push_back({true, target == nullptr, Weak<Responder>(target), std::move(action), nullptr, events});
}

void Control::addAction(ControlEvents events, std::function<void(Control&)> action) {
    targets_.push_back({false, false, nullptr, {}, std::move(action), events});
}

// Only the given event bits are cleared, and an entry goes once it has none left. Block actions
// have no target, so their events are not cleared here.
void Control::removeTarget(const Responder* target, ControlEvents events) {
    for (auto& t : targets_) {
        if (t.hasTarget && t.target.get() == target) t.events &= ~events;
    }
    std::erase_if(targets_, [](const Target& t) { return t.events == 0; });
}

std::vector<std::string> Control::actionsForTarget(const Responder* target, ControlEvents event) const {
    std::vector<std::string> out;
    for (const auto& t : targets_) {
        if (t.hasTarget && t.target.get() == target && (t.events & event)) out.push_back(t.action);
    }
    return out;
}

bool Control::hasActions(ControlEvents events) const {
    return std::any_of(targets_.begin(), targets_.end(), [&](const Target& t) { return t.events & events; });
}

void Control::sendActions(ControlEvents events) {
    auto keepAlive = weak_from_this().lock();
    auto targets = targets_;  // an action may change the targets
    // An entry is called once per send even if several of its events match. Because this is a
    // copy, an entry removed by an earlier action still gets its call in this round.
    for (auto& t : targets) {
        if (!(t.events & events)) continue;
        if (t.block) t.block(*this);
        else if (t.viaResponderChain) Application::shared().sendAction(t.action, nullptr, this);
        else if (Responder* r = t.target.get()) r->performAction(t.action, this);
    }
}

bool Control::beginTracking(const Touch&, const Event&) { return true; }
bool Control::continueTracking(const Touch&, const Event&) { return true; }
void Control::endTracking(const Touch*, const Event&) {}
void Control::cancelTracking(const Event&) {}

void Control::touchesBegan(const Touches& touches, const Event& event) {
    if (!enabled_ || touches.empty()) return;
    const Touch& t = *touches.front();
    // If beginTracking returns false, only the later tracking hooks are skipped; highlighting and
    // events go on.
    tracking_ = beginTracking(t, event);
    touchInside_ = true;
    setHighlighted(true);
    sendActions(ControlEvent::touchDown | (t.tapCount > 1 ? ControlEvent::touchDownRepeat : 0));
}

void Control::touchesMoved(const Touches& touches, const Event& event) {
    if (!enabled_ || touches.empty()) return;
    const Touch& t = *touches.front();
    bool inside = bounds().insetBy(-dragSlop, -dragSlop).contains(t.location(this));
    ControlEvents events = inside ? ControlEvent::touchDragInside : ControlEvent::touchDragOutside;
    // touchInside_ still holds the previous position here, so enter and exit are added only on the
    // move that crosses the edge.
    if (inside != touchInside_) events |= inside ? ControlEvent::touchDragEnter : ControlEvent::touchDragExit;
    touchInside_ = inside;
    setHighlighted(inside);
    if (tracking_) tracking_ = continueTracking(t, event);
    sendActions(events);
}

void Control::touchesEnded(const Touches& touches, const Event& event) {
    if (!enabled_ || touches.empty()) return;
    const Touch& t = *touches.front();
    bool inside = bounds().insetBy(-dragSlop, -dragSlop).contains(t.location(this));
    // The flag keeps the final position while endTracking and the actions run, and is cleared
    // after them.
    touchInside_ = inside;
    setHighlighted(false);
    if (tracking_) endTracking(&t, event);
    tracking_ = false;
    sendActions(inside ? ControlEvent::touchUpInside | ControlEvent::primaryActionTriggered : ControlEvent::touchUpOutside);
    touchInside_ = false;
}

void Control::touchesCancelled(const Touches&, const Event& event) {
    // There is no enabled check, so a control disabled during a touch can still drop its
    // highlight. A control that ignored the touch sends no cancel event.
    if (!tracking_ && !isHighlighted()) return;
    setHighlighted(false);
    tracking_ = false;
    touchInside_ = false;
    cancelTracking(event);
    sendActions(ControlEvent::touchCancel);
}

}  // namespace ui

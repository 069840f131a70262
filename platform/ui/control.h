// Controls: views that turn touches into events (touch down, touch up
// inside, value changed, editing changed, ...) and send them to targets.
//
// A target is a responder and the name of one of its actions, called with
// the control as sender; a target of null sends the action along the
// responder chain. A block target is a plain function of the control.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/ui/view.h"

namespace ui {

using ControlEvents = unsigned;
namespace ControlEvent {
inline constexpr ControlEvents touchDown = 1u << 0;
inline constexpr ControlEvents touchDownRepeat = 1u << 1;
inline constexpr ControlEvents touchDragInside = 1u << 2;
inline constexpr ControlEvents touchDragOutside = 1u << 3;
inline constexpr ControlEvents touchDragEnter = 1u << 4;
inline constexpr ControlEvents touchDragExit = 1u << 5;
inline constexpr ControlEvents touchUpInside = 1u << 6;
inline constexpr ControlEvents touchUpOutside = 1u << 7;
inline constexpr ControlEvents touchCancel = 1u << 8;
inline constexpr ControlEvents valueChanged = 1u << 12;
inline constexpr ControlEvents primaryActionTriggered = 1u << 13;
inline constexpr ControlEvents editingDidBegin = 1u << 16;
inline constexpr ControlEvents editingChanged = 1u << 17;
inline constexpr ControlEvents editingDidEnd = 1u << 18;
inline constexpr ControlEvents editingDidEndOnExit = 1u << 19;
inline constexpr ControlEvents allTouchEvents = 0x0FFFu;
inline constexpr ControlEvents allEditingEvents = 0xF0000u;
inline constexpr ControlEvents allEvents = 0xFFFFFFFFu;
}  // namespace ControlEvent

using ControlState = unsigned;
namespace ControlStates {
inline constexpr ControlState normal = 0;
inline constexpr ControlState highlighted = 1u << 0;
inline constexpr ControlState disabled = 1u << 1;
inline constexpr ControlState selected = 1u << 2;
inline constexpr ControlState focused = 1u << 3;
}  // namespace ControlStates

class Control : public View {
public:
    using View::View;

    bool isEnabled() const { return enabled_; }
    virtual void setEnabled(bool enabled);
    bool isSelected() const { return selected_; }
    virtual void setSelected(bool selected);
    bool isHighlighted() const { return highlighted_; }
    virtual void setHighlighted(bool highlighted);
    ControlState state() const;

    void addTarget(Responder* target, std::string action, ControlEvents events);
    void addAction(ControlEvents events, std::function<void(Control&)> action);
    // Removes the target's actions for the events (all of them by default).
    void removeTarget(const Responder* target, ControlEvents events = ControlEvent::allEvents);
    std::vector<std::string> actionsForTarget(const Responder* target, ControlEvents event) const;
    bool hasActions(ControlEvents events) const;
    // Sends the actions registered for any of the events, in the order they were added.
    virtual void sendActions(ControlEvents events);

    bool isTracking() const { return tracking_; }
    bool isTouchInside() const { return touchInside_; }
    // How far outside its bounds a dragging finger still counts as inside.
    static constexpr double dragSlop = 70;

    // Tracking of one touch; subclasses read the touch to change their value.
    virtual bool beginTracking(const Touch& touch, const Event& event);
    virtual bool continueTracking(const Touch& touch, const Event& event);
    virtual void endTracking(const Touch* touch, const Event& event);
    virtual void cancelTracking(const Event& event);

    void touchesBegan(const Touches& touches, const Event& event) override;
    void touchesMoved(const Touches& touches, const Event& event) override;
    void touchesEnded(const Touches& touches, const Event& event) override;
    void touchesCancelled(const Touches& touches, const Event& event) override;

protected:
    // Called after enabled, selected or highlighted change.
    virtual void stateDidChange() {}

private:
    struct Target {
        bool hasTarget = false;
        bool viaResponderChain = false;  // added with a null target
        Weak<Responder> target;
        std::string action;
        std::function<void(Control&)> block;
        ControlEvents events = 0;
    };
    std::vector<Target> targets_;
    bool enabled_ = true;
    bool selected_ = false;
    bool highlighted_ = false;
    bool tracking_ = false;
    bool touchInside_ = false;
};

}  // namespace ui

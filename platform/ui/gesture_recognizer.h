// Gesture recognisers: tap (with a tap count), pan (location and
// translation), pinch (scale), long press (minimum duration on the clock)
// and swipe (direction).
//
// A window hands each touch first to the recognisers of the touched view
// and its ancestors, then to the view. A recogniser moves through its states
// (began, changed, ended; or failed, cancelled) and sends its actions on
// every state change that the platform reports (discrete recognisers: once,
// when recognised). When one recogniser begins or recognises, the others
// that share its touches fail unless a delegate lets them recognise
// together; when it cancels touches in its view, the view's touches are
// cancelled.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/ui/geometry.h"
#include "platform/ui/object.h"
#include "platform/ui/responder.h"

namespace ui {

class View;

enum class GestureState { possible, began, changed, ended, cancelled, failed };
inline constexpr GestureState recognized = GestureState::ended;

class GestureRecognizer;

class GestureRecognizerDelegate {
public:
    virtual ~GestureRecognizerDelegate() = default;
    virtual bool gestureRecognizerShouldBegin(GestureRecognizer&) { return true; }
    virtual bool gestureRecognizerShouldReceiveTouch(GestureRecognizer&, const Touch&) { return true; }
    virtual bool gestureRecognizerShouldRecognizeSimultaneously(GestureRecognizer&, GestureRecognizer&) { return false; }
};

class GestureRecognizer : public Object {
public:
    GestureRecognizer() = default;
    ~GestureRecognizer() override = default;

    // A named action of `target`, called with this recogniser as sender.
    void addTarget(Responder* target, std::string action);
    void addAction(std::function<void(GestureRecognizer&)> action);
    void removeTarget(const Responder* target);

    GestureState state() const { return state_; }
    View* view() const { return view_; }
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled);
    bool cancelsTouchesInView = true;
    bool delaysTouchesBegan = false;
    Weak<GestureRecognizerDelegate> delegate;

    // Centroid of the touches in `view`'s space (window space for null).
    Point location(const View* in) const;
    Point locationOfTouch(std::size_t index, const View* in) const;
    std::size_t numberOfTouches() const { return touches_.size(); }
    bool isDiscrete() const { return discrete_; }

    // ---- driven by the window
    virtual void touchesBegan(const Touches& touches, const Event& event);
    virtual void touchesMoved(const Touches& touches, const Event& event);
    virtual void touchesEnded(const Touches& touches, const Event& event);
    virtual void touchesCancelled(const Touches& touches, const Event& event);
    const std::vector<Touch*>& trackedTouches() const { return touches_; }
    // After a touch sequence: back to `possible` once finished.
    void resetIfFinished();

protected:
    explicit GestureRecognizer(bool discrete) : discrete_(discrete) {}
    // Moves to a state, sending the actions when the state is one that
    // reports (began, changed, ended, cancelled).
    void setState(GestureState state);
    // Begins when the delegate lets it, else fails.
    void beginIfAllowed();
    virtual void reset() {}
    Point centroidInWindow() const;
    void forget(const Touches& touches);

    std::vector<Touch*> touches_;
    Point lastLocation_;

private:
    friend class View;
    struct Target {
        Weak<Responder> target;
        std::string action;
        std::function<void(GestureRecognizer&)> block;
    };
    void sendActions();

    View* view_ = nullptr;
    GestureState state_ = GestureState::possible;
    bool enabled_ = true;
    bool discrete_ = false;
    std::vector<Target> targets_;
};

class TapGestureRecognizer : public GestureRecognizer {
public:
    TapGestureRecognizer() : GestureRecognizer(true) {}
    int numberOfTapsRequired = 1;
    int numberOfTouchesRequired = 1;

    void touchesBegan(const Touches& touches, const Event& event) override;
    void touchesMoved(const Touches& touches, const Event& event) override;
    void touchesEnded(const Touches& touches, const Event& event) override;

protected:
    void reset() override;

private:
    Point start_;
    std::size_t mostTouches_ = 0;
};

class PanGestureRecognizer : public GestureRecognizer {
public:
    PanGestureRecognizer() : GestureRecognizer(false) {}
    std::size_t minimumNumberOfTouches = 1;
    std::size_t maximumNumberOfTouches = 1000;
    // Distance a touch moves before the pan begins.
    static constexpr double hysteresis = 10;

    // Movement since the pan started (or since the last setTranslation), in
    // `view`'s coordinate directions.
    Point translation(const View* in) const;
    void setTranslation(Point translation, const View* in);
    // Points per second over the last move; zero when no time passed.
    Point velocity(const View* in) const;

    void touchesBegan(const Touches& touches, const Event& event) override;
    void touchesMoved(const Touches& touches, const Event& event) override;
    void touchesEnded(const Touches& touches, const Event& event) override;

protected:
    void reset() override;

private:
    Point vectorIn(Point windowVector, const View* in) const;
    Point start_;
    Point previous_;
    double previousTime_ = 0;
    Point lastVelocity_;
};

class PinchGestureRecognizer : public GestureRecognizer {
public:
    PinchGestureRecognizer() : GestureRecognizer(false) {}
    // Ratio of the current finger distance to the distance at the start
    // (times the scale last set).
    double scale() const { return scale_; }
    void setScale(double scale);

    void touchesBegan(const Touches& touches, const Event& event) override;
    void touchesMoved(const Touches& touches, const Event& event) override;
    void touchesEnded(const Touches& touches, const Event& event) override;

protected:
    void reset() override;

private:
    double spread() const;
    double scale_ = 1;
    double baseScale_ = 1;
    double referenceSpread_ = 0;
};

class LongPressGestureRecognizer : public GestureRecognizer {
public:
    LongPressGestureRecognizer() : GestureRecognizer(false) {}
    double minimumPressDuration = 0.5;
    double allowableMovement = 10;
    int numberOfTouchesRequired = 1;

    void touchesBegan(const Touches& touches, const Event& event) override;
    void touchesMoved(const Touches& touches, const Event& event) override;
    void touchesEnded(const Touches& touches, const Event& event) override;

protected:
    void reset() override;

private:
    Point start_;
    unsigned generation_ = 0;
};

namespace SwipeDirection {
inline constexpr unsigned right = 1u << 0;
inline constexpr unsigned left = 1u << 1;
inline constexpr unsigned up = 1u << 2;
inline constexpr unsigned down = 1u << 3;
}  // namespace SwipeDirection

class SwipeGestureRecognizer : public GestureRecognizer {
public:
    SwipeGestureRecognizer() : GestureRecognizer(true) {}
    unsigned direction = SwipeDirection::right;
    int numberOfTouchesRequired = 1;
    // Distance along the direction that recognises the swipe.
    static constexpr double minimumDistance = 30;

    void touchesBegan(const Touches& touches, const Event& event) override;
    void touchesMoved(const Touches& touches, const Event& event) override;
    void touchesEnded(const Touches& touches, const Event& event) override;

private:
    bool matches(Point delta) const;
    Point start_;
};

}  // namespace ui

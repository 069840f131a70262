/*
 * Turns touches that begin, move, end or are cancelled into gesture states, and runs the
 * registered actions when a state is one that reports. The base class tracks the touches and their
 * last centroid; the subclasses call it from their overrides and then test distance, finger count
 * or time before changing state. Measurements are kept in window coordinates and converted to a
 * view's space when asked for. A finished recogniser keeps its final state until `resetIfFinished`
 * finds no tracked touches and makes it possible again.
 */
#include "platform/ui/gesture_recognizer.h"

#include <algorithm>
#include <cmath>

#include "platform/dispatch/clock.h"
#include "platform/dispatch/queue.h"
#include "platform/ui/view.h"

namespace ui {

// ---- base

void GestureRecognizer::addTarget(Responder* target, std::string action) {
    targets_.push_back({Weak<Responder>(target), std::move(action), nullptr});
}

void GestureRecognizer::addAction(std::function<void(GestureRecognizer&)> action) {
    targets_.push_back({nullptr, {}, std::move(action)});
}

void GestureRecognizer::removeTarget(const Responder* target) {
    // Block entries have a null target, so without the `block` test a null argument would remove
    // them all.
    std::erase_if(targets_, [&](const Target& t) { return !t.block && t.target.get() == target; });
}

void GestureRecognizer::setEnabled(bool enabled) {
    enabled_ = enabled;
    // Cancelling goes through `setState`, so a continuous gesture's targets hear that it stopped.
    // `enabled_` is already false when they run.
    if (!enabled && (state_ == GestureState::began || state_ == GestureState::changed)) setState(GestureState::cancelled);
}

// The state is stored before the actions run, so they read the new one. There is no test for an
// unchanged state: setting `changed` again on each move is what reports each move. Failure is
// silent, and a discrete recogniser does not report cancellation either.
void GestureRecognizer::setState(GestureState state) {
    state_ = state;
    bool reports = discrete_ ? state == GestureState::ended
                             : state == GestureState::began || state == GestureState::changed ||
                                   state == GestureState::ended || state == GestureState::cancelled;
    if (reports) sendActions();
}

void GestureRecognizer::beginIfAllowed() {
    auto* d = delegate.get();
    setState(d && !d->gestureRecognizerShouldBegin(*this) ? GestureState::failed : GestureState::began);
}

void GestureRecognizer::sendActions() {
    // Because the loop runs over the copy, a target that is removed by an earlier action in the
    // same round is still called.
    auto targets = targets_;  // an action may add or remove targets
    for (auto& t : targets) {
        if (t.block) t.block(*this);
        else if (Responder* r = t.target.get()) r->performAction(t.action, this);
    }
}

Point GestureRecognizer::centroidInWindow() const {
    // Lets an `ended` action still ask for the location after the last touch has been forgotten.
    if (touches_.empty()) return lastLocation_;
    Point sum;
    for (const Touch* t : touches_) sum = sum + t->locationInWindow;
    return sum * (1.0 / double(touches_.size()));
}

Point GestureRecognizer::location(const View* in) const {
    Point p = centroidInWindow();
    return in ? in->convertFromWindow(p) : p;
}

Point GestureRecognizer::locationOfTouch(std::size_t index, const View* in) const {
    if (index >= touches_.size()) return location(in);
    return touches_[index]->location(in);
}

void GestureRecognizer::touchesBegan(const Touches& touches, const Event&) {
    for (Touch* t : touches) {
        // A touch listed twice would count double in the centroid and in the finger count.
        if (std::find(touches_.begin(), touches_.end(), t) == touches_.end()) touches_.push_back(t);
    }
    lastLocation_ = centroidInWindow();
}

void GestureRecognizer::touchesMoved(const Touches&, const Event&) { lastLocation_ = centroidInWindow(); }

void GestureRecognizer::forget(const Touches& touches) {
    // Must come before the erase, so that the last location still includes the lifting fingers.
    lastLocation_ = centroidInWindow();
    std::erase_if(touches_, [&](Touch* t) { return std::find(touches.begin(), touches.end(), t) != touches.end(); });
}

void GestureRecognizer::touchesEnded(const Touches& touches, const Event&) { forget(touches); }

void GestureRecognizer::touchesCancelled(const Touches& touches, const Event&) {
    forget(touches);
    if (state_ == GestureState::began || state_ == GestureState::changed) setState(GestureState::cancelled);
    else if (state_ == GestureState::possible) state_ = GestureState::failed;
}

// Waits for all fingers to lift: a gesture that failed with two fingers down cannot restart on the
// one that remains.
void GestureRecognizer::resetIfFinished() {
    bool finished = state_ == GestureState::ended || state_ == GestureState::cancelled || state_ == GestureState::failed;
    if (finished && touches_.empty()) {
        state_ = GestureState::possible;
        reset();
    }
}

// ---- tap

void TapGestureRecognizer::touchesBegan(const Touches& touches, const Event& event) {
    // Has to precede the base call, which adds the new touches and would make this test false.
    if (touches_.empty()) start_ = touches.front()->locationInWindow;
    GestureRecognizer::touchesBegan(touches, event);
    mostTouches_ = std::max(mostTouches_, touches_.size());
}

void TapGestureRecognizer::touchesMoved(const Touches& touches, const Event& event) {
    GestureRecognizer::touchesMoved(touches, event);
    if (state() == GestureState::possible && distance(centroidInWindow(), start_) > 10) setState(GestureState::failed);
}

void TapGestureRecognizer::touchesEnded(const Touches& touches, const Event& event) {
    int tapCount = touches.empty() ? 1 : touches.front()->tapCount;
    GestureRecognizer::touchesEnded(touches, event);
    if (state() != GestureState::possible || !touches_.empty()) return;
    // The peak count is compared because fingers rarely lift together: a two-finger tap ends with
    // one finger left, then none, but its peak stays 2.
    if (int(mostTouches_) != numberOfTouchesRequired) {
        setState(GestureState::failed);
        return;
    }
    // An incomplete multi-tap stays `possible`, so `reset` does not run between its taps and the
    // peak must be cleared here.
    mostTouches_ = 0;
    // With two taps required, a count of 1 leaves the state possible, 2 recognises, and 4
    // recognises again. The first test also keeps zero out of the modulo.
    if (numberOfTapsRequired <= 1 || tapCount % numberOfTapsRequired == 0) setState(GestureState::ended);
}

void TapGestureRecognizer::reset() { mostTouches_ = 0; }

// ---- pan

void PanGestureRecognizer::touchesBegan(const Touches& touches, const Event& event) {
    GestureRecognizer::touchesBegan(touches, event);
    // Equal sizes mean that no finger was down before these, so the pan starts here.
    if (state() == GestureState::possible && touches_.size() == touches.size()) {
        start_ = centroidInWindow();
    } else if (state() == GestureState::began || state() == GestureState::changed) {
        // A finger joining keeps the translation continuous.
        start_ = start_ + (centroidInWindow() - previous_);
    }
    // With a start of 0 and a finger at 20, the translation is 20. A second finger at 60 moves the
    // centroid to 40 and the start to 20, so it is still 20. Storing the new centroid also keeps
    // that jump out of the next velocity.
    previous_ = centroidInWindow();
    previousTime_ = event.timestamp;
    // Too many fingers prevent a pan from beginning but do not stop one under way.
    if (touches_.size() > maximumNumberOfTouches && state() == GestureState::possible) setState(GestureState::failed);
}

void PanGestureRecognizer::touchesMoved(const Touches& touches, const Event& event) {
    GestureRecognizer::touchesMoved(touches, event);
    Point now = centroidInWindow();
    double dt = event.timestamp - previousTime_;
    // A report at the same instant as the last (a pointer's final move made
    // with its release) tells no speed: the finger keeps the one it had, so
    // a quick drag still flings.
    if (dt > 0) lastVelocity_ = (now - previous_) * (1 / dt);
    previous_ = now;
    previousTime_ = event.timestamp;
    if (state() == GestureState::possible) {
        // The start is not moved when the pan begins, so the first reported translation already
        // contains the 10 or more points travelled.
        if (touches_.size() < minimumNumberOfTouches || distance(now, start_) < hysteresis) return;
        beginIfAllowed();
    } else if (state() == GestureState::began || state() == GestureState::changed) {
        setState(GestureState::changed);
    }
}

void PanGestureRecognizer::touchesEnded(const Touches& touches, const Event& event) {
    GestureRecognizer::touchesEnded(touches, event);
    if (!touches_.empty()) {
        // The centroid jumps when one of several fingers lifts; restarting from the new one keeps
        // the jump out of the next velocity.
        previous_ = centroidInWindow();
        return;
    }
    if (state() == GestureState::began || state() == GestureState::changed) setState(GestureState::ended);
    else if (state() == GestureState::possible) setState(GestureState::failed);
}

Point PanGestureRecognizer::vectorIn(Point windowVector, const View* in) const {
    if (!in) return windowVector;
    // Converting both ends and subtracting cancels the view's origin. In an untransformed view at
    // (100, 50), the vector (5, 0) becomes (-95, -50) - (-100, -50) = (5, 0).
    return in->convertFromWindow(windowVector) - in->convertFromWindow({0, 0});
}

Point PanGestureRecognizer::translation(const View* in) const { return vectorIn(lastLocation_ - start_, in); }

void PanGestureRecognizer::setTranslation(Point translation, const View* in) {
    Point windowVector = translation;
    if (in) windowVector = in->convertPoint(translation, nullptr) - in->convertPoint({0, 0}, nullptr);
    // Moves the start instead of storing an offset: after setting zero at x = 130, a move to 135
    // gives a translation of 5.
    start_ = lastLocation_ - windowVector;
}

Point PanGestureRecognizer::velocity(const View* in) const { return vectorIn(lastVelocity_, in); }

void PanGestureRecognizer::reset() {
    // Cleared here and not in `touchesEnded`, so that an `ended` action can still read the final
    // velocity.
    lastVelocity_ = {};
}

// ---- pinch

double PinchGestureRecognizer::spread() const {
    // Only the first two tracked fingers count. Zero means no pair, and `touchesMoved` ignores a
    // reference of zero.
    if (touches_.size() < 2) return 0;
    return distance(touches_[0]->locationInWindow, touches_[1]->locationInWindow);
}

void PinchGestureRecognizer::setScale(double scale) {
    // Makes the current spread the new reference. After setting 1 at a spread of 200, a spread of
    // 300 gives 1.5.
    baseScale_ = scale_ = scale;
    referenceSpread_ = spread();
}

void PinchGestureRecognizer::touchesBegan(const Touches& touches, const Event& event) {
    GestureRecognizer::touchesBegan(touches, event);
    if (touches_.size() == 2) referenceSpread_ = spread();
}

void PinchGestureRecognizer::touchesMoved(const Touches& touches, const Event& event) {
    GestureRecognizer::touchesMoved(touches, event);
    if (touches_.size() < 2 || referenceSpread_ <= 0) return;
    double d = spread();
    // Computed before the state changes, so the actions see the new scale. From a reference of
    // 100, a spread of 101 does not begin the pinch; 102 begins it at 1.02.
    scale_ = baseScale_ * d / referenceSpread_;
    if (state() == GestureState::possible) {
        if (std::abs(d - referenceSpread_) < 2) return;
        beginIfAllowed();
    } else if (state() == GestureState::began || state() == GestureState::changed) {
        setState(GestureState::changed);
    }
}

void PinchGestureRecognizer::touchesEnded(const Touches& touches, const Event& event) {
    GestureRecognizer::touchesEnded(touches, event);
    if (touches_.size() >= 2) return;
    // A pinch under way ends as soon as fewer than two fingers remain, while one that has not
    // begun waits for the last finger, so a second may land again.
    if (state() == GestureState::began || state() == GestureState::changed) setState(GestureState::ended);
    else if (state() == GestureState::possible && touches_.empty()) setState(GestureState::failed);
}

void PinchGestureRecognizer::reset() {
    scale_ = baseScale_ = 1;
    referenceSpread_ = 0;
}

// ---- long press

void LongPressGestureRecognizer::touchesBegan(const Touches& touches, const Event& event) {
    GestureRecognizer::touchesBegan(touches, event);
    if (state() != GestureState::possible) return;
    // Taken anew at each landing, so the centroid's shift when a finger joins does not count as
    // movement.
    start_ = centroidInWindow();
    if (int(touches_.size()) != numberOfTouchesRequired) return;
    // Marks this press so that an older timer can tell it is stale. A press numbered 1 that lifts
    // early is followed by a reset (2) and a new press (3); the first timer still fires, finds 3
    // and does nothing.
    unsigned generation = ++generation_;
    Weak<LongPressGestureRecognizer> self(this);
    dispatch::Queue::main().asyncAfter(minimumPressDuration, [self, generation] {
        auto* r = self.get();
        if (!r || r->generation_ != generation || r->state() != GestureState::possible) return;
        // Finger count and enabling may have changed during the wait, so both are checked again
        // when the time is up.
        if (int(r->touches_.size()) != r->numberOfTouchesRequired || !r->isEnabled()) return;
        r->beginIfAllowed();
    });
}

void LongPressGestureRecognizer::touchesMoved(const Touches& touches, const Event& event) {
    GestureRecognizer::touchesMoved(touches, event);
    if (state() == GestureState::possible) {
        // The movement limit applies only before the press begins; afterwards each move reports
        // `changed`.
        if (distance(centroidInWindow(), start_) > allowableMovement) setState(GestureState::failed);
    } else if (state() == GestureState::began || state() == GestureState::changed) {
        setState(GestureState::changed);
    }
}

// Does not wait for the remaining fingers: the first one to lift ends or fails the press.
void LongPressGestureRecognizer::touchesEnded(const Touches& touches, const Event& event) {
    GestureRecognizer::touchesEnded(touches, event);
    if (state() == GestureState::began || state() == GestureState::changed) setState(GestureState::ended);
    else if (state() == GestureState::possible) setState(GestureState::failed);
}

void LongPressGestureRecognizer::reset() { ++generation_; }

// ---- swipe

bool SwipeGestureRecognizer::matches(Point d) const {
    // The travel must be at least twice as long along the direction as across it: (40, 20) matches
    // right, (40, 21) does not. `direction` is a bit mask, so one recogniser can accept several
    // directions.
    double ax = std::abs(d.x), ay = std::abs(d.y);
    if ((direction & SwipeDirection::right) && d.x >= minimumDistance && ay <= ax / 2) return true;
    if ((direction & SwipeDirection::left) && -d.x >= minimumDistance && ay <= ax / 2) return true;
    if ((direction & SwipeDirection::down) && d.y >= minimumDistance && ax <= ay / 2) return true;
    if ((direction & SwipeDirection::up) && -d.y >= minimumDistance && ax <= ay / 2) return true;
    return false;
}

void SwipeGestureRecognizer::touchesBegan(const Touches& touches, const Event& event) {
    GestureRecognizer::touchesBegan(touches, event);
    start_ = centroidInWindow();
    if (int(touches_.size()) > numberOfTouchesRequired) setState(GestureState::failed);
}

void SwipeGestureRecognizer::touchesMoved(const Touches& touches, const Event& event) {
    GestureRecognizer::touchesMoved(touches, event);
    if (state() != GestureState::possible || int(touches_.size()) != numberOfTouchesRequired) return;
    // Recognises during the move, without waiting for the lift. The state then is no longer
    // possible, so further moves of the same touch do not fire again.
    if (matches(centroidInWindow() - start_)) setState(GestureState::ended);
}

void SwipeGestureRecognizer::touchesEnded(const Touches& touches, const Event& event) {
    GestureRecognizer::touchesEnded(touches, event);
    // Failing an unmatched swipe gives it a finished state, which `resetIfFinished` needs before
    // it can make it ready for the next touch.
    if (state() == GestureState::possible && touches_.empty()) setState(GestureState::failed);
}

}  // namespace ui

/*
 * Turns scripted finger positions into touch events for a window. Each finger lives in a map from
 * down until up or cancel, and the single-finger calls wrap the list versions. Every phase goes
 * through `send`, which stamps the touches and passes the changed ones on together with all those
 * still down. The gestures are built from these steps, and the place and time of the last lift
 * decide whether the next touch continues a tap series.
 */
#include "platform/ui/touch_driver.h"

#include "platform/dispatch/clock.h"
#include "platform/ui/window.h"

namespace ui {

namespace {
constexpr double tapInterval = 0.35;
constexpr double tapRadius = 20;
}  // namespace

TouchDriver::TouchDriver(Window& window) : window_(window) {}

TouchDriver::~TouchDriver() {
    // The ids are gathered first because `cancel` erases from the map being walked.
    std::vector<int> fingers;
    for (auto& [id, touch] : touches_) fingers.push_back(id);
    for (int f : fingers) cancel(f);
}

Point TouchDriver::centreInWindow(const View& view) { return view.convertPoint(view.bounds().center(), nullptr); }

void TouchDriver::send(TouchPhase phase, const std::vector<int>& fingers) {
    Event event;
    event.timestamp = dispatch::now();
    for (auto& [id, touch] : touches_) event.allTouches.push_back(touch.get());
    Touches changed;
    for (int f : fingers) {
        auto it = touches_.find(f);
        // Ids no longer down are skipped, and with none left no event is sent.
        if (it == touches_.end()) continue;
        it->second->phase = phase;
        it->second->timestamp = event.timestamp;
        changed.push_back(it->second.get());
    }
    if (!changed.empty()) window_.sendTouches(phase, changed, event);
}

std::vector<int> TouchDriver::down(const std::vector<Point>& points) {
    std::vector<int> fingers;
    double now = dispatch::now();
    for (Point p : points) {
        auto touch = std::make_shared<Touch>();
        touch->locationInWindow = touch->previousLocationInWindow = p;
        // With a lift at tap count 1, a touch 0.2 s later and 5 points away gets count 2; one 0.5
        // s later starts again at 1.
        bool repeat = lastUpTime_ >= 0 && now - lastUpTime_ <= tapInterval && distance(p, lastUp_) <= tapRadius;
        touch->tapCount = repeat ? lastTapCount_ + 1 : 1;
        int id = nextFinger_++;
        touches_[id] = touch;
        fingers.push_back(id);
    }
    send(TouchPhase::began, fingers);
    return fingers;
}

int TouchDriver::down(Point point) { return down(std::vector<Point>{point}).front(); }

void TouchDriver::move(const std::vector<int>& fingers, const std::vector<Point>& points) {
    for (std::size_t i = 0; i < fingers.size() && i < points.size(); ++i) {
        auto it = touches_.find(fingers[i]);
        if (it == touches_.end()) continue;
        it->second->previousLocationInWindow = it->second->locationInWindow;
        it->second->locationInWindow = points[i];
    }
    send(TouchPhase::moved, fingers);
}

void TouchDriver::move(int finger, Point point) { move(std::vector<int>{finger}, std::vector<Point>{point}); }

void TouchDriver::up(const std::vector<int>& fingers) {
    // Sent before the erase, so the event still lists the lifted fingers among all touches.
    send(TouchPhase::ended, fingers);
    for (int f : fingers) {
        auto it = touches_.find(f);
        if (it == touches_.end()) continue;
        lastUp_ = it->second->locationInWindow;
        lastUpTime_ = dispatch::now();
        lastTapCount_ = it->second->tapCount;
        touches_.erase(it);
    }
}

void TouchDriver::up(int finger) { up(std::vector<int>{finger}); }

void TouchDriver::cancel(int finger) {
    send(TouchPhase::cancelled, {finger});
    touches_.erase(finger);
}

void TouchDriver::tap(Point point, int taps) {
    // A negative time means no earlier lift, so `taps` of 2 gives counts 1 and 2 whatever came
    // before.
    lastUpTime_ = -1;
    for (int i = 0; i < taps; ++i) up(down(point));
}

void TouchDriver::tap(const View& view, int taps) { tap(centreInWindow(view), taps); }

void TouchDriver::drag(Point from, Point to, int steps) {
    int finger = down(from);
    steps = std::max(1, steps);
    for (int i = 1; i <= steps; ++i) {
        double t = double(i) / steps;
        move(finger, {from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t});
    }
    up(finger);
}

void TouchDriver::pinch(Point centre, double fromSpread, double toSpread, int steps) {
    auto at = [&](double spread) {
        // A spread of 100 around x = 200 puts the fingers at 150 and 250.
        return std::vector<Point>{{centre.x - spread / 2, centre.y}, {centre.x + spread / 2, centre.y}};
    };
    auto fingers = down(at(fromSpread));
    steps = std::max(1, steps);
    for (int i = 1; i <= steps; ++i) move(fingers, at(fromSpread + (toSpread - fromSpread) * double(i) / steps));
    up(fingers);
}

}  // namespace ui

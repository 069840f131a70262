// Drives touch sequences into a window the way fingers would: each step
// goes through hit testing, the gesture recognisers and the responder
// chain. Points are window coordinates; time is the program's clock (a
// test advances a ManualClock between steps for long presses).
//
// Consecutive taps at nearly the same place within 0.35 s count up the
// touches' tap count; `tap(point, n)` makes a fresh series of n taps.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include "platform/ui/geometry.h"
#include "platform/ui/responder.h"

namespace ui {

class Window;
class View;

class TouchDriver {
public:
    explicit TouchDriver(Window& window);
    ~TouchDriver();

    // ---- fingers (ids name them)
    int down(Point point);
    void move(int finger, Point point);
    void up(int finger);
    void cancel(int finger);
    std::vector<int> down(const std::vector<Point>& points);
    void move(const std::vector<int>& fingers, const std::vector<Point>& points);
    void up(const std::vector<int>& fingers);

    // ---- whole gestures
    void tap(Point point, int taps = 1);
    // At the centre of the view.
    void tap(const View& view, int taps = 1);
    // Down at `from`, `steps` moves to `to`, up.
    void drag(Point from, Point to, int steps = 10);
    // Two fingers around `centre`, spread apart from one distance to another.
    void pinch(Point centre, double fromSpread, double toSpread, int steps = 10);

    static Point centreInWindow(const View& view);
    std::size_t activeTouches() const { return touches_.size(); }

private:
    void send(TouchPhase phase, const std::vector<int>& fingers);
    Window& window_;
    std::map<int, std::shared_ptr<Touch>> touches_;
    int nextFinger_ = 1;
    // The last finger lifted: where and when, and its tap count.
    Point lastUp_;
    double lastUpTime_ = -1;
    int lastTapCount_ = 0;
};

}  // namespace ui

/*
 * Sends simulated fingers into a window and checks where the touches end up: which responders see
 * them and in what order, which control actions fire, and which gesture recognisers report. The
 * logging view, controller and application delegate write into one vector owned by the test, so
 * the order across objects can be checked. Expected lists are compared whole, so an extra call
 * fails a test just as a missing one does. Recognition that depends on time follows the fixture's
 * clock, which stands still until a test advances it.
 */
#include <gtest/gtest.h>

#include "platform/dispatch/queue.h"
#include "platform/ui/button.h"
#include "platform/ui/gesture_recognizer.h"
#include "platform/ui/touch_driver.h"
#include "tests/platform/ui/ui_fixture.h"

namespace {

using ui::GestureState;
using ui::make;
using ui::Point;
using ui::Rect;
using ui::View;

// A view that records the touches it sees, and passes them on as views do.
class TouchLog : public View {
public:
    // Keeps a reference to the caller's log, so that vector has to outlive the view; the tests
    // declare it first.
    TouchLog(const Rect& frame, std::string name, std::vector<std::string>& log) : View(frame), name_(std::move(name)), log_(log) {}
    void touchesBegan(const ui::Touches& t, const ui::Event& e) override {
        log_.push_back(name_ + " began");
        // The base call is what hands the touch to the next responder. Logging before it puts the
        // inner view's line ahead of the outer one's.
        View::touchesBegan(t, e);
    }
    void touchesEnded(const ui::Touches& t, const ui::Event& e) override {
        log_.push_back(name_ + " ended");
        View::touchesEnded(t, e);
    }
    void touchesCancelled(const ui::Touches& t, const ui::Event& e) override {
        log_.push_back(name_ + " cancelled");
        View::touchesCancelled(t, e);
    }

private:
    std::string name_;
    std::vector<std::string>& log_;
};

// Logs touches that begin, but has no override for their end, so an ended touch passes through it
// without a line.
class LogController : public ui::ViewController {
public:
    explicit LogController(std::vector<std::string>& log) : ViewController("LogController"), log_(log) {
        defineAction("closeAction:", [this](ui::Object* sender) {
            // The cast gives null for a null sender or one that is not a button, so the text shows
            // whether the button passed itself along.
            log_.push_back(dynamic_cast<ui::Button*>(sender) ? "close from button" : "close");
        });
    }
    void touchesBegan(const ui::Touches& t, const ui::Event& e) override {
        log_.push_back("controller began");
        ViewController::touchesBegan(t, e);
    }

private:
    std::vector<std::string>& log_;
};

class AppDelegateLog : public ui::Responder, public ui::ApplicationDelegate {
public:
    explicit AppDelegateLog(std::vector<std::string>& log) : log_(log) {}
    // Does not call the base, so a touch that has climbed this far goes no further.
    void touchesBegan(const ui::Touches&, const ui::Event&) override { log_.push_back("delegate began"); }

private:
    std::vector<std::string>& log_;
};

class Touches : public uitest::WindowTest {};

TEST_F(Touches, UnhandledTouchesClimbTheResponderChainToTheApplicationDelegate) {
    std::vector<std::string> log;
    AppDelegateLog delegate(log);
    ui::Application::shared().setDelegate(&delegate);
    auto controller = std::make_shared<LogController>(log);
    window->setRootViewController(controller);
    // Placed inside `outer`, so it covers 110 to 160 in the view's coordinates on both axes; the
    // tap at 120,120 hits it and not just its parent.
    auto inner = make<TouchLog>(Rect{10, 10, 50, 50}, "inner", log);
    auto outer = make<TouchLog>(Rect{100, 100, 200, 200}, "outer", log);
    outer->addSubview(inner);
    controller->view().addSubview(outer);

    ui::TouchDriver fingers(*window);
    fingers.tap(Point{120, 120});
    // Four began lines but two ended ones, because the controller and the delegate log only
    // beginnings.
    EXPECT_EQ(log, (std::vector<std::string>{"inner began", "outer began", "controller began", "delegate began",
                                             "inner ended", "outer ended"}));
    // The chain link by link: view to superview, root view to its controller, controller to
    // window, window to application, application to its delegate.
    EXPECT_EQ(inner->nextResponder(), outer.get());
    EXPECT_EQ(controller->view().nextResponder(), controller.get());
    EXPECT_EQ(controller->nextResponder(), window.get());
    EXPECT_EQ(window->nextResponder(), &ui::Application::shared());
    EXPECT_EQ(ui::Application::shared().nextResponder(), &delegate);
}

TEST_F(Touches, ButtonsSendTheirActionsWithThemselvesAsSender) {
    std::vector<std::string> log;
    auto controller = std::make_shared<LogController>(log);
    window->setRootViewController(controller);
    auto button = make<ui::Button>(Rect{50, 50, 100, 40});
    // Registers the controller by action name, while the touchDown action below is a plain
    // callback; one tap has to trigger both.
    button->addTarget(controller.get(), "closeAction:", ui::ControlEvent::touchUpInside);
    ui::Control* sender = nullptr;
    button->addAction(ui::ControlEvent::touchDown, [&](ui::Control& c) { sender = &c; });
    controller->view().addSubview(button);

    ui::TouchDriver fingers(*window);
    fingers.tap(*button);
    EXPECT_EQ(sender, button.get());
    // The single line also shows that the button kept the touch: had it climbed the chain,
    // "controller began" would be here too.
    EXPECT_EQ(log, std::vector<std::string>{"close from button"});
    EXPECT_EQ(button->actionsForTarget(controller.get(), ui::ControlEvent::touchUpInside),
              std::vector<std::string>{"closeAction:"});

    // Dragged far off before lifting: touch up outside, no action.
    fingers.drag({100, 70}, {380, 700});
    EXPECT_EQ(log.size(), 1u);
    EXPECT_FALSE(button->isHighlighted());

    // A disabled button takes no touches.
    button->setEnabled(false);
    fingers.tap(*button);
    EXPECT_EQ(log.size(), 1u);

    // A target that is gone is skipped.
    button->setEnabled(true);
    // The button has to stay in the window to be tapped, so it moves out of the controller's view
    // before the controller is dropped. Then the window and the test give up their references. If
    // the button kept its target alive, the tap would log a second line.
    controller->view().removeFromSuperview();
    auto keep = button;
    window->addSubview(keep);
    window->setRootViewController(nullptr);
    controller.reset();
    fingers.tap(*keep);
    EXPECT_EQ(log.size(), 1u);
}

TEST_F(Touches, NamedActionsReachTheFirstResponderThatCanPerformThem) {
    std::vector<std::string> log;
    ui::registerAction<LogController>("sharedAction", [&](LogController&, ui::Object*) { log.push_back("shared"); });
    auto controller = std::make_shared<LogController>(log);
    window->setRootViewController(controller);
    auto button = make<ui::Button>(Rect{0, 0, 40, 40});
    controller->view().addSubview(button);
    // With a null target the action looks for its receiver from the button upwards, and here finds
    // the controller. Both actions hang on the same event and run in the order they were added.
    button->addTarget(nullptr, "sharedAction", ui::ControlEvent::touchUpInside);  // along the chain
    button->addTarget(nullptr, "closeAction:", ui::ControlEvent::touchUpInside);

    ui::TouchDriver fingers(*window);
    fingers.tap(*button);
    EXPECT_EQ(log, (std::vector<std::string>{"shared", "close from button"}));
    EXPECT_TRUE(controller->respondsToAction("sharedAction"));
    // The action was registered for LogController, so the window, though higher in the same chain,
    // does not answer to it.
    EXPECT_FALSE(window->respondsToAction("sharedAction"));
    // Nobody in the chain knows this name, and the send reports that by returning false.
    EXPECT_FALSE(ui::Application::shared().sendAction("nobodyAction", nullptr, button.get()));
}

TEST_F(Touches, TapsCountAndDoubleTapRecognisersFireOnTheSecond) {
    auto target = make<View>(Rect{0, 0, 200, 200});
    window->addSubview(target);
    auto single = std::make_shared<ui::TapGestureRecognizer>();
    auto twice = std::make_shared<ui::TapGestureRecognizer>();
    twice->numberOfTapsRequired = 2;
    int singles = 0, doubles = 0;
    Point where;
    single->addAction([&](ui::GestureRecognizer& g) {
        ++singles;
        where = g.location(target.get());
    });
    twice->addAction([&](ui::GestureRecognizer&) { ++doubles; });
    // Lets both recognisers act on the same touches; the test needs the single tap to count while
    // the double tap is also recognised.
    struct Together : ui::GestureRecognizerDelegate {
        bool gestureRecognizerShouldRecognizeSimultaneously(ui::GestureRecognizer&, ui::GestureRecognizer&) override {
            return true;
        }
    } together;
    single->delegate = &together;
    target->addGestureRecognizer(single);
    target->addGestureRecognizer(twice);

    ui::TouchDriver fingers(*window);
    // Both taps count as single ones, and the second also completes the double tap.
    fingers.tap(Point{30, 40}, 2);
    EXPECT_EQ(singles, 2);
    EXPECT_EQ(doubles, 1);
    EXPECT_EQ(where, (Point{30, 40}));

    // Too slow for a double tap.
    fingers.up(fingers.down({30, 40}));
    // The first of these taps follows the double tap at once and still adds no double. After half
    // a second the next one starts a new count, so `doubles` stays at 1.
    clock.advance(0.5);
    fingers.up(fingers.down({30, 40}));
    EXPECT_EQ(doubles, 1);
    // A finger that wanders is no tap.
    int f = fingers.down({30, 40});
    fingers.move(f, {90, 40});
    fingers.up(f);
    // Two from the double tap and two from the slow pair; the finger that moved 60 points added
    // none.
    EXPECT_EQ(singles, 4);
}

TEST_F(Touches, PanReportsItsStatesAndTranslation) {
    auto target = make<View>(Rect{0, 0, 400, 400});
    window->addSubview(target);
    auto pan = std::make_shared<ui::PanGestureRecognizer>();
    std::vector<std::pair<GestureState, Point>> seen;
    pan->addAction([&](ui::GestureRecognizer& g) {
        auto& p = static_cast<ui::PanGestureRecognizer&>(g);
        seen.push_back({p.state(), p.translation(target.get())});
    });
    target->addGestureRecognizer(pan);
    std::vector<std::string> log;
    // Lies on top of the pan's view, so it is the one hit by the finger, while the recogniser sits
    // on its superview and watches the same touch.
    auto underneath = make<TouchLog>(Rect{0, 0, 400, 400}, "view", log);
    target->addSubview(underneath);

    ui::TouchDriver fingers(*window);
    int f = fingers.down({100, 100});
    fingers.move(f, {104, 100});  // within the hysteresis: nothing yet
    EXPECT_TRUE(seen.empty());
    fingers.move(f, {100, 120});
    fingers.move(f, {100, 180});
    fingers.up(f);
    ASSERT_EQ(seen.size(), 3u);
    // The translation counts from where the finger went down, 100 to 120, and not from the point
    // where the pan was recognised. The first small move of 4 points brought no report.
    EXPECT_EQ(seen[0], (std::pair{GestureState::began, Point{0, 20}}));
    EXPECT_EQ(seen[1], (std::pair{GestureState::changed, Point{0, 80}}));
    EXPECT_EQ(seen[2], (std::pair{GestureState::ended, Point{0, 80}}));
    EXPECT_EQ(log, (std::vector<std::string>{"view began", "view cancelled"}));  // the pan took the touch
    EXPECT_EQ(pan->state(), GestureState::possible);

    // Resetting the translation each step makes every report a step.
    seen.clear();
    // Runs after the first action, which has already stored the translation, so `seen` holds the
    // value from before the reset.
    pan->addAction([](ui::GestureRecognizer& g) { static_cast<ui::PanGestureRecognizer&>(g).setTranslation({0, 0}, nullptr); });
    fingers.drag({50, 50}, {50, 150}, 4);
    ASSERT_EQ(seen.size(), 5u);
    // 100 points in four steps make 25 each, enough to begin on the first one. The lift adds a
    // fifth report, and as the finger has not moved since the last reset, its translation is zero.
    for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(seen[i].second, (Point{0, 25})) << i;
    EXPECT_EQ(seen[4], (std::pair{GestureState::ended, Point{0, 0}}));
}

TEST_F(Touches, PinchScalesWithTheFingerSpread) {
    auto target = make<View>(Rect{0, 0, 400, 400});
    window->addSubview(target);
    auto pinch = std::make_shared<ui::PinchGestureRecognizer>();
    std::vector<std::pair<GestureState, double>> seen;
    pinch->addAction([&](ui::GestureRecognizer& g) {
        seen.push_back({g.state(), static_cast<ui::PinchGestureRecognizer&>(g).scale()});
    });
    target->addGestureRecognizer(pinch);
    ui::TouchDriver fingers(*window);
    fingers.pinch({200, 200}, 50, 150, 4);
    ASSERT_GE(seen.size(), 3u);
    EXPECT_EQ(seen.front().first, GestureState::began);
    EXPECT_EQ(seen.back().first, GestureState::ended);
    // The scale is the final spread over the first one: 150 / 50 = 3.
    EXPECT_DOUBLE_EQ(seen.back().second, 3.0);
    EXPECT_DOUBLE_EQ(pinch->scale(), 1.0);  // ready for the next pinch
}

TEST_F(Touches, LongPressBeginsAfterItsDurationOnTheClock) {
    auto target = make<View>(Rect{0, 0, 200, 200});
    window->addSubview(target);
    auto press = std::make_shared<ui::LongPressGestureRecognizer>();
    std::vector<GestureState> states;
    press->addAction([&](ui::GestureRecognizer& g) { states.push_back(g.state()); });
    target->addGestureRecognizer(press);

    ui::TouchDriver fingers(*window);
    int f = fingers.down({50, 50});
    // Just short of the half second. The next 0.01 brings it to 0.50 with the finger still, so the
    // press begins from the clock alone and needs no touch event.
    clock.advance(0.49);
    EXPECT_TRUE(states.empty());
    clock.advance(0.01);
    EXPECT_EQ(states, std::vector<GestureState>{GestureState::began});
    // After the press has begun, a move is reported as a change and does not cancel it.
    fingers.move(f, {60, 50});
    fingers.up(f);
    EXPECT_EQ(states, (std::vector<GestureState>{GestureState::began, GestureState::changed, GestureState::ended}));

    // Lifted early, or moved away before the time: nothing.
    states.clear();
    fingers.up(fingers.down({50, 50}));
    // Advancing past the duration catches a timer that kept running after the finger was lifted.
    clock.advance(1);
    f = fingers.down({50, 50});
    // 30 points is too far for a press that has not begun yet, so the wait that follows brings
    // nothing.
    fingers.move(f, {80, 50});
    clock.advance(1);
    fingers.up(f);
    EXPECT_TRUE(states.empty());
}

TEST_F(Touches, SwipeRecognisesOnlyItsDirection) {
    auto target = make<View>(Rect{0, 0, 400, 400});
    window->addSubview(target);
    auto down = std::make_shared<ui::SwipeGestureRecognizer>();
    down->direction = ui::SwipeDirection::down;
    int swipes = 0;
    down->addAction([&](ui::GestureRecognizer&) { ++swipes; });
    target->addGestureRecognizer(down);
    ui::TouchDriver fingers(*window);
    // Down, then right, then up: each is 200 points long, so direction is all that separates them.
    fingers.drag({200, 100}, {200, 300});
    fingers.drag({100, 200}, {300, 200});
    fingers.drag({200, 300}, {200, 100});
    EXPECT_EQ(swipes, 1);
}

TEST_F(Touches, ATapOnAControlBelongsToTheControl) {
    auto panel = make<View>(Rect{0, 0, 400, 400});
    window->addSubview(panel);
    auto tap = std::make_shared<ui::TapGestureRecognizer>();
    int panelTaps = 0, buttonTaps = 0;
    tap->addAction([&](ui::GestureRecognizer&) { ++panelTaps; });
    panel->addGestureRecognizer(tap);
    auto button = make<ui::Button>(Rect{10, 10, 80, 40});
    button->addAction(ui::ControlEvent::touchUpInside, [&](ui::Control&) { ++buttonTaps; });
    panel->addSubview(button);
    ui::TouchDriver fingers(*window);
    // The button lies inside the panel, so the panel's tap recogniser could claim this touch as
    // well; it must leave it to the button. The second tap, on bare panel, shows that the
    // recogniser does work.
    fingers.tap(*button);
    fingers.tap(Point{300, 300});
    EXPECT_EQ(buttonTaps, 1);
    EXPECT_EQ(panelTaps, 1);
}

TEST_F(Touches, ButtonTouchesReachTheInstalledObserverAfterTheButton) {
    std::vector<std::string> log;
    // The observer is set on the class and serves all buttons, and it captures this test's local
    // log. It is therefore taken out again before the test ends, or later taps would write to a
    // vector that is gone.
    ui::Button::setTouchObserver([&](ui::Button&, ui::TouchPhase phase, const ui::Touches&, const ui::Event&) {
        log.push_back(phase == ui::TouchPhase::began ? "observed began" : "observed other");
    });
    auto button = make<ui::Button>(Rect{0, 0, 40, 40});
    button->addAction(ui::ControlEvent::touchDown, [&](ui::Control&) { log.push_back("down"); });
    window->addSubview(button);
    ui::TouchDriver(*window).tap(*button);
    ui::Button::setTouchObserver(nullptr);
    // "down" comes first because the button handles the touch before the observer hears of it. The
    // last line is the end of the tap, the one phase here that is not a beginning.
    EXPECT_EQ(log, (std::vector<std::string>{"down", "observed began", "observed other"}));
}

}  // namespace

/*
 * Keeps the list of live windows and the key window, pairs a root controller's appearance calls
 * with its window's visibility, and routes touches. When touches begin, each is bound to the view
 * it hit and to the recognisers on that view and its ancestors; later phases reuse that binding,
 * so a touch has to begin here first. Recognisers receive a step before views do, and one that
 * wins can cancel its rivals and the view's share of the touch.
 */
#include "platform/ui/window.h"

#include <algorithm>
#include <map>

#include "platform/dispatch/queue.h"
#include "platform/ui/application.h"
#include "platform/ui/control.h"
#include "platform/ui/gesture_recognizer.h"
#include "platform/ui/device.h"
#include "platform/ui/view_controller.h"

namespace ui {

namespace {
// Non-owning pointers: the constructor adds a window and the destructor takes it out. Built on
// first use, so it exists before any window needs it.
std::vector<Window*>& registry() {
    static std::vector<Window*> windows;
    return windows;
}
Window* keyWindow = nullptr;
}  // namespace

Window::Window() : Window(Screen::main().bounds()) {}

Window::Window(const Rect& frame) : View(frame) {
    // A window starts hidden. The base version is enough, as there is no root controller to send
    // through a transition yet.
    View::setHidden(true);
    registry().push_back(this);
}

Window::~Window() {
    std::erase(registry(), this);
    if (keyWindow == this) keyWindow = nullptr;
}

const std::vector<Window*>& Window::allWindows() { return registry(); }

void Window::setRootViewController(std::shared_ptr<ViewController> controller) {
    if (controller == rootViewController_) return;
    // Moving the old controller out leaves the member null during its disappearance callbacks,
    // while the local keeps it alive until this method returns.
    auto old = std::move(rootViewController_);
    bool visible = !isHidden();
    if (old) {
        // The transition begins with the view still in the window and ends once it is out. A
        // hidden window skips both calls.
        if (visible) old->beginAppearanceTransition(false, false);
        if (old->isViewLoaded()) old->view().removeFromSuperview();
        if (visible) old->endAppearanceTransition();
    }
    rootViewController_ = std::move(controller);
    if (!rootViewController_) return;
    View& root = rootViewController_->view();
    root.setFrame(bounds());
    root.setAutoresizingMask(Autoresizing::flexibleWidth | Autoresizing::flexibleHeight);
    if (visible) rootViewController_->beginAppearanceTransition(true, false);
    // Index 0 puts the root view behind subviews the window already has.
    insertSubview(rootViewController_->viewPtr(), 0);
    if (visible) {
        // The end of the transition waits for the main queue; the weak pointer neither prolongs
        // the controller's life nor calls one that has gone.
        std::weak_ptr<ViewController> weak = rootViewController_;
        dispatch::Queue::main().async([weak] {
            if (auto vc = weak.lock()) vc->endAppearanceTransition();
        });
    }
}

void Window::setHidden(bool hidden) {
    bool wasHidden = isHidden();
    View::setHidden(hidden);
    // Setting the same value again starts no second transition. The flag itself is already stored,
    // so a window without a root still changes.
    if (wasHidden == hidden || !rootViewController_) return;
    rootViewController_->beginAppearanceTransition(!hidden, false);
    std::weak_ptr<ViewController> weak = rootViewController_;
    dispatch::Queue::main().async([weak] {
        if (auto vc = weak.lock()) vc->endAppearanceTransition();
    });
}

void Window::makeKeyAndVisible() {
    // Made key first, so the window already counts as key when the root's will-appear runs.
    makeKey();
    setHidden(false);
    layoutIfNeeded();
}

void Window::makeKey() { keyWindow = this; }

bool Window::isKeyWindow() const { return keyWindow == this; }

// Follows presentations only, not children: if the root presents A and A presents B, the answer is
// B. Null without a root.
ViewController* Window::topViewController() const {
    ViewController* vc = rootViewController_.get();
    if (!vc) return nullptr;
    while (vc->presentedViewController()) vc = vc->presentedViewController();
    return vc;
}

bool Window::isStatusBarHidden() const {
    // The controller that covers the screen decides, or the child it names.
    ViewController* vc = rootViewController_.get();
    // Other styles, `automatic` included, stop the walk. If the root presents A full screen and A
    // presents B as a page sheet, A or the child it names decides.
    while (vc && vc->presentedViewController()) {
        auto style = vc->presentedViewController()->modalPresentationStyle;
        if (style != ModalPresentationStyle::fullScreen && style != ModalPresentationStyle::overFullScreen) break;
        vc = vc->presentedViewController();
    }
    while (vc && vc->childForStatusBarHidden()) vc = vc->childForStatusBarHidden();
    return vc && vc->prefersStatusBarHidden();
}

InterfaceOrientation Window::interfaceOrientation() const { return Application::shared().interfaceOrientation(); }

void Window::setSafeAreaInsets(const EdgeInsets& insets) {
    safeAreaInsets_ = insets;
    setNeedsLayout();
}

Responder* Window::nextResponder() const { return &Application::shared(); }

// ---- touch delivery

namespace {

// Whether a recogniser takes part in a touch that began in `hit`. A tap on
// an enabled control belongs to the control, not to the taps of its
// ancestors.
bool takesPart(GestureRecognizer& g, View* hit, const Touch& touch) {
    if (!g.isEnabled()) return false;
    auto* control = dynamic_cast<Control*>(hit);
    // With a tap and a pan recogniser on a panel, a touch on an enabled button inside it reaches
    // the pan but not the tap. A tap recogniser on the button itself still takes part.
    if (control && control->isEnabled() && g.view() != hit && dynamic_cast<TapGestureRecognizer*>(&g)) return false;
    auto* d = g.delegate.get();
    return !d || d->gestureRecognizerShouldReceiveTouch(g, touch);
}

bool sharesTouches(const GestureRecognizer& a, const GestureRecognizer& b) {
    for (Touch* t : a.trackedTouches()) {
        if (std::find(b.trackedTouches().begin(), b.trackedTouches().end(), t) != b.trackedTouches().end()) return true;
    }
    return false;
}

// Hands one step of touches to a recogniser or a responder.
template <class Target>
void deliver(Target& target, TouchPhase phase, const Touches& touches, const Event& event) {
    switch (phase) {
        case TouchPhase::began: target.touchesBegan(touches, event); break;
        case TouchPhase::moved:
        case TouchPhase::stationary: target.touchesMoved(touches, event); break;
        case TouchPhase::ended: target.touchesEnded(touches, event); break;
        case TouchPhase::cancelled: target.touchesCancelled(touches, event); break;
    }
}

// One delegate's consent is enough; each is asked with its own recogniser first.
bool simultaneous(GestureRecognizer& a, GestureRecognizer& b) {
    auto* da = a.delegate.get();
    auto* db = b.delegate.get();
    return (da && da->gestureRecognizerShouldRecognizeSimultaneously(a, b)) ||
           (db && db->gestureRecognizerShouldRecognizeSimultaneously(b, a));
}

}  // namespace

void Window::cancelInView(Touch* touch, const Event& event) {
    if (touch->cancelledInView) return;
    // Set before the call, so a touch is cancelled in its view at most once and later steps skip
    // that view.
    touch->cancelledInView = true;
    if (View* v = touch->view.get()) v->touchesCancelled({touch}, event);
}

void Window::sendTouches(TouchPhase phase, const Touches& touches, const Event& event) {
    // A handler may drop the last owner of this window; this reference holds it until the step is
    // over.
    auto keepAlive = weak_from_this().lock();
    // A touch may change what a setter would not report (plain data
    // members of views): the window is drawn again after input.
    setNeedsDisplay();
    if (phase == TouchPhase::began) {
        for (Touch* t : touches) {
            View* hit = hitTest(t->locationInWindow, &event);
            t->view = hit;
            t->window = this;
            t->cancelledInView = false;
            t->gestureRecognizers.clear();
            // Goes from the hit view outwards, so inner recognisers come first. A touch that hit
            // nothing gets no recognisers.
            for (View* v = hit; v; v = v->superview()) {
                for (const auto& g : v->gestureRecognizers()) {
                    if (takesPart(*g, hit, *t)) t->gestureRecognizers.emplace_back(g.get());
                }
            }
        }
    }

    // Recognisers first, each with its share of the touches.
    std::vector<std::pair<GestureRecognizer*, Touches>> shares;
    for (Touch* t : touches) {
        for (auto& weak : t->gestureRecognizers) {
            GestureRecognizer* g = weak.get();
            if (!g) continue;
            // Groups touches so that each recogniser gets one call per step: if t1 has g and h,
            // and t2 only h, then g gets {t1} and h gets {t1, t2}.
            auto it = std::find_if(shares.begin(), shares.end(), [&](auto& s) { return s.first == g; });
            if (it == shares.end()) shares.push_back({g, {t}});
            else it->second.push_back(t);
        }
    }
    std::vector<Weak<GestureRecognizer>> involved;
    for (auto& [g, mine] : shares) involved.emplace_back(g);
    for (auto& [rawG, mine] : shares) {
        Weak<GestureRecognizer> weakG(rawG);
        GestureRecognizer* g = weakG.get();
        if (!g) continue;
        GestureState before = g->state();
        deliver(*g, phase, mine, event);
        // The handler may have destroyed the recogniser, so it is looked up again before its state
        // is read.
        if (!(g = weakG.get())) continue;
        // A win is leaving `possible` in this very step, so a recogniser that had already begun
        // does not cancel its rivals again on each move.
        bool won = before == GestureState::possible &&
                   (g->state() == GestureState::began || g->state() == GestureState::ended);
        if (!won) continue;
        for (auto& otherWeak : involved) {
            GestureRecognizer* other = otherWeak.get();
            if (!other || other == g || other->state() != GestureState::possible) continue;
            // A pan that begins cancels a tap still waiting on the same finger, unless either
            // delegate allows both.
            if (sharesTouches(*g, *other) && !simultaneous(*g, *other)) other->touchesCancelled(other->trackedTouches(), event);
        }
        if (g->cancelsTouchesInView) {
            auto tracked = g->trackedTouches();
            // Adds this step's touches in case the recogniser no longer tracks them once they end;
            // duplicates do no harm, as `cancelInView` ignores a second call.
            if (phase == TouchPhase::ended)
                for (Touch* t : mine) tracked.push_back(t);
            for (Touch* t : tracked) cancelInView(t, event);
        }
    }

    // Then the views the touches began in.
    std::vector<std::pair<View*, Touches>> byView;
    for (Touch* t : touches) {
        View* v = t->view.get();
        // A touch taken by a recogniser above is left out, so its view sees began and then
        // cancelled, not ended.
        if (!v || t->cancelledInView) continue;
        auto it = std::find_if(byView.begin(), byView.end(), [&](auto& e) { return e.first == v; });
        if (it == byView.end()) byView.push_back({v, {t}});
        else it->second.push_back(t);
    }
    for (auto& [v, mine] : byView) {
        Weak<View> alive(v);
        if (alive) deliver(*v, phase, mine, event);
    }

    // Done last, so that recogniser states stay as they are for the rivalry checks and view
    // handlers of this step.
    if (phase == TouchPhase::ended || phase == TouchPhase::cancelled) {
        for (auto& weak : involved) {
            if (auto* g = weak.get()) g->resetIfFinished();
        }
    }
}

}  // namespace ui

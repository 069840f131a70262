/*
 * Keeps a stack of controllers and shows the view of the top one beneath a navigation bar.
 * Pushing, popping and replacing each work out a new stack and pass it to `changeStack`, which
 * swaps it in at once and starts the transition. A block queued on the main queue ends the
 * transition later: it takes out old views, completes the parent changes and runs the completion.
 * The stack can be changed before the view is loaded, in which case `loadView` inserts the top
 * view.
 */
#include "platform/ui/navigation_controller.h"

#include <algorithm>

#include "platform/dispatch/queue.h"
#include "platform/ui/animation.h"
#include "platform/ui/device.h"
#include "platform/ui/window.h"

namespace ui {

// Passes each layout of the root view on to the controller, which sizes the content and the bar.
// The reference back is weak because the view can outlive its controller.
class NavigationController::NavigationView final : public View {
public:
    explicit NavigationView(NavigationController& owner, const Rect& frame) : View(frame), owner_(&owner) {}
    void layoutSubviews() override {
        View::layoutSubviews();
        if (auto* owner = owner_.get()) owner->layoutContent();
    }

private:
    Weak<NavigationController> owner_;
};

NavigationController::NavigationController(std::shared_ptr<ViewController> root)
    : ViewController("NavigationController", std::nullopt) {
    // The root goes straight into the stack, since with no view yet there is no transition to run.
    if (root) {
        addChild(root);
        stack_.push_back(root);
        root->didMoveToParent(this);
    }
}

void NavigationController::loadView() {
    auto view = make<NavigationView>(*this, Screen::main().bounds());
    content_ = make<View>(view->bounds());
    navigationBar_ = make<View>(Rect{0, 0, view->bounds().width(), navigationBarHeight});
    navigationBar_->setHidden(barHidden_);
    // The content is added before the bar so that the bar lies over it.
    view->addSubview(content_);
    view->addSubview(navigationBar_);
    setView(view);
    // `changeStack` adds no view while `content_` is null, so a top controller set before loading
    // gets its view inserted here. `setView` has to come first because `layoutContent` goes
    // through `view()`.
    if (auto* top = topViewController()) content_->addSubview(top->viewPtr());
    layoutContent();
}

void NavigationController::layoutContent() {
    if (!content_) return;
    Rect b = view().bounds();
    content_->setFrame(b);
    double top = view().safeAreaInsets().top;
    // The bar starts below the top safe area while the content fills the whole bounds and runs
    // under it. An inset of 20 puts the bar from 20 to 64.
    navigationBar_->setFrame({0, top, b.width(), navigationBarHeight});
    for (const auto& sub : content_->subviews()) sub->setFrame(content_->bounds());
}

View& NavigationController::navigationBar() {
    loadViewIfNeeded();
    return *navigationBar_;
}

void NavigationController::setNavigationBarHidden(bool hidden, bool animated) {
    barHidden_ = hidden;
    // Before loading only the flag is kept, and `loadView` applies it to the new bar.
    if (!navigationBar_) return;
    if (animated) animate(0.2, [&] { navigationBar_->setAlpha(hidden ? 0 : 1); });
    navigationBar_->setHidden(hidden);
}

ViewController* NavigationController::visibleViewController() const {
    ViewController* vc = topViewController();
    // A controller presented by the navigation controller itself takes precedence over the top of
    // the stack. The loop then follows presentations to the last one: if the top presents A and A
    // presents B, the result is B.
    if (presentedViewController()) vc = presentedViewController();
    while (vc && vc->presentedViewController()) vc = vc->presentedViewController();
    return vc;
}

// Only the top controller takes part in appearance changes; those covered by it are left out.
std::vector<ViewController*> NavigationController::childrenForAppearance() const {
    if (auto* top = topViewController()) return {top};
    return {};
}

bool NavigationController::prefersStatusBarHidden() const {
    auto* top = topViewController();
    return top ? top->prefersStatusBarHidden() : true;
}

unsigned NavigationController::supportedInterfaceOrientations() const {
    auto* top = topViewController();
    return top ? top->supportedInterfaceOrientations() : ViewController::supportedInterfaceOrientations();
}

void NavigationController::pushViewController(std::shared_ptr<ViewController> controller, bool animated,
                                              std::function<void()> completion) {
    // A null or repeated controller leaves the stack as it is, and the completion is not run.
    if (!controller || std::find(stack_.begin(), stack_.end(), controller) != stack_.end()) return;
    // The change is made on a copy because `changeStack` compares the new stack with `stack_` to
    // find what came and went.
    auto stack = stack_;
    stack.push_back(std::move(controller));
    changeStack(std::move(stack), animated, std::move(completion));
}

std::shared_ptr<ViewController> NavigationController::popViewController(bool animated, std::function<void()> completion) {
    if (stack_.size() < 2) return nullptr;
    auto popped = stack_.back();
    auto stack = stack_;
    stack.pop_back();
    changeStack(std::move(stack), animated, std::move(completion));
    return popped;
}

std::vector<std::shared_ptr<ViewController>> NavigationController::popToViewController(const ViewController* controller,
                                                                                       bool animated,
                                                                                       std::function<void()> completion) {
    auto it = std::find_if(stack_.begin(), stack_.end(), [&](const auto& c) { return c.get() == controller; });
    // An unknown controller, or one already on top, leaves nothing to pop. For a stack A, B, C, D,
    // popping to B keeps A and B and returns C and D.
    if (it == stack_.end() || it + 1 == stack_.end()) return {};
    std::vector<std::shared_ptr<ViewController>> popped(it + 1, stack_.end());
    std::vector<std::shared_ptr<ViewController>> stack(stack_.begin(), it + 1);
    changeStack(std::move(stack), animated, std::move(completion));
    return popped;
}

std::vector<std::shared_ptr<ViewController>> NavigationController::popToRootViewController(bool animated,
                                                                                           std::function<void()> completion) {
    if (stack_.empty()) return {};
    return popToViewController(stack_.front().get(), animated, std::move(completion));
}

void NavigationController::setViewControllers(std::vector<std::shared_ptr<ViewController>> controllers, bool animated,
                                              std::function<void()> completion) {
    // A repeated controller keeps its first place, so A, B, A becomes A, B with B on top.
    std::vector<std::shared_ptr<ViewController>> unique;
    for (auto& c : controllers) {
        if (c && std::find(unique.begin(), unique.end(), c) == unique.end()) unique.push_back(c);
    }
    changeStack(std::move(unique), animated, std::move(completion));
}

// Membership and the top are compared separately: a controller can join or leave below the top
// without any view transition. Parent changes begin here and end in `finish`, so a controller has
// `willMoveToParent` or `addChild` now and its counterpart later.
void NavigationController::changeStack(std::vector<std::shared_ptr<ViewController>> stack, bool animated,
                                       std::function<void()> completion) {
    auto contains = [](const auto& list, const auto& c) { return std::find(list.begin(), list.end(), c) != list.end(); };
    std::shared_ptr<ViewController> oldTop = stack_.empty() ? nullptr : stack_.back();
    std::shared_ptr<ViewController> newTop = stack.empty() ? nullptr : stack.back();
    std::vector<std::shared_ptr<ViewController>> removed, added;
    for (auto& c : stack_) {
        if (!contains(stack, c)) {
            c->willMoveToParent(nullptr);
            removed.push_back(c);
        }
    }
    for (auto& c : stack) {
        if (!contains(stack_, c)) {
            addChild(c);
            added.push_back(c);
        }
    }
    // Replaced before the delegate and appearance calls, so a callback that asks for the top
    // controller gets the new one.
    stack_ = std::move(stack);

    // Appearance calls are made only while this controller is itself in a window and appearing or
    // appeared. The result is captured by `finish`, so each begin gets its matching end even if
    // that state changes meanwhile.
    bool onScreen = isViewLoaded() && view().window() &&
                    (appearance() == Appearance::appeared || appearance() == Appearance::appearing);
    bool topChanges = oldTop != newTop;
    bool anim = animated && onScreen && topChanges;
    if (topChanges) {
        if (newTop) {
            newTop->loadViewIfNeeded();
            if (auto* d = delegate.get()) d->willShowViewController(*this, *newTop, anim);
        }
        if (onScreen) {
            if (oldTop) oldTop->beginAppearanceTransition(false, anim);
            if (newTop) newTop->beginAppearanceTransition(true, anim);
        }
        // The new view goes in while the old one is still there; `finish` takes the old one out.
        if (content_ && newTop) {
            View& v = newTop->view();
            v.setFrame(content_->bounds());
            v.setAutoresizingMask(Autoresizing::flexibleWidth | Autoresizing::flexibleHeight);
            content_->addSubview(newTop->viewPtr());
        }
    }

    // The block runs later, so it holds this controller weakly but the affected controllers
    // strongly, which keeps a popped one alive until its transition ends.
    Weak<NavigationController> self(this);
    auto finish = [self, oldTop, newTop, removed, added, topChanges, onScreen, anim, completion] {
        NavigationController* nav = self.get();
        if (nav && topChanges) {
            // Another change may have run during the transition and put the old top back, or its
            // view may have moved elsewhere. It is taken out only if it is no longer on top and
            // still sits in this content view.
            if (oldTop && oldTop.get() != nav->topViewController() && oldTop->isViewLoaded() &&
                nav->content_ && oldTop->view().superview() == nav->content_.get())
                oldTop->view().removeFromSuperview();
            if (onScreen) {
                if (oldTop) oldTop->endAppearanceTransition();
                if (newTop) newTop->endAppearanceTransition();
            }
        }
        // Removed controllers leave their parent even if the navigation controller is gone; only
        // the view work depends on it.
        for (auto& c : removed) {
            if (c->isViewLoaded() && nav && nav->content_ && c->view().superview() == nav->content_.get())
                c->view().removeFromSuperview();
            c->removeFromParent();
        }
        if (nav) {
            for (auto& c : added) c->didMoveToParent(nav);
            if (topChanges && newTop) {
                if (auto* d = nav->delegate.get()) d->didShowViewController(*nav, *newTop, anim);
            }
        }
        if (completion) completion();
    };
    // Without animation the block is still queued, with a delay of 0, so both cases end by the
    // same path.
    dispatch::Queue::main().asyncAfter(anim ? transitionDuration : 0, finish);
}

}  // namespace ui

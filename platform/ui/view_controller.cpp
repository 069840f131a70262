#include "platform/ui/view_controller.h"

#include <algorithm>

#include "platform/dispatch/queue.h"
#include "platform/foundation/console.h"
#include "platform/ui/application.h"
#include "platform/ui/device.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/nib.h"
#include "platform/ui/short_lived_presentations.h"
#include "platform/ui/window.h"

namespace ui {

ViewController::ViewController(std::string className) : ViewController(className, className) {}

ViewController::ViewController(std::string className, std::optional<std::string> nibName)
    : className_(std::move(className)), nibName_(std::move(nibName)) {}

ViewController::~ViewController() {
    if (view_ && view_->viewController_.get() == this) view_->viewController_ = nullptr;
    for (auto& child : children_) child->parent_ = nullptr;
}

// ---- the view

View& ViewController::view() {
    loadViewIfNeeded();
    return *view_;
}

std::shared_ptr<View> ViewController::viewPtr() {
    loadViewIfNeeded();
    return view_;
}

void ViewController::loadViewIfNeeded() {
    if (view_) return;
    loadView();
    if (!view_) setView(make<View>(Screen::main().bounds()));
    viewDidLoad();
}

void ViewController::setView(std::shared_ptr<View> view) {
    if (view_ && view_->viewController_.get() == this) view_->viewController_ = nullptr;
    view_ = std::move(view);
    if (view_) view_->viewController_ = this;
}

void ViewController::loadView() {
    if (nibName_) {
        if (auto contents = NibRegistry::shared().instantiate(*nibName_, *this)) {
            if (!view_ && !contents->topLevelViews.empty()) setView(contents->topLevelViews.front());
        }
    }
    if (!view_) setView(make<View>(Screen::main().bounds()));
}

// ---- containment

void ViewController::addChild(std::shared_ptr<ViewController> child) {
    if (!child || child.get() == this || child->parent_.get() == this) return;
    if (child->parent_) child->removeFromParent();
    child->willMoveToParent(this);
    child->parent_ = this;
    children_.push_back(std::move(child));
}

void ViewController::removeFromParent() {
    ViewController* parent = parent_.get();
    if (!parent) return;
    auto& list = parent->children_;
    auto it = std::find_if(list.begin(), list.end(), [this](const auto& c) { return c.get() == this; });
    if (it == list.end()) return;
    auto keepAlive = *it;
    list.erase(it);
    parent_ = nullptr;
    didMoveToParent(nullptr);
}

NavigationController* ViewController::navigationController() const {
    for (ViewController* p = parent_.get(); p; p = p->parent()) {
        if (auto* nav = dynamic_cast<NavigationController*>(p)) return nav;
    }
    return nullptr;
}

std::vector<ViewController*> ViewController::childrenForAppearance() const {
    std::vector<ViewController*> out;
    for (const auto& c : children_) {
        if (c->isViewLoaded() && view_ && c->view_->isDescendantOf(view_.get())) out.push_back(c.get());
    }
    return out;
}

// ---- presentation

ViewController* ViewController::presentationHost() {
    ViewController* host = this;
    while (host->parent()) host = host->parent();
    return host;
}

void ViewController::present(std::shared_ptr<ViewController> controller, bool animated, std::function<void()> completion) {
    if (!controller || controller.get() == this) return;
    ViewController* host = presentationHost();
    if (host->beingDismissed_) {
        // Shown over a controller on its way out it would go with it,
        // unseen: it waits for the one under it instead.
        host->waiting_.push_back({std::move(controller), animated, std::move(completion)});
        return;
    }
    if (host->presented_) {
        foundation::warning("Attempt to present " + controller->className() + " on " + host->className() +
                          " which is already presenting " + host->presented_->className());
        return;
    }
    Window* window = host->isViewLoaded() ? host->view().window() : nullptr;
    if (!window) {
        foundation::warning("Attempt to present " + controller->className() + " on " + host->className() +
                          " whose view is not in the window hierarchy");
        return;
    }
    host->presented_ = controller;
    controller->presenting_ = host;
    controller->beingPresented_ = true;
    bool covers = controller->modalPresentationStyle == ModalPresentationStyle::fullScreen ||
                  controller->modalPresentationStyle == ModalPresentationStyle::currentContext;

    controller->beginAppearanceTransition(true, animated);
    if (covers) host->beginAppearanceTransition(false, animated);
    View& shown = controller->view();
    shown.setFrame(window->bounds());
    shown.setAutoresizingMask(Autoresizing::flexibleWidth | Autoresizing::flexibleHeight);
    window->addSubview(controller->viewPtr());

    Weak<ViewController> presented(controller.get()), presenter(host);
    dispatch::Queue::main().asyncAfter(animated ? transitionDuration : 0, [presented, presenter, covers, completion] {
        if (auto* vc = presented.get()) {
            vc->beingPresented_ = false;
            vc->endAppearanceTransition();
        }
        if (covers) {
            if (auto* h = presenter.get()) h->endAppearanceTransition();
        }
        if (completion) completion();
    });
}

void ViewController::presentWhenFree(std::shared_ptr<ViewController> controller, bool animated,
                                     std::function<void()> completion) {
    if (!controller || controller.get() == this) return;
    ViewController* host = presentationHost();
    // Behind the presentation shown and any that wait already (a dismissal
    // still running has cleared `presented_` but not yet shown them).
    if (!host->presented_ && host->waiting_.empty()) return present(std::move(controller), animated, std::move(completion));
    host->waiting_.push_back({std::move(controller), animated, std::move(completion)});
}

void ViewController::presentWaiting() {
    // A controller on its way out shows nothing more: what waits here moves
    // to the one under it when it has gone.
    if (beingDismissed_) return;
    while (!presented_ && !waiting_.empty()) {
        WaitingPresentation next = std::move(waiting_.front());
        waiting_.erase(waiting_.begin());
        present(std::move(next.controller), next.animated, std::move(next.completion));
    }
}

void ViewController::dismiss(bool animated, std::function<void()> completion) {
    ViewController* host = nullptr;
    if (presented_) host = this;
    else if (presenting_) host = presenting_.get();
    else if (parent_) return parent_->dismiss(animated, std::move(completion));
    if (!host || !host->presented_) {
        // Nothing to close: the caller still hears that closing is over. A
        // message to be read asking to close while the dismissal of what
        // lies under it takes it along (its action chosen) is read all the
        // same: that dismissal does not show it again.
        markRead(*this);
        if (completion) dispatch::Queue::main().async(std::move(completion));
        return;
    }
    std::vector<std::shared_ptr<ViewController>> removed;
    for (auto v = host->presented_; v; v = v->presented_) removed.push_back(v);
    bool reappears = host->appearance_ == Appearance::disappeared || host->appearance_ == Appearance::disappearing;
    for (auto it = removed.rbegin(); it != removed.rend(); ++it) {
        (*it)->beingDismissed_ = true;
        (*it)->beginAppearanceTransition(false, animated);
    }
    if (reappears) host->beginAppearanceTransition(true, animated);
    host->presented_.reset();
    for (auto& r : removed) r->presenting_ = nullptr;
    // A message to be read closes only when it is what is dismissed (the
    // first controller removed): one taken along by the dismissal of what
    // lies under it shows again over the host, before what waits there.
    std::vector<WaitingPresentation> shownAgain;
    for (const auto& r : removed)
        if (r != removed.front() && isToBeRead(*r)) shownAgain.push_back({r, true, {}});
    Weak<ViewController> weakHost(host);
    dispatch::Queue::main().asyncAfter(animated ? transitionDuration : 0, [removed = std::move(removed), weakHost, reappears,
                                                                           completion, shownAgain]() mutable {
        finishDismissal(weakHost.get(), std::move(removed), reappears, completion);
        auto* h = weakHost.get();
        if (!h) return;
        // Read meanwhile (asked to close while it closed): not shown again.
        std::erase_if(shownAgain, [](const WaitingPresentation& w) { return !isToBeRead(*w.controller); });
        h->waiting_.insert(h->waiting_.begin(), std::make_move_iterator(shownAgain.begin()),
                           std::make_move_iterator(shownAgain.end()));
        // The completion may have closed the host, or presented
        // something that the waiting ones now wait for.
        h->presentWaiting();
    });
}

void ViewController::finishDismissal(ViewController* host, std::vector<std::shared_ptr<ViewController>> removed,
                                     bool hostReappears, std::function<void()> completion) {
    // What was presented over a closing controller while it closed goes
    // with it, and so does what waited there, but a message to be read
    // waits on the host instead (or goes, when the host has gone too). The
    // views leave the window even when the host has gone: a dimmed alert
    // view left behind would take every touch.
    std::vector<WaitingPresentation> moved;
    for (std::size_t i = 0; i < removed.size(); ++i)
        if (auto over = removed[i]->presented_; over && std::find(removed.begin(), removed.end(), over) == removed.end()) {
            over->beingDismissed_ = true;
            over->beginAppearanceTransition(false, false);
            removed.push_back(over);
        }
    for (auto it = removed.rbegin(); it != removed.rend(); ++it) {
        auto& r = *it;
        if (r->isViewLoaded()) r->view().removeFromSuperview();
        r->beingDismissed_ = false;
        r->presented_.reset();
        r->presenting_ = nullptr;
        for (auto& waiting : r->waiting_)
            if (isToBeRead(*waiting.controller)) moved.push_back(std::move(waiting));
        r->waiting_.clear();
        r->endAppearanceTransition();
    }
    if (host) {
        for (auto& waiting : moved) host->waiting_.push_back(std::move(waiting));
        if (hostReappears) host->endAppearanceTransition();
    }
    if (completion) completion();
}

// ---- status bar, orientation

unsigned ViewController::supportedInterfaceOrientations() const {
    return Device::current().userInterfaceIdiom() == foundation::UserInterfaceIdiom::pad
               ? InterfaceOrientationMask::all
               : InterfaceOrientationMask::allButUpsideDown;
}

// ---- appearance

void ViewController::beginAppearanceTransition(bool appearing, bool animated) {
    if (appearing) {
        if (appearance_ == Appearance::appeared || appearance_ == Appearance::appearing) return;
        loadViewIfNeeded();
        appearance_ = Appearance::appearing;
        transitionAnimated_ = animated;
        viewWillAppear(animated);
    } else {
        if (appearance_ == Appearance::disappeared || appearance_ == Appearance::disappearing) return;
        appearance_ = Appearance::disappearing;
        transitionAnimated_ = animated;
        viewWillDisappear(animated);
    }
    for (auto* child : childrenForAppearance()) child->beginAppearanceTransition(appearing, animated);
}

void ViewController::endAppearanceTransition() {
    if (appearance_ == Appearance::appearing) {
        appearance_ = Appearance::appeared;
        viewDidAppear(transitionAnimated_);
    } else if (appearance_ == Appearance::disappearing) {
        appearance_ = Appearance::disappeared;
        viewDidDisappear(transitionAnimated_);
    } else {
        return;
    }
    for (auto* child : childrenForAppearance()) child->endAppearanceTransition();
}

void ViewController::viewMovedToWindow(bool inWindow) {
    // Children placed into (or taken out of) a controller on screen appear
    // (or disappear) with it; roots and presentations are driven explicitly.
    ViewController* p = parent_.get();
    if (!p) return;
    if (inWindow && appearance_ == Appearance::disappeared && p->appearance_ == Appearance::appeared) {
        beginAppearanceTransition(true, false);
        endAppearanceTransition();
    } else if (!inWindow && appearance_ == Appearance::appeared) {
        beginAppearanceTransition(false, false);
        endAppearanceTransition();
    }
}

Responder* ViewController::nextResponder() const {
    if (view_ && view_->superview()) return view_->superview();
    if (auto* p = parent_.get()) return p;
    return presenting_.get();
}

}  // namespace ui

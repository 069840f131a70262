// The navigation controller: a stack of controllers of which the top one is
// shown, with a navigation bar that can be hidden. The stack changes at
// once; the outgoing controller disappears and the incoming one appears over
// the transition (animated: its duration on the clock), and the completion
// runs when it ends.
//
// The status bar follows the top controller: a navigation controller shows
// it only when its top controller prefers it shown (hidden when empty).
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/ui/view_controller.h"

namespace ui {

class NavigationController;

class NavigationControllerDelegate {
public:
    virtual ~NavigationControllerDelegate() = default;
    virtual void willShowViewController(NavigationController&, ViewController&, bool /*animated*/) {}
    virtual void didShowViewController(NavigationController&, ViewController&, bool /*animated*/) {}
};

class NavigationController : public ViewController {
public:
    static constexpr double navigationBarHeight = 44;

    explicit NavigationController(std::shared_ptr<ViewController> root = nullptr);

    const std::vector<std::shared_ptr<ViewController>>& viewControllers() const { return stack_; }
    ViewController* topViewController() const { return stack_.empty() ? nullptr : stack_.back().get(); }
    // The top controller, or what it presents.
    ViewController* visibleViewController() const;

    // A controller already in the stack is not pushed again.
    void pushViewController(std::shared_ptr<ViewController> controller, bool animated,
                            std::function<void()> completion = {});
    // The popped controller; none when only the root is left.
    // Whether the edge swipe may pop the top screen (screens with their own
    // edge gestures turn it off).
    bool isInteractivePopGestureEnabled() const { return interactivePopGestureEnabled_; }
    void setInteractivePopGestureEnabled(bool enabled) { interactivePopGestureEnabled_ = enabled; }
    std::shared_ptr<ViewController> popViewController(bool animated, std::function<void()> completion = {});
    std::vector<std::shared_ptr<ViewController>> popToRootViewController(bool animated,
                                                                          std::function<void()> completion = {});
    std::vector<std::shared_ptr<ViewController>> popToViewController(const ViewController* controller, bool animated,
                                                                      std::function<void()> completion = {});
    void setViewControllers(std::vector<std::shared_ptr<ViewController>> controllers, bool animated,
                            std::function<void()> completion = {});

    View& navigationBar();
    bool isNavigationBarHidden() const { return barHidden_; }
    void setNavigationBarHidden(bool hidden, bool animated = false);

    Weak<NavigationControllerDelegate> delegate;

    bool prefersStatusBarHidden() const override;
    ViewController* childForStatusBarHidden() const override { return topViewController(); }
    unsigned supportedInterfaceOrientations() const override;

protected:
    void loadView() override;
    std::vector<ViewController*> childrenForAppearance() const override;

private:
    class NavigationView;
    // Replaces the stack; `from` leaves the screen and the new top comes.
    void changeStack(std::vector<std::shared_ptr<ViewController>> stack, bool animated, std::function<void()> completion);
    void layoutContent();

    std::vector<std::shared_ptr<ViewController>> stack_;
    std::shared_ptr<View> navigationBar_;
    std::shared_ptr<View> content_;
    bool barHidden_ = false;
    bool interactivePopGestureEnabled_ = true;
};

}  // namespace ui

// View controllers: a screen's view tree and its life cycle.
//
// A controller made with its class name finds its nib by that name in the
// nib registry (a nib is a builder registered under a name); without one it
// gets a plain view as large as the screen. The view loads on first use,
// then `viewDidLoad` runs. Appearance follows the containers and
// presentations: will-appear when a transition starts, did-appear when it
// ends (after the transition's duration on the clock when animated, else
// from the main queue).
//
// Presentation: a controller presents another over itself (or over the
// root of its container); presenting from a presented controller stacks a
// new presentation on top. Dismissal removes a presentation and all above
// it, save a message to be read (`presentToBeRead`) that was not itself
// dismissed, nor asked to close while it went (its action chosen): that one
// shows again where the dismissal ends. Completions run
// when the transition ends. A presentation asked for
// while another is up is refused (logged), unless asked for with
// `presentWhenFree`: then it waits and is shown once the other has gone.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/view.h"

namespace ui {

class NavigationController;

enum class ModalPresentationStyle { automatic, fullScreen, pageSheet, formSheet, currentContext, overFullScreen,
                                    overCurrentContext, popover };
enum class ModalTransitionStyle { coverVertical, flipHorizontal, crossDissolve, partialCurl };
enum class StatusBarStyle { defaultStyle, lightContent, darkContent };

namespace PopoverArrowDirection {
inline constexpr unsigned up = 1u << 0;
inline constexpr unsigned down = 1u << 1;
inline constexpr unsigned left = 1u << 2;
inline constexpr unsigned right = 1u << 3;
inline constexpr unsigned any = up | down | left | right;
}  // namespace PopoverArrowDirection

// Where a presentation shown as a popover (large screens) points.
struct PopoverPresentation {
    Weak<View> sourceView;
    Rect sourceRect;
    unsigned permittedArrowDirections = PopoverArrowDirection::any;
};

class ViewController : public Responder {
public:
    // Seconds an animated transition takes.
    static constexpr double transitionDuration = 0.35;

    // `className` names the screen and, by default, its nib.
    explicit ViewController(std::string className = "ViewController");
    ViewController(std::string className, std::optional<std::string> nibName);
    ~ViewController() override;

    const std::string& className() const { return className_; }
    const std::optional<std::string>& nibName() const { return nibName_; }

    // ---- the view
    View& view();
    std::shared_ptr<View> viewPtr();
    bool isViewLoaded() const { return view_ != nullptr; }
    void loadViewIfNeeded();
    void setView(std::shared_ptr<View> view);
    // Builds the view: from the nib when one is registered, else a plain view.
    virtual void loadView();
    virtual void viewDidLoad() {}
    virtual void viewWillAppear(bool /*animated*/) {}
    virtual void viewDidAppear(bool /*animated*/) {}
    virtual void viewWillDisappear(bool /*animated*/) {}
    virtual void viewDidDisappear(bool /*animated*/) {}
    virtual void viewWillLayoutSubviews() {}
    virtual void viewDidLayoutSubviews() {}
    virtual void viewWillTransitionToSize(Size /*size*/) {}
    // Ends editing in the view (the keyboard closes).
    bool endEditing() { return !isViewLoaded() || view().endEditing(true); }

    std::string title;

    // ---- containment
    ViewController* parent() const { return parent_.get(); }
    const std::vector<std::shared_ptr<ViewController>>& children() const { return children_; }
    // Calls willMoveToParent(this) on the child; the container calls
    // didMoveToParent once the child's view is in place.
    void addChild(std::shared_ptr<ViewController> child);
    // Calls didMoveToParent(null); the container calls willMoveToParent(null) first.
    void removeFromParent();
    virtual void willMoveToParent(ViewController*) {}
    virtual void didMoveToParent(ViewController*) {}
    NavigationController* navigationController() const;

    // ---- presentation
    ViewController* presentedViewController() const { return presented_.get(); }
    ViewController* presentingViewController() const { return presenting_.get(); }
    void present(std::shared_ptr<ViewController> controller, bool animated, std::function<void()> completion = {});
    void dismiss(bool animated, std::function<void()> completion = {});
    // As `present`, but while something is presented here the controller
    // waits and is shown once that has gone (after its dismissal and the
    // dismissal's completion): a message must not be lost to an alert the
    // user has open. Waiting ones are shown in the order asked, one at a
    // time; those still waiting when this controller goes go with it (a
    // message to be read waits on the one under it instead, see
    // short_lived_presentations.h). Presented while this controller is on
    // its way out, a controller waits in the same way.
    void presentWhenFree(std::shared_ptr<ViewController> controller, bool animated,
                         std::function<void()> completion = {});
    bool isBeingPresented() const { return beingPresented_; }
    bool isBeingDismissed() const { return beingDismissed_; }
    ModalPresentationStyle modalPresentationStyle = ModalPresentationStyle::automatic;
    ModalTransitionStyle modalTransitionStyle = ModalTransitionStyle::coverVertical;
    PopoverPresentation& popoverPresentationController() { return popover_; }

    // ---- status bar, orientation, style
    virtual bool prefersStatusBarHidden() const { return false; }
    virtual StatusBarStyle preferredStatusBarStyle() const { return StatusBarStyle::defaultStyle; }
    // The child whose preference counts instead of this controller's.
    virtual ViewController* childForStatusBarHidden() const { return nullptr; }
    void setNeedsStatusBarAppearanceUpdate() { ++statusBarUpdates_; }
    int statusBarAppearanceUpdates() const { return statusBarUpdates_; }
    virtual unsigned supportedInterfaceOrientations() const;
    UserInterfaceStyle overrideUserInterfaceStyle() const { return overrideStyle_; }
    void setOverrideUserInterfaceStyle(UserInterfaceStyle style) { overrideStyle_ = style; }

    // ---- appearance transitions (containers drive them)
    enum class Appearance { disappeared, appearing, appeared, disappearing };
    Appearance appearance() const { return appearance_; }
    void beginAppearanceTransition(bool appearing, bool animated);
    void endAppearanceTransition();

    Responder* nextResponder() const override;

protected:
    // Children that appear and disappear with this controller: by default
    // those whose views are inside this controller's view.
    virtual std::vector<ViewController*> childrenForAppearance() const;

private:
    friend class View;
    void viewMovedToWindow(bool inWindow);
    // Ends a dismissal from `host` (none when it has gone meanwhile).
    static void finishDismissal(ViewController* host, std::vector<std::shared_ptr<ViewController>> removed,
                                bool hostReappears, std::function<void()> completion);
    // The presentation container: this controller's topmost parent.
    ViewController* presentationHost();
    // Shows what waits, once nothing is presented here.
    void presentWaiting();

    struct WaitingPresentation {
        std::shared_ptr<ViewController> controller;
        bool animated = false;
        std::function<void()> completion;
    };

    std::string className_;
    std::optional<std::string> nibName_;
    std::shared_ptr<View> view_;
    Weak<ViewController> parent_;
    std::vector<std::shared_ptr<ViewController>> children_;
    std::shared_ptr<ViewController> presented_;
    Weak<ViewController> presenting_;
    std::vector<WaitingPresentation> waiting_;
    bool beingPresented_ = false;
    bool beingDismissed_ = false;
    PopoverPresentation popover_;
    int statusBarUpdates_ = 0;
    UserInterfaceStyle overrideStyle_ = UserInterfaceStyle::unspecified;
    Appearance appearance_ = Appearance::disappeared;
    bool transitionAnimated_ = false;
};

}  // namespace ui

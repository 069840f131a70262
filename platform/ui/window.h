// The window: the root of a view tree shown on the screen, holding its root
// view controller, and the place where touches enter the tree.
#pragma once

#include <memory>
#include <vector>

#include "platform/ui/view.h"

namespace ui {

class ViewController;
enum class InterfaceOrientation;

class Window : public View {
public:
    // A window as large as the main screen.
    Window();
    explicit Window(const Rect& frame);
    ~Window() override;

    // Every window that exists, in creation order.
    static const std::vector<Window*>& allWindows();

    const std::shared_ptr<ViewController>& rootViewController() const { return rootViewController_; }
    // Installs the controller's view filling the window; a visible window
    // makes it appear.
    void setRootViewController(std::shared_ptr<ViewController> controller);
    // Shows the window and makes it the key window (the one that receives
    // typing); the root controller appears.
    void makeKeyAndVisible();
    void makeKey();
    bool isKeyWindow() const;
    void setHidden(bool hidden) override;

    // The controller on top: the last one presented over the root, else the
    // root's visible controller.
    ViewController* topViewController() const;
    // Whether the status bar shows, as the controllers on screen prefer.
    bool isStatusBarHidden() const;
    InterfaceOrientation interfaceOrientation() const;

    EdgeInsets safeAreaInsets() const override { return safeAreaInsets_; }
    void setSafeAreaInsets(const EdgeInsets& insets);

    // Delivers one step of touches (they all share `phase`) through hit
    // testing, the gesture recognisers and the responder chain.
    void sendTouches(TouchPhase phase, const Touches& touches, const Event& event);

    Responder* nextResponder() const override;

private:
    void cancelInView(Touch* touch, const Event& event);

    std::shared_ptr<ViewController> rootViewController_;
    EdgeInsets safeAreaInsets_;
};

}  // namespace ui

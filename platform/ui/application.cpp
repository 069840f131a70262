/*
 * Keeps the program's single application object and moves it between background, inactive and
 * active. Each transition tells the delegate, if there is one, and then posts the matching
 * notification. A turn of the device becomes a wanted interface orientation, is checked against
 * what the delegate and the top controller allow, and then resizes every window. applicationMain
 * ties this together: it sets the delegate, launches, runs and detaches the delegate.
 */
#include "platform/ui/application.h"

#include "platform/dispatch/notification_center.h"
#include "platform/dispatch/queue.h"
#include "platform/ui/device.h"
#include "platform/ui/image.h"
#include "platform/ui/view_controller.h"
#include "platform/ui/window.h"

namespace ui {

Application& Application::shared() {
    static Application application;
    return application;
}

void Application::post(const char* name) { dispatch::NotificationCenter::defaultCenter().post(name, this); }

// The delegate's answer is only returned; the application becomes active even when it is false.
bool Application::launch(const std::optional<LaunchOptions>& options) {
    state_ = ApplicationState::inactive;
    bool result = delegate_ ? delegate_->didFinishLaunching(*this, options) : true;
    post(ApplicationNotification::didFinishLaunching);
    becomeActive();
    return result;
}

void Application::resignActive() {
    if (state_ != ApplicationState::active) return;
    if (delegate_) delegate_->willResignActive(*this);
    post(ApplicationNotification::willResignActive);
    // Changed last, so the delegate and the observers still see the active state while they are
    // told it is about to end.
    state_ = ApplicationState::inactive;
}

void Application::enterBackground() {
    // An active application passes through inactive first, so listeners hear willResignActive
    // before didEnterBackground. If already inactive or in the background, this call does nothing.
    resignActive();
    if (state_ == ApplicationState::background) return;
    state_ = ApplicationState::background;
    if (delegate_) delegate_->didEnterBackground(*this);
    post(ApplicationNotification::didEnterBackground);
}

void Application::enterForeground() {
    if (state_ != ApplicationState::background) return;
    if (delegate_) delegate_->willEnterForeground(*this);
    post(ApplicationNotification::willEnterForeground);
    // Must come before becomeActive: with the state still background, that method would call back
    // here and the two would recurse without end.
    state_ = ApplicationState::inactive;
    becomeActive();
}

void Application::becomeActive() {
    if (state_ == ApplicationState::active) return;
    // Coming from the background, the foreground steps run first; enterForeground sets inactive
    // and calls this method again to finish.
    if (state_ == ApplicationState::background) {
        enterForeground();
        return;
    }
    state_ = ApplicationState::active;
    if (delegate_) delegate_->didBecomeActive(*this);
    post(ApplicationNotification::didBecomeActive);
}

// Only announces the end; state_ stays as it was.
void Application::terminate() {
    if (delegate_) delegate_->willTerminate(*this);
    post(ApplicationNotification::willTerminate);
}

std::vector<Window*> Application::windows() const { return Window::allWindows(); }

Window* Application::keyWindow() const {
    for (Window* w : Window::allWindows()) {
        if (w->isKeyWindow()) return w;
    }
    return nullptr;
}

bool Application::handleOpenURL(const std::string& url, const OpenURLOptions& options) {
    return delegate_ && delegate_->openURL(*this, url, options);
}

// Checks only for some text before the first colon: "tel:123" passes, ":123" and "tel" do not.
// Whether anything handles the scheme is not considered.
bool Application::canOpenURL(const std::string& url) const {
    auto colon = url.find(':');
    return colon != std::string::npos && colon > 0;
}

// Opening here means adding the URL to openedURLs_. The completion comes from the main queue, so
// it does not run before this call returns.
void Application::openURL(const std::string& url, std::function<void(bool)> completion) {
    bool ok = canOpenURL(url);
    if (ok) openedURLs_.push_back(url);
    if (completion) dispatch::Queue::main().async([completion, ok] { completion(ok); });
}

void Application::setAlternateIconName(std::optional<std::string> name,
                                       std::function<void(std::optional<std::string>)> completion) {
    std::optional<std::string> error;
    // A name must match an image that can be loaded; otherwise the current icon name stays and the
    // completion gets the message. No name at all clears the alternate icon.
    if (name && !Image::named(*name)) error = "The file doesn't exist.";
    else alternateIconName_ = std::move(name);
    if (completion) dispatch::Queue::main().async([completion, error] { completion(error); });
}

int Application::beginBackgroundTask(std::function<void()> expiration) {
    // reset() empties the task table but leaves this counter running, so an id from before a reset
    // does not match a later task.
    int id = nextBackgroundTask_++;
    backgroundTasks_[id] = std::move(expiration);
    return id;
}

void Application::endBackgroundTask(int task) { backgroundTasks_.erase(task); }

// A given target gets the action directly, with no search. Otherwise the search starts at the
// first responder or, if there is none, at the sender when it is itself a responder;
// targetForAction then picks the handler. False when no handler is found.
bool Application::sendAction(std::string_view action, Responder* target, Object* sender) {
    if (target) return target->performAction(action, sender);
    Responder* start = Responder::firstResponder();
    if (!start) start = dynamic_cast<Responder*>(sender);
    if (!start) return false;
    Responder* handler = start->targetForAction(action, sender);
    return handler && handler->performAction(action, sender);
}

unsigned Application::supportedInterfaceOrientations(Window* window) {
    return delegate_ ? delegate_->supportedInterfaceOrientations(*this, window) : InterfaceOrientationMask::all;
}

void Application::deviceOrientationDidChange() {
    InterfaceOrientation wanted;
    switch (Device::current().orientation()) {
        case DeviceOrientation::portrait: wanted = InterfaceOrientation::portrait; break;
        case DeviceOrientation::portraitUpsideDown: wanted = InterfaceOrientation::portraitUpsideDown; break;
        // The interface turns against the device.
        case DeviceOrientation::landscapeLeft: wanted = InterfaceOrientation::landscapeRight; break;
        case DeviceOrientation::landscapeRight: wanted = InterfaceOrientation::landscapeLeft; break;
        default: return;  // face up / down / unknown keep the interface as it is
    }
    // Compared before the masks are asked for, so a turn that changes nothing makes no calls to
    // the delegate or controllers.
    if (wanted == interfaceOrientation_) return;
    Window* key = keyWindow();
    unsigned mask = supportedInterfaceOrientations(key);
    if (key) {
        // The masks are intersected, so both the delegate and the top controller must allow an
        // orientation.
        if (ViewController* top = key->topViewController()) mask &= top->supportedInterfaceOrientations();
    }
    // Each orientation owns the bit at its enumerator's value: one with value 2 is tested against
    // 1 << 2, which is 4.
    if (!(mask & (1u << unsigned(wanted)))) return;
    setInterfaceOrientation(wanted);
}

namespace {

// As a phone's platform does: the controller hears of the new size, then
// each of its children and the controller it presents, down the tree.
void deliverSizeTransition(ViewController& controller, Size size) {
    controller.viewWillTransitionToSize(size);
    const auto children = controller.children();  // a controller may change them as it answers
    for (const auto& child : children) deliverSizeTransition(*child, size);
    if (auto* presented = controller.presentedViewController()) deliverSizeTransition(*presented, size);
}

}  // namespace

void Application::setInterfaceOrientation(InterfaceOrientation orientation) {
    if (orientation == interfaceOrientation_) return;
    // Stored before controllers and windows are told, so code that reads the orientation as it
    // answers gets the new one.
    interfaceOrientation_ = orientation;
    Rect screen = Screen::main().bounds();
    for (Window* w : Window::allWindows()) {
        // Controllers hear of the size before their window's frame is set, so they can still read
        // the old frame and prepare. The notification waits until every window has been handled.
        if (auto root = w->rootViewController()) deliverSizeTransition(*root, screen.size);
        w->setFrame(screen);
    }
    post(ApplicationNotification::didChangeStatusBarOrientation);
}

bool Application::isStatusBarHidden() const {
    // Only the key window decides; without one the bar counts as shown.
    Window* key = keyWindow();
    return key && key->isStatusBarHidden();
}

int Application::run() {
    // With a host, its run supplies the exit status. Without one, the main queue is drained and
    // the status is 0.
    if (host_) return host_->run(*this);
    dispatch::drainMain();
    return 0;
}

// Null unless the delegate is also a Responder, in which case the responder chain goes on to it.
Responder* Application::nextResponder() const { return dynamic_cast<Responder*>(delegate_); }

// Returns the shared object to its starting values without telling the delegate or posting
// anything. host_ is left in place.
void Application::reset() {
    delegate_ = nullptr;
    state_ = ApplicationState::inactive;
    openedURLs_.clear();
    alternateIconName_.reset();
    idleTimerDisabled_ = false;
    backgroundTasks_.clear();
    interfaceOrientation_ = InterfaceOrientation::portrait;
}

// This function owns the delegate while the application keeps a plain pointer, so the pointer is
// cleared before the return destroys the delegate. The status comes from run; the result of launch
// is not used.
int applicationMain(int, char**, std::unique_ptr<ApplicationDelegate> delegate, const std::optional<LaunchOptions>& options) {
    Application& app = Application::shared();
    app.setDelegate(delegate.get());
    app.launch(options);
    int status = app.run();
    app.setDelegate(nullptr);
    return status;
}

}  // namespace ui

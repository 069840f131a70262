// The application object: its delegate, its windows and key window, its
// life-cycle states and their notifications, URLs in and out, the alternate
// application icon, the idle-timer flag, background tasks, the interface
// orientation, and the application loop.
//
// Headless, the loop only launches the application and runs what launching
// queued on the main queue; a host installed by the windowing layer runs a
// real loop instead. Tests drive the life cycle through the same calls.
#pragma once

#include <any>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/responder.h"

namespace ui {

class Window;
class Application;

using LaunchOptions = std::map<std::string, std::any>;
using OpenURLOptions = std::map<std::string, std::any>;

namespace OpenURLOptionKey {
inline constexpr const char* sourceApplication = "sourceApplication";  // std::string
inline constexpr const char* annotation = "annotation";                // any value
}  // namespace OpenURLOptionKey

enum class InterfaceOrientation { unknown = 0, portrait = 1, portraitUpsideDown = 2, landscapeRight = 3, landscapeLeft = 4 };

// Orientation masks: bit n set allows the orientation of raw value n.
namespace InterfaceOrientationMask {
inline constexpr unsigned portrait = 1u << 1;
inline constexpr unsigned portraitUpsideDown = 1u << 2;
inline constexpr unsigned landscapeRight = 1u << 3;
inline constexpr unsigned landscapeLeft = 1u << 4;
inline constexpr unsigned landscape = landscapeLeft | landscapeRight;
inline constexpr unsigned all = portrait | portraitUpsideDown | landscape;
inline constexpr unsigned allButUpsideDown = portrait | landscape;
}  // namespace InterfaceOrientationMask

enum class ApplicationState { active, inactive, background };

// Names of the notifications the application posts (object: the application).
namespace ApplicationNotification {
inline constexpr const char* didFinishLaunching = "ApplicationDidFinishLaunchingNotification";
inline constexpr const char* didBecomeActive = "ApplicationDidBecomeActiveNotification";
inline constexpr const char* willResignActive = "ApplicationWillResignActiveNotification";
inline constexpr const char* didEnterBackground = "ApplicationDidEnterBackgroundNotification";
inline constexpr const char* willEnterForeground = "ApplicationWillEnterForegroundNotification";
inline constexpr const char* willTerminate = "ApplicationWillTerminateNotification";
inline constexpr const char* didChangeStatusBarOrientation = "ApplicationDidChangeStatusBarOrientationNotification";
}  // namespace ApplicationNotification

class ApplicationDelegate {
public:
    virtual ~ApplicationDelegate() = default;
    virtual bool didFinishLaunching(Application&, const std::optional<LaunchOptions>&) { return true; }
    // An incoming URL; true when it was handled.
    virtual bool openURL(Application&, const std::string& /*url*/, const OpenURLOptions&) { return false; }
    virtual unsigned supportedInterfaceOrientations(Application&, Window*) { return InterfaceOrientationMask::all; }
    virtual void willResignActive(Application&) {}
    virtual void didEnterBackground(Application&) {}
    virtual void willEnterForeground(Application&) {}
    virtual void didBecomeActive(Application&) {}
    virtual void willTerminate(Application&) {}
};

// Runs the application loop (the windowing layer provides one).
class ApplicationHost {
public:
    virtual ~ApplicationHost() = default;
    virtual int run(Application& application) = 0;
};

class Application : public Responder {
public:
    static Application& shared();

    // Non-owning: whoever starts the application keeps its delegate.
    ApplicationDelegate* delegate() const { return delegate_; }
    void setDelegate(ApplicationDelegate* delegate) { delegate_ = delegate; }

    // ---- life cycle
    // Finishes launching through the delegate, then becomes active.
    bool launch(const std::optional<LaunchOptions>& options = std::nullopt);
    ApplicationState state() const { return state_; }
    void resignActive();
    void enterBackground();
    void enterForeground();
    void becomeActive();
    void terminate();

    // ---- windows
    std::vector<Window*> windows() const;
    Window* keyWindow() const;

    // ---- URLs
    // The address of this application's page in the system settings.
    static constexpr const char* openSettingsURLString = "app-settings:";
    // An incoming URL, handed to the delegate.
    bool handleOpenURL(const std::string& url, const OpenURLOptions& options = {});
    bool canOpenURL(const std::string& url) const;
    // Opens a URL in another application: recorded; the completion hears
    // whether it could be opened.
    void openURL(const std::string& url, std::function<void(bool)> completion = {});
    const std::vector<std::string>& openedURLs() const { return openedURLs_; }

    // ---- alternate icon
    bool supportsAlternateIcons() const { return true; }
    const std::optional<std::string>& alternateIconName() const { return alternateIconName_; }
    // Sets the icon (none: the primary one). An icon name needs an image of
    // that name in the bundle; otherwise the completion receives an error
    // text and the icon stays. The completion runs from the main queue.
    void setAlternateIconName(std::optional<std::string> name,
                              std::function<void(std::optional<std::string> error)> completion = {});

    // ---- idle timer, background tasks
    bool isIdleTimerDisabled() const { return idleTimerDisabled_; }
    void setIdleTimerDisabled(bool disabled) { idleTimerDisabled_ = disabled; }
    static constexpr int invalidBackgroundTask = 0;
    int beginBackgroundTask(std::function<void()> expiration = {});
    void endBackgroundTask(int task);
    std::size_t backgroundTaskCount() const { return backgroundTasks_.size(); }

    // ---- actions
    // Sends a named action to `target`, or with none along the responder
    // chain from the first responder (else from the sender). True when
    // someone performed it.
    bool sendAction(std::string_view action, Responder* target, Object* sender);

    // ---- orientation and status bar
    // What the delegate allows for the window (all when there is no delegate).
    unsigned supportedInterfaceOrientations(Window* window);
    InterfaceOrientation interfaceOrientation() const { return interfaceOrientation_; }
    // Follows the device orientation where the delegate and the top
    // controller allow it: windows take the rotated screen bounds and the
    // change is announced.
    void deviceOrientationDidChange();
    // Puts the interface in an orientation as a scene reports it (unknown
    // included), whatever the device: windows take the screen bounds and the
    // change is announced.
    void setInterfaceOrientation(InterfaceOrientation orientation);
    bool isStatusBarHidden() const;

    // ---- the loop
    void setHost(std::unique_ptr<ApplicationHost> host) { host_ = std::move(host); }
    bool hasHost() const { return host_ != nullptr; }
    int run();

    Responder* nextResponder() const override;

    // Back to a fresh application: no delegate, active, portrait, primary
    // icon, nothing recorded (tests).
    void reset();

private:
    Application() = default;
    void post(const char* name);

    ApplicationDelegate* delegate_ = nullptr;
    ApplicationState state_ = ApplicationState::inactive;
    std::vector<std::string> openedURLs_;
    std::optional<std::string> alternateIconName_;
    bool idleTimerDisabled_ = false;
    std::map<int, std::function<void()>> backgroundTasks_;
    int nextBackgroundTask_ = 1;
    InterfaceOrientation interfaceOrientation_ = InterfaceOrientation::portrait;
    std::unique_ptr<ApplicationHost> host_;
};

// The program entry's hand-over: installs the delegate, launches, and runs
// the loop (headless: runs what launching queued and returns 0).
int applicationMain(int argc, char** argv, std::unique_ptr<ApplicationDelegate> delegate,
                    const std::optional<LaunchOptions>& options = std::nullopt);

}  // namespace ui

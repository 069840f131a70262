// AppDelegate: the application delegate. When launching finishes it loads
// the settings record, chooses the interface language and loads its string
// table, records the language in the keychain, builds the one window (a
// navigation controller with a hidden bar whose root is the camera screen,
// or the first-run pager on a first run), forces the dark style, and starts
// the outside services: social login, analytics, push notifications (which
// then ask for permission). Afterwards it answers which orientations a
// window may take (`orientationLock`, set by the screens) and hands
// incoming URLs to the social-login service.
//
// A right-to-left language (Arabic) lays every view out right to left.
//
// The launch option `openScreenLaunchOption` (a class name) presents that
// screen full screen over the first one; a screen that edits an asset gets
// the photo library's newest asset first.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "app/core/program_services.h"
#include "platform/ui/application.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/outside_services.h"
#include "platform/ui/window.h"
#include "screens/first_run.h"

namespace quorin {

inline constexpr const char* openScreenLaunchOption = "openScreen";

class AppDelegate : public ui::Responder, public ui::ApplicationDelegate, public ProgramServices {
public:
    AppDelegate();

    // The application's delegate when it is an AppDelegate (screens write
    // `orientationLock` through it); null otherwise.
    static AppDelegate* current();

    std::shared_ptr<ui::Window> window;
    unsigned orientationLock = ui::InterfaceOrientationMask::portrait;
    std::shared_ptr<ui::NavigationController> navController;

    bool didFinishLaunching(ui::Application& application, const std::optional<ui::LaunchOptions>& options) override;
    bool openURL(ui::Application& application, const std::string& url, const ui::OpenURLOptions& options) override;
    // Quitting: what the camera was capturing finishes into the library first.
    void willTerminate(ui::Application& application) override;
    unsigned supportedInterfaceOrientations(ui::Application&, ui::Window*) override { return orientationLock; }
    void setOrientationLock(unsigned mask) override { orientationLock = mask; }
    ui::SocialLoginClient& socialLoginClient() override { return socialLogin; }

    bool configureAtLaunch(const std::optional<ui::LaunchOptions>& options);
    void makeRootWindow();
    // Presents the screen `name` full screen over the root (after handing an
    // asset-editing screen the newest asset, once the library answers).
    void presentScreenNamed(const std::string& name);

    // The outside services, and the journal of what they were asked, in order.
    ui::ServiceJournal serviceJournal;
    ui::SocialLoginClient socialLogin{&serviceJournal};
    ui::AnalyticsClient analytics{&serviceJournal};
    ui::PushNotificationClient pushNotifications{&serviceJournal};
};

// The language of a launch: the stored code, or for "0" the first two
// letters of the device's first preferred language (English when the device
// reports none).
std::string launchLanguageCode(const std::string& storedCode, const std::vector<std::string>& preferredLanguages);

}  // namespace quorin

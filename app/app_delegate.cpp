/*
 * Takes the program from its construction to the first screen, then handles quitting and incoming
 * URLs. The constructor only fills registries and installs hooks. configureAtLaunch does the rest
 * in a fixed order: settings, language, what the last run left behind, the window, a screen asked
 * for by name, and last the outside services. makeRootWindow sets navController, which
 * presentScreenNamed and the queued offers then present on, so both come after it.
 */
#include "app/app_delegate.h"

#include <any>

#include "app/application_screens.h"
#include "app/core/asset_editing.h"
#include "app/core/button_touches.h"
#include "app/core/default_settings.h"
#include "app/core/kept_captures.h"
#include "app/core/keychain_wrapper.h"
#include "app/core/localization_tool.h"
#include "app/core/main_settings.h"
#include "app/core/service_identifiers.h"
#include "app/core/unfinished_work.h"
#include "app/core/view_decorations.h"
#include "app/core/work_ledger.h"
#include "editor/exported_edits.h"
#include "editor/unfinished_exports.h"
#include "library/deletion_prompt.h"
#include "library/unfinished_slow_motion.h"
#include "library/movie_frames.h"
#include "platform/dispatch/queue.h"
#include "platform/foundation/console.h"
#include "platform/foundation/user_defaults.h"
#include "platform/photos/photo_library.h"
#include "platform/ui/controller_registry.h"
#include "platform/ui/device.h"

namespace quorin {

// Screen names are registered here because makeRootWindow and presentScreenNamed later look
// screens up by name in the controller registry.
AppDelegate::AppDelegate() {
    registerApplicationScreens();
    installMovieFrameProvider();
    installDeletionPrompt();
    registerViewHelpers();
    installButtonTouchForwarding();
}

AppDelegate* AppDelegate::current() { return dynamic_cast<AppDelegate*>(ui::Application::shared().delegate()); }

// With "0" stored and a device list of "de-AT", "en" the result is "de"; with "fr" stored it is
// "fr" and the device list is not looked at.
std::string launchLanguageCode(const std::string& storedCode, const std::vector<std::string>& preferredLanguages) {
    if (storedCode != "0") return storedCode;
    if (preferredLanguages.empty()) return "en";
    return preferredLanguages.front().substr(0, 2);
}

bool AppDelegate::didFinishLaunching(ui::Application&, const std::optional<ui::LaunchOptions>& options) {
    return configureAtLaunch(options);
}

bool AppDelegate::configureAtLaunch(const std::optional<ui::LaunchOptions>& options) {
    // Comes first because the language code read on the next line belongs to the settings record.
    loadSettings();
    std::string code = launchLanguageCode(MainSettings::defaultSettings.languageCode, ui::preferredLanguages());
    // A stored "ar" and a device language such as "ar-EG", cut to two letters, both match. The
    // direction is set on the appearance before makeRootWindow builds the first views.
    if (code == "ar") {
        ui::View::appearance().semanticContentAttribute = ui::SemanticContentAttribute::forceRightToLeft;
    }
    LocalizationTool().loadLanguageTable(code);
    KeychainWrapper::shared().setString(code, "LanguageCode");
    // Work the last run wrote down before it ran: its records made whole
    // (those that cannot be read removed), what it wrote in part removed
    // before anything looks at leftovers; so are the notes of exported
    // edits that cannot be read.
    tidyUnfinishedWork({unfinishedExportKind(), unfinishedSlowMotionKind()});
    tidyExportedEdits();
    // What a killed capture left: the library's opening takes back the saves
    // it had staged first, then the temporary folder's RAW photos are kept.
    photos::PhotoLibrary::shared();
    keepLeftoverCaptures();

    // Built only after the string table is loaded and the leftovers are dealt with, so the first
    // screen starts from a settled state.
    makeRootWindow();
    window->setOverrideUserInterfaceStyle(ui::UserInterfaceStyle::dark);
    if (options) {
        if (auto it = options->find(openScreenLaunchOption); it != options->end()) {
            // The pointer form of any_cast gives null for a value of another type, so an option
            // that does not hold a std::string is passed over instead of throwing.
            if (auto* name = std::any_cast<std::string>(&it->second)) presentScreenNamed(*name);
        }
    }

    // The exports and slowed copies the last run left unfinished are
    // offered once the first screen shows.
    dispatch::Queue::main().async([nav = navController] {
        // The block holds its own reference to the navigation controller and runs after this
        // method has returned to the main queue.
        if (!nav) return;
        auto offers = unfinishedExportOffers();
        // Slow-motion offers are appended after the exports, so they stand behind them in the one
        // list handed to offerInTurn.
        for (auto& offer : unfinishedSlowMotionOffers()) offers.push_back(std::move(offer));
        offerInTurn(*nav, std::move(offers));
    });

    ServiceIdentifiers identifiers = loadServiceIdentifiers();
    // An absent identifier leaves its service unstarted and the launch goes on; analytics needs
    // none here and is configured either way.
    if (identifiers.socialLoginApplicationIdentifier)
        socialLogin.setApplicationIdentifier(*identifiers.socialLoginApplicationIdentifier);
    analytics.configure();
    if (identifiers.pushNotificationApplicationIdentifier) {
        // Automatic prompting is switched off because the explicit promptForPushNotifications call
        // below asks for permission, once start has been given the identifier.
        std::map<std::string, bool> settings = {{ui::PushSettingKey::autoPrompt, false},
                                                {ui::PushSettingKey::inAppLaunchURL, false}};
        pushNotifications.start(options, *identifiers.pushNotificationApplicationIdentifier, nullptr, settings);
        pushNotifications.setInFocusDisplayType(ui::InFocusDisplayType::notification);
        pushNotifications.promptForPushNotifications([](bool accepted) {
            foundation::debug(std::string("User accepted notifications: ") + (accepted ? "true" : "false"));
        });
    }
    return true;
}

void AppDelegate::makeRootWindow() {
    window = ui::make<ui::Window>(ui::Screen::main().bounds());
    window->setBackgroundColor(ui::Color::white());
    // The stored flag reads the other way round from its key: true means the first run is over. A
    // key never written reads as false, so a new installation gets IntroductionView.
    bool firstRunOver = foundation::UserDefaults::standard().boolForKey(isFirstTimeKey);
    auto root = ui::ViewControllerRegistry::shared().make(firstRunOver ? "MainView" : "IntroductionView");
    navController = std::make_shared<ui::NavigationController>(root);
    window->setRootViewController(navController);
    navController->setNavigationBarHidden(true);
    window->makeKeyAndVisible();
}

void AppDelegate::presentScreenNamed(const std::string& name) {
    auto screen = ui::ViewControllerRegistry::shared().make(name);
    screen->modalPresentationStyle = ui::ModalPresentationStyle::fullScreen;
    // Captures the controller and the screen by value, which keeps both alive until the library
    // has answered, long after this method has returned.
    auto present = [nav = navController, screen] {
        if (nav) nav->present(screen, true);
    };
    // A screen that edits no asset is presented at once, without asking for access to the photo
    // library.
    if (!dynamic_cast<AssetEditing*>(screen.get())) {
        present();
        return;
    }
    auto library = photos::PhotoLibrary::shared();
    library->requestAuthorization([library, screen, present](photos::AuthorizationStatus) {
        // Goes to the main queue before touching the screen, whichever queue the authorization
        // answer arrives on.
        dispatch::Queue::main().async([library, screen, present] {
            photos::FetchOptions newest;
            newest.sort = photos::FetchOptions::Sort::creationDateDescending;
            // Newest first with a limit of one makes firstObject the newest asset without fetching
            // the rest.
            newest.fetchLimit = 1;
            auto assets = library->fetchAssets(newest);
            // The status is not looked at; the fetch decides. With no assets the screen is still
            // presented, only without setEditedAsset having been called.
            if (assets.count() > 0) dynamic_cast<AssetEditing&>(*screen).setEditedAsset(assets.firstObject());
            present();
        });
    });
}

void AppDelegate::willTerminate(ui::Application&) {
    // Every piece of work asked for ends, or is kept for the next launch,
    // whichever screen holds it, shown or not.
    WorkLedger::shared().finishForQuit(workQuitBound);
}

bool AppDelegate::openURL(ui::Application&, const std::string& url, const ui::OpenURLOptions& options) {
    std::optional<std::string> sourceApplication;
    if (auto it = options.find(ui::OpenURLOptionKey::sourceApplication); it != options.end()) {
        // The source application is passed on only when it is held as a std::string, while the
        // annotation below goes on untyped. The login client's answer is the method's result.
        if (auto* text = std::any_cast<std::string>(&it->second)) sourceApplication = *text;
    }
    std::optional<std::any> annotation;
    if (auto it = options.find(ui::OpenURLOptionKey::annotation); it != options.end()) annotation = it->second;
    return socialLogin.openURL(url, sourceApplication, annotation);
}

}  // namespace quorin

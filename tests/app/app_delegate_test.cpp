#include <gtest/gtest.h>

#include <regex>

#include "app/app_delegate.h"
#include "app/core/default_settings.h"
#include "app/core/keychain_wrapper.h"
#include "app/core/localization_tool.h"
#include "app/core/main_settings.h"
#include "crop/crop_video_view_controller.h"
#include "crop/panaroma_edit_view.h"
#include "platform/dispatch/clock.h"
#include "platform/foundation/console.h"
#include "platform/foundation/user_defaults.h"
#include "platform/location/location_manager.h"
#include "platform/ui/controller_registry.h"
#include "platform/ui/device.h"
#include "platform/ui/touch_driver.h"
#include "screens/introduction_view.h"
#include "tests/support/temp_folder.h"

namespace {

using quorin::AppDelegate;
namespace MainSettings = quorin::MainSettings;

class Launch : public ::testing::Test {
protected:
    void SetUp() override {
        MainSettings::defaultSettings = quorin::makeDefaultSettings();
        ui::Application::shared().reset();
        ui::View::appearance() = {};
        ui::setPreferredLanguages({"en-US"});
    }
    void TearDown() override {
        clock.drain();
        ui::Application::shared().reset();
        delegate.reset();
        ui::View::appearance() = {};
        ui::clearPreferredLanguagesOverride();
        MainSettings::defaultSettings = quorin::makeDefaultSettings();
    }
    // Stores a language as a previous run would have, then forgets it.
    void storeLanguage(const std::string& code) {
        MainSettings::defaultSettings.languageCode = code;
        quorin::saveSettings();
        MainSettings::defaultSettings = quorin::makeDefaultSettings();
    }
    AppDelegate& launch(const std::optional<ui::LaunchOptions>& options = std::nullopt) {
        delegate = std::make_unique<AppDelegate>();
        ui::Application::shared().setDelegate(delegate.get());
        EXPECT_TRUE(ui::Application::shared().launch(options));
        clock.drain();
        return *delegate;
    }

    testsupport::FreshDataFolder data;
    dispatch::ManualClock clock;
    std::unique_ptr<AppDelegate> delegate;
};

TEST_F(Launch, AFirstRunStartsOnThePagerInADarkWindowWithoutNavigationBar) {
    AppDelegate& app = launch();
    ASSERT_TRUE(app.window);
    EXPECT_TRUE(app.window->isKeyWindow());
    EXPECT_FALSE(app.window->isHidden());
    EXPECT_EQ(app.window->frame(), ui::Screen::main().bounds());
    EXPECT_EQ(app.window->backgroundColor(), ui::Color::white());
    EXPECT_EQ(app.window->rootViewController(), app.navController);
    EXPECT_TRUE(app.navController->isNavigationBarHidden());
    ASSERT_EQ(app.navController->viewControllers().size(), 1u);
    EXPECT_EQ(app.navController->topViewController()->className(), "IntroductionView");
    EXPECT_EQ(app.navController->topViewController()->appearance(), ui::ViewController::Appearance::appeared);
    EXPECT_EQ(app.navController->topViewController()->view().effectiveUserInterfaceStyle(), ui::UserInterfaceStyle::dark);
    EXPECT_EQ(AppDelegate::current(), &app);

    // The orientation lock answers for every window, whatever the screens set.
    EXPECT_EQ(ui::Application::shared().supportedInterfaceOrientations(app.window.get()), 2u);
    app.orientationLock = ui::InterfaceOrientationMask::all;
    EXPECT_EQ(ui::Application::shared().supportedInterfaceOrientations(nullptr), 30u);
}

// Screens whose openers make them by name are registered at launch.
TEST_F(Launch, ThePanoramaFinishingAndVideoCropScreensAreMadeByName) {
    launch();
    auto screen = ui::ViewControllerRegistry::shared().make("PanaromaEditView");
    EXPECT_TRUE(dynamic_cast<quorin::PanaromaEditView*>(screen.get()));
    auto videoCrop = ui::ViewControllerRegistry::shared().make("CropVideoViewController");
    EXPECT_TRUE(dynamic_cast<quorin::CropVideoViewController*>(videoCrop.get()));
}

// The main button at the bottom of the pager starts, then finishes.
TEST_F(Launch, ThePagerEndsTheFirstRunOnTheCameraScreen) {
    // The user has not answered the location question yet, so the pager
    // stays on its welcome page until Start.
    location::SimulatedWorld::shared().reset();
    location::SimulatedWorld::shared().setAuthorizationAnswer(location::AuthorizationStatus::notDetermined);
    AppDelegate& app = launch();
    ASSERT_TRUE(dynamic_cast<quorin::IntroductionView*>(app.navController->topViewController()));
    ui::Rect screen = ui::Screen::main().bounds();
    ui::Point mainButton{screen.width() / 2, screen.maxY() - 75};
    ui::TouchDriver(*app.window).tap(mainButton);
    clock.advance(ui::ViewController::transitionDuration);
    EXPECT_FALSE(foundation::UserDefaults::standard().boolForKey(quorin::isFirstTimeKey)) << "Start only turns the page";
    ui::TouchDriver(*app.window).tap(mainButton);
    clock.advance(ui::ViewController::transitionDuration);
    location::SimulatedWorld::shared().reset();
    EXPECT_TRUE(foundation::UserDefaults::standard().boolForKey(quorin::isFirstTimeKey));
    ASSERT_EQ(app.navController->viewControllers().size(), 2u);
    EXPECT_EQ(app.navController->topViewController()->className(), "MainView");

    // The next launch starts on the camera screen.
    ui::Application::shared().reset();
    AppDelegate& next = launch();
    ASSERT_EQ(next.navController->viewControllers().size(), 1u);
    EXPECT_EQ(next.navController->topViewController()->className(), "MainView");
}

TEST_F(Launch, TheLanguageComesFromTheSettingsOrTheDevice) {
    struct Case {
        const char* stored;
        std::vector<std::string> device;
        const char* helpGrid;  // a text that reads differently in every table
        const char* keychain;
        ui::LayoutDirection direction;
    };
    const Case cases[] = {
        {"0", {"fr-CA", "en"}, "Grille", "fr", ui::LayoutDirection::leftToRight},
        {"de", {"fr-CA"}, "Raster", "de", ui::LayoutDirection::leftToRight},
        {"ar", {"en-US"}, "الشبكة", "ar", ui::LayoutDirection::rightToLeft},
        {"0", {"ar-EG"}, "الشبكة", "ar", ui::LayoutDirection::rightToLeft},
        {"0", {"j"}, "Grid", "j", ui::LayoutDirection::leftToRight},  // one letter: all of it; no table matches
        {"0", {}, "Grid", "en", ui::LayoutDirection::leftToRight},     // the device names no language
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored + std::string(" / ") + (c.device.empty() ? "none" : c.device.front()));
        ui::View::appearance() = {};
        ui::setPreferredLanguages(c.device);
        storeLanguage(c.stored);
        launch();
        EXPECT_EQ(quorin::localizedText("helpGrid"), c.helpGrid);
        EXPECT_EQ(quorin::KeychainWrapper::shared().stringValue("LanguageCode"), std::optional<std::string>(c.keychain));
        EXPECT_EQ(ui::make<ui::View>()->effectiveLayoutDirection(), c.direction);
        ui::Application::shared().reset();
    }
}

TEST_F(Launch, OutsideServicesStartInOrderWithTheirConfiguredIdentifiers) {
    foundation::ConsoleCapture console;
    AppDelegate& app = launch();
    EXPECT_EQ(app.serviceJournal.entries(),
              (std::vector<std::string>{"socialLogin.setApplicationIdentifier", "analytics.configure", "push.start",
                                        "push.setInFocusDisplayType", "push.promptForPushNotifications"}));
    ASSERT_TRUE(app.socialLogin.applicationIdentifier());
    EXPECT_TRUE(std::regex_match(*app.socialLogin.applicationIdentifier(), std::regex("[0-9]{15}")));
    EXPECT_TRUE(app.analytics.isConfigured());
    const auto& start = app.pushNotifications.started();
    ASSERT_TRUE(start);
    EXPECT_TRUE(std::regex_match(start->applicationIdentifier, std::regex("[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}")));
    EXPECT_FALSE(start->launchOptions);  // launched without options
    EXPECT_FALSE(start->hasActionHandler);
    EXPECT_EQ(start->settings, (std::map<std::string, bool>{{ui::PushSettingKey::autoPrompt, false},
                                                            {ui::PushSettingKey::inAppLaunchURL, false}}));
    EXPECT_EQ(app.pushNotifications.inFocusDisplayType(), ui::InFocusDisplayType::notification);

    EXPECT_TRUE(app.pushNotifications.isPermissionPromptShowing());
    EXPECT_FALSE(console.contains("User accepted notifications: false"));
    app.pushNotifications.answerPermissionPrompt(false);
    EXPECT_TRUE(console.contains("User accepted notifications: false"));
}

TEST_F(Launch, LaunchOptionsReachThePushService) {
    AppDelegate& app = launch(ui::LaunchOptions{{"remoteNotification", std::string("payload")}});
    ASSERT_TRUE(app.pushNotifications.started()->launchOptions);
    EXPECT_EQ(app.pushNotifications.started()->launchOptions->count("remoteNotification"), 1u);
}

TEST_F(Launch, IncomingURLsGoToTheSocialLoginServiceWithWhatTheOptionsCarry) {
    AppDelegate& app = launch();
    std::string callback = "login" + *app.socialLogin.applicationIdentifier() + "://authorize";
    auto& application = ui::Application::shared();
    EXPECT_TRUE(application.handleOpenURL(callback, {{ui::OpenURLOptionKey::sourceApplication, std::string("browser")},
                                                     {ui::OpenURLOptionKey::annotation, 7}}));
    EXPECT_FALSE(application.handleOpenURL("https://example.org/",
                                           {{ui::OpenURLOptionKey::sourceApplication, 42}}));  // not a string: none
    const auto& opened = app.socialLogin.openedURLs();
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[0].sourceApplication, std::optional<std::string>("browser"));
    ASSERT_TRUE(opened[0].annotation);
    EXPECT_EQ(std::any_cast<int>(*opened[0].annotation), 7);
    EXPECT_FALSE(opened[1].sourceApplication);
    EXPECT_FALSE(opened[1].annotation);
}

}  // namespace

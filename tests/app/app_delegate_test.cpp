#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <regex>
#include <set>

#include "app/app_delegate.h"
#include "app/core/default_settings.h"
#include "app/core/keychain_wrapper.h"
#include "app/core/kept_captures.h"
#include "app/core/localization_tool.h"
#include "app/core/main_settings.h"
#include "app/core/work_ledger.h"
#include "crop/crop_video_view_controller.h"
#include "crop/panaroma_edit_view.h"
#include "library/velmora_lite.h"
#include "platform/dispatch/clock.h"
#include "platform/dispatch/queue.h"
#include "platform/foundation/bundle.h"
#include "platform/foundation/console.h"
#include "platform/foundation/device_profile.h"
#include "platform/imageio/raw_image.h"
#include "platform/media/asset.h"
#include "platform/foundation/user_defaults.h"
#include "platform/ui/alert_controller.h"
#include "platform/ui/label.h"
#include "platform/location/location_manager.h"
#include "platform/ui/controller_registry.h"
#include "platform/ui/device.h"
#include "platform/ui/touch_driver.h"
#include "camera_screen/main_view.h"
#include "platform/foundation/data_folder.h"
#include "platform/photos/photo_library.h"
#include "screens/first_run.h"
#include "screens/help_pages.h"
#include "screens/introduction_view.h"
#include "tests/platform/capture/capture_test_support.h"
#include "tests/platform/media/media_test_support.h"
#include "tests/platform/photos/catalogue_damage.h"
#include "tests/support/temp_folder.h"
#include "tests/support/whats_new_seen.h"
#include "tests/support/hang_guard.h"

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
        testsupport::markWhatsNewSeen();
    }
    void TearDown() override {
        clock.drain();
        EXPECT_TRUE(dispatch::settle(testsupport::kHangGuardSeconds));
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
        // A launch is a new process: the last one's quit is over.
        quorin::WorkLedger::shared().resetForLaunch();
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

// A returning user after an update: the launch opens the camera screen
// straight away, and What's New comes up over it once for the new version.
TEST_F(Launch, AnUpdateShowsWhatsNewOverTheCameraOnceOnTheNextLaunch) {
    auto& defaults = foundation::UserDefaults::standard();
    defaults.setBool(quorin::isFirstTimeKey, true);
    defaults.setString("lastWhatsNewAppVersion", "0.9");
    const auto version = foundation::Bundle::main().infoValue("CFBundleVersion");
    ASSERT_TRUE(version);
    ASSERT_NE(*version, "0.9");

    AppDelegate& app = launch();
    clock.advance(ui::ViewController::transitionDuration);
    ASSERT_EQ(app.navController->topViewController()->className(), "MainView");
    auto* popUp = dynamic_cast<quorin::PopUPView*>(app.navController->presentedViewController());
    ASSERT_NE(popUp, nullptr) << "What's New over the camera screen";
    EXPECT_EQ(defaults.string("lastWhatsNewAppVersion"), version);
    popUp->closeButtonAction();
    clock.advance(ui::ViewController::transitionDuration);

    ui::Application::shared().reset();
    AppDelegate& again = launch();
    clock.advance(ui::ViewController::transitionDuration);
    EXPECT_EQ(again.navController->presentedViewController(), nullptr) << "once per version";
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

// Stored settings that cannot be used: the defaults file is kept aside
// before any save replaces it, and the camera screen says once that the
// settings went back to their first values, in the language last used when
// it survived (in the defaults file, or the keychain's copy when the whole
// file was lost), in English when no copy did.
TEST_F(Launch, LostSettingsAreKeptAsideAndToldOnceInTheLanguageThatSurvived) {
    struct Case {
        const char* name;
        bool wholeFileLost;     // garbage in place of the defaults file
        const char* keptCopy;   // the keychain's copy of the language, none when null
        const char* language;   // the interface language after the launch
        const char* messageIn;  // the table the message comes from
    };
    const Case cases[] = {
        {"record cut in half", false, nullptr, "de", "de"},
        {"defaults file of garbage", true, nullptr, "fr", "en"},
        {"defaults file of garbage, the keychain's copy kept", true, "ar", "ar", "ar"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::FreshDataFolder folder;
        if (c.keptCopy) quorin::KeychainWrapper::shared().setString(c.keptCopy, "LanguageCode");
        ui::View::appearance() = {};
        ui::setPreferredLanguages({"fr-FR"});
        MainSettings::defaultSettings.quorinModeTag = 4;
        storeLanguage("de");
        quorin::LocalizationTool().loadLanguageTable("de");
        auto& store = foundation::UserDefaults::standard();
        store.setBool(quorin::isFirstTimeKey, true);
        const auto file = store.file();
        foundation::Data broken;
        if (c.wholeFileLost) {
            broken = foundation::dataFromString("\x01garbage, not a property list");
            foundation::UserDefaults::resetStandard();
        } else {
            broken = *store.data(quorin::defaultSettingsKey);
            broken.resize(broken.size() / 2);
            store.setData(quorin::defaultSettingsKey, broken);
        }
        const auto before = *foundation::readFile(file);
        if (c.wholeFileLost) {
            ASSERT_TRUE(foundation::writeFileAtomically(file, broken));
        }

        AppDelegate& app = launch();
        // A lost file lost the first run's end too: the pager leads to the camera.
        const ui::Rect bounds = ui::Screen::main().bounds();
        for (int page = 0; page < 3 && app.navController->topViewController()->className() != "MainView"; ++page) {
            ui::TouchDriver(*app.window).tap({bounds.width() / 2, bounds.maxY() - 75});
            clock.advance(ui::ViewController::transitionDuration);
        }
        clock.advance(1);
        auto* camera = dynamic_cast<quorin::MainView*>(app.navController->topViewController());
        ASSERT_TRUE(camera);
        EXPECT_EQ(MainSettings::defaultSettings.quorinModeTag, 0);
        EXPECT_EQ(quorin::LocalizationTool::shared().lookupLocalizedString("languagesTitle"),
                  quorin::localizedTextIn(c.language, "languagesTitle"));
        // The launch keeps the surviving copy: it does not write its fallback over it.
        if (c.keptCopy) {
            EXPECT_EQ(quorin::KeychainWrapper::shared().stringValue("LanguageCode"), std::optional<std::string>(c.keptCopy));
            EXPECT_EQ(ui::make<ui::View>()->effectiveLayoutDirection(), ui::LayoutDirection::rightToLeft);
        }
        const std::string message = quorin::localizedTextIn(c.messageIn, "settingsResetMessage");
        ASSERT_FALSE(message.empty());
        auto card = camera->helperLabel->attributedText().value_or(ui::AttributedString{}).string();
        EXPECT_NE(card.find(message), std::string::npos) << card;
        EXPECT_EQ(camera->helperInfoView->alpha(), 1);

        // A save after the loss leaves the kept copy as it was.
        quorin::saveSettings();
        auto kept = file;
        kept += ".unreadable";
        EXPECT_EQ(foundation::readFile(kept), std::optional(c.wholeFileLost ? broken : before));

        // Told once: the screen appearing again, and the next launch, say nothing.
        camera->helperInfoView->setAlpha(0);
        camera->viewDidAppear(false);
        clock.advance(1);
        EXPECT_EQ(camera->helperInfoView->alpha(), 0);
        // The camera's session queue may still be saving the settings: the
        // store is reopened only once it is done.
        ASSERT_TRUE(dispatch::settle(testsupport::kHangGuardSeconds));
        ui::Application::shared().reset();
        foundation::UserDefaults::resetStandard();
        AppDelegate& next = launch();
        clock.advance(1);
        auto* again = dynamic_cast<quorin::MainView*>(next.navController->topViewController());
        ASSERT_TRUE(again);
        auto nextCard = again->helperLabel->attributedText().value_or(ui::AttributedString{}).string();
        EXPECT_EQ(nextCard.find(message), std::string::npos) << nextCard;
        EXPECT_FALSE(std::filesystem::exists(file.string() + ".unreadable-2"));
        ASSERT_TRUE(dispatch::settle(testsupport::kHangGuardSeconds));
        ui::Application::shared().reset();
        MainSettings::defaultSettings = quorin::makeDefaultSettings();
    }
}

// Quitting with the camera busy, on the manual clock as a script quits: a
// running recording (one camera's, dual video's, the sound mode's) is
// finished as its stop would finish it, a photo in flight is kept, and the
// application goes without hanging. Each case runs in a child process,
// which an alarm ends if it hangs.
TEST_F(Launch, QuittingWhileTheCameraCapturesKeepsWhatItCaptured) {
    namespace fs = std::filesystem;
    // What the quit kept, read before the process ends.
    using Kept = std::function<bool(photos::AssetFetchResult&)>;
    auto onlyItemsOf = [](photos::MediaType type, std::size_t count) -> Kept {
        return [type, count](photos::AssetFetchResult& assets) {
            if (assets.count() != count) return false;
            for (const auto& asset : assets.objects())
                if (asset->mediaType != type) return false;
            return true;
        };
    };
    struct Case {
        const char* name;
        int mode;
        double recordFor;  // seconds between the shutter and the quit
        Kept kept;
    };
    const Case cases[] = {
        {"a photo in flight", 0, 0, onlyItemsOf(photos::MediaType::image, 1)},
        {"a recording running", 5, 2, onlyItemsOf(photos::MediaType::video, 1)},
        // Each camera's movie and the picture-in-picture mix.
        {"a dual-video recording running", 7, 2, onlyItemsOf(photos::MediaType::video, 4)},
        {"a sound recording running", 12, 2,
         [](photos::AssetFetchResult&) {
             std::error_code ec;
             for (const auto& entry : fs::directory_iterator(foundation::documentsFolder(), ec))
                 if (entry.path().extension() == ".m4a")
                     return media::probeFile(entry.path()).duration.seconds() > 1.5;
             return false;
         }},
    };
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EXIT(
            {
                alarm(120);
                foundation::setDeviceProfile("pro");
                capture::resetDevices();
                capturetest::useSmallFormats();
                MainSettings::defaultSettings.quorinModeTag = c.mode;
                quorin::saveSettings();
                foundation::UserDefaults::standard().setBool(quorin::isFirstTimeKey, true);
                MainSettings::defaultSettings = quorin::makeDefaultSettings();
                AppDelegate& app = launch();
                clock.advance(1);
                auto* camera = dynamic_cast<quorin::MainView*>(app.navController->topViewController());
                if (!camera) std::_Exit(2);
                // The session's set-up answers on the main queue; dual video's
                // session starts once the single camera's has stopped.
                for (int i = 0; i < 6; ++i) {
                    camera->cameraFeedManager().sessionQueue().sync([] {});
                    if (auto* dual = camera->multiCameraFeedManager.get()) dual->sessionQueue().sync([] {});
                    clock.advance(0.5);
                }
                foundation::ConsoleCapture console;
                ui::TouchDriver(*app.window).tap(*camera->shutterButton);
                clock.advance(c.recordFor);

                ui::Application::shared().terminate();
                auto assets = photos::PhotoLibrary::shared()->fetchAssets();
                const bool keptAtQuit = c.kept(assets);
                std::fprintf(stderr, "items at the quit: %zu\n", assets.count());
                delegate.reset();
                const auto lines = console.lines();
                const bool cutOff = std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
                    return line.find("finishing error") != std::string::npos;
                });
                std::fprintf(stderr, "kept at the quit: %d, cut off: %d\n", int(keptAtQuit), int(cutOff));
                std::_Exit(keptAtQuit && !cutOff ? 0 : 1);
            },
            ::testing::ExitedWithCode(0), "kept at the quit: 1, cut off: 0");
    }
}

// A new user takes a photo; before the next launch the catalogue is
// damaged. The library is rebuilt from its files and keeps the user's
// access answer, so the grid counts the photo under the repair's alert.
TEST_F(Launch, APhotoTakenBeforeTheCatalogueWasDamagedShowsOnTheGridAfterTheRepair) {
    namespace fs = std::filesystem;
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> damage;
    } const cases[] = {
        {"pages overwritten", photostest::overwritePages},
        {"cut to half its length", photostest::cutInHalf},
        {"not a catalogue at all", photostest::replaceWithGarbage},
        {"lost", [](const fs::path& catalogue) { fs::remove(catalogue); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::FreshDataFolder folder;
        foundation::UserDefaults::standard().setBool(quorin::isFirstTimeKey, true);
        testsupport::markWhatsNewSeen();
        AppDelegate& app = launch();
        clock.advance(1);
        auto* camera = dynamic_cast<quorin::MainView*>(app.navController->topViewController());
        ASSERT_TRUE(camera);
        for (int i = 0; i < 3; ++i) {
            camera->cameraFeedManager().sessionQueue().sync([] {});
            clock.advance(0.5);
        }
        ui::TouchDriver(*app.window).tap(*camera->shutterButton);
        ui::Application::shared().terminate();  // the photo in flight is saved before the application goes
        ui::Application::shared().reset();
        delegate.reset();
        ASSERT_EQ(photos::PhotoLibrary::shared()->fetchAssets().count(), 1u);
        // The library closes when the process no longer uses it.
        {
            testsupport::TempFolder elsewhere;
            foundation::setDataFolder(elsewhere.path());
            photos::PhotoLibrary::shared();
            foundation::setDataFolder(folder.path());
        }
        const fs::path catalogue = folder.path() / "Photo Library" / "Catalogue.sqlite";
        ASSERT_FALSE(fs::exists(catalogue.string() + "-wal"));
        c.damage(catalogue);

        AppDelegate& next = launch();
        clock.advance(1);
        auto* again = dynamic_cast<quorin::MainView*>(next.navController->topViewController());
        ASSERT_TRUE(again);
        ui::TouchDriver(*next.window).tap(*again->galleryButtonView);
        clock.advance(1);
        auto* grid = dynamic_cast<quorin::VelmoraLite*>(next.navController->topViewController());
        ASSERT_TRUE(grid);
        auto* alert = dynamic_cast<ui::AlertController*>(next.navController->presentedViewController());
        ASSERT_TRUE(alert);
        EXPECT_EQ(alert->alertTitle(), std::optional<std::string>(quorin::localizedText("libraryRepairedTitle")));
        const std::string counts = "0 " + quorin::localizedText("videosLabel") + ", 1 " + quorin::localizedText("photosLabel");
        const std::string shown = grid->infoLabel->text().value_or("");
        EXPECT_TRUE(shown.starts_with(counts)) << shown;
        ui::Application::shared().reset();
        delegate.reset();
    }
}

// What a capture killed in flight left in the temporary folder: a RAW photo
// written whole is kept where the recovery screen lists it (and joins the
// library from there), a file written only in part goes, a movie stays for
// the recovery screen, and a RAW photo that a staged library save holds too
// is left to the library.
TEST_F(Launch, ARawPhotoLeftInTheTemporaryFolderIsKeptAndWhatWasWrittenInPartGoes) {
    namespace fs = std::filesystem;
    const fs::path tmp = foundation::temporaryFolder();
    fs::create_directories(tmp);
    imageio::RawImage raw;
    raw.width = 48;
    raw.height = 32;
    raw.samples.assign(48 * 32, 2000);
    const auto dng = *imageio::encodeDNG(raw, {});
    auto write = [](const fs::path& file, const foundation::Data& bytes) {
        std::ofstream out(file, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    };
    write(tmp / "A1B2.dng", dng);
    write(tmp / "C3D4.dng.0F8E1C5A-0D4B-4C56-9B1E-2F7A6D3C9E10.tmp", foundation::Data(dng.begin(), dng.begin() + 300));
    write(tmp / "E5F6.mov", foundation::Data(64, 0));
    write(tmp / "held.dng", dng);
    testsupport::TempFolder staging;
    fs::create_hard_link(tmp / "held.dng", staging.path() / "held.dng");
    fs::create_directories(foundation::documentsFolder());
    write(foundation::documentsFolder() / "Settings.plist.9D2C4B1A-5E6F-4A70-8B9C-0D1E2F3A4B5C.tmp", foundation::Data(10, 1));

    launch();
    std::set<std::string> left;
    for (const auto& entry : fs::directory_iterator(tmp)) left.insert(entry.path().filename().string());
    EXPECT_EQ(left, (std::set<std::string>{"E5F6.mov", "held.dng"}));
    EXPECT_FALSE(fs::exists(foundation::documentsFolder() / "Settings.plist.9D2C4B1A-5E6F-4A70-8B9C-0D1E2F3A4B5C.tmp"));
    auto kept = quorin::keptCaptures();
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].extension(), ".dng");
    EXPECT_EQ(*foundation::readFile(kept[0]), dng);
}

// What a recording written in fragments left when the process was killed:
// its twin ("<name>.mov") and the movie beside it ("<name>.mov.<n>.tmp").
// The most complete movie stays under the recording's name, where the
// recovery screen lists it, and no empty movie is left to be listed.
TEST_F(Launch, ARecordingCutShortKeepsItsMostCompleteMovieAndNoEmptyOne) {
    namespace fs = std::filesystem;
    testsupport::TempFolder made;
    const auto whole = made.path() / "whole.mov", cut = made.path() / "cut.mov";
    ASSERT_EQ(mediatest::writeCutShort(whole, cut), media::WriterStatus::completed);
    const auto wholeBytes = *foundation::readFile(whole);
    // Without its index, which comes last: what a kill leaves of the movie.
    const foundation::Data noIndex(wholeBytes.begin(), wholeBytes.begin() + wholeBytes.size() / 2);
    const struct {
        const char* name;
        std::optional<fs::path> twin;  // none: an empty twin
        foundation::Data beside;
        int kept;  // pictures under the recording's name; 0: nothing is left
    } cases[] = {
        {"killed between its index and its rename", cut, wholeBytes, 120},
        {"killed after some fragments", cut, noIndex, mediatest::picturesIn(cut)},
        {"killed before its first fragment", std::nullopt, noIndex, 0},
    };
    const fs::path documents = foundation::documentsFolder();
    fs::create_directories(documents);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const auto twin = documents / (std::to_string(i) + ".mov");
        if (cases[i].twin) {
            fs::copy_file(*cases[i].twin, twin);
        } else {
            std::ofstream{twin};
        }
        fs::path beside = twin;
        beside += ".0F8E1C5A-0D4B-4C56-9B1E-2F7A6D3C9E1" + std::to_string(i) + ".tmp";
        ASSERT_TRUE(foundation::writeFileAtomically(beside, cases[i].beside));
    }

    launch();
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        const auto twin = documents / (std::to_string(i) + ".mov");
        EXPECT_EQ(fs::exists(twin), cases[i].kept > 0);
        EXPECT_EQ(mediatest::picturesIn(twin), cases[i].kept);
    }
    std::set<std::string> left;
    for (const auto& entry : fs::directory_iterator(documents))
        if (entry.path().extension() == ".tmp") left.insert(entry.path().filename().string());
    EXPECT_EQ(left, std::set<std::string>{});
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

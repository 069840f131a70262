/*
 * Checks the application object and the services around it: life cycle, interface orientation,
 * alternate icons, device facts, preferred languages, observable values, outside services, named
 * images and runtime attributes. Many of these are shared by the whole program, so some tests save
 * a value and put it back, or use names of their own. The application tests listen in two ways,
 * through a delegate that logs its calls and through an observer that collects notifications.
 * Answers that arrive from the main queue need the clock drained before they are checked.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "platform/dispatch/notification_center.h"
#include "platform/foundation/bundle.h"
#include "platform/ui/image.h"
#include "platform/ui/label.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/observable.h"
#include "platform/ui/outside_services.h"
#include "platform/ui/runtime_attributes.h"
#include "tests/platform/ui/ui_fixture.h"
#include "tests/support/temp_folder.h"

namespace {

using ui::Application;
using ui::InterfaceOrientation;

// Reduces notifications to their names in order of arrival, so a whole sequence can be compared at
// once.
std::vector<std::string> postedNames(const std::vector<dispatch::Notification>& seen) {
    std::vector<std::string> names;
    for (const auto& n : seen) names.push_back(n.name);
    return names;
}

// Logs the delegate calls as short texts. The orientation mask is a plain member that a test can
// change between turns, as it is read again at each call.
class Lifecycle : public ui::ApplicationDelegate {
public:
    bool didFinishLaunching(Application&, const std::optional<ui::LaunchOptions>& options) override {
        log.push_back(options ? "launch with options" : "launch");
        return true;
    }
    bool openURL(Application&, const std::string& url, const ui::OpenURLOptions&) override {
        log.push_back("open " + url);
        // This answer becomes the result of handleOpenURL, so the scheme decides between accepted
        // and refused.
        return url.starts_with("quorin:");
    }
    unsigned supportedInterfaceOrientations(Application&, ui::Window*) override { return mask; }
    void didEnterBackground(Application&) override { log.push_back("background"); }
    void didBecomeActive(Application&) override { log.push_back("active"); }
    std::vector<std::string> log;
    unsigned mask = ui::InterfaceOrientationMask::portrait;
};

// The delegate and the observer are attached after the base set-up, so neither records what
// happened during it.
class ApplicationTest : public uitest::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        token = dispatch::NotificationCenter::defaultCenter().addObserver(
            "", &Application::shared(), nullptr, [this](const dispatch::Notification& n) { seen.push_back(n); });
        Application::shared().setDelegate(&delegate);
    }
    Lifecycle delegate;
    // Filled by the observer's callback through `this`. It is declared before the token, so it is
    // destroyed after it.
    std::vector<dispatch::Notification> seen;
    dispatch::ObserverToken token;
};

// The second enterBackground changes nothing: one "background" in the log and one pair of
// notifications. "active" comes twice, once from the launch and once from the return to the
// foreground.
TEST_F(ApplicationTest, LifeCycleReachesTheDelegateAndTheNotificationCentre) {
    auto& app = Application::shared();
    app.launch(ui::LaunchOptions{{"url", std::string("quorin://x")}});
    app.enterBackground();
    app.enterBackground();  // already there
    app.enterForeground();
    EXPECT_EQ(delegate.log, (std::vector<std::string>{"launch with options", "active", "background", "active"}));
    // Notifications show steps that this delegate does not log, such as willResignActive before
    // the background and willEnterForeground before the application is active again.
    EXPECT_EQ(postedNames(seen), (std::vector<std::string>{
                                     ui::ApplicationNotification::didFinishLaunching, ui::ApplicationNotification::didBecomeActive,
                                     ui::ApplicationNotification::willResignActive, ui::ApplicationNotification::didEnterBackground,
                                     ui::ApplicationNotification::willEnterForeground, ui::ApplicationNotification::didBecomeActive}));
    EXPECT_EQ(app.state(), ui::ApplicationState::active);
    // Done after the log was compared, as these calls would add "open" entries to it.
    EXPECT_TRUE(app.handleOpenURL("quorin://open"));
    EXPECT_FALSE(app.handleOpenURL("other://open"));
    EXPECT_EQ(app.keyWindow(), window.get());
}

TEST_F(ApplicationTest, TheInterfaceTurnsOnlyWhereTheDelegateAndTheTopScreenAllow) {
    auto& device = ui::Device::current();
    window->setRootViewController(std::make_shared<ui::ViewController>());
    device.setOrientation(ui::DeviceOrientation::landscapeLeft);
    // The delegate's mask still allows portrait alone, so the device turns but the interface and
    // the screen width stay.
    EXPECT_EQ(Application::shared().interfaceOrientation(), InterfaceOrientation::portrait);  // portrait only
    EXPECT_EQ(ui::Screen::main().bounds().width(), 430);

    delegate.mask = ui::InterfaceOrientationMask::all;
    // The device already lies in landscapeLeft. Going to portrait first makes the next line a real
    // turn, judged by the new mask.
    device.setOrientation(ui::DeviceOrientation::portrait);
    device.setOrientation(ui::DeviceOrientation::landscapeLeft);
    // The sides are named in opposite ways: a device turned to its left shows an interface that is
    // landscapeRight. The screen bounds swap to 932 by 430 and the window follows.
    EXPECT_EQ(Application::shared().interfaceOrientation(), InterfaceOrientation::landscapeRight);
    EXPECT_EQ(ui::Screen::main().bounds(), ui::Rect(0, 0, 932, 430));
    EXPECT_EQ(window->frame(), ui::Rect(0, 0, 932, 430));
    EXPECT_EQ(postedNames(seen).back(), ui::ApplicationNotification::didChangeStatusBarOrientation);

    device.setOrientation(ui::DeviceOrientation::faceUp);  // lying flat keeps the interface
    EXPECT_EQ(Application::shared().interfaceOrientation(), InterfaceOrientation::landscapeRight);
    device.setOrientation(ui::DeviceOrientation::portraitUpsideDown);  // the screen refuses upside down on a phone
    EXPECT_EQ(Application::shared().interfaceOrientation(), InterfaceOrientation::landscapeRight);
}

// Hears size transitions and names itself in a shared log.
class SizeListener : public ui::ViewController {
public:
    // The log is held by reference, so the vector must live for as long as sizes may be reported.
    // One log for several controllers is what makes their order visible.
    SizeListener(std::string name, std::vector<std::string>& log) : name_(std::move(name)), log_(log) {}
    void viewWillTransitionToSize(ui::Size size) override {
        // The int casts keep the text short: 932 and not 932.000000.
        log_.push_back(name_ + " " + std::to_string(int(size.width)) + "x" + std::to_string(int(size.height)));
    }

private:
    std::string name_;
    std::vector<std::string>& log_;
};

// The order is a controller first, then its children in depth, then what it presents with its own
// children. A controller reached by two paths would show up twice in the log.
TEST_F(ApplicationTest, ATurnTellsEveryControllerDownTheTreeOnce) {
    delegate.mask = ui::InterfaceOrientationMask::all;
    std::vector<std::string> log;
    auto root = std::make_shared<SizeListener>("root", log);
    window->setRootViewController(root);
    auto child = std::make_shared<SizeListener>("child", log);
    root->addChild(child);
    root->view().addSubview(child->viewPtr());
    child->didMoveToParent(root.get());
    auto grandchild = std::make_shared<SizeListener>("grandchild", log);
    // Joined as a child only, without adding its view. It must still be told, so the news follows
    // the controllers and not the views.
    child->addChild(grandchild);
    auto presented = std::make_shared<SizeListener>("presented", log);
    root->present(presented, false);
    auto inner = std::make_shared<SizeListener>("presented's child", log);
    presented->addChild(inner);
    // Gives the presentation time to settle before the device turns.
    clock.advance(1);

    ui::Device::current().setOrientation(ui::DeviceOrientation::landscapeLeft);
    EXPECT_EQ(log, (std::vector<std::string>{"root 932x430", "child 932x430", "grandchild 932x430",
                                             "presented 932x430", "presented's child 932x430"}));
}

// The completion gets an empty optional on success and a text on failure. Without a registered
// image the change is refused.
TEST_F(ApplicationTest, AlternateIconsNeedAnImageOfTheirName) {
    auto& app = Application::shared();
    // A name of this test's own: a shipped image of that name would be
    // shadowed for every later test of the program.
    ui::ImageCatalog::shared().registerImage("AppIconUnderTest", ui::Image({60, 60}));
    std::vector<std::optional<std::string>> errors;
    app.setAlternateIconName("AppIconUnderTest", [&](std::optional<std::string> e) { errors.push_back(e); });
    app.setAlternateIconName("AppIconMissing", [&](std::optional<std::string> e) { errors.push_back(e); });
    EXPECT_TRUE(errors.empty());  // answers come from the main queue
    clock.drain();
    // Stops the test here if an answer is missing, since the next lines index into the vector.
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_FALSE(errors[0]);
    EXPECT_TRUE(errors[1]);
    // The failed second request left the first icon in place.
    EXPECT_EQ(app.alternateIconName(), std::optional<std::string>("AppIconUnderTest"));
    // No name means back to the standard icon, and the completion may be left out.
    app.setAlternateIconName(std::nullopt);
    EXPECT_FALSE(app.alternateIconName());
}

TEST_F(ApplicationTest, DeviceFactsComeFromTheProfileAndThermalChangesAreAnnounced) {
    // Starts from the current profile and changes just the facts under test, so the others keep
    // their values.
    auto profile = foundation::deviceProfile();
    profile.systemVersion = "16.4.1";
    // 4 << 30 is 4 GiB. The unsigned long long literal is needed because the result does not fit
    // in 32 bits.
    profile.physicalMemory = 4ull << 30;
    profile.batteryLevel = 0.42f;
    foundation::setDeviceProfile(profile);
    auto& info = ui::ProcessInfo::shared();
    EXPECT_EQ(info.physicalMemory(), 4ull << 30);
    // Versions compare part by part: 16.4.1 is at least 16.4.0 but below 16.5.0.
    EXPECT_TRUE(info.isOperatingSystemAtLeast({16, 4, 0}));
    EXPECT_FALSE(info.isOperatingSystemAtLeast({16, 5, 0}));
    EXPECT_EQ(ui::Screen::main().scale(), 3);

    auto& device = ui::Device::current();
    // The profile already says 0.42, but the level reads -1 until monitoring is turned on.
    EXPECT_EQ(device.batteryLevel(), -1.0f);  // monitoring off
    device.setBatteryMonitoringEnabled(true);
    EXPECT_EQ(device.batteryLevel(), 0.42f);

    // Keeps the sender's address from each notice, which checks both the number of notices and
    // that they come from the shared ProcessInfo.
    std::vector<const void*> senders;
    auto thermal = dispatch::NotificationCenter::defaultCenter().addObserver(
        ui::ProcessInfo::thermalStateDidChangeNotification, nullptr, nullptr,
        [&](const dispatch::Notification& n) { senders.push_back(n.object); });
    info.setThermalState(foundation::ThermalState::critical);
    info.setThermalState(foundation::ThermalState::critical);  // no change, no notice
    EXPECT_EQ(senders, std::vector<const void*>{&info});
    // The new state is written back to the profile, so both places agree.
    EXPECT_EQ(foundation::deviceProfile().thermalState, foundation::ThermalState::critical);

    // Brightness is limited to at most 1, so 1.7 becomes 1.0.
    ui::Screen::main().setBrightness(1.7);
    EXPECT_EQ(ui::Screen::main().brightness(), 1.0);
    Application::shared().setIdleTimerDisabled(true);
    EXPECT_TRUE(Application::shared().isIdleTimerDisabled());
}

// A locale loses its encoding and takes a hyphen: fr_CA.UTF-8 becomes fr-CA. The LANGUAGE list
// wins over LANG and keeps its order. LC_ALL set to C names no language, so LANG is used instead,
// and a bare "j" passes through unchanged.
TEST(PreferredLanguages, ComeFromTheEnvironmentAsLanguageTags) {
    struct Case { std::map<std::string, std::string> env; std::vector<std::string> want; } cases[] = {
        {{{"LANG", "fr_CA.UTF-8"}}, {"fr-CA"}},
        {{{"LANGUAGE", "pt_BR:en"}, {"LANG", "de_DE.UTF-8"}}, {"pt-BR", "en"}},
        {{{"LC_ALL", "C"}, {"LANG", "j"}}, {"j"}},
    };
    // The profile belongs to the whole program, so it is kept here and set again at the end. Each
    // case starts from this copy with its own environment in place of the old one.
    auto saved = foundation::deviceProfile();
    for (const auto& c : cases) {
        auto profile = saved;
        profile.environment = c.env;
        foundation::setDeviceProfile(profile);
        EXPECT_EQ(ui::preferredLanguages(), c.want);
    }
    // The override wins over the environment. It has to be cleared again, or later tests would
    // still see it.
    ui::setPreferredLanguages({"ar"});
    EXPECT_EQ(ui::preferredLanguages(), std::vector<std::string>{"ar"});
    ui::clearPreferredLanguagesOverride();
    foundation::setDeviceProfile(saved);
}

// The initial option reports once on observing. Each assignment then gives two reports, a prior
// one with the old value on both sides and one with old and new. Two assignments make 1 + 2 * 2 =
// 5 entries.
TEST(Observable, EveryAssignmentIsReportedUntilTheTokenGoes) {
    ui::Observable<bool> hidden(false);
    std::vector<std::string> seen;
    auto token = hidden.observe(ui::ObservingOptions::initial | ui::ObservingOptions::prior, [&](const auto& c) {
        seen.push_back(std::string(c.isPrior ? "prior " : "") + (c.oldValue ? "1" : "0") + ">" + (c.newValue ? "1" : "0"));
    });
    hidden = true;
    hidden = true;  // equal values are still assignments
    EXPECT_EQ(seen, (std::vector<std::string>{"0>0", "prior 0>0", "0>1", "prior 1>1", "1>1"}));
    token.remove();
    // Assigned after the token was removed, so the count must stay at 5.
    hidden = false;
    EXPECT_EQ(seen.size(), 5u);
    EXPECT_EQ(hidden.observerCount(), 0u);
}

// The three clients write to one journal, which shows the order of calls across them. The clock is
// there to deliver the prompt answers from the main queue.
TEST(OutsideServices, RecordWhatTheyAreAskedInOrder) {
    dispatch::ManualClock clock;
    ui::ServiceJournal journal;
    ui::SocialLoginClient login(&journal);
    ui::AnalyticsClient analytics(&journal);
    ui::PushNotificationClient push(&journal);
    login.setApplicationIdentifier("123456789012345");
    analytics.configure();
    // autoPrompt is off, so starting does not show the permission prompt. A second start is
    // refused and leaves no journal entry, which is why "push.start" appears once below.
    EXPECT_TRUE(push.start(std::nullopt, "id", nullptr, {{ui::PushSettingKey::autoPrompt, false}}));
    EXPECT_FALSE(push.start(std::nullopt, "id", nullptr, {}));
    EXPECT_FALSE(push.isPermissionPromptShowing());
    std::vector<bool> answers;
    push.promptForPushNotifications([&](bool a) { answers.push_back(a); });
    EXPECT_TRUE(push.isPermissionPromptShowing());
    // The refusal is remembered: the second request gets false without a prompt, though it is
    // still written to the journal.
    EXPECT_TRUE(push.answerPermissionPrompt(false));
    push.promptForPushNotifications([&](bool a) { answers.push_back(a); });  // remembered, asked no more
    EXPECT_FALSE(push.isPermissionPromptShowing());
    clock.drain();
    EXPECT_EQ(answers, (std::vector<bool>{false, false}));
    EXPECT_EQ(journal.entries(), (std::vector<std::string>{"socialLogin.setApplicationIdentifier", "analytics.configure",
                                                           "push.start", "push.promptForPushNotifications",
                                                           "push.promptForPushNotifications"}));
    // The accepted scheme is "login" followed by the identifier set above. Another URL is turned
    // down but still recorded with its source application.
    EXPECT_TRUE(login.openURL("login123456789012345://authorize", std::nullopt, std::nullopt));
    EXPECT_FALSE(login.openURL("https://example.org", "browser", std::nullopt));
    EXPECT_EQ(login.openedURLs().back().sourceApplication, std::optional<std::string>("browser"));
}

// Points the bundle at a folder of our own for as long as it lives.
class ResourceFolder {
public:
    // Keeps a copy of the old value, because the pointer from getenv may not survive the setenv
    // below. An empty optional means the variable was unset.
    ResourceFolder() {
        const char* old = std::getenv("QUORIN_RESOURCES");
        if (old) saved_ = old;
        ::setenv("QUORIN_RESOURCES", folder_.path().c_str(), 1);
        refresh();
    }
    // Restores the variable or removes it, as it was, and then refreshes so that the bundle stops
    // looking in the temporary folder.
    ~ResourceFolder() {
        if (saved_) ::setenv("QUORIN_RESOURCES", saved_->c_str(), 1);
        else ::unsetenv("QUORIN_RESOURCES");
        refresh();
    }
    void write(const std::string& name, const std::string& content) {
        // The stream is a temporary that closes at the end of this statement, so the content is on
        // disk before the refresh. Binary mode keeps the PNG bytes as they are.
        std::ofstream(folder_.path() / name, std::ios::binary) << content;
        refresh();
    }

private:
    // Both need it: the bundle must see the changed folder, and the image cache could still hold
    // an answer from before the change.
    static void refresh() {
        foundation::Bundle::main().reload();
        ui::ImageCatalog::shared().clearCache();
    }
    testsupport::TempFolder folder_;
    std::optional<std::string> saved_;
};

// Size comes from width and height, with or without px, or else from the viewBox. An SVG that
// gives just percentages has no size and is not returned as an image.
TEST(ImageCatalog, NamedImagesTakeTheirSizeFromTheirSvgOrPng) {
    ResourceFolder resources;
    resources.write("notificatiınIcon.svg", R"(<?xml version="1.0"?><svg xmlns="http://www.w3.org/2000/svg" width="24px" height="18"></svg>)");
    resources.write("viewBoxOnly.svg", R"(<svg viewBox="0 0 40 30" xmlns="http://www.w3.org/2000/svg"/>)");
    resources.write("relative.svg", R"(<svg width="100%" height="100%"/>)");
    // The length of 24 is given because the literal contains zero bytes, at which a plain
    // conversion would stop. It covers the 8-byte signature, the chunk length and name, and the
    // two big-endian sizes 0x10 = 16 and 0x20 = 32. No pixel data follows, so the header has to be
    // enough.
    std::string png = std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x10\0\0\0\x20", 24);
    resources.write("lookup.png", png);
    // An empty size means that no image may be found under that name. "relative" exists as a file
    // and still belongs to this group.
    struct Case { const char* name; std::optional<ui::Size> size; } cases[] = {
        {"notificatiınIcon", ui::Size{24, 18}}, {"viewBoxOnly", ui::Size{40, 30}}, {"lookup", ui::Size{16, 32}},
        {"relative", std::nullopt}, {"missing", std::nullopt}, {"", std::nullopt}};
    for (const auto& c : cases) {
        auto image = ui::Image::named(c.name);
        EXPECT_EQ(image.has_value(), c.size.has_value()) << c.name;
        if (image && c.size) {
            EXPECT_EQ(image->size(), *c.size) << c.name;
            EXPECT_EQ(image->name(), c.name);
        }
    }
}

// A key has a setter, which says whether it accepted the value, and a getter. It applies to the
// class it was registered for, so a plain view refuses a key meant for labels.
TEST(RuntimeAttributes, KeysApplyToTheClassesTheyAreRegisteredFor) {
    ui::RuntimeAttributes::registerFor<ui::Label>(
        "testLines", [](ui::Label& l, const ui::AttributeValue& v) {
            // The setter takes numbers as double and nothing else. The text "3" gives a null
            // pointer here, so the label keeps its 3 lines and setValue reports false.
            auto* n = std::get_if<double>(&v);
            if (n) l.setNumberOfLines(int(*n));
            return n != nullptr;
        },
        [](const ui::Label& l) -> std::optional<ui::AttributeValue> { return double(l.numberOfLines()); });
    ui::Label label;
    ui::View plain;
    EXPECT_TRUE(ui::RuntimeAttributes::setValue(label, "testLines", 3.0));
    EXPECT_EQ(label.numberOfLines(), 3);
    EXPECT_FALSE(ui::RuntimeAttributes::setValue(label, "testLines", std::string("3")));
    EXPECT_FALSE(ui::RuntimeAttributes::setValue(plain, "testLines", 3.0));
    EXPECT_EQ(std::get<double>(*ui::RuntimeAttributes::value(label, "testLines")), 3.0);
}

}  // namespace

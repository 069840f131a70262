/*
 * Drives the help screens the way a user would: the manual page, the support page that switches
 * between two addresses, the video pop-up, and the address check they depend on. Each page test
 * pushes or presents a page on the fixture's navigation controller, then reads the request held by
 * its web view, the player's state or the captured console lines. Files and resources a page reads
 * must be in place before it is pushed, because showing it starts the clean-up and the load.
 * Delayed player and dismissal work is brought about by advancing the fixture's clock.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "platform/foundation/bundle.h"
#include "platform/foundation/console.h"
#include "platform/foundation/data.h"
#include "platform/foundation/data_folder.h"
#include "platform/foundation/user_defaults.h"
#include "platform/ui/accessibility.h"
#include "platform/ui/application.h"
#include "screens/help_pages.h"
#include "tests/screens/screen_fixture.h"

namespace {

using namespace quorin;
namespace fs = std::filesystem;

class HelpPages : public testscreens::ScreenTest {
protected:
    // Only builds the path and creates nothing, so each test decides whether the folder exists.
    fs::path documents() { return foundation::dataFolder() / "Documents"; }
    // gtest builds a new fixture object for every test, so the exact line counts below are not
    // mixed with an earlier test's output.
    foundation::ConsoleCapture console;
};

TEST_F(HelpPages, TheManualRemovesEveryLeftoverTutorialAndLoadsItsPage) {
    fs::create_directories(documents());
    // The first two names contain quorin_tutorial.pdf, the second with extra text on both sides,
    // so matching the exact name would leave it behind. The other two must survive: being a PDF is
    // not enough to be deleted.
    for (const char* name : {"quorin_tutorial.pdf", "old_quorin_tutorial.pdf.bak", "notes.pdf", "1700000000000.m4a"})
        ASSERT_TRUE(foundation::writeFileAtomically(documents() / name, foundation::dataFromString("x")));
    auto page = std::make_shared<UserManualView>();
    push(page);
    EXPECT_FALSE(fs::exists(documents() / "quorin_tutorial.pdf"));
    EXPECT_FALSE(fs::exists(documents() / "old_quorin_tutorial.pdf.bak"));
    EXPECT_TRUE(fs::exists(documents() / "notes.pdf"));
    EXPECT_TRUE(fs::exists(documents() / "1700000000000.m4a"));
    EXPECT_EQ(console.count("deleted quorin_tutorial.pdf"), 1u);
    EXPECT_EQ(console.count("deleted old_quorin_tutorial.pdf.bak"), 1u);

    ASSERT_TRUE(page->webView->request());
    const ui::URLRequest& request = *page->webView->request();
    EXPECT_EQ(request.url, *helpAddress(HelpAddress::userManual));
    // "/user-manual" is 12 characters long, so this compares exactly the end of the address.
    EXPECT_EQ(request.url.substr(request.url.size() - 12), "/user-manual");
    EXPECT_EQ(request.timeoutInterval, 60);
    EXPECT_EQ(request.cachePolicy, ui::URLRequestCachePolicy::useProtocolCachePolicy);
    EXPECT_TRUE(page->loaderLabel->isHidden());
    EXPECT_TRUE(page->loaderActivity->isHidden());
    EXPECT_TRUE(console.contains("link : " + request.url));
}

// Takes one path through three states in turn: an empty folder, no folder, and a plain file. The
// console is not cleared between them, so the last comparison with a single line also covers the
// two quiet calls.
TEST_F(HelpPages, AnEmptyMissingOrUnlistableDocumentsFolder) {
    fs::create_directories(documents());
    removeLeftoverTutorial(documents());
    EXPECT_TRUE(console.lines().empty()) << "an empty folder prints nothing";
    fs::remove_all(documents());
    removeLeftoverTutorial(documents());
    EXPECT_TRUE(console.lines().empty()) << "a fresh install has no folder, and nothing to say about it";
    EXPECT_FALSE(fs::exists(documents())) << "looking does not create it";
    // A file where the folder should be cannot be listed: that is said.
    ASSERT_TRUE(foundation::writeFileAtomically(documents(), foundation::dataFromString("not a folder")));
    removeLeftoverTutorial(documents());
    EXPECT_EQ(console.lines(), std::vector<std::string>{"could not locate pdf file !!!!!!!"});
}

// The manual opened the way a user first opens it, on a fresh install (no
// Documents folder): it loads its page and does not complain of the folder.
TEST_F(HelpPages, TheManualOnAFreshInstallDoesNotComplainOfTheFolder) {
    // Checks the premise: if the fixture ever created the folder, the test would pass without
    // trying a fresh install.
    ASSERT_FALSE(fs::exists(documents()));
    auto page = std::make_shared<UserManualView>();
    push(page);
    EXPECT_TRUE(page->webView->request());
    EXPECT_EQ(console.count("could not locate pdf file !!!!!!!"), 0u);
}

// The support page's buttons carry names, so a script or a screen reader
// finds its Close button; tapped by name, it leaves the page.
TEST_F(HelpPages, TheSupportPageCloseButtonIsFoundByName) {
    auto page = std::make_shared<TutorialView>();
    push(page);
    auto exit = ui::reachableViewsNamed(*window, "exitButton");
    // Exactly one match shows that the name is unique in the window, and the assertion guards
    // exit[0] below.
    ASSERT_EQ(exit.size(), 1u);
    EXPECT_EQ(exit[0].view, page->exitButton.get());
    EXPECT_EQ(ui::reachableViewsNamed(*window, "supportButton").size(), 1u);
    tap(*exit[0].view);
    EXPECT_NE(nav->topViewController(), page.get());
}

TEST_F(HelpPages, TheSupportButtonSwitchesBetweenSupportAndTutorials) {
    auto page = std::make_shared<TutorialView>();
    push(page);
    // Reads the request again at each call, since every press replaces it.
    auto shown = [&] { return page->webView->request()->url; };
    EXPECT_EQ(shown(), *helpAddress(HelpAddress::support));
    // The page opens on support, so the first press must lead to tutorials. Three presses cover
    // both directions and a return.
    const std::vector<HelpAddress> presses = {HelpAddress::tutorials, HelpAddress::support, HelpAddress::tutorials};
    for (HelpAddress expected : presses) {
        page->supportButtonAction();
        EXPECT_EQ(shown(), *helpAddress(expected));
    }
    // One load when the page is pushed plus one for each of the three presses makes four.
    EXPECT_EQ(page->webView->loadCount(), 4);
}

TEST_F(HelpPages, ThePopUpPlaysWhileShownAndLeavesTheWhatsNewRecordAlone) {
    auto& defaults = foundation::UserDefaults::standard();
    defaults.setString("lastWhatsNewAppVersion", "5");
    // The second round uses a new pop-up, which shows that closing the first one freed the
    // presenter and that the video starts again.
    for (int round = 0; round < 2; ++round) {
        auto popUp = std::make_shared<PopUPView>();
        nav->topViewController()->present(popUp, true);
        ui::VideoPlayerView& player = *popUp->yPlayerView;
        EXPECT_EQ(player.videoId(), *tutorialVideoIdentifier()) << "loaded anew each time";
        // Goes just past the ready delay, so the play call made on readiness has happened as well
        // as the one made on appearance.
        clock.advance(ui::VideoPlayerView::readyDelay + 0.1);
        EXPECT_EQ(player.state(), ui::VideoPlayerView::State::playing) << round;
        EXPECT_GE(player.playCount(), 2) << "played on appearance and when ready";
        popUp->closeButtonAction();
        clock.advance(1);
        EXPECT_EQ(player.state(), ui::VideoPlayerView::State::stopped);
        EXPECT_FALSE(nav->presentedViewController());
    }
    EXPECT_EQ(defaults.string("lastWhatsNewAppVersion"), std::optional<std::string>("5"));
}

TEST_F(HelpPages, TheStoreButtonOpensTheStorePage) {
    auto popUp = std::make_shared<PopUPView>();
    nav->topViewController()->present(popUp, false);
    clock.advance(1);
    // The application object is shared, so its list may already hold addresses; the test looks at
    // the growth by one, not at the total.
    std::size_t before = ui::Application::shared().openedURLs().size();
    popUp->shareButtonAction();
    ASSERT_EQ(ui::Application::shared().openedURLs().size(), before + 1);
    EXPECT_EQ(ui::Application::shared().openedURLs().back(), *helpAddress(HelpAddress::store));
}

TEST_F(HelpPages, OnlyWebAddressesAreLoaded) {
    struct Case {
        const char* text;
        bool valid;
    };
    // The refused entries each break one rule: no host, no scheme, a scheme other than http or
    // https, a space in the host, no text, and a path straight after an empty host.
    const std::vector<Case> cases = {
        {"https://quorin.app/support", true}, {"http://quorin.app", true},   {"https://", false},
        {"quorin.app/support", false},        {"ftp://quorin.app", false},  {"https://quorin .app", false},
        {"", false},                          {"https:///path", false},
    };
    for (const auto& c : cases) EXPECT_EQ(isWebAddress(c.text), c.valid) << c.text;
}

TEST_F(HelpPages, AMissingAddressLoadsNothingAndSaysSoOnce) {
    // The pages read their addresses from a bundle that lacks them.
    testsupport::TempFolder resources;
    ASSERT_TRUE(foundation::writeFileAtomically(
        resources.path() / "HelpAddresses.plist",
        foundation::dataFromString("<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>supportAddress</key>"
                                   "<string>not an address</string></dict></plist>")));
    // Copied into a string because the pointer from getenv may no longer hold the old value once
    // setenv runs.
    std::string previous = std::getenv("QUORIN_RESOURCES") ? std::getenv("QUORIN_RESOURCES") : "";
    ::setenv("QUORIN_RESOURCES", resources.path().c_str(), 1);
    // The reload makes the main bundle take up the new folder. It has to come before the push,
    // when the page looks up its address.
    foundation::Bundle::main().reload();
    auto page = std::make_shared<TutorialView>();
    push(page);
    ::setenv("QUORIN_RESOURCES", previous.c_str(), 1);
    // The bundle is shared by the whole process, so it is put back before the checks; later tests
    // would otherwise read the temporary addresses.
    foundation::Bundle::main().reload();
    EXPECT_FALSE(page->webView->request());
    EXPECT_EQ(console.count("Missing or invalid help address: supportAddress"), 1u);
}

}  // namespace

/*
 * Runs the first-launch pager against simulated camera, microphone, photo and location
 * permissions. The fixture prepares the simulated answers, makes the pager the root of the window,
 * and the tests move to the second page, press a row and compare its look with the state the pager
 * stored. Answers can arrive on other queues and are drawn by a reload on the main queue, so a
 * test advances the clock before it reads a redrawn row. The simulations are shared by the
 * process: an answer set before the pager opens affects its opening, while one set afterwards
 * affects later requests.
 */
#include <future>

#include <gtest/gtest.h>

#include "app/core/localization_tool.h"
#include "platform/capture/device_discovery.h"
#include "platform/foundation/console.h"
#include "platform/foundation/user_defaults.h"
#include "platform/location/location_manager.h"
#include "platform/media/audio_session.h"
#include "platform/photos/photo_library.h"
#include "platform/ui/controller_registry.h"
#include "screens/first_run.h"
#include "screens/introduction_view.h"
#include "screens/welcome_view_cell.h"
#include "tests/screens/screen_fixture.h"

namespace {

using quorin::authStatus;
using quorin::IntroductionView;
using quorin::WelcomeViewCell;

// Expected texts come from the app's own lookup, so the comparisons hold in whichever language the
// tests run.
std::string text(const char* key) { return quorin::LocalizationTool::shared().lookupLocalizedString(key); }

// The pager as start-up makes it on a first launch, with every permission
// undecided and the simulated user's answers set by each test.
class FirstRunPager : public testscreens::ScreenTest {
protected:
    // The base fixture goes first because it supplies the window and clock that openPager uses.
    // The permissions are prepared before the pager opens, since it asks for location straight
    // away. The first-run key is removed so that the finishing test can see it being set.
    void SetUp() override {
        ScreenTest::SetUp();
        foundation::UserDefaults::standard().removeObject(quorin::isFirstTimeKey);
        capture::setAuthorizationStatus(capture::MediaType::video, capture::AuthorizationStatus::notDetermined);
        capture::setAccessRequestAnswer(capture::MediaType::video, true);
        media::AudioSession::shared().resetRecordPermission();
        media::AudioSession::shared().setRecordPermissionAnswer(true);
        location::SimulatedWorld::shared().reset();
        // Location undecided and the user not answering yet: the pager asks
        // at once, and stays undecided until a test settles it.
        location::SimulatedWorld::shared().setAuthorizationAnswer(location::AuthorizationStatus::notDetermined);
        openPager();
    }
    // A new pager as the root of the window, as start-up makes it.
    void openPager() {
        pager = std::make_shared<IntroductionView>();
        nav = std::make_shared<ui::NavigationController>(pager);
        nav->setNavigationBarHidden(true);
        window->setRootViewController(nav);
        // Lets waiting main queue work run, such as the reload after a location answer, before a
        // test looks at the cells.
        clock.advance(1);
    }
    // The simulated world outlives the fixture, so it is reset here to keep this test's location
    // answer from reaching other screens' tests.
    void TearDown() override {
        location::SimulatedWorld::shared().reset();
        ScreenTest::TearDown();
    }

    // The page cells on screen, by item.
    WelcomeViewCell& page(int item) {
        // Looks the cell up at every call. After an answer has caused a reload, call this again
        // rather than rely on a reference taken earlier.
        auto* cell = dynamic_cast<WelcomeViewCell*>(pager->welcomeCollection->cellForItem({0, item}));
        EXPECT_TRUE(cell) << item;
        return *cell;
    }
    void startPermissions() {
        tap(*page(0).cellButton);
        // The second page starts at the window's width plus 2, so a window 390 wide gives an
        // offset of 392. A failed assertion ends only this helper; the calling test goes on.
        ASSERT_EQ(pager->welcomeCollection->contentOffset().x, window->bounds().width() + 2);
    }
    // Lets the photo library's answers arrive: its callbacks run in order
    // on one queue, so a later request's answer follows them.
    void settlePhotoAnswers() {
        std::promise<void> done;
        photos::PhotoLibrary::shared()->requestAuthorization([&](photos::AuthorizationStatus) { done.set_value(); });
        // The order matters: first wait until the photo queue has delivered this later answer, and
        // so the earlier one, then advance the clock to run the redraw on the main queue. Waiting
        // also keeps the promise alive while the callback refers to it.
        done.get_future().wait();
        clock.advance(1);
    }

    // The fixture shares ownership of the pager, so a test that wants it destroyed must reset this
    // pointer too, not just replace the window's root.
    std::shared_ptr<IntroductionView> pager;
};

// A copy of what a row shows at one moment; it holds no views, so it stays valid after the cell is
// redrawn.
struct RowLook {
    std::string icon;
    std::string title;
    bool red;
    bool enabled;
};

RowLook lookOf(ui::Button& button, ui::ImageView& icon) {
    return {testscreens::imageName(&icon), button.title(ui::ControlStates::normal).value_or(""),
            button.backgroundColor() == ui::Color::systemRed(), button.isUserInteractionEnabled()};
}

TEST_F(FirstRunPager, StartSlidesThePermissionPageInAndNoFingerCanScroll) {
    WelcomeViewCell& welcome = page(0);
    EXPECT_EQ(welcome.cellButton->title(ui::ControlStates::normal), text("startButton"));
    // Both pages use the same cell class, which holds both views. The item decides which one is
    // hidden: item 0 shows the welcome view, item 1 the permission view.
    EXPECT_FALSE(welcome.welcomeView->isHidden());
    EXPECT_TRUE(welcome.permissionView->isHidden());
    EXPECT_EQ(welcome.welcome->text(), text("welcome"));
    // With scrolling off, the start button is the way forward, and the offset changes through
    // code.
    EXPECT_FALSE(pager->welcomeCollection->isScrollEnabled());
    EXPECT_TRUE(pager->prefersStatusBarHidden());
    // The navigation controller is the window's root, so its answer is checked as well as the
    // pager's.
    EXPECT_TRUE(nav->prefersStatusBarHidden());

    startPermissions();
    WelcomeViewCell& permissions = page(1);
    EXPECT_EQ(permissions.cellButton->title(ui::ControlStates::normal), text("finishButton"));
    EXPECT_TRUE(permissions.welcomeView->isHidden());
    EXPECT_FALSE(permissions.permissionView->isHidden());
    EXPECT_EQ(permissions.cameraAccess->text(), text("cameraAccess"));
}

TEST_F(FirstRunPager, UndecidedRowsOfferAllow) {
    startPermissions();
    WelcomeViewCell& cell = page(1);
    // Each row's look is paired with the icon it has before a decision; title, colour and enabled
    // state are the same for all four and are checked in the loop.
    const std::vector<std::pair<RowLook, std::string>> rows = {
        {lookOf(*cell.cameraAllowButton, *cell.cameraAccessImage), "videoModeOff"},
        {lookOf(*cell.galleryAccessButton, *cell.galleryAccessImage), "micPhotoModeOff"},
        {lookOf(*cell.microphoneAccessButton, *cell.microphoneAccessImage), "micModeOff"},
        {lookOf(*cell.locationAccessButton, *cell.locationAccessImage), "locationIconOFF"},
    };
    for (const auto& [look, icon] : rows) {
        EXPECT_EQ(look.icon, icon);
        EXPECT_EQ(look.title, text("allowButton"));
        EXPECT_FALSE(look.red);
        EXPECT_TRUE(look.enabled);
    }
}

// One table: the user's answer per row, and what the row shows after it.
TEST_F(FirstRunPager, GrantAndDenyPerPermission) {
    // The order must match the shown array below, because the loop compares its index with
    // int(c.row): camera is 0, gallery 1, microphone 2 and location 3.
    enum class Row { camera, gallery, microphone, location };
    struct Case {
        Row row;
        bool grant;
        const char* icon;
        const char* title;
        bool red;
        authStatus state;
    };
    // Only the camera row changes its icon with the answer. The other three show their "On" icon
    // for a refusal too, so the title and the red background are what tell the two outcomes apart.
    const std::vector<Case> cases = {
        {Row::camera, true, "videoModeOnGreen", "okButton", false, authStatus::granted},
        {Row::camera, false, "videoModeOff", "deniedButton", true, authStatus::denaied},
        {Row::gallery, true, "micPhotoModeOn", "okButton", false, authStatus::granted},
        {Row::gallery, false, "micPhotoModeOn", "deniedButton", true, authStatus::denaied},
        {Row::microphone, true, "micModeOn", "okButton", false, authStatus::granted},
        {Row::microphone, false, "micModeOn", "deniedButton", true, authStatus::denaied},
        {Row::location, true, "locationIconOn", "okButton", false, authStatus::granted},
        {Row::location, false, "locationIconOn", "deniedButton", true, authStatus::denaied},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(int(c.row)) + (c.grant ? " granted" : " denied"));
        // Starts each case with a new pager, since a decided row takes no further presses. The
        // calls stay balanced: gtest's own SetUp comes before the first of these, and its TearDown
        // follows the last.
        TearDown();
        SetUp();
        // Set after SetUp, which would otherwise put its own answers back. All four permissions
        // get the same answer although one row is pressed, so a press that asked for the wrong
        // permission would show up in another row.
        capture::setAccessRequestAnswer(capture::MediaType::video, c.grant);
        // A gallery case leaves the shared library decided, so the status is made undecided again
        // to have the press ask.
        photos::PhotoLibrary::shared()->setAuthorizationStatus(photos::AuthorizationStatus::notDetermined);
        photos::PhotoLibrary::shared()->setAuthorizationAnswer(c.grant ? photos::AuthorizationStatus::authorized
                                                                       : photos::AuthorizationStatus::denied);
        media::AudioSession::shared().setRecordPermissionAnswer(c.grant);
        // The pager has already asked once and got no decision, so the new answer takes effect
        // when the location row is pressed.
        location::SimulatedWorld::shared().setAuthorizationAnswer(
            c.grant ? location::AuthorizationStatus::authorizedWhenInUse : location::AuthorizationStatus::denied);
        startPermissions();

        WelcomeViewCell& cell = page(1);
        ui::Button* button = nullptr;
        switch (c.row) {
        case Row::camera: button = cell.cameraAllowButton.get(); break;
        case Row::gallery: button = cell.galleryAccessButton.get(); break;
        case Row::microphone: button = cell.microphoneAccessButton.get(); break;
        case Row::location: button = cell.locationAccessButton.get(); break;
        }
        tap(*button);
        // The photo library answers on its own queue, so this row needs an explicit wait that the
        // others do not.
        if (c.row == Row::gallery) settlePhotoAnswers();

        // The answer reloads the collection, so the result is read from the cell now on screen.
        WelcomeViewCell& after = page(1);
        struct Shown {
            ui::Button* button;
            ui::ImageView* icon;
            authStatus state;
        };
        Shown shown[] = {{after.cameraAllowButton.get(), after.cameraAccessImage.get(), pager->cameraAccessGrandted},
                         {after.galleryAccessButton.get(), after.galleryAccessImage.get(), pager->galleryAccessGranted},
                         {after.microphoneAccessButton.get(), after.microphoneAccessImage.get(), pager->MicrophoneAccessGranted},
                         {after.locationAccessButton.get(), after.locationAccessImage.get(), pager->LocationAccessGranted}};
        // For a gallery case, index 1 must show the full result while 0, 2 and 3 must still be
        // unasked and offer the allow button.
        for (int r = 0; r < 4; ++r) {
            RowLook look = lookOf(*shown[r].button, *shown[r].icon);
            if (r == int(c.row)) {
                EXPECT_EQ(shown[r].state, c.state);
                EXPECT_EQ(look.icon, c.icon);
                EXPECT_EQ(look.title, text(c.title));
                EXPECT_EQ(look.red, c.red);
                EXPECT_FALSE(look.enabled) << "a decided row takes no further presses";
            } else {
                EXPECT_EQ(shown[r].state, authStatus::notAsked) << r;
                EXPECT_EQ(look.title, text("allowButton")) << r;
            }
        }
    }
}

TEST_F(FirstRunPager, PreAuthorisedOrLimitedPhotosGrantAtTheFirstPressWithoutAsking) {
    for (auto status : {photos::AuthorizationStatus::authorized, photos::AuthorizationStatus::limited}) {
        TearDown();
        SetUp();
        photos::PhotoLibrary::shared()->setAuthorizationStatus(status);
        // Were the user asked, the answer would be a refusal.
        photos::PhotoLibrary::shared()->setAuthorizationAnswer(photos::AuthorizationStatus::denied);
        startPermissions();
        tap(*page(1).galleryAccessButton);
        EXPECT_EQ(pager->galleryAccessGranted, authStatus::granted);
        EXPECT_EQ(page(1).galleryAccessButton->title(ui::ControlStates::normal), text("okButton"));
        // An unchanged status is the proof that no request was made: the prepared refusal would
        // have replaced it.
        EXPECT_EQ(photos::PhotoLibrary::shared()->authorizationStatus(), status);
    }
}

TEST_F(FirstRunPager, AlreadyRefusedPhotosShowDeniedAtThePress) {
    // Restricted is a different status from denied, yet the row must end in the same refused
    // state. No wait for photo answers is needed, because the status is already decided when the
    // button is pressed.
    photos::PhotoLibrary::shared()->setAuthorizationStatus(photos::AuthorizationStatus::restricted);
    startPermissions();
    tap(*page(1).galleryAccessButton);
    EXPECT_EQ(pager->galleryAccessGranted, authStatus::denaied);
    EXPECT_TRUE(page(1).galleryAccessButton->backgroundColor() == ui::Color::systemRed());
}

// The location manager reports "not determined" as soon as the pager is its
// delegate; the pager asks then, and the user's later answer reaches the
// row without a press.
TEST_F(FirstRunPager, LocationGrantedLaterShowsWithoutAPress) {
    startPermissions();
    EXPECT_EQ(pager->LocationAccessGranted, authStatus::notAsked);
    location::SimulatedWorld::shared().reset();  // this user allows when asked
    // A second pager is needed because the question is put when a pager becomes the location
    // manager's delegate; the first one has already been left undecided.
    openPager();
    EXPECT_EQ(pager->LocationAccessGranted, authStatus::granted);
    // The reload that draws the row also brings the permission page in.
    EXPECT_EQ(pager->welcomeCollection->contentOffset().x, window->bounds().width() + 2);
    EXPECT_EQ(pager->LocationAccessGranted, authStatus::granted);
    RowLook look = lookOf(*page(1).locationAccessButton, *page(1).locationAccessImage);
    EXPECT_EQ(look.icon, "locationIconOn");
    EXPECT_EQ(look.title, text("okButton"));
    EXPECT_FALSE(look.enabled);
}

TEST_F(FirstRunPager, AnswersOffTheMainQueueOnlyStoreUntilTheMainQueueRuns) {
    startPermissions();
    capture::setAccessRequestAnswer(capture::MediaType::video, false);
    // Called directly instead of through a tap: after a tap the camera row is already redrawn, as
    // the table test shows, and the moment before the redraw could not be seen.
    pager->askCameraAccess();
    // The answer arrives on the capture area's queue; the row is drawn only
    // when the main queue runs the reload.
    EXPECT_EQ(page(1).cameraAllowButton->title(ui::ControlStates::normal), text("allowButton"));
    clock.advance(1);
    EXPECT_EQ(pager->cameraAccessGrandted, authStatus::denaied);
    EXPECT_EQ(page(1).cameraAllowButton->title(ui::ControlStates::normal), text("deniedButton"));
}

TEST_F(FirstRunPager, AnswersForAPagerThatIsGoneAreDropped) {
    startPermissions();
    // Keeps the shared record of answers, so that it can still be read once the pager has gone.
    auto states = pager->states;
    pager->askCameraAccess();
    // The window, nav and pager each keep the pager alive, directly or through the navigation
    // stack, so all three must let go before the clock runs the pending work.
    window->setRootViewController(std::make_shared<ui::ViewController>("Elsewhere"));
    nav.reset();
    pager.reset();
    clock.advance(1);
    // The answer still reaches the record, granted as SetUp prepared it; only the redraw has no
    // pager left to act on.
    EXPECT_EQ(states->camera.get(), authStatus::granted);
}

TEST_F(FirstRunPager, FinishingWithNothingGrantedEndsTheFirstRunOnTheCameraScreen) {
    auto& registry = ui::ViewControllerRegistry::shared();
    if (!registry.contains("MainView"))
        registry.registerPlaceholder("MainView", [] { return std::make_shared<ui::ViewController>("MainView"); });
    startPermissions();
    tap(*page(1).cellButton);
    EXPECT_TRUE(foundation::UserDefaults::standard().boolForKey(quorin::isFirstTimeKey));
    // The pager plus the camera screen; the assertion also guards front() below.
    ASSERT_EQ(nav->viewControllers().size(), 2u);
    EXPECT_EQ(nav->viewControllers().front(), pager) << "the pager stays below the camera screen";
    EXPECT_EQ(nav->topViewController()->className(), "MainView");
    // Still unasked at the end, which shows that finishing does not depend on any permission
    // having been decided.
    EXPECT_EQ(pager->cameraAccessGrandted, authStatus::notAsked);
}

TEST_F(FirstRunPager, ADeniedRowIsRed) {
    capture::setAccessRequestAnswer(capture::MediaType::video, false);
    startPermissions();
    tap(*page(1).cameraAllowButton);
    imageio::Image picture = screenshot("first-run-denied-camera");
    // Converting to a null view gives window coordinates, which serve directly as positions in the
    // screenshot.
    ui::Rect button = page(1).cameraAllowButton->convertRect(page(1).cameraAllowButton->bounds(), nullptr);
    // Sampled a little inside the left edge at half height, to hit the button's fill. The loose
    // limits below ask for a clear red, not an exact shade.
    ui::Color c = picture.colorAt(int(button.minX() + 6), int(button.midY()));
    EXPECT_GT(c.red, 0.8);
    EXPECT_LT(c.green, 0.4);
}

}  // namespace

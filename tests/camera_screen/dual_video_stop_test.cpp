// Dual video's Stop ends a take once: a second press while the take is
// still being saved, or a press just after the take ended by itself (the
// storage filled), starts no new take. The record button stays off and the
// screen locked until every movie of the take is in the library, then
// records again.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>

#include "app/core/localization_tool.h"
#include "camera_screen/dual_video_controller.h"
#include "camera_screen/recording_controller.h"
#include "multicam/quorin_multi_camera_feed_manager.h"
#include "platform/foundation/data_folder.h"
#include "platform/foundation/device_profile.h"
#include "platform/capture/device_discovery.h"
#include "platform/media/movie_fragments.h"
#include "platform/photos/photo_library.h"
#include "platform/ui/touch_driver.h"
#include "platform/watch/watch_session.h"
#include "tests/camera_screen/camera_screen_fixture.h"
#include "tests/platform/capture/capture_test_support.h"
#include "tests/platform/media/media_test_support.h"
#include "tests/platform/photos/held_library_changes.h"
#include "tests/support/hang_guard.h"
#include "tests/support/temp_folder.h"

namespace {

namespace S = quorin::MainSettings;
namespace fs = std::filesystem;

class DualVideoStop : public testcamera::CameraScreen {
protected:
    DualVideoStop() {
        S::defaultSettings.isHelpOn = false;
        capturetest::useSmallFormats();
    }
    ~DualVideoStop() override {
        if (screen && screen->multiCameraFeedManager) {
            screen->multiCameraFeedManager->stopMultiCamSession();
            turn();
            screen->multiCameraFeedManager.reset();
        }
        clock.advance(1);
        window.reset();
        screen.reset();
    }
    // The modes menu's dual-video button, tapped: the single session stops,
    // then the multi-camera one starts.
    void showDualVideo() {
        screen = show();
        screen->modeSlectionButton->sendActions(ui::ControlEvent::touchUpInside);
        screen->dualVideoButton->sendActions(ui::ControlEvent::touchUpInside);
        for (int round = 0; round < 10 && !screen->multiCameraFeedManager; ++round) {
            screen->cameraFeedManager().sessionQueue().sync([] {});
            clock.drain();
        }
        ASSERT_TRUE(screen->multiCameraFeedManager);
        turn();
    }
    // The manager's queues and what is due on the clock; the library's own
    // work is not waited for (a held save stays held).
    void turn(double seconds = 0) {
        auto* manager = screen->multiCameraFeedManager.get();
        for (int i = 0; i < 3; ++i) {
            if (manager) {
                manager->sessionQueue().sync([] {});
                manager->dataOutputQueue().sync([] {});
            }
            clock.drain();
            int turns = 0;
            dispatch::runMainLoop([&] { return ++turns > 1; }, 0.01);
        }
        if (seconds > 0) {
            clock.advance(seconds);
            turn();
        }
    }
    // Turns in tenths of a second until `done`.
    bool turnUntil(const std::function<bool()>& done) {
        return testsupport::stepUntil(done, [&] { turn(0.1); });
    }
    void tapRecord() {
        ui::TouchDriver(*window).tap(*screen->shutterButton);
        turn();
    }
    quorin::QuorinMultiCameraFeedManager& dual() { return *screen->multiCameraFeedManager; }
    bool recording() { return screen->dualVideo().isRecording(); }
    std::size_t libraryItems() { return dual().photoLibrary()->fetchAssets().count(); }
    bool locked() const { return !screen->modeSlectionButton->isUserInteractionEnabled(); }
    // The names of the movies in the recordings' folders (the cameras' and
    // the mix's), a movie written in fragments and its twin under one name.
    static std::set<std::string> movieNames() {
        std::set<std::string> names;
        std::error_code ec;
        for (const auto& folder : {foundation::documentsFolder(), foundation::temporaryFolder()})
            for (const auto& entry : fs::directory_iterator(folder, ec)) {
                const std::string name = entry.path().filename().string();
                const auto end = name.find(".mov");
                if (entry.is_regular_file() && end != std::string::npos) names.insert(name.substr(0, end));
            }
        return names;
    }

    testsupport::FreshDataFolder data;
    std::shared_ptr<quorin::MainView> screen;
};

// Stop, then more presses while the take's four movies are still being
// saved (the library holds its changes until released): none starts a
// take, the record button is off and the screen locked. Released, the
// library holds the one take, the screen is free and the next press records.
TEST_F(DualVideoStop, PressesWhileTheTakeIsSavedStartNothing) {
    showDualVideo();
    const std::size_t before = libraryItems();
    tapRecord();
    turn(2.0);
    ASSERT_TRUE(recording());
    {
        photostest::HeldLibraryChanges held;
        tapRecord();
        EXPECT_FALSE(recording());
        EXPECT_FALSE(screen->shutterButton->isUserInteractionEnabled()) << "the record button is off after Stop";
        EXPECT_TRUE(locked());
        EXPECT_EQ(screen->shutterButton->image(ui::ControlStates::normal)->name(), "shutterButtonVideo");
        // At once, and at moments until the saves are under way and after.
        for (double wait : {0.0, 0.1, 0.5, 1.0}) {
            SCOPED_TRACE(wait);
            turn(wait);
            tapRecord();
            // The button's own action as well: the press reaches the
            // toggle however the button was left.
            screen->shutterButton->sendActions(ui::ControlEvent::touchUpInside);
            turn(0.1);
            EXPECT_FALSE(recording()) << "a second take started";
            EXPECT_FALSE(screen->shutterButton->isUserInteractionEnabled());
            EXPECT_TRUE(locked());
            EXPECT_EQ(screen->timerView->alpha(), 0);
        }
        // The library takes one change at a time: the first movie's is held,
        // the others wait behind it.
        ASSERT_TRUE(turnUntil([&] { return held.waiting() >= 1; })) << "the take's movies reached the library";
        turn(1.0);
        EXPECT_TRUE(locked()) << "a movie's save is still held";
        EXPECT_FALSE(screen->shutterButton->isUserInteractionEnabled());
    }
    ASSERT_TRUE(turnUntil([&] { return libraryItems() >= before + 4 && !locked(); }));
    turn(2.0);
    EXPECT_EQ(libraryItems(), before + 4) << "one take";
    EXPECT_FALSE(recording());
    EXPECT_TRUE(screen->shutterButton->isUserInteractionEnabled());

    tapRecord();
    turn(0.6);
    EXPECT_TRUE(recording()) << "the next press records";
    tapRecord();
    ASSERT_TRUE(turnUntil([&] { return libraryItems() == before + 8 && !locked(); }));
}

// A double tap on Stop: the second tap comes with the Stop, at the same
// moment, after every queue has run (the take's quick saves in the library
// and the screen freed). It starts no take: one take of four movies.
TEST_F(DualVideoStop, ASecondTapThatComesWithTheStopStartsNoTakeHoweverQuickTheSave) {
    showDualVideo();
    const std::size_t before = libraryItems();
    tapRecord();
    turn(3.0);
    ASSERT_TRUE(recording());
    ui::TouchDriver(*window).tap(*screen->shutterButton);
    testcamera::settleEveryQueue(clock);
    ui::TouchDriver(*window).tap(*screen->shutterButton);
    testcamera::settleEveryQueue(clock);
    EXPECT_FALSE(recording()) << "the second tap started a take";
    ASSERT_TRUE(turnUntil([&] { return libraryItems() >= before + 4 && !locked(); }));
    turn(2.0);
    EXPECT_EQ(libraryItems(), before + 4) << "one take";
    EXPECT_FALSE(recording());
    tapRecord();
    turn(0.6);
    EXPECT_TRUE(recording()) << "a press after the moment records";
    tapRecord();
    ASSERT_TRUE(turnUntil([&] { return libraryItems() == before + 8 && !locked(); }));
}

// The storage fills and the take ends by itself; Stop is pressed while
// its look still shows (before the screen's reset), at once or a little
// later: the press only stops. No new take starts, so no new movie is
// written (it would fail at once and be kept too), and the look ends.
TEST_F(DualVideoStop, StopJustAfterTheTakeEndedByItselfStartsNothing) {
    struct Case {
        const char* name;
        bool mixed;
        double wait;
    } const cases[] = {{"the mixed movie, at once", true, 0},
                       {"the mixed movie, 0.3 s later", true, 0.3},
                       {"one movie per camera, at once", false, 0},
                       {"one movie per camera, 0.3 s later", false, 0.3}};
    auto& settings = S::defaultSettings;
    showDualVideo();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        settings.isMultiMixedCanWrite = c.mixed;
        settings.isMultiCam1CanWrite = !c.mixed;
        settings.isMultiCam2CanWrite = false;
        settings.isMultiCam3CanWrite = false;
        tapRecord();
        turn(2.0);
        ASSERT_TRUE(recording());
        const auto twin = mediatest::movieBesideTwin(c.mixed ? foundation::temporaryFolder() : foundation::documentsFolder());
        ASSERT_FALSE(twin.empty());
        // The storage fills once a fragment is kept, however slowly the writer keeps up.
        ASSERT_TRUE(turnUntil([&] { return media::movieHoldsSamples(mediatest::fragmentedTwinOf(twin)); }));
        {
            mediatest::FullStorage full(twin);
            ASSERT_TRUE(turnUntil([&] { return !recording(); })) << "the failed writer still records";
            ASSERT_EQ(screen->timerView->alpha(), 1) << "the press must fall before the screen's reset";
            turn(c.wait);
            const auto movies = movieNames();
            tapRecord();
            turn(0.1);
            EXPECT_FALSE(recording()) << "Stop started a take";
            turn(1.0);
            EXPECT_FALSE(recording());
            for (const auto& name : movieNames()) EXPECT_TRUE(movies.count(name)) << "a new take wrote " << name;
        }
        ASSERT_TRUE(turnUntil([&] { return !locked(); }));
        EXPECT_EQ(screen->timerView->alpha(), 0);
        EXPECT_EQ(screen->shutterButton->image(ui::ControlStates::normal)->name(), "shutterButtonVideo");
        EXPECT_NE(screen->helperLabel->text().value_or("").find(quorin::localizedText("recordingCutShortKept")),
                  std::string::npos);
        EXPECT_TRUE(screen->shutterButton->isUserInteractionEnabled());
        screen->helperLabel->setText("");
    }
}

}  // namespace

namespace {

// Stop pressed in the same instant as the start: no picture reached any
// movie, so the user is told, the busy spinner ends with the take, nothing
// is left in the library or the folders, and the screen is free again.
TEST_F(DualVideoStop, AStopAtTheStartsInstantSaysNothingWasRecordedAndEndsTheSpinner) {
    showDualVideo();
    const std::size_t before = libraryItems();
    const auto namesBefore = movieNames();
    ui::TouchDriver finger(*window);
    finger.tap(*screen->shutterButton);
    finger.tap(*screen->shutterButton);
    ASSERT_TRUE(turnUntil([&] { return !recording() && !locked(); })) << "the screen stays locked";
    turn(1.0);
    const std::string said = screen->helperLabel->text().value_or("");
    EXPECT_NE(said.find("Nothing was recorded: the take ended before its first picture."), std::string::npos)
        << "nothing said: " << said;
    EXPECT_EQ(said.find("photo library"), std::string::npos) << "a take of nothing is told as a failed save: " << said;
    EXPECT_EQ(screen->progressLoaderView->alpha(), 0) << "the spinner stays on the preview";
    EXPECT_FALSE(screen->isRecordLookShown());
    EXPECT_EQ(libraryItems(), before);
    EXPECT_EQ(movieNames(), namesBefore) << "an empty movie was left";
}

// A phone whose cameras cannot all be set up for dual video (the ultra-wide
// one is missing): the press records nothing, so no clock runs over the
// windows and the user is told why.
TEST_F(DualVideoStop, AStartOverCamerasThatCouldNotBeSetUpIsRefusedWithAWord) {
    quorin::LocalizationTool().loadLanguageTable("en");
    auto phone = foundation::deviceProfile();
    phone.hasUltraWideCamera = false;
    foundation::setDeviceProfile(phone);
    capture::resetDevices();
    capturetest::useSmallFormats();
    showDualVideo();
    ASSERT_NE(dual().setupResult(), quorin::QuorinMultiCameraFeedManager::SessionSetupResult::success)
        << "this phone sets dual video up";
    const std::size_t before = libraryItems();
    tapRecord();
    turn(1.0);
    EXPECT_FALSE(screen->isRecordLookShown()) << "the clock runs over nothing recorded";
    EXPECT_FALSE(screen->recording().isRecordTimerTicking());
    EXPECT_FALSE(recording());
    EXPECT_NE(screen->helperLabel->text().value_or("").find(
                  "Dual Video cannot record: its cameras could not be set up on this phone."),
              std::string::npos)
        << screen->helperLabel->text().value_or("");
    EXPECT_FALSE(locked());
    EXPECT_EQ(libraryItems(), before);
}

}  // namespace

namespace {

// The cameras' movies cannot be made at the start (a file stands where
// their folder goes): the error is told and the take is over at once, with
// no clock running until Stop; once the folder can be made again, the next
// press records.
TEST_F(DualVideoStop, AWriterThatCannotBeMadeAtTheStartEndsTheTakeAtOnce) {
    auto& settings = S::defaultSettings;
    showDualVideo();
    settings.isMultiMixedCanWrite = false;
    settings.isMultiCam1CanWrite = true;
    settings.isMultiCam2CanWrite = true;
    settings.isMultiCam3CanWrite = false;
    const fs::path documents = foundation::documentsFolder();
    fs::remove_all(documents);
    std::ofstream(documents) << "not a folder";
    tapRecord();
    turn(1.0);
    EXPECT_FALSE(recording()) << "the take goes on without a movie";
    EXPECT_FALSE(screen->recording().isRecordTimerTicking()) << "the clock runs on";
    EXPECT_FALSE(screen->isRecordLookShown());
    EXPECT_EQ(screen->timerView->alpha(), 0);
    EXPECT_NE(screen->helperLabel->text().value_or("").find(quorin::localizedText("couldntsavethemovietoyourphotolibrary")),
              std::string::npos)
        << screen->helperLabel->text().value_or("");
    EXPECT_FALSE(locked());

    fs::remove(documents);
    const std::size_t before = libraryItems();
    tapRecord();
    turn(2.0);
    EXPECT_TRUE(recording());
    tapRecord();
    EXPECT_TRUE(turnUntil([&] { return libraryItems() == before + 2 && !locked(); })) << "the next take was not saved";
}

// Access to the camera or the microphone denied: the press records nothing
// and says which access was denied, not that the phone cannot set its
// cameras up.
TEST_F(DualVideoStop, AStartRefusedForDeniedAccessSaysWhichAccessWasDenied) {
    quorin::LocalizationTool().loadLanguageTable("en");
    struct Case {
        capture::MediaType denied;
        const char* told;
    } const cases[] = {
        {capture::MediaType::video,
         "Dual Video cannot record: access to the camera was denied. You can allow it in the system settings."},
        {capture::MediaType::audio,
         "Dual Video cannot record: access to the microphone was denied. You can allow it in the system settings."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.told);
        const auto was = capture::authorizationStatus(c.denied);
        capture::setAuthorizationStatus(c.denied, capture::AuthorizationStatus::denied);
        showDualVideo();
        ASSERT_NE(dual().setupResult(), quorin::QuorinMultiCameraFeedManager::SessionSetupResult::success);
        tapRecord();
        turn(1.0);
        EXPECT_FALSE(recording());
        EXPECT_FALSE(screen->isRecordLookShown());
        const std::string said = screen->helperLabel->text().value_or("");
        EXPECT_NE(said.find(c.told), std::string::npos) << said;
        EXPECT_EQ(said.find("could not be set up"), std::string::npos) << said;
        capture::setAuthorizationStatus(c.denied, was);
        dual().stopMultiCamSession();
        turn();
        screen->multiCameraFeedManager.reset();
        clock.advance(1);
        window.reset();
        screen.reset();
    }
}

// The watch's shutter in dual video does what the phone's shutter does
// there: it starts the take and stops it, and the take is saved; a press
// while it is being saved starts nothing.
TEST_F(DualVideoStop, TheWatchsShutterRecordsAndStopsATakeAsThePhonesDoes) {
    watch::Session::defaultSession().resetForTesting();
    showDualVideo();
    const std::size_t before = libraryItems();
    auto watchShutter = [this] {
        watch::TestPeer::shared().sendMessage({{"shutterAction", 1}}, [](const watch::Message&) {});
        turn();
    };
    watchShutter();
    EXPECT_TRUE(recording()) << "the watch's shutter started no take";
    EXPECT_TRUE(screen->isRecordLookShown());
    turn(2.0);
    {
        photostest::HeldLibraryChanges held;
        watchShutter();
        EXPECT_FALSE(recording()) << "the watch's shutter did not stop the take";
        ASSERT_TRUE(turnUntil([&] { return held.waiting() >= 1; }));
        watchShutter();
        EXPECT_FALSE(recording()) << "a take started while the last one is saved";
    }
    ASSERT_TRUE(turnUntil([&] { return libraryItems() > before && !locked(); })) << "the take reached the library";
    EXPECT_EQ(screen->helperLabel->text().value_or("").find("could not be taken"), std::string::npos)
        << screen->helperLabel->text().value_or("");
    watch::Session::defaultSession().resetForTesting();
}

}  // namespace

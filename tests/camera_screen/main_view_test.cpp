// The camera screen: its renderers at creation, its nib's outlets, the
// volume-button shutter, What's New and the set-up tables, driven on the
// manual clock with the simulated phone.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <typeinfo>

#include "app/core/default_settings.h"
#include "app/core/main_settings.h"
#include "camera_screen/depth_effects_controller.h"
#include "camera_screen/main_view.h"
#include "camera_screen/theme_images.h"
#include "tests/camera_screen/camera_screen_fixture.h"
#include "app/core/program_services.h"
#include "filters/core/chroma_key_blend_filter.h"
#include "filters/film_effects/effect_filters.h"
#include "filters/film_effects/film_stocks.h"
#include "platform/capture/device_discovery.h"
#include "platform/dispatch/clock.h"
#include "platform/foundation/device_profile.h"
#include "platform/foundation/user_defaults.h"
#include "platform/media/audio_session.h"
#include "platform/photos/photo_library.h"
#include "platform/ui/animation.h"
#include "platform/ui/application.h"
#include "platform/ui/device.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/visual_effect_view.h"
#include "platform/ui/window.h"
#include "screens/help_pages.h"
#include "tests/support/temp_folder.h"

namespace {

using testcamera::CameraScreen;
using testcamera::ShownScreen;
namespace S = quorin::MainSettings;
using quorin::MainView;

// The screen is only constructed here, with no view loaded and no window, so these are the values
// a bare constructor leaves behind.
TEST_F(CameraScreen, CreationBuildsEveryRendererOnceAndPreparesNone) {
    MainView screen;
    ASSERT_EQ(screen.filterRenderersVideo.size(), 111u);
    ASSERT_EQ(screen.filterRenderersPhoto.size(), 111u);
    // The depth lists differ in length, 16 for video against 15 for photos, so their slots do not
    // pair up one to one. The slot-by-slot type comparison further down therefore covers just the
    // two main lists.
    EXPECT_EQ(screen.depthEffects().filterRenderersDepthVideo().size(), 16u);
    EXPECT_EQ(screen.depthEffects().filterRenderersDepthPhoto().size(), 15u);
    // The casts check a few fixed slots, because other code finds a renderer by its index and an
    // insertion in the middle would shift those after it. Slot 0 is the first and slot 110 the
    // last of the 111.
    EXPECT_NE(dynamic_cast<quorin::KodakPortra400*>(screen.filterRenderersVideo[0].get()), nullptr);
    auto* chroma = dynamic_cast<quorin::ChromaKeyBlendFilter*>(screen.filterRenderersVideo[110].get());
    ASSERT_NE(chroma, nullptr);
    // The exposure peak renderer is an object of its own and must not share the instance in slot
    // 110.
    EXPECT_NE(chroma, screen.exposurePeak.get());
    // Slots 38 and 93 hold the same class, so the cast alone cannot tell them apart. Comparing the
    // pointers shows that each has its own instance.
    auto* toon40 = dynamic_cast<quorin::ToonFilter*>(screen.filterRenderersVideo[38].get());
    auto* toon95 = dynamic_cast<quorin::ToonFilter*>(screen.filterRenderersVideo[93].get());
    ASSERT_TRUE(toon40 && toon95);
    EXPECT_NE(toon40, toon95);

    // One set serves the four lists, so a renderer shared between video and photo fails just as
    // one repeated within a list does.
    std::set<const quorin::FilterRenderer*> seen;
    const quorin::DepthEffectsController::Renderers* all[] = {
        &screen.filterRenderersVideo, &screen.filterRenderersPhoto,
        &screen.depthEffects().filterRenderersDepthVideo(), &screen.depthEffects().filterRenderersDepthPhoto()};
    for (const auto* list : all) {
        for (const auto& renderer : *list) {
            // A null slot ends the test here, since the next line dereferences the pointer.
            ASSERT_TRUE(renderer);
            EXPECT_FALSE(renderer->isPrepared());
            // The insertion reports false when the address is already in the set, which means two
            // slots point to one renderer.
            EXPECT_TRUE(seen.insert(renderer.get()).second) << "one instance per slot";
        }
    }
    // Dereferencing inside typeid gives the dynamic class, so the same index must stand for the
    // same effect in the live picture and in the photo. The objects themselves differ, as the set
    // has just shown.
    for (std::size_t i = 0; i < 111; ++i)
        EXPECT_EQ(typeid(*screen.filterRenderersVideo[i]), typeid(*screen.filterRenderersPhoto[i])) << i;
    // The volume countdown begins at 4 with isFirstOpen set, the state in which the first presses
    // are swallowed.
    EXPECT_EQ(screen.volumeButtonShootCount, 4);
    EXPECT_TRUE(screen.isFirstOpen);
    EXPECT_FALSE(screen.isVolumeShutterActive);
    // Construction makes no camera manager. It comes into being on the first call of
    // cameraFeedManager, as the next test does it.
    EXPECT_FALSE(screen.hasCameraFeedManager());
}

TEST_F(CameraScreen, TheNibBindsEveryOutletAndTheManagerIsMadeOnce) {
    auto screen = std::make_shared<MainView>();
    auto& manager = screen->cameraFeedManager();  // outside any window: loads the view
    EXPECT_EQ(manager.setupResult(), quorin::QuorinCameraFeedManager::SessionSetupResult::success)
        << "the manager the view's loading set up is the one kept";
    // The text after the check is evaluated only on failure, so front() is not called on an empty
    // list when every outlet is bound.
    EXPECT_TRUE(screen->unboundOutlets().empty()) << screen->unboundOutlets().front();
    EXPECT_EQ(MainView::outletNames().size(), 221u);
    // The addresses are compared, so a second call that built another manager would fail even if
    // that manager were set up equally well.
    EXPECT_EQ(&screen->cameraFeedManager(), &manager);
    EXPECT_FALSE(screen->setOutlet("shutterButton", screen->statusInfoLabel.get())) << "a label is no button";
    // An unknown name is refused by the name alone: the null value passed with it has no type that
    // could be wrong.
    EXPECT_FALSE(screen->setOutlet("noSuchOutlet", nullptr));
}

// A shown screen on the quick 12-megapixel phone, its session running with
// frames on demand, and the volume buttons pressed as a user presses them.
class VolumeShutter : public CameraScreen {
protected:
    std::shared_ptr<MainView> showRunning(int tag) {
        // The order matters: the profile is chosen first, the devices are reset to match it, and
        // the mode is stored before the screen appears, because the screen starts in the mode it
        // finds stored.
        foundation::setDeviceProfile("dual");
        capture::resetDevices();
        S::defaultSettings.quorinModeTag = tag;
        auto screen = show();
        // With manual delivery no frames arrive while the clock is moved, so advancing it by
        // seconds does not also process a stream of pictures.
        screen->cameraFeedManager().session().setFrameDelivery(capture::Session::FrameDelivery::manual);
        settle(*screen, 1.0);  // the stored mode's switch runs to its end
        return screen;
    }
    void settle(MainView&, double seconds = 0) {
        // The queues are emptied on both sides of the clock step. The first pass lets waiting work
        // set its timers, and the second runs whatever those timers put on the queues.
        testcamera::settleEveryQueue(clock);
        clock.advance(seconds);
        testcamera::settleEveryQueue(clock);
    }
    // One step of the volume, down or up, whichever changes it.
    static void pressVolume() {
        auto& session = media::AudioSession::shared();
        // At an end of the range a press would change nothing and the screen would hear of
        // nothing. Turning at the middle avoids this: at 0.4 the argument is true, at 0.5 or more
        // it is false.
        session.pressVolumeButton(session.outputVolume() < 0.5f);
    }
    // The photos in the library once every capture asked for has finished.
    std::size_t stored(MainView& screen) {
        auto& manager = screen.cameraFeedManager();
        // An empty block run synchronously returns once the work queued before it is done, so a
        // capture requested by the last press has begun before the clock moves.
        manager.sessionQueue().sync([] {});
        clock.advance(3.0);
        manager.waitForPhotoCaptures();
        // The count is taken last, after the finished captures have had time to hand their
        // pictures to the library.
        settle(screen, 0.5);
        return manager.photoLibrary()->fetchAssets().count();
    }
    // The test framework builds a new fixture for each test, so this member too is made anew every
    // time.
    testsupport::FreshDataFolder data;
};

TEST_F(VolumeShutter, VolumeChangesShootFromTheFifthInPhotoModesOnly) {
    struct Case {
        int tag;
        bool switchOn;
        bool counts;  // the presses count down towards the fifth
        bool shoots;  // the fifth takes a photo (panorama and depth photo: held until a shutter photo)
    };
    // Mode 0 appears twice, with the switch on and off, to show that the switch alone decides
    // there. Modes 2 and 3 count the presses but add no photo, and the remaining rows ignore the
    // presses altogether.
    const Case cases[] = {{0, true, true, true},    {2, true, true, false},  {3, true, true, false},
                          {1, true, false, false},  {4, true, false, false}, {5, true, false, false},
                          {12, true, false, false}, {0, false, false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.tag) + (c.switchOn ? " on" : " off"));
        // The defaults are restored before the row's own switch is set, so nothing a previous row
        // changed carries over. Both must precede showRunning, which shows the screen.
        S::defaultSettings = quorin::makeDefaultSettings();
        S::defaultSettings.isVolumeButtonShutterOn = c.switchOn;
        auto screen = showRunning(c.tag);
        // Counts are compared with this starting value, so photos already in the library do not
        // matter.
        const std::size_t before = stored(*screen);
        for (int i = 0; i < 4; ++i) pressVolume();
        // Four counted presses use up the countdown and clear isFirstOpen. Where presses are not
        // counted, the flag stays as it was at creation.
        EXPECT_EQ(screen->isFirstOpen, !c.counts);
        EXPECT_EQ(stored(*screen), before) << "the first four take none";
        pressVolume();
        EXPECT_EQ(stored(*screen), before + (c.shoots ? 1 : 0));
        // The condition groups as (counts and not shoots). Modes 2 and 3 are therefore left at 3,
        // mode 0 reads 4 after its photo, and the uncounted rows still have their initial 4.
        EXPECT_EQ(screen->volumeButtonShootCount, c.counts && !c.shoots ? 3 : 4);
        // The flag is checked just for the counted rows; what it holds in the others is left open.
        if (c.counts) {
            EXPECT_EQ(screen->isVolumeShutterActive, !c.shoots) << "freed by the photo, held by the switch";
        }
        if (c.shoots) {
            // The countdown is not repeated after a photo: the sixth press shoots at once, which
            // makes two photos for six presses.
            pressVolume();
            EXPECT_EQ(stored(*screen), before + 2) << "after the photo the next press takes one";
        }
        // The window and the navigation hold the screen too, so they are released along with the
        // test's own pointer. Draining the clock then runs off what is still waiting, before the
        // next row shows its screen.
        window.reset();
        nav.reset();
        screen.reset();
        clock.drain();
    }
}

// Presses while the library shows take no photo and leave nothing set; back
// on the camera, four presses are swallowed and the fifth takes a photo.
TEST_F(VolumeShutter, PressesWhileTheLibraryShowsNeitherShootNorHoldTheVolumeShutter) {
    // The switch is set before the screen is shown, as in the table test above.
    S::defaultSettings.isVolumeButtonShutterOn = true;
    auto screen = showRunning(0);
    const std::size_t before = stored(*screen);
    // These presses use up the countdown, so one more would take a photo. Without them the presses
    // made behind the library could be swallowed by the countdown, and the test would prove
    // nothing.
    for (int i = 0; i < 4; ++i) pressVolume();
    ASSERT_FALSE(screen->isFirstOpen);

    screen->galleryButtonAction(nullptr);
    settle(*screen, ui::ViewController::transitionDuration);
    // The test is meaningful only if another screen really covers the camera by now.
    ASSERT_NE(nav->topViewController(), screen.get());
    for (int i = 0; i < 5; ++i) pressVolume();
    EXPECT_FALSE(screen->isVolumeShutterActive);
    // Five hidden presses would have been enough to run through a whole countdown, yet the counter
    // still has its starting value.
    EXPECT_EQ(screen->volumeButtonShootCount, 4) << "nothing counted while hidden";
    EXPECT_EQ(stored(*screen), before);

    nav->popToRootViewController(false);
    settle(*screen, ui::ViewController::transitionDuration);
    ASSERT_EQ(nav->topViewController(), screen.get());
    // The countdown was already used up before the library opened, so these four would have taken
    // photos if opening it had not started the count afresh.
    for (int i = 0; i < 4; ++i) pressVolume();
    EXPECT_EQ(stored(*screen), before) << "opening the library swallows the next four";
    pressVolume();
    // The comparison still uses the count from the very beginning. Exactly one more photo
    // therefore also shows that none was stored late from the earlier presses.
    EXPECT_EQ(stored(*screen), before + 1);
    EXPECT_FALSE(screen->isVolumeShutterActive);
}

// The volume observation and the repeating timer follow the screen's visibility: on when it
// appears, off when it is covered, on again when it returns.
TEST_F(CameraScreen, AShownScreenObservesTheVolumeOnceAcrossReturns) {
    auto screen = show();
    EXPECT_TRUE(screen->isObservingOutputVolume());
    EXPECT_TRUE(screen->timerLoop && screen->timerLoop->isValid());
    // This second pointer keeps the timer object reachable after the screen has let go of it, so
    // its validity can still be asked.
    auto first = screen->timerLoop;
    nav->pushViewController(std::make_shared<ui::ViewController>("Other"), false);
    // The push is not animated, and a short step of the clock is enough for the screen to learn
    // that it is hidden.
    clock.advance(0.1);
    EXPECT_FALSE(screen->timerLoop);
    // Dropping the pointer is not enough. The timer must also be invalidated, or it could go on
    // firing for a hidden screen.
    EXPECT_FALSE(first->isValid());
    EXPECT_FALSE(screen->isObservingOutputVolume()) << "the volume is not the camera's while hidden";
    nav->popViewController(false);
    clock.advance(0.1);
    ASSERT_TRUE(screen->timerLoop);
    EXPECT_TRUE(screen->timerLoop->isValid());
    EXPECT_TRUE(screen->isObservingOutputVolume());
    // A released screen goes, its manager with it: nothing holds it back.
    ui::Weak<MainView> weak(screen.get());
    // The three strong references go first, and the clock is drained so that waiting work lets go
    // of anything it captured. If a timer, an observer or the manager still owned the screen, the
    // weak pointer would stay set.
    window.reset();
    nav.reset();
    screen.reset();
    clock.drain();
    EXPECT_FALSE(weak);
}

// Here handleVolumeChange is called directly, without the audio session, so the rule of the fifth
// change is tested apart from the observation of the volume.
TEST_F(CameraScreen, TheFifthVolumeChangePutsAPhotoInTheLibrary) {
    foundation::setDeviceProfile("dual");  // 12-megapixel stills: a quick capture
    capture::resetDevices();
    S::defaultSettings.isVolumeButtonShutterOn = true;
    auto screen = show();
    // Frames only when asked: the photo does not wait on them.
    screen->cameraFeedManager().session().setFrameDelivery(capture::Session::FrameDelivery::manual);
    // The flag is cleared by hand because this test does not run the clock to the end of the mode
    // switch, as showRunning does.
    screen->isVolumeShutterActive = false;  // the stored mode's switch is over
    auto library = screen->cameraFeedManager().photoLibrary();
    ASSERT_TRUE(library);
    // The steps follow the path of a capture: its start on the session queue, its timed part on
    // the clock, its completion, and then whatever completion put back on the queue or the clock.
    // Counting earlier could miss a photo that is still on its way.
    auto stored = [&] {
        screen->cameraFeedManager().sessionQueue().sync([] {});
        clock.advance(3.0);
        screen->cameraFeedManager().waitForPhotoCaptures();
        screen->cameraFeedManager().sessionQueue().sync([] {});
        clock.drain();
        return library->fetchAssets().count();
    };
    std::size_t before = library->fetchAssets().count();
    for (int i = 0; i < 4; ++i) screen->handleVolumeChange();
    // This is read without waiting, so it concerns captures that were requested, not photos that
    // were stored.
    EXPECT_EQ(screen->cameraFeedManager().photoCapturesInProgress(), 0);
    screen->handleVolumeChange();
    EXPECT_EQ(stored(), before + 1);
    // This check must follow the call of stored(), which waits for the capture to finish. Before
    // that the flag may rightly still be set.
    EXPECT_FALSE(screen->isVolumeShutterActive) << "the finished photo clears it";
}

TEST_F(CameraScreen, WhatsNewShowsOncePerVersionAndEachTimeWithoutOne) {
    auto screen = show();
    screen->cameraFeedManager().stopSession();  // no frames while the clock runs
    // Waiting on the session queue lets the stop take effect before the clock is moved.
    screen->cameraFeedManager().sessionQueue().sync([] {});
    auto& defaults = foundation::UserDefaults::standard();
    // Whether What's New came up, closing it again.
    auto shows = [&](const std::optional<std::string>& version) {
        // Each call runs a full round: present, wait out the transition, look, close, and wait
        // again.
        screen->showWhatsNew(version);
        clock.advance(ui::ViewController::transitionDuration);
        // Presented over the root of the navigation.
        auto* popUp = dynamic_cast<quorin::PopUPView*>(nav->presentedViewController());
        bool shown = popUp != nullptr;
        // The pop-up is closed before the next round, because one left open would be found there
        // and counted as newly shown.
        if (shown) popUp->closeButtonAction();
        clock.advance(ui::ViewController::transitionDuration);
        return shown;
    };
    // The result is ignored, since it depends on what was stored before. The call just brings the
    // stored version to a known value that differs from those below.
    shows(std::string("first"));
    EXPECT_TRUE(shows(std::string("42")));
    EXPECT_EQ(defaults.string("lastWhatsNewAppVersion"), std::optional<std::string>("42"));
    // The version is equal to the stored one, so nothing comes up; the next call differs from it
    // and shows the page again.
    EXPECT_FALSE(shows(std::string("42")));
    EXPECT_TRUE(shows(std::string("43")));
    EXPECT_TRUE(shows(std::nullopt));
    // Without a version the stored one is removed instead of kept, so the following call has
    // nothing to match and shows the page once more.
    EXPECT_FALSE(defaults.string("lastWhatsNewAppVersion"));
    EXPECT_TRUE(shows(std::nullopt));
}

// Each tier starts just above its threshold; at a threshold the tier below
// holds, and at or below the first nothing is written.
TEST_F(CameraScreen, SetUpFollowsMemoryHeightAndStoredIds) {
    struct Case {
        std::uint64_t memory;
        bool automatic;
        std::int64_t quality, compression;
        double imageQuality, imageCompression;
    };
    // Edges come in pairs one byte apart: 2'008'037'631 still gives quality 85, and one byte more
    // gives 50. The rows between them lie well inside a tier. The last row has the memory of the
    // top tier with the automatic choice off, and it keeps the default values.
    const Case cases[] = {
        {3ull << 29, true, 85, 85, 1.0, 0.75},         {2'008'037'631, true, 85, 85, 1.0, 0.75},
        {2'008'037'632, true, 50, 80, 1.5, 0.8},       {7ull << 29, true, 50, 80, 1.5, 0.8},
        {4'008'836'223, true, 50, 80, 1.5, 0.8},       {4'008'836'224, true, 80, 70, 1.2, 0.7},
        {9ull << 29, true, 80, 70, 1.2, 0.7},          {5'097'977'855, true, 80, 70, 1.2, 0.7},
        {5'097'977'856, true, 100, 70, 1.0, 0.7},      {6ull << 30, true, 100, 70, 1.0, 0.7},
        {6ull << 30, false, 85, 85, 1.0, 0.75},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.memory) + (c.automatic ? "" : " stored quality"));
        // A copy of the current profile is changed in its memory size alone and then put in place,
        // so the screen height stays the same from row to row.
        auto profile = foundation::deviceProfile();
        profile.physicalMemory = c.memory;
        foundation::setDeviceProfile(profile);
        // Without this reset the last row would still find the 100 and 70 written by the row
        // before it, because with the automatic choice off nothing is written over them.
        S::defaultSettings = quorin::makeDefaultSettings();
        S::defaultSettings.autoCalculateHDRImageQuality = c.automatic;
        MainView screen;
        // The view is loaded before the set-up runs, although the screen is in no window.
        screen.loadViewIfNeeded();
        screen.configureForDevice();
        EXPECT_EQ(S::defaultSettings.hdrQualityValue.get(), c.quality);
        EXPECT_EQ(S::defaultSettings.hdrCompressionValue.get(), c.compression);
        EXPECT_DOUBLE_EQ(S::defaultSettings.hdrImageQuality.get(), c.imageQuality);
        EXPECT_DOUBLE_EQ(S::defaultSettings.hdrImageCompression.get(), c.imageCompression);
    }
}

}  // namespace

namespace {

TEST_F(ShownScreen, ScreenHeightsPlaceThePreviewAndTheClosedMenus) {
    struct Case {
        double width, height;
        double top, bottom, menus;
        bool large;
    };
    const Case cases[] = {
        {430, 932, 50, 145, -350, true},  {390, 844, 40, 135, -350, false}, {375, 667, 10, 95, -350, false},
        {820, 1180, 10, 120, -850, false}, {400, 900, 35, 145, -850, false},  // unlisted: unchanged
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.height);
        auto profile = foundation::deviceProfile();
        profile.screenWidth = c.width;
        profile.screenHeight = c.height;
        foundation::setDeviceProfile(profile);
        // The large-layout flag outlives a screen. The first row sets it, so without the reset the
        // second row could find it still true.
        S::runTimeValues.reset();
        auto screen = showStill();
        EXPECT_EQ(screen->previewContainerTop, c.top);
        EXPECT_EQ(screen->previewContainerBottom, c.bottom);
        EXPECT_EQ(screen->modeAndSettingsMenuBottom, c.menus);
        // This constraint rests at -850 in every row, even where the value kept in
        // modeAndSettingsMenuBottom is -350.
        EXPECT_EQ(screen->modesMenuBottom->constant(), -850);
        EXPECT_EQ(screen->previewViewContainerTop->constant(), c.top);
        // The constraint's constant is just a number until layout has run; the frame shows that
        // the preview really moved there.
        EXPECT_EQ(screen->previewContainer->frame().minY(), c.top);
        EXPECT_EQ(S::runTimeValues.isLargeScreenLayout.get(), c.large);
        // A missing title becomes an empty string and fails the comparison, where reading it
        // directly would be an error of its own.
        EXPECT_EQ(screen->exposurePanel->Button25->title(ui::ControlStates::normal).value_or(""), c.large ? "3x" : "2x");
        // Down the screen y grows, so a top edge beyond the screen's height means that no part of
        // the closed menu is visible.
        EXPECT_GT(screen->modesMenuView->frame().minY(), c.height) << "the menu waits below the screen";
    }
}

TEST_F(ShownScreen, TheCameraInventoryShowsTheModesThePhoneCanRun) {
    struct Case {
        const char* profile;
        bool dual, depth, triple;
    };
    const Case cases[] = {{"pro", true, true, true}, {"dual", true, true, false}, {"single", false, false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.profile);
        // The profile is set before the devices are reset, and both before the screen is shown, so
        // that the cameras found are those of this row's phone.
        foundation::setDeviceProfile(c.profile);
        capture::resetDevices();
        // The inventory flags live in the settings, so a flag set for the previous phone must not
        // remain.
        S::defaultSettings = quorin::makeDefaultSettings();
        // Discovery works on a temporary screen that is not shown and whose view has not been
        // asked for.
        auto types = MainView().discoverDeviceTypes();
        auto screen = showStill();
        EXPECT_EQ(S::defaultSettings.builtInTripleCamera.get(), c.triple);
        EXPECT_EQ(S::defaultSettings.builtInWideAngleCamera.get(), true);
        // The ultra-wide or the front TrueDepth camera shows the dual and depth modes.
        EXPECT_EQ(!screen->dualVideoCont->isHidden(), c.dual);
        EXPECT_EQ(!screen->photoDepthCont->isHidden(), c.depth);
        EXPECT_FALSE(types.empty());
        window.reset();
    }
}

TEST_F(ShownScreen, StoredIdsOutsideTheTablesTakeTheFallbackRow) {
    // The second argument chooses the image set: true gives the plain name, false the one with
    // iPad in it. An id outside the table, such as -7, takes the same black leather as id 1.
    EXPECT_EQ(quorin::themeImageName(2, true), "brownLeather");
    EXPECT_EQ(quorin::themeImageName(11, false), "leatheriPadGraffiti6");
    EXPECT_EQ(quorin::themeImageName(1, true), "blackLeather");
    EXPECT_EQ(quorin::themeImageName(-7, false), "blackLeatheriPad");
    EXPECT_EQ(quorin::aspectRatioFor(6).title, "16:9");
    EXPECT_EQ(quorin::aspectRatioFor(99).title, "4:3");
    EXPECT_TRUE(quorin::aspectRatioFor(99).gridImage.empty());

    // The ids are stored before the screen is shown, because it draws its buttons and theme from
    // them as it is set up.
    S::defaultSettings.currentAspectratioId = 3;
    S::defaultSettings.selectedThemeId = 42;
    S::defaultSettings.selectedFlashModeId = 9;
    auto screen = showStill();
    EXPECT_EQ(screen->ratioMainButton->title(ui::ControlStates::normal), std::optional<std::string>("4:3"));
    EXPECT_FALSE(screen->ratioGrid->image()) << "4:3 has no grid";
    EXPECT_TRUE(screen->leatherImageView->image());
    // The arguments are total and free space, and the text gives used over total: 119 - 22 = 97.
    // The 64-bit type is needed, as 119 shifted by 30 does not fit in 32 bits.
    EXPECT_EQ(quorin::diskSpaceText(std::int64_t{119} << 30, std::int64_t{22} << 30), "97/119GB");
    EXPECT_EQ(quorin::diskSpaceText(0, 0), "0/0GB");
    // A negative total is treated like none at all; plain subtraction would give -12 used.
    EXPECT_EQ(quorin::diskSpaceText(-5, 7), "0/0GB");
}

TEST_F(ShownScreen, LockingLeavesTheModesOwnControlsUsable) {
    auto screen = showStill();
    struct Case {
        int tag;
        std::vector<std::string> usable;
    };
    // Each row lists the controls that stay usable under the lock. An empty list, as for modes 4
    // and 11, means that even the shutter is taken away.
    const Case cases[] = {{0, {"shutterButton"}},
                          {1, {"multiPurposeButton", "shutterButton"}},
                          {9, {"exposurePanel", "shutterButton"}},
                          {7, {"exposurePanel", "shutterButton", "nsRulerButton2", "nsRulerButton1"}},
                          {12, {"shutterButton"}},
                          {4, {}},
                          {11, {}}};
    // The map holds plain pointers that the screen keeps alive, so it must not be used after the
    // screen is gone.
    std::map<std::string, ui::View*> controls = {
        {"nsRulerButton2", screen->nsRulerButton2.get()},       {"nsRulerButton1", screen->nsRulerButton1.get()},
        {"multiPurposeButton", screen->multiPurposeButton.get()}, {"filmSlotView", screen->filmSlotView.get()},
        {"filmList", screen->filmList.get()},                   {"fronCamerButton", screen->fronCamerButton.get()},
        {"modeSlectionButton", screen->modeSlectionButton.get()}, {"menuButton", screen->menuButton.get()},
        {"galleryButtonView", screen->galleryButtonView.get()}, {"exposurePanel", screen->exposurePanel.get()},
        {"shutterButton", screen->shutterButton.get()}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tag);
        // Changing the stored tag is enough, without a real mode switch, because the lock looks up
        // the mode when it is called.
        S::defaultSettings.quorinModeTag = c.tag;
        screen->setControlsLocked(true);
        // The lock also keeps the phone from going to sleep, and unlocking gives that back.
        EXPECT_TRUE(ui::Application::shared().isIdleTimerDisabled());
        for (const auto& [name, view] : controls) {
            // Both directions are checked: a listed control must stay usable, and an unlisted one
            // must not.
            bool usable = std::find(c.usable.begin(), c.usable.end(), name) != c.usable.end();
            EXPECT_EQ(view->isUserInteractionEnabled(), usable) << name;
        }
        screen->setControlsLocked(false);
        EXPECT_FALSE(ui::Application::shared().isIdleTimerDisabled());
        for (const auto& [name, view] : controls) EXPECT_TRUE(view->isUserInteractionEnabled()) << name;
    }
}

TEST_F(ShownScreen, TheBlurFadesInQuicklyAndOutSlowlyOrIsPlainBlack) {
    auto screen = showStill();
    EXPECT_EQ(screen->blurView->alpha(), 0);
    // The count is asserted first, because front() on an empty list would be undefined.
    ASSERT_EQ(screen->blurView->subviews().size(), 1u);
    EXPECT_NE(dynamic_cast<ui::VisualEffectView*>(screen->blurView->subviews().front().get()), nullptr);
    // The log is shared, so it is emptied here; entries 0 and 1 are then the fade in and the fade
    // out.
    ui::clearAnimationLog();
    screen->setBlurVisible(true);
    EXPECT_EQ(screen->blurView->alpha(), 0) << "from the main queue, later";
    clock.drain();
    EXPECT_EQ(screen->blurView->alpha(), 1);
    screen->setBlurVisible(false);
    clock.drain();
    EXPECT_EQ(screen->blurView->alpha(), 0);
    // The size is asserted before the entries are read by index.
    ASSERT_GE(ui::animationLog().size(), 2u);
    EXPECT_DOUBLE_EQ(ui::animationLog()[0].duration, 0.2);
    EXPECT_DOUBLE_EQ(ui::animationLog()[1].duration, 0.8);

    auto profile = foundation::deviceProfile();
    profile.reduceTransparency = true;
    foundation::setDeviceProfile(profile);
    // The appearance is repeated by hand so that the screen reads the changed accessibility
    // setting and replaces its blur.
    screen->viewDidAppear(false);
    EXPECT_TRUE(screen->blurView->subviews().empty());
    EXPECT_EQ(screen->blurView->backgroundColor(), std::optional<ui::Color>(ui::Color::black()));
}

TEST_F(ShownScreen, ADualVideoModeStartsNoSingleCameraSessionAndDeniedAccessStillDraws) {
    S::defaultSettings.quorinModeTag = 7;
    auto screen = show();
    EXPECT_FALSE(screen->cameraFeedManager().session().isRunning());
    window.reset();
    nav.reset();

    S::defaultSettings.quorinModeTag = 0;
    // Access is denied before the screen is shown, since the session is set up on the way there.
    capture::setAuthorizationStatus(capture::MediaType::video, capture::AuthorizationStatus::denied);
    auto denied = show();
    EXPECT_NE(denied->cameraFeedManager().setupResult(), quorin::QuorinCameraFeedManager::SessionSetupResult::success);
    EXPECT_TRUE(denied->unboundOutlets().empty());
    EXPECT_FALSE(denied->previewContainer->isHidden()) << "the screen is drawn without a picture";
    // The authorization is shared by the whole process, so it is given back for the tests that
    // follow.
    capture::setAuthorizationStatus(capture::MediaType::video, capture::AuthorizationStatus::authorized);
}

}  // namespace

namespace {

// The program's own delegate, as far as screens see it.
class FakeProgram : public ui::ApplicationDelegate, public quorin::ProgramServices {
public:
    void setOrientationLock(unsigned mask) override { lock = mask; }
    ui::SocialLoginClient& socialLoginClient() override { return login; }
    // The mask starts empty, so the later comparison with portrait can succeed only if the screen
    // has asked for the lock.
    unsigned lock = 0;
    ui::SocialLoginClient login;
};

TEST_F(ShownScreen, TheTrackingAnswerSetsTheSocialLoginSwitchesAndTheLockIsPortrait) {
    struct Case {
        foundation::TrackingAnswer answer;
        std::optional<bool> switches;
    };
    // An unanswered question leaves both switches unset, which differs from false: nothing has
    // been decided for the user.
    const Case cases[] = {{foundation::TrackingAnswer::authorized, true},
                          {foundation::TrackingAnswer::denied, false},
                          {foundation::TrackingAnswer::restricted, false},
                          {foundation::TrackingAnswer::notDetermined, std::nullopt}};
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.answer));
        // A new delegate for each row starts with unset switches, so an answer from the row before
        // cannot pass for this one.
        FakeProgram program;
        ui::Application::shared().setDelegate(&program);
        auto profile = foundation::deviceProfile();
        profile.trackingAnswer = c.answer;
        foundation::setDeviceProfile(profile);
        auto screen = showStill();
        // The answer arrives through the clock's queue, so it is run out before the switches are
        // read.
        clock.drain();
        EXPECT_EQ(program.login.advertiserIDCollectionEnabled(), c.switches);
        EXPECT_EQ(program.login.autoLogAppEventsEnabled(), c.switches);
        EXPECT_EQ(program.lock, ui::InterfaceOrientationMask::portrait);
        window.reset();
        nav.reset();
        // The application keeps the address of a local object. It is cleared before the object
        // goes out of scope, and after the screen that may use it has been released.
        ui::Application::shared().setDelegate(nullptr);
    }
}

}  // namespace

// The camera screen: its renderers at creation, its nib's outlets, the
// volume-button shutter, What's New and the set-up tables, driven on the
// manual clock with the simulated phone.
#include <gtest/gtest.h>

#include <set>
#include <typeinfo>

#include "app/core/default_settings.h"
#include "app/core/main_settings.h"
#include "camera_screen/main_view.h"
#include "filters/core/chroma_key_blend_filter.h"
#include "filters/film_effects/effect_filters.h"
#include "filters/film_effects/film_stocks.h"
#include "platform/capture/device_discovery.h"
#include "platform/dispatch/clock.h"
#include "platform/foundation/device_profile.h"
#include "platform/foundation/user_defaults.h"
#include "platform/ui/animation.h"
#include "platform/ui/application.h"
#include "platform/ui/device.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/stand_in_screen.h"
#include "platform/ui/visual_effect_view.h"
#include "platform/ui/window.h"

namespace {

namespace S = quorin::MainSettings;
using quorin::MainView;

class CameraScreen : public ::testing::Test {
protected:
    CameraScreen() {
        foundation::setDeviceProfile("pro");
        capture::resetDevices();
        S::defaultSettings = quorin::makeDefaultSettings();
        S::runTimeValues.reset();
        ui::Application::shared().reset();
        quorin::registerMainView();
    }
    ~CameraScreen() override {
        clock.drain();
        window.reset();
        ui::Application::shared().reset();
        S::defaultSettings = quorin::makeDefaultSettings();
        S::runTimeValues.reset();
    }
    // A camera screen at the root of a navigation in a key window.
    std::shared_ptr<MainView> show() {
        auto screen = std::make_shared<MainView>();
        nav = std::make_shared<ui::NavigationController>(screen);
        window = ui::make<ui::Window>(ui::Screen::main().bounds());
        window->setRootViewController(nav);
        window->makeKeyAndVisible();
        clock.drain();
        clock.advance(1);
        return screen;
    }

    dispatch::ManualClock clock;
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<ui::NavigationController> nav;
};

TEST_F(CameraScreen, CreationBuildsEveryRendererOnceAndPreparesNone) {
    MainView screen;
    ASSERT_EQ(screen.filterRenderersVideo.size(), 111u);
    ASSERT_EQ(screen.filterRenderersPhoto.size(), 111u);
    EXPECT_EQ(screen.filterRenderersDepthVideo.size(), 16u);
    EXPECT_EQ(screen.filterRenderersDepthPhoto.size(), 15u);
    EXPECT_NE(dynamic_cast<quorin::KodakPortra400*>(screen.filterRenderersVideo[0].get()), nullptr);
    auto* chroma = dynamic_cast<quorin::ChromaKeyBlendFilter*>(screen.filterRenderersVideo[110].get());
    ASSERT_NE(chroma, nullptr);
    EXPECT_NE(chroma, screen.exposurePeak.get());
    auto* toon40 = dynamic_cast<quorin::ToonFilter*>(screen.filterRenderersVideo[38].get());
    auto* toon95 = dynamic_cast<quorin::ToonFilter*>(screen.filterRenderersVideo[93].get());
    ASSERT_TRUE(toon40 && toon95);
    EXPECT_NE(toon40, toon95);

    std::set<const quorin::FilterRenderer*> seen;
    auto all = {&screen.filterRenderersVideo, &screen.filterRenderersPhoto, &screen.filterRenderersDepthVideo,
                &screen.filterRenderersDepthPhoto};
    for (const auto* list : all) {
        for (const auto& renderer : *list) {
            ASSERT_TRUE(renderer);
            EXPECT_FALSE(renderer->isPrepared());
            EXPECT_TRUE(seen.insert(renderer.get()).second) << "one instance per slot";
        }
    }
    for (std::size_t i = 0; i < 111; ++i)
        EXPECT_EQ(typeid(*screen.filterRenderersVideo[i]), typeid(*screen.filterRenderersPhoto[i])) << i;
    EXPECT_EQ(screen.volumeButtonShootCount, 4);
    EXPECT_TRUE(screen.isFirstOpen);
    EXPECT_FALSE(screen.isVolumeShutterActive);
    EXPECT_FALSE(screen.hasCameraFeedManager());
}

TEST_F(CameraScreen, TheNibBindsEveryOutletAndTheManagerIsMadeOnce) {
    auto screen = std::make_shared<MainView>();
    auto& manager = screen->cameraFeedManager();  // outside any window
    EXPECT_TRUE(screen->unboundOutlets().empty()) << screen->unboundOutlets().front();
    EXPECT_EQ(MainView::outletNames().size(), 221u);
    EXPECT_EQ(&screen->cameraFeedManager(), &manager);
    EXPECT_FALSE(screen->setOutlet("shutterButton", screen->statusInfoLabel.get())) << "a label is no button";
    EXPECT_FALSE(screen->setOutlet("noSuchOutlet", nullptr));
}

TEST_F(CameraScreen, VolumeChangesShootFromTheFifthInPhotoModesOnly) {
    struct Case {
        int tag;
        bool switchOn;
        bool shoots;
    };
    const Case cases[] = {{0, true, true}, {2, true, true}, {3, true, true}, {1, true, false},
                          {4, true, false}, {5, true, false}, {12, true, false}, {0, false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tag);
        MainView screen;
        S::defaultSettings.isVolumeButtonShutterOn = c.switchOn;
        S::defaultSettings.quorinModeTag = c.tag;
        for (int i = 0; i < 4; ++i) screen.handleVolumeChange();
        EXPECT_FALSE(screen.isVolumeShutterActive);
        EXPECT_EQ(screen.isFirstOpen, !c.shoots);
        if (!c.shoots) continue;
        screen.isVolumeShutterActive = true;  // as if a photo were under way: nothing is taken
        screen.handleVolumeChange();
        EXPECT_EQ(screen.volumeButtonShootCount, 3);
        screen.didFinishTakingPhoto();
        EXPECT_FALSE(screen.isVolumeShutterActive);
    }
}

TEST_F(CameraScreen, AShownScreenObservesTheVolumeOnceAcrossReturns) {
    auto screen = show();
    EXPECT_TRUE(screen->isObservingOutputVolume());
    EXPECT_TRUE(screen->timerLoop && screen->timerLoop->isValid());
    auto first = screen->timerLoop;
    nav->pushViewController(std::make_shared<ui::ViewController>("Other"), false);
    clock.advance(1);
    EXPECT_FALSE(screen->timerLoop);
    EXPECT_FALSE(first->isValid());
    nav->popViewController(false);
    clock.advance(1);
    ASSERT_TRUE(screen->timerLoop);
    EXPECT_TRUE(screen->timerLoop->isValid());
    EXPECT_TRUE(screen->isObservingOutputVolume());
    // A released screen goes, its manager with it: nothing holds it back.
    ui::Weak<MainView> weak(screen.get());
    window.reset();
    nav.reset();
    screen.reset();
    clock.drain();
    EXPECT_FALSE(weak);
}

TEST_F(CameraScreen, WhatsNewShowsOncePerVersionAndEachTimeWithoutOne) {
    auto screen = show();
    auto& defaults = foundation::UserDefaults::standard();
    // Whether What's New came up, closing it again.
    auto shows = [&](const std::optional<std::string>& version) {
        screen->showWhatsNew(version);
        clock.advance(ui::ViewController::transitionDuration);
        // Presented over the root of the navigation.
        auto* popUp = dynamic_cast<ui::StandInScreen*>(nav->presentedViewController());
        bool shown = popUp && popUp->className() == "PopUPView";
        if (shown) popUp->close();
        clock.advance(ui::ViewController::transitionDuration);
        return shown;
    };
    shows(std::string("first"));
    EXPECT_TRUE(shows(std::string("42")));
    EXPECT_EQ(defaults.string("lastWhatsNewAppVersion"), std::optional<std::string>("42"));
    EXPECT_FALSE(shows(std::string("42")));
    EXPECT_TRUE(shows(std::string("43")));
    EXPECT_TRUE(shows(std::nullopt));
    EXPECT_FALSE(defaults.string("lastWhatsNewAppVersion"));
    EXPECT_TRUE(shows(std::nullopt));
}

TEST_F(CameraScreen, SetUpFollowsMemoryHeightAndStoredIds) {
    struct Case {
        std::uint64_t memory;
        std::int64_t quality;
        double imageQuality;
    };
    const Case cases[] = {{3ull << 29, 85, 1.0}, {7ull << 29, 50, 1.5}, {6ull << 30, 100, 1.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.memory);
        auto profile = foundation::deviceProfile();
        profile.physicalMemory = c.memory;
        foundation::setDeviceProfile(profile);
        S::defaultSettings = quorin::makeDefaultSettings();
        MainView screen;
        screen.loadViewIfNeeded();
        screen.configureForDevice();
        EXPECT_EQ(S::defaultSettings.hdrQualityValue.get(), c.quality);
        EXPECT_DOUBLE_EQ(S::defaultSettings.hdrImageQuality.get(), c.imageQuality);
    }
}

}  // namespace

// Photo mode's "BW" and third-eye toggles: what each step of switching them
// on and off leaves on the screen, the capture manager and the haptics.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "platform/foundation/console.h"
#include "platform/haptics/simulated_haptics.h"
#include "platform/imageio/image_source.h"
#include "platform/ui/renderer.h"
#include "platform/ui/touch_driver.h"
#include "tests/camera_screen/shown_camera_screen.h"

namespace {

namespace S = quorin::MainSettings;

using testcamera::background;

// Counts the log lines that start with "player.start", the pattern and a space. Searching
// backwards from position 0 can match only at the very start of a line, and the closing space
// keeps "filmRoll1" from also counting a line for "filmRoll10".
std::size_t played(const haptics::SimulatedHaptics& haptics, const std::string& pattern) {
    auto calls = haptics.calls();
    return std::count_if(calls.begin(), calls.end(), [&](const std::string& line) {
        return line.rfind("player.start " + pattern + " ", 0) == 0;
    });
}

// Each test brings up its own screen with showStill or showRunning, so the settings made in SetUp
// are in place before that. The simulated haptics support playback here, and the log they keep is
// what played() reads.
class PhotoToggles : public testcamera::ShownCameraScreen {
protected:
    void SetUp() override {
        S::defaultSettings.isHelpOn = false;
        S::defaultSettings.isHapticsOn = true;
        S::defaultSettings.isSoundFXOn = true;
        haptics.setSupportsHaptics(true);
    }
    haptics::SimulatedHaptics haptics;
};

TEST_F(PhotoToggles, PhotoModeShowsBWAndTheThirdEyeBothOff) {
    showStill();
    EXPECT_EQ(screen->nsRulerButton2->title(ui::ControlStates::normal), "BW");
    EXPECT_EQ(background(screen->nsRulerButton2.get()), "selectionButtonBlack");
    EXPECT_EQ(background(screen->nsRulerButton1.get()), "thirdEyeOffIcon");
    EXPECT_EQ(screen->nsRulerButton1->alpha(), 1);
    EXPECT_EQ(screen->nsRulerButton2->alpha(), 1);
}

TEST_F(PhotoToggles, BWOnFiltersEveryFrameGreyAndOffGivesTheLookPanelBack) {
    showStill();
    screen->ifFocusPanelActive = true;
    screen->setMonochromeMode(true);
    // The slot's dimming and the button's new background are read only after half a simulated
    // second has passed.
    clock.advance(0.5);
    EXPECT_TRUE(screen->bwMode);
    // Compared with a tolerance because 0.3 has no exact binary form.
    EXPECT_NEAR(screen->filmSlotView->alpha(), 0.3, 1e-6);
    EXPECT_FALSE(screen->filmOpenButton->isUserInteractionEnabled());
    EXPECT_EQ(background(screen->nsRulerButton2.get()), "selectionButtonSelected");
    EXPECT_FALSE(screen->ifFocusPanelActive);
    EXPECT_TRUE(S::runTimeValues.isLiveFilterSelected.get());
    // The renderers are swapped in on the data queue.
    screen->cameraFeedManager().dataOutputQueue().sync([] {});
    // Compares pointers: the camera feed must hold the screen's own bwFilter, not merely a similar
    // filter.
    EXPECT_EQ(screen->cameraFeedManager().videoFilter(), screen->bwFilter);
    EXPECT_EQ(screen->previewMetalView->alpha(), 1);
    EXPECT_EQ(screen->previewView->alpha(), 0);
    EXPECT_EQ(played(haptics, "filmRoll1"), 1u);

    // With a look selected, a focus change starts no peaking.
    S::defaultSettings.isFocusPeakOn = true;
    screen->setFocusPeakingActive(true);
    // Waits for the data queue again, so a peaking renderer queued by the call above would already
    // be installed when the filter is checked. Without the wait the check could pass too early.
    screen->cameraFeedManager().dataOutputQueue().sync([] {});
    EXPECT_EQ(screen->cameraFeedManager().videoFilter(), screen->bwFilter);

    foundation::ConsoleCapture console;
    // Gives the roll another image first, so that finding "emptyRoll" later proves that switching
    // off replaced it.
    screen->filmRollImage->setImage(ui::Image::named("filmsAndFxReadyIcon"));
    screen->setMonochromeMode(false);
    EXPECT_FALSE(screen->bwMode);
    EXPECT_TRUE(console.contains("didFiltersReset"));
    EXPECT_EQ(played(haptics, "filmRoll2"), 1u);
    // Unlike the switch-on, nothing waits on the queue or moves the clock here: the filter, the
    // alphas and the button must be back by the time setMonochromeMode(false) returns.
    EXPECT_EQ(screen->cameraFeedManager().videoFilter(), nullptr);
    EXPECT_FALSE(S::runTimeValues.isLiveFilterSelected.get());
    EXPECT_EQ(screen->previewView->alpha(), 1);
    EXPECT_EQ(screen->filmRollImage->image()->name(), "emptyRoll");
    EXPECT_EQ(screen->filmSlotView->alpha(), 1);
    EXPECT_TRUE(screen->filmOpenButton->isUserInteractionEnabled());
    EXPECT_EQ(background(screen->nsRulerButton2.get()), "selectionButtonBlack");
}

// The screen drawn with "BW" on: the live picture in the preview is grey,
// and a picture (bright and dark parts), not a dark frame; off, colour again.
TEST_F(PhotoToggles, ScreenshotWithBWShowsTheLivePictureGrey) {
    showStill();
    auto& manager = screen->cameraFeedManager();
    manager.startSession();
    settle();
    ASSERT_TRUE(manager.isSessionRunning());
    // The preview's bounds in window coordinates. The window is rendered at scale 1, so these
    // points serve directly as pixel positions in the screenshot.
    const ui::Rect preview = screen->previewMetalView->convertRect(screen->previewMetalView->bounds(), nullptr);
    struct Count {
        int grey = 0, coloured = 0, bright = 0, dark = 0, all = 0;
    };
    auto count = [&](const imageio::Image& shot) {
        Count n;
        // Samples every third pixel and stays 4 pixels inside the preview's edges. A preview 390
        // wide starting at 0 gives x = 4, 7, up to 385, which is 128 columns.
        for (int y = int(preview.minY()) + 4; y < int(preview.maxY()) - 4; y += 3)
            for (int x = int(preview.minX()) + 4; x < int(preview.maxX()) - 4; x += 3) {
                const ui::Color c = shot.colorAt(x, y);
                // The gap between the strongest and weakest channel, near 0 for grey. A pixel of
                // 0.50, 0.51, 0.52 has a spread of 0.02 and counts as grey; 0.6, 0.5, 0.4 has 0.2
                // and counts as coloured. A spread from 0.03 to 0.12 counts as neither.
                const double spread = std::max({c.red, c.green, c.blue}) - std::min({c.red, c.green, c.blue});
                const double level = (c.red + c.green + c.blue) / 3;
                ++n.all;
                n.grey += spread < 0.03;
                n.coloured += spread > 0.12;
                n.bright += level > 0.5;
                n.dark += level < 0.2;
            }
        return n;
    };
    // Frames through the installed filter, each to the preview, then a display refresh.
    auto shoot = [&] {
        settle(0.5);
        settle(0.1);
        window->layoutIfNeeded();
        return ui::render(*window, 1);
    };

    screen->setMonochromeMode(true);
    const Count grey = count(shoot());
    // Enough samples for the shares below to mean something. With 2000 of them, more than 1900
    // must be grey, more than 100 bright and more than 40 dark.
    ASSERT_GT(grey.all, 1000);
    EXPECT_GT(grey.grey, grey.all * 95 / 100) << "grey throughout";
    EXPECT_GT(grey.bright, grey.all / 20) << "a picture, not a dark frame";
    EXPECT_GT(grey.dark, grey.all / 50);

    screen->setMonochromeMode(false);
    const Count colour = count(shoot());
    // Only a tenth has to be clearly coloured, since a colour picture may hold neutral areas too.
    EXPECT_GT(colour.coloured, colour.all / 10) << "the plain preview in colour";
    manager.stopSession();
    manager.sessionQueue().sync([] {});
}

// With "BW" on, a still goes through a renderer of its own, which the photo
// processor prepares and resets on its queue: the live renderer is another
// one and keeps its preparation across the still, and the photo is grey.
TEST_F(PhotoToggles, BWGivesStillsARendererOfTheirOwnAndTheLivePictureKeepsItsOwn) {
    showRunning(0);
    settle(ui::ViewController::transitionDuration + 1.0);
    screen->isVolumeShutterActive = false;
    auto& manager = screen->cameraFeedManager();
    ui::TouchDriver fingers(*window);
    // Switches "BW" on by touch, so the button's own action is covered as well as the mode it
    // sets.
    fingers.tap(*screen->nsRulerButton2);
    ASSERT_TRUE(screen->bwMode);
    manager.session().deliverFrames(2);
    settle();
    const auto live = manager.videoFilter(), still = manager.photoFilter();
    ASSERT_TRUE(live && still);
    EXPECT_NE(live, still);
    // Same look, separate objects: the descriptions agree although the pointers differ.
    EXPECT_EQ(still->description(), live->description());
    ASSERT_TRUE(live->isPrepared()) << "the live frames prepared it";

    const std::size_t before = manager.photoLibrary()->fetchAssets().count();
    fingers.tap(*screen->shutterButton);
    // Lets the session queue finish what the tap started before the clock moves; only then are the
    // captures waited for and the library read.
    manager.sessionQueue().sync([] {});
    clock.advance(3.0);
    manager.waitForPhotoCaptures();
    settle(0.5);
    auto assets = manager.photoLibrary()->fetchAssets();
    // Exactly one new photo, which also makes the last asset the one this tap took.
    ASSERT_EQ(assets.count(), before + 1);
    EXPECT_TRUE(live->isPrepared()) << "the still's reset left the live renderer alone";
    EXPECT_FALSE(still->isPrepared()) << "the still's renderer let go of its buffers";

    auto file = manager.photoLibrary()->resourceFile(assets.lastObject(), photos::ResourceType::photo);
    ASSERT_TRUE(file);
    auto photo = imageio::ImageSource::createFromFile(file->path);
    ASSERT_TRUE(photo);
    auto picture = photo->createImage();
    ASSERT_TRUE(picture);
    int grey = 0, all = 0;
    // A coarse grid is enough for a whole photo: 4000 by 3000 pixels would give 109 by 82 samples.
    for (int y = 0; y < picture->pixelHeight(); y += 37)
        for (int x = 0; x < picture->pixelWidth(); x += 37) {
            const ui::Color c = picture->colorAt(x, y);
            ++all;
            grey += std::max({c.red, c.green, c.blue}) - std::min({c.red, c.green, c.blue}) < 0.04;
        }
    // An empty picture cannot pass, because 0 is not greater than 0.
    EXPECT_GT(grey, all * 95 / 100) << "the still went through the black-and-white look";
}

TEST_F(PhotoToggles, TheThirdEyeAddsItsLayerOnlyWhileTheSessionRuns) {
    showStill();
    const auto& mask = screen->saliencyOverlay->saliencyMaskLayer();
    screen->setSaliencyOverlayActive(true);
    EXPECT_TRUE(S::runTimeValues.isThirdEyeOn.get());
    EXPECT_EQ(background(screen->nsRulerButton1.get()), "thirdEyeOnIcon");
    // The flag and the icon follow the switch even without a session; only the layer depends on
    // it.
    EXPECT_EQ(mask->superlayer(), nullptr) << "no session, no layer";

    // Switched off first, so that the next switch-on happens with the session already running.
    screen->setSaliencyOverlayActive(false);
    screen->cameraFeedManager().startSession();
    screen->cameraFeedManager().sessionQueue().sync([] {});
    clock.drain();
    ASSERT_TRUE(screen->cameraFeedManager().isSessionRunning());
    screen->setSaliencyOverlayActive(true);
    // The mask must sit directly in the preview view's layer, not deeper in the tree.
    EXPECT_EQ(mask->superlayer(), &screen->previewView->layer());

    screen->setSaliencyOverlayActive(false);
    EXPECT_FALSE(S::runTimeValues.isThirdEyeOn.get());
    EXPECT_EQ(mask->superlayer(), nullptr);
    EXPECT_EQ(background(screen->nsRulerButton1.get()), "thirdEyeOffIcon");

    // A mode switch, even back to photo, leaves the third eye off.
    screen->setSaliencyOverlayActive(true);
    screen->selectCameraMode(0);
    clock.advance(2.0);
    EXPECT_FALSE(S::runTimeValues.isThirdEyeOn.get());
    EXPECT_EQ(mask->superlayer(), nullptr);
    EXPECT_EQ(background(screen->nsRulerButton1.get()), "thirdEyeOffIcon");
    screen->cameraFeedManager().stopSession();
    // Waits until the stop has gone through the session queue before the fixture is torn down.
    screen->cameraFeedManager().sessionQueue().sync([] {});
}

}  // namespace

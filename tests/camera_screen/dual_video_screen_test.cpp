// The dual-video mode as a user meets it on the camera screen: entered and
// left from the modes menu, the screen hidden and shown again, back from the
// background, and a recording whose streams fail one by one.
#include <gtest/gtest.h>

#include <future>

#include "app/core/error_catalogue.h"
#include "camera_screen/camera_modes.h"
#include "platform/dispatch/notification_center.h"
#include "platform/ui/application.h"
#include "platform/ui/touch_driver.h"
#include "tests/camera_screen/shown_camera_screen.h"
#include "tests/platform/capture/capture_test_support.h"

namespace {

namespace S = quorin::MainSettings;

class DualVideoScreen : public testcamera::ShownCameraScreen {
protected:
    void SetUp() override { S::defaultSettings.isHelpOn = false; }
    void TearDown() override {
        if (screen && screen->multiCameraFeedManager) {
            screen->multiCameraFeedManager->stopMultiCamSession();
            settleAll();
            screen->multiCameraFeedManager.reset();
        }
    }
    // A tap on the mode's button in the modes menu.
    void chooseMode(int tag) {
        ui::Button* buttons[] = {screen->photoModeButton.get(), screen->dualVideoButton.get()};
        auto* button = buttons[tag == quorin::dualVideoMode ? 1 : 0];
        ASSERT_EQ(button->tag(), tag);
        button->sendActions(ui::ControlEvent::touchUpInside);
        settleAll(1.5);
    }
    // Both managers' queues and the main queue's work they bring.
    void settleAll(double seconds = 0) {
        for (int i = 0; i < 4; ++i) {
            settle();
            if (auto* multi = multi_()) {
                multi->sessionQueue().sync([] {});
                multi->dataOutputQueue().sync([] {});
            }
            clock.drain();
        }
        if (seconds > 0) {
            clock.advance(seconds);
            settleAll();
        }
    }
    quorin::QuorinMultiCameraFeedManager* multi_() { return screen->multiCameraFeedManager.get(); }
    // Another screen pushed over the camera screen, then popped.
    void pushAnother() {
        nav->pushViewController(std::make_shared<ui::ViewController>(), false);
        settleAll(ui::ViewController::transitionDuration);
    }
    void popBack() {
        nav->popViewController(false);
        settleAll(ui::ViewController::transitionDuration);
    }
    static std::string imageName(const std::optional<ui::Image>& image) { return image ? image->name() : ""; }
    static void useSmallFormats() { capturetest::useSmallFormats(); }
};

TEST_F(DualVideoScreen, ItsCamerasRunOnlyWhileTheScreenShowsTheMode) {
    showStill();
    chooseMode(quorin::dualVideoMode);
    ASSERT_TRUE(multi_());
    auto& dual = multi_()->session();
    ASSERT_TRUE(dual.isRunning());

    // Another screen over the camera: the three cameras and the microphone stop.
    pushAnother();
    EXPECT_FALSE(dual.isRunning());
    EXPECT_FALSE(manager().session().isRunning()) << "the single camera stays off in dual video";
    popBack();
    EXPECT_TRUE(dual.isRunning());
    EXPECT_FALSE(manager().session().isRunning());

    // Back from the background the torch is off, its button too.
    S::runTimeValues.torchState = 1;
    screen->torchButton->setBackgroundImage(ui::Image::named("torchOn"), ui::ControlStates::normal);
    dispatch::NotificationCenter::defaultCenter().post(ui::ApplicationNotification::willEnterForeground, nullptr, {});
    settleAll();
    EXPECT_EQ(S::runTimeValues.torchState.get(), 0);
    EXPECT_EQ(imageName(screen->torchButton->backgroundImage(ui::ControlStates::normal)), "torchOff");

    // Another mode lets the dual cameras go; the screen hidden then starts nothing of them.
    chooseMode(quorin::photoMode);
    EXPECT_FALSE(dual.isRunning());
    EXPECT_TRUE(manager().session().isRunning());
    pushAnother();
    popBack();
    EXPECT_FALSE(dual.isRunning());
    EXPECT_TRUE(manager().session().isRunning());
}

TEST_F(DualVideoScreen, TheModeHidesTheZoomPresetsAndTheNextModeDropsTheRecordIcon) {
    showStill();
    auto& presets = *screen->exposurePanel->zoomPresetView;
    ASSERT_FALSE(presets.isHidden());
    chooseMode(quorin::dualVideoMode);
    EXPECT_TRUE(presets.isHidden()) << "the presets act on the single camera, which is stopped";
    EXPECT_EQ(imageName(screen->shutterButton->image(ui::ControlStates::normal)), "shutterButtonVideo");
    screenshot("dual-video-controls");

    chooseMode(quorin::photoMode);
    EXPECT_FALSE(presets.isHidden());
    EXPECT_FALSE(screen->shutterButton->image(ui::ControlStates::normal)) << "no record icon over the photo shutter";
    EXPECT_EQ(imageName(screen->shutterButton->backgroundImage(ui::ControlStates::normal)), "shutterButton");
    // The photo shutter draws as the nib draws it, without the record icon.
    screenshot("dual-video-then-photo");
    EXPECT_EQ(testcamera::pixelsUnlikeBackground(*screen->shutterButton, "shutterButton"), 0);
}

// A visit to the library drops the live look; in dual video the second
// ruler button is the picture-in-picture layout button and keeps its image.
TEST_F(DualVideoScreen, AVisitToTheLibraryKeepsTheLayoutButtonsImage) {
    showStill();
    chooseMode(quorin::dualVideoMode);
    ui::Button& layout = *screen->nsRulerButton2;
    const std::string before = imageName(layout.backgroundImage(ui::ControlStates::normal));
    ASSERT_EQ(before, "multiIcon2On_2");
    ui::TouchDriver(*window).tap(*screen->galleryButtonView);
    settleAll(ui::ViewController::transitionDuration + 0.5);
    ASSERT_NE(nav->topViewController(), screen.get()) << "the library shows";
    nav->popToRootViewController(false);
    settleAll(ui::ViewController::transitionDuration + 0.5);
    EXPECT_EQ(imageName(layout.backgroundImage(ui::ControlStates::normal)), before);
    screenshot("dual-video-after-library");
    EXPECT_EQ(testcamera::pixelsUnlikeBackground(layout, before.c_str()), 0) << "the button draws the layout's image";
}

TEST_F(DualVideoScreen, AFailedStreamLeavesTheOthersRecordingAndTheNextPressStopsThem) {
    useSmallFormats();
    showStill();
    auto& settings = S::defaultSettings;
    settings.isMultiCam1CanWrite = true;
    settings.isMultiCam2CanWrite = true;
    settings.isMultiCam3CanWrite = false;
    settings.isMultiMixedCanWrite = true;
    chooseMode(quorin::dualVideoMode);
    ASSERT_TRUE(multi_());
    auto& dual = *multi_();

    screen->shutterButton->sendActions(ui::ControlEvent::touchUpInside);
    settleAll(0.6);
    ASSERT_TRUE(dual.isRecording(1));
    ASSERT_TRUE(dual.recordingStarted());
    // The manager's recording start shows the busy indicators.
    EXPECT_EQ(screen->progressLoaderView->alpha(), 1);
    EXPECT_FALSE(screen->progressLoaderView->isUserInteractionEnabled());
    EXPECT_TRUE(screen->bulbShutterLoader->layer().animation("rotationAnimation"));

    // One stream reports an error: the others go on, and so do their clock and lock.
    screen->showCaptureError(quorin::makeError(quorin::QuorinErrorType::couldntsavethemovietoyourphotolibrary, std::nullopt));
    settleAll(1.0);
    EXPECT_EQ(screen->timerView->alpha(), 1);
    EXPECT_FALSE(screen->modeSlectionButton->isUserInteractionEnabled());
    EXPECT_EQ(imageName(screen->shutterButton->image(ui::ControlStates::normal)), "shutterButtonVideoStop");

    // Even with the clock gone, the record button stops what records.
    screen->timerView->setAlpha(0);
    screen->shutterButton->sendActions(ui::ControlEvent::touchUpInside);
    settleAll(1.0);
    for (int camera : {1, 2, 3}) EXPECT_FALSE(dual.isRecording(camera)) << camera;
    EXPECT_FALSE(dual.recordingStarted());
    EXPECT_FALSE(S::runTimeValues.isMultiCam1Recording.get());
    EXPECT_FALSE(S::runTimeValues.isMultiCam2Recording.get());
    EXPECT_EQ(screen->timerView->alpha(), 0);
}

// Dual video chosen, then photo before the single session has stopped for
// it: the photo mode keeps the single camera running and no dual camera or
// microphone starts behind it.
TEST_F(DualVideoScreen, LeftBeforeItsStartHasRunItStartsNothingBehindTheNextMode) {
    showStill();
    screen->dualVideoButton->sendActions(ui::ControlEvent::touchUpInside);
    screen->photoModeButton->sendActions(ui::ControlEvent::touchUpInside);
    settleAll(1.5);
    ASSERT_EQ(S::defaultSettings.quorinModeTag.get(), quorin::photoMode);
    EXPECT_TRUE(manager().session().isRunning()) << "the photo mode's camera";
    EXPECT_FALSE(multi_() && multi_()->session().isRunning()) << "no dual cameras behind the photo mode";
    EXPECT_TRUE(screen->dualContainer->isHidden());
    EXPECT_FALSE(screen->previewView->isHidden());
    // The dual video chosen again still starts.
    chooseMode(quorin::dualVideoMode);
    ASSERT_TRUE(multi_());
    EXPECT_TRUE(multi_()->session().isRunning());
    EXPECT_FALSE(manager().session().isRunning());
}

// The photo mode, then dual video before the photo mode's set-up has
// answered: that answer is dropped, and the blur the photo mode showed does
// not stay over the dual windows taking their touches.
TEST_F(DualVideoScreen, ChosenRightAfterAnotherModeItLeavesNoBlurOverItsWindows) {
    showStill();
    screen->photoModeButton->sendActions(ui::ControlEvent::touchUpInside);
    screen->dualVideoButton->sendActions(ui::ControlEvent::touchUpInside);
    settleAll(1.5);
    ASSERT_EQ(S::defaultSettings.quorinModeTag.get(), quorin::dualVideoMode);
    ASSERT_TRUE(multi_() && multi_()->session().isRunning());
    EXPECT_LT(screen->blurView->alpha(), 0.01);
    for (ui::View* window : {static_cast<ui::View*>(screen->frontCameraVideoPreviewView.get()),
                             static_cast<ui::View*>(screen->backCameraVideoPreviewView.get())}) {
        const ui::Rect place = window->convertRect(window->bounds(), nullptr);
        ui::View* touched = this->window->hitTest({place.midX(), place.midY() + 20}, nullptr);
        EXPECT_TRUE(touched && touched->isDescendantOf(screen->dualContainer.get())) << "the dual windows take the touch";
    }
    screenshot("dual-video-right-after-photo");
}

// Dual video left in the moment its session's start is queued: the start
// finds the mode left and does nothing, so the photo mode keeps its camera
// and the next entry into dual video runs the three cameras again.
TEST_F(DualVideoScreen, LeftWhileItsStartIsQueuedItStartsNothingBehindThePhotoMode) {
    showStill();
    chooseMode(quorin::dualVideoMode);
    chooseMode(quorin::photoMode);
    ASSERT_TRUE(multi_());
    auto& dual = *multi_();
    // The dual session's queue busy, as a slow start keeps it: what the
    // entry below queues waits behind this.
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    dual.sessionQueue().async([released] { released.wait(); });

    screen->dualVideoButton->sendActions(ui::ControlEvent::touchUpInside);
    for (int round = 0; round < 20 && screen->backCameraVideoPreviewView->isHidden(); ++round) {
        manager().sessionQueue().sync([] {});
        clock.drain();
    }
    ASSERT_FALSE(screen->backCameraVideoPreviewView->isHidden()) << "the dual start was asked for";
    screen->photoModeButton->sendActions(ui::ControlEvent::touchUpInside);
    release.set_value();
    settleAll(1.5);

    ASSERT_EQ(S::defaultSettings.quorinModeTag.get(), quorin::photoMode);
    EXPECT_FALSE(dual.session().isRunning()) << "no dual cameras behind the photo mode";
    EXPECT_TRUE(manager().session().isRunning());
    EXPECT_FALSE(manager().session().isInterrupted()) << "the photo mode has its camera";
    EXPECT_TRUE(screen->backCameraVideoPreviewView->isHidden());
    screenshot("photo-after-dual-video-left-while-starting");

    chooseMode(quorin::dualVideoMode);
    EXPECT_TRUE(dual.session().isRunning());
    EXPECT_FALSE(dual.session().isInterrupted()) << "the dual windows have their cameras";
    EXPECT_FALSE(manager().session().isRunning());
}

}  // namespace

// The camera screen's appearance callbacks, the volume-button shutter and
// What's New.
#include <cmath>

#include "app/core/audio_haptic.h"
#include "app/core/camera_codes.h"
#include "app/core/default_settings.h"
#include "app/core/main_settings.h"
#include "app/core/program_services.h"
#include "app/core/view_helpers.h"
#include "camera_screen/gestures_controller.h"
#include "camera_screen/main_view.h"
#include "camera_screen/orientation_controller.h"
#include "camera_screen/shutter_controller.h"
#include "capture/histogram_display.h"
#include "crop/panorama_capture_controls.h"
#include "platform/dispatch/clock.h"
#include "platform/foundation/bundle.h"
#include "platform/foundation/console.h"
#include "platform/foundation/user_defaults.h"
#include "platform/ui/animation.h"
#include "platform/ui/application.h"
#include "platform/ui/controller_registry.h"
#include "platform/ui/device.h"
#include "platform/ui/outside_services.h"
#include "platform/ui/visual_effect_view.h"

namespace quorin {

namespace S = MainSettings;

namespace {
constexpr const char* lastWhatsNewKey = "lastWhatsNewAppVersion";
}  // namespace

void MainView::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    gestures_->installIndicators();
    orientation_->install();

    panoramaControls = std::make_shared<PanoramaCaptureControls>();
    panoramaControls->bind({panoramaView.get(), panoramamImage1.get(), panoramaImage2.get(), panoramaImage3.get(),
                            panoramaResetButton.get(), panoramaCheckButton.get(), nsRulerButton1.get(),
                            nsRulerButton2.get()},
                           *this);

    auto& manager = cameraFeedManager();
    manager.setDelegate(ui::Weak<QuorinCameraDelegate>(static_cast<QuorinCameraDelegate*>(this)));
    manager.setUpCaptureSession();
    // The plain camera image shows the manager's session.
    if (previewView) previewView->setSession(&manager.session());

    ui::Weak<MainView> weak(this);
    dispatch::Queue::main().asyncAfter(3.0, [weak] {
        if (auto* screen = weak.get()) ui::animate(0.3, [screen] { screen->setNeedsStatusBarAppearanceUpdate(); });
    });

    setUpScreen();

    audioHaptic = std::make_unique<AudioHaptic>();
    // While a volume view is in the tree the system shows no volume overlay.
    hiddenVolumeControl->addSubview(ui::make<ui::View>(ui::Rect{}));
    promptForStoreReview();

    ui::requestTrackingAuthorization([](ui::TrackingAuthorizationStatus status) {
        auto* services = ProgramServices::current();
        if (!services || status == ui::TrackingAuthorizationStatus::notDetermined) return;
        bool allowed = status == ui::TrackingAuthorizationStatus::authorized;
        services->socialLoginClient().setAdvertiserIDCollectionEnabled(allowed);
        services->socialLoginClient().setAutoLogAppEventsEnabled(allowed);
    });

    histogramContainer->addSubview(histogramDisplay);
    showWhatsNew();
}

void MainView::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    if (auto* services = ProgramServices::current()) services->setOrientationLock(ui::InterfaceOrientationMask::portrait);
    orientation_->startUpdates();
    // One status timer, whatever came before; it holds the screen weakly.
    if (timerLoop) timerLoop->invalidate();
    ui::Weak<MainView> weak(this);
    timerLoop = dispatch::Timer::scheduled(2.0, true, [weak](dispatch::Timer&) {
        if (auto* screen = weak.get()) screen->runMainLoop();
    });
    thermalObservation_ = dispatch::NotificationCenter::defaultCenter().addObserver(
        ui::ProcessInfo::thermalStateDidChangeNotification, nullptr, &dispatch::Queue::main(),
        [weak](const dispatch::Notification& notification) {
            if (auto* screen = weak.get()) screen->thermalStateChanged(notification);
        });
    if (panoramaView) panoramaView->setTransform(ui::AffineTransform::rotation(M_PI / 2));

    showStatusLines();
    // The time now, not a placeholder until the timer's first run.
    showClock();

    // The dual-video mode runs its own manager, made on its first entry.
    if (S::defaultSettings.quorinModeTag.get() != dualVideoMode) cameraFeedManager().startSession();
    else if (multiCameraFeedManager) multiCameraFeedManager->startMultiCamSession();
}

void MainView::viewDidAppear(bool animated) {
    ui::ViewController::viewDidAppear(animated);
    loadSettings();
    applySettingsToScreen();
    showSettingsResetNotice();

    for (auto& sub : std::vector<std::shared_ptr<ui::View>>(blurView->subviews())) sub->removeFromSuperview();
    if (ui::isReduceTransparencyEnabled()) {
        blurView->setBackgroundColor(ui::Color::black());
    } else {
        blurView->setBackgroundColor(ui::Color::clear());
        auto effect = ui::make<ui::VisualEffectView>(ui::BlurStyle::systemUltraThinMaterial);
        effect->setFrame(blurView->bounds());
        effect->setAutoresizingMask(ui::Autoresizing::flexibleWidth | ui::Autoresizing::flexibleHeight);
        blurView->addSubview(effect);
    }
    blurView->setAlpha(0);

    const auto& settings = S::defaultSettings;
    if (settings.quorinModeTag.get() == photoMode && settings.selectedFileFormatId.get() == 5 &&
        settings.isApplePRoRawSupport48mpEnabled.get() && settings.isApplePRoRawSupported.get())
        cameraFeedManager().updateMaxPhotoDimensions();
    // Only photo mode shows the histogram; the others hid it on entry.
    histogramContainer->setHidden(!settings.isHistorgramOn.get() || settings.quorinModeTag.get() != photoMode);
    orientation_->setTiltMeterHidden(!settings.isTiltmeterOn.get());
    presentDueWhatsNew();
}

void MainView::viewWillDisappear(bool animated) {
    ui::ViewController::viewWillDisappear(animated);
    orientation_->stopUpdates();
    // A countdown or a continuous series belongs to the visible camera.
    shutter_->endCountdown();
    if (timerLoop) {
        timerLoop->invalidate();
        timerLoop.reset();
    }
    if (S::defaultSettings.quorinModeTag.get() != dualVideoMode) cameraFeedManager().stopSession([](bool) {});
    else if (multiCameraFeedManager) multiCameraFeedManager->stopMultiCamSession();
    thermalObservation_.remove();
    // Volume changes while another screen shows are not the camera's: they
    // would count towards a photo on the stopped session. The next
    // appearance observes again.
    volumeObservation_.remove();
}

void MainView::viewDidLayoutSubviews() {
    if (S::runTimeValues.isThirdEyeOn.get()) layoutSaliencyLayers();
    ui::ViewController::viewDidLayoutSubviews();
}

void MainView::handleVolumeChange() {
    if (!S::defaultSettings.isVolumeButtonShutterOn.get()) return;
    int tag = static_cast<int>(S::defaultSettings.quorinModeTag.get());
    if (tag != 0 && tag != 2 && tag != 3) return;
    if (!isFirstOpen && !isVolumeShutterActive) {
        if (!shutter().acceptsPressFrom(ShutterController::PressSource::volumeKeys)) return;
        // A running countdown shows stop: the key cancels it as the shutter
        // does, rather than adding a photo to the countdown's own.
        if (shutter().isSelfTimerRunning()) {
            shutter().handleShutterWithTimer();
            return;
        }
        isVolumeShutterActive = true;
        shutter().takePhoto();
        return;
    }
    if (--volumeButtonShootCount == 0) {
        isFirstOpen = false;
        volumeButtonShootCount = 4;
    }
}

void MainView::showWhatsNew() { showWhatsNew(foundation::Bundle::main().infoValue("CFBundleVersion")); }

void MainView::showWhatsNew(const std::optional<std::string>& bundleVersion) {
    auto& defaults = foundation::UserDefaults::standard();
    if (bundleVersion && defaults.string(lastWhatsNewKey) == bundleVersion) return;
    whatsNewDue_ = true;
    whatsNewVersion_ = bundleVersion;
    presentDueWhatsNew();
}

// On a launch straight onto the camera the screen loads before its
// navigation is in the window, where nothing can be presented yet.
void MainView::presentDueWhatsNew() {
    if (!whatsNewDue_ || !isViewLoaded() || !view().window()) return;
    auto popUp = ui::ViewControllerRegistry::shared().make("PopUPView");
    if (!popUp) return;
    present(popUp, true);
    if (!popUp->presentingViewController()) return;  // something else shows: the next appearance
    whatsNewDue_ = false;
    auto& defaults = foundation::UserDefaults::standard();
    if (whatsNewVersion_) defaults.setString(lastWhatsNewKey, *whatsNewVersion_);
    else defaults.removeObject(lastWhatsNewKey);
}

}  // namespace quorin

// What the capture manager reports to the camera screen. Every report that
// touches the interface moves to the main queue and holds the screen weakly.
// The shutter's first part is here; the other reports are hooks.
#include "camera_screen/main_view.h"

namespace quorin {

void MainView::takePhoto() { cameraFeedManager().startPhotoCapture(); }

void MainView::didFinishTakingPhoto() {
    if (shutterButton) shutterButton->setEnabled(true);
    isVolumeShutterActive = false;
}

void MainView::refreshSaliencyOverlay(const std::optional<SaliencyObservation>& found) {
    ui::Weak<MainView> weak(this);
    dispatch::Queue::main().async([weak, found] {
        auto* screen = weak.get();
        if (!screen) return;
        screen->observation = found;
        screen->refreshSaliencyLayers();
    });
}

// Hooks of the capture reports.
void MainView::showCaptureError(const QuorinError&) {}
void MainView::showCaptureWarning(const QuorinError&) {}
void MainView::didStartTakingPhoto() {}
void MainView::didCapturePanoramaPhoto(const std::optional<imageio::Image>&) {}
void MainView::didCaptureManualHDRFrame(const std::optional<imageio::Image>&, double) {}
void MainView::presentHDREditor(const std::vector<imageio::Image>&, const std::vector<float>&, const foundation::PlistDict&) {}
void MainView::presentPhotoAudioRecorder(const foundation::Data&) {}
void MainView::didUpdateHistogramImage(const imageio::Image&) {}
void MainView::measureFrameRate() {}
void MainView::sendFrameToWatch(const foundation::Data&) {}
void MainView::sessionWasInterrupted() {}
void MainView::sessionInterruptionEnded() {}
void MainView::scheduleResumeButtonRefresh() {}
void MainView::scheduleCaptureUIReset() {}
void MainView::reapplyCameraMode() {}
void MainView::didFindHDRVideoFormat(bool) {}
void MainView::didFindProResFormat(bool) {}

}  // namespace quorin

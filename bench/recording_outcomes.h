// The camera screen's side of a benchmarked recording, reduced to what a
// recording reports: saves into the library and errors, counted. Waiting
// runs the main queue, where the managers send their reports.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "capture/quorin_camera_delegate.h"
#include "platform/dispatch/queue.h"

namespace benchsupport {

class RecordingOutcomes : public quorin::QuorinCameraDelegate {
public:
    void showCaptureError(const quorin::QuorinError&) override { add(false); }
    void scheduleCaptureUIReset() override { add(true); }
    // Waits until `count` outcomes in all have come; false when they did not
    // (two minutes), or when any of them was an error.
    bool waitFor(int count) {
        for (int i = 0; i < 12000; ++i) {
            dispatch::drainMain();
            std::unique_lock lock(mutex_);
            if (changed_.wait_for(lock, std::chrono::milliseconds(10), [&] { return count_ >= count; }))
                return errors_ == 0;
        }
        return false;
    }

    void showCaptureWarning(const quorin::QuorinError&) override {}
    void didStartTakingPhoto() override {}
    void didFinishTakingPhoto() override {}
    void didCapturePanoramaPhoto(const std::optional<imageio::Image>&) override {}
    void didCaptureManualHDRFrame(const std::optional<imageio::Image>&, double, bool) override {}
    void presentHDREditor(const std::vector<imageio::Image>&, const std::vector<float>&, const foundation::PlistDict&,
                          bool) override {}
    void presentPhotoAudioRecorder(const foundation::Data&) override {}
    void didUpdateHistogramImage(const imageio::Image&) override {}
    void measureFrameRate() override {}
    void sendFrameToWatch(const foundation::Data&) override {}
    void refreshSaliencyOverlay(const std::optional<quorin::SaliencyObservation>&) override {}
    void sessionWasInterrupted() override {}
    void sessionInterruptionEnded() override {}
    void scheduleResumeButtonRefresh() override {}
    void reapplyCameraMode() override {}
    void didFindHDRVideoFormat(bool) override {}
    void didFindProResFormat(bool) override {}

private:
    void add(bool saved) {
        std::lock_guard lock(mutex_);
        ++count_;
        if (!saved) ++errors_;
        changed_.notify_all();
    }
    std::mutex mutex_;
    std::condition_variable changed_;
    int count_ = 0, errors_ = 0;
};

}  // namespace benchsupport

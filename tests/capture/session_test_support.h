// A delegate that also records what the session events tell the camera
// screen, and a fixture with a running session on the simulated phone.
#pragma once

#include <atomic>
#include <string>
#include <vector>

#include "platform/dispatch/queue.h"
#include "tests/capture/manager_fixture.h"

namespace sessiontest {

class EventDelegate : public capturemgrtest::RecordingCameraDelegate {
public:
    void sessionWasInterrupted() override {
        ++interruptions;
        if (dispatch::isMainThread()) ++interruptionsOnMain;
    }
    void sessionInterruptionEnded() override { ++interruptionEnds; }
    void scheduleResumeButtonRefresh() override { ++resumeRefreshes; }
    void updateGalleryThumbnail() override { ++galleryUpdates; }
    void setTorchMode(capture::TorchMode mode) override {
        std::lock_guard lock(mutex_);
        torchModes.push_back(mode);
    }
    void setTorchButtonImage(const std::string& name) override {
        std::lock_guard lock(mutex_);
        torchImages.push_back(name);
    }

    std::atomic<int> interruptions{0};
    std::atomic<int> interruptionsOnMain{0};
    std::atomic<int> interruptionEnds{0};
    std::atomic<int> resumeRefreshes{0};
    std::atomic<int> galleryUpdates{0};
    std::vector<capture::TorchMode> torchModes;
    std::vector<std::string> torchImages;
};

class SessionEventsTest : public capturemgrtest::ManagerTest {
protected:
    // A manager whose session has been set up and started.
    quorin::QuorinCameraFeedManager& started() {
        auto& m = make();
        m.setDelegate(events);
        m.setUpCaptureSession();
        m.startSession();
        drainSession();
        return m;
    }
    void stop() {
        manager->stopSession();
        drainSession();
    }
    capture::CaptureDevice& camera() { return *manager->videoDeviceInput()->device(); }

    std::shared_ptr<EventDelegate> events = std::make_shared<EventDelegate>();
};

}  // namespace sessiontest

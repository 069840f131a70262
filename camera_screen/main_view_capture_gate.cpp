// The camera screen's side of the capture gate: the one answer the screen's
// lock, its own presses and the watch's keys read for a change that could
// spoil a capture in flight.
#include "app/core/capture_gate.h"
#include "app/core/localization_tool.h"
#include "app/core/work_ledger.h"
#include "camera_screen/main_view.h"
#include "camera_screen/nd_exposure_controller.h"
#include "platform/dispatch/queue.h"
#include "platform/foundation/console.h"

namespace quorin {

namespace {

// How often a Stop that waits for a photo looks again, on the clock.
constexpr double stopRetrySeconds = 0.1;

// The screen's control for a change, when it has one.
ui::View* controlFor(const MainView& screen, CaptureChange change) {
    switch (change) {
        case CaptureChange::mode: return screen.modeSlectionButton.get();
        case CaptureChange::camera: return screen.fronCamerButton.get();
        case CaptureChange::gallery: return screen.galleryButtonView.get();
        default: return nullptr;
    }
}

}  // namespace

bool MainView::accepts(CaptureChange change) const {
    if (!captureGateLets(change)) return false;
    // The lock's part: a change with a control of its own waits while the
    // lock holds that control, from the watch as from the phone.
    return !controlFor(*this, change) || !controlsLocked_;
}

bool MainView::refusesChange(CaptureChange change) {
    if (accepts(change)) return false;
    foundation::print("Not changed while a capture holds it");
    showNotificationMessage(localizedText(captureGateRefusalKey));
    return true;
}

void MainView::applyCaptureGate() {
    for (auto change : {CaptureChange::mode, CaptureChange::camera, CaptureChange::gallery})
        if (auto* control = controlFor(*this, change)) control->setUserInteractionEnabled(accepts(change));
}

void MainView::stopNDExposure() {
    // A photo of the exposure still on its way (taken, its stack being
    // saved) is the exposure's result: Stop waits for it, then ends it.
    if (WorkLedger::shared().count(WorkKind::photo) > 0 && ndExposure().holdsStackInLedger()) {
        ui::Weak<MainView> weak(this);
        dispatch::Queue::main().asyncAfter(stopRetrySeconds, [weak] {
            if (auto* screen = weak.get()) screen->stopNDExposure();
        });
        return;
    }
    ndExposure().endExposure();
}

}  // namespace quorin

// The camera screen's side of the capture gate: the one answer the screen's
// lock, its own presses and the watch's keys read for a change that could
// spoil a capture in flight.
#include "app/core/capture_gate.h"
#include "app/core/localization_tool.h"
#include "app/core/work_ledger.h"
#include "camera_screen/main_view.h"
#include "platform/foundation/console.h"

namespace quorin {

namespace {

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

}  // namespace quorin

#include "app/core/capture_gate.h"

#include "app/core/work_ledger.h"

namespace quorin {

namespace {

// What a capture in flight must hold for `change` to spoil it.
unsigned spoils(CaptureChange change) {
    switch (change) {
        case CaptureChange::mode: return held::mode;
        case CaptureChange::camera:
        case CaptureChange::lens: return held::camera;
        case CaptureChange::hdrType: return held::hdrType;
        // The library stops the camera's session under a take or an exposure.
        case CaptureChange::gallery: return held::controls;
        case CaptureChange::soundPhoto:
        case CaptureChange::newWork: return held::nothing;
    }
    return held::nothing;
}

}  // namespace

bool captureGateLets(CaptureChange change) {
    auto& ledger = WorkLedger::shared();
    if (ledger.isQuitting()) return false;
    // A sound photo records on the microphone a take is using.
    if (change == CaptureChange::soundPhoto && ledger.takeUnfinished()) return false;
    const unsigned fixed = spoils(change);
    return fixed == held::nothing || !ledger.holds(fixed);
}

}  // namespace quorin

// Recordings stopped and not yet saved into the library (or kept and
// reported). Each is a take in the work ledger for as long as it is held,
// so the quit waits for it and the camera's controls stay locked meanwhile.
#pragma once

#include <memory>
#include <utility>

#include "app/core/work_ledger.h"
#include "platform/dispatch/notification_center.h"

namespace quorin {

// Posted (from any thread) each time a recording's hold ends.
inline constexpr const char* recordingHoldEndedNotification = "QuorinRecordingHoldEnded";

class UnfinishedRecordings {
public:
    // One recording is a take in the ledger for as long as the hold (or a
    // copy) lives; the finishing steps carry it to the library's answer. A
    // movie the quit's bound cuts short stays where Recovery lists it.
    std::shared_ptr<void> hold() const {
        auto ticket = WorkLedger::shared().open(
            {WorkKind::take, "", "a recording being saved into the library", {}, [] { return true; }});
        return std::shared_ptr<void>(nullptr, [ticket = std::move(ticket)](void*) {
            if (ticket) ticket->close();
            dispatch::NotificationCenter::defaultCenter().post(recordingHoldEndedNotification);
        });
    }
};

}  // namespace quorin

// Errors of the capture area. Operations that can fail return one (as an
// optional or an Expected); nothing throws.
#pragma once

#include <string>

namespace capture {

enum class CaptureErrorCode {
    unknown = -11800,
    outOfRange = -11801,  // a value outside the device's or format's range
    unsupported = -11802,  // the device or output cannot do what was asked
    notLockedForConfiguration = -11803,
    deviceLocked = -11804,  // the configuration lock could not be taken
    sessionNotRunning = -11805,
    noActiveConnection = -11806,
    invalidSettings = -11807,
    settingsReused = -11808,
    diskFull = -11809,
    maximumDurationReached = -11810,
    noDataCaptured = -11811,
    deviceNotConnected = -11814,
    interrupted = -11818,
    mediaServicesWereReset = -11819,
    fileWriteFailed = -11823,
    notAuthorized = -11852,  // camera or microphone access was refused
};

struct CaptureError {
    CaptureErrorCode code = CaptureErrorCode::unknown;
    std::string message;

    int codeValue() const { return static_cast<int>(code); }
    // "Error Domain=capture Code=-11819 \"message\"", for diagnostics.
    std::string text() const;
};

inline CaptureError makeError(CaptureErrorCode code, std::string message) { return {code, std::move(message)}; }

}  // namespace capture

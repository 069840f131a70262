/*
 * Turns the capture enumerations into text and maps session presets to fixed frame sizes. The text
 * functions are overloads, so the argument's type picks the table, and each known value comes back
 * as its enumerator's own spelling. The size lookup reports through its return value whether a
 * preset has a fixed size at all. No state is kept between calls, so they need no particular
 * order.
 */
#include "platform/capture/capture_types.h"

namespace capture {

std::string name(DeviceType type) {
    switch (type) {
    case DeviceType::builtInWideAngleCamera: return "builtInWideAngleCamera";
    case DeviceType::builtInUltraWideCamera: return "builtInUltraWideCamera";
    case DeviceType::builtInTelephotoCamera: return "builtInTelephotoCamera";
    case DeviceType::builtInDualCamera: return "builtInDualCamera";
    case DeviceType::builtInDualWideCamera: return "builtInDualWideCamera";
    case DeviceType::builtInTripleCamera: return "builtInTripleCamera";
    case DeviceType::builtInTrueDepthCamera: return "builtInTrueDepthCamera";
    case DeviceType::builtInLiDARDepthCamera: return "builtInLiDARDepthCamera";
    case DeviceType::builtInMicrophone: return "builtInMicrophone";
    }
    // Reached only by a value outside the enumerators, such as a cast integer. Because the switch
    // has no default, compilers that check enum switches can warn when a new enumerator lacks a
    // case.
    return "unknown";
}

std::string name(DevicePosition position) {
    switch (position) {
    case DevicePosition::unspecified: return "unspecified";
    case DevicePosition::back: return "back";
    case DevicePosition::front: return "front";
    }
    return "unknown";
}

std::string name(SessionPreset preset) {
    switch (preset) {
    case SessionPreset::photo: return "photo";
    case SessionPreset::high: return "high";
    case SessionPreset::medium: return "medium";
    case SessionPreset::low: return "low";
    case SessionPreset::vga640x480: return "vga640x480";
    case SessionPreset::hd1280x720: return "hd1280x720";
    case SessionPreset::hd1920x1080: return "hd1920x1080";
    case SessionPreset::hd3840x2160: return "hd3840x2160";
    case SessionPreset::iFrame960x540: return "iFrame960x540";
    case SessionPreset::iFrame1280x720: return "iFrame1280x720";
    case SessionPreset::inputPriority: return "inputPriority";
    }
    return "unknown";
}

std::string name(InterruptionReason reason) {
    switch (reason) {
    case InterruptionReason::videoDeviceNotAvailableInBackground: return "videoDeviceNotAvailableInBackground";
    case InterruptionReason::audioDeviceInUseByAnotherClient: return "audioDeviceInUseByAnotherClient";
    case InterruptionReason::videoDeviceInUseByAnotherClient: return "videoDeviceInUseByAnotherClient";
    case InterruptionReason::videoDeviceNotAvailableWithMultipleForegroundApps:
        return "videoDeviceNotAvailableWithMultipleForegroundApps";
    case InterruptionReason::videoDeviceNotAvailableDueToSystemPressure: return "videoDeviceNotAvailableDueToSystemPressure";
    }
    return "unknown";
}

std::string name(SystemPressureLevel level) {
    switch (level) {
    case SystemPressureLevel::nominal: return "nominal";
    case SystemPressureLevel::fair: return "fair";
    case SystemPressureLevel::serious: return "serious";
    case SystemPressureLevel::critical: return "critical";
    case SystemPressureLevel::shutdown: return "shutdown";
    }
    return "unknown";
}

// Writes out only when it returns true; on false the caller's value stays as it was, so test the
// result before using out. Sizes are landscape, longer side first: hd1280x720 gives {1280, 720}.
bool presetDimensions(SessionPreset preset, Dimensions& out) {
    switch (preset) {
    case SessionPreset::high:
    case SessionPreset::hd1920x1080: out = {1920, 1080}; return true;
    // Three presets share one size, so a preset cannot be recovered from its dimensions: low and
    // medium both give {640, 480}.
    case SessionPreset::medium:
    case SessionPreset::low:
    case SessionPreset::vga640x480: out = {640, 480}; return true;
    case SessionPreset::hd1280x720:
    case SessionPreset::iFrame1280x720: out = {1280, 720}; return true;
    case SessionPreset::hd3840x2160: out = {3840, 2160}; return true;
    case SessionPreset::iFrame960x540: out = {960, 540}; return true;
    // These two presets name no fixed size, so the caller has to get the dimensions elsewhere.
    case SessionPreset::photo:
    case SessionPreset::inputPriority: return false;
    }
    // A value outside the enumerators is answered like a preset without a size, with out
    // untouched.
    return false;
}

}  // namespace capture

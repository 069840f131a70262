// Small value types of the capture area: device kinds and positions, control
// modes, orientations, presets and geometry. The numeric values of the modes
// and orientations are the raw values the camera code stores and compares.
#pragma once

#include <cstdint>
#include <string>

#include "platform/imageio/geometry.h"

namespace capture {

enum class MediaType { video, audio, depthData };

enum class DeviceType {
    builtInWideAngleCamera,
    builtInUltraWideCamera,
    builtInTelephotoCamera,
    builtInDualCamera,      // wide-angle + telephoto
    builtInDualWideCamera,  // ultra-wide + wide-angle
    builtInTripleCamera,    // ultra-wide + wide-angle + telephoto
    builtInTrueDepthCamera,
    builtInLiDARDepthCamera,
    builtInMicrophone,
};

enum class DevicePosition { unspecified = 0, back = 1, front = 2 };

enum class VideoOrientation { portrait = 1, portraitUpsideDown = 2, landscapeRight = 3, landscapeLeft = 4 };

enum class FocusMode { locked = 0, autoFocus = 1, continuousAutoFocus = 2 };
enum class ExposureMode { locked = 0, autoExpose = 1, continuousAutoExposure = 2, custom = 3 };
enum class WhiteBalanceMode { locked = 0, autoWhiteBalance = 1, continuousAutoWhiteBalance = 2 };
enum class TorchMode { off = 0, on = 1, automatic = 2 };
enum class FlashMode { off = 0, on = 1, automatic = 2 };
enum class VideoStabilizationMode { off = 0, standard = 1, cinematic = 2, cinematicExtended = 3, automatic = -1 };
enum class QualityPrioritization { speed = 1, balanced = 2, quality = 3 };

enum class SessionPreset {
    photo,
    high,
    medium,
    low,
    vga640x480,
    hd1280x720,
    hd1920x1080,
    hd3840x2160,
    iFrame960x540,
    iFrame1280x720,
    inputPriority,  // the session leaves the device's active format alone
};

enum class SystemPressureLevel { nominal, fair, serious, critical, shutdown };

enum class InterruptionReason {
    videoDeviceNotAvailableInBackground = 1,
    audioDeviceInUseByAnotherClient = 2,
    videoDeviceInUseByAnotherClient = 3,
    videoDeviceNotAvailableWithMultipleForegroundApps = 4,
    videoDeviceNotAvailableDueToSystemPressure = 5,
};

enum class AuthorizationStatus { notDetermined = 0, restricted = 1, denied = 2, authorized = 3 };

enum class SemanticSegmentationMatteType { hair, skin, teeth, glasses };

enum class PhotoCodec { jpeg, hevc };

// What becomes of a frame whose taker (a delegate's queue, a movie writer) is
// still busy with earlier ones: in real time it is lost, as a camera's would
// be; a run that must see every frame (tests on the manual clock) waits.
enum class LateFramePolicy { dropWhenBusy, waitWhenBusy };

struct Dimensions {
    std::int32_t width = 0;
    std::int32_t height = 0;
    bool isZero() const { return width == 0 && height == 0; }
    friend bool operator==(const Dimensions&, const Dimensions&) = default;
};

// Points, sizes and rectangles are the image layer's.
using imageio::Point;
using imageio::Rect;
using imageio::Size;

struct WhiteBalanceGains {
    float red = 1;
    float green = 1;
    float blue = 1;
    friend bool operator==(const WhiteBalanceGains&, const WhiteBalanceGains&) = default;
};

struct TemperatureAndTint {
    float temperature = 0;  // kelvin
    float tint = 0;         // positive towards magenta, negative towards green
};

// Readable names, for diagnostics ("builtInWideAngleCamera", "back", ...).
std::string name(DeviceType type);
std::string name(DevicePosition position);
std::string name(SessionPreset preset);
std::string name(InterruptionReason reason);
std::string name(SystemPressureLevel level);

// The video dimensions a preset asks for; none for photo and inputPriority,
// which take the device's format as it is.
bool presetDimensions(SessionPreset preset, Dimensions& out);

}  // namespace capture

// Capture devices: the simulated cameras and the microphone.
//
// A camera has its formats and an active one, and every manual control of a
// phone camera: exposure (modes, custom duration and ISO, target bias,
// points of interest), focus (modes, lens position), white balance (gains,
// temperature and tint), torch, zoom with ramps, subject-area monitoring and
// the system-pressure state. Changes need the configuration lock, as on a
// phone; every lock and unlock is counted so tests can check that callers
// balance them, and locks can be made to fail. Automatic modes follow the
// scene at once (no convergence over frames); their results are what the
// getters answer.
//
// Left out: low-light boost, geometric distortion correction, face-driven
// auto focus, centre stage and the cinematic video modes.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/capture/capture_error.h"
#include "platform/capture/capture_types.h"
#include "platform/capture/device_format.h"
#include "platform/capture/scene.h"
#include "platform/capture/scene_renderer.h"
#include "platform/dispatch/notification_center.h"
#include "platform/pix/media_time.h"

namespace capture {

struct SystemPressureState {
    SystemPressureLevel level = SystemPressureLevel::nominal;
    bool peakPower = false;
    bool depthModuleTemperature = false;
    bool systemTemperature = false;
};

// Everything that makes a device what it is. The catalogue builds them from
// the device profile; tests may build their own.
struct DeviceDescription {
    std::string uniqueID;
    std::string localizedName;
    DeviceType deviceType = DeviceType::builtInWideAngleCamera;
    DevicePosition position = DevicePosition::back;
    std::vector<DeviceFormatRef> formats;
    std::size_t activeFormatIndex = 0;
    // Virtual devices: the lenses they switch between as the zoom grows, and
    // the zoom factors at which they switch (one fewer than the lenses).
    std::vector<Lens> lenses{Lens::wide};
    std::vector<double> switchOverZoomFactors;
    std::vector<std::string> constituentIDs;
    bool hasTorch = false;
    bool hasFlash = false;
    bool supportsCustomExposure = true;
    bool supportsCustomLensPosition = true;
    bool supportsFocus = true;
    float lensAperture = 1.78f;
    float focalLength = 6.86f;  // millimetres
    float maxWhiteBalanceGain = 6.0f;
    // Microphones: the positions of their audio ports.
    std::vector<DevicePosition> audioPorts;
};

class CaptureDevice {
public:
    explicit CaptureDevice(DeviceDescription description);
    ~CaptureDevice();
    CaptureDevice(const CaptureDevice&) = delete;
    CaptureDevice& operator=(const CaptureDevice&) = delete;

    // Identity.
    const std::string& uniqueID() const { return description_.uniqueID; }
    const std::string& localizedName() const { return description_.localizedName; }
    DeviceType deviceType() const { return description_.deviceType; }
    DevicePosition position() const { return description_.position; }
    bool hasMediaType(MediaType type) const;
    bool isVirtualDevice() const { return !description_.constituentIDs.empty(); }
    const std::vector<std::string>& constituentDeviceIDs() const { return description_.constituentIDs; }
    // The devices a virtual device is made of, looked up among the current devices.
    std::vector<std::shared_ptr<CaptureDevice>> constituentDevices() const;
    const std::vector<DevicePosition>& audioPortPositions() const { return description_.audioPorts; }
    bool isConnected() const;
    // "<CaptureDevice Back Camera (builtInWideAngleCamera, back)>".
    std::string text() const;

    // Configuration lock. nullopt when locked; the error when refused.
    [[nodiscard]] std::optional<CaptureError> lockForConfiguration();
    void unlockForConfiguration();
    bool isLockedForConfiguration() const;
    struct LockCounters {
        int locks = 0;              // successful locks
        int unlocks = 0;            // unlocks of a held lock
        int failures = 0;           // refused locks
        int unbalancedUnlocks = 0;  // unlocks without a lock held
        int changesRefused = 0;     // changes tried without the lock
    };
    LockCounters lockCounters() const;
    // The next `count` locks fail with `error` (count < 0: every lock).
    void failLocksForTesting(int count, CaptureError error = {CaptureErrorCode::deviceLocked, "The device is in use"});
    void resetLockCountersForTesting();

    // Formats and frame rate.
    const std::vector<DeviceFormatRef>& formats() const { return description_.formats; }
    DeviceFormatRef activeFormat() const;
    std::optional<CaptureError> setActiveFormat(const DeviceFormatRef& format);
    pix::MediaTime activeVideoMinFrameDuration() const;
    pix::MediaTime activeVideoMaxFrameDuration() const;
    // An invalid time restores the format's default (30 frames per second where it can).
    std::optional<CaptureError> setActiveVideoMinFrameDuration(pix::MediaTime duration);
    std::optional<CaptureError> setActiveVideoMaxFrameDuration(pix::MediaTime duration);
    std::optional<DepthDataFormat> activeDepthDataFormat() const;
    std::optional<CaptureError> setActiveDepthDataFormat(const DepthDataFormat& format);

    // Exposure.
    bool isExposureModeSupported(ExposureMode mode) const;
    ExposureMode exposureMode() const;
    std::optional<CaptureError> setExposureMode(ExposureMode mode);
    bool isExposurePointOfInterestSupported() const;
    Point exposurePointOfInterest() const;
    std::optional<CaptureError> setExposurePointOfInterest(Point point);
    pix::MediaTime exposureDuration() const;
    float iso() const;
    float lensAperture() const { return description_.lensAperture; }
    float focalLength() const { return description_.focalLength; }
    // Custom exposure: nullopt keeps the current duration or ISO. The
    // completion gets the time stamp of the first frame with the new values
    // and runs on the device's own queue.
    using SyncCompletion = std::function<void(pix::MediaTime syncTime)>;
    std::optional<CaptureError> setExposureModeCustom(std::optional<pix::MediaTime> duration, std::optional<float> iso,
                                                      SyncCompletion completion = {});
    float exposureTargetBias() const;
    float minExposureTargetBias() const { return -8; }
    float maxExposureTargetBias() const { return 8; }
    std::optional<CaptureError> setExposureTargetBias(float bias, SyncCompletion completion = {});
    // How far (EV) the current exposure is from what the meter asks for.
    float exposureTargetOffset() const;
    // The duration and ISO the automatic exposure would choose now with this
    // bias (exposure brackets).
    std::pair<pix::MediaTime, float> meteredExposure(float bias) const;

    // Focus.
    bool isFocusModeSupported(FocusMode mode) const;
    FocusMode focusMode() const;
    std::optional<CaptureError> setFocusMode(FocusMode mode);
    bool isFocusPointOfInterestSupported() const;
    Point focusPointOfInterest() const;
    std::optional<CaptureError> setFocusPointOfInterest(Point point);
    float lensPosition() const;
    bool isLockingFocusWithCustomLensPositionSupported() const;
    // nullopt keeps the lens where it is.
    std::optional<CaptureError> setFocusModeLocked(std::optional<float> lensPosition, SyncCompletion completion = {});

    // White balance.
    bool isWhiteBalanceModeSupported(WhiteBalanceMode mode) const;
    WhiteBalanceMode whiteBalanceMode() const;
    std::optional<CaptureError> setWhiteBalanceMode(WhiteBalanceMode mode);
    WhiteBalanceGains deviceWhiteBalanceGains() const;
    // The gains the automatic mode would use now.
    WhiteBalanceGains grayWorldDeviceWhiteBalanceGains() const;
    float maxWhiteBalanceGain() const { return description_.maxWhiteBalanceGain; }
    bool isLockingWhiteBalanceWithCustomDeviceGainsSupported() const;
    // nullopt keeps the current gains. Each gain must lie in 1 ... max.
    std::optional<CaptureError> setWhiteBalanceModeLocked(std::optional<WhiteBalanceGains> gains,
                                                          SyncCompletion completion = {});
    TemperatureAndTint temperatureAndTintValues(WhiteBalanceGains gains) const;
    WhiteBalanceGains deviceWhiteBalanceGains(TemperatureAndTint values) const;

    // Torch and flash.
    bool hasTorch() const { return description_.hasTorch; }
    bool hasFlash() const { return description_.hasFlash; }
    bool isTorchAvailable() const;
    bool isTorchActive() const;
    bool isTorchModeSupported(TorchMode mode) const;
    TorchMode torchMode() const;
    std::optional<CaptureError> setTorchMode(TorchMode mode);
    float torchLevel() const;
    // Level in (0, 1], no more than the level the system pressure allows.
    std::optional<CaptureError> setTorchModeOn(float level);
    float maxAvailableTorchLevel() const;

    // Zoom. Ramps move by `rate` powers of two per second on the program clock.
    double videoZoomFactor() const;
    std::optional<CaptureError> setVideoZoomFactor(double factor);
    std::optional<CaptureError> rampToVideoZoomFactor(double factor, float rate);
    std::optional<CaptureError> cancelVideoZoomRamp();
    bool isRampingVideoZoom() const;
    double minAvailableVideoZoomFactor() const { return 1; }
    double maxAvailableVideoZoomFactor() const;
    const std::vector<double>& virtualDeviceSwitchOverVideoZoomFactors() const {
        return description_.switchOverZoomFactors;
    }

    // Subject-area monitoring: while enabled, a change of the scene in front
    // of the camera posts kSubjectAreaDidChangeNotification with this device.
    bool isSubjectAreaChangeMonitoringEnabled() const;
    std::optional<CaptureError> setSubjectAreaChangeMonitoringEnabled(bool enabled);
    // What a real change of the subject does: posts when monitoring is on.
    void simulateSubjectAreaChange();

    // System pressure, from the device profile's thermal state at creation.
    SystemPressureState systemPressureState() const;
    [[nodiscard]] dispatch::ObserverToken observeSystemPressureState(std::function<void(SystemPressureState)> observer);
    void setSystemPressureStateForTesting(SystemPressureState state);

    // The session's own choice of format for its preset (no lock needed).
    void setActiveFormatForSession(const DeviceFormatRef& format);

    // Sessions: a device streams into one session at a time.
    const void* owningSession() const;
    bool claim(const void* session);
    void release(const void* session);

    // The device's state for a frame at scene time `time`: what the renderer
    // needs, with automatic modes resolved. `sensor` is the frame's landscape size.
    CameraView frameView(double time, std::uint64_t frameNumber) const;
    // The lens the device looks through now (virtual devices switch with the zoom).
    Lens currentLens() const;

private:
    struct State;
    bool changeAllowed() const;  // with mutex_ held
    DeviceDescription description_;
    mutable std::mutex mutex_;
    std::unique_ptr<State> state_;
};

using CaptureDeviceRef = std::shared_ptr<CaptureDevice>;

inline constexpr const char* kSubjectAreaDidChangeNotification = "CaptureDeviceSubjectAreaDidChange";

}  // namespace capture

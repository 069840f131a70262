// Finding devices: the cameras and microphone of the simulated phone, made
// from the device profile (foundation::deviceProfile()). A phone with three
// back cameras and LiDAR offers every type; one with two lacks the
// telephoto, the triple, the dual and the LiDAR devices; one with one back
// camera has the wide-angle and the front cameras only.
//
// The device list is built when first asked for and again whenever the
// profile has changed; resetDevices() builds fresh devices (tests).
// Access to the camera and microphone is asked for here as well.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/capture/capture_device.h"
#include "platform/foundation/device_profile.h"

namespace capture {

class DiscoverySession {
public:
    // Devices of the given types (in that order), of the media type when
    // one is given, at the position unless it is unspecified.
    DiscoverySession(std::vector<DeviceType> deviceTypes, std::optional<MediaType> mediaType, DevicePosition position);
    const std::vector<CaptureDeviceRef>& devices() const { return devices_; }

private:
    std::vector<CaptureDeviceRef> devices_;
};

// The device of that type at that position; none when the phone has none.
CaptureDeviceRef defaultDevice(DeviceType type, std::optional<MediaType> mediaType, DevicePosition position);
// The back wide-angle camera for video, the microphone for audio.
CaptureDeviceRef defaultDevice(MediaType mediaType);
CaptureDeviceRef deviceWithUniqueID(const std::string& uniqueID);
std::vector<CaptureDeviceRef> allDevices();

// Builds every device anew from the current profile.
void resetDevices();
// Tests: adds a device of their own making (until the next reset).
void addDeviceForTesting(CaptureDeviceRef device);

// The devices a profile offers, freshly made (the catalogue).
std::vector<CaptureDeviceRef> makeDevices(const foundation::DeviceProfile& profile);

// Camera and microphone access. Denied or restricted access makes device
// inputs fail; the answer a request gets is set by the simulated user. The
// microphone's access is the media layer's record permission.
AuthorizationStatus authorizationStatus(MediaType mediaType);
void setAuthorizationStatus(MediaType mediaType, AuthorizationStatus status);
// While not determined, a request asks the user, who answers `grant`
// (granted unless a test says otherwise); the completion runs on a queue of
// the capture area.
void requestAccess(MediaType mediaType, std::function<void(bool granted)> completion);
void setAccessRequestAnswer(MediaType mediaType, bool grant);

}  // namespace capture

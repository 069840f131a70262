// Device inputs: a device offered to a session, with one port per stream it
// makes (a camera's video and, for depth cameras, depth; a microphone's
// audio from each of its capsules).
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/capture/capture_device.h"
#include "platform/foundation/expected.h"

namespace capture {

class DeviceInput;

struct InputPort {
    MediaType mediaType = MediaType::video;
    DeviceType sourceDeviceType = DeviceType::builtInWideAngleCamera;
    DevicePosition sourceDevicePosition = DevicePosition::unspecified;
    DeviceInput* input = nullptr;  // the input that owns the port
};

using InputPortRef = std::shared_ptr<InputPort>;

class DeviceInput {
public:
    // Fails when access to the device's media was denied or restricted.
    static foundation::Expected<std::shared_ptr<DeviceInput>, CaptureError> create(CaptureDeviceRef device);

    const CaptureDeviceRef& device() const { return device_; }
    const std::vector<InputPortRef>& ports() const { return ports_; }
    // Ports of a media type, from a source of that type and position
    // (unspecified matches any).
    std::vector<InputPortRef> ports(MediaType mediaType, std::optional<DeviceType> sourceType = std::nullopt,
                                    DevicePosition position = DevicePosition::unspecified) const;
    // "<DeviceInput: Back Camera>"; a microphone's reads "<DeviceInput: Built-in Microphone>".
    std::string text() const;

private:
    explicit DeviceInput(CaptureDeviceRef device);
    CaptureDeviceRef device_;
    std::vector<InputPortRef> ports_;
};

using DeviceInputRef = std::shared_ptr<DeviceInput>;

}  // namespace capture

/*
 * Wraps a capture device as a session input and describes its streams as ports. The factory checks
 * the device and its access first, and the private constructor then builds the port list once, in
 * an order that callers picking the first match depend on. The filtered lookup reads that list and
 * returns shared references to the same ports.
 */
#include "platform/capture/capture_input.h"

#include "platform/capture/device_discovery.h"

namespace capture {

foundation::Expected<DeviceInputRef, CaptureError> DeviceInput::create(CaptureDeviceRef device) {
    if (!device) return foundation::unexpected(CaptureError{CaptureErrorCode::deviceNotConnected, "No device"});
    // A device with audio is checked against microphone access, whatever else it offers; the rest
    // are checked as cameras.
    MediaType media = device->hasMediaType(MediaType::audio) ? MediaType::audio : MediaType::video;
    auto status = authorizationStatus(media);
    // Only an explicit refusal fails here, so an input can be made while access is still
    // undecided.
    if (status == AuthorizationStatus::denied || status == AuthorizationStatus::restricted) {
        return foundation::unexpected(CaptureError{
            CaptureErrorCode::notAuthorized,
            media == MediaType::audio ? "Microphone access is not allowed" : "Camera access is not allowed"});
    }
    return DeviceInputRef(new DeviceInput(std::move(device)));
}

DeviceInput::DeviceInput(CaptureDeviceRef device) : device_(std::move(device)) {
    auto port = [&](MediaType media, DevicePosition position) {
        auto p = std::make_shared<InputPort>();
        p->mediaType = media;
        p->sourceDeviceType = device_->deviceType();
        p->sourceDevicePosition = position;
        // A plain back pointer: a port kept alive through its shared reference must not be
        // followed once the input is gone.
        p->input = this;
        ports_.push_back(p);
    };
    if (device_->hasMediaType(MediaType::audio)) {
        // The unspecified port comes first, so implicit connections, which take the front port,
        // get this one rather than a single capsule's.
        port(MediaType::audio, DevicePosition::unspecified);
        for (auto position : device_->audioPortPositions()) port(MediaType::audio, position);
        return;
    }
    port(MediaType::video, device_->position());
    if (device_->hasMediaType(MediaType::depthData)) port(MediaType::depthData, device_->position());
}

std::vector<InputPortRef> DeviceInput::ports(MediaType mediaType, std::optional<DeviceType> sourceType,
                                             DevicePosition position) const {
    std::vector<InputPortRef> out;
    for (const auto& p : ports_) {
        if (p->mediaType != mediaType) continue;
        if (sourceType && p->sourceDeviceType != *sourceType) continue;
        // Asking for audio at the back position skips the unspecified port, because only the
        // request's position acts as a wildcard, not the port's.
        if (position != DevicePosition::unspecified && p->sourceDevicePosition != position) continue;
        out.push_back(p);
    }
    return out;
}

std::string DeviceInput::text() const { return "<DeviceInput: " + device_->localizedName() + ">"; }

}  // namespace capture

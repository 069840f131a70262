/*
 * Answers questions about one stream from the connection's own settings and the device behind its
 * first port. Automatic mirroring and the active stabilisation are worked out at each call, so a
 * new active format shows at once. Whether the session runs is read through a pointer set from
 * outside.
 */
#include "platform/capture/capture_connection.h"

namespace capture {

Connection::Connection(std::vector<InputPortRef> ports, Output* output) : ports_(std::move(ports)), output_(output) {}

Connection::Connection(InputPortRef port, PreviewLayer* layer) : ports_{std::move(port)}, layer_(layer) {
    orientation_ = VideoOrientation::portrait;
}

CaptureDeviceRef Connection::sourceDevice() const {
    if (ports_.empty() || !ports_.front()->input) return nullptr;
    return ports_.front()->input->device();
}

bool Connection::isActive() const {
    // Loaded once, so the null test and the read use the same pointer even if it is replaced
    // meanwhile.
    const auto* running = running_.load();
    return enabled_ && running && running->load();
}

bool Connection::isVideoMirrored() const {
    // While this is on, the value given to setVideoMirrored is kept but has no effect.
    if (autoMirror_) {
        auto device = sourceDevice();
        return device && device->position() == DevicePosition::front && mediaType() == MediaType::video;
    }
    return mirrored_;
}

bool Connection::isVideoStabilizationSupported() const {
    auto device = sourceDevice();
    if (!device || mediaType() != MediaType::video) return false;
    auto format = device->activeFormat();
    return format && format->isVideoStabilizationModeSupported(VideoStabilizationMode::standard);
}

VideoStabilizationMode Connection::activeVideoStabilizationMode() const {
    auto device = sourceDevice();
    VideoStabilizationMode preferred = preferredStabilization_;
    if (!device || preferred == VideoStabilizationMode::off) return VideoStabilizationMode::off;
    auto format = device->activeFormat();
    if (!format) return VideoStabilizationMode::off;
    // Automatic tries only the standard mode; a format without it gives off, whatever else it
    // supports.
    if (preferred == VideoStabilizationMode::automatic) {
        return format->isVideoStabilizationModeSupported(VideoStabilizationMode::standard) ? VideoStabilizationMode::standard
                                                                                          : VideoStabilizationMode::off;
    }
    return format->isVideoStabilizationModeSupported(preferred) ? preferred : VideoStabilizationMode::off;
}

}  // namespace capture

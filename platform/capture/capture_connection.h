// Connections: a stream from input ports to one output or to a preview
// layer, with the stream's orientation, mirroring and stabilisation. The
// session makes them when inputs and outputs are added; a multi-camera
// session's owner makes them explicitly.
#pragma once

#include <atomic>
#include <memory>
#include <vector>

#include "platform/capture/capture_input.h"

namespace capture {

class Output;
class PreviewLayer;

class Connection {
public:
    Connection(std::vector<InputPortRef> ports, Output* output);
    Connection(InputPortRef port, PreviewLayer* layer);

    const std::vector<InputPortRef>& inputPorts() const { return ports_; }
    MediaType mediaType() const { return ports_.empty() ? MediaType::video : ports_.front()->mediaType; }
    Output* output() const { return output_; }
    PreviewLayer* videoPreviewLayer() const { return layer_; }
    // The device the connection's first port belongs to.
    CaptureDeviceRef sourceDevice() const;

    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled) { enabled_ = enabled; }
    // Enabled, and its input is in a running session.
    bool isActive() const;

    bool isVideoOrientationSupported() const { return mediaType() != MediaType::audio; }
    VideoOrientation videoOrientation() const { return orientation_; }
    void setVideoOrientation(VideoOrientation orientation) { orientation_ = orientation; }

    bool isVideoMirroringSupported() const { return mediaType() != MediaType::audio; }
    // While mirroring is adjusted automatically, front cameras are mirrored.
    bool isVideoMirrored() const;
    void setVideoMirrored(bool mirrored) { mirrored_ = mirrored; }
    bool automaticallyAdjustsVideoMirroring() const { return autoMirror_; }
    void setAutomaticallyAdjustsVideoMirroring(bool automatic) { autoMirror_ = automatic; }

    bool isVideoStabilizationSupported() const;
    VideoStabilizationMode preferredVideoStabilizationMode() const { return preferredStabilization_; }
    void setPreferredVideoStabilizationMode(VideoStabilizationMode mode) { preferredStabilization_ = mode; }
    // What the device's active format lets the preferred mode become.
    VideoStabilizationMode activeVideoStabilizationMode() const;

    // The session that made or took the connection (set by the session).
    void setSessionRunningFlag(const std::atomic<bool>* running) { running_ = running; }

private:
    std::vector<InputPortRef> ports_;
    Output* output_ = nullptr;
    PreviewLayer* layer_ = nullptr;
    std::atomic<bool> enabled_{true};
    std::atomic<VideoOrientation> orientation_{VideoOrientation::landscapeRight};
    std::atomic<bool> mirrored_{false};
    std::atomic<bool> autoMirror_{true};
    std::atomic<VideoStabilizationMode> preferredStabilization_{VideoStabilizationMode::off};
    std::atomic<const std::atomic<bool>*> running_{nullptr};
};

using ConnectionRef = std::shared_ptr<Connection>;

}  // namespace capture

// Capture sessions: inputs and outputs joined by connections, a preset that
// chooses the cameras' formats, and the frame driver that runs the
// simulated cameras.
//
// Configuration may be bracketed by begin/commitConfiguration; additions the
// session cannot take are refused (canAdd... answers first). While running,
// the session makes one frame per frame duration of its cameras: on the
// program clock (real time in the application; a ManualClock in tests, whose
// advance makes the frames due), or on demand with deliverFrames. Frames made
// by deliverFrames, or on the clock under the waitWhenBusy policy, are handed
// to the outputs' delegates and waited for, so a test sees them all when the
// call returns.
//
// The session posts its notifications on the default notification centre
// with itself as the object: started and stopped running, run-time errors
// (user info kSessionErrorKey: a CaptureError), interruptions (user info
// kSessionInterruptionReasonKey: an InterruptionReason) and their end.
// Interruptions and run-time errors are raised by the simulate... calls, and
// by a camera whose system pressure reaches shutdown.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/capture/capture_output.h"
#include "platform/dispatch/notification_center.h"

namespace capture {

class PreviewLayer;

inline constexpr const char* kSessionDidStartRunningNotification = "CaptureSessionDidStartRunning";
inline constexpr const char* kSessionDidStopRunningNotification = "CaptureSessionDidStopRunning";
inline constexpr const char* kSessionRuntimeErrorNotification = "CaptureSessionRuntimeError";
inline constexpr const char* kSessionWasInterruptedNotification = "CaptureSessionWasInterrupted";
inline constexpr const char* kSessionInterruptionEndedNotification = "CaptureSessionInterruptionEnded";
inline constexpr const char* kSessionErrorKey = "error";
inline constexpr const char* kSessionInterruptionReasonKey = "reason";

class Session {
public:
    Session();
    virtual ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Preset.
    bool canSetSessionPreset(SessionPreset preset) const;
    SessionPreset sessionPreset() const;
    // False (and nothing changes) when the preset cannot be set.
    bool setSessionPreset(SessionPreset preset);

    // Configuration.
    void beginConfiguration();
    void commitConfiguration();
    bool isConfiguring() const;

    bool canAddInput(const DeviceInputRef& input) const;
    bool addInput(const DeviceInputRef& input);
    void removeInput(const DeviceInputRef& input);
    std::vector<DeviceInputRef> inputs() const;

    bool canAddOutput(const OutputRef& output) const;
    bool addOutput(const OutputRef& output);
    void removeOutput(const OutputRef& output);
    std::vector<OutputRef> outputs() const;

    // Explicit wiring (multi-camera sessions use only these).
    bool addInputWithNoConnections(const DeviceInputRef& input);
    bool addOutputWithNoConnections(const OutputRef& output);
    bool canAddConnection(const ConnectionRef& connection) const;
    bool addConnection(const ConnectionRef& connection);
    void removeConnection(const ConnectionRef& connection);
    std::vector<ConnectionRef> connections() const;

    // Running.
    void startRunning();
    void stopRunning();
    bool isRunning() const;
    bool isInterrupted() const;
    // Called with the new running state on the thread that changed it.
    [[nodiscard]] dispatch::ObserverToken observeRunning(std::function<void(bool running)> observer);

    // Frames. Automatic delivery follows the program clock while running;
    // manual delivery makes frames only through deliverFrames.
    enum class FrameDelivery { automatic, manual };
    void setFrameDelivery(FrameDelivery delivery);
    // Makes `count` frames now (while running and not interrupted), hands
    // them to the outputs and, unless told not to, waits for their delegates
    // (other than the main queue's) to take them; returns how many were made.
    // While waiting, the frames form a pipeline: frame N + 1 is rendered
    // while the delegates take frame N and handed over once they are done,
    // so order and every frame are kept and the camera never waits idle.
    int deliverFrames(int count = 1, bool waitForDelegates = true);
    // A taker that falls behind (an output's delegate, a live recording's
    // writer) loses frames by default; under waitWhenBusy each clock frame
    // waits for the delegates and each recorded sample for its writer.
    void setLateFramePolicy(LateFramePolicy policy);
    LateFramePolicy lateFramePolicy() const;
    // The policy sessions made from now on start with (dropWhenBusy unless
    // told): a run on a script's clock records every frame, as no real time
    // passes between its frames for a taker to fall behind in.
    static void setDefaultLateFramePolicy(LateFramePolicy policy);
    static LateFramePolicy defaultLateFramePolicy();
    // Benchmarks: frames from the replay's pictures (where one fits) in
    // place of the camera's renders; null renders again.
    void setFrameReplay(std::shared_ptr<const FrameReplay> replay);
    // Presentation time of the latest frame (zero before the first).
    pix::MediaTime currentTime() const;
    std::uint64_t framesDelivered() const;

    // What a phone would do on its own.
    void simulateRuntimeError(CaptureError error);
    void simulateInterruption(InterruptionReason reason);
    void simulateInterruptionEnded();

    // Tests: refuse inputs, outputs or connections the predicate names.
    void setInputRefusalForTesting(std::function<bool(const DeviceInput&)> refuse);
    void setOutputRefusalForTesting(std::function<bool(const Output&)> refuse);
    void setConnectionRefusalForTesting(std::function<bool(const Connection&)> refuse);
    // The same for every session made from now on (empty functions: none).
    static void setRefusalsForNewSessionsForTesting(std::function<bool(const DeviceInput&)> input,
                                                    std::function<bool(const Output&)> output,
                                                    std::function<bool(const Connection&)> connection);

    // Preview layers follow the session's first camera (PreviewLayer calls these).
    void attachPreviewLayer(PreviewLayer* layer, bool connect);
    void detachPreviewLayer(PreviewLayer* layer);

    // The shape of the video buffers of the connection's device for an
    // output: the format's size, or the preview size for photo sessions
    // and outputs that ask for it (landscape).
    Dimensions videoDimensions(const Connection& connection, bool previewSized) const;

protected:
    virtual bool isMultiCam() const { return false; }

private:
    struct Core;
    std::shared_ptr<Core> core_;
};

// A session that streams several cameras at once. It only takes explicit
// connections and the inputPriority preset.
class MultiCamSession : public Session {
public:
    static bool isMultiCamSupported();
    MultiCamSession();

protected:
    bool isMultiCam() const override { return true; }
};

}  // namespace capture

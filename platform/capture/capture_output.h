// Outputs: what a session's streams end in (video frames, sound, depth,
// photos, movie files). Each output takes one connection per media type it
// accepts; the session feeds it once per frame on the session's frame queue.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <tuple>
#include <vector>

#include "platform/capture/capture_connection.h"
#include "platform/capture/frame_replay.h"
#include "platform/capture/scene_renderer.h"
#include "platform/dispatch/queue.h"
#include "platform/pix/media_time.h"
#include "platform/pix/pixel_buffer.h"

namespace capture {

class Session;
class DataOutputSynchronizer;

struct FrameTick {
    pix::MediaTime time;      // presentation time of the frame
    pix::MediaTime duration;  // until the next frame
    std::uint64_t number = 0;
};

// What one frame tick knows: each device's state and the frames already
// rendered for it, so outputs that want the same picture share one render.
class FrameContext {
public:
    // With a replay, frames are its pictures in turn rather than renders.
    explicit FrameContext(FrameTick tick, std::shared_ptr<const FrameReplay> replay = nullptr)
        : tick_(tick), replay_(std::move(replay)) {}
    const FrameTick& tick() const { return tick_; }

    // The device's view for this frame with the connection's orientation,
    // mirroring and stabilisation.
    CameraView view(const Connection& connection);
    // A BGRA frame of that view at `size` (fresh, or shared with another
    // output asking for the same); `into` receives it when given.
    pix::PixelBufferRef frame(const Connection& connection, Dimensions size, pix::PixelBufferRef into = nullptr);
    // The same in the sensor's own orientation, unmirrored (movie files turn
    // their pictures with a display transform instead).
    pix::PixelBufferRef sensorFrame(const Connection& connection, Dimensions size);

private:
    pix::PixelBufferRef render(const Connection& connection, CameraView view, Dimensions size, pix::PixelBufferRef into);
    FrameTick tick_;
    std::shared_ptr<const FrameReplay> replay_;
    std::map<const CaptureDevice*, CameraView> views_;
    struct Rendered {
        const CaptureDevice* device;
        Dimensions size;
        VideoOrientation orientation;
        bool mirrored;
        VideoStabilizationMode stabilization;
        pix::PixelBufferRef buffer;
    };
    std::vector<Rendered> rendered_;
};

// Landscape dimensions of a buffer in a connection's orientation.
Dimensions orientedDimensions(Dimensions landscape, VideoOrientation orientation);

// An output's delegate and the queue it is told on, read and set from any thread.
template <class Delegate>
class DelegateSlot {
public:
    // A null delegate drops the queue too.
    void set(Delegate* delegate, dispatch::Queue* queue) {
        std::lock_guard lock(mutex_);
        delegate_ = delegate;
        queue_ = delegate ? queue : nullptr;
    }
    Delegate* delegate() const {
        std::lock_guard lock(mutex_);
        return delegate_;
    }
    // The queue while a delegate listens; null otherwise.
    dispatch::Queue* queue() const {
        std::lock_guard lock(mutex_);
        return delegate_ ? queue_ : nullptr;
    }
    std::vector<std::weak_ptr<dispatch::QueueCore>> queues() const {
        std::lock_guard lock(mutex_);
        if (!queue_) return {};
        return {queue_->core()};
    }

private:
    mutable std::mutex mutex_;
    Delegate* delegate_ = nullptr;
    dispatch::Queue* queue_ = nullptr;
};

class Output : public std::enable_shared_from_this<Output> {
public:
    virtual ~Output();
    Output(const Output&) = delete;
    Output& operator=(const Output&) = delete;

    std::vector<ConnectionRef> connections() const;
    ConnectionRef connection(MediaType mediaType) const;
    // The session the output is in (none when it is in none).
    Session* session() const;
    virtual std::string text() const = 0;
    virtual bool acceptsMediaType(MediaType mediaType) const = 0;

protected:
    Output() = default;
    friend class Session;
    friend class DataOutputSynchronizer;

    // On the session's frame queue, once per frame while the session runs.
    virtual void deliverFrame(FrameContext&) {}
    // Before deliverFrame, when the session renders a frame while the takers
    // of the one before are still busy: what can be made ahead is made here.
    virtual void prepareFrame(FrameContext&) {}
    // Queues the output hands its deliveries to.
    virtual std::vector<std::weak_ptr<dispatch::QueueCore>> deliveryQueues() const { return {}; }
    virtual void sessionStarted() {}
    virtual void sessionStopped() {}
    // Orientation of the connections the session makes for the output.
    virtual VideoOrientation defaultVideoOrientation() const { return VideoOrientation::landscapeRight; }
    // A single-camera session takes one output of this kind at most.
    virtual bool uniquePerSession() const { return false; }

    // The active connection of a media type (enabled, in a running session).
    ConnectionRef activeConnection(MediaType mediaType) const;
    DataOutputSynchronizer* synchronizer() const;

private:
    void attach(Session* session);
    void addConnection(ConnectionRef connection);
    void removeConnection(const Connection* connection);
    void setSynchronizer(DataOutputSynchronizer* synchronizer);

    mutable std::mutex mutex_;
    Session* session_ = nullptr;
    std::vector<ConnectionRef> connections_;
    DataOutputSynchronizer* synchronizer_ = nullptr;
};

using OutputRef = std::shared_ptr<Output>;

}  // namespace capture

/*
 * Renders a depth map for each frame and hands it either to the synchroniser or to the delegate on
 * its queue. deliverFrame stops early when there is no connection, no active depth format or
 * nobody to receive the map, so no rendering is wasted. inFlight_ counts deliveries queued but not
 * finished, and decides whether a new frame is late.
 */
#include "platform/capture/depth_data_output.h"

namespace capture {

void DepthDataOutput::setDelegate(DepthDataOutputDelegate* delegate, dispatch::Queue* queue) {
    std::lock_guard lock(mutex_);
    delegate_ = delegate;
    // Removing the delegate drops the queue too, so deliveryQueues then reports none.
    queue_ = delegate ? queue : nullptr;
}

DepthDataOutputDelegate* DepthDataOutput::delegate() const {
    std::lock_guard lock(mutex_);
    return delegate_;
}

void DepthDataOutput::deliverFrame(FrameContext& context) {
    auto c = activeConnection(MediaType::depthData);
    if (!c) return;
    auto device = c->sourceDevice();
    auto format = device ? device->activeDepthDataFormat() : std::nullopt;
    if (!format) return;
    dispatch::Queue* queue;
    bool listening;
    {
        std::lock_guard lock(mutex_);
        queue = queue_;
        listening = delegate_ && queue_;
    }
    DataOutputSynchronizer* sync = synchronizer();
    if (!sync && !listening) return;
    const pix::MediaTime time = context.tick().time;
    // One unfinished delivery is enough to make this frame late; it is dropped before the map is
    // rendered. Synchronised frames skip this test. The queue is not null here, since without a
    // synchroniser the method goes on only when listening is true.
    if (!sync && discardLate_ && inFlight_->load() > 0) {
        queue->async([weak = weak_from_this(), c, time] {
            auto self = std::static_pointer_cast<DepthDataOutput>(weak.lock());
            if (!self) return;
            if (auto* d = self->delegate()) d->didDropDepthData(*self, time, *c, DropReason::lateData);
        });
        return;
    }
    Dimensions size = orientedDimensions(format->dimensions, c->videoOrientation());
    auto map = pix::PixelBuffer::create(size.width, size.height, format->type);
    if (!map) return;
    CameraView view = context.view(*c);
    view.stabilization = VideoStabilizationMode::off;
    renderDepth(view, *map, filtering_);
    bool lidar = device->deviceType() == DeviceType::builtInLiDARDepthCamera;
    DepthData data(map, filtering_, lidar ? DepthDataAccuracy::absolute : DepthDataAccuracy::relative);
    if (sync) {
        sync->collect(this, SynchronizedDepthData{data, time, false, DropReason::none});
        return;
    }
    // Raised before queueing, so the next frame already sees this delivery as pending.
    inFlight_->fetch_add(1);
    queue->async([weak = weak_from_this(), c, data, time, inFlight = inFlight_] {
        if (auto self = std::static_pointer_cast<DepthDataOutput>(weak.lock())) {
            if (auto* d = self->delegate()) d->didOutputDepthData(*self, data, time, *c);
        }
        // The counter is captured by shared pointer and lowered outside the check, so it stays
        // balanced even when the output or its delegate has gone.
        inFlight->fetch_sub(1);
    });
}

std::vector<std::weak_ptr<dispatch::QueueCore>> DepthDataOutput::deliveryQueues() const {
    std::lock_guard lock(mutex_);
    if (!queue_) return {};
    return {queue_->core()};
}

}  // namespace capture

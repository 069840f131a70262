/*
 * Holds what outputs share: the per-tick frame cache and the record of an output's session,
 * connections and synchronizer. During a tick, each request for a picture goes through the view,
 * which adds the connection's settings to the device's state, and then through the render step,
 * which reuses an equal picture made earlier in the tick. The attachment fields are guarded by the
 * output's own mutex, and getters return copies.
 */
#include "platform/capture/capture_output.h"

#include <algorithm>

namespace capture {

// Swaps the sides for portrait: 1920x1080 becomes 1080x1920.
Dimensions orientedDimensions(Dimensions landscape, VideoOrientation orientation) {
    bool portrait = orientation == VideoOrientation::portrait || orientation == VideoOrientation::portraitUpsideDown;
    return portrait ? Dimensions{landscape.height, landscape.width} : landscape;
}

CameraView FrameContext::view(const Connection& connection) {
    auto device = connection.sourceDevice();
    CameraView v;
    if (device) {
        // The device is asked once per tick, so connections to one camera see the same state.
        // Orientation, mirroring and stabilization go on the copy below, leaving the cached view
        // free of any one connection's settings.
        auto it = views_.find(device.get());
        if (it == views_.end()) {
            it = views_.emplace(device.get(), device->frameView(tick_.time.seconds(), tick_.number)).first;
        }
        v = it->second;
    }
    v.orientation = connection.videoOrientation();
    v.mirrored = connection.isVideoMirrored();
    v.stabilization = connection.activeVideoStabilizationMode();
    return v;
}

pix::PixelBufferRef FrameContext::frame(const Connection& connection, Dimensions size, pix::PixelBufferRef into) {
    return render(connection, view(connection), size, std::move(into));
}

pix::PixelBufferRef FrameContext::sensorFrame(const Connection& connection, Dimensions size) {
    CameraView v = view(connection);
    // Overriding the view before rendering also sets the cache key, so a landscape, unmirrored
    // connection shares this picture.
    v.orientation = VideoOrientation::landscapeRight;
    v.mirrored = false;
    return render(connection, v, size, nullptr);
}

pix::PixelBufferRef FrameContext::render(const Connection& connection, CameraView v, Dimensions size,
                                         pix::PixelBufferRef into) {
    const CaptureDevice* device = connection.sourceDevice().get();
    for (const auto& r : rendered_) {
        if (r.device == device && r.size == size && r.orientation == v.orientation && r.mirrored == v.mirrored &&
            r.stabilization == v.stabilization) {
            // On a match `into` is left untouched, so callers must use the returned buffer and
            // treat it as shared.
            return r.buffer;
        }
    }
    // A supplied buffer is used only if its size and format fit exactly; otherwise a new one
    // replaces it.
    if (!into || into->width() != size.width || into->height() != size.height ||
        into->format() != pix::PixelFormat::bgra32) {
        into = pix::PixelBuffer::create(size.width, size.height, pix::PixelFormat::bgra32);
    }
    if (!into) return nullptr;
    // Rendering is also the fallback when the replay cannot fill this frame number.
    if (!replay_ || !replay_->fill(tick_.number, *into)) renderFrame(v, *into);
    rendered_.push_back({device, size, v.orientation, v.mirrored, v.stabilization, into});
    return into;
}

Output::~Output() = default;

std::vector<ConnectionRef> Output::connections() const {
    std::lock_guard lock(mutex_);
    return connections_;
}

ConnectionRef Output::connection(MediaType mediaType) const {
    std::lock_guard lock(mutex_);
    for (const auto& c : connections_) {
        if (c->mediaType() == mediaType) return c;
    }
    return nullptr;
}

ConnectionRef Output::activeConnection(MediaType mediaType) const {
    auto c = connection(mediaType);
    // The output's lock is already released here, as connection() holds it only for its own
    // search.
    return c && c->isActive() ? c : nullptr;
}

Session* Output::session() const {
    std::lock_guard lock(mutex_);
    return session_;
}

DataOutputSynchronizer* Output::synchronizer() const {
    std::lock_guard lock(mutex_);
    return synchronizer_;
}

void Output::attach(Session* session) {
    std::lock_guard lock(mutex_);
    session_ = session;
}

void Output::addConnection(ConnectionRef connection) {
    std::lock_guard lock(mutex_);
    connections_.push_back(std::move(connection));
}

void Output::removeConnection(const Connection* connection) {
    std::lock_guard lock(mutex_);
    connections_.erase(std::remove_if(connections_.begin(), connections_.end(),
                                      [&](const ConnectionRef& c) { return c.get() == connection; }),
                       connections_.end());
}

void Output::setSynchronizer(DataOutputSynchronizer* synchronizer) {
    std::lock_guard lock(mutex_);
    synchronizer_ = synchronizer;
}

}  // namespace capture

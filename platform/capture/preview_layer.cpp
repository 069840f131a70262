/*
 * Converts points between layer and sensor, and keeps the newest camera view until someone asks
 * for its pixels. Both directions take their geometry from placement(), so each undoes the other's
 * steps in reverse order. deliverFrame stores a view and raises a counter; currentFrame compares
 * that counter with the one its cached picture was made from. mutex_ guards this state and is
 * released before session calls, the handler and rendering.
 */
#include "platform/capture/preview_layer.h"

#include <algorithm>

#include "platform/capture/capture_session.h"

namespace capture {

namespace {

// Buffer point (normalised, after mirroring) -> sensor point, for a buffer
// turned clockwise from the sensor by its orientation.
Point sensorFromBuffer(Point b, VideoOrientation o) {
    // In portrait the buffer's top left (0, 0) is the sensor's bottom left (0, 1), and its top
    // right (1, 0) is the sensor's (0, 0). Each case must stay the inverse of the one in
    // bufferFromSensor.
    switch (o) {
    case VideoOrientation::landscapeRight: return b;
    case VideoOrientation::portrait: return {b.y, 1 - b.x};
    case VideoOrientation::landscapeLeft: return {1 - b.x, 1 - b.y};
    case VideoOrientation::portraitUpsideDown: return {1 - b.y, b.x};
    }
    return b;
}

// Undoes sensorFromBuffer. In portrait, sensor (0.2, 0.3) becomes (0.7, 0.2), which the other
// function turns back into (0.2, 0.3).
Point bufferFromSensor(Point s, VideoOrientation o) {
    switch (o) {
    case VideoOrientation::landscapeRight: return s;
    case VideoOrientation::portrait: return {1 - s.y, s.x};
    case VideoOrientation::landscapeLeft: return {1 - s.x, 1 - s.y};
    case VideoOrientation::portraitUpsideDown: return {s.y, 1 - s.x};
    }
    return s;
}

}  // namespace

PreviewLayer::PreviewLayer() = default;

PreviewLayer::~PreviewLayer() { setSession(nullptr); }

void PreviewLayer::setSession(Session* session) {
    Session* old;
    {
        std::lock_guard lock(mutex_);
        old = session_;
        session_ = session;
    }
    // The session is called without the lock because setConnection takes the same non-recursive
    // mutex. Setting the same session again skips the detach but attaches again.
    if (old && old != session) old->detachPreviewLayer(this);
    if (session) session->attachPreviewLayer(this, true);
}

void PreviewLayer::setSessionWithNoConnection(Session* session) {
    Session* old;
    {
        std::lock_guard lock(mutex_);
        old = session_;
        session_ = session;
    }
    if (old && old != session) old->detachPreviewLayer(this);
    if (session) session->attachPreviewLayer(this, false);
}

Session* PreviewLayer::session() const {
    std::lock_guard lock(mutex_);
    return session_;
}

ConnectionRef PreviewLayer::connection() const {
    std::lock_guard lock(mutex_);
    return connection_;
}

void PreviewLayer::setConnection(ConnectionRef connection) {
    std::lock_guard lock(mutex_);
    connection_ = std::move(connection);
}

PreviewLayer::Placement PreviewLayer::placement() const {
    ConnectionRef c;
    Session* s;
    {
        std::lock_guard lock(mutex_);
        c = connection_;
        s = session_;
    }
    const VideoGravity gravity = gravity_;
    const Size b = bounds_;
    Placement p{1, 1, 0, 0, {4, 3}, VideoOrientation::portrait, false};
    Dimensions landscape{4032, 3024};
    if (c) {
        p.orientation = c->videoOrientation();
        p.mirrored = c->isVideoMirrored();
        if (s) {
            Dimensions d = s->videoDimensions(*c, true);
            // A zero size keeps the 4032 by 3024 fallback, since the scales below divide by the
            // picture's width and height.
            if (!d.isZero()) landscape = d;
        }
    }
    p.picture = orientedDimensions(landscape, p.orientation);
    double w = p.picture.width, h = p.picture.height;
    // For a 3024 by 4032 picture in 390 by 844 bounds, resizeAspect takes the smaller scale,
    // 0.129, giving a height of 520 and an oy of 162. resizeAspectFill takes 0.209, giving a width
    // of 633 and an ox of about -122, so the sides are cut off.
    switch (gravity) {
    case VideoGravity::resize: p.sx = b.width / w, p.sy = b.height / h; break;
    case VideoGravity::resizeAspect: p.sx = p.sy = std::min(b.width / w, b.height / h); break;
    case VideoGravity::resizeAspectFill: p.sx = p.sy = std::max(b.width / w, b.height / h); break;
    }
    p.ox = (b.width - w * p.sx) / 2;
    p.oy = (b.height - h * p.sy) / 2;
    return p;
}

Point PreviewLayer::captureDevicePointOfInterestForPoint(Point layerPoint) const {
    Placement p = placement();
    // Nothing is clamped: a point in the bars beside the picture gives a value outside 0 to 1,
    // such as -0.31 for y 0 when oy is 162 and the picture is 520 high.
    Point b{(layerPoint.x - p.ox) / (p.picture.width * p.sx), (layerPoint.y - p.oy) / (p.picture.height * p.sy)};
    // Mirroring flips the buffer's x, so it is undone before the turn; in portrait that axis
    // becomes the sensor's y.
    if (p.mirrored) b.x = 1 - b.x;
    return sensorFromBuffer(b, p.orientation);
}

Point PreviewLayer::pointForCaptureDevicePointOfInterest(Point devicePoint) const {
    Placement p = placement();
    Point b = bufferFromSensor(devicePoint, p.orientation);
    if (p.mirrored) b.x = 1 - b.x;
    return {p.ox + b.x * p.picture.width * p.sx, p.oy + b.y * p.picture.height * p.sy};
}

Rect PreviewLayer::layerRectForMetadataOutputRect(Rect r) const {
    // Two opposite corners are enough because quarter turns keep the sides parallel to the axes. A
    // turn or mirroring can swap which corner is smaller, hence the min and abs below.
    Point a = pointForCaptureDevicePointOfInterest({r.x, r.y});
    Point c = pointForCaptureDevicePointOfInterest({r.x + r.width, r.y + r.height});
    return {std::min(a.x, c.x), std::min(a.y, c.y), std::abs(c.x - a.x), std::abs(c.y - a.y)};
}

Rect PreviewLayer::metadataOutputRectForLayerRect(Rect r) const {
    Point a = captureDevicePointOfInterestForPoint({r.x, r.y});
    Point c = captureDevicePointOfInterestForPoint({r.x + r.width, r.y + r.height});
    return {std::min(a.x, c.x), std::min(a.y, c.y), std::abs(c.x - a.x), std::abs(c.y - a.y)};
}

void PreviewLayer::deliverFrame(FrameContext& context) {
    ConnectionRef c;
    Session* s;
    {
        std::lock_guard lock(mutex_);
        c = connection_;
        s = session_;
    }
    // A frame that stops here is not counted and does not reach the handler.
    if (!c || !c->isActive() || !s) return;
    CameraView view = context.view(*c);
    Dimensions size = orientedDimensions(s->videoDimensions(*c, true), c->videoOrientation());
    std::function<void()> handler;
    {
        std::lock_guard lock(mutex_);
        view_ = view;
        frameSize_ = size;
        ++frames_;
        // The handler is copied and then called unlocked, so it may itself call currentFrame or
        // setFrameHandler.
        handler = handler_;
    }
    if (handler) handler();
}

pix::PixelBufferRef PreviewLayer::currentFrame() {
    std::optional<CameraView> view;
    Dimensions size;
    std::uint64_t frame;
    {
        std::lock_guard lock(mutex_);
        if (!view_ || frameSize_.isZero()) return nullptr;
        // Repeated calls share one buffer until a new frame raises the count.
        if (rendered_ && renderedFrame_ == frames_) return rendered_;
        view = view_;
        size = frameSize_;
        // The count is taken with the view. If frame 8 arrives while 7 is rendering, the cache is
        // marked 7 and the next call renders again.
        frame = frames_;
    }
    auto buffer = pix::PixelBuffer::create(size.width, size.height, pix::PixelFormat::bgra32);
    if (!buffer) return nullptr;
    renderFrame(*view, *buffer);
    std::lock_guard lock(mutex_);
    rendered_ = buffer;
    renderedFrame_ = frame;
    return buffer;
}

std::uint64_t PreviewLayer::framesShown() const {
    std::lock_guard lock(mutex_);
    return frames_;
}

void PreviewLayer::setFrameHandler(std::function<void()> handler) {
    std::lock_guard lock(mutex_);
    handler_ = std::move(handler);
}

}  // namespace capture

/*
 * Scrolls by moving the origin of the view's own bounds, and zooms by scaling the view its
 * delegate names. Drags, pinches, programmatic calls and timed motions all end in `setBounds`,
 * which reports offset changes. One `Motion` record and one repeating timer drive animations,
 * deceleration and zoom animations, so starting one replaces another. Delegate calls may change
 * the state or release the view, so code that continues after them holds a reference or checks the
 * state again.
 */
#include "platform/ui/scroll_view.h"

#include <algorithm>
#include <cmath>

#include "platform/dispatch/clock.h"
#include "platform/dispatch/timer.h"

namespace ui {

namespace {

Point lerp(Point a, Point b, double f) { return {a.x + (b.x - a.x) * f, a.y + (b.y - a.y) * f}; }
double lerp(double a, double b, double f) { return a + (b - a) * f; }

// A rate outside (0, 1) would never stop or would run backwards.
double usableRate(double rate) { return rate > 0 && rate < 1 ? rate : DecelerationRate::normal; }

// Seconds a decaying motion of `distance` points takes until less than half
// a point is left.
double decelerationDuration(double distance, double rate) {
    // At half a point or less the logarithm below would give zero or a negative time, so one frame
    // is used. Otherwise it solves distance * rate^(1000 * t) = 0.5: 100 points at a rate of 0.998
    // take about 2.65 seconds.
    if (distance <= 0.5) return ScrollView::frameInterval;
    return std::log(0.5 / distance) / (1000 * std::log(rate));
}

// Share of the way covered after `t` of `duration` seconds: velocity decays
// by `rate` per millisecond, normalised so the motion ends exactly on target.
double decelerationFraction(double t, double duration, double rate) {
    // Pure decay never quite arrives. Dividing by the share covered at `duration` stretches the
    // curve to reach 1: for 100 points that share is 0.995.
    double end = 1 - std::pow(rate, 1000 * duration);
    return end > 0 ? (1 - std::pow(rate, 1000 * t)) / end : 1;
}

// Starts and ends with zero speed: a quarter of the time covers about 0.16 of the way, half of it
// covers 0.5.
double easeInOut(double u) { return u * u * (3 - 2 * u); }

// Gives `lo` when the limits are reversed, a case `std::clamp` does not allow.
double clampScale(double s, double lo, double hi) { return std::max(lo, std::min(hi, s)); }

}  // namespace

ScrollView::ScrollView() : ScrollView(Rect{}) {}

ScrollView::ScrollView(const Rect& frame) : View(frame) { setUpRecognizers(); }

ScrollView::~ScrollView() {
    if (motionTimer_) motionTimer_->invalidate();
}

// Creates a recogniser, makes this view its delegate so that `gestureRecognizerShouldBegin` is
// consulted, and routes its action to a member function. The action holds the view weakly: the
// view keeps the recogniser, and a strong reference back would form a cycle.
template <class R>
std::shared_ptr<R> ScrollView::attachRecognizer(void (ScrollView::*handle)(R&)) {
    auto recognizer = std::make_shared<R>();
    recognizer->delegate = this;
    Weak<ScrollView> self(this);
    recognizer->addAction([self, handle](GestureRecognizer& g) {
        if (auto* s = self.get()) (s->*handle)(static_cast<R&>(g));
    });
    addGestureRecognizer(recognizer);
    return recognizer;
}

void ScrollView::setUpRecognizers() { pan_ = attachRecognizer(&ScrollView::handlePan); }

void ScrollView::setDelegate(ScrollViewDelegate* delegate) { delegate_ = delegate; }

// ---- offset and content

void ScrollView::setBounds(const Rect& bounds) {
    // A change of size alone is not reported; only a moved offset reaches the hook and the
    // delegate. The view is held because either call may drop its last owner.
    Point old = contentOffset();
    View::setBounds(bounds);
    if (contentOffset() == old) return;
    auto keepAlive = weak_from_this().lock();
    contentOffsetDidChange();
    if (auto* d = delegate()) d->scrollViewDidScroll(*this);
}

// The offset is taken as given, not clamped. A running motion stops even when the new offset
// equals the current one; in that case an animated call starts nothing, so no end of animation is
// reported.
void ScrollView::setContentOffset(Point offset, bool animated) {
    stopMotion();
    if (!animated) {
        setBounds({offset, bounds().size});
        return;
    }
    if (offset == contentOffset()) return;
    Motion m;
    m.kind = MotionKind::animation;
    m.duration = animationDuration;
    m.fromOffset = contentOffset();
    m.toOffset = offset;
    startMotion(m);
}

EdgeInsets ScrollView::adjustedContentInset() const {
    if (contentInsetAdjustmentBehavior != ContentInsetAdjustmentBehavior::always) return contentInset_;
    EdgeInsets safe = safeAreaInsets();
    return {contentInset_.top + safe.top, contentInset_.left + safe.left, contentInset_.bottom + safe.bottom,
            contentInset_.right + safe.right};
}

// Insets extend the range before the content's start: a top inset of 10 allows a vertical offset
// of -10.
Point ScrollView::minimumContentOffset() const {
    EdgeInsets inset = adjustedContentInset();
    return {-inset.left, -inset.top};
}

Point ScrollView::maximumContentOffset() const { return maximumContentOffset(contentSize_); }

// Never below the minimum, which keeps `std::clamp` valid when the content is smaller than the
// view. With a top inset of 10, a bottom inset of 20 and a view 300 high, content 500 high gives
// 220, and content 100 high gives -10, leaving no room to scroll.
Point ScrollView::maximumContentOffset(Size content) const {
    EdgeInsets inset = adjustedContentInset();
    Point lo = minimumContentOffset();
    Size b = bounds().size;
    return {std::max(lo.x, content.width + inset.right - b.width), std::max(lo.y, content.height + inset.bottom - b.height)};
}

Point ScrollView::clampedContentOffset(Point offset) const { return clampedContentOffset(offset, contentSize_); }

Point ScrollView::clampedContentOffset(Point offset, Size content) const {
    Point lo = minimumContentOffset(), hi = maximumContentOffset(content);
    return {std::clamp(offset.x, lo.x, hi.x), std::clamp(offset.y, lo.y, hi.y)};
}

bool ScrollView::canScrollHorizontally() const {
    return alwaysBounceHorizontal || maximumContentOffset().x > minimumContentOffset().x;
}

bool ScrollView::canScrollVertically() const {
    return alwaysBounceVertical || maximumContentOffset().y > minimumContentOffset().y;
}

void ScrollView::scrollRectToVisible(const Rect& rect, bool animated) {
    Rect r = rect.standardized();
    Point o = contentOffset();
    Size b = bounds().size;
    // Moves as little as possible on each axis. With offset 100 and length 300, a span from 380 to
    // 450 ends past 400, so the offset becomes 150. A span longer than the view is aligned at its
    // start.
    auto axis = [](double offset, double length, double lo, double hi) {
        if (hi - lo > length || lo < offset) return lo;
        if (hi > offset + length) return hi - length;
        return offset;
    };
    Point target{axis(o.x, b.width, r.minX(), r.maxX()), axis(o.y, b.height, r.minY(), r.maxY())};
    setContentOffset(clampedContentOffset(target), animated);
}

// Affects only dragging by the user; the offset can still be set from code.
void ScrollView::setScrollEnabled(bool enabled) {
    scrollEnabled_ = enabled;
    pan_->setEnabled(enabled);
}

// ---- motion

bool ScrollView::isDecelerating() const { return motion_.kind == MotionKind::deceleration; }

bool ScrollView::isAnimating() const {
    return motion_.kind == MotionKind::animation || motion_.kind == MotionKind::zoomAnimation;
}

// The motion is taken by value because `stopMotion` resets `motion_` before the new one is stored.
// The timer holds the view weakly, so a running motion does not keep it alive.
void ScrollView::startMotion(Motion motion) {
    stopMotion();
    motion_ = motion;
    motion_.startTime = dispatch::now();
    Weak<ScrollView> self(this);
    motionTimer_ = dispatch::Timer::scheduled(frameInterval, true, [self](dispatch::Timer&) {
        if (auto* s = self.get()) s->stepMotion();
    });
}

// Ends a motion where it stands without telling the delegate; end reports come only from
// `finishMotion`.
void ScrollView::stopMotion() {
    motion_ = {};
    if (motionTimer_) motionTimer_->invalidate();
    motionTimer_.reset();
}

void ScrollView::stepMotion() {
    if (motion_.kind == MotionKind::none) return;
    auto keepAlive = weak_from_this().lock();
    // Works on a copy, since the reports below can replace `motion_` in the middle of the step.
    Motion m = motion_;
    double t = dispatch::now() - m.startTime;
    // Frame times are sums of the frame interval: allow for their rounding.
    bool last = t >= m.duration - 1e-9;
    double f = 1;
    if (!last) {
        f = m.kind == MotionKind::deceleration ? decelerationFraction(t, m.duration, usableRate(decelerationRate))
                                               : easeInOut(t / m.duration);
    }
    // The scale goes first because it also updates the content size, and the offset belongs to the
    // new scale. The last step uses the exact targets, so no rounding is left over.
    if (m.kind == MotionKind::zoomAnimation) applyZoomScale(last ? m.toScale : lerp(m.fromScale, m.toScale, f));
    setBounds({last ? m.toOffset : lerp(m.fromOffset, m.toOffset, f), bounds().size});
    // A report above may have started another motion or stopped this one.
    if (last && motion_.kind == m.kind && motion_.startTime == m.startTime) finishMotion(m.kind);
}

void ScrollView::finishMotion(MotionKind kind) {
    // The motion is cleared before the report, so the delegate sees the view at rest and a motion
    // it starts from the callback is not stopped here.
    stopMotion();
    auto* d = delegate();
    if (!d) return;
    switch (kind) {
        case MotionKind::animation: d->scrollViewDidEndScrollingAnimation(*this); break;
        case MotionKind::deceleration: d->scrollViewDidEndDecelerating(*this); break;
        case MotionKind::zoomAnimation: d->scrollViewDidEndZooming(*this, zoomView(), zoomScale_); break;
        case MotionKind::none: break;
    }
}

// ---- dragging

void ScrollView::touchesBegan(const Touches& touches, const Event& event) {
    // A finger on moving content stops it where it is.
    if (isDecelerating()) stopMotion();
    View::touchesBegan(touches, event);
}

// A drag takes over from any motion, whose end is then not reported. Repeated calls during a drag
// do nothing.
void ScrollView::beginDragging() {
    if (dragging_) return;
    stopMotion();
    dragging_ = true;
    if (auto* d = delegate()) d->scrollViewWillBeginDragging(*this);
}

// `delta` moves the offset, so it is opposite to the finger's movement. Clamping stops the content
// at its ends during a drag.
void ScrollView::dragBy(Point delta) {
    if (!dragging_) return;
    setBounds({clampedContentOffset(contentOffset() + delta), bounds().size});
}

Point ScrollView::naturalTargetContentOffset(Point velocity) const {
    double rate = usableRate(decelerationRate);
    // Sums the decaying speed over whole milliseconds, rate + rate^2 + and so on, which is rate /
    // (1 - rate). At 0.998 that is 499 ms, so 1000 points per second travel 499 points.
    double seconds = rate / (1 - rate) / 1000;
    return contentOffset() + velocity * seconds;
}

Point ScrollView::targetContentOffset(Point proposed, Point) { return proposed; }

Point ScrollView::pageTarget(Point velocity) const {
    Size page = bounds().size;
    // A moving release goes to the neighbouring page in its direction, a still one to the nearest.
    // At offset 250 with pages of 100, a positive velocity gives 300 and a negative one 200. From
    // exactly 200 they give 300 and 100. The result may lie outside the content; `endDragging`
    // clamps it.
    auto axis = [](double offset, double size, double v) {
        if (size <= 0) return offset;
        double p = offset / size;
        double index = v > 0 ? std::floor(p) + 1 : v < 0 ? std::ceil(p) - 1 : std::round(p);
        return index * size;
    };
    Point o = contentOffset();
    return {axis(o.x, page.width, velocity.x), axis(o.y, page.height, velocity.y)};
}

// Picks a target, clamps it and decelerates towards it. Paging can need a motion even at zero
// velocity, to settle on a page, while without paging a still release normally stays where it is.
void ScrollView::endDragging(Point velocity) {
    if (!dragging_) return;
    dragging_ = false;
    auto keepAlive = weak_from_this().lock();
    Point target = contentOffset();
    if (isPagingEnabled) target = pageTarget(velocity);
    else if (!(velocity == Point{})) target = targetContentOffset(naturalTargetContentOffset(velocity), velocity);
    if (auto* d = delegate()) d->scrollViewWillEndDragging(*this, velocity, target);
    // Clamping follows the paging, the override and the delegate call, so none of them can send
    // the content out of range.
    const Point clamped = clampedContentOffset(target);
    // Flung against an end that holds the content back: a phone bounces
    // there, so the motion still runs (a frame) and reports its end.
    const bool bounced = bounces && ((canScrollHorizontally() && velocity.x != 0 && clamped.x != target.x) ||
                                     (canScrollVertically() && velocity.y != 0 && clamped.y != target.y));
    target = clamped;
    bool decelerate = !(target == contentOffset()) || bounced;
    if (auto* d = delegate()) d->scrollViewDidEndDragging(*this, decelerate);
    // The delegate may have begun another drag or motion in the calls above, and that one takes
    // precedence over this deceleration.
    if (!decelerate || dragging_ || motion_.kind != MotionKind::none) return;
    if (auto* d = delegate()) d->scrollViewWillBeginDecelerating(*this);
    Motion m;
    m.kind = MotionKind::deceleration;
    m.fromOffset = contentOffset();
    m.toOffset = target;
    // The longer axis sets the time, and both axes arrive together. A bounce with no distance left
    // lasts one frame.
    double distance = std::max(std::abs(target.x - m.fromOffset.x), std::abs(target.y - m.fromOffset.y));
    m.duration = decelerationDuration(distance, usableRate(decelerationRate));
    startMotion(m);
}

void ScrollView::handlePan(PanGestureRecognizer& pan) {
    switch (pan.state()) {
        case GestureState::began:
            beginDragging();
            lastPanTranslation_ = {};
            [[fallthrough]];
        case GestureState::changed: {
            // The translation counts from the start of the gesture, so only the difference since
            // the last report is applied: 10 and then 25 give steps of 10 and 15. The sign is
            // turned because content follows the finger while the offset moves the other way.
            Point t = pan.translation(this);
            Point step = t - lastPanTranslation_;
            lastPanTranslation_ = t;
            dragBy({-step.x, -step.y});
            break;
        }
        case GestureState::ended: {
            Point v = pan.velocity(this);
            endDragging({-v.x, -v.y});
            break;
        }
        // Ends with zero velocity, so a paging view still settles on the nearest page.
        case GestureState::cancelled: endDragging({}); break;
        case GestureState::possible:
        case GestureState::failed: break;
    }
}

// The pan begins only if the view can scroll along the drag's larger component; a tie counts as
// horizontal. A mostly sideways drag is therefore refused by a view that scrolls only vertically.
bool ScrollView::gestureRecognizerShouldBegin(GestureRecognizer& recognizer) {
    if (&recognizer == pan_.get()) {
        if (!scrollEnabled_) return false;
        Point t = pan_->translation(this);
        return std::abs(t.x) >= std::abs(t.y) ? canScrollHorizontally() : canScrollVertically();
    }
    if (&recognizer == pinch_.get()) return zoomView() != nullptr;
    return true;
}

// ---- zoom

View* ScrollView::zoomView() {
    auto* d = delegate();
    return d ? d->viewForZooming(*this) : nullptr;
}

void ScrollView::setMinimumZoomScale(double scale) {
    minimumZoomScale_ = scale;
    updatePinchRecognizer();
}

void ScrollView::setMaximumZoomScale(double scale) {
    maximumZoomScale_ = scale;
    updatePinchRecognizer();
}

// The pinch recogniser exists only while the maximum scale exceeds the minimum. Equal limits
// remove it, and both limit setters come through here.
void ScrollView::updatePinchRecognizer() {
    bool wanted = maximumZoomScale_ > minimumZoomScale_;
    if (wanted && !pinch_) {
        pinch_ = attachRecognizer(&ScrollView::handlePinch);
    } else if (!wanted && pinch_) {
        removeGestureRecognizer(pinch_.get());
        pinch_.reset();
    }
}

// Replaces the zoomed view's whole transform and moves its centre to half the scaled size, which
// keeps its top left corner at the content's origin: 200 by 100 at scale 2 is centred at (200,
// 100). The offset is left to the callers, who set it afterwards against the new content size.
void ScrollView::applyZoomScale(double scale) {
    View* v = zoomView();
    if (!v) return;
    auto keepAlive = weak_from_this().lock();
    Rect b = v->bounds();
    v->setTransform(AffineTransform::scale(scale, scale));
    v->setCenter({b.width() * scale / 2, b.height() * scale / 2});
    contentSize_ = v->frame().size;
    bool changed = scale != zoomScale_;
    zoomScale_ = scale;
    if (changed) {
        if (auto* d = delegate()) d->scrollViewDidZoom(*this);
    }
}

// Finds the offset that shows the unscaled content point `anchor` at position `inView` of the
// visible area. Anchor (50, 40) at scale 3 lies at (150, 120), so showing it at (100, 100) needs
// offset (50, 20).
Point ScrollView::offsetKeeping(Point anchor, Point inView, double scale) const {
    return {anchor.x * scale - inView.x, anchor.y * scale - inView.y};
}

void ScrollView::setZoomScale(double scale, bool animated) {
    View* v = zoomView();
    if (!v) return;
    scale = clampScale(scale, minimumZoomScale_, maximumZoomScale_);
    Point inView{bounds().width() / 2, bounds().height() / 2};
    // The content point now in the middle of the view, measured from the zoomed view's top left
    // corner. It must be taken before the scale changes, because the conversion uses the current
    // transform.
    Point anchor = v->convertPointFrom(contentOffset() + inView, this) - v->bounds().origin;
    Point target = offsetKeeping(anchor, inView, scale);
    if (!animated) {
        stopMotion();
        applyZoomScale(scale);
        setBounds({clampedContentOffset(target), bounds().size});
        return;
    }
    if (scale == zoomScale_) return;
    Motion m;
    m.kind = MotionKind::zoomAnimation;
    m.duration = animationDuration;
    m.fromOffset = contentOffset();
    m.fromScale = zoomScale_;
    m.toScale = scale;
    // Clamped to the range at the final scale.
    m.toOffset = clampedContentOffset(target, {v->bounds().width() * scale, v->bounds().height() * scale});
    startMotion(m);
}

void ScrollView::zoomToRect(const Rect& rect, bool animated) {
    View* v = zoomView();
    Rect r = rect.standardized();
    if (!v || r.width() <= 0 || r.height() <= 0) return;
    Size b = bounds().size;
    // The smaller ratio lets the whole rectangle fit: 100 by 100 in a view of 300 by 600 gives 3,
    // not 6. The scale limits may then change that.
    double scale = clampScale(std::min(b.width / r.width(), b.height / r.height()), minimumZoomScale_, maximumZoomScale_);
    Point centre = r.center() - v->bounds().origin;
    // Clamped against the content size at the new scale, since `contentSize_` still describes the
    // old one.
    Point target = clampedContentOffset(offsetKeeping(centre, {b.width / 2, b.height / 2}, scale),
                                        {v->bounds().width() * scale, v->bounds().height() * scale});
    if (!animated) {
        stopMotion();
        applyZoomScale(scale);
        setBounds({target, b});
        return;
    }
    // An equal scale alone is not enough to skip the motion, as the rectangle may be elsewhere in
    // the content.
    if (scale == zoomScale_ && target == contentOffset()) return;
    Motion m;
    m.kind = MotionKind::zoomAnimation;
    m.duration = animationDuration;
    m.fromOffset = contentOffset();
    m.toOffset = target;
    m.fromScale = zoomScale_;
    m.toScale = scale;
    startMotion(m);
}

void ScrollView::handlePinch(PinchGestureRecognizer& pinch) {
    View* v = zoomView();
    if (!v) return;
    auto keepAlive = weak_from_this().lock();
    switch (pinch.state()) {
        case GestureState::began:
            stopMotion();
            zooming_ = true;
            pinchStartScale_ = zoomScale_;
            // Fixed once for the whole pinch, so that each change can bring this same content
            // point back under the fingers, even as they move.
            pinchAnchor_ = v->convertPointFrom(pinch.location(this), this) - v->bounds().origin;
            if (auto* d = delegate()) d->scrollViewWillBeginZooming(*this, v);
            [[fallthrough]];
        case GestureState::changed: {
            // The gesture's scale counts from its start, so it multiplies the starting scale
            // rather than the current one: from 2, a pinch of 1.5 gives 3.
            double scale = clampScale(pinchStartScale_ * pinch.scale(), minimumZoomScale_, maximumZoomScale_);
            applyZoomScale(scale);
            // Locations in this view include the scroll offset; subtracting it gives the position
            // within the visible area that `offsetKeeping` expects.
            Point inView = pinch.location(this) - contentOffset();
            setBounds({clampedContentOffset(offsetKeeping(pinchAnchor_, inView, scale)), bounds().size});
            break;
        }
        case GestureState::ended:
        case GestureState::cancelled:
            zooming_ = false;
            if (auto* d = delegate()) d->scrollViewDidEndZooming(*this, v, zoomScale_);
            break;
        case GestureState::possible:
        case GestureState::failed: break;
    }
}

}  // namespace ui

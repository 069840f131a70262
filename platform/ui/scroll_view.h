// Scroll views: a view whose bounds origin (the content offset) moves over a
// larger content area: by a drag, by the deceleration after a drag, or by the
// program, at once or animated on the program's clock; with zooming of one
// content view.
//
// What hosts can rely on:
// - `scrollViewDidScroll` fires on every real change of the offset (each drag
//   step, each deceleration or animation frame, each programmatic set, a
//   clamp made by a collection view's layout) and never when the offset
//   stays the same. A non-animated set reports at once, inside the call; an
//   animated one reports once per frame (60 a second on the clock) and ends
//   with `scrollViewDidEndScrollingAnimation`.
// - Every release of a drag reports `scrollViewDidEndDragging`. With a
//   velocity the content heads for the natural end of the motion (set by
//   the deceleration rate), adjusted by `targetContentOffset` (a collection
//   view asks its layout), then by the delegate's `scrollViewWillEndDragging`,
//   then clamped; when that target differs from where the drag left the
//   content it decelerates there and `scrollViewDidEndDecelerating` follows
//   once it rests. So does a release flung against an end that holds the
//   content where it is (where a phone would bounce back), a frame later,
//   when `bounces` is on. A release without velocity stays where it is, unless
//   paging is on (it settles on the nearest page) or the delegate moves the
//   target; the layout is not asked then. Programmatic scrolls never end in
//   `scrollViewDidEndDecelerating`, and a new drag or programmatic scroll
//   stops a running motion without its end report.
// - Drags, release targets, scrolls to a rectangle, zooming and collection-view
//   layouts keep the offset within the scrollable range, per axis
//   [-inset, max(-inset, content + inset - bounds)]. An offset set by the
//   program is taken as given: hosts such as the crop view place content off
//   that range on purpose. There is no rubber-banding.
//
// A drag comes from the view's pan recogniser (fingers through a window) or
// from `beginDragging` / `dragBy` / `endDragging` directly. The pan begins
// only along an axis the content can scroll, so an outer or sibling
// recogniser gets the other direction.
//
// The renderer draws the scroll indicators while the content moves.
// Left out: rubber-banding and the bounce's motion, scroll-to-top, keyboard avoidance,
// refresh controls, and the safe area's share of automatic inset adjustment
// (screens place their scroll views inside the safe area; `always` adds it).
#pragma once

#include <memory>
#include <optional>

#include "platform/ui/gesture_recognizer.h"
#include "platform/ui/view.h"

namespace dispatch {
class Timer;
}

namespace ui {

class ScrollView;

class ScrollViewDelegate {
public:
    virtual ~ScrollViewDelegate() = default;
    virtual void scrollViewDidScroll(ScrollView&) {}
    virtual void scrollViewWillBeginDragging(ScrollView&) {}
    // `targetContentOffset` may be changed; the result is clamped.
    virtual void scrollViewWillEndDragging(ScrollView&, Point /*velocity*/, Point& /*targetContentOffset*/) {}
    virtual void scrollViewDidEndDragging(ScrollView&, bool /*willDecelerate*/) {}
    virtual void scrollViewWillBeginDecelerating(ScrollView&) {}
    virtual void scrollViewDidEndDecelerating(ScrollView&) {}
    virtual void scrollViewDidEndScrollingAnimation(ScrollView&) {}
    // The view that zooming scales; none: the scroll view does not zoom.
    virtual View* viewForZooming(ScrollView&) { return nullptr; }
    virtual void scrollViewWillBeginZooming(ScrollView&, View* /*view*/) {}
    virtual void scrollViewDidZoom(ScrollView&) {}
    virtual void scrollViewDidEndZooming(ScrollView&, View* /*view*/, double /*scale*/) {}
};

enum class ContentInsetAdjustmentBehavior { automatic, scrollableAxes, never, always };
enum class ScrollIndicatorStyle { defaultStyle, black, white };

// The share of velocity kept per millisecond while decelerating.
namespace DecelerationRate {
inline constexpr double normal = 0.998;
inline constexpr double fast = 0.99;
}  // namespace DecelerationRate

class ScrollView : public View, public GestureRecognizerDelegate {
public:
    // Seconds of an animated programmatic scroll or zoom.
    static constexpr double animationDuration = 0.3;
    // Seconds between two frames of a motion.
    static constexpr double frameInterval = 1.0 / 60;

    ScrollView();
    explicit ScrollView(const Rect& frame);
    ~ScrollView() override;

    ScrollViewDelegate* delegate() const { return delegate_.get(); }
    virtual void setDelegate(ScrollViewDelegate* delegate);

    // ---- offset and content
    Point contentOffset() const { return bounds().origin; }
    // Stops a running motion. Animated: frames on the clock towards `offset`.
    void setContentOffset(Point offset, bool animated = false);
    Size contentSize() const { return contentSize_; }
    void setContentSize(Size size) { contentSize_ = size; }
    EdgeInsets contentInset() const { return contentInset_; }
    void setContentInset(const EdgeInsets& inset) { contentInset_ = inset; }
    ContentInsetAdjustmentBehavior contentInsetAdjustmentBehavior = ContentInsetAdjustmentBehavior::automatic;
    // The content inset plus what the adjustment behaviour adds.
    EdgeInsets adjustedContentInset() const;
    // Ends of the scrollable range.
    Point minimumContentOffset() const;
    Point maximumContentOffset() const;
    Point clampedContentOffset(Point offset) const;
    // Scrolls as little as needed (clamped) to show `rect` (content space).
    void scrollRectToVisible(const Rect& rect, bool animated);
    // An origin change made through the bounds is a scroll too.
    void setBounds(const Rect& bounds) override;
    // The indicators, while the content moves.
    void drawOverlay(DrawingContext& context, const Rect& rect) const override;

    // ---- behaviour
    bool isScrollEnabled() const { return scrollEnabled_; }
    void setScrollEnabled(bool enabled);
    bool isPagingEnabled = false;
    double decelerationRate = DecelerationRate::normal;
    bool showsHorizontalScrollIndicator = true;
    bool showsVerticalScrollIndicator = true;
    ScrollIndicatorStyle indicatorStyle = ScrollIndicatorStyle::defaultStyle;
    bool bounces = true;
    bool alwaysBounceHorizontal = false;
    bool alwaysBounceVertical = false;
    bool scrollsToTop = true;
    bool isDirectionalLockEnabled = false;

    // ---- state
    bool isTracking() const { return dragging_; }
    bool isDragging() const { return dragging_; }
    bool isDecelerating() const;
    bool isZooming() const { return zooming_; }
    // A programmatic scroll or zoom animation is running.
    bool isAnimating() const;

    // ---- a drag (the pan recogniser drives these; tests may call them)
    void beginDragging();
    // Moves the offset by `delta` within the scrollable range, as a finger
    // moving the content the other way would.
    void dragBy(Point delta);
    // `velocity`: points per second of the offset (positive: the offset grows).
    void endDragging(Point velocity);
    // Where a release with `velocity` would head before any adjustment.
    Point naturalTargetContentOffset(Point velocity) const;

    // ---- zoom (of the delegate's view for zooming)
    double zoomScale() const { return zoomScale_; }
    // Clamped to the zoom range; keeps the middle of the visible area in place.
    // Animated: frames on the clock, then scrollViewDidEndZooming.
    void setZoomScale(double scale, bool animated = false);
    double minimumZoomScale() const { return minimumZoomScale_; }
    void setMinimumZoomScale(double scale);
    double maximumZoomScale() const { return maximumZoomScale_; }
    void setMaximumZoomScale(double scale);
    // Zooms so that `rect` (in the zoom view's coordinates) fills the view as
    // far as the zoom range allows, centred.
    void zoomToRect(const Rect& rect, bool animated);

    PanGestureRecognizer& panGestureRecognizer() const { return *pan_; }
    // Present while the zoom range spans more than one scale.
    PinchGestureRecognizer* pinchGestureRecognizer() const { return pinch_.get(); }

    bool gestureRecognizerShouldBegin(GestureRecognizer& recognizer) override;
    void touchesBegan(const Touches& touches, const Event& event) override;

protected:
    // Where a release heading for `proposed` comes to rest, before the
    // delegate's adjustment and the clamp. Collection views ask their layout.
    virtual Point targetContentOffset(Point proposed, Point velocity);
    // After every real change of the offset, before the delegate hears of it.
    virtual void contentOffsetDidChange() {}
    // Ends a running animation or deceleration without its end report.
    void stopMotion();
    // Whether the content is longer than the view along x / y (or bounces anyway).
    bool canScrollHorizontally() const;
    bool canScrollVertically() const;

private:
    enum class MotionKind { none, animation, deceleration, zoomAnimation };
    struct Motion {
        MotionKind kind = MotionKind::none;
        double startTime = 0;
        double duration = 0;
        Point fromOffset;
        Point toOffset;
        double fromScale = 1;
        double toScale = 1;
    };

    void setUpRecognizers();
    // A recogniser on this view, asking this view whether it may begin and
    // reporting to `handle`.
    template <class R>
    std::shared_ptr<R> attachRecognizer(void (ScrollView::*handle)(R&));
    void handlePan(PanGestureRecognizer& pan);
    void handlePinch(PinchGestureRecognizer& pinch);
    void updatePinchRecognizer();
    void startMotion(Motion motion);
    void stepMotion();
    void finishMotion(MotionKind kind);
    Point pageTarget(Point velocity) const;
    View* zoomView();
    // Scales the zoom view and fits the content size to it (no offset change).
    void applyZoomScale(double scale);
    // The offset that keeps `anchor` (a point of the zoom view) at `inView`
    // (a point of this view's frame-sized window) at `scale`.
    Point offsetKeeping(Point anchor, Point inView, double scale) const;
    Point maximumContentOffset(Size content) const;
    Point clampedContentOffset(Point offset, Size content) const;

    Weak<ScrollViewDelegate> delegate_;
    Size contentSize_;
    EdgeInsets contentInset_;
    bool scrollEnabled_ = true;
    bool dragging_ = false;
    bool zooming_ = false;
    double zoomScale_ = 1;
    double minimumZoomScale_ = 1;
    double maximumZoomScale_ = 1;
    double pinchStartScale_ = 1;
    Point pinchAnchor_;
    Point lastPanTranslation_;
    std::shared_ptr<PanGestureRecognizer> pan_;
    std::shared_ptr<PinchGestureRecognizer> pinch_;
    Motion motion_;
    std::shared_ptr<dispatch::Timer> motionTimer_;
};

}  // namespace ui

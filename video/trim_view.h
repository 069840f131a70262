// The trim bar and its two knobs. The bar draws a coloured frame over the
// strip between the knobs; the knobs are transparent touch areas in the
// timeline view (not in the scrolled content), positioned by computation
// from the knob times: x(t) = F t / D - O + W / 2. A knob whose time lies
// off screen is held at the edge; the two are never drawn closer than 0.1 s.
// Dragging a knob seeks the player, may carry it past the other (their roles
// swap), and a finger held near an edge scrolls the timeline.
#pragma once

#include <memory>
#include <optional>
#include <utility>

#include "platform/ui/view.h"
#include "video/timeline_touches.h"

namespace dispatch {
class Timer;
}

namespace quorin {

class VideoTimelineView;
class TimelineView;
class TimelineScroller;
class TrimView;

class TrimKnob : public ui::View {
public:
    TrimKnob();
    ~TrimKnob() override;

    ui::Weak<TimelineView> timelineView;
    double knobPositionOnScreen = 0;  // x of its inner edge as last laid out
    ui::Weak<TrimView> trimView;
    double knobTimePoint = 0;
    bool isOutOfScreen = false;
    TouchList allTouches;
    bool dragging = false;
    ui::Point dragStartPoint;
    double startKnobTimePoint = 0;
    double dragStartOffset = 0;
    double startTimeOutOfScreen = 0;
    bool scrolling = false;
    double startCurrentTime = 0;
    bool evaluateTap = false;
    bool ignoreEdgeScroll = false;

    void beginDrag();
    void continueDrag();
    void endDrag();
    void cancelDrag();

    void touchesBegan(const ui::Touches& touches, const ui::Event& event) override;
    void touchesMoved(const ui::Touches& touches, const ui::Event& event) override;
    void touchesEnded(const ui::Touches& touches, const ui::Event& event) override;
    void touchesCancelled(const ui::Touches& touches, const ui::Event& event) override;

private:
    void touchesFinished(const ui::Touches& touches, bool cancelled);
    // The finger's x in the timeline view.
    double fingerX() const;
    // Player time, or the timeline's time without a player.
    double playerTime() const;
    void setTime(double base, double displacement, double correction);
    void updateManualScrolledAfterEnd();
    void returnPlayerToStart();
};

class TrimView : public ui::View {
public:
    static constexpr double knobWidth = 20;
    static constexpr double knobWidthExtend = 5;
    static constexpr bool canPassThroughEachKnobs = true;
    static constexpr double minimumGap = 0.1;  // seconds between the knobs
    static constexpr double edgeZone = 40;     // points at each edge that scroll
    static constexpr double edgeScrollSpeed = 5;  // points per second per point of depth

    TrimView();
    ~TrimView() override;

    ui::Weak<VideoTimelineView> mainView;
    ui::Weak<TimelineView> timelineView;
    ui::Weak<TimelineScroller> parentScroller;
    std::shared_ptr<TrimKnob> startKnob;
    std::shared_ptr<TrimKnob> endKnob;
    double movieDuration = 0;
    std::shared_ptr<dispatch::Timer> animationTimer;
    bool animating = false;
    std::shared_ptr<dispatch::Timer> edgeScrollTimer;
    bool edgeScrolled = false;
    ui::Weak<TrimKnob> edgeScrollingKnob;
    double edgeScrollStrength = 0;
    double edgeScrollingKnobPosition = 0;
    double edgeScrollLastChangedTime = 0;
    double edgeScrollLastChangedPosition = 0;

    void attach(TimelineView& container, TimelineScroller& scroller);
    void layoutKnobs();
    double knobScreenPosition(const TrimKnob& knob) const;
    struct KnobPositions {
        bool startFlag = false;
        bool endFlag = false;
        double start = 0;
        double end = 0;
    };
    KnobPositions knobPositions() const;
    double timeAtKnobPosition(const TrimKnob& knob) const;
    std::pair<bool, bool> visibleLimits(const TrimKnob& knob, double inset) const;
    void animateRange(std::optional<std::pair<double, double>> range, double time);
    void startEdgeScroll(TrimKnob& knob, double strength, double position);
    void startEdgeScrollTimer();
    void edgeScrollStep();
    void stopEdgeScroll();
    void animate();
    void draw(ui::DrawingContext& context, const ui::Rect& rect) const override;

    // The strong frame colour and its faint variant.
    static ui::Color strongColor();
    static ui::Color faintColor();

    // Geometry of the moment (W, F, O, D) and the maps between time and screen.
    double visibleWidth() const;
    double stripWidth() const;
    double contentOffset() const;
    bool isLaidOut() const;  // a movie and a strip with width
    double screenX(double time) const;
    double timeAt(double x) const;
    // The knob's allowed times by its role: [0, D - 0.1] or [0.1, D].
    std::pair<double, double> allowedRange(const TrimKnob& knob) const;
    bool isStartKnob(const TrimKnob& knob) const { return &knob == startKnob.get(); }
    void swapKnobRoles() { std::swap(startKnob, endKnob); }
    static double edgeDepth(double x, double width);

private:
    std::weak_ptr<TrimView> weakSelf();
};

}  // namespace quorin

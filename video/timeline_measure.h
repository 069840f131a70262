// The time ruler over the top of the timeline: "mm:ss" labels every 2^f
// seconds, f chosen so that labels stand more than 80 points apart, with a
// dash (one second apart) or three dots between them. Two-finger touches on
// it feed the timeline's pinch zoom.
#pragma once

#include <memory>
#include <string>

#include "platform/ui/view.h"
#include "video/timeline_touches.h"

namespace dispatch {
class Timer;
}

namespace quorin {

class FrameImagesView;
class TimelineScroller;
class TimelineView;

class TimelineMeasure : public ui::View {
public:
    explicit TimelineMeasure(const ui::Rect& frame);
    ~TimelineMeasure() override;

    double unitSize = 100;  // points per second at the widest strip
    ui::Weak<FrameImagesView> frameImagesView;
    ui::Weak<TimelineScroller> parentScroller;
    ui::Weak<TimelineView> parentView;
    ui::Color stringColor = ui::Color::hsb(0, 0, 0.35);
    bool animating = false;
    std::shared_ptr<dispatch::Timer> animationTimer;
    TouchList allTouches;

    struct LabelStep {
        double spacing = 0;  // points between labels, above 80
        int exponent = 0;    // labels every 2^exponent seconds
    };
    // None (spacing 0) for a non-positive or non-finite rate.
    static LabelStep labelStep(double pointsPerSecond);
    // "mm:ss"; minutes are not wrapped into hours.
    static std::string labelText(double seconds);

    void animate();
    void draw(ui::DrawingContext& context, const ui::Rect& rect) const override;
    void touchesBegan(const ui::Touches& touches, const ui::Event& event) override;
    void touchesMoved(const ui::Touches& touches, const ui::Event& event) override;
    void touchesEnded(const ui::Touches& touches, const ui::Event& event) override;
    void touchesCancelled(const ui::Touches& touches, const ui::Event& event) override;
};

}  // namespace quorin

// The fixed playhead in the middle of the timeline: a thin white line with
// soft shadows under a black plate that shows the current time with
// hundredths. It turns a scroll position into a time and makes the player
// seek there, unless the container moved it itself.
#pragma once

#include <memory>
#include <string>

#include "platform/ui/label.h"
#include "platform/ui/view.h"

namespace quorin {

class VideoTimelineView;
class TimelineView;

class CenterLine : public ui::View {
public:
    static constexpr double margin = 6;

    explicit CenterLine(const ui::Rect& frame);

    ui::Weak<VideoTimelineView> mainView;
    const std::shared_ptr<ui::Label> timeLabel;
    ui::Weak<TimelineView> parentView;
    double duration = 0;
    double currentTime = 0;
    // The next progress change must not seek (cleared by every change).
    bool ignoreSendScrollToParent = false;

    // "mm:ss.hh"
    static std::string timeText(double seconds);

    void layoutTimeLabel();
    void setProgress(double fraction);
    void updateTimeLabel();
    void draw(ui::DrawingContext& context, const ui::Rect& rect) const override;
};

}  // namespace quorin

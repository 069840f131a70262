// Progress view (a track with a filled part) and activity indicator (a
// spinner that shows while it animates).
#pragma once

#include <memory>
#include <optional>

#include "platform/ui/view.h"

namespace ui {

enum class ProgressViewStyle { defaultStyle, bar };

class ProgressView : public View {
public:
    static constexpr double defaultHeight = 4;

    explicit ProgressView(const Rect& frame = {});

    float progress() const { return progress_; }
    // Clamped to 0 ... 1; animated moves the filled part in an animation block.
    void setProgress(float progress, bool animated = false);
    ProgressViewStyle progressViewStyle = ProgressViewStyle::defaultStyle;
    void setProgressTintColor(std::optional<Color> color) { fill_->setBackgroundColor(color.value_or(tintColor())); }
    void setTrackTintColor(std::optional<Color> color) { setBackgroundColor(color); }
    // The filled part (its width is the progress of the bounds' width).
    View& fillView() { return *fill_; }

    Size intrinsicContentSize() const override { return {noIntrinsicMetric, defaultHeight}; }
    Size sizeThatFits(Size size) const override;
    void layoutSubviews() override;

private:
    void placeFill();
    float progress_ = 0;
    std::shared_ptr<View> fill_;
};

enum class ActivityIndicatorStyle { medium, large };

class ActivityIndicatorView : public View {
public:
    explicit ActivityIndicatorView(ActivityIndicatorStyle style = ActivityIndicatorStyle::medium);

    ActivityIndicatorStyle style() const { return style_; }
    std::optional<Color> color;
    // While stopped the indicator is hidden (when hidesWhenStopped).
    bool hidesWhenStopped() const { return hidesWhenStopped_; }
    void setHidesWhenStopped(bool hides);
    void startAnimating();
    void stopAnimating();
    bool isAnimating() const { return animating_; }

    Size intrinsicContentSize() const override;
    Size sizeThatFits(Size) const override { return intrinsicContentSize(); }
    void draw(DrawingContext& context, const Rect& rect) const override;

private:
    ActivityIndicatorStyle style_;
    bool hidesWhenStopped_ = true;
    bool animating_ = false;
};

}  // namespace ui

// Value controls: switch, slider, segmented control and page control. Each
// changes its value from touches and sends the value-changed event; setting
// the value in code sends nothing.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/ui/control.h"
#include "platform/ui/image.h"

namespace ui {

class Switch : public Control {
public:
    explicit Switch(const Rect& frame = {});
    bool isOn() const { return on_; }
    void setOn(bool on, bool animated = false);
    std::optional<Color> onTintColor;
    std::optional<Color> thumbTintColor;
    Size intrinsicContentSize() const override { return {51, 31}; }
    Size sizeThatFits(Size) const override { return {51, 31}; }
    void draw(DrawingContext& context, const Rect& rect) const override;
    void endTracking(const Touch* touch, const Event& event) override;

private:
    bool on_ = false;
};

class Slider : public Control {
public:
    explicit Slider(const Rect& frame = {});
    float value() const { return value_; }
    // Clamped to the range.
    void setValue(float value, bool animated = false);
    float minimumValue() const { return minimum_; }
    void setMinimumValue(float value);
    float maximumValue() const { return maximum_; }
    void setMaximumValue(float value);
    // Continuous: value changes are sent while dragging, else once at the end.
    bool isContinuous = true;
    std::optional<Color> minimumTrackTintColor;
    std::optional<Color> maximumTrackTintColor;
    std::optional<Image> thumbImage;
    // Where the thumb sits for a value, and the value under an x position (bounds space).
    Rect thumbRect() const;
    float valueAt(double x) const;

    Size intrinsicContentSize() const override { return {noIntrinsicMetric, 31}; }
    void draw(DrawingContext& context, const Rect& rect) const override;
    bool beginTracking(const Touch& touch, const Event& event) override;
    bool continueTracking(const Touch& touch, const Event& event) override;
    void endTracking(const Touch* touch, const Event& event) override;

    static constexpr double thumbSize = 28;

private:
    float value_ = 0;
    float minimum_ = 0;
    float maximum_ = 1;
    bool changedWhileTracking_ = false;
};

class SegmentedControl : public Control {
public:
    static constexpr int noSegment = -1;

    explicit SegmentedControl(std::vector<std::string> titles = {});

    std::size_t numberOfSegments() const { return segments_.size(); }
    void insertSegment(std::string title, std::size_t index);
    void insertSegment(Image image, std::size_t index);
    void removeSegment(std::size_t index);
    void removeAllSegments();
    std::optional<std::string> titleForSegment(std::size_t index) const;
    void setTitle(std::string title, std::size_t index);
    std::optional<Image> imageForSegment(std::size_t index) const;
    void setImage(Image image, std::size_t index);
    bool isEnabledForSegment(std::size_t index) const;
    void setEnabled(bool enabled, std::size_t index);
    using Control::setEnabled;

    int selectedSegmentIndex() const { return selected_; }
    // An index outside the segments selects none.
    void setSelectedSegmentIndex(int index);
    std::optional<Color> selectedSegmentTintColor;
    // Segments share the width equally.
    Rect segmentRect(std::size_t index) const;

    Size intrinsicContentSize() const override;
    void endTracking(const Touch* touch, const Event& event) override;
    void draw(DrawingContext& context, const Rect& rect) const override;

private:
    struct Segment {
        std::optional<std::string> title;
        std::optional<Image> image;
        bool enabled = true;
    };
    std::vector<Segment> segments_;
    int selected_ = noSegment;
};

class PageControl : public Control {
public:
    explicit PageControl(const Rect& frame = {});
    int numberOfPages() const { return pages_; }
    void setNumberOfPages(int pages);
    int currentPage() const { return current_; }
    // Clamped to the pages.
    void setCurrentPage(int page);
    bool hidesForSinglePage = false;
    std::optional<Color> pageIndicatorTintColor;
    std::optional<Color> currentPageIndicatorTintColor;
    Size intrinsicContentSize() const override;
    void draw(DrawingContext& context, const Rect& rect) const override;
    // A tap right of the centre goes one page on, left of it one page back.
    void endTracking(const Touch* touch, const Event& event) override;

private:
    void updateVisibility();
    int pages_ = 0;
    int current_ = 0;
};

}  // namespace ui

/*
 * Holds the value rules, touch handling and measurements of the four value controls. Tracking
 * callbacks turn a touch position into a new value, store it, mark the view for redraw and only
 * then send valueChanged, so a handler reads the new value. Setters clamp or drop out-of-range
 * input, which lets the geometry functions rely on consistent state. The same geometry decides
 * what a touch hits: the slider converts between value and position, and the segmented control
 * tests its segment rectangles in turn.
 */
#include "platform/ui/controls.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/animation.h"
#include "platform/ui/text.h"

namespace ui {

// ---- Switch

Switch::Switch(const Rect& frame) : Control(Rect{frame.origin, {51, 31}}) { setOpaque(false); }

void Switch::setOn(bool on, bool animated) {
    if (on_ == on) return;
    on_ = on;
    if (animated) animate(0.25, [this] { setNeedsDisplay(); });
    else setNeedsDisplay();
}

void Switch::endTracking(const Touch* touch, const Event&) {
    // A null touch, or one lifted further than dragSlop outside the bounds, leaves the switch as
    // it was; the negative inset grows the area that counts.
    if (!touch || !bounds().insetBy(-dragSlop, -dragSlop).contains(touch->location(this))) return;
    setOn(!on_, true);
    sendActions(ControlEvent::valueChanged);
}

// ---- Slider

Slider::Slider(const Rect& frame) : Control(frame) { setOpaque(false); }

// Reads the range as it is now, so set the minimum and maximum first: 5 given to a 0 to 1 slider
// is stored as 1, and widening the range later does not bring it back.
void Slider::setValue(float value, bool animated) {
    float clamped = std::clamp(value, minimum_, maximum_);
    if (animated) animate(0.25, [&] { value_ = clamped; setNeedsDisplay(); });
    else value_ = clamped;
    setNeedsDisplay();
}

void Slider::setMinimumValue(float value) {
    minimum_ = value;
    // The other end is pushed along before the value is clamped, because std::clamp needs its low
    // bound not above its high one. A minimum of 5 on a 0 to 1 slider gives the range 5 to 5 and
    // the value 5.
    maximum_ = std::max(maximum_, minimum_);
    value_ = std::clamp(value_, minimum_, maximum_);
    setNeedsDisplay();
}

void Slider::setMaximumValue(float value) {
    maximum_ = value;
    minimum_ = std::min(minimum_, maximum_);
    value_ = std::clamp(value_, minimum_, maximum_);
    setNeedsDisplay();
}

Rect Slider::thumbRect() const {
    Rect b = bounds();
    double track = std::max(0.0, b.width() - thumbSize);
    // An empty range would divide by zero, so the thumb then rests at the left end. With bounds
    // 228 wide the track is 200, and the value 0.5 in 0 to 1 puts the thumb's left edge at 100.
    double fraction = maximum_ > minimum_ ? double(value_ - minimum_) / double(maximum_ - minimum_) : 0;
    return {b.minX() + track * fraction, b.midY() - thumbSize / 2, thumbSize, thumbSize};
}

// The inverse of thumbRect, measured at the thumb's centre, hence the half thumb taken off: x 114
// in bounds 228 wide gives (114 - 14) / 200 = 0.5. Positions past either end give the end values,
// and bounds no wider than the thumb give the minimum.
float Slider::valueAt(double x) const {
    Rect b = bounds();
    double track = b.width() - thumbSize;
    if (track <= 0) return minimum_;
    double fraction = std::clamp((x - b.minX() - thumbSize / 2) / track, 0.0, 1.0);
    return minimum_ + float(fraction) * (maximum_ - minimum_);
}

bool Slider::beginTracking(const Touch& touch, const Event&) {
    changedWhileTracking_ = false;
    // Only a touch on the thumb starts a drag, not one elsewhere on the track. The 28 point thumb
    // is grown by 10 on each side, to a target of 48.
    Rect thumb = thumbRect().insetBy(-10, -10);
    return thumb.contains(touch.location(this));
}

bool Slider::continueTracking(const Touch& touch, const Event&) {
    float next = valueAt(touch.location(this).x);
    if (next != value_) {
        value_ = next;
        setNeedsDisplay();
        if (isContinuous) sendActions(ControlEvent::valueChanged);
        else changedWhileTracking_ = true;
    }
    return true;
}

void Slider::endTracking(const Touch*, const Event&) {
    // Sent even when the touch is null, since the value has already moved. The flag is set only
    // while isContinuous is off, so a continuous slider sends nothing more here.
    if (changedWhileTracking_) sendActions(ControlEvent::valueChanged);
    changedWhileTracking_ = false;
}

// ---- SegmentedControl

SegmentedControl::SegmentedControl(std::vector<std::string> titles) : Control(Rect{}) {
    for (auto& t : titles) segments_.push_back({std::move(t), std::nullopt, true});
    Size s = intrinsicContentSize();
    setFrame({0, 0, s.width, s.height});
}

void SegmentedControl::insertSegment(std::string title, std::size_t index) {
    index = std::min(index, segments_.size());
    segments_.insert(segments_.begin() + std::ptrdiff_t(index), Segment{std::move(title), std::nullopt, true});
    // Keeps the same segment selected when one is inserted at or before it: selection 1 becomes 2
    // after an insert at 0. The comparison is made in int so that noSegment, -1, stays below every
    // index; as an unsigned number it would count as the largest.
    if (selected_ >= int(index)) ++selected_;
    invalidateIntrinsicContentSize();
}

void SegmentedControl::insertSegment(Image image, std::size_t index) {
    index = std::min(index, segments_.size());
    segments_.insert(segments_.begin() + std::ptrdiff_t(index), Segment{std::nullopt, std::move(image), true});
    if (selected_ >= int(index)) ++selected_;
    invalidateIntrinsicContentSize();
}

void SegmentedControl::removeSegment(std::size_t index) {
    if (index >= segments_.size()) return;
    segments_.erase(segments_.begin() + std::ptrdiff_t(index));
    // Removing the selected segment leaves none selected instead of passing the selection to a
    // neighbour; a later selection moves down by one to follow its segment.
    if (selected_ == int(index)) selected_ = noSegment;
    else if (selected_ > int(index)) --selected_;
    invalidateIntrinsicContentSize();
}

void SegmentedControl::removeAllSegments() {
    segments_.clear();
    selected_ = noSegment;
    invalidateIntrinsicContentSize();
}

std::optional<std::string> SegmentedControl::titleForSegment(std::size_t index) const {
    return index < segments_.size() ? segments_[index].title : std::nullopt;
}

void SegmentedControl::setTitle(std::string title, std::size_t index) {
    if (index >= segments_.size()) return;
    segments_[index].title = std::move(title);
    // A segment shows either a title or an image, so setting one clears the other; setImage does
    // the reverse.
    segments_[index].image.reset();
    invalidateIntrinsicContentSize();
}

std::optional<Image> SegmentedControl::imageForSegment(std::size_t index) const {
    return index < segments_.size() ? segments_[index].image : std::nullopt;
}

void SegmentedControl::setImage(Image image, std::size_t index) {
    if (index >= segments_.size()) return;
    segments_[index].image = std::move(image);
    segments_[index].title.reset();
    invalidateIntrinsicContentSize();
}

bool SegmentedControl::isEnabledForSegment(std::size_t index) const {
    return index < segments_.size() && segments_[index].enabled;
}

void SegmentedControl::setEnabled(bool enabled, std::size_t index) {
    if (index >= segments_.size()) return;
    segments_[index].enabled = enabled;
    setNeedsDisplay();
}

void SegmentedControl::setSelectedSegmentIndex(int index) {
    // Unlike a touch, this may select a disabled segment.
    selected_ = index >= 0 && index < int(segments_.size()) ? index : noSegment;
    setNeedsDisplay();
}

Rect SegmentedControl::segmentRect(std::size_t index) const {
    Rect b = bounds();
    if (segments_.empty() || index >= segments_.size()) return {};
    double w = b.width() / double(segments_.size());
    // Index 0 is the rightmost segment in a right-to-left layout: of three segments in bounds 300
    // wide, it starts at x 200.
    std::size_t visual = effectiveLayoutDirection() == LayoutDirection::rightToLeft ? segments_.size() - 1 - index : index;
    return {b.minX() + w * double(visual), b.minY(), w, b.height()};
}

Size SegmentedControl::intrinsicContentSize() const {
    double widest = 0;
    for (const auto& s : segments_) {
        double w = s.title ? measureText(*s.title, Font::system(13), {}).width : s.image ? s.image->size().width : 0;
        // Segments are equally wide, so the widest content sets the width of all. Contents of 30.2
        // and 41.5 give 42 + 16 = 58 for each and 116 in total.
        widest = std::max(widest, std::ceil(w) + 16);
    }
    return {widest * double(segments_.size()), 32};
}

void SegmentedControl::endTracking(const Touch* touch, const Event&) {
    if (!touch) return;
    Point p = touch->location(this);
    for (std::size_t i = 0; i < segments_.size(); ++i) {
        if (!segmentRect(i).contains(p)) continue;
        // Lifting on a disabled segment or on the one already selected changes nothing and sends
        // no event.
        if (!segments_[i].enabled || selected_ == int(i)) return;
        selected_ = int(i);
        setNeedsDisplay();
        sendActions(ControlEvent::valueChanged);
        return;
    }
}

// ---- PageControl

PageControl::PageControl(const Rect& frame) : Control(frame) { setOpaque(false); }

void PageControl::setNumberOfPages(int pages) {
    pages_ = std::max(0, pages);
    // With no pages the upper bound would be -1, below the lower one; the inner max keeps the
    // range valid and the current page at 0.
    current_ = std::clamp(current_, 0, std::max(0, pages_ - 1));
    updateVisibility();
    invalidateIntrinsicContentSize();
}

void PageControl::setCurrentPage(int page) {
    current_ = std::clamp(page, 0, std::max(0, pages_ - 1));
    setNeedsDisplay();
}

void PageControl::updateVisibility() { setHidden(hidesForSinglePage && pages_ <= 1); }

Size PageControl::intrinsicContentSize() const { return {pages_ > 0 ? 16.0 * pages_ + 10 : 0, 26}; }

void PageControl::endTracking(const Touch* touch, const Event&) {
    if (!touch || pages_ <= 1) return;
    double x = touch->location(this).x;
    bool forward = x >= bounds().midX();
    // In a right-to-left layout the next page lies to the left, so the halves swap.
    if (effectiveLayoutDirection() == LayoutDirection::rightToLeft) forward = !forward;
    // Stops at the ends without wrapping round: a forward tap on the last page yields the same
    // page and returns before any event is sent.
    int next = std::clamp(current_ + (forward ? 1 : -1), 0, pages_ - 1);
    if (next == current_) return;
    current_ = next;
    setNeedsDisplay();
    sendActions(ControlEvent::valueChanged);
}

}  // namespace ui

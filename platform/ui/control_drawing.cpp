// How the controls draw themselves on the drawing context: switches,
// sliders, segmented controls, page dots, the spinner, text fields and
// scroll indicators.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/ui/controls.h"
#include "platform/ui/drawing_context.h"
#include "platform/ui/image_drawing.h"
#include "platform/ui/indicators.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/text_drawing.h"
#include "platform/ui/text_field.h"

namespace ui {

namespace {

constexpr double pi = std::numbers::pi;

// Scales the colour's own alpha instead of replacing it: the switch's off track at 0.32 drawn at
// 0.4 becomes 0.128.
Color faded(const Color& color, double alpha) { return color.withAlpha(color.alpha * alpha); }

// A solid stroke of the width and cap (the style's other fields keep their
// defaults).
StrokeStyle solidStroke(double width, LineCap cap = LineCap::butt) {
    StrokeStyle style;
    style.lineWidth = width;
    style.lineCap = cap;
    return style;
}

Path circle(Point centre, double radius) {
    return Path::oval({centre.x - radius, centre.y - radius, 2 * radius, 2 * radius});
}

// A white knob with a soft drop shadow.
void drawKnob(DrawingContext& context, Point centre, double radius, const Color& color) {
    // Three circles, widest first, extend 1.8, 1.2 and 0.6 points past the knob. Their faint
    // blacks add up where they overlap, so the shadow is darkest near the knob and fades outwards.
    for (int i = 3; i >= 1; --i) context.fillPath(circle({centre.x, centre.y + 1.5}, radius + i * 0.6), Color::black().withAlpha(0.06));
    context.fillPath(circle(centre, radius), color);
}

// Multiplied into the parts of a control so that a disabled one is drawn at 40 percent.
double enabledAlpha(const Control& control) { return control.isEnabled() ? 1 : 0.4; }

std::size_t codePoints(const std::string& text) {
    std::size_t n = 0;
    // UTF-8 continuation bytes have 10 as their top two bits, so counting the other bytes counts
    // code points: a two-byte letter adds one.
    for (unsigned char c : text) n += (c & 0xC0) != 0x80;
    return n;
}

}  // namespace

void Switch::draw(DrawingContext& context, const Rect& b) const {
    double a = enabledAlpha(*this);
    Rect track = b;
    Color fill = isOn() ? onTintColor.value_or(Color::systemGreen()) : Color::rgb255(120, 120, 128, 0.32);
    context.fillPath(Path::roundedRect(track, track.height() / 2), faded(fill, a));
    // The knob keeps a 2-point gap to the track. A 51 by 31 track starting at 0 gives a radius of
    // 13.5 and a centre at x = 35.5 when on, 15.5 when off. The max keeps the radius from going
    // negative on a track under 4 points high.
    double r = std::max(0.0, track.height() / 2 - 2);
    double x = isOn() ? track.maxX() - 2 - r : track.minX() + 2 + r;
    drawKnob(context, {x, track.midY()}, r, thumbTintColor.value_or(Color::white()).withAlpha(a));
}

void Slider::draw(DrawingContext& context, const Rect& b) const {
    double a = enabledAlpha(*this);
    Rect thumb = thumbRect();
    double y = b.midY(), h = 4;
    // Both track parts meet under the middle of the thumb, which is drawn last and covers the
    // joint. The max in each width guards against a thumb centre outside b.
    double split = thumb.midX();
    context.fillPath(Path::roundedRect({b.minX(), y - h / 2, std::max(0.0, split - b.minX()), h}, h / 2),
                     faded(minimumTrackTintColor.value_or(tintColor()), a));
    context.fillPath(Path::roundedRect({split, y - h / 2, std::max(0.0, b.maxX() - split), h}, h / 2),
                     faded(maximumTrackTintColor.value_or(Color::rgb255(120, 120, 128, 0.36)), a));
    if (thumbImage) {
        // The image keeps its own size and is only centred on the thumb rectangle, so it may be
        // larger or smaller than it.
        Size size = thumbImage->size();
        drawImage(context, *thumbImage, {thumb.midX() - size.width / 2, thumb.midY() - size.height / 2, size.width, size.height}, a);
    } else {
        drawKnob(context, thumb.center(), thumb.width() / 2, Color::white().withAlpha(a));
    }
}

void SegmentedControl::draw(DrawingContext& context, const Rect& b) const {
    double a = enabledAlpha(*this);
    context.fillPath(Path::roundedRect(b, 8), faded(Color::rgb255(118, 118, 128, 0.24), a));
    std::size_t n = numberOfSegments();
    for (std::size_t i = 0; i < n; ++i) {
        Rect r = segmentRect(i);
        bool selected = selectedSegmentIndex() == int(i);
        // The two factors multiply, so a disabled segment in a disabled control is drawn at 0.16.
        double segmentAlpha = a * (isEnabledForSegment(i) ? 1 : 0.4);
        // A hairline is drawn only when neither this segment nor the next is selected, which
        // leaves the selected one without lines on both sides. With four segments and index 1
        // selected, only the line between 2 and 3 remains.
        if (selected) {
            context.fillPath(Path::roundedRect(r.insetBy(2, 2), 7),
                             faded(selectedSegmentTintColor.value_or(Color::rgb255(99, 99, 102)), a));
        } else if (i + 1 < n && selectedSegmentIndex() != int(i + 1)) {
            // A hairline between two unselected neighbours.
            Rect next = segmentRect(i + 1);
            // If the next segment does not begin where this one ends, it is taken to lie on the
            // other side, as when segments run from right to left, and the shared edge is this
            // segment's left one. The tolerance absorbs rounding in the segment widths.
            double x = std::abs(next.minX() - r.maxX()) < 1e-6 ? r.maxX() : r.minX();
            context.fillRect({x - 0.5, r.minY() + r.height() * 0.25, 1, r.height() * 0.5},
                             faded(Color::rgb255(142, 142, 147, 0.3), a));
        }
        // An image takes precedence, so a segment's title is drawn only when it has no image.
        if (auto image = imageForSegment(i)) {
            drawImage(context, *image, drawing::contentModeRect(image->size(), r, ContentMode::center), segmentAlpha,
                      Color::white());
        } else if (auto title = titleForSegment(i)) {
            TextBox box;
            box.rect = r.insetBy(4, 0);
            box.alignment = TextAlignment::center;
            box.direction = effectiveLayoutDirection();
            box.alpha = segmentAlpha;
            drawText(context, AttributedString(*title), Font::system(13, selected ? FontWeight::semibold : FontWeight::regular),
                     Color::white(), box);
        }
    }
}

void PageControl::draw(DrawingContext& context, const Rect& b) const {
    int pages = numberOfPages();
    if (pages <= 0) return;
    constexpr double dot = 7, pitch = 16;
    // Centres the row of dots: three pages around a middle of 100 put the dot centres at 84, 100
    // and 116.
    double x0 = b.midX() - pitch * (pages - 1) / 2;
    bool rtl = effectiveLayoutDirection() == LayoutDirection::rightToLeft;
    for (int i = 0; i < pages; ++i) {
        // In a right-to-left layout page 0 takes the rightmost slot; only the position is
        // mirrored, so the current page test still uses i.
        int slot = rtl ? pages - 1 - i : i;
        Color color = i == currentPage() ? currentPageIndicatorTintColor.value_or(Color::white())
                                         : pageIndicatorTintColor.value_or(Color::white().withAlpha(0.3));
        context.fillPath(circle({x0 + pitch * slot, b.midY()}, dot / 2), color);
    }
}

// Eight spokes, the brightest one turning once a second while it animates.
void ActivityIndicatorView::draw(DrawingContext& context, const Rect& b) const {
    // Only a turning indicator moves with the clock.
    double time = isAnimating() ? context.time() : 0;
    constexpr int spokes = 8;
    double size = std::min(b.width(), b.height());
    double outer = size / 2, inner = outer * 0.45, width = std::max(1.5, size * 0.11);
    // The lead moves on one spoke every eighth of a second: at 1.3 seconds, 10.4 rounds down to 10
    // and leaves spoke 2. A stopped indicator keeps spoke 0 brightest.
    int lead = isAnimating() ? int(std::floor(time * spokes)) % spokes : 0;
    Color spoke = color.value_or(Color::systemGray());
    StrokeStyle style = solidStroke(width, LineCap::round);
    for (int i = 0; i < spokes; ++i) {
        // The quarter turn back puts spoke 0 at the top, and since y grows downwards the spokes
        // follow clockwise.
        double angle = -pi / 2 + 2 * pi * i / spokes;
        // Counts how many spokes this one is behind the lead. A C++ remainder can be negative,
        // hence the added spokes: with lead 2, spoke 7 gives -5 and then age 3.
        int age = ((lead - i) % spokes + spokes) % spokes;
        // The round cap extends half the width past the end of the line, so the line stops that
        // much earlier to keep its tip within outer.
        double inset = width / 2;
        Path path;
        path.moveTo({b.midX() + std::cos(angle) * inner, b.midY() + std::sin(angle) * inner});
        path.lineTo({b.midX() + std::cos(angle) * (outer - inset), b.midY() + std::sin(angle) * (outer - inset)});
        // Alpha falls evenly from 1 at the lead to 0.25 at age 7, which forms the fading trail.
        context.strokePath(path, faded(spoke, 1.0 - 0.75 * age / (spokes - 1)), style);
    }
}

void TextField::draw(DrawingContext& context, const Rect& b) const {
    // The caret blinks while editing.
    double time = isEditing() ? context.time() : 0;
    // A stroke lies half on each side of its path, so the line and bezel rectangles are inset by
    // half their stroke width, 0.5 and 1, to stay inside b.
    switch (borderStyle()) {
        case TextBorderStyle::none: break;
        case TextBorderStyle::line:
            context.strokePath(Path::rect({b.x() + 0.5, b.y() + 0.5, b.width() - 1, b.height() - 1}), Color::gray(0.6),
                               solidStroke(1));
            break;
        case TextBorderStyle::bezel:
            context.strokePath(Path::rect({b.x() + 1, b.y() + 1, b.width() - 2, b.height() - 2}), Color::gray(0.45),
                               solidStroke(2));
            break;
        case TextBorderStyle::roundedRect: {
            Path border = Path::roundedRect(b, 5);
            // The style fills the field only when no background colour is set, so it does not
            // paint over one.
            if (!backgroundColor()) {
                bool dark = effectiveUserInterfaceStyle() == UserInterfaceStyle::dark;
                context.fillPath(border, dark ? Color::rgb255(28, 28, 30) : Color::white());
            }
            context.strokePath(border, Color::rgb255(84, 84, 88, 0.6), solidStroke(0.5));
            break;
        }
    }
    Rect rect = isEditing() ? editingRect(b) : textRect(b);
    TextBox box;
    box.rect = rect;
    box.direction = effectiveLayoutDirection();
    // Natural alignment is resolved to left or right here because the caret placement below tests
    // for right.
    box.alignment = textAlignment == TextAlignment::natural
                        ? (box.direction == LayoutDirection::rightToLeft ? TextAlignment::right : TextAlignment::left)
                        : textAlignment;
    box.lineBreakMode = LineBreakMode::byClipping;
    box.alpha = isEnabled() ? 1 : 0.45;
    bool hasText = text() && !text()->empty();
    // Stays at the start of the rectangle when there is no text, so the caret stands before a
    // placeholder and not after it.
    double textRight = rect.minX();
    if (hasText) {
        std::string shown = *text();
        if (isSecureTextEntry) {
            shown.clear();
            // One bullet per code point, not per byte, so an accented letter of two bytes shows
            // one bullet. The width below is measured on the bullets too, which keeps the caret
            // next to what is drawn.
            for (std::size_t i = codePoints(*text()); i > 0; --i) shown += "\xE2\x80\xA2";  // bullets
        }
        drawText(context, AttributedString(shown), font(), textColor, box);
        // Text wider than the field is clipped, so its end is limited to the right edge and the
        // caret stays at the field.
        textRight = rect.minX() + std::min(rect.width(), textMeasurer().width(shown, font()));
    } else if (attributedPlaceholder() || placeholder()) {
        bool dark = effectiveUserInterfaceStyle() == UserInterfaceStyle::dark;
        Color faint = dark ? Color::rgb255(235, 235, 245, 0.3) : Color::rgb255(60, 60, 67, 0.3);
        drawText(context, attributedPlaceholder().value_or(AttributedString(placeholder().value_or(""))), font(), faint, box);
    }
    // The caret shows during the first half of each second: visible at 3.2, hidden at 3.7.
    if (isEditing() && std::fmod(std::max(0.0, time), 1.0) < 0.5) {
        // The caret after the text, blinking.
        double h = font().lineHeight();
        double x = box.alignment == TextAlignment::right ? rect.maxX() - 1 : textRight + 1;
        context.fillRect({x, rect.midY() - h / 2, 2, h}, tintColor());
    }
    // An empty field shows no clear button in any mode, and a mode that matches none of these
    // three hides it.
    bool clearShown = hasText && (clearButtonMode == TextFieldViewMode::always ||
                                  (clearButtonMode == TextFieldViewMode::whileEditing && isEditing()) ||
                                  (clearButtonMode == TextFieldViewMode::unlessEditing && !isEditing()));
    if (clearShown) {
        Rect c = clearButtonRect(b);
        context.fillPath(circle(c.center(), c.width() / 2), Color::rgb255(142, 142, 147));
        // Each arm of the cross reaches 0.18 of the button's width from the centre both across and
        // down, which is 3.6 points for a 20-point button.
        double d = c.width() * 0.18;
        Path cross;
        cross.moveTo({c.midX() - d, c.midY() - d}).lineTo({c.midX() + d, c.midY() + d});
        cross.moveTo({c.midX() + d, c.midY() - d}).lineTo({c.midX() - d, c.midY() + d});
        context.strokePath(cross, Color::rgb255(28, 28, 30), solidStroke(1.6, LineCap::round));
    }
}

// Bars along the right and bottom edges whose length and place show the
// visible part of the content; shown while the content moves, redrawn
// until they are gone.
void ScrollView::drawOverlay(DrawingContext& context, const Rect& b) const {
    if (!(isDragging() || isDecelerating() || isAnimating())) return;
    context.noteMovesWithTime();
    Color color = indicatorStyle == ScrollIndicatorStyle::white   ? Color::white().withAlpha(0.5)
                  : indicatorStyle == ScrollIndicatorStyle::black ? Color::black().withAlpha(0.5)
                                                                  : Color::gray(0.5, 0.7);
    constexpr double thickness = 3, inset = 3, shortest = 36;
    Point lo = minimumContentOffset(), hi = maximumContentOffset();
    // The bar's share of the track equals the visible share of the content: 400 visible points of
    // 1600 give a length of 100. For 8000 the result of 20 is raised to 36. The lower limit is
    // itself capped at visible, since std::clamp needs its bounds in order.
    auto bar = [&](double visible, double content, double offset, double from, double to) {
        // Length and position along an axis of `visible` points.
        double length = std::clamp(visible * visible / content, std::min(shortest, visible), visible);
        // An offset dragged past either end is clamped, so the bar stops at the end of its track.
        // Halfway through, a bar of 100 in 400 points starts at 150. The callers draw a bar only
        // when the upper limit exceeds the lower one, so the division is never by zero.
        double fraction = std::clamp((offset - from) / (to - from), 0.0, 1.0);
        return std::pair<double, double>{fraction * (visible - length), length};
    };
    Size content = contentSize();
    // The origin of b serves as the scroll offset. It is also added to the bar's position, so the
    // bar stays in place on the visible area while the content moves beneath it.
    if (showsVerticalScrollIndicator && content.height > b.height() && hi.y > lo.y) {
        auto [at, length] = bar(b.height() - 2 * inset, content.height, b.minY(), lo.y, hi.y);
        context.fillPath(Path::roundedRect({b.maxX() - inset - thickness, b.minY() + inset + at, thickness, length}, thickness / 2),
                         color);
    }
    if (showsHorizontalScrollIndicator && content.width > b.width() && hi.x > lo.x) {
        auto [at, length] = bar(b.width() - 2 * inset, content.width, b.minX(), lo.x, hi.x);
        context.fillPath(Path::roundedRect({b.minX() + inset + at, b.maxY() - inset - thickness, length, thickness}, thickness / 2),
                         color);
    }
}

}  // namespace ui

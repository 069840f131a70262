
#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/ui/cairo_support.h"
#include "platform/ui/drawing_context.h"
#include "platform/ui/controls.h"
#include "platform/ui/image_drawing.h"
#include "platform/ui/indicators.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/text_drawing.h"
#include "platform/ui/text_field.h"

namespace ui::drawing {

namespace {

constexpr double pi = std::numbers::pi;

// A white knob with a soft drop shadow.
void drawKnob(cairo_t* cr, Point centre, double radius, const Color& color) {
    for (int i = 3; i >= 1; --i) {
        cairo_arc(cr, centre.x, centre.y + 1.5, radius + i * 0.6, 0, 2 * pi);
        cairo_set_source_rgba(cr, 0, 0, 0, 0.06);
        cairo_fill(cr);
    }
    cairo_arc(cr, centre.x, centre.y, radius, 0, 2 * pi);
    setColor(cr, color);
    cairo_fill(cr);
}

double enabledAlpha(const Control& control) { return control.isEnabled() ? 1 : 0.4; }

void drawSwitch(cairo_t* cr, const Switch& s, const Rect& b) {
    double a = enabledAlpha(s);
    Rect track = b;
    appendRoundedRect(cr, track, track.height() / 2);
    if (s.isOn()) setColor(cr, s.onTintColor.value_or(Color::systemGreen()), a);
    else setColor(cr, Color::rgb255(120, 120, 128, 0.32), a);
    cairo_fill(cr);
    double r = std::max(0.0, track.height() / 2 - 2);
    double x = s.isOn() ? track.maxX() - 2 - r : track.minX() + 2 + r;
    drawKnob(cr, {x, track.midY()}, r, s.thumbTintColor.value_or(Color::white()).withAlpha(a));
}

void drawSlider(cairo_t* cr, const Slider& s, const Rect& b) {
    double a = enabledAlpha(s);
    Rect thumb = s.thumbRect();
    double y = b.midY(), h = 4;
    double split = thumb.midX();
    appendRoundedRect(cr, {b.minX(), y - h / 2, std::max(0.0, split - b.minX()), h}, h / 2);
    setColor(cr, s.minimumTrackTintColor.value_or(s.tintColor()), a);
    cairo_fill(cr);
    appendRoundedRect(cr, {split, y - h / 2, std::max(0.0, b.maxX() - split), h}, h / 2);
    setColor(cr, s.maximumTrackTintColor.value_or(Color::rgb255(120, 120, 128, 0.36)), a);
    cairo_fill(cr);
    if (s.thumbImage) {
        Size size = s.thumbImage->size();
        drawImage(cr, *s.thumbImage, {thumb.midX() - size.width / 2, thumb.midY() - size.height / 2, size.width, size.height}, a);
    } else {
        drawKnob(cr, thumb.center(), thumb.width() / 2, Color::white().withAlpha(a));
    }
}

void drawSegments(cairo_t* cr, const SegmentedControl& s, const Rect& b) {
    double a = enabledAlpha(s);
    appendRoundedRect(cr, b, 8);
    setColor(cr, Color::rgb255(118, 118, 128, 0.24), a);
    cairo_fill(cr);
    std::size_t n = s.numberOfSegments();
    for (std::size_t i = 0; i < n; ++i) {
        Rect r = s.segmentRect(i);
        bool selected = s.selectedSegmentIndex() == int(i);
        double segmentAlpha = a * (s.isEnabledForSegment(i) ? 1 : 0.4);
        if (selected) {
            appendRoundedRect(cr, r.insetBy(2, 2), 7);
            setColor(cr, s.selectedSegmentTintColor.value_or(Color::rgb255(99, 99, 102)), a);
            cairo_fill(cr);
        } else if (i + 1 < n && s.selectedSegmentIndex() != int(i + 1)) {
            // A hairline between two unselected neighbours.
            Rect next = s.segmentRect(i + 1);
            double x = std::abs(next.minX() - r.maxX()) < 1e-6 ? r.maxX() : r.minX();
            cairo_rectangle(cr, x - 0.5, r.minY() + r.height() * 0.25, 1, r.height() * 0.5);
            setColor(cr, Color::rgb255(142, 142, 147, 0.3), a);
            cairo_fill(cr);
        }
        if (auto image = s.imageForSegment(i)) {
            Size size = image->size();
            drawImage(cr, *image, contentModeRect(size, r, ContentMode::center), segmentAlpha, Color::white());
        } else if (auto title = s.titleForSegment(i)) {
            TextBox box;
            box.rect = r.insetBy(4, 0);
            box.alignment = TextAlignment::center;
            box.direction = s.effectiveLayoutDirection();
            box.alpha = segmentAlpha;
            drawText(cr, AttributedString(*title), Font::system(13, selected ? FontWeight::semibold : FontWeight::regular),
                     Color::white(), box);
        }
    }
}

void drawPageDots(cairo_t* cr, const PageControl& p, const Rect& b) {
    int pages = p.numberOfPages();
    if (pages <= 0) return;
    constexpr double dot = 7, pitch = 16;
    double x0 = b.midX() - pitch * (pages - 1) / 2;
    bool rtl = p.effectiveLayoutDirection() == LayoutDirection::rightToLeft;
    for (int i = 0; i < pages; ++i) {
        int slot = rtl ? pages - 1 - i : i;
        cairo_arc(cr, x0 + pitch * slot, b.midY(), dot / 2, 0, 2 * pi);
        if (i == p.currentPage()) setColor(cr, p.currentPageIndicatorTintColor.value_or(Color::white()));
        else setColor(cr, p.pageIndicatorTintColor.value_or(Color::white().withAlpha(0.3)));
        cairo_fill(cr);
    }
}

// Eight spokes, the brightest one turning once a second while it animates.
void drawSpinner(cairo_t* cr, const ActivityIndicatorView& v, const Rect& b, double time) {
    constexpr int spokes = 8;
    double size = std::min(b.width(), b.height());
    double outer = size / 2, inner = outer * 0.45, width = std::max(1.5, size * 0.11);
    int lead = v.isAnimating() ? int(std::floor(time * spokes)) % spokes : 0;
    Color color = v.color.value_or(Color::systemGray());
    cairo_save(cr);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_width(cr, width);
    for (int i = 0; i < spokes; ++i) {
        double angle = -pi / 2 + 2 * pi * i / spokes;
        int age = ((lead - i) % spokes + spokes) % spokes;
        double inset = width / 2;
        cairo_move_to(cr, b.midX() + std::cos(angle) * inner, b.midY() + std::sin(angle) * inner);
        cairo_line_to(cr, b.midX() + std::cos(angle) * (outer - inset), b.midY() + std::sin(angle) * (outer - inset));
        setColor(cr, color, 1.0 - 0.75 * age / (spokes - 1));
        cairo_stroke(cr);
    }
    cairo_restore(cr);
}

std::size_t codePoints(const std::string& text) {
    std::size_t n = 0;
    for (unsigned char c : text) n += (c & 0xC0) != 0x80;
    return n;
}

void drawTextField(cairo_t* cr, const TextField& f, const Rect& b, double time) {
    switch (f.borderStyle()) {
        case TextBorderStyle::none: break;
        case TextBorderStyle::line:
            cairo_rectangle(cr, b.x() + 0.5, b.y() + 0.5, b.width() - 1, b.height() - 1);
            cairo_set_line_width(cr, 1);
            setColor(cr, Color::gray(0.6));
            cairo_stroke(cr);
            break;
        case TextBorderStyle::bezel:
            cairo_rectangle(cr, b.x() + 1, b.y() + 1, b.width() - 2, b.height() - 2);
            cairo_set_line_width(cr, 2);
            setColor(cr, Color::gray(0.45));
            cairo_stroke(cr);
            break;
        case TextBorderStyle::roundedRect:
            appendRoundedRect(cr, b, 5);
            if (!f.backgroundColor()) {
                bool dark = f.effectiveUserInterfaceStyle() == UserInterfaceStyle::dark;
                setColor(cr, dark ? Color::rgb255(28, 28, 30) : Color::white());
                cairo_fill_preserve(cr);
            }
            cairo_set_line_width(cr, 0.5);
            setColor(cr, Color::rgb255(84, 84, 88, 0.6));
            cairo_stroke(cr);
            break;
    }
    Rect rect = f.isEditing() ? f.editingRect(b) : f.textRect(b);
    TextBox box;
    box.rect = rect;
    box.direction = f.effectiveLayoutDirection();
    box.alignment = f.textAlignment == TextAlignment::natural
                        ? (box.direction == LayoutDirection::rightToLeft ? TextAlignment::right : TextAlignment::left)
                        : f.textAlignment;
    box.lineBreakMode = LineBreakMode::byClipping;
    box.alpha = f.isEnabled() ? 1 : 0.45;
    bool hasText = f.text() && !f.text()->empty();
    double textRight = rect.minX();
    if (hasText) {
        std::string shown = *f.text();
        if (f.isSecureTextEntry) {
            shown.clear();
            for (std::size_t i = codePoints(*f.text()); i > 0; --i) shown += "\xE2\x80\xA2";  // bullets
        }
        drawText(cr, AttributedString(shown), f.font(), f.textColor, box);
        textRight = rect.minX() + std::min(rect.width(), textMeasurer().width(shown, f.font()));
    } else if (f.attributedPlaceholder() || f.placeholder()) {
        bool dark = f.effectiveUserInterfaceStyle() == UserInterfaceStyle::dark;
        Color faint = dark ? Color::rgb255(235, 235, 245, 0.3) : Color::rgb255(60, 60, 67, 0.3);
        drawText(cr, f.attributedPlaceholder().value_or(AttributedString(f.placeholder().value_or(""))), f.font(), faint, box);
    }
    if (f.isEditing() && std::fmod(std::max(0.0, time), 1.0) < 0.5) {
        // The caret after the text, blinking.
        double h = f.font().lineHeight();
        double x = box.alignment == TextAlignment::right ? rect.maxX() - 1 : textRight + 1;
        cairo_rectangle(cr, x, rect.midY() - h / 2, 2, h);
        setColor(cr, f.tintColor());
        cairo_fill(cr);
    }
    bool clearShown = hasText && (f.clearButtonMode == TextFieldViewMode::always ||
                                  (f.clearButtonMode == TextFieldViewMode::whileEditing && f.isEditing()) ||
                                  (f.clearButtonMode == TextFieldViewMode::unlessEditing && !f.isEditing()));
    if (clearShown) {
        Rect c = f.clearButtonRect(b);
        cairo_arc(cr, c.midX(), c.midY(), c.width() / 2, 0, 2 * pi);
        setColor(cr, Color::rgb255(142, 142, 147));
        cairo_fill(cr);
        double d = c.width() * 0.18;
        cairo_move_to(cr, c.midX() - d, c.midY() - d);
        cairo_line_to(cr, c.midX() + d, c.midY() + d);
        cairo_move_to(cr, c.midX() + d, c.midY() - d);
        cairo_line_to(cr, c.midX() - d, c.midY() + d);
        cairo_set_line_width(cr, 1.6);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        setColor(cr, Color::rgb255(28, 28, 30));
        cairo_stroke(cr);
    }
}

// Bars along the right and bottom edges whose length and place show the
// visible part of the content.
void drawScrollIndicators(cairo_t* cr, const ScrollView& s, const Rect& b) {
    if (!(s.isDragging() || s.isDecelerating() || s.isAnimating())) return;
    Color color = s.indicatorStyle == ScrollIndicatorStyle::white   ? Color::white().withAlpha(0.5)
                  : s.indicatorStyle == ScrollIndicatorStyle::black ? Color::black().withAlpha(0.5)
                                                                    : Color::gray(0.5, 0.7);
    constexpr double thickness = 3, inset = 3, shortest = 36;
    Point lo = s.minimumContentOffset(), hi = s.maximumContentOffset();
    auto bar = [&](double visible, double content, double offset, double from, double to) {
        // Length and position along an axis of `visible` points.
        double length = std::clamp(visible * visible / content, std::min(shortest, visible), visible);
        double fraction = std::clamp((offset - from) / (to - from), 0.0, 1.0);
        return std::pair<double, double>{fraction * (visible - length), length};
    };
    setColor(cr, color);
    Size content = s.contentSize();
    if (s.showsVerticalScrollIndicator && content.height > b.height() && hi.y > lo.y) {
        auto [at, length] = bar(b.height() - 2 * inset, content.height, b.minY(), lo.y, hi.y);
        appendRoundedRect(cr, {b.maxX() - inset - thickness, b.minY() + inset + at, thickness, length}, thickness / 2);
        cairo_fill(cr);
    }
    if (s.showsHorizontalScrollIndicator && content.width > b.width() && hi.x > lo.x) {
        auto [at, length] = bar(b.width() - 2 * inset, content.width, b.minX(), lo.x, hi.x);
        appendRoundedRect(cr, {b.minX() + inset + at, b.maxY() - inset - thickness, length, thickness}, thickness / 2);
        cairo_fill(cr);
    }
}

}  // namespace

}  // namespace ui::drawing

namespace ui {

using namespace drawing;

namespace {

// Runs a drawing function on the context's Cairo state, leaving it as it was.
template <class Draw>
void drawSaved(DrawingContext& context, Draw draw) {
    cairo_t* cr = context.cairo();
    cairo_save(cr);
    draw(cr);
    cairo_restore(cr);
}

}  // namespace

void Switch::draw(DrawingContext& context, const Rect& b) const {
    drawSaved(context, [&](cairo_t* cr) { drawSwitch(cr, *this, b); });
}

void Slider::draw(DrawingContext& context, const Rect& b) const {
    drawSaved(context, [&](cairo_t* cr) { drawSlider(cr, *this, b); });
}

void SegmentedControl::draw(DrawingContext& context, const Rect& b) const {
    drawSaved(context, [&](cairo_t* cr) { drawSegments(cr, *this, b); });
}

void PageControl::draw(DrawingContext& context, const Rect& b) const {
    drawSaved(context, [&](cairo_t* cr) { drawPageDots(cr, *this, b); });
}

void ActivityIndicatorView::draw(DrawingContext& context, const Rect& b) const {
    // Only a turning indicator moves with the clock.
    double time = isAnimating() ? context.time() : 0;
    drawSaved(context, [&](cairo_t* cr) { drawSpinner(cr, *this, b, time); });
}

void TextField::draw(DrawingContext& context, const Rect& b) const {
    // The caret blinks while editing.
    double time = isEditing() ? context.time() : 0;
    drawSaved(context, [&](cairo_t* cr) { drawTextField(cr, *this, b, time); });
}

void ScrollView::drawOverlay(DrawingContext& context, const Rect& b) const {
    if (!(isDragging() || isDecelerating() || isAnimating())) return;
    // Shown while the content moves: redrawn until they are gone.
    context.noteMovesWithTime();
    drawSaved(context, [&](cairo_t* cr) { drawScrollIndicators(cr, *this, b); });
}

}  // namespace ui

// Text of the view tree: fonts, alignment, attributed strings with font runs
// and image attachments, and text measurement.
//
// Measurement goes through one TextMeasurer. Until the drawing layer
// installs one backed by real font metrics, an approximate measurer stands
// in: every code point advances by a fixed fraction of the point size (wide
// scripts by the whole size), a line is 1.2 times the point size. Layout
// only ever asks the measurer, so installing real metrics changes sizes but
// no code.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/color.h"
#include "platform/ui/geometry.h"

namespace ui {

enum class FontWeight { ultraLight, thin, light, regular, medium, semibold, bold, heavy, black };

struct Font {
    static constexpr const char* systemName = "System";

    std::string name = systemName;  // face name; the renderer resolves it
    double pointSize = 17;
    FontWeight weight = FontWeight::regular;

    static Font system(double size, FontWeight weight = FontWeight::regular) { return {systemName, size, weight}; }
    static Font boldSystem(double size) { return system(size, FontWeight::bold); }
    // Any face name (UTF-8); a face the renderer lacks falls back to the system face.
    static Font named(std::string name, double size) { return {std::move(name), size, FontWeight::regular}; }
    Font withSize(double size) const { return {name, size, weight}; }

    // Distance between baselines of two lines, from the measurer.
    double lineHeight() const;
    double ascender() const;
    double descender() const;  // negative: below the baseline

    friend bool operator==(const Font&, const Font&) = default;
};

enum class TextAlignment { left, center, right, justified, natural };
enum class LineBreakMode { byWordWrapping, byCharWrapping, byClipping, byTruncatingHead, byTruncatingTail, byTruncatingMiddle };

// An image inside text, drawn in place of U+FFFC. `bounds` places it
// relative to the baseline; a zero size means the image's own size.
struct TextAttachment {
    std::string imageName;
    Rect bounds;
    friend bool operator==(const TextAttachment&, const TextAttachment&) = default;
};

struct TextAttributes {
    std::optional<Font> font;
    std::optional<Color> foregroundColor;
    std::optional<Color> backgroundColor;
    std::optional<TextAttachment> attachment;
    std::optional<double> kern;
    std::optional<bool> underline;

    // Values of `other` where it has them, else ours.
    TextAttributes merged(const TextAttributes& other) const;
    friend bool operator==(const TextAttributes&, const TextAttributes&) = default;
};

// A run of bytes of the UTF-8 string sharing one set of attributes.
struct TextRun {
    std::size_t location = 0;
    std::size_t length = 0;
    TextAttributes attributes;
    friend bool operator==(const TextRun&, const TextRun&) = default;
};

class AttributedString {
public:
    static constexpr std::string_view attachmentCharacter = "\xEF\xBF\xBC";  // U+FFFC

    AttributedString() = default;
    explicit AttributedString(std::string text, TextAttributes attributes = {});
    static AttributedString withAttachment(TextAttachment attachment, TextAttributes attributes = {});

    const std::string& string() const { return text_; }
    bool empty() const { return text_.empty(); }
    // Runs in order, covering the whole string without gaps.
    const std::vector<TextRun>& runs() const { return runs_; }
    TextAttributes attributesAt(std::size_t byteIndex) const;

    AttributedString& append(const AttributedString& other);
    AttributedString& append(std::string text, TextAttributes attributes = {});
    // Merges `attributes` into the bytes [location, location + length).
    void addAttributes(const TextAttributes& attributes, std::size_t location, std::size_t length);

    friend bool operator==(const AttributedString&, const AttributedString&) = default;

private:
    void normalize();
    std::string text_;
    std::vector<TextRun> runs_;
};

struct TextLayoutRequest {
    double maxWidth = 0;   // 0 or less: unlimited
    int numberOfLines = 1;  // 0: unlimited
    LineBreakMode lineBreakMode = LineBreakMode::byTruncatingTail;
};

// Lines text makes when drawn: all it makes at that width (within the line
// limit) with no height limit, those the box shows, and whether one was cut
// short with an ellipsis.
struct DrawnLines {
    std::size_t made = 0;
    std::size_t shown = 0;
    bool ellipsized = false;
};

struct FontMetrics {
    double ascender = 0;
    double descender = 0;  // negative
    double lineHeight = 0;
};

class TextMeasurer {
public:
    virtual ~TextMeasurer() = default;
    virtual FontMetrics metrics(const Font& font) const = 0;
    // Advance width of one line of text (no line breaks).
    virtual double width(std::string_view text, const Font& font) const = 0;
    // Size of the text laid out into lines (see measureText). This one
    // wraps word by word on the widths above; a measurer backed by the
    // drawing's fonts lays the text out as the drawing does, so that the
    // lines measured are the lines drawn.
    virtual Size layout(const AttributedString& text, const Font& font, const TextLayoutRequest& request) const;
};

const TextMeasurer& textMeasurer();
// Installs the measurer in force (none: the approximate one).
void setTextMeasurer(std::shared_ptr<const TextMeasurer> measurer);

// Size of text laid out into lines: the widest line and the sum of line
// heights, not rounded. Plain text uses `font` throughout; attributed text
// uses each run's font, `font` where a run has none. Explicit line breaks
// ("\n") always start a new line; word wrapping happens only with a maximum
// width and more than one line allowed.
Size measureText(std::string_view text, const Font& font, const TextLayoutRequest& request);
Size measureText(const AttributedString& text, const Font& font, const TextLayoutRequest& request);

// Attachment sizes, for measuring and drawing: the attachment's bounds size
// when it has one, else the named image's size.
Size attachmentSize(const TextAttachment& attachment);

}  // namespace ui

/*
 * Holds attributed text as a string plus runs of attributes, and estimates the size such text
 * takes when laid out. Runs are byte ranges in text order, and each edit ends by normalising them.
 * Measuring goes through one replaceable, process-wide measurer: the default layout turns runs
 * into pieces (words, spaces, attachments, breaks) and then fills lines with them. Font metrics
 * come from that same measurer, so replacing it changes both.
 */
#include "platform/ui/text.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/image.h"

namespace ui {

// ---- attributes and attributed strings

TextAttributes TextAttributes::merged(const TextAttributes& other) const {
    // Attributes set in `other` win and unset ones leave the present value, so merging can replace
    // an attribute but not clear it.
    TextAttributes out = *this;
    if (other.font) out.font = other.font;
    if (other.foregroundColor) out.foregroundColor = other.foregroundColor;
    if (other.backgroundColor) out.backgroundColor = other.backgroundColor;
    if (other.attachment) out.attachment = other.attachment;
    if (other.kern) out.kern = other.kern;
    if (other.underline) out.underline = other.underline;
    return out;
}

AttributedString::AttributedString(std::string text, TextAttributes attributes) : text_(std::move(text)) {
    // Empty text gets no run at all, which keeps zero-length runs out of the list.
    if (!text_.empty()) runs_.push_back({0, text_.size(), std::move(attributes)});
}

AttributedString AttributedString::withAttachment(TextAttachment attachment, TextAttributes attributes) {
    attributes.attachment = std::move(attachment);
    // The attachment needs a character to sit on, since a run must cover some text.
    return AttributedString(std::string(attachmentCharacter), std::move(attributes));
}

TextAttributes AttributedString::attributesAt(std::size_t byteIndex) const {
    for (const auto& run : runs_) {
        if (byteIndex >= run.location && byteIndex < run.location + run.length) return run.attributes;
    }
    return {};
}

AttributedString& AttributedString::append(const AttributedString& other) {
    // The old length has to be read before the text grows; it shifts the appended runs to their
    // new place.
    std::size_t offset = text_.size();
    text_ += other.text_;
    for (TextRun run : other.runs_) {
        run.location += offset;
        runs_.push_back(std::move(run));
    }
    normalize();
    return *this;
}

AttributedString& AttributedString::append(std::string text, TextAttributes attributes) {
    return append(AttributedString(std::move(text), std::move(attributes)));
}

void AttributedString::addAttributes(const TextAttributes& attributes, std::size_t location, std::size_t length) {
    std::size_t end = std::min(text_.size(), location + length);
    if (location >= end) return;
    std::vector<TextRun> out;
    for (const auto& run : runs_) {
        std::size_t rs = run.location, re = run.location + run.length;
        // Each run is cut into the parts before, inside and after the range. A run 0 to 10 with a
        // range 3 to 6 gives cuts 0, 3, 6, 10, and only the middle part is merged. For a run
        // outside the range the clamps collapse, two parts come out empty and the run survives
        // unchanged.
        std::size_t cuts[4] = {rs, std::clamp(location, rs, re), std::clamp(end, rs, re), re};
        for (int i = 0; i < 3; ++i) {
            if (cuts[i + 1] <= cuts[i]) continue;
            bool inside = cuts[i] >= location && cuts[i + 1] <= end;
            out.push_back({cuts[i], cuts[i + 1] - cuts[i], inside ? run.attributes.merged(attributes) : run.attributes});
        }
    }
    runs_ = std::move(out);
    normalize();
}

// Drops empty runs and joins neighbours that touch and have equal attributes, so repeated edits do
// not splinter the list. It compares each run only with the one before, which relies on runs being
// in text order.
void AttributedString::normalize() {
    std::vector<TextRun> out;
    for (auto& run : runs_) {
        if (run.length == 0) continue;
        if (!out.empty() && out.back().attributes == run.attributes &&
            out.back().location + out.back().length == run.location) {
            out.back().length += run.length;
        } else {
            out.push_back(run);
        }
    }
    runs_ = std::move(out);
}

// ---- measurement

namespace {

// Decodes one code point; malformed bytes count as one code point each.
char32_t nextCodePoint(std::string_view text, std::size_t& i) {
    auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    unsigned char c = byte(i);
    // The lead byte tells how many continuation bytes follow; -1 marks a byte that cannot start a
    // sequence.
    int extra = c < 0x80 ? 0 : (c >> 5) == 0x6 ? 1 : (c >> 4) == 0xE ? 2 : (c >> 3) == 0x1E ? 3 : -1;
    // ASCII, an invalid lead byte and a sequence cut off by the end of the text all consume one
    // byte, so the caller's loop moves on whatever the input.
    if (extra <= 0 || i + extra >= text.size()) {
        ++i;
        return c;
    }
    // The mask keeps the payload bits of the lead byte. For C3 A9, `extra` is 1, the lead gives 3,
    // and 3 shifted by 6 joined with 0x29 is 0xE9.
    char32_t cp = c & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) {
            // Only the lead byte is consumed, so the byte that broke the sequence is decoded
            // afresh.
            ++i;
            return c;
        }
        cp = (cp << 6) | (byte(i + k) & 0x3F);
    }
    i += extra + 1;
    return cp;
}

bool isWide(char32_t cp) {
    return (cp >= 0x1100 && cp <= 0x115F) || (cp >= 0x2E80 && cp <= 0xA4CF) || (cp >= 0xAC00 && cp <= 0xD7A3) ||
           (cp >= 0xF900 && cp <= 0xFAFF) || (cp >= 0xFE30 && cp <= 0xFE4F) || (cp >= 0xFF00 && cp <= 0xFF60) ||
           (cp >= 0x1F300 && cp <= 0x1FAFF);
}

class ApproximateMeasurer final : public TextMeasurer {
public:
    FontMetrics metrics(const Font& font) const override {
        // The descender is negative, measured from the baseline: a 10 point font gives 9.5, -2.5
        // and a line height of 12.
        return {font.pointSize * 0.95, -font.pointSize * 0.25, font.pointSize * 1.2};
    }
    double width(std::string_view text, const Font& font) const override {
        // Widths add up in ems by rough character class and are scaled at the end: "Hi" at 10
        // points is (0.65 + 0.28) * 10 = 9.3, and 5% more from semibold up.
        double em = 0;
        for (std::size_t i = 0; i < text.size();) {
            char32_t cp = nextCodePoint(text, i);
            if (cp == ' ') em += 0.28;
            else if (cp == 'i' || cp == 'l' || cp == '.' || cp == ',' || cp == '\'' || cp == '!' || cp == '|')
                em += 0.28;
            else if (isWide(cp)) em += 1.0;
            else if (cp >= 'A' && cp <= 'Z') em += 0.65;
            else em += 0.55;
        }
        double boldness = font.weight >= FontWeight::semibold ? 1.05 : 1.0;
        return em * font.pointSize * boldness;
    }
};

std::shared_ptr<const TextMeasurer>& measurerSlot() {
    // Created on first use, so text can be measured during static initialisation too.
    static std::shared_ptr<const TextMeasurer> slot = std::make_shared<ApproximateMeasurer>();
    return slot;
}

// One unit the wrapper places: a word, a run of spaces, an attachment, or a
// forced line break.
struct Piece {
    double width = 0;
    double height = 0;  // line height it needs
    bool space = false;
    bool lineBreak = false;
};

void appendPieces(std::string_view text, const Font& font, std::vector<Piece>& out) {
    const TextMeasurer& m = textMeasurer();
    double lineHeight = m.metrics(font).lineHeight;
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] == '\n') {
            // A break has no width but carries the line height, so that a blank line still takes
            // up room.
            out.push_back({0, lineHeight, false, true});
            ++i;
            continue;
        }
        bool space = text[i] == ' ' || text[i] == '\t';
        std::size_t j = i;
        while (j < text.size() && text[j] != '\n' && (text[j] == ' ' || text[j] == '\t') == space) ++j;
        // A run of spaces stays one piece, separate from words, because the wrapper drops spaces
        // at line ends.
        out.push_back({m.width(text.substr(i, j - i), font), lineHeight, space, false});
        i = j;
    }
}

Size layoutPieces(const std::vector<Piece>& pieces, double emptyLineHeight, const TextLayoutRequest& request) {
    // Without a positive maximum width, or with a single line asked for, only forced breaks end a
    // line.
    bool wraps = request.maxWidth > 0 && request.numberOfLines != 1;
    double widest = 0, total = 0, lineWidth = 0, lineHeight = 0, pendingSpace = 0;
    int lines = 0;
    bool limitReached = false;
    auto endLine = [&](double fallbackHeight) {
        if (limitReached) return;
        widest = std::max(widest, lineWidth);
        // A line is as tall as its tallest piece; the fallback serves lines on which nothing was
        // placed.
        total += lineHeight > 0 ? lineHeight : fallbackHeight;
        ++lines;
        lineWidth = lineHeight = pendingSpace = 0;
        if (request.numberOfLines > 0 && lines >= request.numberOfLines) limitReached = true;
    };
    for (const Piece& p : pieces) {
        if (limitReached) break;
        if (p.lineBreak) {
            endLine(p.height);
            continue;
        }
        if (p.space) {
            // Spaces wait until a word follows them, so those at the start or end of a line add no
            // width.
            if (lineWidth > 0) pendingSpace += p.width;
            lineHeight = std::max(lineHeight, p.height);
            continue;
        }
        // With a maximum of 100, a word of 60, a space of 5 and a word of 50 make 115, so the
        // second word starts a new line. The test for `lineWidth > 0` lets an overlong word stay
        // on its own line instead of leaving an empty one before it.
        if (wraps && lineWidth > 0 && lineWidth + pendingSpace + p.width > request.maxWidth) endLine(p.height);
        if (limitReached) break;
        lineWidth += pendingSpace + p.width;
        pendingSpace = 0;
        lineHeight = std::max(lineHeight, p.height);
    }
    // Closes the last line, which has no break after it. Text ending in a break gets no further
    // line, while an empty piece list still counts as one.
    if (!limitReached && (lineWidth > 0 || lineHeight > 0 || lines == 0)) endLine(emptyLineHeight);
    // An overlong word may have pushed the width past the limit.
    if (wraps) widest = std::min(widest, request.maxWidth);
    return {widest, total};
}

}  // namespace

double Font::lineHeight() const { return textMeasurer().metrics(*this).lineHeight; }
double Font::ascender() const { return textMeasurer().metrics(*this).ascender; }
double Font::descender() const { return textMeasurer().metrics(*this).descender; }

// The reference is good only while this measurer stays installed, so fetch it again after
// `setTextMeasurer`.
const TextMeasurer& textMeasurer() { return *measurerSlot(); }

void setTextMeasurer(std::shared_ptr<const TextMeasurer> measurer) {
    // Null brings back the approximate measurer, so the slot is not left empty.
    measurerSlot() = measurer ? std::move(measurer) : std::make_shared<ApproximateMeasurer>();
}

Size attachmentSize(const TextAttachment& attachment) {
    // One positive dimension is enough for the explicit bounds to win over the image's own size;
    // with neither bounds nor a known image the size is zero.
    if (attachment.bounds.size.width > 0 || attachment.bounds.size.height > 0) return attachment.bounds.size;
    if (auto image = Image::named(attachment.imageName)) return image->size();
    return {};
}

Size measureText(std::string_view text, const Font& font, const TextLayoutRequest& request) {
    if (text.empty()) return {0, 0};
    return textMeasurer().layout(AttributedString(std::string(text)), font, request);
}

Size measureText(const AttributedString& text, const Font& font, const TextLayoutRequest& request) {
    if (text.empty()) return {0, 0};
    return textMeasurer().layout(text, font, request);
}

Size TextMeasurer::layout(const AttributedString& text, const Font& font, const TextLayoutRequest& request) const {
    if (text.empty()) return {0, 0};
    std::vector<Piece> pieces;
    for (const auto& run : text.runs()) {
        Font runFont = run.attributes.font.value_or(font);
        if (run.attributes.attachment) {
            Size s = attachmentSize(*run.attributes.attachment);
            // An attachment is placed like a word that cannot be split. One 30 high in a font with
            // line height 12 raises its line to 30, while a smaller one leaves the font's height.
            pieces.push_back({s.width, std::max(s.height, runFont.lineHeight()), false, false});
            continue;
        }
        appendPieces(std::string_view(text.string()).substr(run.location, run.length), runFont, pieces);
    }
    return layoutPieces(pieces, font.lineHeight(), request);
}

}  // namespace ui

/*
 * Lays out attributed text with Pango, measures it and paints it through Cairo. makeLayout turns
 * runs of fonts, colours and attachments into a Pango layout, and wrapLayout then fits that layout
 * to a width, a height and a line limit. Measuring attributed text, counting its lines and drawing
 * it all take these two steps in that order, so their results agree. The font map, its contexts
 * and the measurer's cache are shared by all callers and guarded by one lock, taken before Pango
 * is touched. Layouts are built afresh for each call; only font metrics are kept.
 */
#include "platform/ui/text_drawing.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <mutex>
#include <tuple>
#include <vector>

#include "platform/ui/cairo_support.h"
#include "platform/ui/font_faces.h"
#include "platform/ui/image_drawing.h"

namespace ui::drawing {

namespace {

struct DescriptionFree {
    void operator()(PangoFontDescription* d) const { pango_font_description_free(d); }
};
struct ObjectUnref {
    void operator()(void* o) const { g_object_unref(o); }
};
struct AttrListUnref {
    void operator()(PangoAttrList* l) const { pango_attr_list_unref(l); }
};
struct IterFree {
    void operator()(PangoLayoutIter* i) const { pango_layout_iter_free(i); }
};
using DescriptionPtr = std::unique_ptr<PangoFontDescription, DescriptionFree>;
using LayoutPtr = std::unique_ptr<PangoLayout, ObjectUnref>;
using AttrListPtr = std::unique_ptr<PangoAttrList, AttrListUnref>;
using IterPtr = std::unique_ptr<PangoLayoutIter, IterFree>;

double fromPango(int units) { return double(units) / PANGO_SCALE; }
// Pango counts in whole units of 1/1024 point, so 12.5 points become 12800 units and finer
// fractions are rounded.
int toPango(double points) { return int(std::lround(points * PANGO_SCALE)); }

// One font map and a context per base direction. Glyph positions are not
// hinted or rounded, so text lays out the same at every scale: what is
// measured in points is what gets drawn.
struct PangoSetup {
    // Guards the font map, the contexts and the cache in PangoMeasurer. It is not recursive: code
    // that runs while it is held must not ask the Pango measurer for anything, or the thread would
    // lock against itself.
    std::mutex lock;
    PangoFontMap* fontMap = nullptr;
    // Indexed by direction: 0 is left to right, 1 is right to left. The measurer uses 0
    // throughout.
    PangoContext* contexts[2] = {nullptr, nullptr};

    PangoSetup() {
        fontMap = pango_cairo_font_map_new();
        cairo_font_options_t* options = cairo_font_options_create();
        cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
        cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
        cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
        for (int rtl = 0; rtl < 2; ++rtl) {
            PangoContext* c = pango_font_map_create_context(fontMap);
            pango_cairo_context_set_font_options(c, options);
            pango_cairo_context_set_resolution(c, 72);
            pango_context_set_round_glyph_positions(c, FALSE);
            pango_context_set_base_dir(c, rtl ? PANGO_DIRECTION_RTL : PANGO_DIRECTION_LTR);
            contexts[rtl] = c;
        }
        // The contexts hold their own copies of the options, so this one can go.
        cairo_font_options_destroy(options);
    }
};

PangoSetup& pango() {
    static PangoSetup* setup = new PangoSetup;  // lives as long as the program; fonts stay loaded
    return *setup;
}

PangoWeight pangoWeight(FontWeight weight) {
    switch (weight) {
        case FontWeight::ultraLight: return PANGO_WEIGHT_ULTRALIGHT;
        case FontWeight::thin: return PANGO_WEIGHT_THIN;
        case FontWeight::light: return PANGO_WEIGHT_LIGHT;
        case FontWeight::regular: return PANGO_WEIGHT_NORMAL;
        case FontWeight::medium: return PANGO_WEIGHT_MEDIUM;
        case FontWeight::semibold: return PANGO_WEIGHT_SEMIBOLD;
        case FontWeight::bold: return PANGO_WEIGHT_BOLD;
        case FontWeight::heavy: return PANGO_WEIGHT_HEAVY;
        case FontWeight::black: return PANGO_WEIGHT_ULTRAHEAVY;
    }
    // Reached only by a value outside the enumeration, since each named weight has its case.
    return PANGO_WEIGHT_NORMAL;
}

// Builds the description of the resolved face at `scale`. The caller's font is not changed, so
// measuring passes 1 and drawing passes the box's font scale.
DescriptionPtr describe(const Font& font, double scale) {
    FontFace face = resolveFontFace(font);
    DescriptionPtr d(pango_font_description_new());
    pango_font_description_set_family(d.get(), face.families.c_str());
    pango_font_description_set_weight(d.get(), pangoWeight(face.weight));
    pango_font_description_set_style(d.get(), face.italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    pango_font_description_set_stretch(d.get(), face.condensed ? PANGO_STRETCH_CONDENSED : PANGO_STRETCH_NORMAL);
    // The absolute size is in Pango units and independent of the resolution: 17 points at scale 2
    // give 34 * 1024 = 34816. Sizes under one unit are raised to one, so a zero or negative point
    // size still yields a usable font.
    pango_font_description_set_absolute_size(d.get(), std::max(1.0, font.pointSize * scale) * PANGO_SCALE);
    return d;
}

// Maps 0..1 onto Pango's 16-bit channels, clamping first because a value out of range would wrap
// around in the cast: 1.2 gives 65535, not a small number.
guint16 channel(double v) { return guint16(std::lround(std::clamp(v, 0.0, 1.0) * 65535)); }

// The list takes ownership of `attr`, so callers must not free it. Indices are bytes of the UTF-8
// text, with `end` exclusive, which is how TextRun counts too.
void insertAttribute(PangoAttrList* list, PangoAttribute* attr, std::size_t start, std::size_t end) {
    attr->start_index = guint(start);
    attr->end_index = guint(end);
    pango_attr_list_insert(list, attr);
}

// Colour and alpha are separate attributes in Pango. Alpha is kept at 1 of 65535 or more because
// Pango's renderer reads zero as "not set", and a fully clear colour would then be painted with
// the inherited alpha.
void insertColor(PangoAttrList* list, const Color& c, bool background, std::size_t start, std::size_t end) {
    if (background) {
        insertAttribute(list, pango_attr_background_new(channel(c.red), channel(c.green), channel(c.blue)), start, end);
        insertAttribute(list, pango_attr_background_alpha_new(std::max<guint16>(1, channel(c.alpha))), start, end);
    } else {
        insertAttribute(list, pango_attr_foreground_new(channel(c.red), channel(c.green), channel(c.blue)), start, end);
        insertAttribute(list, pango_attr_foreground_alpha_new(std::max<guint16>(1, channel(c.alpha))), start, end);
    }
}

// An attachment found while the layout was built: the byte index of its U+FFFC, and its size
// already multiplied by the font scale. The bounds inside `attachment` are still unscaled.
struct Attachment {
    std::size_t index;
    TextAttachment attachment;
    Size size;
};

// A layout of the text with its runs' attributes; attachments become shapes
// of their size that sit on the baseline as their bounds say.
LayoutPtr makeLayout(PangoContext* context, const AttributedString& text, const Font& font, double scale,
                     std::vector<Attachment>* attachments) {
    LayoutPtr layout(pango_layout_new(context));
    // The base direction comes from the context chosen by the caller, not from the first strong
    // character of the text.
    pango_layout_set_auto_dir(layout.get(), FALSE);
    pango_layout_set_text(layout.get(), text.string().data(), int(text.string().size()));
    pango_layout_set_font_description(layout.get(), describe(font, scale).get());
    AttrListPtr list(pango_attr_list_new());
    for (const TextRun& run : text.runs()) {
        std::size_t start = run.location, end = run.location + run.length;
        const TextAttributes& a = run.attributes;
        if (a.font) insertAttribute(list.get(), pango_attr_font_desc_new(describe(*a.font, scale).get()), start, end);
        if (a.foregroundColor) insertColor(list.get(), *a.foregroundColor, false, start, end);
        // A clear background is left out altogether, since the alpha floor in insertColor would
        // otherwise leave a faint tint.
        if (a.backgroundColor && !a.backgroundColor->isClear()) insertColor(list.get(), *a.backgroundColor, true, start, end);
        if (a.underline && *a.underline) insertAttribute(list.get(), pango_attr_underline_new(PANGO_UNDERLINE_SINGLE), start, end);
        if (a.kern) insertAttribute(list.get(), pango_attr_letter_spacing_new(toPango(*a.kern * scale)), start, end);
        if (a.attachment) {
            Size s = attachmentSize(*a.attachment);
            // With bounds y = -4 and height 20 at scale 1, the shape starts at -(-4 + 20) = -16:
            // it reaches from 16 above the baseline to 4 below it.
            double w = s.width * scale, h = s.height * scale, y = a.attachment->bounds.origin.y * scale;
            // Bounds grow upwards from the baseline; Pango's rectangles grow downwards.
            PangoRectangle rect{0, toPango(-(y + h)), toPango(w), toPango(h)};
            // Equal neighbouring attachments may share one run, so the run is walked one
            // three-byte U+FFFC at a time and each gets its own shape and entry.
            for (std::size_t i = start; i + AttributedString::attachmentCharacter.size() <= end;
                 i += AttributedString::attachmentCharacter.size()) {
                if (text.string().compare(i, AttributedString::attachmentCharacter.size(),
                                          AttributedString::attachmentCharacter) != 0)
                    continue;
                insertAttribute(list.get(), pango_attr_shape_new(&rect, &rect), i,
                                i + AttributedString::attachmentCharacter.size());
                if (attachments) attachments->push_back({i, *a.attachment, {w, h}});
            }
        }
    }
    // The layout keeps its own reference to the list; ours is dropped on return.
    pango_layout_set_attributes(layout.get(), list.get());
    return layout;
}

bool isTruncating(LineBreakMode mode) {
    return mode == LineBreakMode::byTruncatingHead || mode == LineBreakMode::byTruncatingMiddle ||
           mode == LineBreakMode::byTruncatingTail;
}

// Logical top and bottom of each line, in points from the layout's top, and
// its baseline.
struct LineBox {
    double top, bottom, baseline;
};
// A Pango layout has at least one line, even for empty text, so the result is never empty and
// callers use front() and back() without a check.
std::vector<LineBox> lineBoxes(PangoLayout* layout) {
    std::vector<LineBox> boxes;
    IterPtr iter(pango_layout_get_iter(layout));
    do {
        int y0, y1;
        pango_layout_iter_get_line_yrange(iter.get(), &y0, &y1);
        boxes.push_back({fromPango(y0), fromPango(y1), fromPango(pango_layout_iter_get_baseline(iter.get()))});
    } while (pango_layout_iter_next_line(iter.get()));
    return boxes;
}

// Sets the layout's width, wrapping, ellipsis and alignment for the box and
// returns the lines it makes and how many of them the box shows. Measuring
// and drawing both go through here, so a size measured is a size drawn.
struct WrappedLines {
    std::vector<LineBox> lines;
    std::size_t shown = 0;
    // Whether Pango was given the width. If not, the text is unwrapped and Pango aligns nothing to
    // the box, so drawText has to place and clip it.
    bool widthSet = false;
};
WrappedLines wrapLayout(PangoLayout* layout, double width, double height, int numberOfLines, LineBreakMode mode,
                        TextAlignment alignment, bool rtl) {
    WrappedLines out;
    bool truncating = isTruncating(mode);
    bool wraps = numberOfLines != 1 && mode != LineBreakMode::byClipping;
    // A positive width is left unset in one case: a single line in a mode that does not truncate.
    // One truncated line needs the width to know where to put its ellipsis.
    out.widthSet = width > 0 && (wraps || truncating || numberOfLines != 1);
    if (out.widthSet) {
        pango_layout_set_width(layout, toPango(width));
        // The word mode still breaks inside a word that is wider than the line by itself.
        pango_layout_set_wrap(layout, mode == LineBreakMode::byCharWrapping ? PANGO_WRAP_CHAR : PANGO_WRAP_WORD_CHAR);
        // With neither a line limit nor a height, every line is kept whole;
        // so is a text whose lines all fit the height. Pango cuts to a
        // height on its own guess of the line height, taken from the face
        // asked for: lines in a fallback face (Arabic in a Latin one) are
        // lower, so a text the box holds whole, as measured, was cut short.
        if (truncating && numberOfLines <= 0 && std::isfinite(height)) {
            // This trial layout must come after the width and wrapping are set and before the
            // ellipsis is, so that it counts the full wrapped lines. The half unit absorbs
            // rounding: 60.3 of text passes for a height of 60, 60.6 does not.
            const std::vector<LineBox> whole = lineBoxes(layout);
            if (whole.back().bottom - whole.front().top <= height + 0.5) truncating = false;
        }
        // The guard matters: an ellipsized layout with no height set is cut to one line per
        // paragraph, which would shorten text measured without any limit.
        if (truncating && (numberOfLines > 0 || std::isfinite(height))) {
            pango_layout_set_ellipsize(layout, mode == LineBreakMode::byTruncatingHead     ? PANGO_ELLIPSIZE_START
                                               : mode == LineBreakMode::byTruncatingMiddle ? PANGO_ELLIPSIZE_MIDDLE
                                                                                           : PANGO_ELLIPSIZE_END);
            // A line limit, or as many lines as the height holds.
            pango_layout_set_height(layout, numberOfLines > 0 ? -numberOfLines : toPango(height));
        }
        PangoAlignment align = PANGO_ALIGN_LEFT;
        switch (alignment) {
            case TextAlignment::center: align = PANGO_ALIGN_CENTER; break;
            case TextAlignment::right: align = PANGO_ALIGN_RIGHT; break;
            // Justifying does not stretch a paragraph's last line, so the alignment still decides
            // which side that line sits on.
            case TextAlignment::justified:
                pango_layout_set_justify(layout, TRUE);
                align = rtl ? PANGO_ALIGN_RIGHT : PANGO_ALIGN_LEFT;
                break;
            default: break;
        }
        pango_layout_set_alignment(layout, align);
    }
    // Lines shown: the limit, and no more than the height holds (at least one).
    out.lines = lineBoxes(layout);
    // Pango applies a negative height to each paragraph, not to the whole text: "a\nb\nc" with a
    // limit of 2 still makes three lines, so the limit is applied again here. The height then
    // trims further: five lines of 20 in a height of 50 leave two, as the third ends at 60. An
    // infinite height trims nothing.
    out.shown = out.lines.size();
    if (numberOfLines > 0) out.shown = std::min<std::size_t>(out.shown, std::size_t(numberOfLines));
    while (out.shown > 1 && out.lines[out.shown - 1].bottom - out.lines[0].top > height + 0.5) --out.shown;
    return out;
}

// Measures at scale 1, left to right. Callers may be on different threads, because each method
// takes the shared lock before using Pango.
class PangoMeasurer final : public TextMeasurer {
public:
    FontMetrics metrics(const Font& font) const override {
        auto& p = pango();
        std::lock_guard lock(p.lock);
        // The key holds every field of Font. A field added there that affects the face must join
        // the key, or two fonts would share one entry.
        auto key = std::make_tuple(font.name, font.pointSize, int(font.weight));
        if (auto it = cache_.find(key); it != cache_.end()) return it->second;
        LayoutPtr layout(pango_layout_new(p.contexts[0]));
        pango_layout_set_font_description(layout.get(), describe(font, 1).get());
        pango_layout_set_text(layout.get(), "Ag", -1);
        PangoRectangle logical;
        pango_layout_get_extents(layout.get(), nullptr, &logical);
        double height = fromPango(logical.height), ascent = fromPango(pango_layout_get_baseline(layout.get()));
        FontMetrics m{ascent, -(height - ascent), height};
        cache_.emplace(key, m);
        return m;
    }

    double width(std::string_view text, const Font& font) const override {
        if (text.empty()) return 0;
        auto& p = pango();
        std::lock_guard lock(p.lock);
        LayoutPtr layout(pango_layout_new(p.contexts[0]));
        pango_layout_set_font_description(layout.get(), describe(font, 1).get());
        pango_layout_set_text(layout.get(), text.data(), int(text.size()));
        PangoRectangle logical;
        // The logical rectangle gives the advance, spaces included; the ink rectangle would miss
        // blank edges.
        pango_layout_get_extents(layout.get(), nullptr, &logical);
        return fromPango(logical.width);
    }

    Size layout(const AttributedString& text, const Font& font, const TextLayoutRequest& request) const override {
        if (text.empty()) return {0, 0};
        auto& p = pango();
        std::lock_guard lock(p.lock);
        LayoutPtr layout = makeLayout(p.contexts[0], text, font, 1, nullptr);
        // A single line is measured at its natural width: text 240 wide reports 240 even if the
        // maximum is 100. With more lines allowed it wraps and reports 100 at most.
        double width = request.maxWidth > 0 && request.numberOfLines != 1 ? request.maxWidth : 0;
        // Unbounded height: the size asked for is the size the whole text needs.
        WrappedLines wrapped = wrapLayout(layout.get(), width, std::numeric_limits<double>::infinity(), request.numberOfLines, request.lineBreakMode,
                                          TextAlignment::left, false);
        double widest = 0;
        IterPtr iter(pango_layout_get_iter(layout.get()));
        for (std::size_t i = 0; i < wrapped.shown; ++i) {
            PangoRectangle logical;
            pango_layout_iter_get_line_extents(iter.get(), nullptr, &logical);
            widest = std::max(widest, fromPango(logical.width));
            if (!pango_layout_iter_next_line(iter.get())) break;
        }
        // A glyph wider than the maximum cannot be broken, so its line may exceed the width asked
        // for.
        if (width > 0) widest = std::min(widest, width);
        return {widest, wrapped.lines[wrapped.shown - 1].bottom - wrapped.lines[0].top};
    }

private:
    // Filled from a const method, hence mutable; read and written only under the lock in pango().
    mutable std::map<std::tuple<std::string, double, int>, FontMetrics> cache_;
};

}  // namespace

std::shared_ptr<const TextMeasurer> makePangoMeasurer() { return std::make_shared<PangoMeasurer>(); }

DrawnLines drawnLines(const AttributedString& text, const Font& font, const TextBox& box) {
    Rect rect = box.rect.standardized();
    // wrapLayout takes a width of zero as unlimited, so an empty box has to be turned away here.
    if (text.empty() || rect.width() <= 0) return {};
    auto& p = pango();
    std::lock_guard lock(p.lock);
    bool rtl = box.direction == LayoutDirection::rightToLeft;
    // Each pass builds a new layout, because wrapLayout leaves its height and ellipsis set on the
    // one it is given. With no line limit, five lines of 20 truncated to a height of 40 give made
    // = 5 from the first pass and shown = 2, ellipsized, from the second.
    auto lay = [&](double height, bool* ellipsized) {
        LayoutPtr layout = makeLayout(p.contexts[rtl ? 1 : 0], text, font, box.fontScale, nullptr);
        WrappedLines wrapped =
            wrapLayout(layout.get(), rect.width(), height, box.numberOfLines, box.lineBreakMode, box.alignment, rtl);
        if (ellipsized) *ellipsized = pango_layout_is_ellipsized(layout.get()) != FALSE;
        return wrapped;
    };
    DrawnLines out;
    out.made = lay(std::numeric_limits<double>::infinity(), nullptr).shown;  // as tall as the text wants
    out.shown = lay(rect.height(), &out.ellipsized).shown;
    return out;
}

void drawText(cairo_t* cr, const AttributedString& text, const Font& font, const Color& color, const TextBox& box) {
    Rect rect = box.rect.standardized();
    if (text.empty() || rect.width() <= 0 || box.alpha <= 0) return;
    auto& p = pango();
    // Held until the function returns, since painting still uses the shared fonts.
    std::unique_lock lock(p.lock);
    bool rtl = box.direction == LayoutDirection::rightToLeft;
    std::vector<Attachment> attachments;
    LayoutPtr owned = makeLayout(p.contexts[rtl ? 1 : 0], text, font, box.fontScale, &attachments);
    PangoLayout* layout = owned.get();

    WrappedLines wrapped = wrapLayout(layout, rect.width(), rect.height(), box.numberOfLines, box.lineBreakMode,
                                      box.alignment, rtl);
    bool widthSet = wrapped.widthSet;
    const std::vector<LineBox>& lines = wrapped.lines;
    std::size_t shown = wrapped.shown;
    double usedHeight = lines[shown - 1].bottom - lines[0].top;

    PangoRectangle logical;
    pango_layout_get_extents(layout, nullptr, &logical);
    double x = rect.x();
    if (!widthSet) {
        // One unwrapped line placed by hand; what overflows is clipped.
        double w = fromPango(logical.width);
        if (box.alignment == TextAlignment::right) x = rect.maxX() - w;
        else if (box.alignment == TextAlignment::center) x = rect.midX() - w / 2;
        x -= fromPango(logical.x);
    }
    // Taking off the first line's top puts that line, not the layout's origin, at the chosen
    // height. Centring uses the shown lines only: 40 of text in a box of 50 starts 5 down.
    double y = rect.y() + (box.centredVertically ? (rect.height() - usedHeight) / 2 : 0) - lines[0].top;

    cairo_save(cr);
    // Text, backgrounds and images are painted into one group and faded together; fading each by
    // itself would let overlapping parts show through.
    if (box.alpha < 1) cairo_push_group(cr);
    if (!widthSet) {
        // Limits the sides only. The huge vertical range leaves tall glyphs whole.
        cairo_rectangle(cr, rect.x(), -1e6, rect.width(), 2e6);
        cairo_clip(cr);
    }
    // pango_cairo_show_layout paints all lines of the layout, so those past `shown` have to be
    // clipped away.
    if (shown < lines.size()) {
        cairo_rectangle(cr, -1e6, y + lines[0].top, 2e6, usedHeight);
        cairo_clip(cr);
    }
    // Must be set before the layout is shown: runs without a foreground colour are painted with
    // Cairo's current source.
    setColor(cr, color);
    cairo_move_to(cr, x, y);
    pango_cairo_show_layout(cr, layout);

    for (const Attachment& a : attachments) {
        int lineNumber = 0, xPos = 0;
        pango_layout_index_to_line_x(layout, int(a.index), FALSE, &lineNumber, &xPos);
        // An attachment on a line that is not shown is skipped.
        if (lineNumber < 0 || std::size_t(lineNumber) >= shown) continue;
        PangoRectangle pos;
        pango_layout_index_to_pos(layout, int(a.index), &pos);
        // In right-to-left text Pango gives the right edge and a negative width: x = 50 with width
        // -20 means a left edge at 30.
        double left = fromPango(std::min(pos.x, pos.x + pos.width));
        double baseline = y + lines[std::size_t(lineNumber)].baseline;
        // Matches the shape reserved in makeLayout. Only the origin is scaled here, as a.size
        // already is.
        double bottom = baseline - a.attachment.bounds.origin.y * box.fontScale;
        drawImage(cr, Image(a.size, 1, nullptr, a.attachment.imageName), {x + left, bottom - a.size.height, a.size.width, a.size.height}, 1);
    }
    if (box.alpha < 1) {
        // Must come before the restore, because the group has its own saved state nested inside
        // the one above.
        cairo_pop_group_to_source(cr);
        cairo_paint_with_alpha(cr, box.alpha);
    }
    cairo_restore(cr);
}

}  // namespace ui::drawing

/*
 * Places a collection view's sections one after another along the scroll direction and fills their
 * items into lines across it. Setters and prepare only mark the geometry stale; the first query
 * after that runs compute, which rebuilds sections, lines and content size in one pass by handing
 * a running position from section to section. Later queries read this cache, using the lines to
 * find quickly what a rectangle touches. Axes translates between main and cross lengths and real
 * coordinates, so one algorithm serves both directions.
 */
#include "platform/ui/flow_layout.h"

#include <algorithm>

namespace ui {

namespace {

// Lengths that differ by rounding only still fit.
constexpr double fitTolerance = 1e-9;

// Geometry along the scroll direction ("main") and across it ("cross").
struct Axes {
    // False for vertical scrolling, where main is the height and cross the width: a 100 by 40 size
    // then has main 40 and cross 100.
    bool horizontal;
    double main(Size s) const { return horizontal ? s.width : s.height; }
    double cross(Size s) const { return horizontal ? s.height : s.width; }
    double mainStart(const EdgeInsets& i) const { return horizontal ? i.left : i.top; }
    double mainEnd(const EdgeInsets& i) const { return horizontal ? i.right : i.bottom; }
    double crossStart(const EdgeInsets& i) const { return horizontal ? i.top : i.left; }
    double crossEnd(const EdgeInsets& i) const { return horizontal ? i.bottom : i.right; }
    // Takes the main values first in each pair. Scrolling vertically, rect(10, 0, 40, 320) is x 0,
    // y 10, width 320, height 40.
    Rect rect(double mainPos, double crossPos, double mainLen, double crossLen) const {
        return horizontal ? Rect{mainPos, crossPos, mainLen, crossLen} : Rect{crossPos, mainPos, crossLen, mainLen};
    }
    double mainMin(const Rect& r) const { return horizontal ? r.minX() : r.minY(); }
    double mainMax(const Rect& r) const { return horizontal ? r.maxX() : r.maxY(); }
};

}  // namespace

void FlowLayout::settingChanged() {
    stale_ = true;
    // A setting changed while the layout is being prepared needs only the stale mark, as the
    // geometry is computed at a later query anyway.
    if (!isPreparing()) invalidateLayout();
}

void FlowLayout::setScrollDirection(ScrollDirection direction) {
    scrollDirection_ = direction;
    settingChanged();
}

void FlowLayout::setItemSize(Size size) {
    itemSize_ = size;
    settingChanged();
}

void FlowLayout::setMinimumLineSpacing(double spacing) {
    minimumLineSpacing_ = spacing;
    settingChanged();
}

void FlowLayout::setMinimumInteritemSpacing(double spacing) {
    minimumInteritemSpacing_ = spacing;
    settingChanged();
}

void FlowLayout::setSectionInset(const EdgeInsets& inset) {
    sectionInset_ = inset;
    settingChanged();
}

void FlowLayout::setHeaderReferenceSize(Size size) {
    headerReferenceSize_ = size;
    settingChanged();
}

void FlowLayout::setFooterReferenceSize(Size size) {
    footerReferenceSize_ = size;
    settingChanged();
}

// Marked stale even if no setting changed, because the item counts and the delegate's answers may
// have.
void FlowLayout::prepare() { stale_ = true; }

bool FlowLayout::shouldInvalidateLayoutForBoundsChange(const Rect& newBounds) const {
    // Scrolling moves only the origin of the bounds, so the cache survives it; a new size changes
    // how many items fit on a line.
    return collectionView() && !(newBounds.size == collectionView()->bounds().size);
}

void FlowLayout::computeIfNeeded() const {
    // The geometry is a cache of the settings and the collection view's
    // answers, filled on the first question after a change.
    if (stale_) const_cast<FlowLayout*>(this)->compute();
}

void FlowLayout::compute() {
    // Cleared before the delegate is asked anything, so a layout query made from one of its
    // answers does not start this computation again.
    stale_ = false;
    sections_.clear();
    contentSize_ = {};
    CollectionView* cv = collectionView();
    if (!cv) return;
    Axes ax{scrollDirection_ == ScrollDirection::horizontal};
    EdgeInsets inset = cv->adjustedContentInset();
    // Lines fill the width or height left inside the adjusted content inset: bounds 320 wide with
    // 10 on each side leave 300.
    Size visible{cv->bounds().width() - inset.horizontal(), cv->bounds().height() - inset.vertical()};
    double crossExtent = std::max(0.0, ax.cross(visible));
    int count = cv->numberOfSections();
    // Sized in full before the loop, so the reference handed to layoutSection stays valid while
    // the section is filled.
    sections_.resize(static_cast<std::size_t>(std::max(0, count)));
    double position = 0;
    for (int s = 0; s < count; ++s) position = layoutSection(sections_[static_cast<std::size_t>(s)], s, position, crossExtent);
    contentSize_ = ax.horizontal ? Size{position, crossExtent} : Size{crossExtent, position};
}

// Lays out one section from `position` on and returns where it ends, which is where the next one
// starts.
double FlowLayout::layoutSection(Section& section, int index, double position, double crossExtent) {
    CollectionView& cv = *collectionView();
    auto* answers = cv.flowLayoutDelegate();
    Axes ax{scrollDirection_ == ScrollDirection::horizontal};
    // Prefers the delegate's answer for this section and uses the layout's own setting when there
    // is no delegate or it returns no value.
    auto answer = [&](auto ask, auto fallback) {
        if (!answers) return fallback;
        auto value = ask();
        return value ? *value : fallback;
    };
    EdgeInsets inset = answer([&] { return answers->insetForSectionAt(cv, *this, index); }, sectionInset_);
    double lineSpacing = answer([&] { return answers->minimumLineSpacingForSectionAt(cv, *this, index); }, minimumLineSpacing_);
    double itemSpacing =
        answer([&] { return answers->minimumInteritemSpacingForSectionAt(cv, *this, index); }, minimumInteritemSpacing_);
    Size header = answer([&] { return answers->referenceSizeForHeaderInSection(cv, *this, index); }, headerReferenceSize_);
    Size footer = answer([&] { return answers->referenceSizeForFooterInSection(cv, *this, index); }, footerReferenceSize_);

    // Without a length along the scroll direction there is no header, and its frame stays unset.
    // Otherwise it spans the whole cross extent, outside the section inset; the cross length of
    // its reference size is not used.
    if (ax.main(header) > 0) {
        section.header = ax.rect(position, 0, ax.main(header), crossExtent);
        position += ax.main(header);
    }
    position += ax.mainStart(inset);

    int items = cv.numberOfItemsInSection(index);
    // Sizes are collected before any placing, since gathering a line looks ahead at the items that
    // follow.
    std::vector<Size> sizes(static_cast<std::size_t>(std::max(0, items)), itemSize_);
    if (answers) {
        for (int i = 0; i < items; ++i) {
            if (auto size = answers->sizeForItemAt(cv, *this, {index, i})) sizes[static_cast<std::size_t>(i)] = *size;
        }
    }
    section.items.resize(sizes.size());

    double crossStart = ax.crossStart(inset);
    double available = crossExtent - ax.crossStart(inset) - ax.crossEnd(inset);
    int first = 0;
    while (first < items) {
        // Gather one line.
        int last = first + 1;
        // The first item is taken without a fit test, so one wider than the line still gets a line
        // of its own and the outer loop always advances.
        double used = ax.cross(sizes[static_cast<std::size_t>(first)]);
        double thickness = ax.main(sizes[static_cast<std::size_t>(first)]);
        while (last < items) {
            double next = ax.cross(sizes[static_cast<std::size_t>(last)]);
            // With 300 available, items 90 wide and spacing 10, the used length grows 90, 190,
            // 290; a fourth item would need 390, so the line closes at three.
            if (used + itemSpacing + next > available + fitTolerance) break;
            used += itemSpacing + next;
            thickness = std::max(thickness, ax.main(sizes[static_cast<std::size_t>(last)]));
            ++last;
        }
        int n = last - first;
        bool lastLine = last == items;
        double gap = itemSpacing;
        double cross = crossStart;
        // A lone item is centred, on the last line too: 90 in 300 starts 105 in. One of 320 starts
        // at -10 and overhangs both sides equally.
        if (n == 1) cross = crossStart + (available - ax.cross(sizes[static_cast<std::size_t>(first)])) / 2;
        else if (!lastLine) gap = itemSpacing + (available - used) / (n - 1);
        for (int i = first; i < last; ++i) {
            Size s = sizes[static_cast<std::size_t>(i)];
            // Items shorter than their line are centred in its thickness: one of 30 in a line of
            // 50 sits 10 in.
            section.items[static_cast<std::size_t>(i)] =
                ax.rect(position + (thickness - ax.main(s)) / 2, cross, ax.main(s), ax.cross(s));
            cross += ax.cross(s) + gap;
        }
        // `last` is one past the line's final item. Lines are stored in ascending position, which
        // the search in layoutAttributesForElements relies on.
        section.lines.push_back({position, position + thickness, first, last});
        position += thickness;
        // Line spacing goes between lines only, so the section's end inset follows the last line
        // directly.
        if (!lastLine) position += lineSpacing;
        first = last;
    }
    position += ax.mainEnd(inset);

    if (ax.main(footer) > 0) {
        section.footer = ax.rect(position, 0, ax.main(footer), crossExtent);
        position += ax.main(footer);
    }
    return position;
}

Size FlowLayout::collectionViewContentSize() const {
    computeIfNeeded();
    return contentSize_;
}

std::optional<std::vector<LayoutAttributes>> FlowLayout::layoutAttributesForElements(const Rect& rect) const {
    computeIfNeeded();
    if (sections_.empty()) return std::nullopt;
    Axes ax{scrollDirection_ == ScrollDirection::horizontal};
    double lo = ax.mainMin(rect), hi = ax.mainMax(rect);
    // Lines run along the scroll direction in order: the first that reaches
    // into the rectangle, found by halving.
    auto firstLine = [lo](const Section& section) {
        return std::upper_bound(section.lines.begin(), section.lines.end(), lo,
                                [](double v, const Line& l) { return v < l.end; });
    };
    // Sized once: asked for every scroll step, a vector grown one item at a
    // time would be reallocated and copied a few times each step.
    std::size_t most = 0;
    // An upper limit, as some items of these lines may not meet the rectangle.
    for (const Section& section : sections_) {
        most += 2;  // header and footer
        for (auto line = firstLine(section); line != section.lines.end() && line->start < hi; ++line)
            most += static_cast<std::size_t>(line->last - line->first);
    }
    std::vector<LayoutAttributes> out;
    out.reserve(most);
    auto supplementary = [&](const std::optional<Rect>& frame, const char* kind, int s) {
        if (frame && frame->intersects(rect))
            out.push_back({ElementCategory::supplementaryView, kind, {s, 0}, *frame});
    };
    for (std::size_t s = 0; s < sections_.size(); ++s) {
        const Section& section = sections_[s];
        int si = static_cast<int>(s);
        supplementary(section.header, elementKindSectionHeader, si);
        for (auto line = firstLine(section); line != section.lines.end() && line->start < hi; ++line) {
            for (int i = line->first; i < line->last; ++i) {
                const Rect& frame = section.items[static_cast<std::size_t>(i)];
                // The line search looks along the scroll direction only, so each item is still
                // tested: it may lie beside the rectangle or be shorter than its line.
                if (frame.intersects(rect)) out.push_back({ElementCategory::cell, {}, {si, i}, frame});
            }
        }
        supplementary(section.footer, elementKindSectionFooter, si);
    }
    return out;
}

std::optional<LayoutAttributes> FlowLayout::layoutAttributesForItem(IndexPath indexPath) const {
    computeIfNeeded();
    if (indexPath.section < 0 || indexPath.section >= static_cast<int>(sections_.size())) return std::nullopt;
    const auto& items = sections_[static_cast<std::size_t>(indexPath.section)].items;
    // Negative indexes are refused before the cast to an unsigned type, which would turn them into
    // huge ones.
    if (indexPath.item < 0 || indexPath.item >= static_cast<int>(items.size())) return std::nullopt;
    return LayoutAttributes{ElementCategory::cell, {}, indexPath, items[static_cast<std::size_t>(indexPath.item)]};
}

std::optional<LayoutAttributes> FlowLayout::layoutAttributesForSupplementaryView(const std::string& kind,
                                                                                IndexPath indexPath) const {
    computeIfNeeded();
    if (indexPath.section < 0 || indexPath.section >= static_cast<int>(sections_.size())) return std::nullopt;
    const Section& section = sections_[static_cast<std::size_t>(indexPath.section)];
    std::optional<Rect> frame;
    // An unknown kind leaves the frame unset, the same result as a section without that header or
    // footer. The item part of the path is ignored and comes back as 0.
    if (kind == elementKindSectionHeader) frame = section.header;
    else if (kind == elementKindSectionFooter) frame = section.footer;
    if (!frame) return std::nullopt;
    return LayoutAttributes{ElementCategory::supplementaryView, kind, {indexPath.section, 0}, *frame};
}

}  // namespace ui

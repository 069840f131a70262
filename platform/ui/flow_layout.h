// The flow layout: items in lines, one section after another along the
// scroll direction. Vertical: rows that break when the next item does not fit
// the width (a grid). Horizontal: columns that break when the next item does
// not fit the height (a single row when two items do not fit one above the
// other).
//
// Per section: an optional header, the section insets, the lines, the insets
// again, an optional footer. Lines are `minimumLineSpacing` apart; items in a
// line at least `minimumInteritemSpacing`. Across a line:
// - a line of one item centres it (a horizontal strip centres its items
//   vertically, which pickers rely on to find the item under their middle);
// - a line of several items spreads them from edge to edge, except the
//   section's last line, which packs them from the leading edge;
// along the scroll direction each item is centred on its line.
// Right-to-left interfaces do not mirror the layout.
//
// The collection view's delegate may answer with its own item sizes,
// spacings, insets and header and footer sizes
// (CollectionViewDelegateFlowLayout); an answer overrides the layout's own
// value for that item or section. Subclasses may change the settings in
// `prepare` (after the base `prepare`): the geometry is worked out lazily,
// on the first question after preparation.
#pragma once

#include <optional>
#include <vector>

#include "platform/ui/collection_view.h"
#include "platform/ui/collection_view_layout.h"

namespace ui {

enum class ScrollDirection { vertical, horizontal };

// Answers of a collection view's delegate that override a flow layout's own
// values; none keeps the layout's value.
class CollectionViewDelegateFlowLayout : public CollectionViewDelegate {
public:
    virtual std::optional<Size> sizeForItemAt(CollectionView&, CollectionViewLayout&, IndexPath) { return std::nullopt; }
    virtual std::optional<EdgeInsets> insetForSectionAt(CollectionView&, CollectionViewLayout&, int /*section*/) {
        return std::nullopt;
    }
    virtual std::optional<double> minimumLineSpacingForSectionAt(CollectionView&, CollectionViewLayout&, int /*section*/) {
        return std::nullopt;
    }
    virtual std::optional<double> minimumInteritemSpacingForSectionAt(CollectionView&, CollectionViewLayout&,
                                                                      int /*section*/) {
        return std::nullopt;
    }
    virtual std::optional<Size> referenceSizeForHeaderInSection(CollectionView&, CollectionViewLayout&, int /*section*/) {
        return std::nullopt;
    }
    virtual std::optional<Size> referenceSizeForFooterInSection(CollectionView&, CollectionViewLayout&, int /*section*/) {
        return std::nullopt;
    }
};

class FlowLayout : public CollectionViewLayout {
public:
    FlowLayout() = default;

    ScrollDirection scrollDirection() const { return scrollDirection_; }
    void setScrollDirection(ScrollDirection direction);
    Size itemSize() const { return itemSize_; }
    void setItemSize(Size size);
    double minimumLineSpacing() const { return minimumLineSpacing_; }
    void setMinimumLineSpacing(double spacing);
    double minimumInteritemSpacing() const { return minimumInteritemSpacing_; }
    void setMinimumInteritemSpacing(double spacing);
    EdgeInsets sectionInset() const { return sectionInset_; }
    void setSectionInset(const EdgeInsets& inset);
    // Only the extent along the scroll direction counts; headers and footers
    // span the whole width (or height) across it.
    Size headerReferenceSize() const { return headerReferenceSize_; }
    void setHeaderReferenceSize(Size size);
    Size footerReferenceSize() const { return footerReferenceSize_; }
    void setFooterReferenceSize(Size size);
    // Kept for the screens that set it; headers are not pinned.
    bool sectionHeadersPinToVisibleBounds = false;

    void prepare() override;
    Size collectionViewContentSize() const override;
    std::optional<std::vector<LayoutAttributes>> layoutAttributesForElements(const Rect& rect) const override;
    std::optional<LayoutAttributes> layoutAttributesForItem(IndexPath indexPath) const override;
    std::optional<LayoutAttributes> layoutAttributesForSupplementaryView(const std::string& kind,
                                                                          IndexPath indexPath) const override;
    // A new size needs a new layout; a new origin (scrolling) does not.
    bool shouldInvalidateLayoutForBoundsChange(const Rect& newBounds) const override;

private:
    // A line of items, along the scroll direction from `start` to `end`.
    struct Line {
        double start = 0;
        double end = 0;
        int first = 0;
        int last = 0;  // one past the line's last item
    };
    struct Section {
        std::vector<Rect> items;
        std::vector<Line> lines;
        std::optional<Rect> header;
        std::optional<Rect> footer;
    };

    // A setting changed: a new layout, now or after the running `prepare`.
    void settingChanged();
    void computeIfNeeded() const;
    void compute();
    // Lays out one section from `position` along the scroll direction; returns its end.
    double layoutSection(Section& section, int index, double position, double crossExtent);

    ScrollDirection scrollDirection_ = ScrollDirection::vertical;
    Size itemSize_{50, 50};
    double minimumLineSpacing_ = 10;
    double minimumInteritemSpacing_ = 10;
    EdgeInsets sectionInset_;
    Size headerReferenceSize_;
    Size footerReferenceSize_;

    std::vector<Section> sections_;
    Size contentSize_;
    bool stale_ = true;
};

}  // namespace ui

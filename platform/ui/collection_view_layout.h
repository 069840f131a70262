// Collection-view layouts: where each cell and supplementary view of a
// collection view goes, and how large the content is.
//
// A layout belongs to one collection view at a time. After an invalidation
// (new data, a new size, a changed setting) the collection view runs
// `prepare` once before it asks the layout anything else; subclasses adjust
// their settings there and the answers follow them.
//
// Attributes in a rectangle come as an optional list: none when the layout
// has nothing to lay out at all (no collection view, or no sections), an
// empty list when nothing lies in the rectangle. Callers tell the two apart.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/ui/geometry.h"
#include "platform/ui/index_path.h"
#include "platform/ui/object.h"

namespace ui {

class CollectionView;

enum class ElementCategory { cell, supplementaryView };

// Kinds of the flow layout's supplementary views.
inline constexpr const char* elementKindSectionHeader = "sectionHeader";
inline constexpr const char* elementKindSectionFooter = "sectionFooter";

struct LayoutAttributes {
    ElementCategory category = ElementCategory::cell;
    std::string elementKind;  // supplementary views only
    IndexPath indexPath;
    Rect frame;
    double alpha = 1;
    bool hidden = false;
    int zIndex = 0;

    Point center() const { return frame.center(); }
    Size size() const { return frame.size; }
};

class CollectionViewLayout : public Object {
public:
    CollectionViewLayout() = default;
    CollectionViewLayout(const CollectionViewLayout&) = delete;
    CollectionViewLayout& operator=(const CollectionViewLayout&) = delete;
    ~CollectionViewLayout() override;

    // The collection view the layout is installed in; none while detached.
    CollectionView* collectionView() const { return collectionView_; }

    // Runs once after each invalidation, before the first question.
    virtual void prepare() {}
    virtual Size collectionViewContentSize() const { return {}; }
    virtual std::optional<std::vector<LayoutAttributes>> layoutAttributesForElements(const Rect& rect) const;
    virtual std::optional<LayoutAttributes> layoutAttributesForItem(IndexPath indexPath) const;
    virtual std::optional<LayoutAttributes> layoutAttributesForSupplementaryView(const std::string& kind,
                                                                                  IndexPath indexPath) const;
    // Where a released scroll comes to rest; by default where it was heading.
    virtual Point targetContentOffset(Point proposed, Point velocity) const;
    // Whether a change of the collection view's bounds to `newBounds` needs a new layout.
    virtual bool shouldInvalidateLayoutForBoundsChange(const Rect& newBounds) const;

    // Marks the layout for a new `prepare` before its next use and asks the
    // collection view for a layout pass.
    void invalidateLayout();
    bool needsPrepare() const { return needsPrepare_; }
    bool isPreparing() const { return preparing_; }
    // Runs `prepare` when the layout is marked.
    void prepareIfNeeded();

private:
    friend class CollectionView;
    CollectionView* collectionView_ = nullptr;
    bool needsPrepare_ = true;
    bool preparing_ = false;
};

}  // namespace ui

// Collection views: a scroll view that shows items of a data source in
// sections, placed by a layout, as reusable cells.
//
// - Only the items whose frames meet the visible rectangle have cells: a cell
//   is asked of the data source when its item comes into view and goes back
//   to the reuse pool when it leaves, so a list of any length costs what the
//   screen shows. Scrolling updates the cells at once, inside each change of
//   the offset, before the delegate hears of the scroll.
// - The data source's counts are read by `reloadData` (and on first use) and
//   kept; batch updates change them item by item and check that the data
//   source agrees. `reloadData` lays out again at once and keeps the offset
//   unless the content has become too short for it (then the offset is
//   clamped, which reports a scroll).
// - Data source and delegate operations are optional where the interface
//   gives a default; a delegate that also answers the flow layout's
//   questions (CollectionViewDelegateFlowLayout) overrides the layout's own
//   values.
// - A tap on an item selects it as the selection settings allow and tells
//   the delegate; selecting by program tells nobody. A drag that becomes a
//   scroll cancels the tap.
// - A release of a drag asks the layout where to come to rest.
// - With paging on, a change of size (a turn of the screen) keeps the page:
//   the offset moves to the same page at the new size, one bounds length a
//   page. A glide or an animated scroll under way ends there, with its end
//   report; a drag in progress keeps its share of the page under the finger.
//
// Left out: animated layout changes (updates apply at once), drag and drop,
// prefetching, self-sizing cells, focus.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/collection_view_cell.h"
#include "platform/ui/collection_view_layout.h"
#include "platform/ui/index_path.h"
#include "platform/ui/scroll_view.h"

namespace ui {

class CollectionView;
class CollectionViewDelegateFlowLayout;

class CollectionViewDataSource {
public:
    virtual ~CollectionViewDataSource() = default;
    virtual int numberOfSectionsIn(CollectionView&) { return 1; }
    virtual int numberOfItemsIn(CollectionView&, int section) = 0;
    // Usually a dequeued cell, filled for the item.
    virtual std::shared_ptr<CollectionViewCell> cellForItemAt(CollectionView&, IndexPath indexPath) = 0;
    // A header or footer; none shows nothing there.
    virtual std::shared_ptr<CollectionReusableView> viewForSupplementaryElement(CollectionView&, const std::string& /*kind*/,
                                                                                IndexPath) {
        return nullptr;
    }
};

class CollectionViewDelegate : public ScrollViewDelegate {
public:
    virtual bool shouldHighlightItemAt(CollectionView&, IndexPath) { return true; }
    virtual void didHighlightItemAt(CollectionView&, IndexPath) {}
    virtual void didUnhighlightItemAt(CollectionView&, IndexPath) {}
    virtual bool shouldSelectItemAt(CollectionView&, IndexPath) { return true; }
    virtual void didSelectItemAt(CollectionView&, IndexPath) {}
    virtual bool shouldDeselectItemAt(CollectionView&, IndexPath) { return true; }
    virtual void didDeselectItemAt(CollectionView&, IndexPath) {}
    virtual void willDisplayCell(CollectionView&, CollectionViewCell&, IndexPath) {}
    virtual void didEndDisplayingCell(CollectionView&, CollectionViewCell&, IndexPath) {}
};

// Where `scrollToItem` puts the item; one horizontal and one vertical value
// may be combined. None scrolls as little as shows the item.
using ScrollPositions = unsigned;
namespace ScrollPosition {
inline constexpr ScrollPositions none = 0;
inline constexpr ScrollPositions top = 1u << 0;
inline constexpr ScrollPositions centeredVertically = 1u << 1;
inline constexpr ScrollPositions bottom = 1u << 2;
inline constexpr ScrollPositions left = 1u << 3;
inline constexpr ScrollPositions centeredHorizontally = 1u << 4;
inline constexpr ScrollPositions right = 1u << 5;
}  // namespace ScrollPosition

class CollectionView : public ScrollView {
public:
    using ViewFactory = std::function<std::shared_ptr<CollectionReusableView>()>;

    CollectionView(const Rect& frame, std::shared_ptr<CollectionViewLayout> layout);
    ~CollectionView() override;

    CollectionViewDataSource* dataSource() const { return dataSource_.get(); }
    void setDataSource(CollectionViewDataSource* dataSource);
    // The delegate as a collection delegate; none when the scroll delegate is not one.
    CollectionViewDelegate* delegate() const { return collectionDelegate_.get(); }
    CollectionViewDelegateFlowLayout* flowLayoutDelegate() const { return flowDelegate_.get(); }
    void setDelegate(ScrollViewDelegate* delegate) override;

    CollectionViewLayout& collectionViewLayout() const { return *layout_; }
    void setCollectionViewLayout(std::shared_ptr<CollectionViewLayout> layout);

    // ---- reusable views
    // The nib must make the view (a cell, for cells) as its first top-level view.
    void registerNib(const std::string& nibName, const std::string& reuseIdentifier);
    void registerClass(ViewFactory factory, const std::string& reuseIdentifier);
    void registerSupplementaryNib(const std::string& nibName, const std::string& kind, const std::string& reuseIdentifier);
    void registerSupplementaryClass(ViewFactory factory, const std::string& kind, const std::string& reuseIdentifier);
    // A cell from the reuse pool, else a new one; none (with a console line)
    // when nothing is registered under the identifier.
    std::shared_ptr<CollectionViewCell> dequeueReusableCell(const std::string& reuseIdentifier, IndexPath indexPath);
    template <class T>
    std::shared_ptr<T> dequeueReusableCell(const std::string& reuseIdentifier, IndexPath indexPath) {
        return std::dynamic_pointer_cast<T>(dequeueReusableCell(reuseIdentifier, indexPath));
    }
    std::shared_ptr<CollectionReusableView> dequeueReusableSupplementaryView(const std::string& kind,
                                                                            const std::string& reuseIdentifier,
                                                                            IndexPath indexPath);

    // ---- data
    // Reads the counts again, lays out again and makes every visible cell anew.
    void reloadData();
    int numberOfSections();
    int numberOfItemsInSection(int section);
    // Inserts, deletes, moves and reloads made inside `updates` apply
    // together: deletes and reloads name the old index paths, inserts the
    // new ones, moves one of each. The data source must already answer with
    // the new counts. Returns false, and reloads everything, when the changes
    // do not match the data source's counts or name items that do not exist.
    // `completion` runs from the main queue afterwards.
    bool performBatchUpdates(const std::function<void()>& updates, std::function<void(bool finished)> completion = {});
    // Outside a batch each of these is a batch of its own.
    void insertItems(const std::vector<IndexPath>& indexPaths);
    void deleteItems(const std::vector<IndexPath>& indexPaths);
    void moveItem(IndexPath from, IndexPath to);
    void reloadItems(const std::vector<IndexPath>& indexPaths);

    // ---- geometry
    // The item whose frame holds `point` (content space); none in a gap.
    std::optional<IndexPath> indexPathForItemAt(Point point);
    std::optional<LayoutAttributes> layoutAttributesForItemAt(IndexPath indexPath);
    // In index order.
    std::vector<std::shared_ptr<CollectionViewCell>> visibleCells() const;
    std::vector<IndexPath> indexPathsForVisibleItems() const;
    // The visible cell of an item; none when it is not visible.
    CollectionViewCell* cellForItem(IndexPath indexPath) const;
    std::optional<IndexPath> indexPathForCell(const CollectionViewCell& cell) const;
    CollectionReusableView* supplementaryViewFor(const std::string& kind, IndexPath indexPath) const;
    // Scrolls (clamped) so the item sits at `position`.
    void scrollToItem(IndexPath indexPath, ScrollPositions position, bool animated);

    // ---- selection
    bool allowsSelection = true;
    bool allowsMultipleSelection = false;
    std::vector<IndexPath> indexPathsForSelectedItems() const;
    bool isSelected(IndexPath indexPath) const { return selected_.count(indexPath) > 0; }
    // Selects without telling the delegate; none deselects all. Without
    // multiple selection the other items are deselected.
    void selectItem(std::optional<IndexPath> indexPath, bool animated, ScrollPositions position);
    void deselectItem(IndexPath indexPath, bool animated);

    void layoutSubviews() override;
    void setFrame(const Rect& frame) override;
    void setBounds(const Rect& bounds) override;
    void touchesBegan(const Touches& touches, const Event& event) override;
    void touchesEnded(const Touches& touches, const Event& event) override;
    void touchesCancelled(const Touches& touches, const Event& event) override;

protected:
    Point targetContentOffset(Point proposed, Point velocity) override;
    void contentOffsetDidChange() override;

private:
    struct Registration {
        std::optional<std::string> nibName;
        ViewFactory factory;
    };
    using SupplementaryKey = std::pair<std::string, IndexPath>;
    struct Batch {
        std::vector<IndexPath> inserts;
        std::vector<IndexPath> deletes;
        std::vector<std::pair<IndexPath, IndexPath>> moves;
        std::vector<IndexPath> reloads;
    };

    void ensureData();
    // Prepares the layout when it is marked.
    void ensureLayout();
    // Layout, content size, clamp and visible views, in that order.
    void refresh();
    void updateVisibleViews();
    void endDisplaying(IndexPath indexPath, const std::shared_ptr<CollectionViewCell>& cell);
    void enqueue(const std::shared_ptr<CollectionReusableView>& view);
    std::shared_ptr<CollectionReusableView> dequeue(const std::string& poolKey, const Registration* registration);
    void setSelectedState(IndexPath indexPath, bool selected);
    void tapItem(IndexPath indexPath);
    void unhighlight();
    void invalidateForSize(Size newSize);
    // After a change of size from `before`: a paged list back on its page.
    void keepPage(const Rect& before);
    // Applies a batch; false when it does not match the data source.
    bool applyBatch(const Batch& batch);

    std::shared_ptr<CollectionViewLayout> layout_;
    Weak<CollectionViewDataSource> dataSource_;
    Weak<CollectionViewDelegate> collectionDelegate_;
    Weak<CollectionViewDelegateFlowLayout> flowDelegate_;
    std::map<std::string, Registration> cellRegistrations_;
    std::map<std::string, Registration> supplementaryRegistrations_;  // by kind + "/" + identifier
    std::map<std::string, std::vector<std::shared_ptr<CollectionReusableView>>> reusePool_;
    std::map<IndexPath, std::shared_ptr<CollectionViewCell>> visibleCells_;
    std::map<SupplementaryKey, std::shared_ptr<CollectionReusableView>> visibleSupplementary_;
    std::set<IndexPath> selected_;
    std::vector<int> itemCounts_;
    bool dataLoaded_ = false;
    bool refreshing_ = false;
    bool updatingViews_ = false;
    int batchDepth_ = 0;
    Batch batch_;
    std::optional<IndexPath> touchedItem_;
};

}  // namespace ui

/*
 * Shows a data source's items as recycled subviews of a scroll view, placed by a layout object.
 * ensureData reads the counts when first needed, ensureLayout prepares the layout after them, and
 * refresh sets the content size and lets updateVisibleViews match the subviews to what the layout
 * reports for the current bounds. Layout passes, reloads and scrolling all end in that matching,
 * and flags keep it from re-entering itself. Views that leave go into pools from which dequeue
 * serves later requests. Touches lead through highlighting to tapItem and a set of selected index
 * paths that is kept apart from the cells.
 */
#include "platform/ui/collection_view.h"

#include <algorithm>
#include <cmath>

#include "platform/foundation/console.h"
#include "platform/ui/flow_layout.h"
#include "platform/ui/nib.h"

namespace ui {

namespace {
// Serves both as the registration key and as the pool key of a supplementary view, so the same
// identifier can be used for two kinds without mixing their views.
std::string supplementaryKey(const std::string& kind, const std::string& identifier) { return kind + "/" + identifier; }
}  // namespace

CollectionView::CollectionView(const Rect& frame, std::shared_ptr<CollectionViewLayout> layout) : ScrollView(frame) {
    setCollectionViewLayout(layout ? std::move(layout) : std::make_shared<FlowLayout>());
}

CollectionView::~CollectionView() {
    // The layout is shared and may outlive this view, so its back pointer is cleared, but only if
    // it still points here.
    if (layout_ && layout_->collectionView_ == this) layout_->collectionView_ = nullptr;
}

void CollectionView::setDataSource(CollectionViewDataSource* dataSource) {
    dataSource_ = dataSource;
    // The counts are not read here; the next call to ensureData asks the new source.
    dataLoaded_ = false;
    layout_->invalidateLayout();
}

void CollectionView::setDelegate(ScrollViewDelegate* delegate) {
    ScrollView::setDelegate(delegate);
    // The same object is viewed through two further interfaces; each pointer is null when the
    // delegate does not implement that one.
    collectionDelegate_ = dynamic_cast<CollectionViewDelegate*>(delegate);
    flowDelegate_ = dynamic_cast<CollectionViewDelegateFlowLayout*>(delegate);
    layout_->invalidateLayout();
}

void CollectionView::setCollectionViewLayout(std::shared_ptr<CollectionViewLayout> layout) {
    if (!layout || layout == layout_) return;
    if (layout->collectionView_ && layout->collectionView_ != this) return;  // installed elsewhere
    // The old layout is released from this view first, which leaves it free to be installed in
    // another one.
    if (layout_) layout_->collectionView_ = nullptr;
    layout_ = std::move(layout);
    layout_->collectionView_ = this;
    layout_->invalidateLayout();
    // Before the first load there is nothing on screen to rearrange, and the first layout pass
    // calls refresh anyway.
    if (dataLoaded_) refresh();
}

// ---- reusable views

void CollectionView::registerNib(const std::string& nibName, const std::string& reuseIdentifier) {
    // Registering an identifier again changes how new cells are made; cells already pooled under
    // it are still handed out first.
    cellRegistrations_[reuseIdentifier] = {nibName, {}};
}

void CollectionView::registerClass(ViewFactory factory, const std::string& reuseIdentifier) {
    cellRegistrations_[reuseIdentifier] = {std::nullopt, std::move(factory)};
}

void CollectionView::registerSupplementaryNib(const std::string& nibName, const std::string& kind,
                                              const std::string& reuseIdentifier) {
    supplementaryRegistrations_[supplementaryKey(kind, reuseIdentifier)] = {nibName, {}};
}

void CollectionView::registerSupplementaryClass(ViewFactory factory, const std::string& kind,
                                                const std::string& reuseIdentifier) {
    supplementaryRegistrations_[supplementaryKey(kind, reuseIdentifier)] = {std::nullopt, std::move(factory)};
}

// Prefers a pooled view, the most recently returned one first, and makes a new one only when the
// pool is empty. The result is null when nothing is registered, or when the nib's first top-level
// view is not a reusable view.
std::shared_ptr<CollectionReusableView> CollectionView::dequeue(const std::string& poolKey,
                                                                const Registration* registration) {
    auto& pool = reusePool_[poolKey];
    if (!pool.empty()) {
        auto view = std::move(pool.back());
        pool.pop_back();
        view->prepareForReuse();
        return view;
    }
    if (!registration) return nullptr;
    std::shared_ptr<CollectionReusableView> view;
    if (registration->nibName) {
        if (auto contents = NibRegistry::shared().instantiate(*registration->nibName, *this)) {
            if (!contents->topLevelViews.empty())
                view = std::dynamic_pointer_cast<CollectionReusableView>(contents->topLevelViews.front());
        }
    } else if (registration->factory) {
        view = registration->factory();
    }
    // Stamps the pool key, not the caller's bare identifier, because enqueue uses this value to
    // find the pool again. For a supplementary view it therefore includes the kind.
    if (view) view->reuseIdentifier_ = poolKey;
    return view;
}

std::shared_ptr<CollectionViewCell> CollectionView::dequeueReusableCell(const std::string& reuseIdentifier, IndexPath) {
    auto it = cellRegistrations_.find(reuseIdentifier);
    // A registered view that is not a cell fails this cast and is reported like a missing
    // registration.
    auto cell = std::dynamic_pointer_cast<CollectionViewCell>(
        dequeue(reuseIdentifier, it == cellRegistrations_.end() ? nullptr : &it->second));
    if (!cell) foundation::error("Could not dequeue a cell with identifier " + reuseIdentifier);
    return cell;
}

std::shared_ptr<CollectionReusableView> CollectionView::dequeueReusableSupplementaryView(
    const std::string& kind, const std::string& reuseIdentifier, IndexPath) {
    std::string key = supplementaryKey(kind, reuseIdentifier);
    auto it = supplementaryRegistrations_.find(key);
    auto view = dequeue(key, it == supplementaryRegistrations_.end() ? nullptr : &it->second);
    if (!view) foundation::error("Could not dequeue a view of kind " + kind + " with identifier " + reuseIdentifier);
    return view;
}

void CollectionView::enqueue(const std::shared_ptr<CollectionReusableView>& view) {
    view->removeFromSuperview();
    // A view the source made itself, without dequeuing, has no identifier and is simply dropped
    // from the screen.
    if (!view->reuseIdentifier().empty()) reusePool_[view->reuseIdentifier()].push_back(view);
}

// ---- data

void CollectionView::ensureData() {
    if (dataLoaded_) return;
    // Set before the source is asked, so that a source calling numberOfSections or
    // numberOfItemsInSection from its callbacks does not start the loading again; it sees the
    // counts gathered so far.
    dataLoaded_ = true;
    itemCounts_.clear();
    auto* source = dataSource();
    if (!source) return;
    int sections = std::max(0, source->numberOfSectionsIn(*this));
    for (int s = 0; s < sections; ++s) itemCounts_.push_back(std::max(0, source->numberOfItemsIn(*this, s)));
}

int CollectionView::numberOfSections() {
    ensureData();
    return static_cast<int>(itemCounts_.size());
}

int CollectionView::numberOfItemsInSection(int section) {
    ensureData();
    if (section < 0 || section >= static_cast<int>(itemCounts_.size())) return 0;
    return itemCounts_[static_cast<std::size_t>(section)];
}

void CollectionView::reloadData() {
    // Delegate and source callbacks may release the last outside reference to this view; the local
    // one keeps it alive until the method returns.
    auto keepAlive = weak_from_this().lock();
    // Walks a copy, since the delegate called by endDisplaying could cause changes to the map
    // itself.
    for (auto& [indexPath, cell] : std::map(visibleCells_)) endDisplaying(indexPath, cell);
    visibleCells_.clear();
    for (auto& [key, view] : std::map(visibleSupplementary_)) enqueue(view);
    visibleSupplementary_.clear();
    dataLoaded_ = false;
    // The new counts must be in place before selections are pruned. If a section shrinks to 3
    // items, a selected item 4 is dropped; a section that is gone counts 0 items and loses all its
    // selections.
    ensureData();
    // Selections of items that no longer exist go.
    std::erase_if(selected_, [&](const IndexPath& p) { return p.item >= numberOfItemsInSection(p.section); });
    layout_->invalidateLayout();
    refresh();
}

// ---- layout

void CollectionView::ensureLayout() {
    ensureData();
    layout_->prepareIfNeeded();
}

// Setting the content size or bounds below can come back here or to contentOffsetDidChange. The
// flag turns both away, so the visible views are updated once, at the end, with size and offset
// settled.
void CollectionView::refresh() {
    if (refreshing_) return;
    refreshing_ = true;
    auto keepAlive = weak_from_this().lock();
    ensureLayout();
    setContentSize(layout_->collectionViewContentSize());
    // A shorter content pulls the offset back into range (a reported scroll).
    Point clamped = clampedContentOffset(contentOffset());
    // Content that is being dragged or is moving by itself is left alone, since the motion decides
    // its offset. The base class's setBounds is called directly to bypass this class's page
    // keeping.
    if (!(clamped == contentOffset()) && !isDragging() && !isDecelerating() && !isAnimating())
        ScrollView::setBounds({clamped, bounds().size});
    refreshing_ = false;
    updateVisibleViews();
}

void CollectionView::layoutSubviews() {
    ScrollView::layoutSubviews();
    refresh();
}

// Asks the layout about the coming size while the old bounds are still in force, so it can compare
// the two.
void CollectionView::invalidateForSize(Size newSize) {
    Rect next{bounds().origin, newSize};
    if (layout_->shouldInvalidateLayoutForBoundsChange(next)) layout_->invalidateLayout();
}

void CollectionView::setFrame(const Rect& frame) {
    // The old bounds are needed by keepPage afterwards, because the page number can only be worked
    // out from the old page size.
    const Rect before = bounds();
    invalidateForSize(frame.standardized().size);
    ScrollView::setFrame(frame);
    keepPage(before);
}

void CollectionView::setBounds(const Rect& bounds) {
    const Rect before = this->bounds();
    invalidateForSize(bounds.standardized().size);
    ScrollView::setBounds(bounds);
    keepPage(before);
}

void CollectionView::keepPage(const Rect& before) {
    const Size size = bounds().size;
    if (!isPagingEnabled || before.size == size) return;
    // A finger on the content keeps its place on the page; at rest, or
    // moving by itself, the list settles on the page it was nearest.
    const bool dragging = isDragging();
    // Turns the offset into a page number and back with the new length. Going from width 300 to
    // 400, offset 610 is page 2.03: at rest it settles on page 2 at 800, under a finger it becomes
    // 813.3. A zero length has no pages, so the offset stays.
    auto axis = [dragging](double offset, double oldLength, double newLength) {
        if (oldLength <= 0 || newLength <= 0) return offset;
        const double page = offset / oldLength;
        return (dragging ? page : std::round(page)) * newLength;
    };
    const Point kept{axis(before.origin.x, before.width(), size.width), axis(before.origin.y, before.height(), size.height)};
    // Read before setContentOffset ends the motion; afterwards both would be false and the
    // delegate would not hear that the scrolling it was following has ended.
    const bool gliding = isDecelerating(), animating = isAnimating();
    auto keepAlive = weak_from_this().lock();
    setContentOffset(kept, false);  // stops what moved the list
    refresh();
    auto* d = ScrollView::delegate();
    if (!d) return;
    if (gliding) d->scrollViewDidEndDecelerating(*this);
    else if (animating) d->scrollViewDidEndScrollingAnimation(*this);
}

void CollectionView::contentOffsetDidChange() {
    if (!refreshing_) updateVisibleViews();
}

Point CollectionView::targetContentOffset(Point proposed, Point velocity) {
    ensureLayout();
    return layout_->targetContentOffset(proposed, velocity);
}

// The caller has already taken the cell out of visibleCells_ or works on a copy. The cell is off
// screen and back in its pool by the time the delegate hears of it.
void CollectionView::endDisplaying(IndexPath indexPath, const std::shared_ptr<CollectionViewCell>& cell) {
    enqueue(cell);
    if (auto* d = delegate()) d->didEndDisplayingCell(*this, *cell, indexPath);
}

void CollectionView::updateVisibleViews() {
    // Inserting views and calling the delegate can scroll or lay out again, which would re-enter
    // these loops. Without loaded data there is nothing to show, so scrolling before the first
    // load asks for no cells.
    if (updatingViews_ || !dataLoaded_) return;
    updatingViews_ = true;
    auto keepAlive = weak_from_this().lock();
    ensureLayout();
    auto attributes = layout_->layoutAttributesForElements(bounds()).value_or(std::vector<LayoutAttributes>{});

    // What should be visible is gathered first so that departing views are pooled before new ones
    // are requested; a cell scrolled out at the top can then be reused at the bottom in the same
    // update.
    std::set<IndexPath> cells;
    std::set<SupplementaryKey> supplementary;
    for (const auto& a : attributes) {
        if (a.category == ElementCategory::cell) cells.insert(a.indexPath);
        else supplementary.insert({a.elementKind, a.indexPath});
    }
    for (auto it = visibleCells_.begin(); it != visibleCells_.end();) {
        if (cells.count(it->first)) {
            ++it;
            continue;
        }
        // Copies the entry, because erasing it would leave references dangling. It is erased
        // before the delegate call, so cellForItem no longer finds it there.
        auto [indexPath, cell] = *it;
        it = visibleCells_.erase(it);
        endDisplaying(indexPath, cell);
    }
    for (auto it = visibleSupplementary_.begin(); it != visibleSupplementary_.end();) {
        if (supplementary.count(it->first)) {
            ++it;
            continue;
        }
        enqueue(it->second);
        it = visibleSupplementary_.erase(it);
    }

    auto* source = dataSource();
    for (const auto& a : attributes) {
        if (a.category == ElementCategory::cell) {
            if (auto it = visibleCells_.find(a.indexPath); it != visibleCells_.end()) {
                // A cell that stays is not requested again, but the layout may have moved it.
                it->second->applyLayoutAttributes(a);
                continue;
            }
            auto cell = source ? source->cellForItemAt(*this, a.indexPath) : nullptr;
            // An item without a cell is not recorded, so the source is asked for it again at the
            // next update.
            if (!cell) continue;
            cell->applyLayoutAttributes(a);
            // A recycled cell still carries the look of its former item, so the selected state is
            // always set, false included.
            cell->setSelected(isSelected(a.indexPath));
            insertSubview(cell, 0);
            // Recorded before the delegate is told, so that cellForItem already finds the cell
            // inside willDisplayCell.
            visibleCells_[a.indexPath] = cell;
            if (auto* d = delegate()) d->willDisplayCell(*this, *cell, a.indexPath);
        } else {
            SupplementaryKey key{a.elementKind, a.indexPath};
            if (auto it = visibleSupplementary_.find(key); it != visibleSupplementary_.end()) {
                it->second->applyLayoutAttributes(a);
                continue;
            }
            auto view = source ? source->viewForSupplementaryElement(*this, a.elementKind, a.indexPath) : nullptr;
            if (!view) continue;
            view->applyLayoutAttributes(a);
            insertSubview(view, 0);
            visibleSupplementary_[key] = view;
        }
    }
    updatingViews_ = false;
}

// ---- geometry

std::optional<IndexPath> CollectionView::indexPathForItemAt(Point point) {
    ensureLayout();
    // Asks the layout for whatever touches a 2 by 2 square around the point, from (49, 79) to (51,
    // 81) for (50, 80). The exact frame test below then decides, so a near miss does not count.
    auto attributes = layout_->layoutAttributesForElements({point.x - 1, point.y - 1, 2, 2});
    if (!attributes) return std::nullopt;
    for (const auto& a : *attributes) {
        if (a.category == ElementCategory::cell && a.frame.contains(point)) return a.indexPath;
    }
    return std::nullopt;
}

std::optional<LayoutAttributes> CollectionView::layoutAttributesForItemAt(IndexPath indexPath) {
    ensureLayout();
    return layout_->layoutAttributesForItem(indexPath);
}

// The map is sorted by index path, so the cells come in that order and not in the order they
// appeared.
std::vector<std::shared_ptr<CollectionViewCell>> CollectionView::visibleCells() const {
    std::vector<std::shared_ptr<CollectionViewCell>> out;
    for (const auto& [indexPath, cell] : visibleCells_) out.push_back(cell);
    return out;
}

std::vector<IndexPath> CollectionView::indexPathsForVisibleItems() const {
    std::vector<IndexPath> out;
    for (const auto& [indexPath, cell] : visibleCells_) out.push_back(indexPath);
    return out;
}

// Null for an item that is not on screen at the moment, even if it exists.
CollectionViewCell* CollectionView::cellForItem(IndexPath indexPath) const {
    auto it = visibleCells_.find(indexPath);
    return it == visibleCells_.end() ? nullptr : it->second.get();
}

std::optional<IndexPath> CollectionView::indexPathForCell(const CollectionViewCell& cell) const {
    for (const auto& [indexPath, visible] : visibleCells_) {
        if (visible.get() == &cell) return indexPath;
    }
    return std::nullopt;
}

CollectionReusableView* CollectionView::supplementaryViewFor(const std::string& kind, IndexPath indexPath) const {
    auto it = visibleSupplementary_.find({kind, indexPath});
    return it == visibleSupplementary_.end() ? nullptr : it->second.get();
}

void CollectionView::scrollToItem(IndexPath indexPath, ScrollPositions position, bool animated) {
    // Brings the content size up to date, since the offset is clamped against it at the end.
    refresh();
    auto attributes = layout_->layoutAttributesForItem(indexPath);
    if (!attributes) return;
    Rect f = attributes->frame;
    if (position == ScrollPosition::none) {
        scrollRectToVisible(f, animated);
        return;
    }
    Point o = contentOffset();
    Size b = bounds().size;
    // Each axis is decided by itself, and an axis without a flag keeps its offset. If several
    // flags are set, left wins over centre and centre over right. For an item from y 900 to 1000
    // in a view 500 high, top gives 900, centred 700 and bottom 500.
    if (position & ScrollPosition::left) o.x = f.minX();
    else if (position & ScrollPosition::centeredHorizontally) o.x = f.midX() - b.width / 2;
    else if (position & ScrollPosition::right) o.x = f.maxX() - b.width;
    if (position & ScrollPosition::top) o.y = f.minY();
    else if (position & ScrollPosition::centeredVertically) o.y = f.midY() - b.height / 2;
    else if (position & ScrollPosition::bottom) o.y = f.maxY() - b.height;
    setContentOffset(clampedContentOffset(o), animated);
}

// ---- selection

std::vector<IndexPath> CollectionView::indexPathsForSelectedItems() const { return {selected_.begin(), selected_.end()}; }

void CollectionView::setSelectedState(IndexPath indexPath, bool selected) {
    if (selected) selected_.insert(indexPath);
    else selected_.erase(indexPath);
    // An item off screen has no cell to change; updateVisibleViews applies the set when its cell
    // appears.
    if (auto* cell = cellForItem(indexPath)) cell->setSelected(selected);
}

// Selection by the program, which reports nothing to the delegate, unlike tapItem. No index path
// clears the whole selection, in multiple selection too.
void CollectionView::selectItem(std::optional<IndexPath> indexPath, bool, ScrollPositions position) {
    if (!allowsSelection) return;
    if (!indexPath || !allowsMultipleSelection) {
        // Works on a copy because setSelectedState erases from the set being walked.
        for (IndexPath p : std::set(selected_)) {
            if (p != indexPath) setSelectedState(p, false);
        }
    }
    if (!indexPath) return;
    ensureData();
    if (indexPath->item < 0 || indexPath->item >= numberOfItemsInSection(indexPath->section)) return;
    setSelectedState(*indexPath, true);
    if (position != ScrollPosition::none) scrollToItem(*indexPath, position, false);
}

void CollectionView::deselectItem(IndexPath indexPath, bool) { setSelectedState(indexPath, false); }

// Selection by the user: the delegate may refuse, and hears of each change after it is made. The
// delegate is fetched anew for each call, since a callback may have replaced it. In single
// selection, tapping the selected item again keeps it selected and reports it again.
void CollectionView::tapItem(IndexPath indexPath) {
    auto keepAlive = weak_from_this().lock();
    if (allowsMultipleSelection && isSelected(indexPath)) {
        if (auto* d = delegate(); d && !d->shouldDeselectItemAt(*this, indexPath)) return;
        setSelectedState(indexPath, false);
        if (auto* d = delegate()) d->didDeselectItemAt(*this, indexPath);
        return;
    }
    if (auto* d = delegate(); d && !d->shouldSelectItemAt(*this, indexPath)) return;
    if (!allowsMultipleSelection) {
        for (IndexPath p : std::set(selected_)) {
            if (p == indexPath) continue;
            setSelectedState(p, false);
            if (auto* d = delegate()) d->didDeselectItemAt(*this, p);
        }
    }
    setSelectedState(indexPath, true);
    if (auto* d = delegate()) d->didSelectItemAt(*this, indexPath);
}

// Needs touchedItem_, so callers run it before resetting that. The delegate is told only if the
// cell was in fact highlighted.
void CollectionView::unhighlight() {
    if (!touchedItem_) return;
    IndexPath p = *touchedItem_;
    if (auto* cell = cellForItem(p); cell && cell->isHighlighted()) {
        cell->setHighlighted(false);
        if (auto* d = delegate()) d->didUnhighlightItemAt(*this, p);
    }
}

void CollectionView::touchesBegan(const Touches& touches, const Event& event) {
    // A touch on moving content taps no item (and stops a deceleration).
    bool stopsMotion = isDecelerating() || isAnimating();
    touchedItem_.reset();
    if (!stopsMotion && allowsSelection && touches.size() == 1) {
        // Remembered even when the delegate refuses the highlight, so such an item can still be
        // tapped.
        touchedItem_ = indexPathForItemAt(touches.front()->location(this));
        if (touchedItem_) {
            auto* d = delegate();
            if (auto* cell = cellForItem(*touchedItem_); cell && (!d || d->shouldHighlightItemAt(*this, *touchedItem_))) {
                cell->setHighlighted(true);
                if (d) d->didHighlightItemAt(*this, *touchedItem_);
            }
        }
    }
    ScrollView::touchesBegan(touches, event);
}

void CollectionView::touchesEnded(const Touches& touches, const Event& event) {
    unhighlight();
    // Copied and cleared before tapItem runs, so its callbacks find no touch pending. The tap
    // counts only if the finger lifts over the item it came down on.
    std::optional<IndexPath> tapped = touchedItem_;
    touchedItem_.reset();
    if (tapped && touches.size() == 1 && indexPathForItemAt(touches.front()->location(this)) == tapped) tapItem(*tapped);
    ScrollView::touchesEnded(touches, event);
}

// A cancelled touch loses its highlight and its item, and so selects nothing.
void CollectionView::touchesCancelled(const Touches& touches, const Event& event) {
    unhighlight();
    touchedItem_.reset();
    ScrollView::touchesCancelled(touches, event);
}

}  // namespace ui

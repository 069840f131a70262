// Batch updates of a collection view: how the items before a batch map to
// the items after it, the checks against the data source, and moving the
// selection and the visible cells along.
#include <algorithm>
#include <map>
#include <set>

#include "platform/dispatch/queue.h"
#include "platform/foundation/console.h"
#include "platform/ui/collection_view.h"

namespace ui {

namespace {

// Old index path -> new index path for every item that survives the batch.
using ItemMap = std::map<IndexPath, IndexPath>;

// When error is set, items may be empty or hold only the sections mapped before the failure, so
// error has to be read first.
struct Mapping {
    ItemMap items;
    std::string error;  // empty when the batch is consistent
};

// The section is checked before it is used as an index, so a path with a bad section is refused
// without reading counts out of bounds.
bool inRange(IndexPath p, const std::vector<int>& counts) {
    return p.section >= 0 && p.section < static_cast<int>(counts.size()) && p.item >= 0 &&
           p.item < counts[static_cast<std::size_t>(p.section)];
}

std::string text(IndexPath p) { return "(" + std::to_string(p.section) + ", " + std::to_string(p.item) + ")"; }

// Deletes, reloads and move sources name old items; inserts and move
// destinations name new ones. The new slots that no insert or move claims
// take the remaining old items of their section, in order.
Mapping mapItems(const std::vector<int>& oldCounts, const std::vector<int>& newCounts, const std::vector<IndexPath>& inserts,
                 const std::vector<IndexPath>& deletes, const std::vector<std::pair<IndexPath, IndexPath>>& moves,
                 const std::vector<IndexPath>& reloads) {
    Mapping m;
    if (oldCounts.size() != newCounts.size()) {
        m.error = "the number of sections changed from " + std::to_string(oldCounts.size()) + " to " +
                  std::to_string(newCounts.size());
        return m;
    }
    // gone holds old paths used up by a delete or a move, and claimed holds new paths taken by an
    // insert or a move. A failed insert into either set means the path was named twice, which
    // makes the batch invalid.
    std::set<IndexPath> gone, claimed;
    std::map<IndexPath, IndexPath> moveTo;  // new -> old
    for (IndexPath p : deletes) {
        if (!inRange(p, oldCounts) || !gone.insert(p).second) {
            m.error = "cannot delete item " + text(p);
            return m;
        }
    }
    // Deletes are already in gone, so a move of a deleted item fails here, as do two moves from
    // one source or to one destination.
    for (auto [from, to] : moves) {
        if (!inRange(from, oldCounts) || !inRange(to, newCounts) || !gone.insert(from).second || !claimed.insert(to).second) {
            m.error = "cannot move item " + text(from) + " to " + text(to);
            return m;
        }
        moveTo[to] = from;
    }
    for (IndexPath p : inserts) {
        if (!inRange(p, newCounts) || !claimed.insert(p).second) {
            m.error = "cannot insert item " + text(p);
            return m;
        }
    }
    // A reload is checked against gone but not added to it. The item stays a survivor with a new
    // path, which lets its selection carry over.
    for (IndexPath p : reloads) {
        if (!inRange(p, oldCounts) || gone.count(p)) {
            m.error = "cannot reload item " + text(p);
            return m;
        }
    }
    for (std::size_t s = 0; s < oldCounts.size(); ++s) {
        int section = static_cast<int>(s);
        std::vector<int> survivors;
        for (int i = 0; i < oldCounts[s]; ++i) {
            if (!gone.count({section, i})) survivors.push_back(i);
        }
        auto claimedHere = static_cast<std::size_t>(
            std::count_if(claimed.begin(), claimed.end(), [&](IndexPath p) { return p.section == section; }));
        // This equality also keeps survivors[next++] below in range, because the slots left
        // unclaimed are then exactly as many as the survivors.
        if (survivors.size() + claimedHere != static_cast<std::size_t>(newCounts[s])) {
            m.error = "section " + std::to_string(section) + " should have " + std::to_string(survivors.size() + claimedHere) +
                      " items after the update, the data source has " + std::to_string(newCounts[s]);
            return m;
        }
        std::size_t next = 0;
        // With four old items, a delete of 1, an insert at 0 and four new items, the survivors are
        // 0, 2 and 3. Slot 0 is claimed, so the map becomes 0 to 1, 2 to 2 and 3 to 3.
        for (int j = 0; j < newCounts[s]; ++j) {
            IndexPath slot{section, j};
            if (auto it = moveTo.find(slot); it != moveTo.end()) m.items[it->second] = slot;
            else if (!claimed.count(slot)) m.items[{section, survivors[next++]}] = slot;
        }
    }
    return m;
}

}  // namespace

// Calls may nest: all edits collect in batch_, and only the outermost call applies them. A nested
// call therefore returns true before its edits have been checked. ensureData runs before updates
// so that the old counts are in place before the callback changes the data source.
bool CollectionView::performBatchUpdates(const std::function<void()>& updates, std::function<void(bool)> completion) {
    auto keepAlive = weak_from_this().lock();
    ensureData();
    if (batchDepth_++ == 0) batch_ = {};
    if (updates) updates();
    bool ok = true;
    if (--batchDepth_ == 0) {
        // The batch is moved out and batch_ emptied first, so edits made while it is being applied
        // cannot alter it.
        Batch batch = std::move(batch_);
        batch_ = {};
        ok = applyBatch(batch);
    }
    if (completion) dispatch::Queue::main().async([completion = std::move(completion), ok] { completion(ok); });
    return ok;
}

// Inside a batch this only appends the paths. On its own it is a complete batch, so the data
// source must already contain the new items.
void CollectionView::insertItems(const std::vector<IndexPath>& indexPaths) {
    performBatchUpdates([&] { batch_.inserts.insert(batch_.inserts.end(), indexPaths.begin(), indexPaths.end()); });
}

void CollectionView::deleteItems(const std::vector<IndexPath>& indexPaths) {
    performBatchUpdates([&] { batch_.deletes.insert(batch_.deletes.end(), indexPaths.begin(), indexPaths.end()); });
}

void CollectionView::moveItem(IndexPath from, IndexPath to) {
    performBatchUpdates([&] { batch_.moves.emplace_back(from, to); });
}

void CollectionView::reloadItems(const std::vector<IndexPath>& indexPaths) {
    performBatchUpdates([&] { batch_.reloads.insert(batch_.reloads.end(), indexPaths.begin(), indexPaths.end()); });
}

bool CollectionView::applyBatch(const Batch& batch) {
    // The counts are copied because the reload below replaces itemCounts_ with those of the
    // changed data source.
    std::vector<int> oldCounts = itemCounts_;
    dataLoaded_ = false;
    ensureData();
    Mapping mapping = mapItems(oldCounts, itemCounts_, batch.inserts, batch.deletes, batch.moves, batch.reloads);
    if (!mapping.error.empty()) {
        foundation::error("Invalid batch update: " + mapping.error);
        reloadData();
        return false;
    }
    std::set<IndexPath> reloaded(batch.reloads.begin(), batch.reloads.end());

    std::set<IndexPath> selected;
    // Selected items with no new path were deleted and drop out. This happens before the cells are
    // handled, as they ask for their selection by new path.
    for (IndexPath p : selected_) {
        if (auto it = mapping.items.find(p); it != mapping.items.end()) selected.insert(it->second);
    }
    selected_ = std::move(selected);

    std::map<IndexPath, std::shared_ptr<CollectionViewCell>> cells;
    // Iterating over a copy keeps the loop valid even if visibleCells_ changes during
    // endDisplaying. Deleted and reloaded items lose their cells, while the others keep the same
    // cell under the new path.
    for (auto& [p, cell] : std::map(visibleCells_)) {
        auto it = mapping.items.find(p);
        if (it == mapping.items.end() || reloaded.count(p)) {
            endDisplaying(p, cell);
            continue;
        }
        cells[it->second] = cell;
        cell->setSelected(isSelected(it->second));
    }
    visibleCells_ = std::move(cells);
    layout_->invalidateLayout();
    refresh();
    return true;
}

}  // namespace ui

/*
 * Turns a sideways pan into a run of selections. The recogniser gives up on a steep first
 * movement; otherwise its states drive the view: the start toggles the item under the finger and
 * fixes the mode, each change compares the new range with the last one and steps just the items
 * that differ, and the end clears the swipe's state. The set of changed paths lets a swipe that
 * moves back undo its own changes and leave earlier selections alone.
 */
#include "library/swipe_selecting_collection_view.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/responder.h"

namespace quorin {

// ---- recogniser

void SwipeSelectingGestureRecognizer::touchesBegan(const ui::Touches& touches, const ui::Event& event) {
    ui::PanGestureRecognizer::touchesBegan(touches, event);
    // Cleared first, so a sequence without a touch or a view is not judged against an old start.
    beginPoint.reset();
    if (!touches.empty() && view()) beginPoint = touches.front()->location(view());
}

void SwipeSelectingGestureRecognizer::touchesMoved(const ui::Touches& touches, const ui::Event& event) {
    if (view() && !touches.empty() && beginPoint) {
        ui::Point current = touches.front()->location(view());
        double dy = beginPoint->y - current.y;
        // Steeper than 45 degrees: a scroll, not a swipe. Only the first
        // movement of a touch sequence is judged.
        if (dy != 0 && std::abs(dy / (beginPoint->x - current.x)) > 1) setState(ui::GestureState::failed);
    }
    ui::PanGestureRecognizer::touchesMoved(touches, event);
    // With the start gone, later movements of this sequence skip the test, so a swipe may turn
    // steep once under way.
    beginPoint.reset();
}

// ---- view

SwipeSelectingCollectionView::SwipeSelectingCollectionView(const ui::Rect& frame,
                                                           std::shared_ptr<ui::CollectionViewLayout> layout)
    : ui::CollectionView(frame, std::move(layout)), pan_(std::make_shared<SwipeSelectingGestureRecognizer>()) {
    pan_->addAction([this](ui::GestureRecognizer& recognizer) { didPanSelectingGestureRecognizerChange(recognizer); });
    addGestureRecognizer(pan_);
    allowsMultipleSelection = true;
}

void SwipeSelectingCollectionView::didPanSelectingGestureRecognizerChange(ui::GestureRecognizer& recognizer) {
    switch (recognizer.state()) {
        // The first item's state before the swipe decides the mode for all of it. A start between
        // items leaves no begin path, and the changes that follow are then ignored.
        case ui::GestureState::began: {
            beginIndexPath = indexPathForItemAt(recognizer.location(this));
            if (beginIndexPath && cellForItem(*beginIndexPath)) {
                bool wasSelected = isSelected(*beginIndexPath);
                selectingMode = wasSelected ? SelectingMode::deselecting : SelectingMode::selecting;
                setItemSelected(*beginIndexPath, !wasSelected);
            } else {
                selectingMode = SelectingMode::selecting;
            }
            break;
        }
        case ui::GestureState::changed: swipeChanged(recognizer.location(this)); break;
        default: endSwipe(); break;
    }
}

// Forgets the swipe but leaves the selection as it stands, so the next swipe cannot undo it.
void SwipeSelectingCollectionView::endSwipe() {
    beginIndexPath.reset();
    selectingRange.reset();
    selectingIndexPaths.clear();
}

std::vector<ui::IndexPath> SwipeSelectingCollectionView::indexPathsInRange(ui::IndexPath lower, ui::IndexPath upper) {
    std::vector<ui::IndexPath> paths;
    if (upper < lower) return paths;
    if (lower.section == upper.section) {
        for (int item = lower.item; item <= upper.item; ++item) paths.push_back({lower.section, item});
        return paths;
    }
    // The lower section's tail, the upper section's head, then the sections
    // in between.
    int lowerCount = numberOfItemsInSection(lower.section);
    for (int item = lower.item; item < lowerCount; ++item) paths.push_back({lower.section, item});
    for (int item = 0; item <= upper.item; ++item) paths.push_back({upper.section, item});
    for (int section = lower.section + 1; section < upper.section; ++section) {
        int count = numberOfItemsInSection(section);
        for (int item = 0; item < count; ++item) paths.push_back({section, item});
    }
    return paths;
}

void SwipeSelectingCollectionView::swipeChanged(ui::Point location) {
    if (!beginIndexPath) return;
    // Over a gap the last range stays in force until the finger reaches an item again.
    auto current = indexPathForItemAt(location);
    if (!current) return;
    ui::IndexPath begin = *beginIndexPath;
    std::pair<ui::IndexPath, ui::IndexPath> range{std::min(begin, *current), std::max(begin, *current)};
    if (selectingRange == range) return;

    std::vector<ui::IndexPath> restore, apply;
    if (!selectingRange) {
        apply = indexPathsInRange(range.first, range.second);
    } else {
        auto [oldLower, oldUpper] = *selectingRange;
        if (oldLower == range.first) {
            if (range.second < oldUpper) {
                restore = indexPathsInRange(range.second, oldUpper);
                // Going from 2...6 back to 2...4 lists 4, 5, 6; item 4 is still covered, so only 5
                // and 6 are restored.
                if (!restore.empty()) restore.erase(restore.begin());
            } else {
                // The old end is listed again, which does no harm: step() passes over an item
                // already in its target state.
                apply = indexPathsInRange(oldUpper, range.second);
            }
        } else if (oldUpper == range.second) {
            if (oldLower < range.first) {
                restore = indexPathsInRange(oldLower, range.first);
                if (!restore.empty()) restore.pop_back();
            } else {
                apply = indexPathsInRange(range.first, oldLower);
            }
        } else {
            // The finger crossed the starting item: with a start at 5, 5...8 becomes 3...5, so
            // neither end matches. The old range is undone and the new one applied, while step()
            // leaves item 5 alone.
            restore = indexPathsInRange(oldLower, oldUpper);
            apply = indexPathsInRange(range.first, range.second);
        }
    }
    for (const auto& p : restore) step(p, false);
    for (const auto& p : apply) step(p, true);
    selectingRange = range;
}

void SwipeSelectingCollectionView::step(ui::IndexPath p, bool entering) {
    // The starting item was toggled when the swipe began and keeps that state throughout.
    if (beginIndexPath == p) return;
    ui::CollectionViewCell* cell = cellForItem(p);
    if (!cell) return;
    // Entering selects in selecting mode and deselects in deselecting mode; leaving does the
    // reverse.
    bool target = (selectingMode == SelectingMode::selecting) == entering;
    // Must come before the insertion below: an item that already had the target state is not
    // recorded, so one selected before the swipe stays selected when the finger moves back.
    if (isSelected(p) == target) return;
    if (entering) selectingIndexPaths.insert(p);
    if (!selectingIndexPaths.count(p)) return;
    setItemSelected(p, target);
    if (!entering) selectingIndexPaths.erase(p);
}

// The delegate hears of a change before the view makes it, so during the callback the item still
// has its old state. It can refuse a selection but not a deselection; without a delegate the
// change is simply made.
void SwipeSelectingCollectionView::setItemSelected(ui::IndexPath p, bool selected) {
    auto* d = delegate();
    if (!selected) {
        if (d) d->didDeselectItemAt(*this, p);
        deselectItem(p, false);
        return;
    }
    if (d && !d->shouldSelectItemAt(*this, p)) return;
    if (d) d->didSelectItemAt(*this, p);
    selectItem(p, false, ui::ScrollPosition::none);
}

}  // namespace quorin

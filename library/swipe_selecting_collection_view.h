// SwipeSelectingCollectionView: a collection view where one horizontal
// swipe that starts on an item selects (or, starting on a selected item,
// deselects) every item between that item and the one under the finger, in
// index order; moving back restores the items the swipe changed. A first
// movement steeper than 45 degrees is left to scrolling. Every change is
// told to the delegate through the ordinary selection callbacks, so a host
// treats swipe selections like taps. Multiple selection is on.
#pragma once

#include <memory>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "platform/ui/collection_view.h"
#include "platform/ui/gesture_recognizer.h"

namespace quorin {

// A pan recogniser that fails when the first movement of a touch sequence
// is steeper than 45 degrees (|dy| > |dx|).
class SwipeSelectingGestureRecognizer : public ui::PanGestureRecognizer {
public:
    void touchesBegan(const ui::Touches& touches, const ui::Event& event) override;
    void touchesMoved(const ui::Touches& touches, const ui::Event& event) override;

    std::optional<ui::Point> beginPoint;
};

class SwipeSelectingCollectionView : public ui::CollectionView {
public:
    enum class SelectingMode { selecting, deselecting };

    SwipeSelectingCollectionView(const ui::Rect& frame, std::shared_ptr<ui::CollectionViewLayout> layout);

    std::optional<ui::IndexPath> beginIndexPath;
    // The range the swipe covered at its last change (lower, upper).
    std::optional<std::pair<ui::IndexPath, ui::IndexPath>> selectingRange;
    SelectingMode selectingMode = SelectingMode::selecting;
    std::set<ui::IndexPath> selectingIndexPaths;

    SwipeSelectingGestureRecognizer& panSelectingGestureRecognizer() const { return *pan_; }
    void didPanSelectingGestureRecognizerChange(ui::GestureRecognizer& recognizer);

    // The items of lower ... upper in the order a swipe visits them.
    std::vector<ui::IndexPath> indexPathsInRange(ui::IndexPath lower, ui::IndexPath upper);

private:
    void swipeChanged(ui::Point location);
    void step(ui::IndexPath indexPath, bool entering);
    void setItemSelected(ui::IndexPath indexPath, bool selected);
    void endSwipe();

    std::shared_ptr<SwipeSelectingGestureRecognizer> pan_;
};

}  // namespace quorin

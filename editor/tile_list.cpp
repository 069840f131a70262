/*
 * Lays out one row of filter tiles that comes to rest on the tile nearest the centre, and fills
 * those tiles and answers taps on them. A list made through the nib constructor still needs
 * setUpList, which registers the cell, makes the list its own data source and delegate, and
 * installs the layout. After that, drawing and tapping meet in selectedIndex: entryTile reads it
 * to mark the chosen tile, and tapEntry changes it and reloads so that the marks follow. A value
 * of -1 means no choice.
 */
#include "editor/tile_list.h"

#include <cmath>
#include <limits>

#include "platform/foundation/console.h"
#include "platform/ui/image.h"

namespace quorin {

FiltersCollectionFlowLayoutHoeizontal::FiltersCollectionFlowLayoutHoeizontal() {
    setScrollDirection(ui::ScrollDirection::horizontal);
    setMinimumLineSpacing(0);
    setMinimumInteritemSpacing(0);
    setSectionInset({5, 20, 5, 20});
    setItemSize({75, 90});
}

// Tile size and side insets are set again whenever the layout is prepared, so changes made to them
// elsewhere do not last. The top and bottom insets are kept as found.
void FiltersCollectionFlowLayoutHoeizontal::prepare() {
    FlowLayout::prepare();
    setItemSize({75, 90});
    ui::EdgeInsets inset = sectionInset();
    inset.left = inset.right = 20;
    setSectionInset(inset);
}

ui::Point FiltersCollectionFlowLayoutHoeizontal::targetContentOffset(ui::Point proposed, ui::Point) const {
    ui::CollectionView* cv = collectionView();
    if (!cv) return {0, 0};
    ui::Size size = cv->bounds().size;
    auto attributes = layoutAttributesForElements({proposed.x, 0, size.width, size.height});
    if (!attributes || attributes->empty()) return {0, 0};
    const double centre = proposed.x + size.width / 2;
    // Keeps the signed distance of smallest magnitude. With a width of 375 and a proposed x of 100
    // the centre is 287.5; tile centres lie at 57.5, 132.5, 207.5, 282.5 and so on, so the
    // adjustment is -5 and the row rests at 95.
    double adjustment = std::numeric_limits<double>::max();
    for (const auto& a : *attributes)
        if (std::abs(a.center().x - centre) < std::abs(adjustment)) adjustment = a.center().x - centre;
    return {proposed.x + adjustment, proposed.y};
}

TileList::TileList(const ui::Rect& frame, std::shared_ptr<ui::CollectionViewLayout> layout)
    : ui::CollectionView(frame, std::move(layout)) {
    stopProgram("Fatal error: init(frame:collectionViewLayout:) has not been implemented");
}

// The base is constructed before the flowLayout member exists, so it starts on a layout of its
// own; setUpList then swaps in flowLayout.
TileList::TileList(PickerNibKey, const ui::Rect& frame, ui::Size tileSize)
    : ui::CollectionView(frame, std::make_shared<FiltersCollectionFlowLayoutHoeizontal>()),
      flowLayout(std::make_shared<FiltersCollectionFlowLayoutHoeizontal>()),
      tileSize_(tileSize) {}

void TileList::setUpList() {
    registerFilterCellNib();
    setDataSource(this);
    setDelegate(this);
    setCollectionViewLayout(flowLayout);
    setBackgroundColor(ui::Color::clear());
    showsVerticalScrollIndicator = false;
    showsHorizontalScrollIndicator = false;
    setTranslatesAutoresizingMaskIntoConstraints(false);
    registerNib(FilterCell::nibName, FilterCell::nibName);
}

std::shared_ptr<FilterCell> TileList::tile(ui::IndexPath path) {
    auto cell = dequeueReusableCell<FilterCell>(FilterCell::nibName, path);
    if (!cell) stopProgram("Fatal error: the nib \"FilterCell\" does not make a filter cell");
    return cell;
}

bool TileList::holdsRow(int row) {
    if (row >= 0 && row < numberOfItemsIn(*this, 0)) return true;
    foundation::debug("ignored a tap on row " + std::to_string(row) + ", which the list does not hold");
    return false;
}

std::shared_ptr<FilterCell> TileList::entryTile(ui::IndexPath path, const std::vector<FilterEntry>& list,
                                                const char* icon) {
    auto cell = tile(path);
    const int r = path.item;
    // A path outside the list returns the tile as dequeued, with nothing filled in, instead of
    // indexing past the end.
    if (r < 0 || r >= static_cast<int>(list.size())) return cell;
    if (auto name = list[static_cast<std::size_t>(r)].text("name"); name && cell->filterLabel)
        cell->filterLabel->setText(*name);
    if (auto* image = cell->filterImage.get()) {
        image->setImage(ui::Image::named(icon));
        image->setHidden(false);
    }
    if (auto* value = cell->selectedValue.get()) value->setHidden(true);
    cell->showSelected(r == selectedIndex);
    return cell;
}

// The row is checked against numberOfItemsIn, not against `list`, so callers must pass the list
// that count describes. `chosen` runs before selectedIndex moves and so still sees the old choice:
// with row 2 chosen, a tap on 2 calls `chosen`, sets -1 and calls `cleared`, while a tap on 4
// calls `chosen` and sets 4.
void TileList::tapEntry(int row, const std::vector<FilterEntry>& list,
                        const std::function<void(const FilterEntry&)>& chosen, const std::function<void()>& cleared) {
    if (!holdsRow(row)) return;
    // A copy: the delegate may switch the list while it answers.
    const FilterEntry entry = list[static_cast<std::size_t>(row)];
    chosen(entry);
    if (row == selectedIndex) {
        selectedIndex = -1;
        cleared();
    } else {
        selectedIndex = row;
    }
    reloadData();
}

}  // namespace quorin

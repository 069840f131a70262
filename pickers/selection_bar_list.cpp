/*
 * Runs a row of tiles that acts as its own data source and delegate. A scroll coming to rest or an
 * accepted tap ends in the same three steps: filterListSelected is set, the bar reloads, and
 * reportRow passes the choice on. The tiles are drawn from filterListSelected, so a change to it
 * shows only after a reload. loadHostedContent is the separate helper with which a host view
 * brings in its nib before it sets up the bar inside.
 */
#include "pickers/selection_bar_list.h"

#include "platform/ui/image.h"
#include "platform/ui/layout_constraint.h"
#include "platform/ui/nib.h"

namespace quorin {

SelectionBarList::SelectionBarList(const ui::Rect& frame, std::shared_ptr<ui::CollectionViewLayout> layout)
    : ui::CollectionView(frame, std::move(layout)) {
    stopProgram("Fatal error: init(frame:collectionViewLayout:) has not been implemented");
}

// The base is initialised before the members, so it receives its copy of `layout` before the
// pointer is moved into flowLayout.
SelectionBarList::SelectionBarList(PickerNibKey, const ui::Rect& frame, std::shared_ptr<CentreSnappingFlowLayout> layout,
                                   ui::Size cellSize)
    : ui::CollectionView(frame, layout), flowLayout(std::move(layout)), cellSize_(cellSize) {}

SelectionBarList::~SelectionBarList() = default;

// Must run on a fully constructed bar, because rowCount, cellNib and reportRow are answered by the
// derived class.
void SelectionBarList::setUpList() {
    setDataSource(this);
    setDelegate(this);
    setCollectionViewLayout(flowLayout);
    setBackgroundColor(ui::Color::clear());
    showsVerticalScrollIndicator = false;
    decelerationRate = ui::DecelerationRate::fast;
    contentInsetAdjustmentBehavior = ui::ContentInsetAdjustmentBehavior::never;
    setTranslatesAutoresizingMaskIntoConstraints(false);
    registerNib(cellNib(), cellNib());
    // Marked before the reload so that the first drawing already shows it; nothing is reported.
    // Over a gap filterListSelected keeps its value, at first -1, which matches no tile.
    if (picksCentreAtSetUp())
        if (auto row = rowUnderCentre()) filterListSelected = *row;
    reloadData();
}

std::optional<int> SelectionBarList::rowUnderCentre() {
    auto row = itemUnderCentre(*this);
    if (!row || *row < 0 || *row >= rowCount()) return std::nullopt;
    return row;
}

// Does not check `row`, so callers pass one that exists. The row is stored before the reload that
// draws it, and the report comes last, when the bar already holds the new choice.
void SelectionBarList::selectRow(int row, bool notify) {
    filterListSelected = row;
    scrollToItem({0, row}, ui::ScrollPosition::centeredHorizontally, true);
    setNeedsLayout();
    reloadData();
    if (notify) reportRow(row);
}

int SelectionBarList::numberOfItemsIn(ui::CollectionView&, int) { return rowCount(); }

std::shared_ptr<ui::CollectionViewCell> SelectionBarList::cellForItemAt(ui::CollectionView&, ui::IndexPath indexPath) {
    // Dequeues by the fixed name, not by cellNib(); a bar that overrides cellNib must also
    // override this method.
    auto cell = dequeueReusableCell<SelectionBarCell>(SelectionBarCell::nibName, indexPath);
    if (!cell) stopProgram("Fatal error: the nib \"SelectionBarCell\" does not make a tile");
    int row = indexPath.item;
    // Either picture is set explicitly, since a reused cell still carries the one from its former
    // row.
    if (auto bg = cell->cellBg.get())
        bg->setImage(ui::Image::named(row == filterListSelected ? "selectionButtonSelected" : "selectionButton"));
    if (auto label = cell->cellLabel.get()) {
        turnForLandscape(*label, isLandscape);
        label->setAdjustsFontSizeToFitWidth(true);
        label->setText(tileText(row));
    }
    return cell;
}

void SelectionBarList::showWholeTiles() {
    using FittingRow = CentreSnappingFlowLayout::FittingRow;
    flowLayout->showWholeItems(cellSize_, tapsChooseEverywhere() ? FittingRow::staysStill : FittingRow::snaps);
}

void SelectionBarList::didSelectItemAt(ui::CollectionView&, ui::IndexPath indexPath) {
    if (!(tapsChooseEverywhere() || flowLayout->showsWholeItems())) return;
    if (indexPath.item < 0 || indexPath.item >= rowCount()) return;
    // A tap on the tile already chosen is not filtered out: it centres and reports the row again.
    selectRow(indexPath.item, true);
}

std::optional<ui::Size> SelectionBarList::sizeForItemAt(ui::CollectionView&, ui::CollectionViewLayout&, ui::IndexPath) {
    return flowLayout->showsWholeItems() ? flowLayout->itemSize() : cellSize_;
}

std::optional<double> SelectionBarList::minimumLineSpacingForSectionAt(ui::CollectionView&, ui::CollectionViewLayout&, int) {
    return 5.0;
}

std::optional<double> SelectionBarList::minimumInteritemSpacingForSectionAt(ui::CollectionView&, ui::CollectionViewLayout&,
                                                                            int) {
    return 5.0;
}

std::optional<ui::Size> SelectionBarList::referenceSizeForHeaderInSection(ui::CollectionView&, ui::CollectionViewLayout&,
                                                                          int) {
    return ui::Size{0, 0};
}

void SelectionBarList::scrollViewDidEndDecelerating(ui::ScrollView&) {
    auto row = rowUnderCentre();
    if (row) filterListSelected = *row;
    // Over a gap the old choice stays and nothing is reported; the reload then depends on
    // reloadsWithoutChoice.
    if (row || reloadsWithoutChoice()) reloadData();
    if (row) reportRow(*row);
}

std::shared_ptr<ui::View> loadHostedContent(ui::View& host, const char* nibName) {
    host.setBackgroundColor(ui::Color::clear());
    // The nibs have to be registered before the registry is asked for one by name.
    registerPickerNibs();
    auto contents = ui::NibRegistry::shared().instantiate(nibName, host);
    if (!contents || contents->topLevelViews.empty()) return nullptr;
    auto view = contents->topLevelViews.front();
    view->setFrame(host.bounds());
    // The view joins the host before the constraints are activated, as they need a common
    // ancestor. Mask translation is switched off first, or the constraints made from the frame
    // could conflict with the four edge pins.
    host.addSubview(view);
    view->setTranslatesAutoresizingMaskIntoConstraints(false);
    ui::LayoutConstraint::activate({view->leadingAnchor().constraintEqualTo(host.leadingAnchor()),
                                    view->trailingAnchor().constraintEqualTo(host.trailingAnchor()),
                                    view->topAnchor().constraintEqualTo(host.topAnchor()),
                                    view->bottomAnchor().constraintEqualTo(host.bottomAnchor())});
    return view;
}

}  // namespace quorin

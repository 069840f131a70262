/*
 * Answers for the strip of stored programs and passes touches on. setUpList makes the strip its
 * own data source and delegate, hooks up the long press, registers the cell nib and loads the
 * tiles. A tap moves filterListSelected, hands the stored program to selectDelegate and reloads,
 * and that reload is what lets cellForItemAt redraw the mark. Programs are read from the settings
 * each time, so no copy here can go stale.
 */
#include "camera_panels/functions_panel_list.h"

#include <mutex>
#include <numbers>
#include <string>

#include "app/core/main_settings.h"
#include "platform/ui/accessibility.h"
#include "platform/ui/animation.h"
#include "platform/ui/image.h"
#include "platform/ui/nib.h"

namespace quorin {

namespace {

// Used both to define the action and to target it; the two texts must match for a press to arrive.
const char* const longPressAction = "handleLongPressWithGestureRecognizer:";

ProgramList programs() { return MainSettings::defaultSettings.programList.get(); }

// The cell is the one top-level view handed back. programButton is weak, so the button lives on
// through the content view that holds it; without addSubview, cellForItemAt would find no button
// to draw on.
ui::NibContents buildProgramCell(ui::Object&) {
    auto cell = ui::make<ProgramCell>(ui::Rect{0, 0, 40, 40});
    ui::setAccessibilityIdentifier(*cell, ProgramCell::nibName);
    auto button = ui::make<ui::Button>(cell->contentView().bounds());
    button->setAutoresizingMask(ui::Autoresizing::flexibleWidth | ui::Autoresizing::flexibleHeight);
    button->setTitleColor(ui::Color::white(), ui::ControlStates::normal);
    button->setBackgroundImage(ui::Image::named("selectionButton"), ui::ControlStates::normal);
    // The strip's item selection takes the tap.
    button->setUserInteractionEnabled(false);
    cell->contentView().addSubview(button);
    cell->programButton = button.get();
    return {{cell}};
}

}  // namespace

void registerProgramCellNib() {
    static std::once_flag once;
    std::call_once(once, [] { ui::NibRegistry::shared().registerNib(ProgramCell::nibName, buildProgramCell); });
}

std::shared_ptr<FunctionsPanelListHorizontal> FunctionsPanelListHorizontal::fromArchive() {
    stopProgram("Fatal error: init(coder:) has not been implemented");
}

FunctionsPanelList::FunctionsPanelList(const ui::Rect& frame, std::shared_ptr<ui::CollectionViewLayout> layout)
    : ui::CollectionView(frame, std::move(layout)) {
    stopProgram("Fatal error: init(frame:collectionViewLayout:) has not been implemented");
}

FunctionsPanelList::FunctionsPanelList(PickerNibKey key, const ui::Rect& frame)
    : FunctionsPanelList(key, frame, std::make_shared<FunctionsPanelListHorizontal>()) {}

// The base is initialised before the member, so it copies the pointer and the member then moves
// it. Moving in the base call instead would leave flowLayout null for setUpList to install.
FunctionsPanelList::FunctionsPanelList(PickerNibKey, const ui::Rect& frame,
                                       std::shared_ptr<FunctionsPanelListHorizontal> layout)
    : ui::CollectionView(frame, layout), flowLayout(std::move(layout)) {}

// A second call would add another recognizer: longPress_ is replaced, but the earlier one stays
// attached to the strip.
void FunctionsPanelList::setUpList() {
    setDataSource(this);
    setDelegate(this);
    setCollectionViewLayout(flowLayout);
    setBackgroundColor(ui::Color::clear());
    showsVerticalScrollIndicator = false;
    showsHorizontalScrollIndicator = false;
    decelerationRate = ui::DecelerationRate::fast;
    contentInsetAdjustmentBehavior = ui::ContentInsetAdjustmentBehavior::never;
    setTranslatesAutoresizingMaskIntoConstraints(false);

    longPress_ = std::make_shared<ui::LongPressGestureRecognizer>();
    longPress_->minimumPressDuration = 0.5;
    longPress_->delegate = static_cast<ui::GestureRecognizerDelegate*>(this);
    longPress_->delaysTouchesBegan = true;
    defineAction(longPressAction, [this](ui::Object* sender) {
        if (auto* recognizer = dynamic_cast<ui::GestureRecognizer*>(sender)) handleLongPress(*recognizer);
    });
    longPress_->addTarget(this, longPressAction);
    addGestureRecognizer(longPress_);

    // The nib has to be registered before the reload, because cellForItemAt dequeues by this name
    // and stops the program when it gets no cell.
    registerProgramCellNib();
    registerNib(ProgramCell::nibName, ProgramCell::nibName);
    reloadData();
}

int FunctionsPanelList::numberOfItemsIn(ui::CollectionView&, int) { return static_cast<int>(programs().size()); }

std::shared_ptr<ui::CollectionViewCell> FunctionsPanelList::cellForItemAt(ui::CollectionView&, ui::IndexPath indexPath) {
    auto cell = dequeueReusableCell<ProgramCell>(ProgramCell::nibName, indexPath);
    if (!cell) stopProgram("Fatal error: the nib \"ProgramCell\" does not make a program cell");
    if (auto* button = cell->programButton.get()) {
        int row = indexPath.item;
        // Both images are set outright because a reused cell still carries the look of its last
        // row. At -1 no row matches and nothing is marked. Titles count from one: row 0 reads P1.
        button->setBackgroundImage(ui::Image::named(row == filterListSelected ? "selectionButtonSelected" : "selectionButton"),
                                   ui::ControlStates::normal);
        button->setTitle("P" + std::to_string(row + 1), ui::ControlStates::normal);
        turnForLandscape(*button, isLandscape);
    }
    return cell;
}

std::optional<ui::Size> FunctionsPanelList::sizeForItemAt(ui::CollectionView&, ui::CollectionViewLayout&, ui::IndexPath) {
    return ui::Size{40, 40};
}

std::optional<double> FunctionsPanelList::minimumLineSpacingForSectionAt(ui::CollectionView&, ui::CollectionViewLayout&,
                                                                         int) {
    return 5;
}

std::optional<double> FunctionsPanelList::minimumInteritemSpacingForSectionAt(ui::CollectionView&,
                                                                              ui::CollectionViewLayout&, int) {
    return 5;
}

std::optional<ui::Size> FunctionsPanelList::referenceSizeForHeaderInSection(ui::CollectionView&,
                                                                            ui::CollectionViewLayout&, int) {
    return ui::Size{0, 0};
}

void FunctionsPanelList::didSelectItemAt(ui::CollectionView&, ui::IndexPath indexPath) {
    filterListSelected = indexPath.item;
    // The list may have changed since it was drawn: a row no longer in it
    // moves the mark and sends nothing.
    const auto list = programs();
    // The delegate gets a reference into the local copy, so changing the stored programs during
    // the call does not disturb it; a receiver that keeps the program must copy it.
    if (auto* delegate = selectDelegate.get(); delegate && indexPath.item >= 0 &&
                                              indexPath.item < static_cast<int>(list.size()))
        delegate->didSelectProgram(list[static_cast<std::size_t>(indexPath.item)]);
    reloadData();
}

void FunctionsPanelList::handleLongPress(ui::GestureRecognizer& recognizer) {
    // One report per press: a moving finger must not queue a deletion
    // prompt per step.
    if (recognizer.state() != ui::GestureState::began) return;
    // A press that hits no tile is dropped. The receiver gets the index path here, not the program
    // as with a tap.
    auto indexPath = indexPathForItemAt(recognizer.location(this));
    if (!indexPath) return;
    if (auto* delegate = selectDelegate.get()) delegate->didLongPressProgram(*indexPath);
}

}  // namespace quorin

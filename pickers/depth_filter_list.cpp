/*
 * Runs a strip of effect cells in which a tap chooses and a second tap on the same cell clears.
 * depthFilterTypeForRow turns the tapped row into the effect reported to the delegate, and
 * depthFilterRowLabel gives the cell its text. filterListSelected holds the chosen row, or -1 for
 * none, and a reload makes the cells show it. setUpList has to run first, as it connects the data
 * source and registers the cell's nib.
 */
#include "pickers/depth_filter_list.h"

#include <array>

#include "app/core/localization_tool.h"
#include "platform/foundation/console.h"
#include "platform/ui/image.h"

namespace quorin {

namespace {

// Indexed by the enum's ordinal, so the order must follow DepthFilterSelectorType. A missing entry
// would still compile and leave an empty text at the end.
constexpr std::array<std::string_view, depthFilterSelectorTypeCount> rawValues{
    "Blur",      "Color",    "Comic",          "spotlight", "Background",   "Pixellate",
    "Posterize", "ZoomBlur", "MotionBlur",     "ColorInversion", "Swirl",   "SobelEdge",
    "GaussianBlur", "BoxBlur", "PolarPixellate", "PolkaDot", "Halftone",    "BilateralBlur"};

// Rows 3 to 14; rows 0 to 2 are localised.
constexpr std::array<const char*, 12> fixedLabels{"Sketch",    "Pixellate", "Posterize", "ZoomBlur",
                                                  "MotionBlur", "Inversion", "Swirl",     "SobelEdge",
                                                  "BoxBlur",   "Polar",     "PolkaDot",  "Halftone"};
constexpr std::array<const char*, 3> localizedKeys{"blur", "color", "comic"};

}  // namespace

std::string_view rawValue(DepthFilterSelectorType type) { return rawValues[static_cast<std::size_t>(type)]; }

std::optional<DepthFilterSelectorType> depthFilterSelectorType(std::string_view raw) {
    // The match is exact and case-sensitive: "spotlight" finds its case, "Spotlight" does not.
    for (std::size_t i = 0; i < rawValues.size(); ++i)
        if (rawValues[i] == raw) return static_cast<DepthFilterSelectorType>(i);
    return std::nullopt;
}

std::optional<DepthFilterSelectorType> depthFilterTypeForRow(int row) {
    if (row < 0 || row >= DepthFilterList::rowCount) return std::nullopt;
    // Background (4) and GaussianBlur (12) have no row.
    int ordinal = row <= 3 ? row : row <= 10 ? row + 1 : row + 2;
    // Row 3 gives 3 (spotlight), row 4 gives 5 (Pixellate), row 11 gives 13 (BoxBlur) and row 14
    // gives 16 (Halftone); BilateralBlur is never reached.
    return static_cast<DepthFilterSelectorType>(ordinal);
}

std::string depthFilterRowLabel(int row, const std::function<std::string(std::string_view)>& lookup) {
    if (row >= 0 && row < 3) return lookup ? lookup(localizedKeys[static_cast<std::size_t>(row)]) : std::string();
    // Row 3 reads index 0, "Sketch", and row 14 reads index 11, "Halftone".
    if (row >= 3 && row < DepthFilterList::rowCount) return fixedLabels[static_cast<std::size_t>(row - 3)];
    return {};
}

DepthFilterList::DepthFilterList(const ui::Rect& frame, std::shared_ptr<ui::CollectionViewLayout> layout)
    : ui::CollectionView(frame, std::move(layout)) {
    stopProgram("Fatal error: init(frame:collectionViewLayout:) has not been implemented");
}

// The base class is built before the flowLayout member exists, so it gets a layout of its own,
// which setUpList replaces with flowLayout.
DepthFilterList::DepthFilterList(PickerNibKey, const ui::Rect& frame)
    : ui::CollectionView(frame, std::make_shared<HdrFlowLayoutHoeizontal>()),
      flowLayout(std::make_shared<HdrFlowLayoutHoeizontal>()),
      lookupLocalizedString(localizedText) {}

void DepthFilterList::setUpList() {
    setDataSource(this);
    setDelegate(this);
    setCollectionViewLayout(flowLayout);
    setBackgroundColor(ui::Color::clear());
    showsVerticalScrollIndicator = false;
    decelerationRate = ui::DecelerationRate::fast;
    setDataSource(this);
    contentInsetAdjustmentBehavior = ui::ContentInsetAdjustmentBehavior::never;
    setTranslatesAutoresizingMaskIntoConstraints(false);
    // cellForItemAt dequeues by this name, so it is registered before the reload.
    registerNib(DepthFilterCell::nibName, DepthFilterCell::nibName);
    reloadData();
}

void DepthFilterList::resetSelection() {
    if (numberOfItemsInSection(0) > 0) scrollToItem({0, 0}, ui::ScrollPosition::centeredHorizontally, false);
    setNeedsLayout();
    filterListSelected = -1;
    reloadData();
    // Sent even when nothing was chosen before.
    if (selectDelegate) selectDelegate->didClearDepthFilter();
}

std::shared_ptr<ui::CollectionViewCell> DepthFilterList::cellForItemAt(ui::CollectionView&, ui::IndexPath path) {
    auto cell = dequeueReusableCell<DepthFilterCell>(DepthFilterCell::nibName, path);
    if (!cell) stopProgram("Fatal error: the nib \"DepthFilterCell\" does not make a depth filter cell");
    const int r = path.item;
    // A dequeued cell may have shown another row, so text and icon are both set anew.
    if (auto* label = cell->cellLabel.get()) {
        label->setAdjustsFontSizeToFitWidth(true);
        label->setText(depthFilterRowLabel(r, lookupLocalizedString));
    }
    if (auto* image = cell->cellImage.get())
        image->setImage(ui::Image::named(r == filterListSelected ? "depthCellIconSelected" : "depthCellIcon"));
    return cell;
}

void DepthFilterList::didSelectItemAt(ui::CollectionView&, ui::IndexPath path) {
    const int r = path.item;
    auto type = depthFilterTypeForRow(r);
    if (!type) {
        foundation::debug("ignored a tap on depth row " + std::to_string(r));
        return;
    }
    if (r == filterListSelected) {
        filterListSelected = -1;
        if (selectDelegate) selectDelegate->didClearDepthFilter();
    } else {
        // The choice is stored before the delegate is called, so a delegate that reads it sees the
        // new row.
        filterListSelected = r;
        if (selectDelegate) selectDelegate->didSelectDepthFilter(*type);
    }
    reloadData();
}

}  // namespace quorin

// FilterCellMain: a tile of the filter strip's looks tab. The strip fills
// the marker, the name and the entry; the picture is the nib's.
#pragma once

#include <optional>

#include "app/core/filter_catalogue.h"
#include "platform/ui/collection_view_cell.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"

namespace quorin {

class FilterCellMain : public ui::CollectionViewCell {
public:
    // The nib's name, also the identifier the strip registers it under.
    static constexpr const char* nibName = "FilterCellMain";

    using ui::CollectionViewCell::CollectionViewCell;

    ui::Weak<ui::View> selectedView;
    ui::Weak<ui::ImageView> filterImage;
    ui::Weak<ui::Label> filterLabel;
    // The look's entry, none until the strip sets it.
    std::optional<FilterEntry> filterData;
};

// Registers the nib "FilterCellMain" (once).
void registerFilterCellMainNib();

}  // namespace quorin

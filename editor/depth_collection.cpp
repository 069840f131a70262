#include "editor/depth_collection.h"

#include "platform/ui/image.h"

namespace quorin {

namespace {

std::vector<FilterEntry> depthEntries() {
    static const char* const names[] = {"Blur",      "Color",     "Comic", "Sketch",   "Pixellate", "Posterize",
                                        "ZoomBlur",  "MotionBlur", "Inversion", "Swirl", "SobelEdge", "BoxBlur",
                                        "Polar",     "PolkaDot",  "Halftone", "background"};
    std::vector<FilterEntry> out;
    std::int64_t code = 2;
    for (const char* name : names) {
        out.emplace_back(code, name, filterEntry(code)->imageName());
        ++code;
    }
    return out;
}

}  // namespace

DepthCollection::DepthCollection(PickerNibKey key, const ui::Rect& frame)
    : TileList(key, frame, {85, 90}), depthFilterListArray(depthEntries()) {}

std::shared_ptr<ui::CollectionViewCell> DepthCollection::cellForItemAt(ui::CollectionView&, ui::IndexPath path) {
    auto cell = tile(path);
    const int r = path.item;
    if (r < 0 || r >= static_cast<int>(depthFilterListArray.size())) return cell;
    if (auto name = depthFilterListArray[r].text("name"); name && cell->filterLabel) cell->filterLabel->setText(*name);
    if (auto* image = cell->filterImage.get()) {
        image->setImage(ui::Image::named("filmsIcon"));
        image->setHidden(false);
    }
    if (auto* value = cell->selectedValue.get()) value->setHidden(true);
    cell->showSelected(r == selectedIndex);
    return cell;
}

void DepthCollection::didSelectItemAt(ui::CollectionView&, ui::IndexPath path) {
    const int r = path.item;
    if (!holdsRow(r)) return;
    if (selectDelegate) selectDelegate->didSelectDepthEntry(depthFilterListArray[r]);
    if (r == selectedIndex) {
        selectedIndex = -1;
        if (selectDelegate) selectDelegate->didDeselectDepthEntry();
    } else {
        selectedIndex = r;
    }
    reloadData();
}

}  // namespace quorin

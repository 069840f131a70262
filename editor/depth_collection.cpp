/*
 * Builds the list of depth effect names once per grid, then serves both the tiles and the taps
 * from it. The list is const, so an index path means the same entry in either.
 */
#include "editor/depth_collection.h"

namespace quorin {

namespace {

std::vector<FilterEntry> depthEntries() {
    static const char* const names[] = {"Blur",      "Color",     "Comic", "Sketch",   "Pixellate", "Posterize",
                                        "ZoomBlur",  "MotionBlur", "Inversion", "Swirl", "SobelEdge", "BoxBlur",
                                        "Polar",     "PolkaDot",  "Halftone", "background"};
    std::vector<FilterEntry> out;
    // Codes follow the order of the names, from 2 for Blur to 17 for background, so moving a name
    // changes its code. The catalogue must hold every one of these codes, since its entry supplies
    // the image name.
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
    return entryTile(path, depthFilterListArray, "filmsIcon");
}

void DepthCollection::didSelectItemAt(ui::CollectionView&, ui::IndexPath path) {
    tapEntry(
        path.item, depthFilterListArray,
        [this](const FilterEntry& entry) {
            if (selectDelegate) selectDelegate->didSelectDepthEntry(entry);
        },
        [this] {
            if (selectDelegate) selectDelegate->didDeselectDepthEntry();
        });
}

}  // namespace quorin

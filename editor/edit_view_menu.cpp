// EditView: the bottom menu. Ten items whose meaning depends on the media
// (photo, depth photo, video): save, save as new, revert, crop or the depth
// panel, a 10-point spacer, the RAW tools and the four filter lists. A tap
// hides the open panel and opens what the item names; the plates of the save
// items turn red while the edit is unsaved, revert's orange while adjusted.
// A films list opens with the film in use marked.
#include <array>
#include <optional>

#include "app/core/localization_tool.h"
#include "editor/edit_bottom_menu_cells.h"
#include "editor/edit_view.h"
#include "editor/films_collection.h"
#include "platform/ui/accessibility.h"
#include "platform/ui/animation.h"
#include "platform/ui/image.h"

namespace quorin {

namespace {

constexpr double menuAnimationSeconds = 0.5;

struct MenuItem {
    const char* label;
    bool localized;
    const char* image;
    // The cell's accessibility name, for scripts and assistive tools; in the
    // editor's scope ("edit.") so as not to meet the camera's or the HDR
    // editor's buttons of the same names.
    const char* name;
};

// The items of a photo and a video; a depth photo swaps 3 and 4.
constexpr std::array<MenuItem, 10> menuItems{{
    {"saveButton", true, "saveAssetIcon", "edit.saveButton"},
    {"saveNewButton", true, "saveNewIcon", "edit.saveNewButton"},
    {"revertButton", true, "resetIcon2", "edit.revertButton"},
    {"Crop", false, "cropIcon", "edit.cropButton"},
    {"", false, "", ""},
    {"RAW", false, "rawIcon2", "edit.rawButton"},
    {"Films", false, "filmsIcon", "edit.filmsButton"},
    {"Filters", false, "filtersIcon", "edit.filtersButton"},
    {"Dovizazas", false, "dovizazasIcon", "edit.dovizazasButton"},
    {"Effects", false, "effectsIcon", "edit.effectsButton"},
}};
constexpr MenuItem depthItem{"DEPTH", false, "depthAdjustIcon", "edit.depthButton"};

// The films list each of items 6 to 9 opens.
constexpr std::array<FilterType, 4> filmKinds{FilterType::analog, FilterType::filters, FilterType::dovizaza,
                                              FilterType::fxfilter};

void fade(ui::View* view, double alpha) {
    if (view) view->setAlpha(alpha);
}

// Marks the tile of the film the edit holds when the list shows it, so that
// a tap on it takes the film off again (a movie has no Revert to do so).
void markChosenFilm(FilmsCollection& films, const std::optional<AdjustmentModelEncode>& model) {
    if (!model || model->selectedFilterId < 0) return;
    const auto& list = films.shownList();
    for (std::size_t row = 0; row < list.size(); ++row) {
        if (list[row].integer("FilterCode") == model->selectedFilterId + 2) {
            films.selectedIndex = static_cast<int>(row);
            films.reloadData();
            return;
        }
    }
}

}  // namespace

void EditView::setUpBottomMenu() {
    registerBottomMenuCellNibs();
    bottomMenu->contentInsetAdjustmentBehavior = ui::ContentInsetAdjustmentBehavior::never;
    bottomMenu->setDataSource(this);
    bottomMenu->setDelegate(this);
    bottomMenu->registerNib(EditViewBottomMenuCell::nibName, EditViewBottomMenuCell::nibName);
    bottomMenu->registerNib(BlockCell::nibName, BlockCell::nibName);
    bottomMenu->reloadData();
}

int EditView::numberOfItemsIn(ui::CollectionView&, int) { return static_cast<int>(menuItems.size()); }

std::shared_ptr<ui::CollectionViewCell> EditView::cellForItemAt(ui::CollectionView& list, ui::IndexPath indexPath) {
    const int i = indexPath.item;
    if (i == bottomMenuSpacerItem()) return list.dequeueReusableCell(BlockCell::nibName, indexPath);
    auto cell = list.dequeueReusableCell<EditViewBottomMenuCell>(EditViewBottomMenuCell::nibName, indexPath);
    if (!cell || i < 0 || i >= static_cast<int>(menuItems.size())) return cell;
    auto* label = cell->cellLabel.get();
    auto* image = cell->cellImage.get();
    if (!label || !image) return cell;
    image->setBackgroundColor(ui::Color::clear());
    // Save, save as new and revert wait while the library answers one of them.
    const bool video = editsVideo();
    const bool dimmed = (video && !isAssetDepth && i >= 1 && i <= 3) || (!video && i <= 2 && isPhotoEditRunning());
    label->setAlpha(dimmed ? 0.5 : 1);
    image->setAlpha(dimmed ? 0.5 : 1);
    const MenuItem& item = (isAssetDepth && i == 4) ? depthItem : menuItems[static_cast<std::size_t>(i)];
    ui::setAccessibilityIdentifier(*cell, item.name);
    label->setText(item.localized ? localizedText(item.label) : item.label);
    image->setImage(ui::Image::named(item.image));
    if (i <= 1 && isUnsaved) image->setBackgroundColor(ui::Color::redColor());
    if (i == 2 && isAdjusted) image->setBackgroundColor(ui::Color::orangeColor());
    return cell;
}

std::optional<ui::Size> EditView::sizeForItemAt(ui::CollectionView&, ui::CollectionViewLayout&, ui::IndexPath path) {
    return path.item == bottomMenuSpacerItem() ? ui::Size{10, 55} : ui::Size{60, 55};
}

std::optional<double> EditView::minimumLineSpacingForSectionAt(ui::CollectionView&, ui::CollectionViewLayout&, int) {
    return 0;
}

std::optional<double> EditView::minimumInteritemSpacingForSectionAt(ui::CollectionView&, ui::CollectionViewLayout&,
                                                                   int) {
    return 0;
}

std::optional<ui::Size> EditView::referenceSizeForHeaderInSection(ui::CollectionView&, ui::CollectionViewLayout&, int) {
    return ui::Size{0, 0};
}

void EditView::didTapBottomMenuItem(int item) {
    if (item < 0 || item >= static_cast<int>(menuItems.size())) return;
    ui::Weak<EditView> weak(this);
    // Every alpha change of a tap is one 0.5 s animation; the last set wins.
    auto animateAlpha = [](ui::Weak<ui::View> view, double alpha) {
        ui::animate(menuAnimationSeconds, [view, alpha] { fade(view.get(), alpha); });
    };
    animateAlpha(adjustDepthFilters.get(), 0);
    animateAlpha(rawFilterList.get(), 0);
    if (item == bottomMenuSpacerItem()) return;
    animateAlpha(rawFilterList.get(), 0);
    animateAlpha(cropContainer.get(), 0);
    const bool depth = isAssetDepth;
    const bool video = editsVideo();
    const bool photo = !depth && !video;
    // The edit as the save reads it: an edit made while it runs stays unsaved.
    auto finish = [weak, saving = adjustmentModel](bool success) {
        if (auto* self = weak.get()) self->finishSave(success, saving);
    };
    switch (item) {
    case 0:
        if (video && !depth) {
            // The exported movie is the video's saved edit; the export marks it.
            exportFilteredVideo();
        } else {
            saveEdits(finish);
        }
        return;
    case 1:
        if (depth || photo) saveAsNewAsset(finish);
        return;
    case 2:
        if (depth || photo) revertAsset();
        return;
    case 3:
        if (photo) {
            if (!isCropViewPrepared) prepareCropView();
            animateAlpha(cropContainer.get(), 1);
        }
        return;
    case 4:
        if (depth) {
            animateAlpha(adjustDepthFilters.get(), 1);
            animateAlpha(rawFilterList.get(), 0);
        }
        return;
    case 5:
        if (auto* panel = rawFilterList.get()) {
            ui::animate(menuAnimationSeconds, [weak] {
                if (auto* self = weak.get(); self && self->rawFilterList) self->rawFilterList->showFilterList();
            });
            panel->filterList->selectedIndex = -1;
            panel->filterList->reloadData();
        }
        return;
    default:
        if (auto* panel = rawFilterList.get()) {
            panel->showFilmsList(false, filmKinds[static_cast<std::size_t>(item - 6)]);
            if (auto* films = panel->filmsList.get()) markChosenFilm(*films, adjustmentModel);
        }
        return;
    }
}

}  // namespace quorin

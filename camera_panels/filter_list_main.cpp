#include "camera_panels/filter_list_main.h"

namespace quorin {

FilterListMain::FilterListMain(const ui::Rect& frame) : ui::View(frame) {
    auto list = ui::make<FilterLists>(PickerNibKey{},
                                      ui::Rect{0, filterListTop, frame.width(), filterListHeight});
    list->setAutoresizingMask(ui::Autoresizing::flexibleWidth);
    list->setBackgroundColor(ui::Color::clear());
    list->showsHorizontalScrollIndicator = false;
    addSubview(list);
    filterList = list.get();
    list->parent = this;
    list->selectDelegate = this;
}

void FilterListMain::selectAnalogTab(const std::function<void()>& completion) {
    if (auto* list = filterList.get()) {
        list->filterTypes = FilterType::analog;
        list->resetSelection();
    }
    if (completion) completion();
}

void FilterListMain::setLandscape(bool landscape) {
    if (auto* list = filterList.get()) {
        list->isLandscape = landscape;
        list->reloadData();
    }
}

void FilterListMain::didSelectFilter(const FilterEntry&, FilterType) {}
void FilterListMain::resetFilters() {}

}  // namespace quorin

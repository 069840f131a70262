// The look strip: the live looks to choose from, opened from the film
// button. The screen reads its open-on-a-tab flag and is its delegate.
#pragma once

#include <functional>

#include "camera_panels/filter_lists.h"
#include "platform/ui/view.h"

namespace quorin {

class FilterListMainDelegate {
public:
    virtual ~FilterListMainDelegate() = default;
};

class FilterListMain : public ui::View, public FilterListDelegate {
public:
    explicit FilterListMain(const ui::Rect& frame = {});

    ui::Weak<FilterListMainDelegate> delegate;
    // Opened from a tab on the strip rather than the film button.
    bool isOpenedFromTab = false;
    // The list of looks, across the top of the strip area; the panel is
    // its parent and delegate.
    ui::Weak<FilterLists> filterList;
    static constexpr double filterListTop = 5, filterListHeight = 115;

    // Back to the film-stock list, the choice cleared; `completion` runs
    // once it shows.
    void selectAnalogTab(const std::function<void()>& completion);
    // The film titles' captions turn with the interface.
    void setLandscape(bool landscape);

    // The list's reports: the panel's answers to them (the look handed on
    // to the screen, the value rulers set up) are the live-filter panel's
    // to fill.
    void didSelectFilter(const FilterEntry& entry, FilterType kind) override;
    void resetFilters() override;
};

}  // namespace quorin

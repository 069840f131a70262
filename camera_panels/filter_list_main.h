// The look strip: the live looks to choose from, opened from the film
// button. The screen reads its open-on-a-tab flag and is its delegate.
#pragma once

#include <functional>

#include "platform/ui/view.h"

namespace quorin {

class FilterListMainDelegate {
public:
    virtual ~FilterListMainDelegate() = default;
};

class FilterListMain : public ui::View {
public:
    explicit FilterListMain(const ui::Rect& frame = {}) : ui::View(frame) {}

    ui::Weak<FilterListMainDelegate> delegate;
    // Opened from a tab on the strip rather than the film button.
    bool isOpenedFromTab = false;
    // Back to the analog film tab; `completion` runs once it shows (at once
    // while the strip has no tabs).
    void selectAnalogTab(const std::function<void()>& completion) {
        if (completion) completion();
    }
};

}  // namespace quorin

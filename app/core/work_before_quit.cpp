/*
 * Lets the screens presented over the root finish their work before a quit, and waits a limited
 * time for a condition to come true.
 */
#include "app/core/work_before_quit.h"

#include <vector>

#include "platform/dispatch/clock.h"
#include "platform/foundation/console.h"
#include "platform/ui/view_controller.h"

namespace quorin {

void finishShownWorkForQuit(ui::ViewController& screen) {
    ui::ViewController* root = &screen;
    while (root->parent()) root = root->parent();
    // Listed first: a screen's work may close it, and the ones over it.
    std::vector<ui::Weak<ui::ViewController>> shown;
    for (auto* over = root->presentedViewController(); over; over = over->presentedViewController())
        shown.emplace_back(over);
    // A screen closed by an earlier one's work yields null here, and the cast of null is null, so
    // it is skipped. The root itself is not in the list.
    for (const auto& weak : shown)
        if (auto* work = dynamic_cast<WorkBeforeQuit*>(weak.get())) work->finishWorkForQuit();
}

bool waitForWorkBeforeQuit(const std::function<bool()>& ended, double grace, const std::string& givenUp) {
    if (dispatch::runMainUntil(ended, grace)) return true;
    foundation::print(givenUp);
    return false;
}

}  // namespace quorin

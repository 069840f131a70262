#include "platform/ui/short_lived_presentations.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/ui/view_controller.h"

namespace ui {

namespace {

struct Marked {
    const ViewController* controller;
    std::weak_ptr<const void> lifetime;  // expires with the controller
};

std::vector<Marked>& marked() {
    static std::vector<Marked> list;
    return list;
}

}  // namespace

void markShortLived(ViewController& controller) {
    auto& list = marked();
    std::erase_if(list, [](const Marked& m) { return m.lifetime.expired(); });
    if (!isShortLived(controller)) list.push_back({&controller, controller.lifetime()});
}

bool isShortLived(const ViewController& controller) {
    const auto& list = marked();
    return std::any_of(list.begin(), list.end(), [&controller](const Marked& m) {
        return m.controller == &controller && !m.lifetime.expired();
    });
}

void presentToBeRead(ViewController& top, std::shared_ptr<ViewController> message, bool animated) {
    ViewController* host = &top;
    while (isShortLived(*host) && host->presentingViewController()) host = host->presentingViewController();
    host->presentWhenFree(std::move(message), animated);
}

}  // namespace ui

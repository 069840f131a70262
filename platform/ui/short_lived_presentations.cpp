/*
 * Keeps two process-wide lists of marked controllers, the short-lived ones and the messages to be
 * read, and uses the first to choose where a message is presented. An entry pairs a bare pointer
 * with a weak token, so a mark does not keep its controller alive.
 */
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

std::vector<Marked>& toBeRead() {
    static std::vector<Marked> list;
    return list;
}

void mark(std::vector<Marked>& list, ViewController& controller) {
    // Dropping expired entries on each add keeps the list from growing with dead controllers.
    std::erase_if(list, [](const Marked& m) { return m.lifetime.expired(); });
    list.push_back({&controller, controller.lifetime()});
}

bool isMarked(const std::vector<Marked>& list, const ViewController& controller) {
    return std::any_of(list.begin(), list.end(), [&controller](const Marked& m) {
        // The address alone would not do: a new controller can be allocated where a marked one
        // died.
        return m.controller == &controller && !m.lifetime.expired();
    });
}

}  // namespace

void markShortLived(ViewController& controller) {
    if (!isShortLived(controller)) mark(marked(), controller);
}

bool isShortLived(const ViewController& controller) { return isMarked(marked(), controller); }

bool isToBeRead(const ViewController& controller) { return isMarked(toBeRead(), controller); }

void markRead(const ViewController& controller) {
    std::erase_if(toBeRead(),
                  [&controller](const Marked& m) { return m.controller == &controller || m.lifetime.expired(); });
}

void presentToBeRead(ViewController& top, std::shared_ptr<ViewController> message, bool animated) {
    if (!message) return;
    if (!isToBeRead(*message)) mark(toBeRead(), *message);
    // With a short-lived alert over a screen, the host becomes that screen; an unmarked `top`
    // hosts the message itself.
    ViewController* host = &top;
    while (isShortLived(*host) && host->presentingViewController()) host = host->presentingViewController();
    host->presentWhenFree(std::move(message), animated);
}

}  // namespace ui

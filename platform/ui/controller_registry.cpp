/*
 * Keeps two maps from a name to a factory and creates controllers by searching the class map
 * before the placeholder map. Lookup ranks the two, not registration, so either kind may be
 * registered first.
 */
#include "platform/ui/controller_registry.h"

#include <stdexcept>

#include "platform/foundation/console.h"

namespace ui {

ViewControllerRegistry& ViewControllerRegistry::shared() {
    static ViewControllerRegistry registry;
    return registry;
}

void ViewControllerRegistry::registerClass(const std::string& name, ViewControllerFactory factory) {
    // Registering a name again replaces its earlier factory.
    classes_[name] = std::move(factory);
}

void ViewControllerRegistry::registerPlaceholder(const std::string& name, ViewControllerFactory factory) {
    placeholders_[name] = std::move(factory);
}

bool ViewControllerRegistry::contains(const std::string& name) const {
    return classes_.count(name) > 0 || placeholders_.count(name) > 0;
}

// Turns false once a class takes the name, although the placeholder's entry stays in its map.
bool ViewControllerRegistry::isPlaceholder(const std::string& name) const {
    return classes_.count(name) == 0 && placeholders_.count(name) > 0;
}

std::shared_ptr<ViewController> ViewControllerRegistry::make(const std::string& name) const {
    // The factory runs on each call, and the registry keeps no reference to the controller it
    // returns.
    if (auto it = classes_.find(name); it != classes_.end()) return it->second();
    if (auto it = placeholders_.find(name); it != placeholders_.end()) return it->second();
    // A screen nobody registered is a start-up that forgot it: say so rather
    // than open something the user cannot use.
    const std::string message = "No screen is registered as " + name;
    foundation::error(message);
    throw UnknownScreen(message);
}

}  // namespace ui

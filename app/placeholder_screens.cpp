#include "app/placeholder_screens.h"

#include <mutex>

#include "platform/ui/controller_registry.h"
#include "platform/ui/device.h"

namespace quorin {

MainViewPlaceholder::MainViewPlaceholder() : ui::ViewController("MainView", std::nullopt) {}

void MainViewPlaceholder::loadView() {
    auto root = ui::make<ui::View>(ui::Screen::main().bounds());
    root->setBackgroundColor(ui::Color::black());
    setView(root);
}

void registerPlaceholderScreens() {
    static std::once_flag once;
    std::call_once(once, [] {
        auto& registry = ui::ViewControllerRegistry::shared();
        registry.registerPlaceholder("MainView", [] { return std::make_shared<MainViewPlaceholder>(); });
    });
}

}  // namespace quorin

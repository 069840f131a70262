/*
 * Builds a one-button screen whose tap travels by action name to finish(), which stores the flag
 * and then asks the registry for the next screen. The registry makes this screen through a
 * factory, so registration has to come before anything looks it up.
 */
#include "app/placeholder_screens.h"

#include <mutex>

#include "app/app_delegate.h"
#include "app/core/localization_tool.h"
#include "platform/foundation/user_defaults.h"
#include "platform/ui/button.h"
#include "platform/ui/controller_registry.h"
#include "platform/ui/device.h"
#include "platform/ui/navigation_controller.h"

namespace quorin {

IntroductionViewPlaceholder::IntroductionViewPlaceholder() : ui::ViewController("IntroductionView", std::nullopt) {
    // The string must match the one given to addTarget in loadView, since the name alone ties the
    // button to finish().
    defineAction("finishButtonWithSender:", [this](ui::Object*) { finish(); });
}

void IntroductionViewPlaceholder::loadView() {
    ui::Rect screen = ui::Screen::main().bounds();
    auto root = ui::make<ui::View>(screen);
    root->setBackgroundColor(ui::Color::black());
    // On a 390 x 844 screen this spans x 20 to 370 and y 744 to 794, leaving 50 below.
    auto button = ui::make<ui::Button>(ui::Rect{20, screen.maxY() - 100, screen.width() - 40, 50}, ui::ButtonType::system);
    button->setTitle(LocalizationTool::shared().lookupLocalizedString("finishButton"), ui::ControlStates::normal);
    button->setAutoresizingMask(ui::Autoresizing::flexibleWidth | ui::Autoresizing::flexibleTopMargin);
    button->addTarget(this, "finishButtonWithSender:", ui::ControlEvent::touchUpInside);
    root->addSubview(button);
    setView(root);
}

void IntroductionViewPlaceholder::finish() {
    foundation::UserDefaults::standard().setBool(isFirstTimeKey, true);
    // Without a navigation controller nothing is pushed, yet the flag stays set.
    if (auto* nav = navigationController()) nav->pushViewController(ui::ViewControllerRegistry::shared().make("MainView"), true);
}

void registerPlaceholderScreens() {
    static std::once_flag once;
    std::call_once(once, [] {
        auto& registry = ui::ViewControllerRegistry::shared();
        registry.registerPlaceholder("IntroductionView", [] { return std::make_shared<IntroductionViewPlaceholder>(); });
    });
}

}  // namespace quorin

/*
 * Builds a black screen with its name and a close button, and closes itself by whichever route it
 * was shown. The button reaches `close` through a named action set up in the constructor, so the
 * name there and the one given to the button must match.
 */
#include "platform/ui/stand_in_screen.h"

#include "platform/ui/button.h"
#include "platform/ui/device.h"
#include "platform/ui/label.h"
#include "platform/ui/navigation_controller.h"

namespace ui {

StandInScreen::StandInScreen(std::string name) : ViewController(std::move(name), std::nullopt) {
    defineAction("closeStandIn:", [this](Object*) { close(); });
}

void StandInScreen::loadView() {
    Rect screen = Screen::main().bounds();
    auto root = make<View>(screen);
    root->setBackgroundColor(Color::black());
    auto name = make<Label>(Rect{20, screen.height() / 2 - 20, screen.width() - 40, 40});
    name->setText(className());
    name->setTextColor(Color::white());
    name->setTextAlignment(TextAlignment::center);
    // The flexible top and bottom margins keep the label vertically centred when the root view is
    // resized.
    name->setAutoresizingMask(Autoresizing::flexibleWidth | Autoresizing::flexibleTopMargin |
                              Autoresizing::flexibleBottomMargin);
    auto button = make<Button>(Rect{screen.width() - 84, 48, 64, 44}, ButtonType::system);
    button->setTitle("Close", ControlStates::normal);
    button->setAutoresizingMask(Autoresizing::flexibleLeftMargin);
    button->addTarget(this, "closeStandIn:", ControlEvent::touchUpInside);
    root->addSubview(name);
    root->addSubview(button);
    setView(root);
}

void StandInScreen::close() {
    if (presentingViewController()) {
        dismiss(true);
        return;
    }
    // A screen alone on its navigation stack stays, as nothing lies under it to return to.
    if (auto* nav = navigationController(); nav && nav->viewControllers().size() > 1) nav->popViewController(true);
}

}  // namespace ui

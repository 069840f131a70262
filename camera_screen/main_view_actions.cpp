// The camera screen's button actions. Each selector the nib wires is
// defined here; the actions' behaviour joins them with the actions' work.
#include "camera_screen/main_view.h"

#include <algorithm>

#include "platform/ui/controller_registry.h"
#include "platform/ui/navigation_controller.h"

namespace quorin {

void MainView::defineActions() {
    using Handler = void (MainView::*)(ui::Object*);
    static const std::pair<const char*, Handler> actions[] = {
        {"shutterButtonAction:", &MainView::shutterButtonAction},
        {"multiPurposeButtonAction:", &MainView::multiPurposeButtonAction},
        {"flashButtonAction:", &MainView::flashButtonAction},
        {"torchButtonAction:", &MainView::torchButtonAction},
        {"fronCamerButtonAction:", &MainView::fronCamerButtonAction},
        {"galleryButtonAction:", &MainView::galleryButtonAction},
        {"ndRulerButtonAction:", &MainView::ndRulerButtonAction},
        {"modeSelectButtonsActions:", &MainView::modeSelectButtonsActions},
        {"modesCloseButtonAction:", &MainView::modesCloseButtonAction},
        {"modeSlectionButtonAction:", &MainView::modeSlectionButtonAction},
        {"focusActionWithSender:", &MainView::focusActionWithSender},
    };
    for (const auto& [selector, handler] : actions) {
        defineAction(selector, [this, handler = handler](ui::Object* sender) { (this->*handler)(sender); });
    }
    // The shutter's touch-down and cancel do nothing.
    defineAction("shutterTouchDown:", [](ui::Object*) {});
    defineAction("shutterButtonTouchCanceled:", [](ui::Object*) {});
    defineAction("thermalStateChangedWithNotification:", [this](ui::Object*) { thermalStateChanged(); });
    defineMessageActions();
    defineMenuActions();
    defineAction("saveProgram:", [this](ui::Object* sender) { saveProgramAction(sender); });
    defineAction("cancelProgram:", [this](ui::Object* sender) { cancelProgramAction(sender); });
}

// Hooks of the camera screen's actions.
void MainView::shutterButtonAction(ui::Object*) {}
void MainView::multiPurposeButtonAction(ui::Object*) {}
void MainView::flashButtonAction(ui::Object*) {}
void MainView::torchButtonAction(ui::Object*) {}
void MainView::fronCamerButtonAction(ui::Object*) {}
// The library: this screen stays the root, the album list lies one step
// back and the grid shows first.
void MainView::galleryButtonAction(ui::Object*) {
    ui::Weak<MainView> self(this);
    dispatch::Queue::main().async([self] {
        auto* screen = self.get();
        auto* nav = screen ? screen->navigationController() : nullptr;
        if (!nav) return;
        const auto& stack = nav->viewControllers();
        auto me = std::find_if(stack.begin(), stack.end(), [screen](const auto& c) { return c.get() == screen; });
        if (me == stack.end()) return;
        auto& registry = ui::ViewControllerRegistry::shared();
        nav->setViewControllers({*me, registry.make("VelmoraAlbums"), registry.make("VelmoraLite")}, true);
    });
}

void MainView::ndRulerButtonAction(ui::Object*) {}

// The modes menu's actions are with the mode switch (main_view_modes.cpp).

}  // namespace quorin

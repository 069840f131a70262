/*
 * Gives the photo library a confirmer that asks the user before items are deleted. The library
 * passes the item count and a callback; the confirmer shows an alert over the top screen, and the
 * button pressed answers through that callback, or it is refused at once when there is no screen.
 */
#include "library/deletion_prompt.h"

#include <memory>

#include "app/core/localization_tool.h"
#include "platform/photos/photo_library.h"
#include "platform/ui/alert_controller.h"
#include "platform/ui/application.h"
#include "platform/ui/window.h"

namespace quorin {

std::string deletionCountText(std::size_t count) {
    std::string text = LocalizationTool::shared().lookupLocalizedString("deleteFromLibraryMessage");
    // Only the first "%d" is replaced; a translation without one is shown unchanged.
    if (auto at = text.find("%d"); at != std::string::npos) text.replace(at, 2, std::to_string(count));
    return text;
}

void installDeletionPrompt() {
    photos::PhotoLibrary::setDeletionConfirmer([](std::size_t count, std::function<void(bool)> answer) {
        auto* window = ui::Application::shared().keyWindow();
        auto* top = window ? window->topViewController() : nullptr;
        // Nobody to ask: nothing is deleted.
        if (!top) return answer(false);
        auto& texts = LocalizationTool::shared();
        auto alert = ui::AlertController::make(texts.lookupLocalizedString("deleteFromLibraryTitle"),
                                               deletionCountText(count), ui::AlertStyle::alert);
        // The callback is copied into both handlers, because the alert is answered after this
        // function has returned.
        alert->addAction(ui::AlertAction::make(texts.lookupLocalizedString("cancelButton"), ui::AlertActionStyle::cancel,
                                               [answer](ui::AlertAction&) { answer(false); }));
        alert->addAction(ui::AlertAction::make(texts.lookupLocalizedString("deleteButton"), ui::AlertActionStyle::destructive,
                                               [answer](ui::AlertAction&) { answer(true); }));
        top->present(alert, true);
    });
}

}  // namespace quorin

#include "library/library_notices.h"

#include "app/core/kept_captures.h"
#include "app/core/localization_tool.h"
#include "platform/foundation/console.h"
#include "platform/photos/photo_library.h"
#include "platform/ui/alert_controller.h"

namespace quorin {

namespace {

std::string text(std::string_view key) { return LocalizationTool::shared().lookupLocalizedString(key); }

}  // namespace

std::optional<std::string> libraryUnavailableText(const photos::PhotoLibrary& library) {
    if (!library.openError()) return std::nullopt;
    return text("libraryUnavailableMessage");
}

void presentLibraryNotices(ui::ViewController& host, const std::shared_ptr<photos::PhotoLibrary>& library) {
    if (!library || library->openError()) return;
    joinKeptCaptures(library);
    auto items = library->repairToReport();
    if (!items) return;
    std::string message = text("libraryRepairedMessage");
    if (auto at = message.find("%@"); at != std::string::npos) message.replace(at, 2, std::to_string(*items));
    foundation::print("Photo library: told the user of the repair");
    auto alert = ui::AlertController::make(text("libraryRepairedTitle"), message, ui::AlertStyle::alert);
    alert->addAction(ui::AlertAction::make(text("alertOKButton"), ui::AlertActionStyle::defaultStyle));
    host.present(alert, true);
}

}  // namespace quorin

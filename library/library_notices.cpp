#include "library/library_notices.h"

#include <vector>

#include "app/core/kept_captures.h"
#include "app/core/localization_tool.h"
#include "app/core/refused_result_keeper.h"
#include "app/core/view_helpers.h"
#include "platform/foundation/console.h"
#include "platform/photos/photo_library.h"
#include "platform/ui/alert_controller.h"
#include "platform/ui/view_controller.h"

namespace quorin {

namespace {

std::string text(std::string_view key) { return LocalizationTool::shared().lookupLocalizedString(key); }

// The key's text for `count` items: for one, its own form (the key with
// "One" after it), as most languages say one item differently; else the
// text with the count in place of its "%@".
std::string counted(std::string_view key, std::int64_t count) {
    std::string message = text(count == 1 ? std::string(key) + "One" : std::string(key));
    if (auto at = message.find("%@"); at != std::string::npos) message.replace(at, 2, std::to_string(count));
    return message;
}

struct Notice {
    std::string title;
    std::vector<std::string> sentences;
};

// What a repair did and what it could not keep.
Notice repairNotice(const photos::RepairReport& report) {
    if (!report.rebuilt) return {text("libraryTakenBackTitle"), {counted("libraryTakenBackMessage", report.takenBack)}};
    Notice notice{text("libraryRepairedTitle"), {counted("libraryRepairedMessage", report.items)}};
    if (report.takenBack > 0) notice.sentences.push_back(counted("libraryRepairItemsAloneMessage", report.takenBack));
    if (report.albumsLost) notice.sentences.push_back(text("libraryRepairAlbumsLostMessage"));
    return notice;
}

// Why kept captures did not join: no access, or the names the library refused.
std::string keptJoinFailure(const KeptCapturesJoin& join) {
    if (join.accessRefused) return text("recoverySaveNoAccess");
    std::string names;
    for (const auto& file : join.refused) names += (names.empty() ? "" : ", ") + file.filename().string();
    std::string message = text("recoverySaveRefused");
    if (auto at = message.find("%@"); at != std::string::npos) message.replace(at, 2, names);
    return message;
}

}  // namespace

std::optional<std::string> libraryUnavailableText(const photos::PhotoLibrary& library) {
    if (!library.openError()) return std::nullopt;
    return text("libraryUnavailableMessage");
}

void presentLibraryNotices(ui::ViewController& host, const std::shared_ptr<photos::PhotoLibrary>& library) {
    if (!library || library->openError()) return;
    // What could not join is told once a grid; it stays in Recovery.
    ui::Weak<ui::ViewController> grid(&host);
    joinKeptCaptures(library, [grid](const KeptCapturesJoin& join) {
        auto* shown = grid.get();
        if (!shown || (!join.accessRefused && join.refused.empty())) return;
        static auto* told = new ui::Weak<ui::ViewController>();  // main thread; lives for the process
        if (told->get() == shown) return;
        *told = grid;
        tellOverWhatShows(keptResultMessage(keptJoinFailure(join), true));
    });
    std::optional<Notice> notice;
    if (auto report = library->repairToReport()) {
        notice = repairNotice(*report);
        foundation::print("Photo library: told the user of the repair");
    }
    // Items whose files are missing (storage not mounted): kept, and said so.
    if (auto unreachable = library->unreachableItemsToReport()) {
        if (!notice) notice = Notice{text("libraryUnreachableTitle"), {}};
        notice->sentences.push_back(counted("libraryUnreachableMessage", *unreachable));
        foundation::print("Photo library: told the user of " + std::to_string(*unreachable) + " items out of reach");
    }
    // What a killed capture left: told as the library tells what it took back.
    if (auto cutShort = cutShortCapturesToTell()) {
        if (!notice) notice = Notice{text("capturesCutShortTitle"), {}};
        if (cutShort->rawsAlone > 0) notice->sentences.push_back(counted("capturesCutShortRawAloneMessage", cutShort->rawsAlone));
        if (cutShort->recordings > 0)
            notice->sentences.push_back(counted("capturesCutShortRecordingsMessage", cutShort->recordings));
        foundation::print("Photo library: told the user of the captures a kill cut short");
    }
    if (!notice) return;
    std::string message;
    for (const auto& sentence : notice->sentences) message += (message.empty() ? "" : "\n\n") + sentence;
    auto alert = ui::AlertController::make(notice->title, message, ui::AlertStyle::alert);
    alert->addAction(ui::AlertAction::make(text("alertOKButton"), ui::AlertActionStyle::defaultStyle));
    host.present(alert, true);
}

}  // namespace quorin

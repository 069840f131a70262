#include "editor/unfinished_exports.h"

#include <algorithm>
#include <system_error>

#include "app/core/localization_tool.h"
#include "editor/edit_view.h"
#include "platform/dispatch/queue.h"
#include "platform/foundation/console.h"
#include "platform/foundation/data.h"
#include "platform/foundation/data_folder.h"
#include "platform/foundation/json.h"
#include "platform/foundation/uuid.h"
#include "platform/photos/photo_library.h"
#include "platform/ui/alert_controller.h"
#include "platform/ui/controller_registry.h"

namespace quorin {

namespace fs = std::filesystem;

namespace {

constexpr const char* recordExtension = ".export";
// A record is a few hundred bytes: anything far larger is not one.
constexpr std::uintmax_t largestRecord = 64 * 1024;

std::optional<UnfinishedExport> readRecord(const fs::path& file) {
    std::error_code error;
    const auto size = fs::file_size(file, error);
    if (error || size > largestRecord) return std::nullopt;
    auto bytes = foundation::readFile(file);
    if (!bytes) return std::nullopt;
    auto json = foundation::parseJson(std::string(bytes->begin(), bytes->end()));
    if (!json || !json->isObject()) return std::nullopt;
    const auto* asset = json->find("asset");
    const auto* edit = json->find("edit");
    if (!asset || !asset->isString() || asset->asString().empty() || !edit || !edit->isString()) return std::nullopt;
    auto model = decodeAdjustmentModel(edit->asString());
    if (!model) return std::nullopt;
    return UnfinishedExport{file, asset->asString(), *model};
}

// The editor on the kept video, exporting its edit once the video is in.
void exportAgain(ui::ViewController& host, const UnfinishedExport& kept) {
    auto library = photos::PhotoLibrary::shared();
    const auto access = library->authorizationStatus();
    const bool readable =
        access == photos::AuthorizationStatus::authorized || access == photos::AuthorizationStatus::limited;
    auto asset = readable ? library->fetchAssets(std::vector<std::string>{kept.assetIdentifier}).firstObject() : nullptr;
    if (!asset && access != photos::AuthorizationStatus::authorized) {
        // Without full access the video may only be hidden: the record
        // waits for a launch that can read it, and the user is told why
        // nothing opens.
        foundation::warning("The unfinished export's video cannot be read; it is offered again later");
        auto alert = ui::AlertController::make(localizedText("galleryAccess"), localizedText("cameraRollRequest"),
                                               ui::AlertStyle::alert);
        alert->addAction(ui::AlertAction::make(localizedText("closeButton"), ui::AlertActionStyle::cancel));
        host.presentWhenFree(alert, true);
        return;
    }
    if (!asset || asset->mediaType != photos::MediaType::video) {
        // Its video was deleted since: there is nothing left to export.
        foundation::warning("The unfinished export's video is no longer in the library; its record goes");
        dropUnfinishedExport(kept);
        return;
    }
    auto screen = std::dynamic_pointer_cast<EditView>(ui::ViewControllerRegistry::shared().make("EditView"));
    if (!screen) return;
    screen->setEditedAsset(asset);
    // The record goes once the movie is in the library or kept; a failure
    // or a quit on the way leaves it for the next launch.
    screen->exportWhenLoaded(kept);
    screen->modalPresentationStyle = ui::ModalPresentationStyle::fullScreen;
    host.present(screen, true);
}

}  // namespace

fs::path unfinishedExportsFolder() { return foundation::documentsFolder() / "Unfinished Exports"; }

bool keepUnfinishedExport(const std::string& assetIdentifier, const AdjustmentModelEncode& edit) {
    auto text = encodeAdjustmentModel(edit);
    if (!text) {
        foundation::error("The unfinished export's edit cannot be written: " + text.error().description());
        return false;
    }
    foundation::Json record = foundation::Json::object();
    record.set("asset", assetIdentifier);
    record.set("edit", *text);
    const auto json = record.dump();
    std::error_code error;
    fs::create_directories(unfinishedExportsFolder(), error);
    const auto file = unfinishedExportsFolder() / (foundation::makeUUIDString() + recordExtension);
    if (!json || !foundation::writeFileAtomically(file, foundation::dataFromString(*json))) {
        foundation::error("The unfinished export could not be kept at " + file.string());
        return false;
    }
    return true;
}

std::vector<UnfinishedExport> unfinishedExports() {
    std::vector<std::pair<fs::file_time_type, UnfinishedExport>> found;
    std::error_code error;
    for (fs::directory_iterator it(unfinishedExportsFolder(), error), end; !error && it != end; it.increment(error)) {
        if (it->path().extension() != recordExtension || !it->is_regular_file(error)) continue;
        auto record = readRecord(it->path());
        if (!record) {
            foundation::warning("Not an unfinished export: " + it->path().filename().string());
            continue;
        }
        found.emplace_back(it->last_write_time(error), std::move(*record));
    }
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
        return a.first != b.first ? a.first < b.first : a.second.file < b.second.file;
    });
    std::vector<UnfinishedExport> records;
    for (auto& [time, record] : found) records.push_back(std::move(record));
    return records;
}

void dropUnfinishedExport(const UnfinishedExport& kept) {
    std::error_code error;
    fs::remove(kept.file, error);
}

void offerUnfinishedExports(ui::ViewController& host) {
    auto records = unfinishedExports();
    if (records.empty()) return;
    const auto kept = records.front();
    auto alert = ui::AlertController::make(localizedText("unfinishedExportTitle"), localizedText("unfinishedExportMessage"),
                                           ui::AlertStyle::alert);
    ui::Weak<ui::ViewController> weak(&host);
    alert->addAction(ui::AlertAction::make(localizedText("exportNowButton"), ui::AlertActionStyle::defaultStyle,
                                           [weak, kept](ui::AlertAction&) {
                                               // Once the alert has gone, the editor takes the screen.
                                               dispatch::Queue::main().async([weak, kept] {
                                                   if (auto* shown = weak.get()) exportAgain(*shown, kept);
                                               });
                                           }));
    alert->addAction(ui::AlertAction::make(localizedText("laterButton"), ui::AlertActionStyle::cancel));
    foundation::print("Offered an export the last quit cut short");
    host.presentWhenFree(alert, true);
}

}  // namespace quorin

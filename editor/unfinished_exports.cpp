/*
 * Keeps a record on disk for a video export, so that one cut short can be run again.
 * keepUnfinishedExport writes the video's identifier and the encoded edit; later unfinishedExports
 * reads them back, unfinishedExportOffers wraps each in an offer, and accepting one opens the
 * editor through exportAgain. The record file is the only state that links the two runs, and an
 * export counts as unfinished for as long as it exists.
 */
#include "editor/unfinished_exports.h"

#include <algorithm>
#include <system_error>

#include "app/core/localization_tool.h"
#include "app/core/unfinished_work.h"
#include "app/core/unfinished_work_offers.h"
#include "editor/edit_view.h"
#include "platform/foundation/console.h"
#include "platform/foundation/data_folder.h"
#include "platform/foundation/json.h"
#include "platform/photos/photo_library.h"
#include "platform/ui/alert_controller.h"
#include "platform/ui/controller_registry.h"

namespace quorin {

namespace fs = std::filesystem;

namespace {

// Writing, listing and the records' kind all go by this extension; changing it would leave records
// already on disk unlisted.
constexpr const char* recordExtension = ".export";

std::optional<UnfinishedExport> readRecord(const UnfinishedWorkRecord& record) {
    const auto* asset = record.fields.find("asset");
    const auto* edit = record.fields.find("edit");
    // Both fields must be strings and the identifier must not be empty; the edit's text is then
    // judged by the decoder, and a failure there rejects the whole record.
    if (!asset || !asset->isString() || asset->asString().empty() || !edit || !edit->isString()) return std::nullopt;
    auto model = decodeAdjustmentModel(edit->asString());
    if (!model) return std::nullopt;
    return UnfinishedExport{record.file, asset->asString(), *model};
}

// The editor on the kept video, exporting its edit once the video is in.
void exportAgain(ui::ViewController& host, const UnfinishedExport& kept) {
    auto asset = recordedVideo(host, kept.assetIdentifier, kept.file, "export");
    if (!asset) return;
    // The registry makes controllers by name, hence the checked cast. If no EditView comes back,
    // nothing is presented and the record is not touched here.
    auto screen = std::dynamic_pointer_cast<EditView>(ui::ViewControllerRegistry::shared().make("EditView"));
    if (!screen) return;
    // The video and the pending export are both handed over before the screen is presented, so it
    // comes up already knowing what to load and export.
    screen->setEditedAsset(asset);
    // The record goes once the movie is in the library or kept; a failure
    // or a quit on the way leaves it for the next launch.
    screen->exportWhenLoaded(kept);
    screen->modalPresentationStyle = ui::ModalPresentationStyle::fullScreen;
    host.present(screen, true);
}

}  // namespace

fs::path unfinishedExportsFolder() { return unfinishedWorkFolder(); }

std::optional<UnfinishedExport> keepUnfinishedExport(const std::string& assetIdentifier, const AdjustmentModelEncode& edit) {
    auto text = encodeAdjustmentModel(edit);
    if (!text) {
        foundation::error("The unfinished export's edit cannot be written: " + text.error().description());
        return std::nullopt;
    }
    foundation::Json record = foundation::Json::object();
    record.set("asset", assetIdentifier);
    // The encoded edit is stored as a string inside the record, not as a nested object; readRecord
    // refuses any other type.
    record.set("edit", *text);
    // A movie the export leaves half-written is of no use: the record exports it again.
    record.set("outputs", foundation::Json::array()).push(EditView::exportURL().filename().string());
    auto file = writeUnfinishedWork(record, recordExtension);
    if (!file) return std::nullopt;
    return UnfinishedExport{*file, assetIdentifier, edit};
}

std::vector<UnfinishedExport> unfinishedExports() {
    std::vector<UnfinishedExport> records;
    for (const auto& found : unfinishedWork(recordExtension)) {
        if (auto record = readRecord(found))
            records.push_back(std::move(*record));
        else
            foundation::warning("Not an unfinished export: " + found.file.filename().string());
    }
    return records;
}

UnfinishedWorkKind unfinishedExportKind() {
    // The test has only the fields, so the record gets an empty file path. That is harmless
    // because readRecord copies the path without checking it, and sharing readRecord keeps this
    // test in step with unfinishedExports.
    return {recordExtension, [](const foundation::Json& fields) { return readRecord({{}, fields}).has_value(); }};
}

void dropUnfinishedExport(const UnfinishedExport& kept) { dropUnfinishedWork(kept.file); }

std::vector<UnfinishedWorkOffer> unfinishedExportOffers() {
    std::vector<UnfinishedWorkOffer> offers;
    // Each offer captures its own copy of the record, since the vector walked here is gone by the
    // time the user answers.
    for (auto& kept : unfinishedExports())
        offers.push_back({localizedText("unfinishedExportTitle"), localizedText("unfinishedExportMessage"),
                          localizedText("exportNowButton"),
                          [kept](ui::ViewController& host) { exportAgain(host, kept); }});
    return offers;
}

void offerUnfinishedExports(ui::ViewController& host) { offerInTurn(host, unfinishedExportOffers()); }

}  // namespace quorin

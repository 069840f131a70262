/*
 * Keeps a small record for each slow-motion save and turns the records left over into offers. A
 * record starts with the movie's identifier alone and is rewritten as the save learns more. On
 * reading, one check decides what counts as a valid record, both for the list of saves and for the
 * kind. Accepting an offer presents a pager that is handed the old record's file.
 */
#include "library/unfinished_slow_motion.h"

#include "app/core/localization_tool.h"
#include "app/core/unfinished_work.h"
#include "library/velmora_lite_detail.h"
#include "platform/foundation/console.h"
#include "platform/photos/photo_library.h"

namespace quorin {

namespace fs = std::filesystem;

namespace {

constexpr const char* recordExtension = ".slowmo";

// An unknown rate is left out rather than written as zero, which readRecord() would reject.
// Outputs are stored as bare file names, without their folder.
foundation::Json recordOf(const std::string& assetIdentifier, std::optional<double> rate,
                          const std::vector<fs::path>& outputs) {
    foundation::Json record = foundation::Json::object();
    record.set("asset", assetIdentifier);
    if (rate) record.set("rate", *rate);
    auto& names = record.set("outputs", foundation::Json::array());
    for (const auto& output : outputs) names.push(output.filename().string());
    return record;
}

std::optional<UnfinishedSlowMotionSave> readRecord(const UnfinishedWorkRecord& record) {
    const auto* asset = record.fields.find("asset");
    if (!asset || !asset->isString() || asset->asString().empty()) return std::nullopt;
    UnfinishedSlowMotionSave save{record.file, asset->asString(), std::nullopt};
    if (const auto* rate = record.fields.find("rate")) {
        // A missing rate is fine, but one that is present must be a number above zero; written
        // this way round, the test turns NaN away too.
        if (!rate->isNumber() || !(rate->asDouble() > 0)) return std::nullopt;
        save.rate = rate->asDouble();
    }
    return save;
}

// The pager on the movie alone, saving its slowed copy once it shows.
void saveAgain(ui::ViewController& host, const UnfinishedSlowMotionSave& kept) {
    auto movie = recordedVideo(host, kept.assetIdentifier, kept.file, "slowed copy");
    // The result only decides whether to go on; the pager gets the movie through its own fetch by
    // identifier.
    if (!movie) return;
    auto pager = std::make_shared<VelmoraLiteDetail>();
    pager->fetchResult = photos::PhotoLibrary::shared()->fetchAssets(std::vector<std::string>{kept.assetIdentifier});
    pager->indexp = ui::IndexPath{0, 0};
    // Asked for before the pager is presented, so the request is in place when it shows.
    pager->saveSlowMotionWhenShown(kept.file);
    pager->modalPresentationStyle = ui::ModalPresentationStyle::fullScreen;
    host.present(pager, true);
}

}  // namespace

std::optional<fs::path> recordSlowMotionSave(const std::string& assetIdentifier) {
    return writeUnfinishedWork(recordOf(assetIdentifier, std::nullopt, {}), recordExtension);
}

// The record is built afresh, so a rate or output the caller leaves out is not carried over from
// the earlier one.
void updateSlowMotionRecord(const fs::path& file, const std::string& assetIdentifier, std::optional<double> rate,
                            const std::vector<fs::path>& outputs) {
    rewriteUnfinishedWork(file, recordOf(assetIdentifier, rate, outputs));
}

std::vector<UnfinishedSlowMotionSave> unfinishedSlowMotionSaves() {
    std::vector<UnfinishedSlowMotionSave> saves;
    for (const auto& found : unfinishedWork(recordExtension)) {
        if (auto save = readRecord(found))
            saves.push_back(std::move(*save));
        else
            foundation::warning("Not an unfinished slow-motion save: " + found.file.filename().string());
    }
    return saves;
}

UnfinishedWorkKind unfinishedSlowMotionKind() {
    // Only the fields are judged, so the record's path can stay empty here.
    return {recordExtension, [](const foundation::Json& fields) { return readRecord({{}, fields}).has_value(); }};
}

std::vector<UnfinishedWorkOffer> unfinishedSlowMotionOffers() {
    std::vector<UnfinishedWorkOffer> offers;
    // Each offer holds its own copy of the save, as the list is gone by the time a button is
    // pressed.
    for (auto& kept : unfinishedSlowMotionSaves())
        offers.push_back({localizedText("unfinishedSlowMotionTitle"), localizedText("unfinishedSlowMotionMessage"),
                          localizedText("saveButton"), [kept](ui::ViewController& host) { saveAgain(host, kept); }});
    return offers;
}

}  // namespace quorin

// The records of unfinished work are read back from Documents, where
// anything may stand. While the program runs a record that cannot be read
// is passed over; the launch, before any work of its own is written down,
// removes it, and removes the part-written files that are one record's own.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/core/unfinished_work.h"
#include "platform/foundation/console.h"
#include "platform/foundation/data_folder.h"
#include "tests/support/temp_folder.h"
#include "tests/support/unreadable_notes.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* extension = ".work";

// A kind whose records name their asset.
quorin::UnfinishedWorkKind assetWork() {
    return {extension, [](const foundation::Json& fields) {
                const auto* asset = fields.find("asset");
                return asset && asset->isString();
            }};
}

foundation::Json recordNaming(const std::vector<std::string>& outputs, bool withAsset = true) {
    auto record = foundation::Json::object();
    if (withAsset) record.set("asset", "asset-1");
    auto& names = record.set("outputs", foundation::Json::array());
    for (const auto& output : outputs) names.push(output);
    return record;
}

TEST(TidyingUnfinishedWork, ARecordItsKindCannotReadGoesAtLaunchNotWhileTheProgramRuns) {
    testsupport::FreshDataFolder data;
    const auto whole = recordNaming({});
    const auto kept = quorin::writeUnfinishedWork(whole, extension);
    ASSERT_TRUE(kept);
    const auto folder = quorin::unfinishedWorkFolder();
    std::vector<fs::path> unreadable;
    for (const auto& note : testsupport::unreadableNotes(*whole.dump(), recordNaming({}, false).dump().value())) {
        unreadable.push_back(folder / (std::string(note.what) + extension));
        std::ofstream(unreadable.back()) << note.text;
    }
    // Neither is this kind's to judge: another kind's record, a file of no kind.
    const auto otherKind = folder / "not JSON.other";
    std::ofstream(otherKind) << "{";
    const auto noKind = folder / "notes.txt";
    std::ofstream(noKind) << "not a record";

    // Read while the program runs: passed over, and left.
    EXPECT_EQ(quorin::unfinishedWork(extension).size(), 2u) << "the whole record and the one missing a field";
    for (const auto& file : unreadable) EXPECT_TRUE(fs::exists(file)) << file.filename();

    foundation::ConsoleCapture console;
    quorin::tidyUnfinishedWork({assetWork()});
    for (const auto& file : unreadable) {
        EXPECT_FALSE(fs::exists(file)) << file.filename();
        EXPECT_TRUE(console.contains("Removed the unreadable record of unfinished work " + file.filename().string()))
            << file.filename();
    }
    EXPECT_TRUE(fs::exists(*kept));
    EXPECT_TRUE(fs::exists(otherKind));
    EXPECT_TRUE(fs::exists(noKind));
    const auto left = quorin::unfinishedWork(extension);
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].file, *kept);
}

// Two exports of the video editor name its one export file ("Filterd.mov"):
// the one running when the last run ended wrote it in part, and both are
// done again; it goes, as a slowed copy's own files do.
TEST(TidyingUnfinishedWork, RemovesThePartWrittenFilesReadableRecordsName) {
    testsupport::FreshDataFolder data;
    const auto documents = foundation::documentsFolder(), temporary = foundation::temporaryFolder();
    fs::create_directories(documents);
    fs::create_directories(temporary);
    auto touch = [](const fs::path& file) { std::ofstream(file) << "written in part"; };
    const auto first = quorin::writeUnfinishedWork(recordNaming({"Filterd.mov"}), extension);
    const auto second = quorin::writeUnfinishedWork(recordNaming({"Filterd.mov"}), extension);
    const auto slowed = quorin::writeUnfinishedWork(recordNaming({"mergeVideo_1.mov", "VID_1.mp4"}), extension);
    // No output of ours: a name that leaves the folders, and one an unreadable record gives.
    const auto leaving = quorin::writeUnfinishedWork(recordNaming({"../outside.mov"}), extension);
    const auto unreadable = quorin::writeUnfinishedWork(recordNaming({"VID_2.mp4"}, false), extension);
    ASSERT_TRUE(first && second && slowed && leaving && unreadable);
    for (const auto& file : {documents / "Filterd.mov", temporary / "mergeVideo_1.mov", temporary / "VID_1.mp4",
                             documents / ".." / "outside.mov", temporary / "VID_2.mp4"})
        touch(file);

    quorin::tidyUnfinishedWork({assetWork()});
    EXPECT_FALSE(fs::exists(documents / "Filterd.mov"));
    EXPECT_FALSE(fs::exists(temporary / "mergeVideo_1.mov"));
    EXPECT_FALSE(fs::exists(temporary / "VID_1.mp4"));
    EXPECT_TRUE(fs::exists(documents / ".." / "outside.mov"));
    EXPECT_FALSE(fs::exists(*unreadable));
    EXPECT_TRUE(fs::exists(temporary / "VID_2.mp4")) << "a record that cannot be read names nothing";
    EXPECT_EQ(quorin::unfinishedWork(extension).size(), 4u) << "the records stay: their work is offered again";
}

}  // namespace

// The records of exports a quit cut short, and the notes of the edits
// exported, are read back from Documents, where anything may stand: only a
// whole record of ours is offered, only a whole note is believed, and the
// launch removes what cannot be read.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <vector>

#include "editor/exported_edits.h"
#include "editor/unfinished_exports.h"
#include "platform/foundation/console.h"
#include "platform/foundation/data_folder.h"
#include "platform/foundation/json.h"
#include "tests/support/temp_folder.h"
#include "tests/support/unreadable_notes.h"

namespace {

namespace fs = std::filesystem;

// Two records are written through the API and bad ones by hand beside them; reading, the launch's
// tidying and dropping are then checked in that order on the one folder, so each stage depends on
// what the one before left there.
TEST(UnfinishedExports, OnlyWholeRecordsOfOursAreReadBackOldestFirst) {
    testsupport::FreshDataFolder data;
    // The two models differ in their fields, so a record read back with the other's edit would
    // fail the comparisons below.
    auto first = quorin::freshAdjustmentModel();
    first.brightness = 0.25f;
    first.selectedFilterId = 4;
    auto second = quorin::freshAdjustmentModel();
    second.exposure = -1;
    ASSERT_TRUE(quorin::keepUnfinishedExport("asset-1", first));
    ASSERT_TRUE(quorin::keepUnfinishedExport("asset-2", second));
    auto kept = quorin::unfinishedExports();
    // An assertion and not an expectation: the ages set next and the indexing further down rely on
    // both records being there.
    ASSERT_EQ(kept.size(), 2u);
    // Written within the same instant here: the first is made the older.
    for (const auto& record : kept)
        fs::last_write_time(record.file, fs::file_time_type::clock::now() -
                                             std::chrono::minutes(record.assetIdentifier == "asset-1" ? 60 : 30));

    // The edit is stored as text inside the record, itself encoded, so a record can be sound JSON
    // and still hold an edit that does not decode.
    const auto edit = quorin::encodeAdjustmentModel(first).value();
    auto whole = foundation::Json::object();
    whole.set("asset", "asset-3");
    whole.set("edit", edit);
    auto noAsset = foundation::Json::object();
    noAsset.set("edit", edit);
    auto bad = testsupport::unreadableNotes(whole.dump().value(), noAsset.dump().value());
    bad.push_back({"an empty asset", R"({"asset": "", "edit": "{}"})"});
    bad.push_back({"an asset that is no text", R"({"asset": 3, "edit": "{}"})"});
    // The outer JSON parses and both fields are texts, yet the inner edit names a brightness and
    // nothing else, which must not pass for a model.
    bad.push_back({"an edit that does not read", R"({"asset": "asset-3", "edit": "{\"brightness\": 1}"})"});
    std::vector<fs::path> unreadable;
    for (const auto& b : bad) {
        // The extension makes the file a candidate record, and the case's description as its name
        // lets a failure, or the console line, tell which case it was.
        unreadable.push_back(quorin::unfinishedExportsFolder() / (std::string(b.what) + ".export"));
        // The stream is a temporary, closed at the end of the statement, so the text is on disk
        // before the folder is read.
        std::ofstream(unreadable.back()) << b.text;
    }
    // This one is bad by its extension rather than its content: it must be ignored by the reading
    // and also survive the tidying.
    std::ofstream(quorin::unfinishedExportsFolder() / "notes.txt") << "not a record";

    // With asset-1 set 60 minutes back and asset-2 30, oldest first means asset-1 at index 0,
    // whatever order the directory lists them in.
    kept = quorin::unfinishedExports();
    ASSERT_EQ(kept.size(), 2u) << "every bad record passed over";
    EXPECT_EQ(kept[0].assetIdentifier, "asset-1");
    EXPECT_EQ(kept[0].edit, first);
    EXPECT_EQ(kept[1].assetIdentifier, "asset-2");
    EXPECT_EQ(kept[1].edit, second);

    // Reading has no side effect on the folder: a bad record is skipped there, and its removal is
    // left to the tidying.
    for (const auto& file : unreadable) EXPECT_TRUE(fs::exists(file)) << "left while the program runs";

    // The next launch removes each, and tells which.
    {
        // The capture has to stand before the tidying runs to hold its lines; the inner block ends
        // it once they are checked.
        foundation::ConsoleCapture console;
        quorin::tidyUnfinishedWork({quorin::unfinishedExportKind()});
        for (const auto& file : unreadable) {
            EXPECT_FALSE(fs::exists(file)) << file.filename();
            EXPECT_TRUE(
                console.contains("Removed the unreadable record of unfinished work " + file.filename().string()));
        }
    }
    EXPECT_TRUE(fs::exists(quorin::unfinishedExportsFolder() / "notes.txt")) << "no record: not the launch's to judge";
    ASSERT_EQ(quorin::unfinishedExports().size(), 2u);

    // The record dropped comes from the list read before the tidying, so it must still lead to its
    // file afterwards.
    quorin::dropUnfinishedExport(kept[0]);
    kept = quorin::unfinishedExports();
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].assetIdentifier, "asset-2");
}

// A note of an exported edit that cannot be read is removed at launch, with
// a line naming it; a whole note stays.
TEST(ExportedEdits, ANoteThatCannotBeReadGoesAtLaunch) {
    testsupport::FreshDataFolder data;
    auto edit = quorin::freshAdjustmentModel();
    edit.brightness = 0.25f;
    // This note goes through the real writer, so its file name is the writer's choice and has to
    // be looked up in the folder below.
    ASSERT_TRUE(quorin::noteExportedEdit("video-1", edit, "movie-1"));
    auto whole = foundation::Json::object();
    whole.set("video", "video-2");
    whole.set("edit", quorin::encodeAdjustmentModel(edit).value());
    whole.set("movie", "movie-2");
    auto noEdit = foundation::Json::object();
    noEdit.set("video", "video-2");
    noEdit.set("movie", "movie-2");
    auto bad = testsupport::unreadableNotes(whole.dump().value(), noEdit.dump().value());
    // The movie field is present but empty, which must count as unreadable just as a missing field
    // does.
    bad.push_back({"an empty movie", R"({"video": "video-2", "edit": "{}", "movie": ""})"});
    bad.push_back(
        {"an edit that does not read", R"({"video": "video-2", "edit": "{\"brightness\": 1}", "movie": "m"})"});
    std::vector<fs::path> unreadable;
    for (const auto& b : bad) {
        unreadable.push_back(quorin::exportedEditsFolder() / (std::string(b.what) + ".exported"));
        std::ofstream(unreadable.back()) << b.text;
    }
    // Writes a kill cut before their rename: a torn one goes, a whole one is taken.
    const auto tornWrite = quorin::exportedEditsFolder() / "torn.exported.1234.tmp";
    // The text stops in the middle of a value, as a write cut short would leave it, and so cannot
    // parse.
    std::ofstream(tornWrite) << R"({"video": "vid)";
    // Added to the same list, the torn write gets the same checks for removal and for a console
    // line as the bad notes.
    unreadable.push_back(tornWrite);
    const auto wholeWrite = quorin::exportedEditsFolder() / "whole.exported.5678.tmp";
    std::ofstream(wholeWrite) << whole.dump().value();
    const auto noteOfNoKind = quorin::exportedEditsFolder() / "notes.txt";
    std::ofstream(noteOfNoKind) << "not a note";
    // What is left after taking out the bad files is the note written through the API. The two cut
    // writes do not match here, since the extension of "whole.exported.5678.tmp" is ".tmp".
    std::vector<fs::path> notes;
    for (const auto& entry : fs::directory_iterator(quorin::exportedEditsFolder()))
        if (entry.path().extension() == ".exported" &&
            std::find(unreadable.begin(), unreadable.end(), entry.path()) == unreadable.end())
            notes.push_back(entry.path());
    ASSERT_EQ(notes.size(), 1u) << "the note written";

    {
        foundation::ConsoleCapture console;
        quorin::tidyExportedEdits();
        for (const auto& file : unreadable) {
            EXPECT_FALSE(fs::exists(file)) << file.filename();
            EXPECT_TRUE(
                console.contains("Removed the unreadable note of an exported edit " + file.filename().string()));
        }
        EXPECT_FALSE(console.contains("Removed the unreadable note of an exported edit " +
                                      wholeWrite.filename().string()))
            << "a whole write taken is not told as unreadable";
    }
    EXPECT_TRUE(fs::exists(notes[0])) << "a whole note stays";
    EXPECT_FALSE(fs::exists(wholeWrite));
    // The note's name is the temporary one without its last two parts: "whole.exported.5678.tmp"
    // becomes "whole.exported".
    EXPECT_TRUE(fs::exists(quorin::exportedEditsFolder() / "whole.exported")) << "the whole write is the note";
    EXPECT_TRUE(fs::exists(noteOfNoKind));
}

}  // namespace

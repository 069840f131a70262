// The records of exports a quit cut short are read back from Documents,
// where anything may stand: only a whole record of ours is offered.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "editor/unfinished_exports.h"
#include "platform/foundation/data_folder.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

TEST(UnfinishedExports, OnlyWholeRecordsOfOursAreReadBackOldestFirst) {
    testsupport::FreshDataFolder data;
    auto first = quorin::freshAdjustmentModel();
    first.brightness = 0.25f;
    first.selectedFilterId = 4;
    auto second = quorin::freshAdjustmentModel();
    second.exposure = -1;
    ASSERT_TRUE(quorin::keepUnfinishedExport("asset-1", first));
    ASSERT_TRUE(quorin::keepUnfinishedExport("asset-2", second));
    auto kept = quorin::unfinishedExports();
    ASSERT_EQ(kept.size(), 2u);
    // Written within the same instant here: the first is made the older.
    for (const auto& record : kept)
        fs::last_write_time(record.file, fs::file_time_type::clock::now() -
                                             std::chrono::minutes(record.assetIdentifier == "asset-1" ? 60 : 30));

    struct Bad {
        const char* name;
        std::string text;
    };
    const Bad bad[] = {
        {"not JSON", "{"},
        {"not an object", "[1, 2]"},
        {"no asset", R"({"edit": "{}"})"},
        {"an empty asset", R"({"asset": "", "edit": "{}"})"},
        {"an asset that is no text", R"({"asset": 3, "edit": "{}"})"},
        {"an edit that does not read", R"({"asset": "asset-3", "edit": "{\"brightness\": 1}"})"},
        {"far too large", std::string(100 * 1024, ' ') + "{}"},
    };
    for (const auto& b : bad) std::ofstream(quorin::unfinishedExportsFolder() / (std::string(b.name) + ".export")) << b.text;
    std::ofstream(quorin::unfinishedExportsFolder() / "notes.txt") << "not a record";

    kept = quorin::unfinishedExports();
    ASSERT_EQ(kept.size(), 2u) << "every bad record passed over";
    EXPECT_EQ(kept[0].assetIdentifier, "asset-1");
    EXPECT_EQ(kept[0].edit, first);
    EXPECT_EQ(kept[1].assetIdentifier, "asset-2");
    EXPECT_EQ(kept[1].edit, second);

    quorin::dropUnfinishedExport(kept[0]);
    kept = quorin::unfinishedExports();
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].assetIdentifier, "asset-2");
}

}  // namespace

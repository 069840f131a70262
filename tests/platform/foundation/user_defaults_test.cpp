/*
 * These tests write preferences to a property list in a temporary folder and read them back
 * through new UserDefaults objects on the same path, so what is checked has gone through the file.
 * One covers typed values, lookups under the wrong type and removal. The other damages the file
 * twice and follows it to its set-aside name, with the console captured to count the reports. The
 * file is the only state the objects are given in common, so the order of writing, opening and
 * reading matters throughout.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "platform/foundation/console.h"
#include "platform/foundation/user_defaults.h"
#include "tests/support/temp_folder.h"

namespace {

TEST(UserDefaults, TypedValuesSurviveAReopen) {
    testsupport::TempFolder folder;
    auto file = folder.path() / "prefs.plist";
    {
        // This object is gone before the second one opens the file, so the values below cannot
        // come from its memory.
        foundation::UserDefaults defaults(file);
        defaults.setBool("isFirstTime", true);
        defaults.setInteger("reviewWorthyActionCount", -3);
        defaults.setDouble("ratio", 0.25);
        defaults.setString("currentLan", "ar");
        defaults.setData("defaultSettings", foundation::dataFromString("{\"a\":1}"));
    }
    foundation::UserDefaults defaults(file);
    EXPECT_EQ(defaults.boolValue("isFirstTime"), true);
    EXPECT_EQ(defaults.integer("reviewWorthyActionCount"), -3);
    EXPECT_EQ(defaults.doubleValue("ratio"), 0.25);
    EXPECT_EQ(defaults.string("currentLan"), "ar");
    EXPECT_EQ(defaults.data("defaultSettings"), foundation::dataFromString("{\"a\":1}"));
    // Another type under a key reads as none; a missing key as the fallback.
    EXPECT_EQ(defaults.string("isFirstTime"), std::nullopt);
    // The lookup is strict in this direction too: a stored string is not handed out as its bytes.
    EXPECT_EQ(defaults.data("currentLan"), std::nullopt);
    EXPECT_FALSE(defaults.boolForKey("missing"));
    defaults.removeObject("currentLan");
    // `defaults` is still alive here, so the removal has to reach the file without waiting for its
    // destructor.
    EXPECT_FALSE(foundation::UserDefaults(file).contains("currentLan"));
}

TEST(UserDefaults, AnUnreadableFileIsSetAsideBesideItselfAndReportedOnceWithWhereItWent) {
    testsupport::TempFolder folder;
    auto file = folder.path() / "prefs.plist";
    // Cut off inside a key, so it begins like a property list but cannot be parsed as one.
    const std::string damaged = "<?xml version=\"1.0\"?><plist><dict><key>trunc";
    auto readAll = [](const std::filesystem::path& path) {
        std::ifstream in(path);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    // Each damaged file in turn finds a free name; the earlier ones stay.
    const std::filesystem::path expected[] = {folder.path() / "prefs.plist.unreadable",
                                              folder.path() / "prefs.plist.unreadable-2"};
    for (const auto& aside : expected) {
        SCOPED_TRACE(aside.filename().string());
        // In the second round this overwrites the good file left by the first, which held x = 4.
        std::ofstream(file) << damaged;
        // Capturing starts before the file is opened, so a report made while opening it is
        // counted.
        foundation::ConsoleCapture console;
        foundation::UserDefaults defaults(file);
        EXPECT_FALSE(defaults.contains("trunc"));
        EXPECT_EQ(defaults.integerForKey("x"), 0);
        ASSERT_EQ(console.lines().size(), 1u);
        EXPECT_NE(console.lines()[0].find(aside.string()), std::string::npos) << console.lines()[0];
        EXPECT_EQ(readAll(aside), damaged);
        EXPECT_FALSE(std::filesystem::exists(file));

        defaults.setInteger("x", 4);  // a fresh file in its place
        EXPECT_EQ(foundation::UserDefaults(file).integer("x"), 4);
        EXPECT_EQ(readAll(aside), damaged);
        // Neither the write nor the reopening adds a second report.
        EXPECT_EQ(console.lines().size(), 1u);
    }
    EXPECT_TRUE(std::filesystem::exists(expected[0]));
}

}  // namespace

/*
 * Exercises the small foundation helpers: property lists, bundles, file names, file data, UUIDs,
 * console capture and the shared Field. Much of it concerns input from outside, where a damaged
 * list or a name that is more than a plain name must be refused without a result. The tests that
 * touch the disk work in a folder of their own, and the threaded ones join their thread before the
 * final checks.
 */
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <thread>

#include <fstream>

#include "platform/foundation/bundle.h"
#include "platform/foundation/component_bundle.h"
#include "platform/foundation/console.h"
#include "platform/foundation/data.h"
#include "platform/foundation/field.h"
#include "platform/foundation/file_names.h"
#include "platform/foundation/plist.h"
#include "platform/foundation/uuid.h"
#include "tests/support/temp_folder.h"

namespace {

TEST(Plist, ValuesRoundTripThroughXML) {
    foundation::PlistDict dict;
    dict["b"] = true;
    // The integer and the real are stored under the types they are later asked for, so the XML has
    // to keep the two kinds of number apart.
    dict["i"] = std::int64_t{42};
    dict["d"] = 2.5;
    dict["s"] = std::string("مرحبا");
    dict["data"] = foundation::Data{0, 1, 255};
    dict["list"] = foundation::PlistArray{foundation::PlistValue(1), foundation::PlistValue("x")};
    auto parsed = foundation::parsePlist(foundation::xmlPlist(foundation::PlistValue(dict)));
    ASSERT_TRUE(parsed);
    EXPECT_EQ(*parsed->find("b")->get<bool>(), true);
    EXPECT_EQ(*parsed->find("i")->get<std::int64_t>(), 42);
    EXPECT_EQ(*parsed->find("d")->get<double>(), 2.5);
    EXPECT_EQ(*parsed->find("s")->get<std::string>(), "مرحبا");
    EXPECT_EQ(*parsed->find("data")->get<foundation::Data>(), (foundation::Data{0, 1, 255}));
    EXPECT_EQ(parsed->find("list")->get<foundation::PlistArray>()->size(), 2u);
    EXPECT_FALSE(foundation::parsePlist(foundation::dataFromString("not a plist")));
}

TEST(Plist, DamagedFilesReadAsWhatTheyHoldOrNotAtAll) {
    const std::string head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\">";
    // A NUL byte inside a string ends it.
    auto withNul = foundation::parsePlist(
        foundation::dataFromString(head + "<dict><key>k</key><string>a" + std::string(1, '\0') + "b</string></dict></plist>"));
    ASSERT_TRUE(withNul);
    EXPECT_EQ(*withNul->find("k")->get<std::string>(), "a");

    // Nesting far deeper than any file of ours is refused, at any depth of the tree.
    std::string deep = head;
    for (int i = 0; i < 500; ++i) deep += "<array>";
    for (int i = 0; i < 500; ++i) deep += "</array>";
    EXPECT_FALSE(foundation::parsePlist(foundation::dataFromString(deep + "</plist>")));
    // The deep arrays now follow a good entry inside a dictionary: the whole file is refused,
    // rather than returned with just the part read before the limit.
    std::string deepInDict = head + "<dict><key>ok</key><true/><key>deep</key>";
    for (int i = 0; i < 300; ++i) deepInDict += "<array>";
    for (int i = 0; i < 300; ++i) deepInDict += "</array>";
    EXPECT_FALSE(foundation::parsePlist(foundation::dataFromString(deepInDict + "</dict></plist>")));
    // Twenty levels still parse, which guards against a limit so low that ordinary files fail; the
    // tests place it somewhere from 20 up to 300.
    std::string shallow = head;
    for (int i = 0; i < 20; ++i) shallow += "<array>";
    for (int i = 0; i < 20; ++i) shallow += "</array>";
    EXPECT_TRUE(foundation::parsePlist(foundation::dataFromString(shallow + "</plist>")));
}

TEST(Bundle, InfoValuesAndNamesNeverPaths) {
    auto& bundle = foundation::Bundle::main();
    EXPECT_EQ(bundle.infoValue("CFBundleName"), "Quorin");
    EXPECT_TRUE(bundle.infoValue("CFBundleShortVersionString"));
    EXPECT_FALSE(bundle.infoValue("NoSuchKey"));
    EXPECT_FALSE(bundle.bundleIdentifier().empty());
    // A name that climbs out of the folder finds nothing, and neither does an empty name with a
    // valid extension.
    EXPECT_FALSE(bundle.pathForResource("../CMakeLists", "txt"));
    EXPECT_FALSE(bundle.pathForResource("", "plist"));
}

// One check for every name read from outside (records, staged lists,
// bundles): a name that stays inside one folder, and nothing more.
TEST(FileNames, APlainNameNamesOneEntryOfOneFolder) {
    using namespace std::string_literals;
    struct Case {
        std::string name;
        bool plain;
    };
    // Dots are refused only when the whole name is one or two of them, so "..." and ".hidden"
    // pass. The s suffix keeps the NUL inside the string: "Info.plist\0x"s has 12 characters,
    // where a plain literal would be cut to 10.
    const Case cases[] = {
        {"Filterd.mov", true},       {"VID_1.mp4", true},   {".hidden", true},   {"...", true},
        {"a b", true},               {"", false},           {".", false},        {"..", false},
        {"../Settings.plist", false}, {"in/side", false},   {"/", false},        {"end/", false},
        {"Info.plist\0x"s, false},  {"\0"s, false},
    };
    for (const auto& c : cases) EXPECT_EQ(foundation::isPlainFileName(c.name), c.plain) << '"' << c.name << '"';
}

// A name cut short by a NUL where the system reads it is no name of the bundle's.
TEST(FileNames, ABundleResourceIsNamedPlainly) {
    using namespace std::string_literals;
    testsupport::TempFolder folder;
    // The temporary stream closes at the end of this statement, so the file is complete on disk
    // before the bundle is opened.
    std::ofstream(folder.path() / "Info.plist") << "<plist/>";
    const auto bundle = foundation::ComponentBundle::atPath(folder.path());
    ASSERT_TRUE(bundle);
    EXPECT_TRUE(bundle->urlForResource("Info", "plist"));
    // Cut at the NUL, this name would match the Info.plist that does exist, so the check has to
    // look at the full string.
    EXPECT_FALSE(bundle->urlForResource("Info.plist\0.strings"s, ""));
    // The path leaves the folder and comes back to the same existing file, so it is refused for
    // its form and not because nothing is there.
    EXPECT_FALSE(bundle->urlForResource("../" + folder.path().filename().string() + "/Info", "plist"));
}

TEST(Data, FilesReadBackByteForByte) {
    // The random part keeps runs apart. The folder is not created here, so the first write also
    // shows that missing folders are made.
    const auto folder = std::filesystem::temp_directory_path() / ("quorin-data-" + foundation::makeUUIDString());
    foundation::Data large(300'000);
    // k * 7 alone repeats every 256 bytes; adding k / 251 shifts later stretches (byte 0 is 0,
    // byte 256 is 1), so a misplaced block would show.
    for (std::size_t k = 0; k < large.size(); ++k) large[k] = static_cast<std::uint8_t>(k * 7 + k / 251);
    // Each round replaces the same file with other content. The empty one must read back as empty
    // data, which differs from the failure given for a missing file.
    for (const auto& bytes : {foundation::Data{}, foundation::Data{0, 1, 2}, large}) {
        ASSERT_TRUE(foundation::writeFileAtomically(folder / "file", bytes));
        EXPECT_EQ(foundation::readFile(folder / "file"), bytes);
    }
    EXPECT_FALSE(foundation::readFile(folder / "missing"));
    EXPECT_FALSE(foundation::readFile(folder));  // a folder is not a file
    std::filesystem::remove_all(folder);
}

TEST(UUID, VersionFourAndUnique) {
    std::set<std::string> seen;
    // The fixed 4 is the version digit, and 8, 9, A or B opens the fourth group because the
    // variant bits are binary 10. Lower-case digits do not match.
    std::regex form("[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}");
    for (int i = 0; i < 200; ++i) {
        auto id = foundation::makeUUIDString();
        EXPECT_TRUE(std::regex_match(id, form)) << id;
        seen.insert(id);
    }
    EXPECT_EQ(seen.size(), 200u);
}

TEST(Console, CapturesLinesFromEveryThread) {
    foundation::ConsoleCapture console;
    // Joining at once fixes the order of the two lines, so the comparison below does not depend on
    // thread timing.
    std::thread([] { foundation::print("from a queue"); }).join();
    foundation::print("defaultSettings saved");
    EXPECT_EQ(console.lines(), (std::vector<std::string>{"from a queue", "defaultSettings saved"}));
    EXPECT_EQ(console.count("defaultSettings saved"), 1u);
}

TEST(Field, ConcurrentWritersNeverTearAValue) {
    foundation::Field<std::string> text{std::string(64, 'a')};
    foundation::Field<std::int64_t> counter{0};
    std::atomic<bool> torn{false};
    std::thread writer([&] {
        for (int i = 0; i < 20000; ++i) {
            text = std::string(64, i % 2 ? 'b' : 'a');
            counter.update([](std::int64_t v) { return v + 1; });
        }
    });
    for (int i = 0; i < 20000; ++i) {
        // One copy is taken and then examined; reading the field again for each character could
        // mix two whole values and look like a tear.
        std::string s = text;
        if (s.find_first_not_of(s[0]) != std::string::npos) torn = true;
        counter.update([](std::int64_t v) { return v + 1; });
    }
    writer.join();
    EXPECT_FALSE(torn);
    // Two threads add 20000 each. The total is exact only if update reads and writes as one step;
    // a separate read and write could lose increments.
    EXPECT_EQ(counter.get(), 40000);
}

}  // namespace
